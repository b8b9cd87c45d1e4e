/*
 * Shows the box through SDL, whose zero return means success.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

bool ShowMessageBox(const char* caption, const char* text) {
    return SDL_ShowSimpleMessageBox(0, caption, text, nullptr) == 0;
}
