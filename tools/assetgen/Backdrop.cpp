#include "Backdrop.h"

#include <cmath>
#include <functional>
#include <vector>

#include "Canvas.h"
#include "Letters.h"

namespace {

constexpr int kTileW = 600;
constexpr int kTileH = kLayerPeriod;

// Draws `item` three times, one period apart, so whatever crosses the top or
// bottom edge of the tile comes back in at the other: the tile wraps seamlessly.
void Wrapped(cairo_t* cr, const std::function<void()>& item) {
    for (int k = -1; k <= 1; ++k) {
        cairo_save(cr);
        cairo_translate(cr, 0, k * kTileH);
        item();
        cairo_restore(cr);
    }
}

void SoftBlob(cairo_t* cr, double x, double y, double rx, double ry, Rgb c, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    AddStop(p, 0, c, alpha);
    AddStop(p, 0.4, c, alpha * 0.6);
    AddStop(p, 0.75, c, alpha * 0.2);
    AddStop(p, 1, c, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// A vertical streak `len` long about (x, y), at `alpha` in its middle and
// faded to nothing over `fade` of its length at each end.
void Streak(cairo_t* cr, double x, double y, double len, double width, Rgb c, double alpha,
            double fade) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y - len / 2, x, y + len / 2);
    AddStop(p, 0, c, 0);
    AddStop(p, fade, c, alpha);
    if (fade < 0.5)
        AddStop(p, 1 - fade, c, alpha);
    AddStop(p, 1, c, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x - width / 2, y - len / 2, width, len);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

Rgb StarColour(Rng& rng) {
    const Rgb tints[] = {Hex(0xFFFFFF), Hex(0xCFE0FF), Hex(0xAFC8FF), Hex(0xFFF0D8), Hex(0xFFD8C0)};
    return tints[rng.Next() % 5];
}

cairo_surface_t* FarTile() {
    cairo_surface_t* s = NewSurface(kTileW, kTileH);
    cairo_t* cr = cairo_create(s);
    SetRgb(cr, Hex(0x03050C));
    cairo_paint(cr);
    // A slightly lighter slate down the middle, darker toward the sides.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kTileW, 0);
    AddStop(p, 0, Hex(0x000000), 0.5);
    AddStop(p, 0.5, Hex(0x10141A), 0.6);
    AddStop(p, 1, Hex(0x000000), 0.5);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);

    Rng rng(0x5EED0001);
    // A faint nebula: two winding streams that run the height of the tile.
    // Their paths repeat with the tile, so the nebula has no seam either. Dim
    // umber and grey-green, away from every bullet colour (magenta, yellow,
    // cyan, blue) and dark enough for all of them to stand out.
    struct Stream {
        double centre, swing, phase, width;
        Rgb inner, outer;
    };
    const Stream streams[] = {
        {300, 170, 0.3, 90, Hex(0x4A2E1C), Hex(0x24160E)},
        {330, 150, 2.4, 60, Hex(0x24382E), Hex(0x121C18)},
    };
    // Whole turns of t only, so the path closes on itself at the tile's edge.
    auto PathX = [](const Stream& st, double t) {
        return st.centre + st.swing * std::sin(2 * M_PI * t + st.phase) +
               st.swing * 0.4 * std::sin(4 * M_PI * t + 2 * st.phase + 1.0);
    };
    for (const Stream& st : streams) {
        for (int i = 0; i < 160; ++i) {
            const double t = i / 160.0;
            const double y = t * kTileH + rng.Range(-10, 10);
            const double x = PathX(st, t) + rng.Range(-30, 30);
            const double rx = st.width * rng.Range(0.5, 1.3) *
                              (0.7 + 0.5 * std::sin(6 * M_PI * t + st.phase)),
                         ry = rx * rng.Range(0.5, 0.9);
            const double glow = 0.5 + 0.5 * std::sin(4 * M_PI * t + st.phase * 2);
            const Rgb c = Mix(st.outer, st.inner, glow);
            const double a = rng.Range(0.025, 0.06) * (0.6 + glow);
            Wrapped(cr, [&] { SoftBlob(cr, x, y, rx * 1.8, ry * 1.8, st.outer, a * 0.6); });
            Wrapped(cr, [&] { SoftBlob(cr, x, y, rx, ry, c, a); });
        }
        // Brighter knots, amber, where the stream is densest.
        for (int i = 0; i < 7; ++i) {
            const double t = rng.Unit();
            const double x = PathX(st, t);
            const double y = t * kTileH;
            const double r = rng.Range(25, 50);
            Wrapped(cr, [&] { SoftBlob(cr, x, y, r, r * 0.8, Hex(0x6A4226), 0.07); });
            Wrapped(cr, [&] { SoftBlob(cr, x, y, r * 0.4, r * 0.35, Hex(0xA07850), 0.05); });
        }
        // Dark dust lanes along its edge.
        for (int i = 0; i < 40; ++i) {
            const double t = rng.Unit();
            const double x = PathX(st, t) + st.width * 0.6;
            const double y = t * kTileH;
            const double rx = rng.Range(20, 45), ry = rng.Range(8, 18);
            Wrapped(cr, [&] { SoftBlob(cr, x, y, rx, ry, Hex(0x000000), 0.12); });
        }
    }

    // No point stars: the layer moves up to 29 px a frame, and a star a pixel
    // or two tall would jump many times its size each frame. Soft dust too
    // faint to flicker, and stars drawn out into streaks along the travel,
    // each brighter than the dust for longer than the largest step.
    for (int i = 0; i < 700; ++i) {
        const double x = rng.Range(0, 600), y = rng.Range(0, 768);
        const double r = rng.Range(2.5, 6), a = rng.Range(0.03, 0.09);
        const Rgb c = StarColour(rng);
        Wrapped(cr, [&] { SoftBlob(cr, x, y, r, r, c, a); });
    }
    for (int i = 0; i < 70; ++i) {
        const double x = rng.Range(0, 600), y = rng.Range(0, 768);
        const double len = rng.Range(40, 70), width = rng.Range(0.8, 1.3);
        const double a = rng.Range(0.18, 0.38);
        const Rgb c = StarColour(rng);
        Wrapped(cr, [&] { Streak(cr, x, y, len, width, c, a, 0.2); });
    }
    for (int i = 0; i < 10; ++i) {
        const double x = rng.Range(10, 590), y = rng.Range(0, 768);
        const double len = rng.Range(60, 100);
        const Rgb c = StarColour(rng);
        Wrapped(cr, [&] {
            Streak(cr, x, y, len * 1.1, 4, c, 0.07, 0.2);
            Streak(cr, x, y, len, 1.4, Mix(c, Hex(0xFFFFFF), 0.4), 0.55, 0.2);
        });
    }
    cairo_destroy(cr);
    return s;
}

// The near layer rushes past at up to 57 pixels a frame, so it holds nothing
// a frame's step could jump over: long streaks along the direction of travel,
// soft-ended, and haze, which look the same wherever a frame catches them.
cairo_surface_t* NearTile() {
    cairo_surface_t* s = NewSurface(kTileW, kTileH);
    cairo_t* cr = cairo_create(s);
    Rng rng(0x5EED0002);
    // Thin haze banks drawn out along the travel.
    for (int bank = 0; bank < 3; ++bank) {
        const double x0 = 60 + bank * 240;
        const Rgb c = bank == 1 ? Hex(0x3A2C22) : Hex(0x26302C);
        for (int i = 0; i < 18; ++i) {
            const double x = x0 + rng.Range(-70, 70), y = rng.Range(0, kTileH);
            const double rx = rng.Range(14, 40), ry = rng.Range(140, 300),
                         a = rng.Range(0.04, 0.09);
            Wrapped(cr, [&] { SoftBlob(cr, x, y, rx, ry, c, a); });
        }
    }
    // Dust streaks: every one far longer than a frame's step, faded at both ends.
    for (int i = 0; i < 70; ++i) {
        const double x = rng.Range(0, kTileW), y = rng.Range(0, kTileH);
        const double len = rng.Range(130, 320), width = rng.Range(0.6, 1.6);
        const double a = rng.Range(0.06, 0.2);
        const Rgb c = Mix(Hex(0xB8B0A0), Hex(0x90A8B0), rng.Unit());
        Wrapped(cr, [&] { Streak(cr, x, y, len, width, c, a, 0.5); });
    }
    cairo_destroy(cr);
    return s;
}

void DrawTitle(cairo_t* cr) {
    // Drawn in the 600 x 768 frame it is shown in, stretched twice as wide.
    cairo_save(cr);
    cairo_translate(cr, 600, 0);
    cairo_scale(cr, 2, 1);
    cairo_rectangle(cr, 0, 0, 600, 768);
    cairo_clip(cr);

    // A dark veil lets the stage show through, deepest behind the logo.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 768);
    AddStop(p, 0, Hex(0x02040C), 0.55);
    AddStop(p, 0.3, Hex(0x02040C), 0.82);
    AddStop(p, 0.5, Hex(0x02040C), 0.86);
    AddStop(p, 0.72, Hex(0x02040C), 0.7);
    AddStop(p, 1, Hex(0x02040C), 0.5);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);

    const double cx = 300, cy = 300;
    // The vortex behind the name: tilted rings of light winding inward.
    for (int i = 0; i < 14; ++i) {
        const double t = i / 13.0;
        const double rx = 280 - t * 210, ry = rx * 0.34;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -0.12 + t * 0.5);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, M_PI * (0.1 + t), M_PI * (1.5 + t));
        cairo_restore(cr);
        const Rgb c = Mix(Hex(0x7A3AFF), Hex(0x30E0FF), t);
        cairo_set_line_width(cr, 5);
        SetRgb(cr, c, 0.06 + t * 0.05);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        SetRgb(cr, c, 0.25 + t * 0.3);
        cairo_stroke(cr);
    }
    Glow(cr, cx, cy, 130, Hex(0x3060FF), 0.25);

    // A horizon flare through the logo.
    GlowEllipse(cr, cx, cy + 8, 300, 5, Hex(0x60D8FF), 0.55);
    GlowEllipse(cr, cx, cy + 8, 160, 1.6, Hex(0xFFFFFF), 0.9);

    const char* name = "VORTANIX";
    const double h = 74, sp = 16;
    const double w = LetterWidth(name, h, sp);
    const double x = cx - w / 2, y = cy - h / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    auto name_path = [&](double dx, double dy) {
        cairo_new_path(cr);
        LetterPath(cr, name, x + dx, y + dy, h, sp);
    };
    for (double lw : {30.0, 20.0}) {
        name_path(0, 0);
        cairo_set_line_width(cr, lw);
        SetRgb(cr, Hex(0x40A0FF), lw > 25 ? 0.08 : 0.16);
        cairo_stroke(cr);
    }
    name_path(1.5, 2.5);
    cairo_set_line_width(cr, 14);
    SetRgb(cr, Hex(0x000000), 0.8);
    cairo_stroke(cr);
    name_path(0, 0);
    cairo_set_line_width(cr, 13);
    SetRgb(cr, Hex(0x0A1428));
    cairo_stroke(cr);
    name_path(0, 0);
    p = cairo_pattern_create_linear(0, y - 6, 0, y + h + 6);
    AddStop(p, 0, Hex(0xFFFFFF));
    AddStop(p, 0.38, Hex(0xC8D8F0));
    AddStop(p, 0.5, Hex(0x5A7090));
    AddStop(p, 0.56, Hex(0xE0F0FF));
    AddStop(p, 1, Hex(0x6A90C8));
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    name_path(-0.8, -0.8);
    cairo_set_line_width(cr, 1.6);
    SetRgb(cr, Hex(0xFFFFFF), 0.55);
    cairo_stroke(cr);

    // Subtitle between two rules.
    const char* sub = "SF SHOOTING GAME";
    const double sh = 15, ssp = 7;
    const double sw = LetterWidth(sub, sh, ssp);
    const double sy = cy + h / 2 + 42;
    cairo_set_line_width(cr, 1);
    SetRgb(cr, Hex(0x60D8FF), 0.7);
    cairo_move_to(cr, cx - sw / 2 - 70, sy + sh / 2);
    cairo_line_to(cr, cx - sw / 2 - 16, sy + sh / 2);
    cairo_move_to(cr, cx + sw / 2 + 16, sy + sh / 2);
    cairo_line_to(cr, cx + sw / 2 + 70, sy + sh / 2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    LetterPath(cr, sub, cx - sw / 2, sy, sh, ssp);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_width(cr, 4.5);
    SetRgb(cr, Hex(0x30A0FF), 0.3);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 2);
    SetRgb(cr, Hex(0xD8F4FF), 0.95);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

cairo_surface_t* DrawBackdrop() {
    cairo_surface_t* s = NewSurface(kBackWidth, kBackHeight);
    cairo_t* cr = cairo_create(s);
    cairo_surface_t* far = FarTile();
    cairo_surface_t* near = NearTile();
    for (int k = 0; k < 2; ++k) {
        cairo_set_source_surface(cr, far, 0, k * kTileH);
        cairo_rectangle(cr, 0, k * kTileH, kTileW, kTileH);
        cairo_fill(cr);
        cairo_set_source_surface(cr, near, 0, NearLayerSource.top + k * kTileH);
        cairo_rectangle(cr, 0, NearLayerSource.top + k * kTileH, kTileW, kTileH);
        cairo_fill(cr);
    }
    cairo_surface_destroy(far);
    cairo_surface_destroy(near);
    DrawTitle(cr);
    cairo_destroy(cr);
    return s;
}
