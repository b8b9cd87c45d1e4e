// The picture loader on any bytes: it decodes or refuses, never crashes, and
// what it accepts has the size its header gave.
#include <cstdint>
#include <cstdlib>

#include "platform/ImageLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFrame frame;
    std::string why;
    if (DecodeImage(data, size, frame, why) &&
        frame.pixels.size() != size_t(frame.width) * size_t(frame.height) * 4)
        std::abort();
    return 0;
}
