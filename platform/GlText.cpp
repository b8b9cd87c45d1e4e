// The renderer's texts: each rasterised once per pixel size and kept in a
// small cache while it is drawn, and the shell's notice and a replay's
// progress, over the frame.
#include "platform/GlRendererImpl.h"

namespace {

// These sizes are in the play area's 600 x 720 units, so they grow with the window: at a scaleY of
// 2 the notice is rasterised at 40 pixels.
constexpr float NoticePixels = 20.0f, NoticeTop = 14.0f, NoticePadding = 12.0f;
// A replay's progress: its text, the bar's thickness and the margin below it.
constexpr float ProgressPixels = 16.0f, ProgressBar = 4.0f, ProgressMargin = 10.0f;

} // namespace

// Looks the text up by content, wrap width and the face's present size; on a miss it renders into
// an unfilled entry or else the one unused for longest. A reused entry keeps its texture id, and
// batches hold only that id, so a batch is right only while its entry still holds the same text.
GlRenderer::Impl::CachedText& GlRenderer::Impl::Text(std::string_view text, int wrapWidth) {
    const int size = face->PixelSize();
    CachedText* slot = &texts[0];
    for (CachedText& t : texts) {
        if (t.texture.id && t.pixelSize == size && t.wrapWidth == wrapWidth && t.text == text) {
            t.lastUse = frameNumber;
            return t;
        }
        // Once an unfilled entry is chosen it stays chosen. With all filled and last uses of 5, 3
        // and 9, the entry with 3 goes.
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
    // Only the texture needs the pixels; the image's size and lines stay, as DrawText cuts its
    // quads from them.
    t.image.pixels.clear();
    t.image.pixels.shrink_to_fit();
    return t;
}

// The face is shared with the game's texts, whose cache goes by its pixel size, so that size is
// put back before anything here can return.
bool GlRenderer::Impl::Prepare(ShellText& shell, std::string_view text, float pixels) {
    const int size = static_cast<int>(std::lround(pixels * scaleY));
    if (shell.text == text && shell.size == size && shell.texture.id)
        return true;
    // The one face of start-up, at this size for this one text.
    const int gameSize = face->PixelSize();
    face->SetPixelSize(size);
    face->Render(text, shell.image);
    face->SetPixelSize(gameSize);
    if (shell.image.width < 1 || shell.image.height < 1 ||
        !Upload(shell.texture, shell.image.width, shell.image.height, shell.image.pixels.data()))
        return false;
    // Recorded only after the upload, so a text that failed is rendered again when next asked for.
    shell.text.assign(text);
    shell.size = size;
    return true;
}

void GlRenderer::DrawNotice(std::string_view text) {
    Impl& m = *impl_;
    if (text.empty() || !m.Prepare(m.notice, text, NoticePixels))
        return;
    const TextImage& image = m.notice.image;
    // The image is in drawable pixels; dividing by the scale makes one texel cover one pixel. At a
    // scaleX of 2, 301 texels are 150.5 units wide, and the left edge of 224.75 rounds to pixel
    // 450, which is 225.
    const float width = static_cast<float>(image.width) / m.scaleX;
    const float height = static_cast<float>(image.height) / m.scaleY;
    const float left = std::round((GameWidth - width) * 0.5f * m.scaleX) / m.scaleX;
    const float top = std::round(NoticeTop * m.scaleY) / m.scaleY;
    const ColorF band = Premultiplied(MakeColorF(0x000000, 0.65f));
    const float middle = top + height * 0.5f;
    m.DrawOver([&] {
        // The band goes first to lie under the text. It is a thick line given by half its
        // thickness: a text 24 units high gets 18, so 6 units show above and below.
        m.Add<PrimitiveKind::Line>(0, LineRecord{PointF{left, middle}, PointF{left + width, middle},
                                                 band, height * 0.5f + NoticePadding * 0.5f});
        const RectF placed{left, top, left + width, top + height};
        const RectF texels{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
        m.Add<PrimitiveKind::Bitmap>(m.notice.texture.id,
                                     PictureRecord{placed, texels, ColorF{1, 1, 1, 1}, placed});
    });
}

void GlRenderer::DrawProgress(float fraction, std::string_view text) {
    Impl& m = *impl_;
    if (fraction < 0 || text.empty() || !m.Prepare(m.progress, text, ProgressPixels))
        return;
    fraction = std::min(fraction, 1.0f);
    const TextImage& image = m.progress.image;
    const float width = static_cast<float>(image.width) / m.scaleX;
    const float height = static_cast<float>(image.height) / m.scaleY;
    const float left = std::round((GameWidth - width) * 0.5f * m.scaleX) / m.scaleX;
    // From the bottom up: a margin, the bar, a gap, the text.
    const float barY = GameHeight - ProgressMargin - ProgressBar * 0.5f;
    // The bar's middle is at 708, so it spans 706 to 710 and the text ends near 700. A text 20
    // units high starts at 680 and its band at 674.
    const float top = std::round((barY - ProgressBar - 4 - height) * m.scaleY) / m.scaleY;
    const float bandTop = top - 6;
    const ColorF band = Premultiplied(MakeColorF(0x000000, 0.65f));
    const float barLeft = ProgressMargin, barRight = GameWidth - ProgressMargin;
    m.DrawOver([&] {
        m.Add<PrimitiveKind::Line>(0, LineRecord{PointF{0, (bandTop + GameHeight) * 0.5f},
                                                 PointF{GameWidth, (bandTop + GameHeight) * 0.5f},
                                                 band, (GameHeight - bandTop) * 0.5f});
        const RectF placed{left, top, left + width, top + height};
        const RectF texels{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
        m.Add<PrimitiveKind::Bitmap>(m.progress.texture.id,
                                     PictureRecord{placed, texels, ColorF{1, 1, 1, 1}, placed});
        m.Add<PrimitiveKind::Line>(0, LineRecord{PointF{barLeft, barY}, PointF{barRight, barY},
                                                 Premultiplied(MakeColorF(0x505050, 1.0f)),
                                                 ProgressBar * 0.5f});
        // The bar runs from 10 to 590, so a fraction of 0.25 fills it to 155; at 0 only the grey
        // track is drawn.
        const float filled = barLeft + (barRight - barLeft) * fraction;
        if (filled > barLeft)
            m.Add<PrimitiveKind::Line>(0, LineRecord{PointF{barLeft, barY}, PointF{filled, barY},
                                                     Premultiplied(MakeColorF(0xFFD040, 1.0f)),
                                                     ProgressBar * 0.5f});
    });
}

void GlRenderer::SetTextAlignment(TextAlignment alignment) {
    impl_->alignment = alignment;
}

// Batches one quad a line, so that each line is centred by its own width. The layout's bottom is
// not used: longer texts run past it.
void GlRenderer::DrawText(std::string_view text, const RectF& layout) {
    Impl& m = *impl_;
    const ColorF c = Premultiplied(m.brush);
    // Lines wider than the layout rectangle wrap, in the drawable's pixels.
    const int wrapWidth =
        std::max(1, static_cast<int>(std::lround((layout.right - layout.left) * m.scaleX)));
    Impl::CachedText& t = m.Text(text, wrapWidth);
    // Tested after the lookup, so a fully transparent text still keeps its cache entry in use.
    if (!t.texture.id || c.a <= 0)
        return;
    for (size_t n = 0; n < t.image.lines.size(); ++n) {
        const TextLine& line = t.image.lines[n];
        if (line.width == 0)
            continue;
        // A line's rows reach to the next line's top, the last one's to the image's end: tops 0
        // and 20 in 38 rows give 20 and 18.
        const int rows =
            std::min(t.image.height,
                     n + 1 < t.image.lines.size() ? t.image.lines[n + 1].top : t.image.height) -
            line.top;
        float left = layout.left;
        if (m.alignment == TextAlignment::Center)
            left += ((layout.right - layout.left) - line.width / m.scaleX) * 0.5f;
        // Whole drawable pixels keep the glyphs sharp.
        left = std::round(left * m.scaleX) / m.scaleX;
        // The line's top is already in pixels, so it is added after the layout's is scaled.
        const float top = std::round(layout.top * m.scaleY + line.top) / m.scaleY;
        const float right = left + line.width / m.scaleX, bottom = top + rows / m.scaleY;
        const RectF placed{left, top, right, bottom};
        const RectF texels{0, static_cast<float>(line.top), static_cast<float>(line.width),
                           static_cast<float>(line.top + rows)};
        m.Add<PrimitiveKind::Bitmap>(t.texture.id, PictureRecord{placed, texels, c, placed});
    }
}
