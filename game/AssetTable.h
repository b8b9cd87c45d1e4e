// The game's data files and the rectangles it cuts from its two pictures,
// written once for the game, the asset generator (tools/assetgen), the tests
// and the build: a picture added here is loaded, checked, made a bitmap and
// installed with no other list to change. The build asks cmake/AssetList.cpp
// for the files (cmake/AssetFiles.cmake).
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/Draw.h"

enum class AssetKind : uint8_t { Picture, Sound };

struct AssetFile {
    AssetKind kind;
    const char* path; // relative to the data folder, '/' separated
    const char* name; // the sound's name in the sound table; for a picture, what it is
    // A picture's bitmap, and its least size: the right and bottom edges of
    // the regions the game draws from it.
    BitmapId bitmap = BitmapId::Count;
    int minWidth = 0, minHeight = 0;
    char traceLetter = 0; // the trace's name of the bitmap ("B G ...")
};

// The background picture: the far layer, the near layer (each drawn as a
// 600 by 1536 strip scrolling over 768 rows) and the title picture, drawn
// into the 600 by 768 top of the view.
constexpr int BackgroundWidth = 1800, BackgroundHeight = 3072;
// The sprite sheet.
constexpr int SpriteSheetWidth = 1600, SpriteSheetHeight = 3600;

// In load order: the pictures, then the sounds.
constexpr AssetFile AssetFiles[] = {
    {AssetKind::Picture, "images/back01.png", "background", BitmapId::Background, BackgroundWidth,
     BackgroundHeight, 'G'},
    {AssetKind::Picture, "images/jiki1.png", "sprite sheet", BitmapId::SpriteSheet,
     SpriteSheetWidth, SpriteSheetHeight, 'S'},
    {AssetKind::Sound, "sound/bgm01.mp3", "bgm001"},
    {AssetKind::Sound, "sound/bgm02.mp3", "bgm002"},
    {AssetKind::Sound, "sound/bgm03.mp3", "bgm003"},
    {AssetKind::Sound, "sound/bom2.mp3", "hit"},
    {AssetKind::Sound, "sound/SHOT.mp3", "pow"},
    {AssetKind::Sound, "sound/Loc2.mp3", "loc"},
};

// The picture a bitmap is made from.
constexpr const AssetFile& PictureOf(BitmapId bitmap) {
    for (const AssetFile& file : AssetFiles)
        if (file.kind == AssetKind::Picture && file.bitmap == bitmap)
            return file;
    return AssetFiles[0]; // never: OnePicturePerBitmap below
}
// The entry of a path, null for none.
constexpr const AssetFile* AssetOf(std::string_view path) {
    for (const AssetFile& file : AssetFiles)
        if (path == file.path)
            return &file;
    return nullptr;
}
// Every bitmap has one picture, and every picture one bitmap.
constexpr bool OnePicturePerBitmap() {
    size_t pictures = 0;
    for (const AssetFile& file : AssetFiles) {
        if (file.kind != AssetKind::Picture)
            continue;
        if (file.bitmap == BitmapId::Count || file.traceLetter == 0)
            return false;
        ++pictures;
        for (const AssetFile& other : AssetFiles)
            if (&other != &file && other.kind == AssetKind::Picture && other.bitmap == file.bitmap)
                return false;
    }
    return pictures == BitmapCount;
}
static_assert(OnePicturePerBitmap(), "each BitmapId needs its one picture in AssetFiles");

inline constexpr const AssetFile& BackgroundFile = PictureOf(BitmapId::Background);
inline constexpr const AssetFile& SpriteSheetFile = PictureOf(BitmapId::SpriteSheet);

// The background picture's regions.
constexpr RectF FarLayerSource{0, 0, 600, 1536};
constexpr RectF NearLayerSource{0, 1536, 600, 3072};
constexpr RectF TitleSource{600, 0, 1800, 768};

// The sprite sheet's.
constexpr RectF ShipSprite{0, 0, 50, 100};
constexpr RectF FighterSprite{50, 0, 110, 60};
constexpr RectF ChunkSprite{110, 0, 140, 30};
constexpr RectF OptionSprite{110, 30, 160, 100};
constexpr RectF SparkBSprite{62, 84, 78, 100};
constexpr RectF SparkASprite{94, 84, 110, 100};
constexpr RectF ReticleSprite{200, 0, 270, 70};
// One per trio of medium craft, side by side.
constexpr RectF MediumCraftSprites[3] = {
    {0, 100, 300, 400},
    {300, 100, 600, 400},
    {600, 100, 900, 400},
};
// One per trio of large craft: a grid of 400 by 800 cells, three to a row.
constexpr RectF LargeCraftSprites[10] = {
    {0, 400, 400, 1200},  {400, 400, 800, 1200},  {800, 400, 1200, 1200},
    {0, 1200, 400, 2000}, {400, 1200, 800, 2000}, {800, 1200, 1200, 2000},
    {0, 2000, 400, 2800}, {400, 2000, 800, 2800}, {800, 2000, 1200, 2800},
    {0, 2800, 400, 3600},
};
constexpr RectF SightFrameSprite{1200, 0, 1600, 300};
constexpr RectF LockPanelSprite{1200, 300, 1600, 600};

// Every rectangle cut from the sprite sheet, by name, for the generator and
// the tests that walk them all.
struct NamedSprite {
    const char* name;
    RectF source;
};
constexpr NamedSprite SheetSprites[] = {
    {"ship", ShipSprite},
    {"fighter", FighterSprite},
    {"chunk", ChunkSprite},
    {"option", OptionSprite},
    {"spark B", SparkBSprite},
    {"spark A", SparkASprite},
    {"reticle", ReticleSprite},
    {"medium 0", MediumCraftSprites[0]},
    {"medium 1", MediumCraftSprites[1]},
    {"medium 2", MediumCraftSprites[2]},
    {"large 0", LargeCraftSprites[0]},
    {"large 1", LargeCraftSprites[1]},
    {"large 2", LargeCraftSprites[2]},
    {"large 3", LargeCraftSprites[3]},
    {"large 4", LargeCraftSprites[4]},
    {"large 5", LargeCraftSprites[5]},
    {"large 6", LargeCraftSprites[6]},
    {"large 7", LargeCraftSprites[7]},
    {"large 8", LargeCraftSprites[8]},
    {"large 9", LargeCraftSprites[9]},
    {"sight frame", SightFrameSprite},
    {"lock panel", LockPanelSprite},
};
