/*
 * Finds the folder to read the game's files from by testing candidates in order for the two
 * subfolders it must hold.
 */
#include "app/DataFolder.h"

#include "platform/Utf8Path.h"

#include <SDL.h>

#include <filesystem>

#ifndef VX_DATA_FROM_PROGRAM
#error "build with VX_DATA_FROM_PROGRAM, the installed data folder relative to the programs"
#endif

bool IsDataFolder(const std::string& folder) {
    const std::filesystem::path base = Utf8Path(folder.empty() ? "." : folder);
    // With an error code, a missing or unreadable path counts as no folder instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(base / "images", ec) &&
           std::filesystem::is_directory(base / "sound", ec);
}

std::string ChooseDataFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates)
        if (IsDataFolder(folder))
            return folder;
    return "";
}

std::vector<std::string> DataFolderCandidates() {
    std::vector<std::string> candidates{""};
    // Ends with the separator; null when the platform cannot tell.
    if (char* base = SDL_GetBasePath()) {
        const std::filesystem::path program = Utf8Path(base);
        SDL_free(base);
        candidates.push_back(Utf8Name(program));
        // lexically_normal resolves ".." in the text alone, without touching the disk: "/opt/bin/"
        // joined with "../share" becomes "/opt/share".
        candidates.push_back(Utf8Name((program / VX_DATA_FROM_PROGRAM).lexically_normal()));
    }
    return candidates;
}
