// The renderer's kinds of primitive, in one table. Each row names the kind,
// the record its four vertices carry, the record's length in floats, its
// shader pair (GlPrograms.cpp) and whether it blends. The enumeration, the
// vertex layouts and the programs are all made from this table; a new kind is
// a row here, its record and inputs below, and its shaders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gfx/Draw.h"

// kind, record, floats, shader pair, blends
#define VX_PRIMITIVE_KINDS(X)                                                                      \
    X(Bitmap, PictureRecord, 16, BitmapShaders, true)                                              \
    X(OpaqueBitmap, PictureRecord, 16, OpaqueBitmapShaders, false)                                 \
    X(PlainBitmap, PictureRecord, 16, PlainBitmapShaders, true)                                    \
    X(PlainOpaqueBitmap, PictureRecord, 16, PlainOpaqueBitmapShaders, false)                       \
    X(Layered, LayeredRecord, 16, LayeredShaders, false)                                           \
    X(EdgedLayered, LayeredRecord, 16, EdgedLayeredShaders, false)                                 \
    X(Line, LineRecord, 9, LineShaders, true)                                                      \
    X(Glow, GlowRecord, 7, GlowShaders, true)                                                      \
    X(Ellipse, EllipseRecord, 8, EllipseShaders, true)

enum class PrimitiveKind : uint8_t {
#define VX_KIND_NAME(kind, record, floats, shaders, blends) kind,
    VX_PRIMITIVE_KINDS(VX_KIND_NAME)
#undef VX_KIND_NAME
};

#define VX_KIND_ONE(kind, record, floats, shaders, blends) +1
constexpr size_t PrimitiveKindCount = 0 VX_PRIMITIVE_KINDS(VX_KIND_ONE);
#undef VX_KIND_ONE

// Where a record keeps the shader inputs iA to iD, in floats.
struct VertexInput {
    int offset, size; // size 0: not used by the kind
};
using VertexInputs = std::array<VertexInput, 4>;
constexpr VertexInput Unused{0, 0};
// Each record's inputs, given beside it.
template <typename Record>
constexpr VertexInputs InputsOf = {};
#define VX_INPUT(record, field, size)                                                              \
    VertexInput {                                                                                  \
        static_cast<int>(offsetof(record, field) / sizeof(float)), size                            \
    }

// Each explicit specialisation is inline: unlike the template, it is not so
// by itself, and this header is in several files.

// A picture, or a line of text from its texture. iA destination (l, t, r, b)
// in game pixels, iB source in texels, iC tint (premultiplied), iD the part of
// the destination this primitive covers.
struct PictureRecord {
    RectF dst, src;
    ColorF tint;
    RectF part;
};
template <>
inline constexpr VertexInputs InputsOf<PictureRecord>{
    VX_INPUT(PictureRecord, dst, 4), VX_INPUT(PictureRecord, src, 4),
    VX_INPUT(PictureRecord, tint, 4), VX_INPUT(PictureRecord, part, 4)};

// Two pictures of one texture, the lower one opaque over the whole play
// area, the upper one over most of it, drawn in one pass as the upper one
// blended over the lower one would be. iA, iB the lower one's destination
// and source, iC, iD the upper one's.
struct LayeredRecord {
    RectF lowerDst, lowerSrc, upperDst, upperSrc;
};
template <>
inline constexpr VertexInputs InputsOf<LayeredRecord>{
    VX_INPUT(LayeredRecord, lowerDst, 4), VX_INPUT(LayeredRecord, lowerSrc, 4),
    VX_INPUT(LayeredRecord, upperDst, 4), VX_INPUT(LayeredRecord, upperSrc, 4)};

// iA the end points, iB.x the half width, iC the colour (premultiplied).
struct LineRecord {
    PointF from, to;
    ColorF color;
    float halfWidth;
};
template <>
inline constexpr VertexInputs InputsOf<LineRecord>{VX_INPUT(LineRecord, from, 4),
                                                   VX_INPUT(LineRecord, halfWidth, 1),
                                                   VX_INPUT(LineRecord, color, 4), Unused};

// iA the end points, iB the opaque colour; the shader draws all three strokes.
// The widest, the halo, has this half width in game pixels.
constexpr float GlowHalfWidth = 4;
struct GlowRecord {
    PointF from, to;
    float r, g, b;
};
template <>
inline constexpr VertexInputs InputsOf<GlowRecord>{VX_INPUT(GlowRecord, from, 4),
                                                   VX_INPUT(GlowRecord, r, 3), Unused, Unused};

// iA the centre and radii in game pixels, iC the colour (premultiplied).
struct EllipseRecord {
    PointF center;
    float radiusX, radiusY;
    ColorF color;
};
template <>
inline constexpr VertexInputs InputsOf<EllipseRecord>{VX_INPUT(EllipseRecord, center, 4), Unused,
                                                      VX_INPUT(EllipseRecord, color, 4), Unused};
#undef VX_INPUT

// A record is floats only, of the length its row gives, and every input it
// names lies inside it: the vertex stride and the attribute offsets follow.
template <typename Record>
constexpr bool RecordFits(int floats) {
    if (!std::is_trivially_copyable_v<Record> || !std::is_standard_layout_v<Record> ||
        sizeof(Record) != static_cast<size_t>(floats) * sizeof(float))
        return false;
    bool any = false;
    for (const VertexInput& in : InputsOf<Record>) {
        if (in.size < 0 || in.size > 4 || in.offset < 0 || in.offset + in.size > floats)
            return false;
        any = any || in.size > 0;
    }
    return any;
}

// The record each kind carries, so that Add takes the right one.
template <PrimitiveKind Kind>
struct KindTraits;
#define VX_KIND_TRAITS(kind, record, floats, shaders, blends)                                      \
    static_assert(RecordFits<record>(floats), #record " does not match its row of the kinds");     \
    template <>                                                                                    \
    struct KindTraits<PrimitiveKind::kind> {                                                       \
        using Record = record;                                                                     \
    };
VX_PRIMITIVE_KINDS(VX_KIND_TRAITS)
#undef VX_KIND_TRAITS

// The vertex layout of each kind, by its index.
struct KindLayout {
    int floats; // the stride
    VertexInputs inputs;
    bool blends;
};
constexpr KindLayout KindLayouts[] = {
#define VX_KIND_LAYOUT(kind, record, floats, shaders, blends) {floats, InputsOf<record>, blends},
    VX_PRIMITIVE_KINDS(VX_KIND_LAYOUT)
#undef VX_KIND_LAYOUT
};
static_assert(std::size(KindLayouts) == PrimitiveKindCount);

constexpr int MaxRecordFloats = [] {
    int most = 0;
    for (const KindLayout& k : KindLayouts)
        most = k.floats > most ? k.floats : most;
    return most;
}();
