#include "app/UserFolders.h"

#include "platform/Utf8Path.h"

#include <shlobj.h>

namespace {

// The game's folder in one of the Windows shell's, in UTF-8; the shell's is
// not checked to exist (a moved one may not yet): saving makes both.
std::string GameFolderIn(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path && *path)
        folder = Utf8Name(std::filesystem::path(path) / "VORTANIX");
    CoTaskMemFree(path);
    return folder;
}

} // namespace

std::string SettingsFolder() {
    return GameFolderIn(FOLDERID_RoamingAppData);
}

std::string ScreenshotFolder() {
    return GameFolderIn(FOLDERID_Pictures);
}
