/*
 * Checks how the entries of a [keys] section become a key map, and how that map then turns SDL key
 * presses into the virtual-key codes the game reads. MakeKeyMap builds a map from one string per
 * game key and reports trouble in a single line. SetActiveKeyMap puts a map in force for
 * VirtualKeyOf, while MappedKey and KeyNames are asked about a map directly. The active map is
 * shared by the whole program, so a test that changes it must put the default back.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/KeyMap.h"
#include "app/WindowProc.h"
#include "game/Keys.h"

namespace {

SDL_Keysym Sym(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Keysym sym{};
    sym.sym = key;
    sym.mod = mod;
    return sym;
}

struct Restore {
    ~Restore() { SetActiveKeyMap(DefaultKeyMap()); }
};

} // namespace

// What a [keys] section makes of the keyboard: the keys it names play the game
// keys, the defaults it gave away play nothing, the others stay as they were.
TEST(KeyMap, NamedKeysPlayTheGameKeysTheyStandFor) {
    struct Press {
        SDL_Keycode key;
        Uint16 mod;
        int vk;
    };
    struct Case {
        std::array<std::string, GameKeyCount> entries;
        std::vector<Press> presses;
    };
    // Entries go by position: 0 is left, 1 is up and 4 is fire, which plays VkSpace. An empty
    // entry keeps that key's default. An expected code of 0 means the press plays nothing, as for
    // keypad 4 with NumLock on under the defaults.
    const Case cases[] = {
        {{},
         {{SDLK_LEFT, 0, VkLeft},
          {SDLK_KP_4, 0, VkLeft},
          {SDLK_KP_4, KMOD_NUM, 0},
          {SDLK_SPACE, 0, VkSpace},
          {SDLK_a, 0, 'A'}}},
        // Left-handed: WASD and Z, the arrows and the space bar given away.
        {{"A", "w", "D", "S", "Z"},
         {{SDLK_a, 0, VkLeft},
          {SDLK_w, 0, VkUp},
          {SDLK_z, 0, VkSpace},
          {SDLK_LEFT, 0, 0},
          {SDLK_KP_4, 0, 0},
          {SDLK_SPACE, 0, 0},
          {SDLK_q, 0, 'Q'},
          {SDLK_RETURN, 0, VkReturn}}},
        // Several keys for one, names in any case, the rest at their defaults.
        {{"", "", "", "", "space, Right Ctrl, keypad 0"},
         {{SDLK_SPACE, 0, VkSpace},
          {SDLK_RCTRL, 0, VkSpace},
          {SDLK_KP_0, KMOD_NUM, VkSpace},
          {SDLK_LEFT, 0, VkLeft}}},
    };
    Restore restore;
    for (const Case& c : cases) {
        std::string why;
        SetActiveKeyMap(MakeKeyMap(c.entries, why));
        EXPECT_EQ(why, "");
        for (const Press& p : c.presses)
            EXPECT_EQ(VirtualKeyOf(Sym(p.key, p.mod)), p.vk)
                << SDL_GetKeyName(p.key) << " with [keys] " << c.entries[0] << "|" << c.entries[4];
    }
}

TEST(KeyMap, ABadEntryGivesTheDefaultsAndOneLine) {
    struct Case {
        std::array<std::string, GameKeyCount> entries;
        const char* why;
    };
    const Case cases[] = {
        {{"Lefty"}, "left: no key is called \"Lefty\""},
        {{"", "", "", "", "A,"}, "fire: no key is called \"\""},
        {{"", "", "", "", "M"}, "fire: M is taken by the game's own keys"},
        {{"", "", "", "", "F12"}, "fire: F12 is taken by the game's own keys"},
        {{"", "", "", "", "Escape"}, "fire: Escape is taken by the game's own keys"},
        {{"A", "", "", "", "a"}, "A is named for both left and fire"},
        {{"Lefty", "Uppy"}, "left: no key is called \"Lefty\" (and 1 more)"},
    };
    // One bad entry discards the good ones too. With "A" for left and "a" for fire, A stays
    // unmapped and the arrow and space bar keep their jobs. MappedKey answers -1 for a key the map
    // says nothing about, and VirtualKeyOf then translates it as an ordinary key, giving 'A' in
    // the test above.
    for (const Case& c : cases) {
        std::string why;
        const KeyMap map = MakeKeyMap(c.entries, why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(MappedKey(map, Sym(SDLK_LEFT)), VkLeft) << c.why;
        EXPECT_EQ(MappedKey(map, Sym(SDLK_SPACE)), VkSpace) << c.why;
        EXPECT_EQ(MappedKey(map, Sym(SDLK_a)), -1) << c.why;
    }
}

TEST(KeyMap, TheHelpNamesTheKeysInForce) {
    std::string why;
    const KeyMap map = MakeKeyMap({"", "", "", "", "Z, Return"}, why);
    EXPECT_EQ(KeyNames(map, 0), "Left, Keypad 4 (NumLock off)");
    EXPECT_EQ(KeyNames(map, 4), "Z, Return");
}
