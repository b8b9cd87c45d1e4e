/*
 * Decides which game key a keyboard key plays. MakeKeyMap starts from the defaults, replaces the
 * keys of each entry that is not blank, and hands back either the whole new map or the untouched
 * defaults. MappedKey looks a pressed key up in such a map, and KeyNames writes its bindings out
 * as text. The map in use is one object in this file, read through ActiveKeyMap and replaced by
 * SetActiveKeyMap.
 */
#include "app/KeyMap.h"

#include <SDL.h>

#include <algorithm>

#include "app/Comforts.h"
#include "game/Keys.h"

namespace {

// In the order of KeyMap::keys, as are the defaults below: index 0 is left and index 4 the space
// bar.
constexpr int GameKeyCodes[GameKeyCount] = {VkLeft, VkUp, VkRight, VkDown, VkSpace};

KeyMap Active = DefaultKeyMap();

// Modifiers other than NumLock are ignored, so a key held with Shift still matches.
bool Matches(const KeyBinding& binding, const SDL_Keysym& key) {
    return binding.key == key.sym && (!binding.numLockOff || (key.mod & KMOD_NUM) == 0);
}

std::string Trim(std::string s) {
    const size_t first = s.find_first_not_of(" \t");
    // Without this a blank string would reach substr with a start of npos, which throws.
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// One key by its SDL name, case as the player likes it.
SDL_Keycode KeyOfName(const std::string& name) {
    // The keycode of a letter key is its lower-case character, so "A" is looked up as "a".
    if (name.size() == 1)
        return SDL_GetKeyFromName(std::string(1, static_cast<char>(SDL_tolower(name[0]))).c_str());
    return SDL_GetKeyFromName(name.c_str());
}

} // namespace

KeyMap DefaultKeyMap() {
    KeyMap map;
    map.keys[0] = {{SDLK_LEFT, false}, {SDLK_KP_4, true}};
    map.keys[1] = {{SDLK_UP, false}, {SDLK_KP_8, true}};
    map.keys[2] = {{SDLK_RIGHT, false}, {SDLK_KP_6, true}};
    map.keys[3] = {{SDLK_DOWN, false}, {SDLK_KP_2, true}};
    map.keys[4] = {{SDLK_SPACE, false}};
    return map;
}

// Goes on after a bad entry so that the message can count the rest, but a single refusal discards
// the whole map.
KeyMap MakeKeyMap(const std::array<std::string, GameKeyCount>& entries, std::string& why) {
    why.clear();
    KeyMap map = DefaultKeyMap();
    int bad = 0;
    auto refuse = [&](const std::string& what) {
        if (bad++ == 0)
            why = what;
    };
    for (int g = 0; g < GameKeyCount; ++g) {
        const std::string& entry = entries[static_cast<size_t>(g)];
        if (Trim(entry).empty())
            continue;
        std::vector<KeyBinding> keys;
        size_t start = 0;
        for (;;) {
            const size_t comma = entry.find(',', start);
            // At the last name `comma` is npos and the length is huge, which substr cuts to the
            // end of the string. "Left, A" gives "Left" from 0, then "A" from 5 once trimmed.
            const std::string name = Trim(entry.substr(start, comma - start));
            // An empty name, as after the comma of "A,", becomes the unknown key and is refused
            // like a misspelt one.
            const SDL_Keycode key = name.empty() ? SDLK_UNKNOWN : KeyOfName(name);
            SDL_Keysym sym{};
            sym.sym = key;
            if (key == SDLK_UNKNOWN)
                refuse(std::string(KeySettingNames[g]) + ": no key is called \"" + name + "\"");
            else if (ComfortOf(sym) != Comfort::None || key == SDLK_F10)
                refuse(std::string(KeySettingNames[g]) + ": " + SDL_GetKeyName(key) +
                       " is taken by the game's own keys");
            else
                keys.push_back({key, false});
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // Replaces the defaults of this game key, its number pad binding included. Keys named by
        // the player carry no NumLock condition.
        map.keys[static_cast<size_t>(g)] = keys;
    }
    // One key for two game keys would play only the first.
    for (int g = 0; g < GameKeyCount; ++g)
        for (const KeyBinding& b : map.keys[static_cast<size_t>(g)])
            for (int h = g + 1; h < GameKeyCount; ++h)
                for (const KeyBinding& c : map.keys[static_cast<size_t>(h)])
                    if (b.key == c.key && b.numLockOff == c.numLockOff)
                        refuse(std::string(SDL_GetKeyName(b.key)) + " is named for both " +
                               KeySettingNames[g] + " and " + KeySettingNames[h]);
    if (bad == 0)
        return map;
    // `why` holds the first reason; three refusals end it with "(and 2 more)".
    if (bad > 1)
        why += " (and " + std::to_string(bad - 1) + " more)";
    return DefaultKeyMap();
}

// The map is searched before the defaults, so a default key moved to another game key plays its
// new one. With "A" as the one key for left, A gives VkLeft and the Left arrow gives 0.
int MappedKey(const KeyMap& map, const SDL_Keysym& key) {
    for (int g = 0; g < GameKeyCount; ++g)
        for (const KeyBinding& b : map.keys[static_cast<size_t>(g)])
            if (Matches(b, key))
                return GameKeyCodes[g];
    static const KeyMap defaults = DefaultKeyMap();
    for (const auto& keys : defaults.keys)
        for (const KeyBinding& b : keys)
            if (Matches(b, key))
                return 0;
    return -1;
}

std::string KeyNames(const KeyMap& map, int which) {
    std::string names;
    for (const KeyBinding& b : map.keys[static_cast<size_t>(which)]) {
        if (!names.empty())
            names += ", ";
        names += SDL_GetKeyName(b.key);
        if (b.numLockOff)
            names += " (NumLock off)";
    }
    return names;
}

// Setting a map assigns to this same object, so a reference kept from here shows the new map.
const KeyMap& ActiveKeyMap() {
    return Active;
}

void SetActiveKeyMap(const KeyMap& map) {
    Active = map;
}
