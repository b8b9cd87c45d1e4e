/*
 * Loads the game's pictures and sounds through an AssetSource, in the order of the asset table.
 * The source first hears of every file, then loads the pictures into their frames, and the sounds
 * only after all pictures are in. The first failure ends the load: its text goes to the caller and
 * to the source, which also shows a message for the kind of file that failed.
 */
#include "game/Assets.h"

#include "game/AssetTable.h"

ImageFrame PictureFrames[BitmapCount];
ImageFrame& BackgroundFrame = FrameOf(BitmapId::Background);
ImageFrame& SpriteSheetFrame = FrameOf(BitmapId::SpriteSheet);

namespace {

constexpr const char* MessageCaption = "D2Dデモ";
constexpr const char* ImageMessage = "画像ファイルが開けません";
constexpr const char* SoundMessage = "サウンドファイルが開けません";

// The loaders' reasons often name the file already.
std::string Failure(const char* file, const std::string& reason) {
    // A reason that contains the path is returned as it stands, so the path is not printed twice;
    // an empty one gives "images/back01.png: cannot be loaded".
    const std::string name = file;
    if (reason.empty())
        return name + ": cannot be loaded";
    if (reason.find(name) != std::string::npos)
        return reason;
    return name + ": " + reason;
}

} // namespace

bool LoadAssets(AssetSource& source, std::string& failure) {
    for (const AssetFile& asset : AssetFiles)
        asset.kind == AssetKind::Picture ? source.WillLoadImage(asset.path)
                                         : source.WillLoadSound(asset.path);
    // Declared outside the try blocks so that the handlers can still tell which file was being
    // loaded and why it failed.
    const char* file = nullptr;
    std::string reason;
    try {
        for (const AssetFile& asset : AssetFiles) {
            if (asset.kind != AssetKind::Picture)
                continue;
            file = asset.path;
            ImageFrame& frame = FrameOf(asset.bitmap);
            source.LoadImage(asset.path, frame, reason);
            // Drawing from outside a picture would show garbage: refuse it.
            if (frame.width < asset.minWidth || frame.height < asset.minHeight) {
                reason = "picture " + std::to_string(frame.width) + " x " +
                         std::to_string(frame.height) + ", needs at least " +
                         std::to_string(asset.minWidth) + " x " + std::to_string(asset.minHeight);
                // Empties the frame so that the undersized picture does not stay in it, as with a
                // background 3000 high where 3072 is needed. The thrown value is never read: the
                // throw only leads to the handler that loader exceptions reach too.
                frame = {};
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
            // Only an exception counts as failure here; the reason text alone does not stop the
            // loop.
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
