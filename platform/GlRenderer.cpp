// The renderer's batch: every draw appends one primitive, in call order; a run
// of primitives of one kind and texture is one draw. Everything is uploaded
// once and drawn at EndDraw. Each primitive is four vertices that carry the
// same record: the software rasteriser handles one large draw far faster
// than as many instances.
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

// Which blocks of a picture are wholly opaque, as a summed-area table of the
// blocks that are not: a source rectangle over opaque blocks only can be
// drawn without blending.
class OpaqueBlocks {
public:
    static constexpr int Block = 16;

    void Build(const ImageFrame& frame) {
        columns_ = (frame.width + Block - 1) / Block;
        rows_ = (frame.height + Block - 1) / Block;
        sums_.assign(static_cast<size_t>(columns_ + 1) * (rows_ + 1), 0);
        std::vector<uint8_t> seeThrough(static_cast<size_t>(columns_) * rows_, 0);
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t* row = &frame.pixels[static_cast<size_t>(y) * frame.width * 4];
            for (int x = 0; x < frame.width; ++x)
                if (row[x * 4 + 3] != 255)
                    seeThrough[static_cast<size_t>(y / Block) * columns_ + x / Block] = 1;
        }
        for (int by = 0; by < rows_; ++by)
            for (int bx = 0; bx < columns_; ++bx)
                At(bx + 1, by + 1) = seeThrough[static_cast<size_t>(by) * columns_ + bx] +
                                     At(bx, by + 1) + At(bx + 1, by) - At(bx, by);
        width_ = frame.width, height_ = frame.height;
    }

    // Every texel that linear filtering of `src` may touch is opaque.
    bool Covers(const RectF& src) const {
        if (sums_.empty())
            return false;
        const int x0 = std::clamp(static_cast<int>(std::floor(src.left)), 0, width_ - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(src.top)), 0, height_ - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil(src.right)) - 1, x0, width_ - 1);
        const int y1 = std::clamp(static_cast<int>(std::ceil(src.bottom)) - 1, y0, height_ - 1);
        const int bx0 = x0 / Block, by0 = y0 / Block, bx1 = x1 / Block + 1, by1 = y1 / Block + 1;
        return At(bx1, by1) - At(bx0, by1) - At(bx1, by0) + At(bx0, by0) == 0;
    }

private:
    int& At(int bx, int by) { return sums_[static_cast<size_t>(by) * (columns_ + 1) + bx]; }
    int At(int bx, int by) const { return sums_[static_cast<size_t>(by) * (columns_ + 1) + bx]; }
    std::vector<int> sums_;
    int columns_ = 0, rows_ = 0, width_ = 0, height_ = 0;
};

// An edge on a whole drawable pixel, or outside the drawable, leaves no
// partly covered pixel.
bool CleanEdge(float v, float limit) {
    return v <= 0 || v >= limit || std::fabs(v - std::round(v)) < 1e-3f;
}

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
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboBytes = 0;
    uint32_t indexedPrimitives = 0;
    std::array<Texture, 2> bitmaps{};
    std::array<OpaqueBlocks, 2> opaque{};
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
    FrameStats stats;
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
        if (ibo)
            glDeleteBuffers(1, &ibo);
        if (vao)
            glDeleteVertexArrays(1, &vao);
        for (Texture& t : bitmaps)
            Release(t);
        for (CachedText& t : texts)
            Release(t.texture);
    }

    void Add(PrimitiveKind kind, GLuint texture, const Instance& primitive) {
        if (batches.empty() || batches.back().clear || batches.back().kind != kind ||
            batches.back().texture != texture)
            batches.push_back(Batch{kind, texture, false, Primitives(), 0, ColorF{}});
        ++batches.back().count;
        instances.insert(instances.end(), 4, primitive);
    }
    uint32_t Primitives() const { return static_cast<uint32_t>(instances.size() / 4); }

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

GlRenderer::FrameStats GlRenderer::LastFrameStats() const { return impl_->stats; }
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
    glGenBuffers(1, &impl.ibo);
    glBindVertexArray(impl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl.ibo);
    for (GLuint i = 0; i < 3; ++i)
        glEnableVertexAttribArray(i);
    glBindVertexArray(0);
    impl.instances.reserve(4 << 14);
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
    const size_t i = static_cast<size_t>(id);
    impl_->opaque[i].Build(frame);
    return Upload(impl_->bitmaps[i], frame.width, frame.height, frame.pixels.data());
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
                                   impl_->Primitives(), 0, color});
}

void GlRenderer::EndDraw() {
    impl_->Draw();
    impl_->stats = FrameStats{impl_->Primitives(), impl_->batches.size()};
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
    // Two triangles a primitive; gl_VertexID & 3 is the corner.
    if (Primitives() > indexedPrimitives) {
        indexedPrimitives = std::max(Primitives(), indexedPrimitives * 2);
        std::vector<GLuint> indices(static_cast<size_t>(indexedPrimitives) * 6);
        for (GLuint k = 0; k < indexedPrimitives; ++k) {
            const GLuint corners[6] = {0, 1, 2, 2, 1, 3};
            for (int j = 0; j < 6; ++j)
                indices[k * 6 + j] = k * 4 + corners[j];
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }
    for (GlProgram& p : programs) {
        glUseProgram(p.id);
        glUniform2f(p.scale, scaleX, scaleY);
        glUniform2f(p.target, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    }
    glActiveTexture(GL_TEXTURE0);
    GLuint program = 0;
    GLuint texture = 0;
    bool blending = true;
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
        if (b.texture && b.texture != texture)
            glBindTexture(GL_TEXTURE_2D, texture = b.texture);
        const bool blend = b.kind != PrimitiveKind::OpaqueBitmap;
        if (blend != blending)
            (blending = blend) ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        for (GLuint i = 0; i < 3; ++i)
            glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(b.first * 4 * sizeof(Instance) +
                                                                i * 4 * sizeof(float)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlRenderer::SetColor(const ColorF& color) { impl_->brush = color; }

void GlRenderer::DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) {
    Impl& m = *impl_;
    const Texture& t = m.bitmaps[static_cast<size_t>(bitmap)];
    if (!t.id || !(dst.right > dst.left) || !(dst.bottom > dst.top))
        return;
    const float w = static_cast<float>(m.pixelWidth), h = static_cast<float>(m.pixelHeight);
    const bool opaque = CleanEdge(dst.left * m.scaleX, w) && CleanEdge(dst.right * m.scaleX, w) &&
                        CleanEdge(dst.top * m.scaleY, h) && CleanEdge(dst.bottom * m.scaleY, h) &&
                        m.opaque[static_cast<size_t>(bitmap)].Covers(src);
    m.Add(opaque ? PrimitiveKind::OpaqueBitmap : PrimitiveKind::Bitmap, t.id,
           Instance{{dst.left, dst.top, dst.right, dst.bottom},
                 {src.left, src.top, src.right, src.bottom},
                 {1, 1, 1, 1}});
}

void GlRenderer::DrawLine(const PointF& from, const PointF& to, float width) {
    const ColorF c = Premultiplied(impl_->brush);
    if (c.a <= 0 || !(width > 0))
        return;
    impl_->Add(PrimitiveKind::Line, 0,
           Instance{{from.x, from.y, to.x, to.y}, {width * 0.5f, 0, 0, 0}, {c.r, c.g, c.b, c.a}});
}

void GlRenderer::FillEllipse(const PointF& center, float radiusX, float radiusY) {
    const ColorF c = Premultiplied(impl_->brush);
    if (c.a <= 0 || radiusX == 0 || radiusY == 0)
        return;
    impl_->Add(PrimitiveKind::Ellipse, 0,
           Instance{{center.x, center.y, radiusX, radiusY}, {0, 0, 0, 0}, {c.r, c.g, c.b, c.a}});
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
        m.Add(PrimitiveKind::Bitmap, t.texture.id,
               Instance{{left, top, left + line.width / m.scaleX, top + rows / m.scaleY},
                     {0, static_cast<float>(line.top), static_cast<float>(line.width),
                      static_cast<float>(line.top + rows)},
                     {c.r, c.g, c.b, c.a}});
    }
}

void GlRenderer::GlowLine(uint32_t rgb, const PointF& from, const PointF& to) {
    const ColorF c = MakeColorF(rgb);
    impl_->Add(PrimitiveKind::Glow, 0,
           Instance{{from.x, from.y, to.x, to.y}, {c.r, c.g, c.b, 0}, {0, 0, 0, 0}});
    impl_->brush = c;
}
