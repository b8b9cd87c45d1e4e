// Draws the menu icon: the player ship cut from the sprite sheet, framed on a
// night-blue tile. The same drawing goes to a 256 px PNG and to an SVG that
// carries the ship as an embedded picture, so both icons always agree.
//
//   vx_make_icon SPRITE_SHEET OUT_PNG OUT_SVG

#include <cairo-svg.h>
#include <cairo.h>

#include <cstdio>
#include <numbers>

namespace {

// Where the ship sits on the sheet.
constexpr int ShipLeft = 0, ShipTop = 0, ShipWidth = 50, ShipHeight = 100;
constexpr double IconSize = 256;
constexpr double ShipScale = 2.0;

void RoundedSquare(cairo_t* cr, double inset, double radius) {
    const double lo = inset, hi = IconSize - inset;
    cairo_new_sub_path(cr);
    cairo_arc(cr, hi - radius, lo + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, hi - radius, hi - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, lo + radius, hi - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, lo + radius, lo + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

void DrawIcon(cairo_t* cr, cairo_surface_t* ship) {
    RoundedSquare(cr, 8, 40);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, IconSize - 8);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.02, 0.03, 0.12);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.08, 0.13, 0.36);
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    cairo_set_source_rgba(cr, 0.35, 0.82, 1.0, 0.9);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);

    // A soft glow behind the ship keeps its dark edges apart from the tile.
    const double cx = IconSize / 2, cy = IconSize / 2;
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 100);
    cairo_pattern_add_color_stop_rgba(glow, 0, 0.45, 0.75, 1.0, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.45, 0.75, 1.0, 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, cy, 100, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    cairo_save(cr);
    cairo_translate(cr, cx - ShipWidth * ShipScale / 2, cy - ShipHeight * ShipScale / 2);
    cairo_scale(cr, ShipScale, ShipScale);
    cairo_set_source_surface(cr, ship, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool Failed(cairo_status_t status, const char* what, const char* path) {
    if (status == CAIRO_STATUS_SUCCESS)
        return false;
    std::fprintf(stderr, "vx_make_icon: %s %s: %s\n", what, path, cairo_status_to_string(status));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vx_make_icon SPRITE_SHEET OUT_PNG OUT_SVG\n");
        return 2;
    }
    const char* sheetPath = argv[1];
    cairo_surface_t* sheet = cairo_image_surface_create_from_png(sheetPath);
    if (Failed(cairo_surface_status(sheet), "cannot read", sheetPath))
        return 1;
    if (cairo_image_surface_get_width(sheet) < ShipLeft + ShipWidth ||
        cairo_image_surface_get_height(sheet) < ShipTop + ShipHeight) {
        std::fprintf(stderr, "vx_make_icon: %s is smaller than the ship's rectangle\n", sheetPath);
        return 1;
    }

    // The ship alone, so the SVG embeds only its pixels and not the sheet.
    cairo_surface_t* ship = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ShipWidth, ShipHeight);
    cairo_t* cut = cairo_create(ship);
    cairo_set_source_surface(cut, sheet, -ShipLeft, -ShipTop);
    cairo_set_operator(cut, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cut);
    cairo_destroy(cut);
    cairo_surface_destroy(sheet);

    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, IconSize, IconSize);
    cairo_t* cr = cairo_create(png);
    DrawIcon(cr, ship);
    cairo_destroy(cr);
    const bool pngFailed =
        Failed(cairo_surface_write_to_png(png, argv[2]), "cannot write", argv[2]);
    cairo_surface_destroy(png);
    if (pngFailed)
        return 1;

    cairo_surface_t* svg = cairo_svg_surface_create(argv[3], IconSize, IconSize);
    cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
    cr = cairo_create(svg);
    DrawIcon(cr, ship);
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    const bool svgFailed = Failed(cairo_surface_status(svg), "cannot write", argv[3]);
    cairo_surface_destroy(svg);
    cairo_surface_destroy(ship);
    return svgFailed ? 1 : 0;
}
