// The game's data files as the build needs them (cmake/AssetFiles.cmake runs
// this at configure time): a line per file of the table the game loads from,
// in its order, "picture images/back01.png background" or "sound PATH NAME".
#include <cstdio>

#include "game/AssetTable.h"

int main() {
    for (const AssetFile& file : AssetFiles)
        std::printf("%s %s %s\n", file.kind == AssetKind::Picture ? "picture" : "sound", file.path,
                    file.name);
    return 0;
}
