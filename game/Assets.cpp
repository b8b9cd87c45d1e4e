/*
 * Loads the pictures and then the sounds of AssetFiles through an AssetSource, having first
 * announced every path to it. Pictures land in the two global frames; sounds are handed over with
 * their table names. A throwing loader or a picture that is too small ends the load at once, and
 * the path being tried and the reason are joined into one text for the caller and the source.
 */
#include "game/Assets.h"

#include "game/AssetTable.h"

ImageFrame BackgroundFrame;
ImageFrame SpriteSheetFrame;

namespace {

constexpr const char* MessageCaption = "D2Dデモ";
constexpr const char* ImageMessage = "画像ファイルが開けません";
constexpr const char* SoundMessage = "サウンドファイルが開けません";

// Counted at compile time: a third picture would otherwise fall through PictureOf into
// SpriteSheetFrame.
constexpr int PictureCount = [] {
    int n = 0;
    for (const AssetFile& file : AssetFiles)
        n += file.kind == AssetKind::Picture;
    return n;
}();
static_assert(PictureCount == 2, "every picture of AssetFiles needs its frame here");

// Where each picture is kept, and its least size: the right and bottom edges
// of the regions the game draws from it (the backdrop layers and title; the
// sheet's sprites).
struct Picture {
    ImageFrame* frame;
    int minWidth, minHeight;
};
// Compares addresses, not contents, so the argument must be the entry of AssetFiles itself; a copy
// of the background's entry would get the sheet's frame.
Picture PictureOf(const AssetFile& file) {
    if (&file == &BackgroundFile)
        return {&BackgroundFrame, BackgroundWidth, BackgroundHeight};
    return {&SpriteSheetFrame, SpriteSheetWidth, SpriteSheetHeight};
}

// The loaders' reasons often name the file already.
std::string Failure(const char* file, const std::string& reason) {
    const std::string name = file;
    if (reason.empty())
        return name + ": cannot be loaded";
    if (reason.find(name) != std::string::npos)
        return reason;
    return name + ": " + reason;
}

} // namespace

bool LoadAssets(AssetSource& source, std::string& failure) {
    // One pass here, two below: the announced order matches the load order because AssetFiles
    // lists its pictures first.
    for (const AssetFile& asset : AssetFiles)
        asset.kind == AssetKind::Picture ? source.WillLoadImage(asset.path)
                                         : source.WillLoadSound(asset.path);
    // Declared outside the try blocks so that the handlers can name the file that was being
    // loaded.
    const char* file = nullptr;
    std::string reason;
    try {
        for (const AssetFile& asset : AssetFiles) {
            if (asset.kind != AssetKind::Picture)
                continue;
            file = asset.path;
            const Picture picture = PictureOf(asset);
            source.LoadImage(asset.path, *picture.frame, reason);
            // Drawing from outside a picture would show garbage: refuse it.
            if (picture.frame->width < picture.minWidth ||
                picture.frame->height < picture.minHeight) {
                // Built before the frame is emptied, since it reads the frame's size. A sheet of
                // 1600 by 3000 gives "picture 1600 x 3000, needs at least 1600 x 3600".
                reason = "picture " + std::to_string(picture.frame->width) + " x " +
                         std::to_string(picture.frame->height) + ", needs at least " +
                         std::to_string(picture.minWidth) + " x " +
                         std::to_string(picture.minHeight);
                *picture.frame = {};
                throw -1;
            }
        }
    } catch (...) {
        failure = Failure(file, reason);
        source.ReportFailure(failure);
        source.ShowMessage(MessageCaption, ImageMessage);
        return false;
    }
    try {
        for (const AssetFile& asset : AssetFiles) {
            if (asset.kind != AssetKind::Sound)
                continue;
            file = asset.path;
            source.LoadSound(asset.path, asset.name, reason);
        }
    } catch (...) {
        failure = Failure(file, reason);
        source.ReportFailure(failure);
        source.ShowMessage(MessageCaption, SoundMessage);
        return false;
    }
    return true;
}
