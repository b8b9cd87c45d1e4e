/*
 * Turns a frame's drawing and sound calls into lines of text, which Put either appends to `lines_`
 * or folds into a running hash. BeginFrame starts a frame by resetting both. Colour and alignment
 * calls write nothing themselves: they are remembered, across frames too, and written out by the
 * ellipse or text that uses them.
 */
#include "recording/TraceRecorder.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "game/AssetTable.h"
#include "game/Timeline.h"

namespace {

// Each bitmap's "B x" as the trace names it, from its picture's entry.
struct BitmapNames {
    // Three characters without a terminator, so they are written with an explicit size.
    char text[BitmapCount][3];
};
constexpr BitmapNames TraceBitmapNames = [] {
    BitmapNames names{};
    for (size_t i = 0; i < BitmapCount; ++i)
        names.text[i][0] = 'B', names.text[i][1] = ' ',
        names.text[i][2] = PictureOf(static_cast<BitmapId>(i)).traceLetter;
    return names;
}();

} // namespace

TraceRecorder::TraceRecorder(bool keepLines) : keepLines_(keepLines) {
    if (keepLines_)
        lines_.reserve(1 << 20);
}

void TraceRecorder::Put(const char* bytes, size_t size) {
    if (keepLines_)
        lines_.append(bytes, size);
    else
        hash_ = Fnv1a64(std::string_view(bytes, size), hash_);
}

void TraceRecorder::Num(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    CachedNum& c = cache_[(bits * 0x9E3779B1u) >> (32 - CacheBits)];
    // Comparing bits rather than floats keeps 0 and -0 apart, as their texts differ. Size 0 marks
    // an unfilled slot, whose zero bits could otherwise pass for 0.0f. Values that share a slot
    // replace one another.
    if (c.size == 0 || c.bits != bits) {
        c.bits = bits;
        c.text[0] = ' ';
        c.size = static_cast<uint8_t>(FloatToText(c.text + 1, v) - c.text);
    }
    Put(c.text, c.size);
}

void TraceRecorder::Hex(uint32_t rgb) {
    static const char digits[] = "0123456789ABCDEF";
    char buf[7];
    buf[0] = ' ';
    // Highest digit first: the shift runs from 20 down to 0, so 0xFF8000 becomes " FF8000".
    for (int i = 0; i < 6; ++i)
        buf[1 + i] = digits[(rgb >> (20 - 4 * i)) & 0xF];
    Put(buf, 7);
}

// The brush colour back as 0xRRGGBB and its alpha. Every colour the game sets
// for ellipses and text came from the ColorF rule, so this is exact.
void TraceRecorder::BrushColor() {
    auto channel = [](float c) -> uint32_t {
        // Rounding matters: a channel stored as 128/255 may multiply back to just under 128, which
        // truncation would turn into 127.
        long v = std::lround(static_cast<double>(c) * 255.0);
        return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    Hex(channel(brush_.r) << 16 | channel(brush_.g) << 8 | channel(brush_.b));
    Num(brush_.a);
}

void TraceRecorder::Rect(const RectF& r) {
    Num(r.left);
    Num(r.top);
    Num(r.right);
    Num(r.bottom);
}

void TraceRecorder::BeginFrame(int32_t frame, float stageTime) {
    lines_.clear();
    hash_ = Fnv1aBasis;
    char buf[16] = "F ";
    // An int32_t takes at most 11 characters, so with "F " it fits in 16 and the error code needs
    // no check.
    char* end = std::to_chars(buf + 2, buf + sizeof buf, frame).ptr;
    Put(buf, static_cast<size_t>(end - buf));
    Num(stageTime);
    Put('\n');
}

void TraceRecorder::SetColor(const ColorF& color) {
    brush_ = color;
}

void TraceRecorder::DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) {
    Put(TraceBitmapNames.text[static_cast<size_t>(bitmap)], 3);
    // The source is written before the destination, the reverse of the parameters.
    Rect(src);
    Rect(dst);
    Put('\n');
}

// The game draws lines only through glow lines, which are recorded whole.
void TraceRecorder::DrawLine(const PointF&, const PointF&, float) {}

void TraceRecorder::FillEllipse(const PointF& center, float radiusX, float radiusY) {
    Put('E');
    BrushColor();
    Num(center.x);
    Num(center.y);
    Num(radiusX);
    Num(radiusY);
    Put('\n');
}

void TraceRecorder::SetTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
}

void TraceRecorder::DrawText(std::string_view text, const RectF& layout) {
    // Ending texts are written as their index plus one, so the first is '1'; a text not in the
    // table stays '0'.
    char k = '0';
    for (int i = 0; i < EndingTextCount; ++i)
        if (text == EndingTexts[i])
            k = static_cast<char>('1' + i);
    const char head[3] = {'T', ' ', k};
    Put(head, 3);
    BrushColor();
    Put(alignment_ == TextAlignment::Center ? " C" : " L", 2);
    Rect(layout);
    Put('\n');
}

void TraceRecorder::GlowLine(uint32_t rgb, const PointF& from, const PointF& to) {
    Put('L');
    Hex(rgb & 0xFFFFFF);
    Num(from.x);
    Num(from.y);
    Num(to.x);
    Num(to.y);
    Put('\n');
    // A glow line also changes the brush, so an ellipse drawn next without SetColor is recorded in
    // this colour at full alpha.
    brush_ = MakeColorF(rgb, 1.0f);
}

// The format keeps a looping flag; every sound of the game plays once.
void TraceRecorder::Play(std::string_view name) {
    Put("P ", 2);
    Put(name.data(), name.size());
    Put(" 0\n", 3);
}
