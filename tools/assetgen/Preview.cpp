/*
 * Renders three PNG pictures with cairo from a sprite sheet and a background surface that the
 * caller keeps owning. The preview functions share one pattern: create a surface and a context,
 * paint from back to front, release the context, write the PNG, then release the surface. Later
 * drawing covers earlier drawing, so statement order is layer order. Images pass through Blit,
 * which fits a source rectangle into a destination rectangle, and the neon strokes pass through
 * GlowLine. Positions are fixed numbers or simple formulas, with no randomness, so the same inputs
 * give the same pictures.
 */
#include "Preview.h"

#include <cmath>

#include "Canvas.h"
#include "Sheet.h"

namespace {

// Stretches the source rectangle over the destination. The source width and height are divisors,
// so neither may be zero. The destination may overhang the surface; cairo drops what falls
// outside.
void Blit(cairo_t* cr, cairo_surface_t* src, double sl, double st, double sr, double sb, double dl,
          double dt, double dr, double db) {
    cairo_save(cr);
    // The clip is set in the caller's coordinates, before the transform. Without it cairo_paint
    // would also show whatever surrounds the source rectangle in its image.
    cairo_rectangle(cr, dl, dt, dr - dl, db - dt);
    cairo_clip(cr);
    cairo_translate(cr, dl, dt);
    cairo_scale(cr, (dr - dl) / (sr - sl), (db - dt) / (sb - st));
    // The offset is in source pixels because the scale is already in force: with sl = 100, source
    // column 100 lands exactly on dl. The filter belongs to the pattern this call creates, so it
    // has to be set afterwards.
    cairo_set_source_surface(cr, src, -sl, -st);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Blit(cairo_t* cr, cairo_surface_t* src, const RectF& s, double dl, double dt, double dr,
          double db) {
    Blit(cr, src, s.left, s.top, s.right, s.bottom, dl, dt, dr, db);
}

// Takes a centre and half sizes: the ship at (300, 560) with 25 and 50 covers x 275 to 325 and y
// 510 to 610.
void Sprite(cairo_t* cr, cairo_surface_t* sheet, const RectF& r, double cx, double cy, double hw,
            double hh) {
    Blit(cr, sheet, r.left, r.top, r.right, r.bottom, cx - hw, cy - hh, cx + hw, cy + hh);
}

// The game's glow line: a saturated halo, a body and a core, round caps.
void GlowLine(cairo_t* cr, unsigned rgb, double x0, double y0, double x1, double y1) {
    const Rgb c = Hex(rgb);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // k multiplies the colour, a is the opacity and w the width, widest first so the core ends on
    // top. Multiplying by 5 and capping at 1 saturates the halo: the green of 0x00AA00, about
    // 0.67, becomes 1 while its zero channels stay zero.
    const struct { double k, a, w; } passes[] = {{5, 0.5, 8}, {1, 0.7, 4}, {1, 1.0, 2}};
    for (const auto& p : passes) {
        cairo_set_source_rgba(cr, std::min(1.0, c.r * p.k), std::min(1.0, c.g * p.k),
                              std::min(1.0, c.b * p.k), p.a);
        cairo_set_line_width(cr, p.w);
        // cairo_stroke clears the path, so it is rebuilt for the next pass.
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
    }
}

void SheetPreview(cairo_surface_t* sheet, const std::string& path) {
    const double k = 0.5;
    cairo_surface_t* s =
        NewSurface(static_cast<int>(kSheetWidth * k), static_cast<int>(kSheetHeight * k));
    cairo_t* cr = cairo_create(s);
    for (int y = 0; y < kSheetHeight * k; y += 10)
        for (int x = 0; x < kSheetWidth * k; x += 10) {
            // The parity of the cell sum alternates the shades: (0, 0) gives 0, the darker one,
            // and (10, 0) gives 1, the lighter.
            SetRgb(cr, ((x + y) / 10) % 2 ? Hex(0x30343C) : Hex(0x262A30));
            cairo_rectangle(cr, x, y, 10, 10);
            cairo_fill(cr);
        }
    // The checkerboard is laid in output pixels; from here on coordinates are sheet pixels, so the
    // table's rectangles can be used directly.
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, sheet, 0, 0);
    cairo_paint(cr);
    // Two sheet pixels at half scale make a line one output pixel wide.
    cairo_set_line_width(cr, 1.0 / k);
    for (const NamedSprite& sprite : SheetSprites) {
        const RectF& r = sprite.source;
        cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
        SetRgb(cr, Hex(0x7080A0), 0.5);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    WritePng(s, path);
    cairo_surface_destroy(s);
}

void FramePreview(cairo_surface_t* sheet, cairo_surface_t* back, const std::string& path) {
    cairo_surface_t* s = NewSurface(600, 720);
    cairo_t* cr = cairo_create(s);
    SetRgb(cr, Hex(0x000000));
    cairo_paint(cr);
    const double far = 310, near = 530;
    // Both layers are 1536 tall and centred on their scroll position, spanning -458 to 1078 and
    // -238 to 1298, so each covers the full 720 rows.
    Blit(cr, back, FarLayerSource, 0, far - 768, 600, far + 768);
    Blit(cr, back, NearLayerSource, 0, near - 768, 600, near + 768);

    const double px = 300, py = 560;
    // Player and option shots in flight.
    for (int i = 0; i < 4; ++i) {
        const double y = py - 60 - i * 112;
        GlowLine(cr, 0x0FFF00, px - 10, y, px - 10, y - 40);
        GlowLine(cr, 0x0FFF00, px + 10, y, px + 10, y - 40);
        for (double ox : {-50.0, 50.0, -100.0, 100.0}) {
            // Adding |ox| sets the outer options lower, matching where their sprites are drawn
            // below; the first shot starts 40 above the option's centre and later ones are 112
            // apart.
            const double oy = py + std::fabs(ox) - 40 - i * 112;
            GlowLine(cr, 0x0FFF00, px + ox, oy, px + ox, oy - 40);
        }
    }
    // One option whip unrolling to the left, one to the right.
    for (int side : {-1, 1}) {
        double x = px + side * 100, y = py + 130;
        for (int k = 0; k < 16; ++k) {
            // The heading starts 0.2 radians off straight up and turns 0.16 more per segment,
            // mirrored by side. At k = 9 it reaches 1.64, past horizontal, so the tip curls back
            // down.
            const double a = M_PI / 2 + side * (0.2 + k * 0.16);
            const double nx = x + std::cos(a) * 22 * -1, ny = y - std::sin(a) * 22;
            GlowLine(cr, 0x00AA00, x, y, nx, ny);
            x = nx, y = ny;
        }
    }
    // Options, then the ship over them.
    for (double ox : {-50.0, 50.0, -100.0, 100.0})
        Sprite(cr, sheet, OptionSprite, px + ox, py + std::fabs(ox), 25, 35);
    Sprite(cr, sheet, ShipSprite, px, py, 25, 50);

    // Enemy fire: a ring, a stream and a fan.
    for (int k = 0; k < 24; ++k) {
        const double a = k * 2 * M_PI / 24;
        const double x = 150 + std::cos(a) * 120, y = 300 + std::sin(a) * 120;
        // A one-pixel line with round caps comes out as a glowing dot.
        GlowLine(cr, 0xF000FF, x, y, x + 1, y + 1);
    }
    for (int k = 0; k < 12; ++k) {
        const double x = 420 - k * 10, y = 240 + k * 24;
        GlowLine(cr, k < 6 ? 0xFFF000 : 0x00FFFF, x, y, x + 1, y + 1);
    }
    for (int k = -2; k <= 2; ++k)
        for (int j = 1; j <= 3; ++j) {
            // y grows downward, so M_PI / 2 points down the screen and the fan opens half a radian
            // to either side of it.
            const double a = M_PI / 2 + k * 0.25;
            const double x = 470 + std::cos(a) * j * 40, y = 330 + std::sin(a) * j * 40;
            GlowLine(cr, 0xFFFF00, x, y, x + 1, y + 1);
        }
    // An enemy whip.
    double wx = 200, wy = 230;
    for (int k = 0; k < 14; ++k) {
        // The heading passes straight down at k = 6 (0.9 + 0.72 = 1.62), bending the whip from
        // right to left.
        const double nx = wx + 14 * std::cos(0.9 + k * 0.12),
                     ny = wy + 14 * std::sin(0.9 + k * 0.12);
        GlowLine(cr, 0x000AFF, wx, wy, nx, ny);
        wx = nx, wy = ny;
    }

    // The enemies: a mothership trio coming in, a medium craft, a fighter line.
    Sprite(cr, sheet, LargeCraftSprites[5], 110, -120, 200, 400);
    // Centred above the top edge: it spans y -550 to 250, so only its lower part shows.
    Sprite(cr, sheet, LargeCraftSprites[5], 490, -150, 200, 400);
    Sprite(cr, sheet, MediumCraftSprites[0], 300, 100, 150, 150);
    for (int i = 0; i < 5; ++i)
        Sprite(cr, sheet, FighterSprite, 120 + i * 90, 330 + (i % 2) * 40, 30, 30);
    // Debris from a fighter that just burst.
    for (int k = 0; k < 14; ++k) {
        // Turning 2.4 radians per piece, close to the golden angle, while the radius grows from 12
        // to 77 scatters the sparks evenly without random numbers.
        const double a = k * 2.4, r = 12 + k * 5;
        Sprite(cr, sheet, k % 2 ? SparkASprite : SparkBSprite, 250 + std::cos(a) * r,
               420 + std::sin(a) * r, 8, 8);
    }
    for (int k = 0; k < 3; ++k)
        Sprite(cr, sheet, ChunkSprite, 230 + k * 24, 450 + k * 18, 15, 15);

    // The lock: panel, reticle and line on the fighter in the zone, then the frame.
    const double ex = 390, ey = 370;
    Sprite(cr, sheet, LockPanelSprite, px, py - 200, 200, 150);
    // (390, 370) is the place of the fighter with i = 3 above: 120 + 270 and 330 + 40. Moving the
    // line of fighters means moving this too.
    Sprite(cr, sheet, ReticleSprite, ex, ey, 35, 35);
    GlowLine(cr, 0x00FF00, px, py, ex, ey);
    // Same centre and size as the lock panel, so the corners of the two coincide.
    Sprite(cr, sheet, SightFrameSprite, px, py - 200, 200, 150);

    // An explosion on top, three pale discs in its third frame.
    for (const auto& o : {std::pair{0.0, 0.0}, std::pair{-30.0, -30.0}, std::pair{30.0, -30.0}}) {
        // The fill empties the path, so the next arc starts fresh with no line joining it to the
        // last disc.
        cairo_arc(cr, 250 + o.first, 420 + o.second, 36, 0, 2 * M_PI);
        SetRgb(cr, Hex(0xFFFFF0), 0.35);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    WritePng(s, path);
    cairo_surface_destroy(s);
}

void TitlePreview(cairo_surface_t* back, const std::string& path) {
    cairo_surface_t* s = NewSurface(600, 720);
    cairo_t* cr = cairo_create(s);
    // The layers sit with their middle at the top edge, so their lower halves show. The title
    // picture is 768 tall and loses its bottom 48 rows.
    Blit(cr, back, FarLayerSource, 0, -768, 600, 768);
    Blit(cr, back, NearLayerSource, 0, -768, 600, 768);
    Blit(cr, back, TitleSource, 0, 0, 600, 768);
    cairo_destroy(cr);
    WritePng(s, path);
    cairo_surface_destroy(s);
}

} // namespace

void WritePreviews(cairo_surface_t* sheet, cairo_surface_t* back, const std::string& dir) {
    SheetPreview(sheet, dir + "/preview-sprites.png");
    FramePreview(sheet, back, dir + "/preview-frame.png");
    TitlePreview(back, dir + "/preview-title.png");
}
