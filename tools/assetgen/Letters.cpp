/*
 * Turns text into cairo path segments from a small table of letter shapes. Both public functions
 * look characters up in that table and scale its grid by a sixth of the requested height, one to
 * draw and one just to measure. Drawing only extends the current path, so the caller sets the line
 * style and strokes it.
 */
#include "Letters.h"

#include <vector>

namespace {

// Polylines on a grid 4 wide and 6 high (I is one stroke with no width); the
// spacing between letters is added by the caller.
struct Glyph {
    char c;
    double advance;
    std::vector<std::vector<double>> strokes; // each x0 y0 x1 y1 ...
};

const std::vector<Glyph>& Glyphs() {
    // Built on the first call and kept until exit, so the pointers Find hands out stay valid.
    static const std::vector<Glyph> glyphs = {
        {'V', 4, {{0, 0, 2, 6, 4, 0}}},
        {'O', 4, {{1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0}}},
        {'R', 4, {{0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3}, {2, 3, 4, 6}}},
        {'T', 4, {{0, 0, 4, 0}, {2, 0, 2, 6}}},
        {'A', 4, {{0, 6, 2, 0, 4, 6}, {1.15, 3.9, 2.85, 3.9}}},
        {'N', 4, {{0, 6, 0, 0, 4, 6, 4, 0}}},
        {'I', 0, {{0, 0, 0, 6}}},
        {'X', 4, {{0, 0, 4, 6}, {4, 0, 0, 6}}},
        {'L', 4, {{0, 0, 0, 6, 4, 6}}},
        {'C', 4, {{4, 0, 1, 0, 0, 1, 0, 5, 1, 6, 4, 6}}},
        {'K', 4, {{0, 0, 0, 6}, {4, 0, 1, 3, 4, 6}, {0, 3, 1, 3}}},
        {'E', 4, {{4, 0, 0, 0, 0, 6, 4, 6}, {0, 3, 3, 3}}},
        {'D', 4, {{0, 0, 3, 0, 4, 1, 4, 5, 3, 6, 0, 6, 0, 0}}},
        {'G', 4, {{4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 3, 2, 3}}},
        {'S', 4, {{4, 0, 1, 0, 0, 1, 0, 2, 1, 3, 3, 3, 4, 4, 4, 5, 3, 6, 0, 6}}},
        {'F', 4, {{4, 0, 0, 0, 0, 6}, {0, 3, 3, 3}}},
        {'H', 4, {{0, 0, 0, 6}, {4, 0, 4, 6}, {0, 3, 4, 3}}},
        {'M', 4, {{0, 6, 0, 0, 2, 3, 4, 0, 4, 6}}},
        {' ', 2, {}},
    };
    return glyphs;
}

// Matches exactly, so lower case and digits give null.
const Glyph* Find(char c) {
    for (const Glyph& g : Glyphs())
        if (g.c == c)
            return &g;
    return nullptr;
}

} // namespace

double LetterPath(cairo_t* cr, std::string_view text, double x, double y, double h,
                  double spacing) {
    const double unit = h / 6.0;
    double pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = Find(text[i]);
        if (!g)
            continue;
        for (const auto& s : g->strokes) {
            cairo_move_to(cr, pen + s[0] * unit, y + s[1] * unit);
            // Starts at the second point, as the first went to the move; a polyline therefore
            // needs at least one full point.
            for (size_t k = 2; k + 1 < s.size(); k += 2)
                cairo_line_to(cr, pen + s[k] * unit, y + s[k + 1] * unit);
        }
        pen += g->advance * unit;
        if (i + 1 < text.size())
            pen += spacing;
    }
    return pen - x;
}

double LetterWidth(std::string_view text, double h, double spacing) {
    const double unit = h / 6.0;
    double w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const Glyph* g = Find(text[i]))
            w += g->advance * unit;
        // The gap is in the caller's units and does not scale with h: "VI" at h 12 and spacing 3
        // gives 8 + 3 + 0 = 11.
        if (i + 1 < text.size())
            w += spacing;
    }
    return w;
}
