// The renderer's batch: every draw appends primitives in call order; a run of
// primitives of one kind and texture is one draw. Everything is uploaded once
// and drawn at EndDraw. Each primitive is four vertices that carry the same
// record, laid out for its kind: the software rasteriser handles one large
// draw far faster than as many instances.
#include "platform/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Backdrop.h"
#include "platform/CoverMask.h"
#include "platform/GlPrograms.h"
#include "platform/GlTiles.h"
#include "platform/Text.h"

namespace {

constexpr float GameWidth = 600.0f, GameHeight = 720.0f;
constexpr float TextPixels = GameTextPixels;
constexpr float NoticePixels = 20.0f, NoticeTop = 14.0f, NoticePadding = 12.0f;
constexpr size_t TextCacheSize = 8;
// The most primitives one draw call takes. llvmpipe fills the two triangles
// of an upright quad as one rectangle (one setup, no edge tests, no stamp
// shaded twice along the diagonal) only where its draw's indices reach it in
// a piece that is a whole number of quads; it cuts longer draws into pieces
// of 1023 indices, so a draw here is at most 1020.
constexpr size_t DrawPrimitives = 1020 / 6;

struct Batch {
    PrimitiveKind kind;
    GLuint texture; // bitmaps only; 0 with a clear colour in `clear`
    bool clear;
    size_t first;   // in floats
    uint32_t count; // primitives
    ColorF clearColor;
};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The brush as drawn: channels above 1 clamped, then premultiplied.
ColorF Premultiplied(const ColorF& c) {
    const float a = Clamp01(c.a);
    return ColorF{Clamp01(c.r) * a, Clamp01(c.g) * a, Clamp01(c.b) * a, a};
}

struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
};

// The kind that draws what `kind` draws, the same: a run of plain and
// general parts is one batch of the general kind, so plain parts never add a
// draw.
constexpr PrimitiveKind General(PrimitiveKind kind) {
    return kind == PrimitiveKind::PlainBitmap         ? PrimitiveKind::Bitmap
           : kind == PrimitiveKind::PlainOpaqueBitmap ? PrimitiveKind::OpaqueBitmap
                                                      : kind;
}

// The one-pass backdrop: unblended, over every pixel of the play area.
constexpr bool OnePassBackdrop(PrimitiveKind kind) {
    return kind == PrimitiveKind::Layered || kind == PrimitiveKind::EdgedLayered;
}

// The box, in drawable pixels, that holds every pixel a glow line can light:
// the shader's quad reaches its halo's half width and half a pixel past the
// axis; one pixel more is room to spare.
RectF GlowBox(const PointF& from, const PointF& to, float scaleX, float scaleY) {
    const float reach = GlowHalfWidth * scaleX + 1;
    return RectF{std::min(from.x, to.x) * scaleX - reach, std::min(from.y, to.y) * scaleY - reach,
                 std::max(from.x, to.x) * scaleX + reach, std::max(from.y, to.y) * scaleY + reach};
}

// Floats a primitive of the batch takes: its record at each of four corners.
size_t PrimitiveFloats(PrimitiveKind kind) {
    return static_cast<size_t>(KindLayouts[static_cast<size_t>(kind)].floats) * 4;
}

// An edge on a whole drawable pixel, or outside the drawable, leaves no
// partly covered pixel.
bool CleanEdge(float v, float limit) {
    return v <= 0 || v >= limit || std::fabs(v - std::round(v)) < 1e-3f;
}

// Whether every pixel a picture part covers (its quad `from` to `to` along
// one axis, in drawable pixels, clipped to 0 to `limit`) samples inside the
// clamp of the source `srcLo` to `srcHi`, and, when `edges`, lies fully
// inside the destination `lo` to `hi`. There the plain shader gives the same
// colour.
bool PlainAxis(double from, double to, double limit, double lo, double hi, double srcLo,
               double srcHi, bool edges) {
    constexpr double Slack = 1.0 / 1024;
    from = std::max(from, 0.0), to = std::min(to, limit);
    // The pixel centres inside, by the rule that takes a centre on the
    // leading edge but not on the trailing one.
    const double first = std::ceil(from - 0.5) + 0.5, last = std::ceil(to - 0.5) - 0.5;
    if (last < first)
        return true;
    const double perPixel = (srcHi - srcLo) / (hi - lo);
    const double texelFirst = srcLo + (first - lo) * perPixel;
    const double texelLast = srcLo + (last - lo) * perPixel;
    // A sample a rounding error past the upper clamp still reads only the
    // last texel, and so does one past the lower clamp at the texture's own
    // edge; past an inner lower clamp it would mix in the texel before. A
    // coverage a rounding error short of 1 leaves every 8-bit colour as it is.
    const double lowest = srcLo + 0.5 + (srcLo > 0 ? Slack : 0.0);
    return (!edges || (first - lo >= 0.5 && hi - last >= 0.5)) && texelFirst >= lowest &&
           texelLast <= srcHi - 0.5;
}

// Textures stay in the caller's RGBA: sampled into the blue-first colour
// buffers they draw the same pixels, as fast, as a blue-first copy would,
// and reordering the two large pictures would only lengthen the start-up.
// The composited backdrop is the exception: it is given blue-first, in an
// unsized format the driver stores so, and only copied, never sampled.
bool Upload(Texture& t, int width, int height, const uint8_t* pixels,
            GLint internalFormat = GL_RGBA8, GLenum format = GL_RGBA, GLint filter = GL_LINEAR) {
    if (!t.id)
        glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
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
    std::array<GlProgram, PrimitiveKindCount> programs{};
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboBytes = 0;
    uint32_t indexedPrimitives = 0;
    std::array<Texture, 2> bitmaps{};
    std::array<PictureTiles, 2> tiles{};
    std::shared_ptr<TextFace> face;

    // A text is rasterised once per pixel size and kept while it is drawn.
    struct CachedText {
        std::string text;
        int pixelSize = 0, wrapWidth = 0;
        Texture texture;
        TextImage image;
        uint64_t lastUse = 0;
    };
    std::array<CachedText, TextCacheSize> texts{};
    uint64_t frameNumber = 0;

    std::vector<float> vertices;
    uint32_t primitives = 0;
    std::vector<Batch> batches;
    FrameStats stats;
    ColorF brush{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::Leading;
    int pixelWidth = 600, pixelHeight = 720;
    float scaleX = 1, scaleY = 1;
    // The play area in the drawable, in GL's bottom-up rows.
    int areaX = 0, areaY = 0, drawableWidth = 600, drawableHeight = 720;
    bool kept = false; // the batch holds the last whole frame

    // The last thing batched, when it is an opaque picture that covers the
    // play area plainly: a picture of the same texture drawn over most of
    // it next replaces both with one layered pass. Where the batch stood before it.
    struct Under {
        bool valid = false;
        GLuint texture = 0;
        RectF dst{}, src{};
        size_t floats = 0, batches = 0;
        uint32_t primitives = 0, lastCount = 0;
        PrimitiveKind lastKind = PrimitiveKind::Bitmap;
    } under;

    // The one-pass backdrop composited by the CPU and copied into the frame,
    // where that is cheaper (software rasterisers): the texels it reads,
    // read back from the texture over its first frames, and the frame's rows.
    bool cpuBackdrop = false;
    bool drewCpuBackdrop = false; // by the last Draw
    bool softwareGl = false;      // llvmpipe or softpipe
    GLuint regionTexture = 0;     // the texture `region` holds texels of
    int regionRows = 0;           // read back so far, from its top
    PictureRegion region;
    std::vector<uint8_t> backdropPixels;
    std::unique_ptr<BackdropCompositor> compositor; // made at first use
    Texture backdrop;
    GLuint backdropFramebuffer = 0;

    // The shell's notice: its own texture, so the game's cached texts, which
    // a redraw still points at, are never evicted for it.
    Texture noticeTexture;
    TextImage noticeImage;
    std::string noticeText;
    int noticeSize = 0;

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
        Release(noticeTexture);
        Release(backdrop);
        if (backdropFramebuffer)
            glDeleteFramebuffers(1, &backdropFramebuffer);
    }

    template <PrimitiveKind Kind>
    void Add(GLuint texture, const typename KindTraits<Kind>::Record& record) {
        under.valid = false;
        if (batches.empty() || batches.back().clear || batches.back().texture != texture ||
            General(batches.back().kind) != General(Kind))
            batches.push_back(Batch{Kind, texture, false, vertices.size(), 0, ColorF{}});
        else if (batches.back().kind != Kind)
            batches.back().kind = General(Kind);
        ++batches.back().count;
        ++primitives;
        // memcpy rather than std::bit_cast, which emscripten's C++ library lacks.
        std::array<float, sizeof record / sizeof(float)> floats;
        std::memcpy(floats.data(), &record, sizeof record);
        for (int corner = 0; corner < 4; ++corner)
            vertices.insert(vertices.end(), floats.begin(), floats.end());
    }
    void AddPicture(GLuint texture, PictureTiles& tiles, const RectF& dst, const RectF& src);
    // Whether every pixel of the play area lies inside `dst` and samples
    // inside the clamp of `src`.
    bool CoversPlainly(const RectF& dst, const RectF& src) const {
        const double w = pixelWidth, h = pixelHeight;
        return PlainAxis(0, w, w, dst.left * scaleX, dst.right * scaleX, src.left, src.right,
                         true) &&
               PlainAxis(0, h, h, dst.top * scaleY, dst.bottom * scaleY, src.top, src.bottom, true);
    }

    CachedText& Text(std::string_view text, int wrapWidth) {
        const int size = face->PixelSize();
        CachedText* slot = &texts[0];
        for (CachedText& t : texts) {
            if (t.texture.id && t.pixelSize == size && t.wrapWidth == wrapWidth && t.text == text) {
                t.lastUse = frameNumber;
                return t;
            }
            if (slot->texture.id && (!t.texture.id || t.lastUse < slot->lastUse))
                slot = &t;
        }
        CachedText& t = *slot;
        t.text.assign(text);
        t.pixelSize = size;
        t.wrapWidth = wrapWidth;
        t.lastUse = frameNumber;
        face->Render(text, t.image, wrapWidth);
        Upload(t.texture, t.image.width, t.image.height, t.image.pixels.data());
        t.image.pixels.clear();
        t.image.pixels.shrink_to_fit();
        return t;
    }

    void Place(const PlayArea& area, int drawableW, int drawableH);
    // The batch `b` drawn as the composited backdrop; false when it is not
    // one or cannot be (then the shader draws it).
    bool DrawBackdrop(const Batch& b);
    // Binds the backdrop's framebuffer, `texture` its colour, for reading;
    // returns the read framebuffer bound before.
    GLuint ReadFrom(GLuint texture);
    // Reads on the texels the layers need; true once all are read.
    bool ReadRegion(const Texture& picture, const LayeredRecord& layers);
    // Batches from `first` on; bars and all when it is 0.
    void Draw(size_t first = 0);

    // Takes out of the batch the pictures and glows that opaque pictures
    // after them wholly cover (on a busy stage, what the boss flies over),
    // for the play area's size in pixels as placed.
    void LeaveOutHidden();
    CoverMask cover; // what the opaque pictures after a primitive cover
    std::vector<uint32_t> batchStart; // each batch's first primitive
    std::vector<uint8_t> hidden;      // by primitive
    int cutWidth = 0, cutHeight = 0; // the play area the last cut was for
    // The whole batch while what is drawn leaves some out: covered at one
    // size of the play area is not covered at every other.
    struct Uncut {
        bool valid = false;
        std::vector<float> vertices;
        std::vector<Batch> batches;
        uint32_t primitives = 0;
    } uncut;
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

GlRenderer::FrameStats GlRenderer::LastFrameStats() const {
    return impl_->stats;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
    std::shared_ptr<TextFace> face = TextFace::Open(GameTextPixels, error);
    return face ? Create(std::move(face), error) : nullptr;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::shared_ptr<TextFace> face, std::string& error) {
    if (!face) {
        error = "no text face";
        return nullptr;
    }
    if (!GlContextShortfall().empty()) {
        error = "the current context is not desktop OpenGL 3.3 or later";
        return nullptr;
    }
    std::unique_ptr<GlRenderer> self(new GlRenderer);
    Impl& impl = *self->impl_;
    if (!BuildPrograms(impl.programs, error))
        return nullptr;
    impl.face = std::move(face);
    glGenVertexArrays(1, &impl.vao);
    glGenBuffers(1, &impl.vbo);
    glGenBuffers(1, &impl.ibo);
    glBindVertexArray(impl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl.ibo);
    glBindVertexArray(0);
    impl.vertices.reserve(size_t{4} * MaxRecordFloats << 14);
#ifndef __EMSCRIPTEN__
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    impl.softwareGl = name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"));
    impl.cpuBackdrop = impl.softwareGl;
#endif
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
    impl_->regionTexture = 0;
    PictureTiles& tiles = impl_->tiles[i];
#ifndef __EMSCRIPTEN__
    // Planning the tiles reads the pixels the upload reads, and takes as
    // long for a large picture: it is done beside the upload.
    if (std::thread::hardware_concurrency() >= 2) {
        std::thread planner([&tiles, &frame] { tiles.Build(frame); });
        const bool uploaded =
            Upload(impl_->bitmaps[i], frame.width, frame.height, frame.pixels.data());
        planner.join();
        return uploaded;
    }
#endif
    tiles.Build(frame);
    return Upload(impl_->bitmaps[i], frame.width, frame.height, frame.pixels.data());
}

void GlRenderer::BeginDraw(int pixelWidth, int pixelHeight) {
    BeginDraw(PlayArea{0, 0, pixelWidth, pixelHeight}, pixelWidth, pixelHeight);
}

void GlRenderer::BeginDraw(const PlayArea& area, int drawableWidth, int drawableHeight) {
    Impl& m = *impl_;
    m.vertices.clear();
    m.primitives = 0;
    m.batches.clear();
    m.under.valid = false;
    m.uncut.valid = false;
    m.kept = false;
    m.Place(area, drawableWidth, drawableHeight);
    m.face->SetPixelSize(static_cast<int>(std::lround(TextPixels * m.scaleY)));
    ++m.frameNumber;
}

void GlRenderer::Impl::Place(const PlayArea& area, int drawableW, int drawableH) {
    pixelWidth = std::max(area.width, 1);
    pixelHeight = std::max(area.height, 1);
    drawableWidth = std::max(drawableW, 1);
    drawableHeight = std::max(drawableH, 1);
    areaX = area.x;
    areaY = drawableHeight - area.y - pixelHeight;
    scaleX = static_cast<float>(pixelWidth) / GameWidth;
    scaleY = static_cast<float>(pixelHeight) / GameHeight;
}

void GlRenderer::Clear(const ColorF& color) {
    impl_->under.valid = false;
    impl_->batches.push_back(
        Batch{PrimitiveKind::Bitmap, 0, true, impl_->vertices.size(), 0, color});
}

void GlRenderer::EndDraw() {
    impl_->LeaveOutHidden();
    impl_->Draw();
    impl_->stats = FrameStats{impl_->primitives, impl_->batches.size(), impl_->drewCpuBackdrop};
    impl_->kept = true;
}

void GlRenderer::Redraw(const PlayArea& area, int drawableWidth, int drawableHeight) {
    Impl& m = *impl_;
    m.Place(area, drawableWidth, drawableHeight);
    if (m.kept && (m.cutWidth != m.pixelWidth || m.cutHeight != m.pixelHeight)) {
        if (m.uncut.valid) {
            m.vertices.swap(m.uncut.vertices);
            m.batches.swap(m.uncut.batches);
            m.primitives = m.uncut.primitives;
        }
        m.LeaveOutHidden();
    }
    if (!m.kept) {
        // No frame yet: black, as every frame starts.
        m.vertices.clear();
        m.primitives = 0;
        m.batches.clear();
        Clear(MakeColorF(0x000000));
    }
    m.Draw();
}

bool GlRenderer::ReadPlayArea(ImageFrame& frame) {
    const Impl& m = *impl_;
    frame.width = m.pixelWidth;
    frame.height = m.pixelHeight;
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height * 4, 0);
    std::vector<uint8_t> rows(frame.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(m.areaX, m.areaY, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    const size_t stride = static_cast<size_t>(frame.width) * 4;
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(&rows[(frame.height - 1 - y) * stride], stride, &frame.pixels[y * stride]);
    for (size_t i = 3; i < frame.pixels.size(); i += 4)
        frame.pixels[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

void GlRenderer::DrawNotice(std::string_view text) {
    Impl& m = *impl_;
    if (text.empty())
        return;
    const int size = static_cast<int>(std::lround(NoticePixels * m.scaleY));
    if (m.noticeText != text || m.noticeSize != size || !m.noticeTexture.id) {
        // The one face of start-up, at the notice's size for this one text.
        const int gameSize = m.face->PixelSize();
        m.face->SetPixelSize(size);
        m.face->Render(text, m.noticeImage);
        m.face->SetPixelSize(gameSize);
        if (m.noticeImage.width < 1 || m.noticeImage.height < 1 ||
            !Upload(m.noticeTexture, m.noticeImage.width, m.noticeImage.height,
                    m.noticeImage.pixels.data()))
            return;
        m.noticeText.assign(text);
        m.noticeSize = size;
    }
    // Appended after the frame's batch, drawn, and taken off again so that a
    // redraw of the frame does not carry it.
    const size_t batches = m.batches.size(), floats = m.vertices.size();
    const uint32_t primitives = m.primitives;
    const float width = static_cast<float>(m.noticeImage.width) / m.scaleX;
    const float height = static_cast<float>(m.noticeImage.height) / m.scaleY;
    const float left = std::round((GameWidth - width) * 0.5f * m.scaleX) / m.scaleX;
    const float top = std::round(NoticeTop * m.scaleY) / m.scaleY;
    const ColorF band = Premultiplied(MakeColorF(0x000000, 0.65f));
    const float middle = top + height * 0.5f;
    m.Add<PrimitiveKind::Line>(0, LineRecord{PointF{left, middle}, PointF{left + width, middle},
                                             band, height * 0.5f + NoticePadding * 0.5f});
    const RectF placed{left, top, left + width, top + height};
    const RectF texels{0, 0, static_cast<float>(m.noticeImage.width),
                       static_cast<float>(m.noticeImage.height)};
    m.Add<PrimitiveKind::Bitmap>(m.noticeTexture.id,
                                 PictureRecord{placed, texels, ColorF{1, 1, 1, 1}, placed});
    m.Draw(batches);
    m.batches.resize(batches);
    m.vertices.resize(floats);
    m.primitives = primitives;
}

void GlRenderer::Impl::Draw(size_t first) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const bool bars =
        areaX != 0 || areaY != 0 || pixelWidth != drawableWidth || pixelHeight != drawableHeight;
    if (first == 0 && bars) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A clear of the frame stays inside the play area.
    glViewport(areaX, areaY, pixelWidth, pixelHeight);
    glScissor(areaX, areaY, pixelWidth, pixelHeight);
    if (bars)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = vertices.size() * sizeof(float);
    const bool grow = bytes > vboBytes;
    if (grow)
        vboBytes = std::max(bytes, vboBytes * 2);
    // A fresh store, so that a GPU need not wait for last frame's draws.
    // llvmpipe has read every vertex by the time a draw call returns, and
    // clears each store it makes: there the one store is filled again.
    if (grow || !softwareGl)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes), nullptr, GL_STREAM_DRAW);
    if (bytes)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    // Two triangles a primitive; gl_VertexID & 3 is the corner.
    if (primitives > indexedPrimitives) {
        indexedPrimitives = std::max(primitives, indexedPrimitives * 2);
        std::vector<GLuint> indices(static_cast<size_t>(indexedPrimitives) * 6);
        for (GLuint k = 0; k < indexedPrimitives; ++k) {
            const GLuint corners[6] = {0, 1, 2, 2, 1, 3};
            for (int j = 0; j < 6; ++j)
                indices[k * 6 + j] = k * 4 + corners[j];
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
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
    drewCpuBackdrop = false;
    for (size_t n = first; n < batches.size(); ++n) {
        const Batch& b = batches[n];
        // Every pixel of the play area is drawn anew by a one-pass
        // backdrop, unblended: a clear just before it would not show.
        if (b.clear && n + 1 < batches.size() && !batches[n + 1].clear &&
            OnePassBackdrop(batches[n + 1].kind))
            continue;
        if (!b.clear && cpuBackdrop && DrawBackdrop(b)) {
            drewCpuBackdrop = true;
            texture = 0;
            continue;
        }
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
        const KindLayout& layout = KindLayouts[static_cast<size_t>(b.kind)];
        if (layout.blends != blending)
            (blending = layout.blends) ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        for (GLuint i = 0; i < 4; ++i) {
            const VertexInput& a = layout.inputs[i];
            if (a.size == 0) {
                glDisableVertexAttribArray(i);
                continue;
            }
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, a.size, GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(layout.floats * sizeof(float)),
                                  reinterpret_cast<const void*>(
                                      (b.first + static_cast<size_t>(a.offset)) * sizeof(float)));
        }
        for (size_t done = 0; done < b.count; done += DrawPrimitives) {
            const size_t n = std::min(DrawPrimitives, b.count - done);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(done * 6 * sizeof(GLuint)));
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
}

// An opaque picture is drawn unblended, so nothing drawn before it shows
// where it lies: walking the batch backwards to the one-pass backdrop, each
// picture or glow is tested against the pixels the opaque ones after it
// cover. What is left is copied out in order; the whole batch is kept aside.
void GlRenderer::Impl::LeaveOutHidden() {
    uncut.valid = false;
    cutWidth = pixelWidth, cutHeight = pixelHeight;
    auto opaque = [](const Batch& b) {
        return !b.clear && General(b.kind) == PrimitiveKind::OpaqueBitmap;
    };
    size_t last = batches.size();
    while (last > 0 && !opaque(batches[last - 1]))
        --last;
    if (last == 0)
        return;
    batchStart.resize(batches.size());
    uint32_t start = 0;
    for (size_t n = 0; n < batches.size(); ++n)
        batchStart[n] = start, start += batches[n].count;
    hidden.assign(start, 0);
    cover.Reset(pixelWidth, pixelHeight);
    uint32_t left = 0;
    for (size_t n = last; n-- > 0;) {
        const Batch& b = batches[n];
        if (!b.clear && OnePassBackdrop(b.kind)) {
            // It covers the play area itself; only a clear comes before it.
            break;
        }
        const bool glow = !b.clear && b.kind == PrimitiveKind::Glow;
        const bool picture = !b.clear && (opaque(b) || General(b.kind) == PrimitiveKind::Bitmap);
        if (!glow && !picture)
            continue;
        const size_t stride = PrimitiveFloats(b.kind);
        for (uint32_t i = b.count; i-- > 0;) {
            const float* record = vertices.data() + b.first + i * stride;
            RectF box;
            if (glow) {
                GlowRecord g;
                std::memcpy(&g, record, sizeof g);
                box = GlowBox(g.from, g.to, scaleX, scaleY);
            } else {
                PictureRecord p;
                std::memcpy(&p, record, sizeof p);
                box = RectF{p.part.left * scaleX, p.part.top * scaleY, p.part.right * scaleX,
                            p.part.bottom * scaleY};
            }
            // Blended parts reach a pixel past their own edges.
            const float m = opaque(b) ? 0.0f : 1.0f;
            if (cover.Covers(box.left - m, box.top - m, box.right + m, box.bottom + m)) {
                hidden[batchStart[n] + i] = 1;
                ++left;
            } else if (opaque(b)) {
                cover.Cover(box.left, box.top, box.right, box.bottom);
            }
        }
    }
    if (left == 0)
        return;
    uncut.valid = true;
    uncut.primitives = primitives;
    uncut.vertices.swap(vertices);
    uncut.batches.swap(batches);
    vertices.clear();
    batches.clear();
    // Runs that a left-out run parted join again.
    for (size_t n = 0; n < uncut.batches.size(); ++n) {
        Batch b = uncut.batches[n];
        const size_t stride = b.clear ? 0 : PrimitiveFloats(b.kind);
        const float* from = uncut.vertices.data() + b.first;
        b.first = vertices.size();
        uint32_t kept = 0;
        for (uint32_t i = 0; i < b.count;) {
            uint32_t j = i;
            while (j < b.count && !hidden[batchStart[n] + j])
                ++j;
            vertices.insert(vertices.end(), from + i * stride, from + j * stride);
            kept += j - i;
            i = j + 1;
        }
        b.count = kept;
        if (!b.clear && kept == 0)
            continue;
        Batch* before = batches.empty() ? nullptr : &batches.back();
        if (before && !b.clear && !before->clear && before->texture == b.texture &&
            General(before->kind) == General(b.kind) && !OnePassBackdrop(b.kind)) {
            before->count += kept;
            before->kind = before->kind == b.kind ? b.kind : General(b.kind);
            continue;
        }
        batches.push_back(b);
    }
    primitives -= left;
    under.valid = false;
}

GLuint GlRenderer::Impl::ReadFrom(GLuint texture) {
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    if (!backdropFramebuffer)
        glGenFramebuffers(1, &backdropFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backdropFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return static_cast<GLuint>(read);
}

bool GlRenderer::Impl::ReadRegion([[maybe_unused]] const Texture& picture,
                                  [[maybe_unused]] const LayeredRecord& layers) {
#ifdef __EMSCRIPTEN__
    return false;
#else
    PictureRegion& r = region;
    if (regionTexture != picture.id || !r.Holds(layers.lowerSrc) || !r.Holds(layers.upperSrc)) {
        int l0 = 0, t0 = 0, r0 = 0, b0 = 0, l1 = 0, t1 = 0, r1 = 0, b1 = 0;
        PictureRegion::Reach(layers.lowerSrc, picture.width, picture.height, l0, t0, r0, b0);
        PictureRegion::Reach(layers.upperSrc, picture.width, picture.height, l1, t1, r1, b1);
        r.pictureWidth = picture.width;
        r.pictureHeight = picture.height;
        r.left = std::min(l0, l1);
        r.top = std::min(t0, t1);
        r.width = std::max(r0, r1) - r.left;
        r.height = std::max(b0, b1) - r.top;
        if (r.width < 1 || r.height < 1)
            return false;
        r.bgra.assign(static_cast<size_t>(r.width) * r.height * 4, 0);
        r.bgra.shrink_to_fit();
        regionTexture = picture.id;
        regionRows = 0;
    }
    if (regionRows == r.height)
        return true;
    // A few hundred rows a frame, the shader drawing meanwhile: reading all
    // of a large picture's rows at once would hold up one frame by several
    // milliseconds (the first of the stage, at start-up).
    constexpr int RowsAFrame = 512;
    const int rows = std::min(RowsAFrame, r.height - regionRows);
    const GLuint read = ReadFrom(picture.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Texture rows run top first, as the picture was given.
    glReadPixels(r.left, r.top + regionRows, r.width, rows, GL_BGRA, GL_UNSIGNED_BYTE,
                 r.bgra.data() + static_cast<size_t>(regionRows) * r.width * 4);
    // The picture is not kept attached: it may be made anew or deleted.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    if (glGetError() != GL_NO_ERROR) {
        // The shader draws every backdrop from now on.
        cpuBackdrop = false;
        regionTexture = 0;
        r.bgra = {};
        return false;
    }
    regionRows += rows;
    return regionRows == r.height;
#endif
}

bool GlRenderer::Impl::DrawBackdrop([[maybe_unused]] const Batch& b) {
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (b.count != 1 || !OnePassBackdrop(b.kind))
        return false;
    const Texture* picture = nullptr;
    for (const Texture& t : bitmaps)
        if (t.id && t.id == b.texture)
            picture = &t;
    if (!picture)
        return false;
    LayeredRecord layers;
    std::memcpy(&layers, vertices.data() + b.first, sizeof layers);
    // Only pictures drawn one texel a pixel across are composited: a scaled
    // play area reads back nothing.
    auto oneToOne = [this](const RectF& dst, const RectF& src) {
        return std::fabs((dst.right - dst.left) * scaleX - (src.right - src.left)) < 1e-3f;
    };
    if (!oneToOne(layers.lowerDst, layers.lowerSrc) ||
        !oneToOne(layers.upperDst, layers.upperSrc) || !ReadRegion(*picture, layers))
        return false;
    backdropPixels.resize(static_cast<size_t>(pixelWidth) * pixelHeight * 4);
    if (!compositor)
        compositor = std::make_unique<BackdropCompositor>();
    // Into the window's own framebuffer the copy is a plain one only when
    // GL is asked to turn it upside down: the rows are given top first.
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    const bool window = draw == 0;
    const BackdropArea area{pixelWidth, pixelHeight, scaleX, scaleY, window};
    if (!compositor->Composite(region, layers, area, b.kind == PrimitiveKind::EdgedLayered,
                               backdropPixels.data()))
        return false;
    // Blue-first like the colour buffers, so the copy is a plain one.
    if (!backdrop.id || backdrop.width != pixelWidth || backdrop.height != pixelHeight) {
        Upload(backdrop, pixelWidth, pixelHeight, backdropPixels.data(), GL_RGBA, GL_BGRA,
               GL_NEAREST);
    } else {
        glBindTexture(GL_TEXTURE_2D, backdrop.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixelWidth, pixelHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                        backdropPixels.data());
    }
    const GLuint read = ReadFrom(backdrop.id);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    const int top = areaY + pixelHeight;
    glBlitFramebuffer(0, 0, pixelWidth, pixelHeight, areaX, window ? top : areaY,
                      areaX + pixelWidth, window ? areaY : top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    return true;
#endif
}

void GlRenderer::SetCpuBackdrop(bool on) {
    impl_->cpuBackdrop = on;
}

void GlRenderer::SetColor(const ColorF& color) {
    impl_->brush = color;
}

void GlRenderer::DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) {
    Impl& m = *impl_;
    const size_t i = static_cast<size_t>(bitmap);
    if (!m.bitmaps[i].id || !(dst.right > dst.left) || !(dst.bottom > dst.top) ||
        !(src.right > src.left) || !(src.bottom > src.top))
        return;
    m.AddPicture(m.bitmaps[i].id, m.tiles[i], dst, src);
}

// The picture's tiles that can show, each with the whole destination for its
// texel mapping and antialiased edges. The opaque runs of one picture go
// first: they do not overlap its other runs, so the order among them is free.
void GlRenderer::Impl::AddPicture(GLuint texture, PictureTiles& plan, const RectF& dst,
                                  const RectF& src) {
    const float w = static_cast<float>(pixelWidth), h = static_cast<float>(pixelHeight);
    const float sx = (dst.right - dst.left) / (src.right - src.left);
    const float sy = (dst.bottom - dst.top) / (src.bottom - src.top);
    const float marginX = 1 / scaleX, marginY = 1 / scaleY;
    // An upper layer covers most of the area: where it does not, the one
    // pass samples it for nothing.
    const float shownWidth = std::min(dst.right, GameWidth) - std::max(dst.left, 0.0f);
    const float shownHeight = std::min(dst.bottom, GameHeight) - std::max(dst.top, 0.0f);
    if (under.valid && under.texture == texture && shownWidth > 0 && shownHeight > 0 &&
        shownWidth * shownHeight >= 0.75f * GameWidth * GameHeight) {
        // The lower picture's parts give way to one pass of both.
        vertices.resize(under.floats);
        primitives = under.primitives;
        batches.resize(under.batches);
        if (!batches.empty()) {
            batches.back().count = under.lastCount;
            batches.back().kind = under.lastKind;
        }
        const LayeredRecord both{under.dst, under.src, dst, src};
        if (CoversPlainly(dst, src))
            Add<PrimitiveKind::Layered>(texture, both);
        else
            Add<PrimitiveKind::EdgedLayered>(texture, both);
        return;
    }
    const std::vector<TileRun>& runs = plan.Plan(src);
    // Where a run is drawn, in game pixels; false when it cannot show. Outer
    // edges are the destination's own, so the shader knows them.
    auto place = [&](const TileRun& run, RectF& g) {
        g = RectF{
            run.src.left == src.left ? dst.left : dst.left + (run.src.left - src.left) * sx,
            run.src.top == src.top ? dst.top : dst.top + (run.src.top - src.top) * sy,
            run.src.right == src.right ? dst.right : dst.left + (run.src.right - src.left) * sx,
            run.src.bottom == src.bottom ? dst.bottom : dst.top + (run.src.bottom - src.top) * sy};
        return !(g.right + marginX <= 0 || g.left - marginX >= GameWidth ||
                 g.bottom + marginY <= 0 || g.top - marginY >= GameHeight);
    };
    // A lower layer only when opaque wherever it shows.
    bool lower = CoversPlainly(dst, src);
    RectF g{};
    for (const TileRun& run : runs)
        lower = lower && (run.kind == TileClass::Opaque || !place(run, g));
    const Under before{lower,
                       texture,
                       dst,
                       src,
                       vertices.size(),
                       batches.size(),
                       primitives,
                       batches.empty() ? 0 : batches.back().count,
                       batches.empty() ? PrimitiveKind::Bitmap : batches.back().kind};
    for (TileClass pass : {TileClass::Opaque, TileClass::Mixed}) {
        for (const TileRun& run : runs) {
            if (run.kind == TileClass::Clear ||
                (run.kind == TileClass::Opaque) != (pass == TileClass::Opaque) || !place(run, g))
                continue;
            bool opaque = run.kind == TileClass::Opaque;
            if (opaque) {
                opaque = (g.left != dst.left || CleanEdge(g.left * scaleX, w)) &&
                         (g.right != dst.right || CleanEdge(g.right * scaleX, w)) &&
                         (g.top != dst.top || CleanEdge(g.top * scaleY, h)) &&
                         (g.bottom != dst.bottom || CleanEdge(g.bottom * scaleY, h));
            }
            const PictureRecord record{dst, src, ColorF{1, 1, 1, 1}, g};
            // The quad as the vertex shader makes it: blended parts have a
            // pixel of margin on the destination's own edges.
            const float m = opaque ? 0.0f : 1.0f;
            const float left = g.left * scaleX - (g.left == dst.left ? m : 0.0f);
            const float right = g.right * scaleX + (g.right == dst.right ? m : 0.0f);
            const float top = g.top * scaleY - (g.top == dst.top ? m : 0.0f);
            const float bottom = g.bottom * scaleY + (g.bottom == dst.bottom ? m : 0.0f);
            const bool plain = PlainAxis(left, right, w, dst.left * scaleX, dst.right * scaleX,
                                         src.left, src.right, !opaque) &&
                               PlainAxis(top, bottom, h, dst.top * scaleY, dst.bottom * scaleY,
                                         src.top, src.bottom, !opaque);
            if (opaque && plain)
                Add<PrimitiveKind::PlainOpaqueBitmap>(texture, record);
            else if (opaque)
                Add<PrimitiveKind::OpaqueBitmap>(texture, record);
            else if (plain)
                Add<PrimitiveKind::PlainBitmap>(texture, record);
            else
                Add<PrimitiveKind::Bitmap>(texture, record);
        }
    }
    under = before;
}

void GlRenderer::DrawLine(const PointF& from, const PointF& to, float width) {
    const ColorF c = Premultiplied(impl_->brush);
    if (c.a <= 0 || !(width > 0))
        return;
    impl_->Add<PrimitiveKind::Line>(0, LineRecord{from, to, c, width * 0.5f});
}

void GlRenderer::FillEllipse(const PointF& center, float radiusX, float radiusY) {
    const ColorF c = Premultiplied(impl_->brush);
    if (c.a <= 0 || radiusX == 0 || radiusY == 0)
        return;
    impl_->Add<PrimitiveKind::Ellipse>(0, EllipseRecord{center, radiusX, radiusY, c});
}

void GlRenderer::SetTextAlignment(TextAlignment alignment) {
    impl_->alignment = alignment;
}

void GlRenderer::DrawText(std::string_view text, const RectF& layout) {
    Impl& m = *impl_;
    const ColorF c = Premultiplied(m.brush);
    // Lines wider than the layout rectangle wrap, in the drawable's pixels.
    const int wrapWidth =
        std::max(1, static_cast<int>(std::lround((layout.right - layout.left) * m.scaleX)));
    Impl::CachedText& t = m.Text(text, wrapWidth);
    if (!t.texture.id || c.a <= 0)
        return;
    for (size_t n = 0; n < t.image.lines.size(); ++n) {
        const TextLine& line = t.image.lines[n];
        if (line.width == 0)
            continue;
        const int rows =
            std::min(t.image.height,
                     n + 1 < t.image.lines.size() ? t.image.lines[n + 1].top : t.image.height) -
            line.top;
        float left = layout.left;
        if (m.alignment == TextAlignment::Center)
            left += ((layout.right - layout.left) - line.width / m.scaleX) * 0.5f;
        // Whole drawable pixels keep the glyphs sharp.
        left = std::round(left * m.scaleX) / m.scaleX;
        const float top = std::round(layout.top * m.scaleY + line.top) / m.scaleY;
        const float right = left + line.width / m.scaleX, bottom = top + rows / m.scaleY;
        const RectF placed{left, top, right, bottom};
        const RectF texels{0, static_cast<float>(line.top), static_cast<float>(line.width),
                           static_cast<float>(line.top + rows)};
        m.Add<PrimitiveKind::Bitmap>(t.texture.id, PictureRecord{placed, texels, c, placed});
    }
}

void GlRenderer::GlowLine(uint32_t rgb, const PointF& from, const PointF& to) {
    Impl& m = *impl_;
    const ColorF c = MakeColorF(rgb);
    m.brush = c;
    // A glow wholly outside the play area is left out: it cannot show, and
    // one vertex outside the viewport sends its whole draw call down
    // llvmpipe's clipping path.
    const RectF box = GlowBox(from, to, m.scaleX, m.scaleY);
    if (box.right <= 0 || box.left >= static_cast<float>(m.pixelWidth) || box.bottom <= 0 ||
        box.top >= static_cast<float>(m.pixelHeight))
        return;
    m.Add<PrimitiveKind::Glow>(0, GlowRecord{from, to, c.r, c.g, c.b});
}
