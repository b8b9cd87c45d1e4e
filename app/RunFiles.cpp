#include "app/RunFiles.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/CommandLine.h"
#include "platform/FileRead.h"
#include "platform/Utf8Path.h"
#include "recording/InputFile.h"

namespace {

namespace fs = std::filesystem;

// Two names of one file: the same file on the disk, or, for names of files
// not made yet, the same place.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(Utf8Path(a), Utf8Path(b), ec))
        return true;
    auto place = [](const std::string& name, std::error_code& error) {
        const fs::path whole = fs::absolute(Utf8Path(name), error);
        return error ? whole : fs::weakly_canonical(whole, error);
    };
    std::error_code ecA, ecB;
    const fs::path placeA = place(a, ecA), placeB = place(b, ecB);
    return !ecA && !ecB && placeA == placeB;
}

// "1 0123456789abcdef": a frame's number and its digest, as the log writes it.
bool IsDigestLine(const std::string& line) {
    const size_t space = line.find(' ');
    return space > 0 && space != std::string::npos &&
           line.find_first_not_of("0123456789") == space && line.size() == space + 17 &&
           line.find_first_not_of("0123456789abcdef", space + 1) == std::string::npos;
}

// Whether the file may be replaced by this run's: missing, empty, a recording
// or a digest log. The reason otherwise.
bool Replaceable(const std::string& path, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(Utf8Path(path), ec);
    if (status.type() == fs::file_type::not_found)
        return true; // a new file (a folder missing on the way fails at its open)
    std::vector<uint8_t> start;
    if (!ReadFileStart(path, 80, start, why)) {
        why = "exists and " + why + ": it is left as it is";
        return false;
    }
    const std::string text(start.begin(), start.end());
    const std::string first = text.substr(0, text.find('\n'));
    if (text.empty() || first == RecordingMagic || IsDigestLine(first))
        return true;
    why = "exists and is neither a recording nor a digest log: it is left as it is (name a new "
          "file)";
    return false;
}

} // namespace

bool CheckRunOutputs(const ShellOptions& options, std::string& error) {
    struct Output {
        const char* option;
        const std::string& path;
    } outputs[] = {{"--record", options.record}, {"--frame-digests", options.frameDigests}};
    for (const Output& out : outputs) {
        if (out.path.empty())
            continue;
        std::string why;
        const bool replayed = !options.replay.empty() && SameFile(out.path, options.replay);
        if (replayed)
            why = "is the recording being replayed";
        if (replayed || !Replaceable(out.path, why)) {
            error = std::string(out.option) + ": " + out.path + ": " + why;
            return false;
        }
    }
    if (!options.record.empty() && !options.frameDigests.empty() &&
        SameFile(options.record, options.frameDigests)) {
        error = "--record and --frame-digests name the same file, " + options.record +
                ": each needs its own";
        return false;
    }
    return true;
}
