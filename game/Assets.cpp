#include "game/Assets.h"

ImageFrame BackgroundFrame;
ImageFrame SpriteSheetFrame;

namespace {

constexpr const char* MessageCaption = "D2Dデモ";
constexpr const char* ImageMessage = "画像ファイルが開けません";
constexpr const char* SoundMessage = "サウンドファイルが開けません";

struct ImageAsset {
    const char* file;
    ImageFrame* frame;
};
const ImageAsset Images[] = {
    {"images\\back01.png", &BackgroundFrame},
    {"images\\jiki1.png", &SpriteSheetFrame},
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
        }
    } catch (...) {
        source.ShowMessage(MessageCaption, ImageMessage);
        failure = Failure(file, reason);
        return false;
    }
    try {
        for (const SoundAsset& sound : SoundAssets) {
            file = sound.file;
            source.LoadSound(sound.file, sound.name, reason);
        }
    } catch (...) {
        source.ShowMessage(MessageCaption, SoundMessage);
        failure = Failure(file, reason);
        return false;
    }
    return true;
}
