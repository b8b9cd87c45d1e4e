// Writes every text the game draws, plus printable ASCII for any short
// notice, so the shipped font can be cut down to the glyphs it needs.
#include "game/Timeline.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.txt\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (char c = ' '; c <= '~'; ++c)
        std::fputc(c, out);
    for (std::string_view text : EndingTexts)
        std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
