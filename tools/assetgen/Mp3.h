#pragma once

#include <string>
#include <vector>

#include "Synth.h"

// Encodes to constant-bitrate MP3 with a LAME info tag at the front, which
// tells gapless decoders how many samples of encoder delay and padding to drop.
std::vector<unsigned char> EncodeMp3(const Stereo& pcm, int kbps);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
