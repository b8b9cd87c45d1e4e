// Drawing helpers shared by every picture: colours, a seeded random source,
// mirrored hulls, glows, lighting from the top-left, and PNG output.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    double r, g, b;
};

Rgb Hex(std::uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double k);
void SetRgb(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* p, double at, Rgb c, double alpha = 1.0);

// A small xorshift generator: every picture draws from its own fixed seed.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    std::uint32_t Next();
    double Unit(); // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint32_t state_;
};

struct Pt {
    double x, y;
};

// A closed outline symmetric about x = cx: `half` runs down the right side
// (x offsets from the axis, y absolute) and is mirrored back up the left.
void MirrorPath(cairo_t* cr, double cx, const std::vector<Pt>& half);
void PolyPath(cairo_t* cr, const std::vector<Pt>& pts);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// An axis-aligned ellipse as the current path; the transform is left as it was.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);

// Fills the current path as lit metal: light from the top-left, a darker
// lower-right, and a soft sheen along the left side. Keeps the path.
void LitFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb base,
             double contrast = 1.0);

// A radial glow added onto what is there (additive, so glows brighten).
void Glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha);
void GlowEllipse(cairo_t* cr, double x, double y, double rx, double ry, Rgb c, double alpha);

// Writes the surface as an 8-bit RGBA PNG at maximum compression.
void WritePng(cairo_surface_t* surface, const std::string& path);

// Makes an ARGB32 surface cleared to transparent.
cairo_surface_t* NewSurface(int w, int h);
