// The device resources of the window: the render target and the two bitmaps
// made on it. They are made at the first paint, lost with the device, and made
// again from the decoded frames kept in memory (BackgroundFrame,
// SpriteSheetFrame), so no file is read twice.
#pragma once

#include <string>

#include "gfx/Device.h"

bool CreateDeviceIndependentResources(RenderDevice& device, std::string& error);
void ReleaseDeviceIndependentResources(RenderDevice& device);

// Does nothing while the target exists. A creation that fails part way
// discards what it made, so that the next call starts again from the target.
bool CreateDeviceResources(RenderDevice& device, std::string& error);
void DiscardDeviceResources(RenderDevice& device);
