// stgame_trace --png: the written frames drawn by the real renderer into an
// offscreen context and saved as 600 x 720 PNG files.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/AssetTable.h"
#include "platform/GlRenderer.h"
#include "platform/ImageLoad.h"
#include "platform/Offscreen.h"
#include "tools/trace/PngSink.h"

namespace {

// Open must succeed before the first BeginFrame, since the frame methods use context_ and
// renderer_ without checking them. Each BeginFrame is then matched by an EndFrame, which saves the
// picture.
class PngSink final : public TraceFrameSink {
public:
    bool Open(const std::string& folder, std::string& error) {
        folder_ = folder;
        ImageFrame pictures[BitmapCount];
        try {
            // Pictures are loaded first, so one that fails to load ends Open before any folder is
            // made.
            for (const AssetFile& file : AssetFiles)
                if (file.kind == AssetKind::Picture)
                    LoadImageFrame(file.path, pictures[static_cast<size_t>(file.bitmap)], error);
        } catch (int) {
            return false;
        }
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // This check decides, not the result of create_directories: a folder that already exists
        // is fine, and a plain file of that name is refused.
        if (!std::filesystem::is_directory(folder, ec)) {
            error = folder + ": cannot make the folder";
            return false;
        }
        context_ = OffscreenContext::Create(PlayAreaWidth, PlayAreaHeight, error);
        if (!context_)
            return false;
        renderer_ = GlRenderer::Create(error);
        if (!renderer_)
            return false;
        for (const AssetFile& file : AssetFiles)
            if (file.kind == AssetKind::Picture &&
                !renderer_->CreateBitmap(file.bitmap, pictures[static_cast<size_t>(file.bitmap)])) {
                error = "the pictures do not fit in OpenGL textures";
                return false;
            }
        return true;
    }

    RenderTarget& BeginFrame(long) override {
        context_->Bind();
        renderer_->BeginDraw(PlayAreaWidth, PlayAreaHeight);
        renderer_->Clear(ColorF{0, 0, 0, 1});
        return *renderer_;
    }

    void EndFrame(long frame) override {
        renderer_->EndDraw();
        context_->ReadPixels(pixels_);
        char name[32];
        // Padded to six digits, so frame 42 becomes frame_000042.png and names sort in frame order
        // up to 999999.
        std::snprintf(name, sizeof name, "frame_%06ld.png", frame);
        const std::string path = (std::filesystem::path(folder_) / name).string();
        // The surface borrows pixels_ instead of copying it, so it must be saved and freed before
        // the next frame reads into that buffer. One row is 600 * 4 = 2400 bytes.
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), PlayAreaWidth, PlayAreaHeight, 32,
                                               PlayAreaWidth * 4, SDL_PIXELFORMAT_RGBA32);
        if (!s || IMG_SavePNG(s, path.c_str()) != 0)
            std::fprintf(stderr, "stgame_trace: %s: cannot write: %s\n", path.c_str(),
                         SDL_GetError());
        SDL_FreeSurface(s);
    }

private:
    std::string folder_;
    // Declared before renderer_ and so destroyed after it: the context still exists while the
    // renderer is torn down.
    std::unique_ptr<OffscreenContext> context_;
    std::unique_ptr<GlRenderer> renderer_;
    std::vector<uint8_t> pixels_;
};

} // namespace

TraceFrameSink* MakePngSink(const std::string& folder, std::string& error) {
    auto sink = std::make_unique<PngSink>();
    if (!sink->Open(folder, error))
        return nullptr;
    // The caller owns the sink from here on; on failure the unique_ptr has already freed it.
    return sink.release();
}
