/*
 * Paints the enemy craft, the player's ship and its followers as layered Cairo shapes. Large and
 * medium enemies are data: a Design holds one half of the outline and lists of features, and
 * DrawDesign lays them down from back to front. The fighter, the ship and the option pod are drawn
 * by direct calls to the same small helpers. Solid metal goes through Part, which consumes the
 * current path, so a shape needed again must be copied or rebuilt. Each public function clips to
 * its own cell, inset by a few pixels, and restores the Cairo state when done.
 */
#include "Craft.h"

#include <cmath>
#include <vector>

#include "Canvas.h"

namespace {

// Enemy colours: dark hulls in reds and violets, hot orange vents. The player
// ship is near-white metal with a green accent, its options dark slate.
struct Palette {
    Rgb hull, wing, trim, vent, core;
};

// Rows are chosen by position, through Design::palette and directly in DrawFighter, so a new row
// belongs at the end; inserting one earlier would recolour existing craft.
const Palette kPalettes[] = {
    {Hex(0x7A2430), Hex(0x5E1A2A), Hex(0x240810), Hex(0xFF8A1E), Hex(0xFF4A2A)}, // crimson
    {Hex(0x3C2262), Hex(0x301A50), Hex(0x120A28), Hex(0xFF9A2A), Hex(0xD060FF)}, // violet
    {Hex(0x6A2650), Hex(0x4E1E40), Hex(0x200818), Hex(0xFF8A24), Hex(0xFF50B0)}, // plum
    {Hex(0x74382E), Hex(0x5A2C30), Hex(0x26100E), Hex(0xFFA030), Hex(0xFF7A20)}, // rust
};

const Rgb kWhite = Hex(0xFFFFFF);
const Rgb kBlack = Hex(0x000000);

// Fills the current path as a lit hull part with rim light on its top-left
// edges, shade on the bottom-right ones and a dark outline. Clears the path.
void Part(cairo_t* cr, Rgb base, double rim = 1.6, double contrast = 1.0) {
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // The clip and the strokes below each consume the current path, so a copy is kept to lay the
    // outline down three more times.
    cairo_path_t* path = cairo_copy_path(cr);
    LitFill(cr, x0, y0, x1, y1, base, contrast);
    cairo_save(cr);
    // Relies on LitFill leaving the path in place. Inside this clip the shifted outlines can mark
    // only the part itself, not what surrounds it.
    cairo_clip(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, rim * 1.3);
    cairo_save(cr);
    // Shifted down and right, the outline falls inside the shape along its top-left edges and
    // outside it along the others, where the clip hides it. The stroke therefore shows as a light
    // rim on one side; the opposite shift gives the shade.
    cairo_translate(cr, rim, rim);
    cairo_append_path(cr, path);
    // Points already added keep their place, so the shift is dropped before stroking and affects
    // only the path.
    cairo_restore(cr);
    SetRgb(cr, Mix(base, kWhite, 0.75), 0.5);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, -rim, -rim);
    cairo_append_path(cr, path);
    cairo_restore(cr);
    SetRgb(cr, kBlack, 0.45);
    cairo_stroke(cr);
    cairo_restore(cr);
    // This stroke comes after the clip is lifted, so half of its width falls outside the shape and
    // separates it from what lies beneath.
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, std::max(0.8, rim * 0.7));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetRgb(cr, Scale(base, 0.28), 0.95);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

// A panel seam: a dark groove with a light lip below-right of it.
void Groove(cairo_t* cr, double x0, double y0, double x1, double y1, double w = 1.0) {
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetRgb(cr, kBlack, 0.5);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + w * 0.8, y0 + w * 0.8);
    cairo_line_to(cr, x1 + w * 0.8, y1 + w * 0.8);
    SetRgb(cr, kWhite, 0.13);
    cairo_stroke(cr);
}

// A glowing slot: dark recess, hot gradient inside, a soft glow around it.
void Vent(cairo_t* cr, double x, double y, double w, double h, Rgb hot) {
    // x and y are the centre of the slot. The recess is one unit larger on every side, which
    // leaves a dark frame around the hot fill.
    RoundRect(cr, x - w / 2 - 1, y - h / 2 - 1, w + 2, h + 2, 2);
    SetRgb(cr, Hex(0x120406));
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - h / 2, 0, y + h / 2);
    AddStop(p, 0, Mix(hot, kWhite, 0.5));
    AddStop(p, 0.5, hot);
    AddStop(p, 1, Scale(hot, 0.5));
    RoundRect(cr, x - w / 2, y - h / 2, w, h, 1.5);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    GlowEllipse(cr, x, y, w * 0.9, h * 1.4, hot, 0.35);
}

// An exhaust: a bright nozzle core with a plume stretching away from the
// hull (`dir` -1: up the screen, +1: down).
void Plume(cairo_t* cr, double x, double y, double w, double len, Rgb c, int dir) {
    // Two additive glows overlap at the nozzle. The wide one reaches from 0.15 len behind it to
    // 1.05 len beyond, the narrow pale one only to 0.45 len, so the plume is brightest near its
    // root.
    GlowEllipse(cr, x, y + dir * len * 0.45, w * 0.9, len * 0.6, c, 0.55);
    GlowEllipse(cr, x, y + dir * len * 0.15, w * 0.45, len * 0.3, Mix(c, kWhite, 0.5), 0.8);
}

void Turret(cairo_t* cr, double x, double y, double r, const Palette& pal) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The barrels are stroked before the dome so that it hides where they begin. They point down
    // the screen, the way enemy craft face.
    for (double off : {-0.35, 0.35}) {
        cairo_set_line_width(cr, r * 0.32);
        cairo_move_to(cr, x + off * r, y);
        cairo_line_to(cr, x + off * r, y + r * 1.9);
        SetRgb(cr, Scale(pal.hull, 0.45));
        cairo_stroke(cr);
    }
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    Part(cr, Mix(pal.hull, kWhite, 0.15), std::max(1.0, r * 0.12));
    cairo_arc(cr, x, y, r * 0.45, 0, 2 * M_PI);
    SetRgb(cr, Scale(pal.trim, 0.8));
    cairo_fill(cr);
    Glow(cr, x, y, r * 0.5, pal.vent, 0.5);
}

void Core(cairo_t* cr, double x, double y, double r, const Palette& pal) {
    // Three circles are stacked: a metal collar at 1.25 r, a dark disc at r and the lens at 0.88
    // r, so a thin dark ring stays visible between collar and lens.
    cairo_arc(cr, x, y, r * 1.25, 0, 2 * M_PI);
    Part(cr, Scale(pal.hull, 0.7), std::max(1.2, r * 0.08));
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetRgb(cr, Hex(0x0C0208));
    cairo_fill(cr);
    // The gradient starts up and to the left of the centre, which puts the highlight on the side
    // the light comes from.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
    AddStop(p, 0, Mix(pal.core, kWhite, 0.8));
    AddStop(p, 0.35, pal.core);
    AddStop(p, 1, Scale(pal.core, 0.25));
    cairo_arc(cr, x, y, r * 0.88, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Glow(cr, x, y, r * 1.6, pal.core, 0.45);
}

// A raised capsule: engine nacelles and side hulls.
void Pod(cairo_t* cr, double x, double y0, double y1, double w, Rgb base) {
    // The top end is cut flat and the bottom end runs to a point. The shoulders lie at y0 + 0.6 r
    // and y1 - 1.4 r, so y1 - y0 has to be more than w or the sides would cross.
    const double r = w / 2;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x - r, y0 + r * 0.6);
    cairo_line_to(cr, x - r * 0.6, y0);
    cairo_line_to(cr, x + r * 0.6, y0);
    cairo_line_to(cr, x + r, y0 + r * 0.6);
    cairo_line_to(cr, x + r, y1 - r * 1.4);
    cairo_line_to(cr, x, y1);
    cairo_line_to(cr, x - r, y1 - r * 1.4);
    cairo_close_path(cr);
    Part(cr, base, std::max(1.0, w * 0.06));
}

struct PodSpec {
    double dx, y0, y1, w;
};
// A column of n slots: the first is centred at y and each next one lies step further down. With n
// at 1 the step has no effect.
struct VentSpec {
    double dx, y, w, h;
    int n;
    double step;
};
struct EngineSpec {
    double dx, y, w;
};
struct TurretSpec {
    double dx, y, r;
};
// Centre height, outer radius and inner radius; an inner radius of 0 makes a solid disc.
struct RingSpec {
    double y, ro, ri;
};

// One enemy craft, nose down: a mirrored hull with everything else laid on.
// Offsets `dx` are from the craft's axis; a feature with dx > 0 is mirrored.
struct Design {
    // An index into kPalettes, used without a range check.
    int palette;
    // Half widths against height, listed from the top down to the nose. DrawDesign takes the first
    // and last points as the top and bottom of the craft, so the list can't be empty or out of
    // order.
    std::vector<Pt> hull;
    // Right-hand outlines, mirrored when drawn. The first two points must be the leading edge,
    // because the seams are run parallel to the line between them.
    std::vector<std::vector<Pt>> wings;
    std::vector<std::vector<Pt>> plates;
    std::vector<RingSpec> rings;
    std::vector<PodSpec> pods;
    // Heights of the seams that run across the hull.
    std::vector<double> bands;
    std::vector<VentSpec> vents;
    std::vector<EngineSpec> engines;
    std::vector<TurretSpec> turrets;
    // A radius of 0 leaves the core out.
    double coreY = 0, coreR = 0;
};

// A feature on the axis is drawn once. Drawing it twice would land on the same spot and double its
// additive glows.
template <class F>
void Mirrored(double dx, F&& draw) {
    draw(dx);
    if (dx > 0)
        draw(-dx);
}

// Moves a polygon into place, with side at -1 mirroring it about cx. With cx at 0 and side at 1 it
// only shifts the points down by oy.
std::vector<Pt> Flip(const std::vector<Pt>& poly, double cx, double oy, int side) {
    std::vector<Pt> out;
    for (const Pt& p : poly)
        out.push_back({cx + side * p.x, oy + p.y});
    return out;
}

// The hull's half width at height y (cell coordinates), from its profile.
double HalfWidthAt(const std::vector<Pt>& hull, double y) {
    // Finds the profile edges that span y, interpolates along each and keeps the widest result. On
    // the Lancer, y = 220 lies between (48, 200) and (62, 240), giving 48 + 14 * 20 / 40 = 55. A
    // height above or below the profile gives 0.
    double best = 0;
    for (size_t i = 0; i + 1 < hull.size(); ++i) {
        const Pt a = hull[i], b = hull[i + 1];
        // A positive product means both ends lie on the same side of y. Level edges are skipped as
        // well, since the interpolation would divide by zero.
        if ((y - a.y) * (y - b.y) > 0 || a.y == b.y)
            continue;
        best = std::max(best, a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
    return best;
}

// A dark nozzle ring on the hull where an exhaust leaves it.
void Nozzle(cairo_t* cr, double x, double y, double w, const Palette& pal) {
    RoundRect(cr, x - w / 2, y - w * 0.25, w, w * 0.6, w * 0.18);
    Part(cr, Scale(pal.hull, 0.55), std::max(0.8, w * 0.07));
    RoundRect(cr, x - w * 0.32, y - w * 0.2, w * 0.64, w * 0.22, w * 0.1);
    SetRgb(cr, Mix(pal.vent, Hex(0xFFFFFF), 0.4));
    cairo_fill(cr);
}

// The order of the steps is the stacking order, so moving one changes what covers what. The width
// w sets the axis and the thickness of some lines but doesn't scale the design, whose coordinates
// are already in cell pixels.
void DrawDesign(cairo_t* cr, const Design& d, double ox, double oy, double w) {
    const Palette& pal = kPalettes[d.palette];
    const double cx = ox + w / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // Exhausts come first so that wings, pods and hull cover their roots. Enemies face down, so
    // the plumes stretch up.
    for (const EngineSpec& e : d.engines)
        Mirrored(e.dx, [&](double dx) {
            Plume(cr, cx + dx, oy + e.y - e.w * 0.2, e.w * 1.1, e.w * 2.6,
                  Mix(pal.vent, pal.core, 0.25), -1);
        });

    for (const RingSpec& r : d.rings) {
        // With this rule the inner circle cuts a hole, and both the fill and the clip inside Part
        // obey it. It is set back afterwards because the shapes that follow expect the winding
        // rule.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, oy + r.y, r.ro, 0, 2 * M_PI);
        if (r.ri > 0) {
            // Without a new sub-path, Cairo would join the two circles with a straight line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, oy + r.y, r.ri, 0, 2 * M_PI);
        }
        Part(cr, pal.wing, 2.0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Seams around the ring and lights along it.
        cairo_arc(cr, cx, oy + r.y, (r.ro + std::max(r.ri, r.ro * 0.55)) / 2, 0, 2 * M_PI);
        cairo_set_line_width(cr, 1.0);
        SetRgb(cr, kBlack, 0.45);
        cairo_stroke(cr);
        for (int k = 0; k < 12; ++k) {
            // The lights stand 30 degrees apart, starting at 15, so none falls on the craft's axis
            // and the two halves match.
            const double a = k * M_PI / 6 + M_PI / 12;
            // The lights follow the middle of the band. A ring of 180 and 140 puts them at 160;
            // for a solid disc 0.55 of the outer radius stands in for the hole, so 128 gives 99.2.
            const double rr = (r.ro + std::max(r.ri, r.ro * 0.55)) / 2;
            Glow(cr, cx + std::cos(a) * rr, oy + r.y + std::sin(a) * rr, 4, pal.vent, 0.7);
        }
    }

    for (const auto& wing : d.wings)
        for (int side : {1, -1}) {
            PolyPath(cr, Flip(wing, cx, oy, side));
            Part(cr, pal.wing, 1.8);
            // A seam parallel to the wing's leading edge.
            cairo_save(cr);
            // Part has consumed the wing's path, so it is built again as a clip that trims the
            // seams and the trim stroke to the wing.
            PolyPath(cr, Flip(wing, cx, oy, side));
            cairo_clip(cr);
            const Pt a = wing[0], b = wing[1];
            for (double off : {10.0, 22.0})
                Groove(cr, cx + side * a.x, oy + a.y + off, cx + side * b.x, oy + b.y + off);
            PolyPath(cr, Flip(wing, cx, oy, side));
            // Half of the stroke falls outside the clip, so a 400-wide cell shows a trim of 5
            // pixels out of 10.
            cairo_set_line_width(cr, w / 40);
            SetRgb(cr, pal.trim, 0.4);
            cairo_stroke(cr);
            cairo_restore(cr);
            // An inset armour plate, and a light at the tip.
            Pt mid{0, 0};
            for (const Pt& p : wing)
                mid.x += p.x / wing.size(), mid.y += p.y / wing.size();
            // The plate is the wing shrunk to 55% about the average of its corners, so it follows
            // the wing's shape without any data of its own.
            std::vector<Pt> plate;
            for (const Pt& p : wing)
                plate.push_back({mid.x + (p.x - mid.x) * 0.55, mid.y + (p.y - mid.y) * 0.55});
            PolyPath(cr, Flip(plate, cx, oy, side));
            Part(cr, Mix(pal.wing, Hex(0xFFFFFF), 0.05), 1.2, 0.6);
            // The tip is the point furthest from the axis, and the first one wins a tie. On the
            // Delta both (192, 560) and (192, 640) qualify, so the light sits at the upper corner,
            // 5 pixels inward.
            Pt tip = wing[0];
            for (const Pt& p : wing)
                if (p.x > tip.x)
                    tip = p;
            Glow(cr, cx + side * (tip.x - 5), oy + tip.y, 5, pal.core, 0.8);
        }

    // Pods go under the hull, which then overlaps their inner edges and makes them look attached.
    for (const PodSpec& p : d.pods)
        Mirrored(p.dx, [&](double dx) {
            Pod(cr, cx + dx, oy + p.y0, oy + p.y1, p.w, Mix(pal.hull, pal.wing, 0.5));
        });

    // Flip only lowers the profile here, because MirrorPath adds cx and the left side itself.
    MirrorPath(cr, cx, Flip(d.hull, 0, oy, 1));
    cairo_path_t* hull = cairo_copy_path(cr);
    Part(cr, pal.hull, 2.0);

    cairo_save(cr);
    cairo_append_path(cr, hull);
    cairo_clip(cr);
    // An armour rim inside the outline, in the darker trim colour.
    cairo_append_path(cr, hull);
    // As on the wings, the clip hides the outer half of this stroke and leaves a rim of w / 60
    // inside the outline.
    cairo_set_line_width(cr, w / 30);
    SetRgb(cr, pal.trim, 0.45);
    cairo_stroke(cr);
    // Each seam spans the whole cell and the clip cuts it to the hull, so no width has to be
    // worked out. The two lengthwise seams below rely on the same clip.
    for (double y : d.bands)
        Groove(cr, ox, oy + y, ox + w, oy + y, 1.2);
    Groove(cr, cx - 6, oy, cx - 6, oy + 800, 1.0);
    Groove(cr, cx + 6, oy, cx + 6, oy + 800, 1.0);
    cairo_restore(cr);
    cairo_path_destroy(hull);

    // Raised equipment blocks and rows of lit ports, placed from a seed of the
    // design's own so every craft is dressed differently.
    Rng rng(0xC0FFEEu +
            static_cast<unsigned>(d.hull.size() * 131 + d.palette * 7 + d.bands.size()));
    // The seed comes from the number of hull points, the palette and the number of bands, so
    // changing any of these redresses the craft. Blocks and ports share one generator, so a change
    // to the draws for blocks moves the ports too.
    const double top = d.hull.front().y, bottom = d.hull.back().y;
    // One attempt for each 36 pixels of length: the Lancer, 746 long, gets 20. Attempts that land
    // where the hull is narrow are dropped, not repeated.
    const int blocks = static_cast<int>((bottom - top) / 36);
    for (int i = 0; i < blocks; ++i) {
        // Keeps blocks between 40 below the top and 100 above the nose, which needs a craft longer
        // than 140.
        const double y = top + 40 + rng.Unit() * (bottom - top - 140);
        const double half = HalfWidthAt(d.hull, y);
        if (half < 30)
            continue;
        const double bw = rng.Range(6, std::min(22.0, half * 0.35)), bh = rng.Range(6, 22);
        // Leaves at least 8 pixels between the block and the hull's edge at height y. With a half
        // width of 62 and a block 20 wide, dx runs from 10 to 34 and the outer side ends at 54 or
        // less.
        const double dx = rng.Range(10, half - bw - 8);
        if (dx < 10)
            continue;
        for (int side : {1, -1}) {
            // RoundRect starts from the left edge, so on the left side the block is moved by its
            // own width to mirror the right one.
            RoundRect(cr, cx + side * dx - (side < 0 ? bw : 0), oy + y, bw, bh, 1.5);
            Part(cr, Mix(pal.hull, Hex(0xFFFFFF), 0.06), 0.8, 0.7);
        }
    }
    for (double y = top + 50; y < bottom - 90; y += 9) {
        const double half = HalfWidthAt(d.hull, y);
        // The random draw happens only where the hull is wide enough. It drops about 45% of the
        // places, and one draw decides for both sides, so the ports stay in pairs.
        if (half < 26 || rng.Unit() < 0.45)
            continue;
        for (int side : {1, -1}) {
            const double x = cx + side * (half - 9);
            cairo_rectangle(cr, x - 1.2, oy + y - 1.2, 2.4, 2.4);
            SetRgb(cr, Hex(0xFFD8A0), 0.85);
            cairo_fill(cr);
            Glow(cr, x, oy + y, 3.5, pal.vent, 0.25);
        }
    }
    // Nozzles go on after the hull, since they sit on its surface over the plumes drawn at the
    // start.
    for (const EngineSpec& e : d.engines)
        Mirrored(e.dx, [&](double dx) { Nozzle(cr, cx + dx, oy + e.y, e.w, pal); });

    for (const auto& plate : d.plates)
        for (int side : {1, -1}) {
            PolyPath(cr, Flip(plate, cx, oy, side));
            Part(cr, Mix(pal.hull, kWhite, 0.08), 1.4, 0.8);
        }

    for (const VentSpec& v : d.vents)
        Mirrored(v.dx, [&](double dx) {
            // The Lancer's entry {30, 130, 12, 6, 5, 16} gives five slots at heights 130, 146,
            // 162, 178 and 194 on each side.
            for (int i = 0; i < v.n; ++i)
                Vent(cr, cx + dx, oy + v.y + i * v.step, v.w, v.h, pal.vent);
        });

    for (const TurretSpec& t : d.turrets)
        Mirrored(t.dx, [&](double dx) { Turret(cr, cx + dx, oy + t.y, t.r, pal); });

    // The core is painted last, so its collar and glow lie over seams, plates and turrets.
    if (d.coreR > 0)
        Core(cr, cx, oy + d.coreY, d.coreR, pal);
}

// Built on the first call and kept for the rest of the run. The position in the list is the number
// DrawLargeCraft takes. The values follow the field order of Design without names, so an empty
// pair of braces must stay to hold the place of a feature the craft lacks. Coordinates belong to a
// 400 by 800 cell with the axis at 200; anything more than 197 from the axis would be clipped.
const std::vector<Design>& LargeDesigns() {
    static const std::vector<Design> designs = {
        // Lancer: a long spear with broad swept wings.
        {0,
         {{0, 40},
          {26, 48},
          {44, 90},
          {48, 200},
          {62, 240},
          {62, 470},
          {46, 560},
          {30, 700},
          {12, 770},
          {0, 786}},
         {{{56, 250}, {160, 360}, {186, 440}, {180, 486}, {62, 470}},
          {{40, 600}, {96, 650}, {94, 684}, {34, 664}}},
         {{{20, 260}, {44, 270}, {44, 440}, {20, 450}}},
         {},
         {{150, 320, 540, 26}},
         {120, 200, 300, 380, 470, 560, 640},
         {{30, 130, 12, 6, 5, 16}},
         {{22, 52, 16}, {150, 324, 14}},
         {{0, 500, 16}, {110, 410, 10}},
         330,
         22},
        // Hammer: a heavy head carried far forward.
        {1,
         {{0, 30},
          {40, 40},
          {70, 80},
          {74, 470},
          {168, 520},
          {184, 600},
          {168, 650},
          {100, 680},
          {48, 720},
          {24, 776},
          {0, 788}},
         {},
         {{{74, 160}, {110, 190}, {110, 420}, {74, 440}},
          {{80, 540}, {150, 560}, {150, 620}, {80, 640}}},
         {},
         {{126, 110, 440, 30}},
         {100, 200, 300, 400, 520, 600, 700},
         {{40, 150, 10, 6, 8, 26}},
         {{30, 42, 18}, {126, 112, 18}},
         {{0, 600, 22}},
         300,
         28},
        // Catamaran: twin side hulls joined by bridges.
        {2,
         {{0, 120}, {26, 130}, {32, 600}, {18, 700}, {0, 722}},
         {{{30, 250}, {96, 230}, {96, 330}, {30, 350}},
          {{30, 520}, {96, 500}, {96, 560}, {30, 580}}},
         {},
         {},
         {{126, 60, 780, 70}},
         {200, 300, 400, 500, 600},
         {{126, 200, 26, 8, 8, 44}},
         {{126, 66, 34}, {0, 126, 14}},
         {{126, 690, 14}, {0, 460, 14}},
         400,
         20},
        // Delta: one great swept wing.
        {3,
         {{0, 60}, {30, 70}, {60, 140}, {60, 300}, {40, 500}, {20, 700}, {0, 780}},
         {{{60, 150}, {192, 560}, {192, 640}, {150, 660}, {110, 570}, {40, 520}}},
         {},
         {},
         {},
         {160, 240, 330, 420, 520, 620},
         {{96, 310, 10, 6, 5, 46}},
         {{30, 72, 20}, {0, 66, 12}},
         {{150, 600, 12}},
         240,
         24},
        // Tower: stacked decks, each wider than the one before.
        {1,
         {{0, 30},    {50, 40},   {60, 70},   {60, 110},  {110, 130}, {124, 200}, {110, 230},
          {70, 250},  {70, 300},  {146, 330}, {160, 420}, {136, 452}, {80, 470},  {80, 520},
          {124, 540}, {130, 600}, {104, 622}, {60, 640},  {40, 720},  {20, 770},  {0, 784}},
         {},
         {{{70, 300}, {130, 330}, {140, 420}, {120, 440}, {70, 440}}},
         {},
         {},
         {110, 160, 240, 280, 360, 460, 500, 560, 660},
         {{104, 160, 14, 6, 3, 18}, {100, 350, 14, 8, 4, 20}},
         {{30, 42, 20}, {100, 132, 12}, {130, 332, 12}},
         {{104, 580, 12}, {0, 700, 12}},
         400,
         32},
        // Trident: three prongs thrust forward.
        {0,
         {{0, 40}, {40, 50}, {60, 100}, {60, 420}, {36, 620}, {20, 740}, {0, 790}},
         {{{60, 260},
           {150, 300},
           {172, 380},
           {172, 560},
           {152, 680},
           {140, 744},
           {120, 680},
           {100, 500},
           {60, 480}}},
         {},
         {},
         {},
         {140, 220, 320, 420, 520, 620},
         {{140, 410, 14, 6, 5, 24}},
         {{30, 52, 22}, {150, 302, 18}},
         {{140, 630, 10}, {0, 560, 14}},
         220,
         26},
        // Diamond: a rhombic hull around one great core.
        {2,
         {{0, 40}, {40, 60}, {172, 380}, {178, 420}, {50, 700}, {0, 780}},
         {},
         {{{40, 120}, {120, 370}, {40, 390}}, {{40, 450}, {120, 470}, {40, 660}}},
         {},
         {},
         {200, 300, 540, 620},
         {{130, 400, 14, 8, 2, 26}},
         {{22, 50, 18}},
         {{0, 560, 14}},
         410,
         54},
        // Ring: a narrow hull threaded through a wide ring.
        {1,
         {{0, 50}, {30, 60}, {50, 110}, {50, 600}, {30, 720}, {0, 780}},
         {},
         {},
         {{380, 180, 140}},
         {{160, 290, 470, 26}},
         {140, 220, 500, 560, 640},
         {{30, 500, 10, 6, 6, 18}},
         {{25, 62, 18}, {160, 292, 14}},
         {{0, 250, 14}},
         380,
         30},
        // Manta: a wide blended wing.
        {3,
         {{0, 120},
          {60, 140},
          {150, 260},
          {190, 420},
          {188, 470},
          {150, 474},
          {110, 520},
          {80, 640},
          {40, 740},
          {0, 770}},
         {},
         {{{40, 180}, {100, 260}, {120, 420}, {60, 560}, {30, 560}}},
         {},
         {},
         {220, 300, 380, 460, 560, 660},
         {{156, 400, 16, 8, 2, 24}},
         {{40, 132, 20}, {96, 190, 14}},
         {{150, 440, 10}, {0, 620, 16}},
         330,
         26},
        // Needle: a long segmented lance with fins.
        {0,
         {{0, 30},
          {20, 40},
          {34, 80},
          {34, 150},
          {44, 160},
          {44, 260},
          {34, 270},
          {34, 300},
          {44, 310},
          {44, 410},
          {34, 420},
          {34, 450},
          {44, 460},
          {44, 560},
          {30, 600},
          {16, 740},
          {0, 790}},
         {{{44, 170}, {120, 214}, {132, 254}, {44, 254}},
          {{44, 320}, {156, 374}, {166, 414}, {44, 404}},
          {{44, 470}, {112, 512}, {116, 544}, {44, 552}}},
         {},
         {},
         {},
         {100, 155, 265, 305, 415, 455, 600, 680},
         {{36, 180, 8, 6, 4, 20}},
         {{18, 42, 14}},
         {{120, 236, 8}, {148, 396, 9}},
         360,
         18},
    };
    return designs;
}

// The same layout for 300 by 300 cells, where the clip leaves 147 pixels on each side of the axis.
const std::vector<Design>& MediumDesigns() {
    static const std::vector<Design> designs = {
        // Batwing gunship.
        {0,
         {{0, 40}, {22, 50}, {34, 90}, {34, 200}, {20, 260}, {0, 282}},
         {{{34, 90}, {140, 150}, {138, 206}, {112, 190}, {92, 232}, {64, 200}, {34, 212}}},
         {},
         {},
         {},
         {110, 170, 230},
         {{84, 176, 10, 5, 1, 0}},
         {{16, 46, 14}, {100, 128, 10}},
         {{0, 230, 10}},
         140,
         15},
        // Saucer carrier.
        {1,
         {{0, 60}, {40, 70}, {58, 120}, {58, 190}, {32, 236}, {0, 248}},
         {},
         {},
         {{150, 128, 0}},
         {},
         {100, 200},
         {{96, 138, 14, 6, 2, 26}},
         {{70, 50, 16}},
         {{98, 214, 10}},
         150,
         24},
        // Claw: three blades closing forward.
        {2,
         {{0, 30}, {30, 40}, {44, 80}, {44, 180}, {24, 250}, {0, 284}},
         {{{44, 70}, {120, 110}, {138, 180}, {126, 272}, {108, 200}, {44, 190}}},
         {},
         {},
         {},
         {90, 150, 210},
         {{92, 136, 8, 5, 3, 14}},
         {{22, 36, 16}, {110, 100, 12}},
         {},
         130,
         17},
    };
    return designs;
}

} // namespace

// The index isn't checked, so which must be from 0 to 9. The origin is the top-left corner of the
// cell.
void DrawLargeCraft(cairo_t* cr, int which, double ox, double oy) {
    cairo_save(cr);
    // Glows and plumes can reach past the outline. The 3-pixel inset keeps them out of the
    // neighbouring cells and leaves an empty border around the sprite.
    cairo_rectangle(cr, ox + 3, oy + 3, 394, 794);
    cairo_clip(cr);
    DrawDesign(cr, LargeDesigns()[which], ox, oy, 400);
    cairo_restore(cr);
}

void DrawMediumCraft(cairo_t* cr, int which, double ox, double oy) {
    cairo_save(cr);
    // The index must be from 0 to 2 here. The inset is the same as for large craft, in a square
    // cell.
    cairo_rectangle(cr, ox + 3, oy + 3, 294, 294);
    cairo_clip(cr);
    DrawDesign(cr, MediumDesigns()[which], ox, oy, 300);
    cairo_restore(cr);
}

// A 60 by 60 cell with the nose down. Plumes, wings and pods come before the hull, which covers
// their inner ends, and the canopy goes on top.
void DrawFighter(cairo_t* cr, double ox, double oy) {
    const Palette& pal = kPalettes[1];
    const double cx = ox + 30;
    cairo_save(cr);
    cairo_rectangle(cr, ox + 2, oy + 2, 56, 56);
    cairo_clip(cr);
    for (double dx : {-9.0, 9.0})
        Plume(cr, cx + dx, oy + 9, 5, 9, Mix(pal.vent, pal.core, 0.25), -1);
    for (int side : {1, -1}) {
        // Wings swept forward, toward the nose.
        PolyPath(cr, Flip({{6, 14}, {18, 20}, {27, 38}, {27, 50}, {22, 47}, {15, 37}, {6, 37}}, cx,
                          oy, side));
        Part(cr, Hex(0x8A2434), 1.0);
        cairo_move_to(cr, cx + side * 10, oy + 22);
        cairo_line_to(cr, cx + side * 22, oy + 38);
        cairo_set_line_width(cr, 1.0);
        SetRgb(cr, Hex(0x000000), 0.45);
        cairo_stroke(cr);
        Vent(cr, cx + side * 20, oy + 42, 3, 4, pal.vent);
        Pod(cr, cx + side * 9, oy + 7, oy + 26, 7, Mix(pal.hull, pal.wing, 0.4));
    }
    MirrorPath(cr, cx,
               {{0, oy + 5}, {5, oy + 8}, {8, oy + 18}, {8, oy + 36}, {5, oy + 50}, {0, oy + 57}});
    Part(cr, pal.hull, 1.0);
    Groove(cr, cx - 7, oy + 22, cx + 7, oy + 22, 0.8);
    // The canopy lies near the nose, below the middle of the cell. Its gradient runs from upper
    // left to lower right, in line with the light on the metal.
    EllipsePath(cr, cx, oy + 41, 3.2, 6.5);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - 3, oy + 35, cx + 3, oy + 47);
    AddStop(p, 0, Hex(0xFFB0E0));
    AddStop(p, 0.4, Hex(0xC02080));
    AddStop(p, 1, Hex(0x300818));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Glow(cr, cx, oy + 41, 6, Hex(0xFF40A0), 0.3);
    cairo_restore(cr);
}

// The player's own accent: no other sprite and no bullet has this green.
const Rgb kPlayerAccent = Hex(0x30FF8A);

// The brightest thing on the screen: near-white metal in a dark outline, the
// accent in its canopy, stripes, wing lights and exhausts, and a faint aura
// of it that finds the ship in a crowd of bullets.
void DrawPlayerShip(cairo_t* cr, double ox, double oy) {
    // The axis of a cell 50 wide and 100 high. The ship's nose points up, so its plumes take a
    // direction of +1, unlike those of the enemies.
    const double cx = ox + 25;
    const Rgb metal = Hex(0xF2F6FB);
    const Rgb accent = kPlayerAccent;
    cairo_save(cr);
    cairo_rectangle(cr, ox + 2, oy + 2, 46, 96);
    cairo_clip(cr);
    // The aura is drawn first so that it shows around the ship without tinting the metal. It
    // reaches 21 by 40 pixels from its centre, which fits inside the clip, so it has no cut edge.
    GlowEllipse(cr, cx, oy + 52, 21, 40, accent, 0.14);
    for (double dx : {-12.0, 12.0})
        Plume(cr, cx + dx, oy + 81, 6, 16, accent, +1);
    Plume(cr, cx, oy + 82, 5, 13, accent, +1);
    for (int side : {1, -1}) {
        PolyPath(cr, Flip({{7, 42}, {22, 62}, {23, 73}, {16, 75}, {7, 68}}, cx, oy, side));
        Part(cr, Hex(0xDDE5EF), 1.0, 0.7);
        cairo_move_to(cr, cx + side * 10, oy + 51);
        cairo_line_to(cr, cx + side * 21, oy + 66);
        cairo_set_line_width(cr, 2.2);
        SetRgb(cr, accent);
        cairo_stroke(cr);
        Glow(cr, cx + side * 22, oy + 71, 3.5, accent, 1.0);
        // The pod overlaps the wing just drawn, and the pale strip near its lower end marks the
        // exhaust above the plume.
        Pod(cr, cx + side * 12, oy + 50, oy + 82, 7, Hex(0xD4DDE8));
        RoundRect(cr, cx + side * 12 - 3, oy + 77, 6, 4, 1);
        SetRgb(cr, Mix(accent, kWhite, 0.6));
        cairo_fill(cr);
    }
    // The fuselage follows the wings and pods to cover their inner edges; the seams, the nose
    // stripe and the canopy then need its finished surface.
    MirrorPath(cr, cx,
               {{0, oy + 4},
                {3, oy + 12},
                {6, oy + 28},
                {8, oy + 48},
                {9, oy + 70},
                {7, oy + 80},
                {0, oy + 83}});
    Part(cr, metal, 1.0, 0.6);
    Groove(cr, cx - 8, oy + 54, cx + 8, oy + 54, 0.7);
    Groove(cr, cx - 8, oy + 66, cx + 8, oy + 66, 0.7);
    cairo_move_to(cr, cx, oy + 8);
    cairo_line_to(cr, cx, oy + 20);
    cairo_set_line_width(cr, 1.6);
    SetRgb(cr, accent);
    cairo_stroke(cr);
    // The canopy: glowing accent glass in a dark frame, a glint at its top-left.
    EllipsePath(cr, cx, oy + 32, 4.6, 10.5);
    SetRgb(cr, Hex(0x08261A));
    cairo_fill(cr);
    // The glass is 1 pixel narrower and 1.3 shorter than the dark ellipse on every side, and the
    // difference is the frame.
    EllipsePath(cr, cx, oy + 32, 3.6, 9.2);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - 3, oy + 23, cx + 3, oy + 42);
    AddStop(p, 0, Hex(0xE8FFF2));
    AddStop(p, 0.35, accent);
    AddStop(p, 1, Hex(0x06603A));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Glow(cr, cx, oy + 32, 9, accent, 0.35);
    // The glint comes after the glow, so it stays the brightest spot on the glass.
    GlowEllipse(cr, cx - 1.2, oy + 27, 1.2, 3, kWhite, 0.8);
    cairo_restore(cr);
}

// Plainly the ship's followers: darker slate metal, a dim steel eye with no
// glow and a faint exhaust, none of the ship's accent.
void DrawOptionPod(cairo_t* cr, double ox, double oy) {
    // The cell is 50 by 70, and cy is the centre of the eye, not of the cell.
    const double cx = ox + 25, cy = oy + 36;
    cairo_save(cr);
    cairo_rectangle(cr, ox + 2, oy + 2, 46, 66);
    cairo_clip(cr);
    // The glow spans about y = 57 to 65. The hull, drawn later, ends at 60, so only the lower part
    // shows.
    Plume(cr, cx, oy + 58, 3.5, 7, Hex(0x3A6A7A), +1);
    for (int side : {1, -1}) {
        PolyPath(cr, Flip({{8, 30}, {20, 42}, {21, 56}, {15, 56}, {8, 50}}, cx, oy, side));
        Part(cr, Hex(0x3A4656), 1.0, 0.7);
    }
    MirrorPath(
        cr, cx,
        {{0, oy + 8}, {5, oy + 12}, {10, oy + 26}, {11, oy + 46}, {7, oy + 58}, {0, oy + 60}});
    Part(cr, Hex(0x4A5668), 1.0, 0.7);
    // The dark socket is 1 pixel wider than the lens all round. No Glow call follows as it does in
    // Core, which keeps the eye dull.
    cairo_arc(cr, cx, cy, 7.5, 0, 2 * M_PI);
    SetRgb(cr, Hex(0x0A1016));
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 2, cy - 2, 0, cx, cy, 6.5);
    AddStop(p, 0, Hex(0x90A6BA));
    AddStop(p, 0.4, Hex(0x40566C));
    AddStop(p, 1, Hex(0x141E28));
    cairo_arc(cr, cx, cy, 6.5, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}
