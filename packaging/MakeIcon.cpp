// Draws the menu icon: the player ship cut from the sprite sheet, framed on a
// night-blue tile. The same drawing goes to a 256 px PNG, to an SVG that
// carries the ship as an embedded picture and to the Windows programs' .ico
// (the PNG itself at 256 px, the drawing made again at each smaller size), so
// all icons always agree.
//
//   vx_make_icon SPRITE_SHEET OUT_PNG OUT_SVG OUT_ICO

#include <cairo-svg.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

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

// The sizes Windows picks from for its lists, title bars and desktops.
constexpr int IcoSizes[] = {16, 24, 32, 48, 64};

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// One icon image as Windows' 32-bit bitmap: a header of twice the height
// (colour rows, then the transparency mask), rows bottom up, alpha not
// premultiplied as cairo keeps it.
std::string IcoBitmap(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int size = cairo_image_surface_get_width(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int maskRow = (size + 31) / 32 * 4;
    std::string out;
    Put32(out, 40);
    Put32(out, size);
    Put32(out, 2 * size);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0); // no compression
    Put32(out, static_cast<uint32_t>(size * size * 4 + maskRow * size));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    std::string mask;
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        std::vector<unsigned char> bits(maskRow, 0);
        for (int x = 0; x < size; ++x) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            auto straight = [a](unsigned c) {
                return static_cast<char>(a == 0 ? 0 : (c * 255 + a / 2) / a);
            };
            out += straight(p & 0xff);
            out += straight((p >> 8) & 0xff);
            out += straight((p >> 16) & 0xff);
            out += static_cast<char>(a);
            if (a == 0)
                bits[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        mask.append(bits.begin(), bits.end());
    }
    return out + mask;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The .ico: a directory of the images, then the images; the largest is the
// PNG as the menus have it, which Windows reads inside an .ico as it is.
std::string IcoFile(cairo_surface_t* ship, cairo_surface_t* png, cairo_status_t& status) {
    std::vector<std::pair<int, std::string>> images;
    for (const int size : IcoSizes) {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(image);
        cairo_scale(cr, size / IconSize, size / IconSize);
        DrawIcon(cr, ship);
        cairo_destroy(cr);
        images.emplace_back(size, IcoBitmap(image));
        cairo_surface_destroy(image);
    }
    std::string largest;
    status = cairo_surface_write_to_png_stream(png, AppendBytes, &largest);
    images.emplace_back(static_cast<int>(IconSize), largest);

    std::string out;
    Put16(out, 0);
    Put16(out, 1); // an icon, not a cursor
    Put16(out, static_cast<unsigned>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const auto& [size, bytes] : images) {
        out += static_cast<char>(size >= 256 ? 0 : size); // 0 stands for 256
        out += static_cast<char>(size >= 256 ? 0 : size);
        out += '\0'; // no palette
        out += '\0';
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<uint32_t>(bytes.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(bytes.size());
    }
    for (const auto& image : images)
        out += image.second;
    return out;
}

bool Failed(cairo_status_t status, const char* what, const char* path) {
    if (status == CAIRO_STATUS_SUCCESS)
        return false;
    std::fprintf(stderr, "vx_make_icon: %s %s: %s\n", what, path, cairo_status_to_string(status));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: vx_make_icon SPRITE_SHEET OUT_PNG OUT_SVG OUT_ICO\n");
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
    cairo_status_t icoStatus = CAIRO_STATUS_SUCCESS;
    const std::string ico = pngFailed ? "" : IcoFile(ship, png, icoStatus);
    cairo_surface_destroy(png);
    if (pngFailed || Failed(icoStatus, "cannot encode the PNG for", argv[4]))
        return 1;
    std::FILE* icoFile = std::fopen(argv[4], "wb");
    const bool icoWritten =
        icoFile && std::fwrite(ico.data(), 1, ico.size(), icoFile) == ico.size();
    if ((icoFile && std::fclose(icoFile) != 0) || !icoWritten) {
        std::fprintf(stderr, "vx_make_icon: cannot write %s\n", argv[4]);
        return 1;
    }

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
