// The start-up message box: modal, OK only, no owner window.
#pragma once

// False when no message box could be shown (no display).
bool ShowMessageBox(const char* caption, const char* text);
