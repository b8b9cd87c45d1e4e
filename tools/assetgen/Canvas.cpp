/*
 * Provides the colour arithmetic, random numbers, path builders, shading and PNG output that the
 * pictures are built from. Path builders add to cairo's current path, and the caller then fills,
 * strokes or clips it. Shading helpers save and restore the cairo state around their work, but the
 * current path is not part of that state, so it matters whether a helper keeps or consumes it. A
 * picture starts with NewSurface and ends with WritePng, which leaves the surface to its caller.
 */
#include "Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

// Channels come out as 0 to 1: 0xFF8A1E gives 1.0, 138/255 = 0.54 and 30/255 = 0.12. Bits above
// the low 24 are ignored.
Rgb Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// A t of 0 gives a and 1 gives b; t is not clamped, so values outside that range go past the two
// colours.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Only the upper end is clamped: 0.8 scaled by 1.5 stops at 1.0, while a negative k gives negative
// channels.
Rgb Scale(Rgb c, double k) {
    return {std::min(1.0, c.r * k), std::min(1.0, c.g * k), std::min(1.0, c.b * k)};
}

void SetRgb(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void AddStop(cairo_pattern_t* p, double at, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

// Zero would map to zero for ever, which is why the constructor replaces a zero seed. Changing a
// shift or the order of calls changes each picture drawn from the sequence.
std::uint32_t Rng::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Keeps the top 24 bits and divides by 2^24, so the largest result is 16777215/16777216, just
// below 1.
double Rng::Unit() {
    return (Next() >> 8) * (1.0 / 16777216.0);
}

// Needs at least one point. With cx 200, {0, 40} and {26, 48} become (200, 40), (226, 48), (174,
// 48), (200, 40); points on the axis are simply visited twice.
void MirrorPath(cairo_t* cr, double cx, const std::vector<Pt>& half) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx + half.front().x, half.front().y);
    for (size_t i = 1; i < half.size(); ++i)
        cairo_line_to(cr, cx + half[i].x, half[i].y);
    // Testing before decrementing lets the unsigned index reach 0 without wrapping round.
    for (size_t i = half.size(); i-- > 0;)
        cairo_line_to(cr, cx - half[i].x, half[i].y);
    cairo_close_path(cr);
}

void PolyPath(cairo_t* cr, const std::vector<Pt>& pts) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pts.front().x, pts.front().y);
    for (size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_close_path(cr);
}

// The scale is undone before the caller strokes, so the line width stays even around the ellipse.
// Both radii must be non-zero, or the matrix cannot be inverted. An open path would be joined to
// the arc by a line.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, so opposite corners cannot overlap.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void LitFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb base, double contrast) {
    cairo_save(cr);
    // Clipping here and preserving the path lets both gradients fill the same shape and still
    // leaves the path for the caller.
    cairo_clip_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStop(p, 0.0, Mix(base, Hex(0xFFFFFF), 0.32 * contrast));
    AddStop(p, 0.45, base);
    // Contrast 1 darkens the far end to 0.4 of the base colour; contrast 0 leaves this gradient
    // flat.
    AddStop(p, 1.0, Scale(base, 1.0 - 0.6 * contrast));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    // Across the hull: a lit left flank and a shadowed right one.
    p = cairo_pattern_create_linear(x0, 0, x1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 1, 1, 0.10 * contrast);
    cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 1, 1, 0.16 * contrast);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 0, 0, 0, 0.35 * contrast);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void Glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha) {
    GlowEllipse(cr, x, y, radius, radius, c, alpha);
}

void GlowEllipse(cairo_t* cr, double x, double y, double rx, double ry, Rgb c, double alpha) {
    // A zero radius would make the scale below singular and put the cairo context into a lasting
    // error state.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    AddStop(p, 0.0, Mix(c, Hex(0xFFFFFF), 0.6), alpha);
    AddStop(p, 0.2, c, alpha * 0.8);
    AddStop(p, 0.55, c, alpha * 0.25);
    AddStop(p, 1.0, c, 0.0);
    cairo_set_source(cr, p);
    // The operator is part of the saved state, so later drawing goes back to the caller's
    // operator. The fill consumes the current path, so callers finish their own path first.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// The caller owns the result and must destroy it. Cairo reports failure through the surface's
// status, not a null pointer.
cairo_surface_t* NewSurface(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                                 " surface");
    return s;
}

void WritePng(cairo_surface_t* surface, const std::string& path) {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    // Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = row[x];
            const unsigned a = px >> 24;
            unsigned char* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // A fully transparent pixel has no colour to recover, and dividing by its alpha would
            // be a division by zero.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64) /
            // 128 = 128.
            auto un = [a](unsigned c) {
                return static_cast<unsigned char>(std::min(255u, (c * 255 + a / 2) / a));
            };
            o[0] = un((px >> 16) & 0xFF);
            o[1] = un((px >> 8) & 0xFF);
            o[2] = un(px & 0xFF);
            o[3] = static_cast<unsigned char>(a);
        }
    }

    // Written beside the target and renamed over it, like the sounds.
    const std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + part);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this point, so it must be set before the encoding
    // calls. A failed creation of either struct takes the same cleanup path.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(part.c_str());
        throw std::runtime_error("PNG encoding failed for " + path);
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    // Average and Paeth rows cost the game the most to undo at start-up, and
    // here they hardly shrink the files.
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, &rgba[static_cast<size_t>(y) * w * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may fail to reach the disk until the close, so that result is checked before
    // the rename. If either step fails, the partial file is removed and the target is not
    // replaced.
    if (std::fclose(f) != 0 || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        throw std::runtime_error("cannot finish " + path);
    }
}
