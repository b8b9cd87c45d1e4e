#include "app/DataFolder.h"

#include <SDL.h>

#include <filesystem>

#ifndef VX_DATA_FROM_PROGRAM
#error "build with VX_DATA_FROM_PROGRAM, the installed data folder relative to the programs"
#endif

bool IsDataFolder(const std::string& folder) {
    const std::filesystem::path base = folder.empty() ? "." : folder;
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
        const std::filesystem::path program(base);
        SDL_free(base);
        candidates.push_back(program.string());
        candidates.push_back((program / VX_DATA_FROM_PROGRAM).lexically_normal().string());
    }
    return candidates;
}
