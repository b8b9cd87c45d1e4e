// The start-up load of the pictures and sounds of AssetFiles. It reaches the
// loaders and the message box through AssetSource, so it runs without SDL.
#pragma once

#include <cstddef>
#include <string>

#include "gfx/Draw.h"
#include "gfx/Image.h"

// Decoded once at start-up, by BitmapId; every device bitmap is made from these.
extern ImageFrame PictureFrames[BitmapCount];
inline ImageFrame& FrameOf(BitmapId bitmap) {
    return PictureFrames[static_cast<size_t>(bitmap)];
}
extern ImageFrame& BackgroundFrame;  // BackgroundFile (AssetTable.h)
extern ImageFrame& SpriteSheetFrame; // SpriteSheetFile

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // Both throw the integer -1, with the reason in `reason`, when the file
    // cannot be loaded. File names are AssetFiles' paths, relative, '/' separated.
    virtual void LoadImage(const std::string& file, ImageFrame& frame, std::string& reason) = 0;
    virtual void LoadSound(const std::string& file, const std::string& name,
                           std::string& reason) = 0;
    // "FILE: REASON" of a failure, told before its message box shows (the box
    // is modal, so a terminal says why at once).
    virtual void ReportFailure(const std::string& failure) = 0;
    // Modal, OK only, no owner window; returns when the user has closed it.
    virtual void ShowMessage(const char* caption, const char* text) = 0;
    // Told every file before the first is loaded, in the order they will be,
    // so that a source may start decoding them all at once.
    virtual void WillLoadImage(const std::string&) {}
    virtual void WillLoadSound(const std::string&) {}
};

// Loads every file of AssetFiles in its order. On the first failure reports
// it, shows the message of its kind and returns false, with "FILE: REASON" in
// `failure`. A picture smaller than the regions the game draws from fails too.
bool LoadAssets(AssetSource& source, std::string& failure);
