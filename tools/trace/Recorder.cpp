/*
 * Turns drawing and sound calls into lines of text gathered in lines_, each opening with a letter
 * for its kind. Colour and text alignment write no line of their own: they are kept as state and
 * read when a later ellipse or text is written. The helpers append in place, so the order of calls
 * inside a method is the order of fields on its line. Lines pile up until Clear is called.
 */
#include "tools/trace/Recorder.h"

#include <charconv>
#include <cmath>

#include "game/Timeline.h"

TraceRecorder::TraceRecorder() {
    lines_.reserve(1 << 20);
}

// With no precision given, to_chars writes the shortest text that reads back as the same float,
// whatever the locale: 0.5 gives " 0.5".
void TraceRecorder::Num(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    lines_.push_back(' ');
    lines_.append(buf, r.ptr);
}

// Unlike Num and Hex, this adds no leading space; its callers have already written one.
void TraceRecorder::Int(long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    lines_.append(buf, r.ptr);
}

void TraceRecorder::Hex(uint32_t rgb) {
    static const char digits[] = "0123456789ABCDEF";
    char buf[7];
    buf[0] = ' ';
    // The shifts run 20, 16, down to 0, so 0xFF8000 gives " FF8000" and bits above the low 24 are
    // dropped.
    for (int i = 0; i < 6; ++i)
        buf[1 + i] = digits[(rgb >> (20 - 4 * i)) & 0xF];
    lines_.append(buf, 7);
}

// The brush colour back as 0xRRGGBB and its alpha. Every colour the game sets
// for ellipses and text came from the ColorF rule, so this is exact.
void TraceRecorder::BrushColor() {
    auto channel = [](float c) -> uint32_t {
        // Rounding absorbs the float error: 128 / 255 is stored as about 0.50196, and times 255 it
        // comes back as 128 even when it lands slightly below.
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
    lines_ += "F ";
    Int(frame);
    Num(stageTime);
    lines_.push_back('\n');
}

void TraceRecorder::SetColor(const ColorF& color) {
    brush_ = color;
}

void TraceRecorder::DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) {
    lines_ += bitmap == BitmapId::SpriteSheet ? "B S" : "B G";
    // Source comes before destination here, the reverse of the parameters.
    Rect(src);
    Rect(dst);
    lines_.push_back('\n');
}

// The game draws lines only through glow lines, which are recorded whole.
void TraceRecorder::DrawLine(const PointF&, const PointF&, float) {}

void TraceRecorder::FillEllipse(const PointF& center, float radiusX, float radiusY) {
    lines_ += "E";
    BrushColor();
    Num(center.x);
    Num(center.y);
    Num(radiusX);
    Num(radiusY);
    lines_.push_back('\n');
}

void TraceRecorder::SetTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
}

void TraceRecorder::DrawText(std::string_view text, const RectF& layout) {
    // The line holds the text's place in EndingTexts counted from 1, not the text itself; 0 marks
    // a text that is not in the table.
    int k = 0;
    for (int i = 0; i < EndingTextCount; ++i)
        if (text == EndingTexts[i])
            k = i + 1;
    lines_ += "T ";
    Int(k);
    BrushColor();
    lines_ += alignment_ == TextAlignment::Center ? " C" : " L";
    Rect(layout);
    lines_.push_back('\n');
}

void TraceRecorder::GlowLine(uint32_t rgb, const PointF& from, const PointF& to) {
    lines_ += "L";
    Hex(rgb & 0xFFFFFF);
    Num(from.x);
    Num(from.y);
    Num(to.x);
    Num(to.y);
    lines_.push_back('\n');
    // A glow line leaves the brush in its own colour, so an ellipse that follows without a
    // SetColor is recorded in that colour.
    brush_ = MakeColorF(rgb, 1.0f);
}

void TraceRecorder::Play(std::string_view name, bool loop, NotifyWindow*) {
    lines_ += "P ";
    lines_ += name;
    lines_ += loop ? " 1\n" : " 0\n";
}

uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    // Reading as unsigned char keeps bytes from 128 up from being sign-extended into the hash. The
    // multiplication wraps modulo 2^64, and empty input returns the starting value.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
