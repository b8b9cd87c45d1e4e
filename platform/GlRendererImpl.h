// The renderer's insides, shared by the files of its parts: the batch
// (GlRenderer.cpp), the text cache and the notice (GlText.cpp), leaving out
// what is hidden (GlOcclusion.cpp) and the CPU backdrop (GlCpuBackdrop.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backdrop.h"
#include "platform/CoverMask.h"
#include "platform/GlPrograms.h"
#include "platform/GlRenderer.h"
#include "platform/GlTiles.h"
#include "platform/Text.h"

constexpr float GameWidth = PlayAreaWidth, GameHeight = PlayAreaHeight;
constexpr float TextPixels = GameTextPixels;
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

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The brush as drawn: channels above 1 clamped, then premultiplied.
inline ColorF Premultiplied(const ColorF& c) {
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
inline RectF GlowBox(const PointF& from, const PointF& to, float scaleX, float scaleY) {
    const float reach = GlowHalfWidth * scaleX + 1;
    return RectF{std::min(from.x, to.x) * scaleX - reach, std::min(from.y, to.y) * scaleY - reach,
                 std::max(from.x, to.x) * scaleX + reach, std::max(from.y, to.y) * scaleY + reach};
}

// Floats a primitive of the batch takes: its record at each of four corners.
inline size_t PrimitiveFloats(PrimitiveKind kind) {
    return static_cast<size_t>(KindLayouts[static_cast<size_t>(kind)].floats) * 4;
}

// Textures stay in the caller's RGBA: sampled into the blue-first colour
// buffers they draw the same pixels, as fast, as a blue-first copy would,
// and reordering the two large pictures would only lengthen the start-up.
// The composited backdrop is the exception: it is given blue-first, in an
// unsized format the driver stores so, and only copied, never sampled.
inline bool Upload(Texture& t, int width, int height, const uint8_t* pixels,
                   GLint internalFormat = GL_RGBA8, GLenum format = GL_RGBA,
                   GLint filter = GL_LINEAR) {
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

inline void Release(Texture& t) {
    if (t.id)
        glDeleteTextures(1, &t.id);
    t = Texture{};
}

struct GlRenderer::Impl {
    std::array<GlProgram, PrimitiveKindCount> programs{};
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboBytes = 0;
    uint32_t indexedPrimitives = 0;
    std::array<Texture, BitmapCount> bitmaps{};
    std::array<PictureTiles, BitmapCount> tiles{};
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
    int pixelWidth = PlayAreaWidth, pixelHeight = PlayAreaHeight;
    float scaleX = 1, scaleY = 1;
    // The play area in the drawable, in GL's bottom-up rows.
    int areaX = 0, areaY = 0, drawableWidth = PlayAreaWidth, drawableHeight = PlayAreaHeight;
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
        bool wholly = false; // covering every pixel, else over the clear just before it
        ColorF clear{};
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

    // The shell's notice and a replay's progress line: textures of their
    // own, so the game's cached texts, which a redraw still points at, are
    // never evicted for them.
    struct ShellText {
        Texture texture;
        TextImage image;
        std::string text;
        int size = 0;
    };
    ShellText notice, progress;
    // The text in `shell`, rendered at `pixels` (in the play area's units)
    // when it changed; false when it cannot be shown.
    bool Prepare(ShellText& shell, std::string_view text, float pixels);
    // Adds what `add` adds after the frame's batch, draws it, and takes it
    // off again, so that a redraw of the frame does not carry it.
    template <typename F>
    void DrawOver(F add) {
        const size_t first = batches.size(), floats = vertices.size();
        const uint32_t before = primitives;
        add();
        Draw(first);
        batches.resize(first);
        vertices.resize(floats);
        primitives = before;
    }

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
        Release(notice.texture);
        Release(progress.texture);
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
    bool CoversPlainly(const RectF& dst, const RectF& src) const;

    CachedText& Text(std::string_view text, int wrapWidth);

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
    CoverMask cover;                  // what the opaque pictures after a primitive cover
    std::vector<uint32_t> batchStart; // each batch's first primitive
    std::vector<uint8_t> hidden;      // by primitive
    int cutWidth = 0, cutHeight = 0;  // the play area the last cut was for
    // The whole batch while what is drawn leaves some out: covered at one
    // size of the play area is not covered at every other.
    struct Uncut {
        bool valid = false;
        std::vector<float> vertices;
        std::vector<Batch> batches;
        uint32_t primitives = 0;
    } uncut;
};
