// The trace tool's input parser on any text: events in frame order, or an
// error naming a line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "recording/InputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<KeyEvent> events;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ParseKeyEvents(text, "input", events, error)) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].frame < 1 || events[i].vk < 0 || events[i].vk > 255 ||
                (i && events[i].frame < events[i - 1].frame))
                std::abort();
    } else if (error.rfind("input:", 0) != 0) {
        std::abort();
    }
    return 0;
}
