// What the browser's page does for the game: it keeps the files the game
// writes (the settings in the browser's storage, a screenshot as a download),
// switches fullscreen when the browser allows it, and hands in the touch
// controls. Elsewhere the calls do nothing.
#pragma once

#include <string>

struct WindowContext;

enum class PageFile { Settings, Screenshot };

#ifdef __EMSCRIPTEN__
// `path` was written in full; the page keeps it (and may remove it here).
void HandFileToPage(PageFile kind, const std::string& path);
// Asks the browser; the page tells the game what it answered.
void AskPageFullscreen(bool on);
// The page's calls reach this window from now on.
void ConnectPage(WindowContext& window);
#else
inline void HandFileToPage(PageFile, const std::string&) {}
inline void AskPageFullscreen(bool) {}
inline void ConnectPage(WindowContext&) {}
#endif
