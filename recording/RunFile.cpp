/*
 * Wraps a FileWriter so that failed writes and a failed close both end in Tell, whose flag limits
 * them to one message per Open.
 */
#include "recording/RunFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Utf8Path.h"

bool RunFile::Open(const char* option, const std::string& path, std::string& error) {
    option_ = option;
    std::error_code ec;
    // Must be asked before the writer opens; a lookup error counts as no old file instead of
    // throwing.
    existed_ = std::filesystem::exists(Utf8Path(path), ec);
    told_ = false;
    return file_.Open(path, error);
}

void RunFile::Line(const std::string& text) {
    if (!file_.Write(text) || !file_.Flush())
        Tell();
}

void RunFile::Tell() {
    if (told_)
        return;
    told_ = true;
    std::fprintf(stderr, "stgame: %s: %s; %s\n", option_, file_.Error().c_str(),
                 existed_ ? "the old file is left as it was" : "nothing is saved");
}

bool RunFile::Close() {
    std::string why;
    if (file_.Finish(why))
        return true;
    Tell();
    return false;
}
