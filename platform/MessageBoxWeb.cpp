#include <emscripten.h>

#include "platform/MessageBox.h"

// The page's panel in place of SDL's alert(): the page shows the caption and
// the text over the game's place, and keeps them there.
EM_JS(int, ShowPagePanel, (const char* caption, const char* text), {
    const show = Module["showMessage"];
    if (!show)
        return 0;
    show(UTF8ToString(caption), UTF8ToString(text));
    return 1;
});

bool ShowMessageBox(const char* caption, const char* text) {
    return ShowPagePanel(caption, text) != 0;
}
