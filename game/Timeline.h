// The stage clock: the music's place in it, and the three ending texts at its end.
#pragma once

#include <cstdint>
#include <string_view>

struct World;

constexpr int EndingTextCount = 3;
extern const std::string_view EndingTexts[EndingTextCount]; // UTF-8, lines split by '\n'

// Where each piece of music would be as the world's next frame runs, had
// every frame so far been heard: how many frames ago its latest cue came (at
// least 1: a cue due on the next frame plays itself). Pieces overlap across
// the stage's wrap. Returns how many have started; the rest of `out` is left.
struct MusicPlace {
    std::string_view sound;
    uint32_t framesIn;
};
constexpr int MusicPieces = 3;
int MusicAt(const World& world, MusicPlace (&out)[MusicPieces]);
