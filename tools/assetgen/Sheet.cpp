#include "Sheet.h"

#include <cmath>
#include <vector>

#include "Canvas.h"
#include "Craft.h"
#include "Letters.h"

namespace {

const Rgb kHud = Hex(0x58FFC8);
const Rgb kLock = Hex(0xFF4A34);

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

// A torn, still-glowing shard of enemy hull.
void DrawChunk(cairo_t* cr, double cx, double cy) {
    const std::vector<Pt> shape = {{-7, -5}, {-1, -8}, {2, -4}, {8, -6},
                                   {6, 2},   {2, 8},   {-3, 4}, {-8, 5}};
    std::vector<Pt> pts;
    for (const Pt& p : shape)
        pts.push_back({cx + p.x, cy + p.y});
    Glow(cr, cx, cy, 11, Hex(0xFF5A18), 0.4);
    PolyPath(cr, pts);
    cairo_path_t* path = cairo_copy_path(cr);
    LitFill(cr, cx - 8, cy - 8, cx + 8, cy + 8, Hex(0x7A2434), 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.0);
    SetRgb(cr, Hex(0x1A0608));
    cairo_stroke(cr);
    // The torn edges still glow; a seam of the old hull plating crosses it.
    cairo_move_to(cr, cx + 8, cy - 6);
    cairo_line_to(cr, cx + 6, cy + 2);
    cairo_line_to(cr, cx + 2, cy + 8);
    cairo_move_to(cr, cx - 3, cy + 4);
    cairo_line_to(cr, cx - 8, cy + 5);
    cairo_set_line_width(cr, 3.0);
    SetRgb(cr, Hex(0xFF7A20), 0.6);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.4);
    SetRgb(cr, Hex(0xFFE0A0), 1.0);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_append_path(cr, path);
    cairo_clip(cr);
    cairo_move_to(cr, cx - 8, cy - 1);
    cairo_line_to(cr, cx + 8, cy - 3);
    cairo_set_line_width(cr, 1.0);
    SetRgb(cr, Hex(0x000000), 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_path_destroy(path);
}

void DrawSparkA(cairo_t* cr, double cx, double cy) {
    Glow(cr, cx, cy, 6, Hex(0xFF8A20), 1.0);
    Glow(cr, cx, cy, 4, Hex(0xFFD060), 1.0);
    cairo_arc(cr, cx, cy, 1.8, 0, 2 * M_PI);
    SetRgb(cr, Hex(0xFFFFF0));
    cairo_fill(cr);
}

void DrawSparkB(cairo_t* cr, double cx, double cy) {
    Glow(cr, cx, cy, 6, Hex(0xFF4A6A), 0.8);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (int k = 0; k < 2; ++k) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, k * M_PI / 2 + M_PI / 4);
        cairo_scale(cr, 6, 1.3);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.6, 0.5, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_arc(cr, cx, cy, 1.6, 0, 2 * M_PI);
    SetRgb(cr, Hex(0xFFFFFF));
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
    const double x0 = ox + 10, y0 = oy + 10, x1 = ox + 390, y1 = oy + 290;
    Brackets(cr, x0, y0, x1, y1, 44);
    HudStroke(cr, kHud, 1.6, 0.75);
    // Scales along the top and bottom edges, finer toward the middle.
    for (int i = -6; i <= 6; ++i) {
        if (i == 0)
            continue;
        const double x = ox + 200 + i * 20;
        const double len = (i % 2 == 0) ? 7 : 4;
        cairo_move_to(cr, x, y0 + 2);
        cairo_line_to(cr, x, y0 + 2 + len);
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

void DrawLockPanel(cairo_t* cr, double ox, double oy) {
    const double x0 = ox + 16, y0 = oy + 16, x1 = ox + 384, y1 = oy + 284, c = 18;
    auto chamfer = [&] {
        cairo_move_to(cr, x0 + c, y0);
        cairo_line_to(cr, x1 - c, y0);
        cairo_line_to(cr, x1, y0 + c);
        cairo_line_to(cr, x1, y1 - c);
        cairo_line_to(cr, x1 - c, y1);
        cairo_line_to(cr, x0 + c, y1);
        cairo_line_to(cr, x0, y1 - c);
        cairo_line_to(cr, x0, y0 + c);
        cairo_close_path(cr);
    };
    chamfer();
    cairo_pattern_t* p =
        cairo_pattern_create_radial(ox + 200, oy + 150, 40, ox + 200, oy + 150, 240);
    AddStop(p, 0, kLock, 0.02);
    AddStop(p, 1, kLock, 0.13);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Faint scan lines across the panel.
    cairo_save(cr);
    chamfer();
    cairo_clip(cr);
    for (double y = y0 + 4; y < y1; y += 6) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
    }
    cairo_set_line_width(cr, 1.0);
    SetRgb(cr, kLock, 0.05);
    cairo_stroke(cr);
    cairo_restore(cr);
    chamfer();
    HudStroke(cr, kLock, 1.4, 0.7);
    Brackets(cr, x0 + 8, y0 + 8, x1 - 8, y1 - 8, 30);
    HudStroke(cr, kLock, 2.6, 0.95);

    // "LOCK ON" on a tab at the top, hazard ticks at the bottom.
    const double h = 22, sp = 7;
    const double w = LetterWidth("LOCK ON", h, sp);
    const double tx = ox + 200 - w / 2, ty = y0 + 22;
    RoundRect(cr, tx - 14, ty - 8, w + 28, h + 16, 4);
    SetRgb(cr, kLock, 0.22);
    cairo_fill(cr);
    LetterPath(cr, "LOCK ON", tx, ty, h, sp);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_width(cr, 3.4);
    SetRgb(cr, Hex(0xFF8A70), 1.0);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
        const double x = ox + 200 - 60 + i * 22;
        cairo_move_to(cr, x, y1 - 14);
        cairo_line_to(cr, x + 10, y1 - 26);
    }
    HudStroke(cr, kLock, 2.0, 0.8);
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
    DrawSightFrame(cr, SightFrameSprite.left, SightFrameSprite.top);
    DrawLockPanel(cr, LockPanelSprite.left, LockPanelSprite.top);
    cairo_destroy(cr);
    return s;
}
