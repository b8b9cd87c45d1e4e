#include "game/Assets.h"

ImageFrame BackgroundFrame;
ImageFrame SpriteSheetFrame;

namespace {

constexpr const char* MessageCaption = "D2Dデモ";
constexpr const char* ImageMessage = "画像ファイルが開けません";
constexpr const char* SoundMessage = "サウンドファイルが開けません";

// The least size of each picture: the right and bottom edges of the regions
// the game draws from it (the backdrop layers and title; the sheet's sprites).
struct ImageAsset {
    const char* file;
    ImageFrame* frame;
    int minWidth, minHeight;
};
const ImageAsset Images[] = {
    {"images\\back01.png", &BackgroundFrame, 1800, 3072},
    {"images\\jiki1.png", &SpriteSheetFrame, 1600, 3600},
};

struct SoundAsset {
    const char* file;
    const char* name;
};
const SoundAsset SoundAssets[] = {
    {"sound\\bgm01.mp3", "bgm001"}, {"sound\\bgm02.mp3", "bgm002"}, {"sound\\bgm03.mp3", "bgm003"},
    {"sound\\bom2.mp3", "hit"},     {"sound\\SHOT.mp3", "pow"},     {"sound\\Loc2.mp3", "loc"},
};

// The loaders' reasons often name the file already.
std::string Failure(const char* file, const std::string& reason) {
    std::string name = file;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (reason.empty())
        return name + ": cannot be loaded";
    if (reason.find(name) != std::string::npos)
        return reason;
    return name + ": " + reason;
}

} // namespace

bool LoadAssets(AssetSource& source, std::string& failure) {
    const char* file = nullptr;
    std::string reason;
    try {
        for (const ImageAsset& image : Images) {
            file = image.file;
            source.LoadImage(image.file, *image.frame, reason);
            // Drawing from outside a picture would show garbage: refuse it.
            if (image.frame->width < image.minWidth || image.frame->height < image.minHeight) {
                reason = "picture " + std::to_string(image.frame->width) + " x " +
                         std::to_string(image.frame->height) + ", needs at least " +
                         std::to_string(image.minWidth) + " x " + std::to_string(image.minHeight);
                *image.frame = {};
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
        for (const SoundAsset& sound : SoundAssets) {
            file = sound.file;
            source.LoadSound(sound.file, sound.name, reason);
        }
    } catch (...) {
        failure = Failure(file, reason);
        source.ReportFailure(failure);
        source.ShowMessage(MessageCaption, SoundMessage);
        return false;
    }
    return true;
}
