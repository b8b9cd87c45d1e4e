// The renderer's texts: each rasterised once per pixel size and kept in a
// small cache while it is drawn, and the shell's notice, over the frame.
#include "platform/GlRendererImpl.h"

namespace {

constexpr float NoticePixels = 20.0f, NoticeTop = 14.0f, NoticePadding = 12.0f;

} // namespace

GlRenderer::Impl::CachedText& GlRenderer::Impl::Text(std::string_view text, int wrapWidth) {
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
