// The device resources of the window: the render target and a bitmap of each
// picture made on it. They are made at the first paint from the decoded frames
// (PictureFrames), lost with the device, and made again from what is kept in
// memory, so no file is read twice.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Device.h"

bool CreateDeviceIndependentResources(RenderDevice& device, std::string& error);
void ReleaseDeviceIndependentResources(RenderDevice& device);

// Does nothing while the target exists. A creation that fails part way
// discards what it made, so that the next call starts again from the target.
bool CreateDeviceResources(RenderDevice& device, std::string& error);
void DiscardDeviceResources(RenderDevice& device);

// The picture files' bytes as read at start-up. Once the first bitmaps exist,
// ForgetDecodedPictures lets the decoded pixels go (the device holds its own
// copy), and a later device loss decodes them again from these bytes: the
// pictures are not kept twice.
struct PictureFiles {
    std::array<std::vector<uint8_t>, BitmapCount> bytes; // by BitmapId
    std::vector<uint8_t>& operator[](BitmapId bitmap) { return bytes[static_cast<size_t>(bitmap)]; }
};
extern PictureFiles KeptPictureFiles;
// Frees the frames' pixels, keeping their sizes; only when every file is
// kept. (A picture's, when its file is kept, already go as its bitmap is made.)
void ForgetDecodedPictures();
