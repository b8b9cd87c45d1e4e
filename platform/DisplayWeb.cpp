#include "platform/Display.h"

// The page's canvas is the display; there is no connection to lose.
bool HasVisibleDisplay(std::string&) {
    return true;
}

void ExitOnDisplayFaults() {}
