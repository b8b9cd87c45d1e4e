// The one-pass backdrop composited by the CPU and copied into the frame, in
// place of its shader where that is cheaper (software rasterisers).
#include "platform/GlRendererImpl.h"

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
        ++r.version;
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
        ++r.version;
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
    if (!ReadRegion(*picture, layers))
        return false;
    backdropPixels.resize(static_cast<size_t>(pixelWidth) * pixelHeight * 4);
    if (!compositor)
        compositor = std::make_unique<BackdropCompositor>();
    // Into the window's own framebuffer the copy is a plain one only when
    // GL is asked to turn it upside down: the rows are given top first.
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    const bool window = draw == 0;
    const BackdropArea area{pixelWidth, pixelHeight, scaleX, scaleY, window, b.clearColor};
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
