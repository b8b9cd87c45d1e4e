// The menu icon as PNG bytes, carried by the programs for their window; the
// build draws it (packaging/) from the ship on the sprite sheet.
#pragma once

extern const unsigned char WindowIconPng[];
extern const unsigned long WindowIconPngSize;
