// vx_artcheck ASSET_DIR [LABEL TRACE_LINES FRAME_DIR]...
//
// How readable the pictures are, in figures: first what the sprite sheet and
// the backdrop hold, then, for each labelled run, what the drawn frames show
// (the frames `stgame_trace --png` wrote into FRAME_DIR, the calls of the same
// frames from `stgame_trace --lines` in TRACE_LINES). measure.sh runs both
// editions' busy stage through it. A tool for looking, run by hand.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/AssetTable.h"

namespace {

// Pixels lie row by row from the top, four bytes each in the order R, G, B, A. Px does not check
// its arguments, so callers must keep x within 0 to w - 1 and y within 0 to h - 1.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba; // straight alpha
    const std::uint8_t* Px(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

// Reads a PNG file of whatever pixel format into RGBA bytes. On failure it returns false, and out
// may already have its new size, so callers must not use the image then.
bool ReadPng(const std::string& path, Image& out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    // Setting the format makes libpng convert to four 8-bit channels. It has to come before
    // PNG_IMAGE_SIZE, which computes the buffer size from it.
    img.format = PNG_FORMAT_RGBA;
    out.w = int(img.width);
    out.h = int(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}

// Turns one sRGB channel, 0 to 1, into linear light, where values may be added and averaged. Byte
// 128, about 0.502, becomes about 0.216; the darkest values, up to 0.04045, take the straight part
// of the curve.
double Linear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB colour given as three bytes.
double Luminance(const std::uint8_t* c) {
    // Built once, on the first call, because the function runs for every pixel of every frame and
    // pow would be slow there.
    static const std::vector<double> lin = [] {
        std::vector<double> t(256);
        for (int i = 0; i < 256; ++i)
            t[i] = Linear(i / 255.0);
        return t;
    }();
    return 0.2126 * lin[c[0]] + 0.7152 * lin[c[1]] + 0.0722 * lin[c[2]];
}

// Takes a packed 0xRRGGBB colour as the traces and bullet lists hold it. 0xF000FF splits into F0,
// 00 and FF and gives about 0.257.
double Luminance(std::uint32_t rgb) {
    const std::uint8_t c[3] = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
    return Luminance(c);
}

// Contrast ratio as in the WCAG formula, but without sorting the two: white over black is 1.05 /
// 0.05 = 21, black over white about 0.048. The order of the arguments matters, and a result under
// 1 means that a is the darker.
double Contrast(double a, double b) {
    return (a + 0.05) / (b + 0.05);
}

// Hue in degrees, saturation and value of a colour in 0 to 1.
void Hsv(double r, double g, double b, double& h, double& s, double& v) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    v = mx;
    s = mx > 0 ? (mx - mn) / mx : 0;
    // Grey has no hue and would divide by zero below, so it gets 0, the same number as pure red.
    if (mx == mn) {
        h = 0;
        return;
    }
    if (mx == r)
        h = 60 * std::fmod((g - b) / (mx - mn) + 6, 6);
    else if (mx == g)
        h = 60 * ((b - r) / (mx - mn) + 2);
    else
        h = 60 * ((r - g) / (mx - mn) + 4);
}

// Hues lie on a circle: 350 and 10 differ by 340 as numbers but are only 20 degrees apart. The
// result is at most 180.
double HueGap(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

// The q-quantile (0 to 1) of the values; NaN when there are none.
double Quantile(std::vector<double> v, double q) {
    if (v.empty())
        return NAN;
    // Picks an existing value and does not interpolate: of four values q 0.5 takes index 2, the
    // upper middle one. For q 1 the product equals the size, and the clamp brings it back to the
    // last index, the maximum.
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
    // Only position k ends up as in a sorted list, the rest stays in no useful order. That is why
    // v is taken by value and the caller's list keeps its order.
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? NAN : s / double(v.size());
}

// Percentage of the values strictly below the limit, so a contrast of exactly 3 does not count as
// under 3. An empty list gives NaN, which shows up as such in the printed report.
double ShareBelow(const std::vector<double>& v, double limit) {
    size_t n = 0;
    for (double x : v)
        n += x < limit;
    return v.empty() ? NAN : 100.0 * double(n) / double(v.size());
}

// Exact comparison, also for rectangles read back from a trace. They match a sprite only if the
// trace text kept the numbers exact; a rounded edge would put the call into another class.
bool Same(const RectF& a, const RectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ---- the sheet and the backdrop -------------------------------------------------------------

struct SpriteFigures {
    double meanLum = 0; // mean luminance of its solid pixels
    double peakLum = 0; // brightest pixel, as it shows over black
    double meanSat = 0; // mean saturation of its solid pixels
    int solid = 0;      // pixels at least half opaque
    double hue = 0;     // hue of its mean vivid colour
};

// Collects brightness and saturation from the solid pixels only, while the peak takes in
// translucent ones too. A sprite with no solid pixel keeps zeros in its means.
SpriteFigures Figures(const Image& sheet, const RectF& r) {
    SpriteFigures f;
    double lum = 0, sat = 0, vr = 0, vg = 0, vb = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const std::uint8_t* p = sheet.Px(x, y);
            const double a = p[3] / 255.0;
            // Scaling by alpha gives the colour as it looks over black. This has to happen before
            // the opacity cut below, or a sprite made of soft glow would report no peak.
            const std::uint8_t over[3] = {std::uint8_t(p[0] * a), std::uint8_t(p[1] * a),
                                          std::uint8_t(p[2] * a)};
            f.peakLum = std::max(f.peakLum, Luminance(over));
            if (p[3] < 128)
                continue;
            ++f.solid;
            lum += Luminance(p);
            double h, s, v;
            Hsv(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, h, s, v);
            sat += s;
            // Colours are summed, not hues, because the average of 350 and 10 degrees would come
            // out as 180, the opposite side of the circle. Dull and dark pixels are left out so
            // they do not pull the hue about.
            if (s > 0.4 && v > 0.4) {
                vr += p[0];
                vg += p[1];
                vb += p[2];
            }
        }
    if (f.solid) {
        f.meanLum = lum / f.solid;
        f.meanSat = sat / f.solid;
    }
    double s, v;
    // The sums go in undivided: hue depends only on the proportions between the channels. s and v
    // are just places for results that are not used, and with no vivid pixel the hue comes out as
    // 0.
    Hsv(vr, vg, vb, f.hue, s, v);
    return f;
}

// The ship's accent: the 10-degree hue band holding most of its vivid pixels,
// and how many vivid pixels of all other sprites fall in it.
void Accent(const Image& sheet) {
    // Adds the vivid solid pixels of one rectangle to 36 hue bins of 10 degrees, so hue 187 goes
    // to bin 18. The limits of 0.5 are stricter than the 0.4 in Figures, so the two sets of pixels
    // differ.
    auto vivid = [&](const RectF& r, std::vector<int>& bins) {
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const std::uint8_t* p = sheet.Px(x, y);
                if (p[3] < 128)
                    continue;
                double h, s, v;
                Hsv(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, h, s, v);
                if (s > 0.5 && v > 0.5)
                    ++bins[size_t(h / 10) % 36];
            }
    };
    std::vector<int> ship(36), others(36);
    vivid(ShipSprite, ship);
    // The ship is left out by its rectangle, not its name, so a second table entry for the same
    // area is skipped as well.
    for (const NamedSprite& s : SheetSprites)
        if (!Same(s.source, ShipSprite))
            vivid(s.source, others);
    // On a tie the lowest band wins, and a ship without vivid pixels would report band 0 to 10
    // with a count of 0.
    const size_t best = size_t(std::max_element(ship.begin(), ship.end()) - ship.begin());
    int total = 0;
    for (int n : others)
        total += n;
    std::printf("ship accent: hue %zu-%zu deg, %d vivid ship pixels; other sprites' vivid pixels "
                "there: %d of %d (%.2f %%)\n",
                best * 10, best * 10 + 10, ship[best], others[best], total,
                total ? 100.0 * others[best] / total : 0.0);
}

void SheetReport(const Image& sheet) {
    std::printf("sprite       mean lum  peak lum  mean sat  solid px  vivid hue\n");
    for (const NamedSprite& s : SheetSprites) {
        // Matches by prefix, so every sprite whose name begins with "medium" or "large" stays out
        // of the table. Accent still counts their pixels among the others.
        if (std::strncmp(s.name, "medium", 6) == 0 || std::strncmp(s.name, "large", 5) == 0)
            continue;
        const SpriteFigures f = Figures(sheet, s.source);
        std::printf("%-12s %8.3f  %8.3f  %8.3f  %8d  %7.0f\n", s.name, f.meanLum, f.peakLum,
                    f.meanSat, f.solid, f.hue);
    }
    Accent(sheet);
    // The sparks beside the bullets they could be taken for.
    const std::uint32_t bullets[] = {0xF000FF, 0xF00FFF, 0xFFFF00, 0xFFF000, 0x00FFFF, 0x0FFFFF};
    for (const RectF* spark : {&SparkASprite, &SparkBSprite}) {
        const SpriteFigures f = Figures(sheet, *spark);
        // 360 is more than HueGap can return, so the first bullet always replaces it.
        double gap = 360, h, s, v;
        for (std::uint32_t b : bullets) {
            Hsv((b >> 16 & 255) / 255.0, (b >> 8 & 255) / 255.0, (b & 255) / 255.0, h, s, v);
            gap = std::min(gap, HueGap(h, f.hue));
        }
        int lit = 0; // pixels that show at least a quarter as bright as the dimmest bullet
        for (int y = int(spark->top); y < int(spark->bottom); ++y)
            for (int x = int(spark->left); x < int(spark->right); ++x) {
                const std::uint8_t* p = sheet.Px(x, y);
                const double a = p[3] / 255.0;
                const std::uint8_t over[3] = {std::uint8_t(p[0] * a), std::uint8_t(p[1] * a),
                                              std::uint8_t(p[2] * a)};
                // With the magenta bullet at about 0.257 the bar is a luminance of about 0.064.
                // The comparison yields 0 or 1, which is added to the count.
                lit += Luminance(over) >= 0.25 * Luminance(0xF000FF);
            }
        std::printf("spark %s: peak lum %.3f (magenta bullet %.3f), hue %.0f, nearest bullet hue "
                    "%.0f deg away, %d px lit (a ring bullet ~60)\n",
                    spark == &SparkASprite ? "A" : "B", f.peakLum, Luminance(0xF000FF), f.hue, gap,
                    lit);
    }
    // The lock tag: whatever the panel holds along the middle of its top.
    const RectF& lock = LockPanelSprite;
    // Starts as an inside-out box that the first pixel found turns into a real one. If the
    // searched area, the top 80 rows less 90 columns at each side, is fully transparent, x1 stays
    // -1 and nothing is printed.
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    for (int y = int(lock.top); y < int(lock.top) + 80; ++y)
        for (int x = int(lock.left) + 90; x < int(lock.right) - 90; ++x)
            if (sheet.Px(x, y)[3] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= 0) {
        // Summed over the whole bounding box, so clear pixels between the tag's strokes lower the
        // mean opacity.
        double alpha = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                alpha += sheet.Px(x, y)[3];
        // Turns the box into panel columns, u0 inside and u1 one past the end, so that u1 - u0 is
        // the width.
        const int u0 = x0 - int(lock.left), u1 = x1 + 1 - int(lock.left);
        // The panel is drawn from 200 left of the ship, whose centre keeps 24 to 576.
        auto shown = [&](int ship) {
            // Clips the tag to the 600 px wide view. For a tag at columns 150 to 250 and the ship
            // at 24, the left edge is -26 and becomes 0, the right edge is 74, and 74 % is shown.
            const int a = std::max(0, ship - 200 + u0), b = std::min(600, ship - 200 + u1);
            return 100.0 * std::max(0, b - a) / (u1 - u0);
        };
        std::printf("lock tag: %d x %d px at %d..%d of the panel, mean opacity %.0f %%; shown "
                    "with the ship at x 24: %.0f %%, at 576: %.0f %%\n",
                    u1 - u0, y1 - y0 + 1, u0, u1,
                    100 * alpha / 255 / ((x1 - x0 + 1) * (y1 - y0 + 1)), shown(24), shown(576));
    }
}

// Runs of bright detail down each column of a layer: pixels brighter by more
// than 0.02 than the mean of the same row 3 to 8 columns either side. A run
// shorter than the layer's step per frame jumps more than its own length
// from one frame to the next: it strobes. Prints how much of that detail
// lies in runs shorter than each step, and the count of runs.
void LayerReport(const char* name, const std::vector<double>& lum, int w, int h,
                 std::initializer_list<int> steps) {
    // The two lists run in parallel: energy[i] is the summed detail of runs[i], so they must be
    // filled together.
    std::vector<int> runs;
    std::vector<double> energy;
    // The margin of 8 keeps the neighbours at x - 8 and x + 8 inside the row. Rows need no margin,
    // because detail wraps them round the layer's period.
    for (int x = 8; x < w - 8; ++x) {
        auto detail = [&](int y) {
            const int row = y % h;
            double m = 0;
            // Six columns on each side make the 12 samples of the mean. The nearest two on either
            // side are skipped so that a narrow bright spot does not raise its own background.
            for (int k = 3; k <= 8; ++k)
                m += lum[size_t(row) * w + x - k] + lum[size_t(row) * w + x + k];
            return lum[size_t(row) * w + x] - m / 12;
        };
        // Round the period once from a row without detail, so no run is cut.
        int start = 0;
        while (start < h && detail(start) > 0.02)
            ++start;
        int run = 0;
        double e = 0;
        // The starting row is visited again at the end, to close a run that reaches the end of the
        // period. With h 768 and start 5, y goes from 5 to 773, and row 773 is row 5 again, which
        // has no detail.
        for (int y = start; y <= start + h; ++y) {
            const double d = detail(y);
            if (d > 0.02) {
                ++run;
                e += d;
            } else if (run) {
                runs.push_back(run);
                energy.push_back(e);
                run = 0;
                e = 0;
            }
        }
    }
    double total = 0;
    for (double e : energy)
        total += e;
    std::printf("%s: %zu bright runs, bright detail %.0f", name, runs.size(), total);
    for (int s : steps) {
        double shortE = 0;
        size_t shortN = 0;
        // Strictly shorter: a run of 20 px counts for steps of 26 and 29 but not for 14, and a run
        // exactly as long as the step does not count.
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i] < s) {
                shortE += energy[i];
                ++shortN;
            }
        std::printf("; shorter than %d px: %zu runs, %.0f %% of it", s, shortN,
                    total > 0 ? 100 * shortE / total : 0.0);
    }
    // Blobs one recognises: the spread of the layer seen through a 33 px blur.
    std::vector<double> blur;
    for (int y = 16; y < h; y += 8)
        for (int x = 16; x < w - 16; x += 8) {
            // Averages 17 by 17 samples, two pixels apart, round a centre. Rows wrap as the layer
            // does, while the limits on x keep all columns inside the picture.
            double m = 0;
            for (int dy = -16; dy <= 16; dy += 2)
                for (int dx = -16; dx <= 16; dx += 2)
                    m += lum[size_t((y + dy + h) % h) * w + x + dx];
            blur.push_back(m / (17 * 17));
        }
    // The ratio uses the contrast formula, so 0.05 is added to both brightnesses and a nearly
    // black layer does not give a huge figure.
    std::printf("; blurred p99/p50 %.2f\n", Contrast(Quantile(blur, 0.99), Quantile(blur, 0.5)));
}

// Measures both layers as 600 by 768 cuts from one picture, each at its own top row. The far layer
// is done first, because the near layer is blended over its mean colour and needs the complete
// sums.
void BackdropReport(const Image& back) {
    const int w = 600, h = 768;
    std::vector<double> far(size_t(w) * h), near(size_t(w) * h);
    double mr = 0, mg = 0, mb = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = back.Px(x, int(FarLayerSource.top) + y);
            far[size_t(y) * w + x] = Luminance(p);
            mr += p[0];
            mg += p[1];
            mb += p[2];
        }
    const double n = double(w) * h;
    // The near layer over the far layer's mean colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = back.Px(x, int(NearLayerSource.top) + y);
            const double a = p[3] / 255.0;
            // The blend is done on the stored byte values, and only the result is turned into
            // luminance. A flat colour behind it keeps the far layer's own detail out of the near
            // layer's figures.
            const std::uint8_t c[3] = {std::uint8_t(std::lround(p[0] * a + mr / n * (1 - a))),
                                       std::uint8_t(std::lround(p[1] * a + mg / n * (1 - a))),
                                       std::uint8_t(std::lround(p[2] * a + mb / n * (1 - a)))};
            near[size_t(y) * w + x] = Luminance(c);
        }
    // Steps per frame at stage times 7000 and 13000, and the last frame's.
    LayerReport("far layer", far, w, h, {14, 26, 29});
    // The near layer's steps are twice the far layer's, so a run has to be twice as long here to
    // escape the same count.
    LayerReport("near layer", near, w, h, {28, 52, 58});
}

// ---- drawn frames ---------------------------------------------------------------------------

struct Call {
    // The kind decides which fields hold data: a sprite uses src and dst, a line its colour and
    // end points, an ellipse its centre and radii. The rest stays zero.
    char kind; // 'S' sprite, 'L' glow line, 'E' ellipse
    RectF src, dst;
    std::uint32_t rgb = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Groups the calls by frame number. An "F" line opens a frame; calls before the first one and
// lines with other tags are skipped, and a number that comes up twice adds to the same list.
std::map<long, std::vector<Call>> ReadTrace(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::map<long, std::vector<Call>> frames;
    std::vector<Call>* cur = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "F") {
            long n;
            s >> n;
            // The pointer stays good while later frames are added, because a std::map does not
            // move its elements.
            cur = &frames[n];
        } else if (cur && tag == "B") {
            std::string which;
            Call c{'S', {}, {}};
            s >> which >> c.src.left >> c.src.top >> c.src.right >> c.src.bottom >> c.dst.left >>
                c.dst.top >> c.dst.right >> c.dst.bottom;
            // Only blits from the source marked "S" are kept; the others are read and dropped.
            if (which == "S")
                cur->push_back(c);
        } else if (cur && tag == "L") {
            Call c{'L', {}, {}};
            std::string hex;
            s >> hex >> c.x0 >> c.y0 >> c.x1 >> c.y1;
            // stoul throws when the field is not a hex number. The exception reaches main and ends
            // the whole program with code 1.
            c.rgb = std::uint32_t(std::stoul(hex, nullptr, 16));
            cur->push_back(c);
        } else if (cur && tag == "E") {
            // Kept as the box round the ellipse: x0, y0 the centre, x1, y1 the radii.
            Call c{'E', {}, {}};
            std::string hex;
            float alpha;
            s >> hex >> alpha >> c.x0 >> c.y0 >> c.x1 >> c.y1;
            // Colour and alpha of an ellipse are read only to reach the numbers behind them, so
            // its rgb stays 0.
            cur->push_back(c);
        }
    }
    return frames;
}

// Size of a drawn frame. The masks below are all laid out with it, and main passes on only
// pictures of exactly this size.
constexpr int kW = 600, kH = 720;

// Calls f(x, y, d2) for the screen pixels within r of the segment, d2 the
// squared distance of the pixel's centre.
template <typename F>
void NearSegment(const Call& c, double r, F&& f) {
    // The box round the segment, widened by r and cut to the screen. For a segment far outside, a
    // lower bound exceeds its upper one and the loops do not run.
    const int xa = std::max(0, int(std::floor(std::min(c.x0, c.x1) - r))),
              xb = std::min(kW - 1, int(std::ceil(std::max(c.x0, c.x1) + r))),
              ya = std::max(0, int(std::floor(std::min(c.y0, c.y1) - r))),
              yb = std::min(kH - 1, int(std::ceil(std::max(c.y0, c.y1) + r)));
    const double dx = c.x1 - c.x0, dy = c.y1 - c.y0, len2 = dx * dx + dy * dy;
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const double px = x + 0.5 - c.x0, py = y + 0.5 - c.y0;
            // t is the place on the segment nearest to the pixel, held to 0 to 1 so the ends are
            // round. For a segment from (0, 0) to (10, 0) and pixel (12, 3), t is 1 and d2 is 2.5²
            // + 3.5² = 18.5. A segment of length zero is treated as a point.
            const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0;
            const double ex = px - t * dx, ey = py - t * dy, d2 = ex * ex + ey * ey;
            if (d2 <= r * r)
                f(x, y, d2);
        }
}

// Marks the screen pixels where the sprite's own pixels are at least
// `minAlpha` opaque.
void Footprint(const Image& sheet, const Call& c, int minAlpha, std::vector<std::uint8_t>& mask) {
    // Sheet pixels per screen pixel. The loop walks the screen and looks up the sheet, so an
    // enlarged sprite leaves no holes in the mask.
    const double sx = (c.src.right - c.src.left) / (c.dst.right - c.dst.left),
                 sy = (c.src.bottom - c.src.top) / (c.dst.bottom - c.dst.top);
    for (int y = std::max(0, int(c.dst.top)); y < std::min(kH, int(std::ceil(c.dst.bottom))); ++y)
        for (int x = std::max(0, int(c.dst.left)); x < std::min(kW, int(std::ceil(c.dst.right)));
             ++x) {
            const int u = int(c.src.left + (x + 0.5 - c.dst.left) * sx),
                      v = int(c.src.top + (y + 0.5 - c.dst.top) * sy);
            // The loop also touches border pixels whose centre lies just outside a fractional dst
            // edge. Without this test they could read the neighbouring sprite on the sheet. Marks
            // are only ever set, so several calls on one mask add up.
            if (u >= int(c.src.left) && u < int(c.src.right) && v >= int(c.src.top) &&
                v < int(c.src.bottom) && sheet.Px(u, v)[3] >= minAlpha)
                mask[size_t(y) * kW + x] = 1;
        }
}

// What lies round a bullet, by what drew it.
enum Cover : std::uint8_t {
    // One bit per kind, since several things can cover the same pixel. Bit k belongs to entry k of
    // kCoverNames and of the counters in MeasureFrame, so a new kind has to go into the same place
    // in each.
    kChunk = 1,
    kSpark = 2,
    kCraft = 4,
    kSight = 8,
    kPlayer = 16,
    kFlash = 32,
    kFighter = 64,
    kMedium = 128,
};
const char* const kCoverNames[] = {"debris",       "sparks",     "large craft", "sight",
                                   "ship/options", "explosions", "fighters",    "medium craft"};
constexpr int kCoverKinds = 8;

struct RunFigures {
    // These lists get at most one value per frame. The chunk and spark lists grow with every
    // measured frame, the ship lists only when a ship was drawn and could be measured, so their
    // indices do not match.
    std::vector<double> shipLum, optionLum, shipVsSurround, shipVsOptions, chunks, chunkCover,
        sparks;
    std::map<std::uint32_t, std::vector<double>> bullets; // contrast of each appearance
    // Of the appearances under 3:1, how many had each kind the most round them.
    std::map<std::uint32_t, std::vector<int>> lowCover;
    // The appearances with nothing round them but the backdrop, debris and sparks.
    std::map<std::uint32_t, std::vector<double>> openBullets;
    int frames = 0;
};

const std::uint32_t kBulletColours[] = {0xF000FF, 0xF00FFF, 0xFFFF00, 0xFFF000,
                                        0x00FFFF, 0x0FFFFF, 0x000AFF};

// Takes brightness from the drawn picture and uses the calls only to learn what lies where. The
// first pass over the calls must finish the masks before the ship is measured, and the cover map
// must be complete before the bullets are compared with their surroundings.
void MeasureFrame(const Image& sheet, const Image& frame, const std::vector<Call>& calls,
                  RunFigures& out) {
    std::vector<double> lum(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            lum[size_t(y) * kW + x] = Luminance(frame.Px(x, y));
    const size_t n = lum.size();
    std::vector<std::uint8_t> ship(n), options(n), chunks(n), cover(n), one(n);
    const Call* shipCall = nullptr;
    int chunkCount = 0, sparkCount = 0;
    for (const Call& c : calls) {
        if (c.kind == 'E') {
            for (int y = std::max(0, int(c.y0 - c.y1)); y < std::min(kH, int(c.y0 + c.y1) + 1); ++y)
                for (int x = std::max(0, int(c.x0 - c.x1)); x < std::min(kW, int(c.x0 + c.x1) + 1);
                     ++x) {
                    const double u = (x + 0.5 - c.x0) / c.x1, v = (y + 0.5 - c.y0) / c.y1;
                    if (u * u + v * v <= 1)
                        cover[size_t(y) * kW + x] |= kFlash;
                }
            continue;
        }
        if (c.kind != 'S')
            continue;
        // Footprint only sets marks, so the scratch mask must be emptied for each sprite, or
        // earlier sprites would take on this one's kind as well.
        std::fill(one.begin(), one.end(), 0);
        Footprint(sheet, c, 64, one);
        // The named sprites are tested first; of the rest, a source 300 px high counts as medium
        // craft and whatever is left as large craft. A new sprite without its own test here
        // therefore lands in one of those two.
        const std::uint8_t kind = Same(c.src, ChunkSprite)                                 ? kChunk
                                  : Same(c.src, SparkASprite) || Same(c.src, SparkBSprite) ? kSpark
                                  : Same(c.src, ShipSprite) || Same(c.src, OptionSprite)   ? kPlayer
                                  : Same(c.src, SightFrameSprite) || Same(c.src, LockPanelSprite) ||
                                          Same(c.src, ReticleSprite)
                                      ? kSight
                                  : Same(c.src, FighterSprite)      ? kFighter
                                  : c.src.bottom - c.src.top == 300 ? kMedium
                                                                    : kCraft;
        for (size_t i = 0; i < n; ++i)
            if (one[i])
                cover[i] |= kind;
        if (Same(c.src, ShipSprite)) {
            // Half opaque is required here, against a quarter for the cover map, so the ship's
            // soft edge does not dilute its mean brightness.
            Footprint(sheet, c, 128, ship);
            shipCall = &c;
        } else if (Same(c.src, OptionSprite))
            Footprint(sheet, c, 128, options);
        else if (Same(c.src, ChunkSprite)) {
            // Counts a chunk when its box overlaps the screen, even if only clear pixels of it
            // show.
            if (c.dst.right > 0 && c.dst.left < kW && c.dst.bottom > 0 && c.dst.top < kH)
                ++chunkCount;
            Footprint(sheet, c, 64, chunks);
        } else if (Same(c.src, SparkASprite) || Same(c.src, SparkBSprite))
            sparkCount += c.dst.right > 0 && c.dst.left < kW && c.dst.bottom > 0 && c.dst.top < kH;
    }
    ++out.frames;
    out.chunks.push_back(chunkCount);
    out.sparks.push_back(sparkCount);
    // The mask holds 0 or 1, so overlapping chunks count once and the cover cannot exceed 100 %.
    double covered = 0;
    for (std::uint8_t m : chunks)
        covered += m;
    out.chunkCover.push_back(100 * covered / double(n));

    if (shipCall) {
        double ls = 0, lo = 0, lr = 0;
        long ns = 0, no = 0, nr = 0;
        for (size_t i = 0; i < n; ++i) {
            // Where ship and option overlap, the pixel counts for the ship alone.
            if (ship[i]) {
                ls += lum[i];
                ++ns;
            } else if (options[i]) {
                lo += lum[i];
                ++no;
            }
        }
        // Its surroundings: 20 px round its box, where neither it nor an option is.
        const RectF& d = shipCall->dst;
        // Clear pixels inside the ship's box belong to the surroundings too. A box from 280 to 320
        // gives columns 260 to 339.
        for (int y = std::max(0, int(d.top) - 20); y < std::min(kH, int(d.bottom) + 20); ++y)
            for (int x = std::max(0, int(d.left) - 20); x < std::min(kW, int(d.right) + 20); ++x) {
                const size_t i = size_t(y) * kW + x;
                if (!ship[i] && !options[i]) {
                    lr += lum[i];
                    ++nr;
                }
            }
        // Without a visible ship pixel or any surroundings there is nothing to divide by, and the
        // frame adds no ship figures. From here on ls is the mean, no longer the sum.
        if (ns && nr) {
            ls /= ns;
            out.shipLum.push_back(ls);
            out.shipVsSurround.push_back(Contrast(ls, lr / nr));
            if (no) {
                out.optionLum.push_back(lo / no);
                out.shipVsOptions.push_back(Contrast(ls, lo / no));
            }
        }
    }

    // Each bullet against what lies 6 to 10 px from its line, leaving out what
    // lies within 6 px of any other glow line.
    std::vector<std::uint16_t> lines(n);
    for (const Call& c : calls)
        if (c.kind == 'L')
            NearSegment(c, 6, [&](int x, int y, double d2) {
                // Strictly below 36, while the sampling further down takes 36 and more. A bullet
                // thus never marks its own ring, and a count above zero there must come from
                // another line.
                if (d2 < 36)
                    ++lines[size_t(y) * kW + x];
            });
    for (const Call& c : calls) {
        // Only listed bullet colours are measured. Lines of other colours have still been marked
        // above, so their glow stays out of the samples.
        if (c.kind != 'L' || std::find(std::begin(kBulletColours), std::end(kBulletColours),
                                       c.rgb) == std::end(kBulletColours))
            continue;
        // A bullet counts when its midpoint is on the screen, so one that is mostly outside is not
        // judged by its tip.
        const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
        if (mx < 0 || mx >= kW || my < 0 || my >= kH)
            continue;
        double sum = 0;
        long count = 0;
        int kinds[kCoverKinds] = {};
        std::uint8_t any = 0;
        NearSegment(c, 10, [&](int x, int y, double d2) {
            const size_t i = size_t(y) * kW + x;
            if (d2 >= 36 && !lines[i]) {
                sum += lum[i];
                ++count;
                // Gathers every kind seen in the ring, even in a single pixel, while the counters
                // below record how many pixels each kind has.
                any |= cover[i];
                for (int k = 0; k < kCoverKinds; ++k)
                    kinds[k] += (cover[i] >> k) & 1;
            }
        });
        // Fewer than 12 free pixels, as in a dense bundle of lines, make too poor a mean; such a
        // bullet is not counted as an appearance at all.
        if (count < 12)
            continue;
        const double ratio = Contrast(Luminance(c.rgb), sum / count);
        out.bullets[c.rgb].push_back(ratio);
        // With debris and sparks only, any is at most 3 and the test holds. One pixel of the ship
        // makes it 16 or more and keeps the bullet off this list.
        if ((any & ~(kChunk | kSpark)) == 0)
            out.openBullets[c.rgb].push_back(ratio);
        // The ratio is bullet over surroundings, so a bullet in front of something brighter falls
        // below 1 and is counted here as well.
        if (ratio < 3) {
            std::vector<int>& low = out.lowCover[c.rgb];
            // The first use creates nine zeros, later calls leave the counts as they are. The
            // ninth entry stands for nothing but the backdrop.
            low.resize(kCoverKinds + 1);
            const int* most = std::max_element(kinds, kinds + kCoverKinds);
            // With 30 pixels of debris and 50 of explosions the maximum is at index 5, so low[5]
            // goes up. On a tie the kind listed first wins.
            ++low[*most > 0 ? size_t(most - kinds) : kCoverKinds];
        }
    }
}

// Prints one run's figures. Low contrast is the bad end, so "worst 5 %" is the 0.05 quantile, and
// the maximum is the 1.0 quantile. Figures without values print as NaN.
void RunReport(const std::string& label, const RunFigures& f) {
    std::printf("\n[%s] %d frames\n", label.c_str(), f.frames);
    // shipVsOptions is ship over options, so a value below 1.0 marks a frame where the options are
    // the brighter.
    std::printf("ship mean lum %.3f, options %.3f; options brighter in %.0f %% of frames\n",
                Mean(f.shipLum), Mean(f.optionLum), ShareBelow(f.shipVsOptions, 1.0));
    std::printf("ship vs surroundings: median %.2f:1, worst 5 %% %.2f:1\n",
                Quantile(f.shipVsSurround, 0.5), Quantile(f.shipVsSurround, 0.05));
    std::printf("ship vs options:      median %.2f:1, worst 5 %% %.2f:1\n",
                Quantile(f.shipVsOptions, 0.5), Quantile(f.shipVsOptions, 0.05));
    std::printf("chunks on screen: median %.0f, max %.0f; they cover median %.1f %%, max %.1f %% "
                "of the screen\n",
                Quantile(f.chunks, 0.5), Quantile(f.chunks, 1.0), Quantile(f.chunkCover, 0.5),
                Quantile(f.chunkCover, 1.0));
    std::printf("sparks on screen: median %.0f, max %.0f\n", Quantile(f.sparks, 0.5),
                Quantile(f.sparks, 1.0));
    std::printf("bullet   appearances  median  worst 5 %%  under 3:1 | over backdrop, debris, "
                "sparks only: appearances  worst 5 %%  under 3:1 | under 3:1, what is most round "
                "them: ");
    for (const char* name : kCoverNames)
        std::printf("%s, ", name);
    std::printf("nothing but the backdrop\n");
    // A colour that was never measured has no entry and therefore no row. Rows come in order of
    // the colour's number.
    for (const auto& [rgb, v] : f.bullets) {
        std::printf("%06X   %11zu  %5.2f:1  %6.2f:1  %6.1f %%", rgb, v.size(), Quantile(v, 0.5),
                    Quantile(v, 0.05), ShareBelow(v, 3.0));
        // A colour may have appearances but none in the open. The empty list then stands in,
        // giving a count of 0 and NaN for the rest.
        const auto open = f.openBullets.find(rgb);
        const std::vector<double> none;
        const std::vector<double>& o = open != f.openBullets.end() ? open->second : none;
        std::printf(" | %11zu  %6.2f:1  %6.1f %% |", o.size(), Quantile(o, 0.05),
                    ShareBelow(o, 3.0));
        // Present only if some appearance was under 3:1; otherwise the row ends after the bar. The
        // nine numbers follow the order of the names in the heading.
        if (auto low = f.lowCover.find(rgb); low != f.lowCover.end())
            for (int k : low->second)
                std::printf(" %5d", k);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Each run takes three arguments after the directory: argc 2 gives the picture reports alone,
    // 5 adds one run, 8 two. A wrong count returns 2, a failure while running returns 1.
    if (argc < 2 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: vx_artcheck ASSET_DIR [LABEL TRACE_LINES FRAME_DIR]...\n");
        return 2;
    }
    try {
        const std::string assets = argv[1];
        Image sheet, back;
        if (!ReadPng(assets + "/" + SpriteSheetFile.path, sheet) ||
            !ReadPng(assets + "/" + BackgroundFile.path, back))
            throw std::runtime_error("cannot read the pictures in " + assets);
        SheetReport(sheet);
        BackdropReport(back);
        for (int a = 2; a < argc; a += 3) {
            RunFigures figures;
            for (const auto& [frameNo, calls] : ReadTrace(argv[a + 1])) {
                char name[32];
                // The number is padded to six digits to match the picture files: frame 42 is
                // looked up as frame_000042.png.
                std::snprintf(name, sizeof name, "/frame_%06ld.png", frameNo);
                Image frame;
                // A frame whose picture cannot be read or has another size is passed over without
                // a message. The frame count in the report therefore covers only the frames
                // measured, which can be fewer than the trace holds.
                if (ReadPng(argv[a + 2] + std::string(name), frame) && frame.w == kW &&
                    frame.h == kH)
                    MeasureFrame(sheet, frame, calls, figures);
            }
            RunReport(argv[a], figures);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vx_artcheck: %s\n", e.what());
        return 1;
    }
    return 0;
}
