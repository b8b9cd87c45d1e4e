// The renderer's batch: every draw appends primitives in call order; a run of
// primitives of one kind and texture is one draw. Everything is uploaded once
// and drawn at EndDraw. Each primitive is four vertices that carry the same
// record, laid out for its kind: the software rasteriser handles one large
// draw far faster than as many instances.
#include "platform/GlRenderer.h"

#include <thread>

#include "platform/GlRendererImpl.h"

namespace {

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

} // namespace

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
        if (p.under >= 0) {
            const ColorF& c = b.clearColor;
            glUniform4f(p.under, c.r, c.g, c.b, c.a);
        }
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

bool GlRenderer::Impl::CoversPlainly(const RectF& dst, const RectF& src) const {
    const double w = pixelWidth, h = pixelHeight;
    return PlainAxis(0, w, w, dst.left * scaleX, dst.right * scaleX, src.left, src.right, true) &&
           PlainAxis(0, h, h, dst.top * scaleY, dst.bottom * scaleY, src.top, src.bottom, true);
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
        if (under.wholly && CoversPlainly(dst, src)) {
            Add<PrimitiveKind::Layered>(texture, both);
        } else {
            Add<PrimitiveKind::EdgedLayered>(texture, both);
            batches.back().clearColor = Premultiplied(under.clear);
        }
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
    // A lower layer only when opaque wherever it shows, and covering every
    // pixel wholly or drawn just after a clear (the one pass then draws the
    // clear colour where it does not reach); the one pass clamps its samples
    // to the source as this pass does.
    const bool wholly = dst.left * scaleX <= 0 && dst.right * scaleX >= w &&
                        dst.top * scaleY <= 0 && dst.bottom * scaleY >= h;
    const bool afterClear = !batches.empty() && batches.back().clear;
    bool lower = wholly || afterClear;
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
                       batches.empty() ? PrimitiveKind::Bitmap : batches.back().kind,
                       wholly,
                       afterClear ? batches.back().clearColor : ColorF{}};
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
