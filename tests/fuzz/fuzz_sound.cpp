// The sound decoder on any bytes: it decodes within its caps or refuses.
#include <cstdint>
#include <cstdlib>

#include "platform/SoundDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pcm pcm;
    std::string why;
    if (DecodeSound(data, size, pcm, why) &&
        (pcm.bytes.empty() || pcm.bytes.size() > MaxSoundPcmBytes))
        std::abort();
    return 0;
}
