// The renderer's batch: every draw appends one instance, in call order; a run
// of instances of one kind and texture is one instanced draw. Everything is
// uploaded once and drawn at EndDraw.
#include "platform/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/GlPrograms.h"
#include "platform/Text.h"

namespace {

constexpr float GameWidth = 600.0f, GameHeight = 720.0f;
constexpr float TextPixels = 56.0f;
constexpr size_t TextCacheSize = 8;

struct Instance {
    float a[4], b[4], c[4];
};

struct Batch {
    PrimitiveKind kind;
    GLuint texture; // Bitmap only; 0 with a clear colour in `clear`
    bool clear;
    uint32_t first, count;
    ColorF clearColor;
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The brush as drawn: channels above 1 clamped, then premultiplied.
ColorF Premultiplied(const ColorF& c) {
    const float a = Clamp01(c.a);
    return ColorF{Clamp01(c.r) * a, Clamp01(c.g) * a, Clamp01(c.b) * a, a};
}

struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
};

bool Upload(Texture& t, int width, int height, const uint8_t* pixels) {
    if (!t.id)
        glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = width;
    t.height = height;
    return glGetError() == GL_NO_ERROR;
}

void Release(Texture& t) {
    if (t.id)
        glDeleteTextures(1, &t.id);
    t = Texture{};
}

} // namespace

struct GlRenderer::Impl {
    std::array<GlProgram, static_cast<size_t>(PrimitiveKind::Count)> programs{};
    GLuint vao = 0, vbo = 0;
    size_t vboBytes = 0;
    std::array<Texture, 2> bitmaps{};
    std::unique_ptr<TextFace> face;

    // A text is rasterised once per pixel size and kept while it is drawn.
    struct CachedText {
        std::string text;
        int pixelSize = 0;
        Texture texture;
        TextImage image;
        uint64_t lastUse = 0;
    };
    std::array<CachedText, TextCacheSize> texts{};
    uint64_t frameNumber = 0;

    std::vector<Instance> instances;
    std::vector<Batch> batches;
    ColorF brush{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::Leading;
    int pixelWidth = 600, pixelHeight = 720;
    float scaleX = 1, scaleY = 1;

    ~Impl() {
        for (GlProgram& p : programs)
            if (p.id)
                glDeleteProgram(p.id);
        if (vbo)
            glDeleteBuffers(1, &vbo);
        if (vao)
            glDeleteVertexArrays(1, &vao);
        for (Texture& t : bitmaps)
            Release(t);
        for (CachedText& t : texts)
            Release(t.texture);
    }

    Instance& Add(PrimitiveKind kind, GLuint texture) {
        if (batches.empty() || batches.back().clear || batches.back().kind != kind ||
            batches.back().texture != texture)
            batches.push_back(Batch{kind, texture, false, static_cast<uint32_t>(instances.size()),
                                    0, ColorF{}});
        ++batches.back().count;
        return instances.emplace_back();
    }

    CachedText& Text(std::string_view text) {
        const int size = face->PixelSize();
        CachedText* slot = &texts[0];
        for (CachedText& t : texts) {
            if (t.texture.id && t.pixelSize == size && t.text == text) {
                t.lastUse = frameNumber;
                return t;
            }
            if (slot->texture.id && (!t.texture.id || t.lastUse < slot->lastUse))
                slot = &t;
        }
        CachedText& t = *slot;
        t.text.assign(text);
        t.pixelSize = size;
        t.lastUse = frameNumber;
        face->Render(text, t.image);
        Upload(t.texture, t.image.width, t.image.height, t.image.pixels.data());
        t.image.pixels.clear();
        t.image.pixels.shrink_to_fit();
        return t;
    }

    void Draw();
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == false) {
        error = "the current context is not desktop OpenGL 3.3 or later";
        return nullptr;
    }
    std::unique_ptr<GlRenderer> self(new GlRenderer);
    Impl& impl = *self->impl_;
    for (size_t k = 0; k < impl.programs.size(); ++k)
        if (!BuildProgram(static_cast<PrimitiveKind>(k), impl.programs[k], error))
            return nullptr;
    impl.face = TextFace::Open(static_cast<int>(TextPixels), error);
    if (!impl.face)
        return nullptr;
    glGenVertexArrays(1, &impl.vao);
    glGenBuffers(1, &impl.vbo);
    glBindVertexArray(impl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl.vbo);
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
    impl.instances.reserve(1 << 16);
    impl.batches.reserve(1 << 12);
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL reports an error while the renderer is made";
        return nullptr;
    }
    return self;
}

bool GlRenderer::CreateBitmap(BitmapId id, const ImageFrame& frame) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (frame.width < 1 || frame.height < 1 || frame.width > maxSize || frame.height > maxSize ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height * 4)
        return false;
    return Upload(impl_->bitmaps[static_cast<size_t>(id)], frame.width, frame.height,
                  frame.pixels.data());
}

void GlRenderer::BeginDraw(int pixelWidth, int pixelHeight) {
    Impl& m = *impl_;
    m.instances.clear();
    m.batches.clear();
    m.pixelWidth = std::max(pixelWidth, 1);
    m.pixelHeight = std::max(pixelHeight, 1);
    m.scaleX = static_cast<float>(m.pixelWidth) / GameWidth;
    m.scaleY = static_cast<float>(m.pixelHeight) / GameHeight;
    m.face->SetPixelSize(static_cast<int>(std::lround(TextPixels * m.scaleY)));
    ++m.frameNumber;
}

void GlRenderer::Clear(const ColorF& color) {
    impl_->batches.push_back(Batch{PrimitiveKind::Bitmap, 0, true,
                                   static_cast<uint32_t>(impl_->instances.size()), 0, color});
}

void GlRenderer::EndDraw() {
    impl_->Draw();
    impl_->instances.clear();
    impl_->batches.clear();
}

void GlRenderer::Impl::Draw() {
    glViewport(0, 0, pixelWidth, pixelHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > vboBytes) {
        vboBytes = std::max(bytes, vboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphaned, so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes), nullptr, GL_STREAM_DRAW);
    }
    if (bytes)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    for (GlProgram& p : programs) {
        glUseProgram(p.id);
        glUniform2f(p.scale, scaleX, scaleY);
        glUniform2f(p.target, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    }
    glActiveTexture(GL_TEXTURE0);
    GLuint program = 0;
    GLuint texture = 0;
    for (const Batch& b : batches) {
        if (b.clear) {
            const ColorF c = Premultiplied(b.clearColor);
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        const GlProgram& p = programs[static_cast<size_t>(b.kind)];
        if (p.id != program)
            glUseProgram(program = p.id);
        if (b.kind == PrimitiveKind::Bitmap && b.texture != texture)
            glBindTexture(GL_TEXTURE_2D, texture = b.texture);
        for (GLuint i = 0; i < 3; ++i)
            glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(b.first * sizeof(Instance) +
                                                                i * 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlRenderer::SetColor(const ColorF& color) { impl_->brush = color; }

void GlRenderer::DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) {
    const Texture& t = impl_->bitmaps[static_cast<size_t>(bitmap)];
    if (!t.id || !(dst.right > dst.left) || !(dst.bottom > dst.top))
        return;
    Instance& i = impl_->Add(PrimitiveKind::Bitmap, t.id);
    i = Instance{{dst.left, dst.top, dst.right, dst.bottom},
                 {src.left, src.top, src.right, src.bottom},
                 {1, 1, 1, 1}};
}

void GlRenderer::DrawLine(const PointF& from, const PointF& to, float width) {
    const ColorF c = Premultiplied(impl_->brush);
    if (c.a <= 0 || !(width > 0))
        return;
    Instance& i = impl_->Add(PrimitiveKind::Line, 0);
    i = Instance{{from.x, from.y, to.x, to.y}, {width * 0.5f, 0, 0, 0}, {c.r, c.g, c.b, c.a}};
}

void GlRenderer::FillEllipse(const PointF& center, float radiusX, float radiusY) {
    const ColorF c = Premultiplied(impl_->brush);
    if (c.a <= 0 || radiusX == 0 || radiusY == 0)
        return;
    Instance& i = impl_->Add(PrimitiveKind::Ellipse, 0);
    i = Instance{{center.x, center.y, radiusX, radiusY}, {0, 0, 0, 0}, {c.r, c.g, c.b, c.a}};
}

void GlRenderer::SetTextAlignment(TextAlignment alignment) { impl_->alignment = alignment; }

void GlRenderer::DrawText(std::string_view text, const RectF& layout) {
    Impl& m = *impl_;
    const ColorF c = Premultiplied(m.brush);
    Impl::CachedText& t = m.Text(text);
    if (!t.texture.id || c.a <= 0)
        return;
    for (size_t n = 0; n < t.image.lines.size(); ++n) {
        const TextLine& line = t.image.lines[n];
        if (line.width == 0)
            continue;
        const int rows = std::min(t.image.height, n + 1 < t.image.lines.size()
                                                      ? t.image.lines[n + 1].top
                                                      : t.image.height) -
                         line.top;
        float left = layout.left;
        if (m.alignment == TextAlignment::Center)
            left += ((layout.right - layout.left) - line.width / m.scaleX) * 0.5f;
        // Whole drawable pixels keep the glyphs sharp.
        left = std::round(left * m.scaleX) / m.scaleX;
        const float top = std::round(layout.top * m.scaleY + line.top) / m.scaleY;
        Instance& i = m.Add(PrimitiveKind::Bitmap, t.texture.id);
        i = Instance{{left, top, left + line.width / m.scaleX, top + rows / m.scaleY},
                     {0, static_cast<float>(line.top), static_cast<float>(line.width),
                      static_cast<float>(line.top + rows)},
                     {c.r, c.g, c.b, c.a}};
    }
}

void GlRenderer::GlowLine(uint32_t rgb, const PointF& from, const PointF& to) {
    const ColorF c = MakeColorF(rgb);
    Instance& i = impl_->Add(PrimitiveKind::Glow, 0);
    i = Instance{{from.x, from.y, to.x, to.y}, {c.r, c.g, c.b, 0}, {0, 0, 0, 0}};
    impl_->brush = c;
}
