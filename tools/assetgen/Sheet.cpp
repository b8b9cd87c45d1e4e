#include "Sheet.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Craft.h"
#include "Letters.h"

namespace {

// Dimmer than the ship it flies in front of, so the ship stays the brightest
// thing in that part of the screen.
const Rgb kHud = Hex(0x2E9C7C);
const Rgb kLock = Hex(0xFF4A34);
// The sight frame's corners lie this far inside its 400 x 300 cell; the lock
// panel's brackets sit on the same corners.
constexpr double kSightInset = 10;
// Half the width of the lock tag, about the cells' middle: the part of the
// panel that stays on the screen wherever the ship is, less a pixel.
constexpr double kTagHalfWidth = 23;

// Strokes the current path as a glowing HUD line. Clears the path.
void HudStroke(cairo_t* cr, Rgb c, double width, double alpha) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width * 3.5);
    SetRgb(cr, c, alpha * 0.18);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width * 1.8);
    SetRgb(cr, c, alpha * 0.35);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    SetRgb(cr, Mix(c, Hex(0xFFFFFF), 0.35), alpha);
    cairo_stroke(cr);
}

void Brackets(cairo_t* cr, double x0, double y0, double x1, double y1, double len) {
    cairo_move_to(cr, x0, y0 + len);
    cairo_line_to(cr, x0, y0);
    cairo_line_to(cr, x0 + len, y0);
    cairo_move_to(cr, x1 - len, y0);
    cairo_line_to(cr, x1, y0);
    cairo_line_to(cr, x1, y0 + len);
    cairo_move_to(cr, x1, y1 - len);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x1 - len, y1);
    cairo_move_to(cr, x0 + len, y1);
    cairo_line_to(cr, x0, y1);
    cairo_line_to(cr, x0, y1 - len);
}

// A lump of hull: small, dark and matte, with no glint and no glow, so the
// hundreds a burst leaves stay behind every bullet. Drawn the same way up
// every time, so it is round-ish and lumpy, with no straight edge or corner
// that would line up with its neighbours; only a dull ember on its torn side.
void DrawChunk(cairo_t* cr, double cx, double cy) {
    static const double lumps[] = {1.00, 0.86, 0.95, 0.78, 0.92, 1.04,
                                   0.84, 0.97, 0.88, 0.80, 0.99};
    constexpr int n = sizeof lumps / sizeof lumps[0];
    const double r = 4.6;
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n + 0.3;
        pts.push_back(
            {cx + 0.4 + std::cos(a) * r * lumps[i], cy + std::sin(a) * r * lumps[i] * 0.9});
    }
    // Smooth the outline through the midpoints, so the lumps are rounded.
    auto outline = [&] {
        const Pt first{(pts[n - 1].x + pts[0].x) / 2, (pts[n - 1].y + pts[0].y) / 2};
        cairo_move_to(cr, first.x, first.y);
        for (int i = 0; i < n; ++i) {
            const Pt& c = pts[i];
            const Pt& next = pts[(i + 1) % n];
            cairo_curve_to(cr, c.x, c.y, c.x, c.y, (c.x + next.x) / 2, (c.y + next.y) / 2);
        }
        cairo_close_path(cr);
    };
    outline();
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 1.8, cy - 2, 0.5, cx, cy, r * 1.15);
    AddStop(p, 0, Hex(0x5A524E));
    AddStop(p, 0.45, Hex(0x3A3330));
    AddStop(p, 1, Hex(0x181412));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1.0);
    SetRgb(cr, Hex(0x080606), 0.85);
    cairo_stroke(cr);
    cairo_save(cr);
    outline();
    cairo_clip(cr);
    cairo_arc(cr, cx + 0.8, cy + 0.8, r * 0.9, 0.15 * M_PI, 0.7 * M_PI);
    cairo_set_line_width(cr, 1.2);
    SetRgb(cr, Hex(0x8A3A1C), 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Sparks are hot specks, not bullets: a few pixels across, dim, and red-orange,
// a hue no bullet has; no white core and no halo the size of a ring bullet's.
void DrawSparkA(cairo_t* cr, double cx, double cy) {
    Glow(cr, cx, cy, 3.2, Hex(0xE0501C), 0.45);
    cairo_arc(cr, cx, cy, 1.0, 0, 2 * M_PI);
    SetRgb(cr, Hex(0xE88050), 0.8);
    cairo_fill(cr);
}

// A thin four-pointed glint, the same dim red-orange.
void DrawSparkB(cairo_t* cr, double cx, double cy) {
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (int k = 0; k < 2; ++k) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, k * M_PI / 2);
        cairo_scale(cr, 4.5, 1.1);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        AddStop(p, 0, Hex(0xE07040), 1.0);
        AddStop(p, 1, Hex(0xA03018), 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_arc(cr, cx, cy, 0.9, 0, 2 * M_PI);
    SetRgb(cr, Hex(0xE88050), 0.8);
    cairo_fill(cr);
}

void DrawReticle(cairo_t* cr, double cx, double cy) {
    cairo_arc(cr, cx, cy, 20, 0, 2 * M_PI);
    HudStroke(cr, kLock, 1.4, 0.9);
    Brackets(cr, cx - 29, cy - 29, cx + 29, cy + 29, 10);
    HudStroke(cr, kLock, 2.2, 1.0);
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2;
        cairo_move_to(cr, cx + std::cos(a) * 14, cy + std::sin(a) * 14);
        cairo_line_to(cr, cx + std::cos(a) * 25, cy + std::sin(a) * 25);
    }
    HudStroke(cr, kLock, 1.6, 1.0);
    cairo_move_to(cr, cx, cy - 4);
    cairo_line_to(cr, cx + 4, cy);
    cairo_line_to(cr, cx, cy + 4);
    cairo_line_to(cr, cx - 4, cy);
    cairo_close_path(cr);
    HudStroke(cr, Hex(0xFFD040), 1.0, 1.0);
}

void DrawSightFrame(cairo_t* cr, double ox, double oy) {
    const double x0 = ox + kSightInset, y0 = oy + kSightInset, x1 = ox + 400 - kSightInset,
                 y1 = oy + 300 - kSightInset;
    Brackets(cr, x0, y0, x1, y1, 44);
    HudStroke(cr, kHud, 1.6, 0.75);
    // Scales along the top and bottom edges, finer toward the middle; none
    // over the lock tag at the top.
    for (int i = -6; i <= 6; ++i) {
        if (i == 0)
            continue;
        const double x = ox + 200 + i * 20;
        const double len = (i % 2 == 0) ? 7 : 4;
        if (std::abs(x - (ox + 200)) > kTagHalfWidth + 2) {
            cairo_move_to(cr, x, y0 + 2);
            cairo_line_to(cr, x, y0 + 2 + len);
        }
        cairo_move_to(cr, x, y1 - 2);
        cairo_line_to(cr, x, y1 - 2 - len);
    }
    for (int i = -4; i <= 4; ++i) {
        const double y = oy + 150 + i * 22;
        const double len = (i == 0) ? 10 : 5;
        cairo_move_to(cr, x0 + 2, y);
        cairo_line_to(cr, x0 + 2 + len, y);
        cairo_move_to(cr, x1 - 2, y);
        cairo_line_to(cr, x1 - 2 - len, y);
    }
    HudStroke(cr, kHud, 1.0, 0.5);
    // The aiming cross, open in the middle so the target stays visible.
    const double cx = ox + 200, cy = oy + 150;
    cairo_move_to(cr, cx - 26, cy);
    cairo_line_to(cr, cx - 10, cy);
    cairo_move_to(cr, cx + 10, cy);
    cairo_line_to(cr, cx + 26, cy);
    cairo_move_to(cr, cx, cy - 26);
    cairo_line_to(cr, cx, cy - 10);
    cairo_move_to(cr, cx, cy + 10);
    cairo_line_to(cr, cx, cy + 26);
    HudStroke(cr, kHud, 1.2, 0.6);
    cairo_arc(cr, cx, cy, 1.6, 0, 2 * M_PI);
    SetRgb(cr, kHud, 0.8);
    cairo_fill(cr);
}

// Drawn once for every locked target, often several deep, under the sight
// frame: nothing inside, so the targets stay in view; red brackets on the
// sight frame's own corners, longer than its green ones so both read, and a
// tag under its top edge. The panel is drawn from 200 px left of the ship,
// whose centre keeps 24 px from either side of the screen, so only its
// middle 48 columns are on the screen wherever the ship is: the tag fits
// there, LOCK over ON in bold letters on a dark plate that hides what
// passes behind it.
void DrawLockPanel(cairo_t* cr, double ox, double oy) {
    const double x0 = ox + kSightInset, y0 = oy + kSightInset, x1 = ox + 400 - kSightInset,
                 y1 = oy + 300 - kSightInset;
    Brackets(cr, x0, y0, x1, y1, 66);
    HudStroke(cr, kLock, 2.4, 0.95);

    const double cx = ox + 200;
    RoundRect(cr, cx - kTagHalfWidth, oy + 3, 2 * kTagHalfWidth, 36, 3);
    SetRgb(cr, Hex(0x0C0406), 0.88);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.4);
    SetRgb(cr, kLock, 0.95);
    cairo_stroke(cr);
    const double h = 11.2, sp = 3.3;
    for (const auto& [text, top] : {std::pair{"LOCK", 7.5}, std::pair{"ON", 23.5}})
        LetterPath(cr, text, cx - LetterWidth(text, h, sp) / 2, oy + top, h, sp);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_width(cr, 2.4);
    SetRgb(cr, Hex(0xFFC0A8), 1.0);
    cairo_stroke(cr);
}

// Lights the inner two pixels of every silhouette edge of the sprite in `r`,
// holes in its structure included, so the dark hulls read against the night:
// strongest where the edge faces the top-left light, never under 60 %.
void RimLight(cairo_surface_t* s, const RectF& r) {
    const Rgb rim = Hex(0xC8E4FF);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int x0 = int(r.left), y0 = int(r.top), w = int(r.right - r.left),
              h = int(r.bottom - r.top);
    std::vector<double> a(size_t(w) * h);
    auto px = [&](int x, int y) { return data + size_t(y0 + y) * stride + size_t(x0 + x) * 4; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = px(x, y)[3] / 255.0;
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : a[size_t(y) * w + x];
    };
    auto clamp01 = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double self = at(x, y);
            if (self < 0.5)
                continue;
            double low = 1;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    low = std::min(low, at(x + dx, y + dy));
            const double edge = clamp01((self - 0.5) / 0.4) * clamp01((0.6 - low) / 0.5);
            if (edge <= 0)
                continue;
            // The outward normal is down the alpha slope.
            const double gx = at(x - 2, y) + at(x - 1, y) - at(x + 1, y) - at(x + 2, y);
            const double gy = at(x, y - 2) + at(x, y - 1) - at(x, y + 1) - at(x, y + 2);
            const double len = std::hypot(gx, gy);
            const double facing = len > 0 ? -(gx + gy) / (len * M_SQRT2) : 0;
            const double k = edge * (0.6 + 0.4 * std::max(0.0, -facing)) * 0.9;
            unsigned char* p = px(x, y);
            const double alpha = p[3];
            // Cairo's pixels are premultiplied, blue first.
            const double want[3] = {rim.b * alpha, rim.g * alpha, rim.r * alpha};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(std::lround(p[c] * (1 - k) + want[c] * k));
        }
    cairo_surface_mark_dirty(s);
}

} // namespace

cairo_surface_t* DrawSpriteSheet() {
    cairo_surface_t* s = NewSurface(kSheetWidth, kSheetHeight);
    cairo_t* cr = cairo_create(s);
    DrawPlayerShip(cr, ShipSprite.left, ShipSprite.top);
    DrawFighter(cr, FighterSprite.left, FighterSprite.top);
    // Glows fade out before the edge of their cell, but never past the margin.
    // The small ones are drawn about their centres.
    auto clipped = [cr](const RectF& r, void (*draw)(cairo_t*, double, double)) {
        cairo_save(cr);
        cairo_rectangle(cr, r.left + 2, r.top + 2, r.right - r.left - 4, r.bottom - r.top - 4);
        cairo_clip(cr);
        draw(cr, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        cairo_restore(cr);
    };
    clipped(ChunkSprite, DrawChunk);
    DrawOptionPod(cr, OptionSprite.left, OptionSprite.top);
    clipped(SparkBSprite, DrawSparkB);
    clipped(SparkASprite, DrawSparkA);
    clipped(ReticleSprite, DrawReticle);
    for (int m = 0; m < 3; ++m)
        DrawMediumCraft(cr, m, MediumCraftSprites[m].left, MediumCraftSprites[m].top);
    for (int m = 0; m < 10; ++m)
        DrawLargeCraft(cr, m, LargeCraftSprites[m].left, LargeCraftSprites[m].top);
    cairo_surface_flush(s);
    RimLight(s, FighterSprite);
    for (const RectF& r : MediumCraftSprites)
        RimLight(s, r);
    for (const RectF& r : LargeCraftSprites)
        RimLight(s, r);
    DrawSightFrame(cr, SightFrameSprite.left, SightFrameSprite.top);
    DrawLockPanel(cr, LockPanelSprite.left, LockPanelSprite.top);
    cairo_destroy(cr);
    return s;
}
