// Which keys of the keyboard play the game's five keys. The [keys] section of
// settings.ini may name others; a mapped key is delivered as the key it stands
// for, so the game's key tables, its key codes and recordings never change.
#pragma once

#include <SDL_keyboard.h>

#include <array>
#include <string>
#include <vector>

#include "app/Settings.h"

struct KeyBinding {
    SDL_Keycode key;
    bool numLockOff; // the number pad's arrows steer only with NumLock off
};

struct KeyMap {
    std::array<std::vector<KeyBinding>, GameKeyCount> keys;
};

// The arrows (and the number pad's with NumLock off) and the space bar.
KeyMap DefaultKeyMap();

// The map `entries` name, each a comma-separated list of SDL key names
// ("Left", "A", "Keypad 4"); an empty entry keeps that key's defaults. Any bad
// entry (an unknown name, a key of the comforts or of the system, a key named
// for two game keys) makes it the default map, with one line of why.
KeyMap MakeKeyMap(const std::array<std::string, GameKeyCount>& entries, std::string& why);

// The game's key code for `key`: that of the game key it plays; 0 for a key
// the defaults have but this map gave away; -1 for any other key.
int MappedKey(const KeyMap& map, const SDL_Keysym& key);

// "Left, Keypad 4 (NumLock off)": the keys that play `which`, for the help.
std::string KeyNames(const KeyMap& map, int which);

// The map the window's keys go through; the defaults until the shell sets one.
const KeyMap& ActiveKeyMap();
void SetActiveKeyMap(const KeyMap& map);
