/*
 * Gathers bytes in memory, passes them to a temporary file and puts that in place of the target by
 * a rename as the last step. Calls run Open, Write as often as needed, then Finish; Flush may come
 * between. An fd_ of 0 or more marks a temporary file still to be finished or discarded, and a
 * non-empty error_ stops further writing and bars the rename.
 */
#include "platform/FileWrite.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/FileRead.h"
#include "platform/OpenFlags.h"
#include "platform/Utf8Path.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#define VX_PID _getpid()
#else
#include <unistd.h>
#define VX_PID getpid()
#endif

namespace {

int OpenNew(const std::string& path) {
#ifdef _WIN32
    return _wopen(Utf8Path(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
#else
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
#endif
}

long WriteSome(int fd, const char* data, size_t size) {
#ifdef _WIN32
    // _write counts in unsigned, so one call takes at most 1 GiB; the loop in Flush sends the
    // rest.
    return _write(fd, data, static_cast<unsigned>(size > (1u << 30) ? 1u << 30 : size));
#else
    return static_cast<long>(write(fd, data, size));
#endif
}

bool Sync(int fd) {
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return fsync(fd) == 0;
#endif
}

int Close(int fd) {
#ifdef _WIN32
    return _close(fd);
#else
    return close(fd);
#endif
}

} // namespace

FileWriter::~FileWriter() {
    Discard();
}

bool FileWriter::Open(const std::string& path, std::string& why) {
    // Opening again drops an unfinished file first, before its name in temporary_ is overwritten.
    Discard();
    path_ = path;
    // Being beside the target keeps the rename within one folder, and the process id keeps two
    // running games off each other's file.
    temporary_ = path + ".tmp" + std::to_string(VX_PID);
    error_.clear();
    fd_ = OpenNew(temporary_);
    if (fd_ < 0) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void FileWriter::Fail(const char* what, int error) {
    // Only the first failure is kept, so a close that fails after a failed write does not hide the
    // cause.
    if (error_.empty())
        error_ = std::string("cannot ") + what + " " + path_ + ": " + std::strerror(error);
}

bool FileWriter::Write(const void* data, size_t size) {
    if (fd_ < 0 || !error_.empty())
        return false;
    buffer_.append(static_cast<const char*>(data), size);
    return true;
}

bool FileWriter::Flush() {
    if (fd_ < 0 || !error_.empty())
        return false;
    size_t done = 0;
    while (done < buffer_.size()) {
        const long n = WriteSome(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk instead
            // of being tried forever.
            Fail("write", n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
}

bool FileWriter::Finish(std::string& why) {
    if (fd_ < 0) {
        why = error_.empty() ? "cannot write " + path_ + ": it was never opened" : error_;
        return false;
    }
    // A failed Flush has already recorded its error, so the sync is skipped, but the close below
    // still runs.
    if (Flush() && !Sync(fd_))
        Fail("write", errno);
    if (Close(fd_) != 0)
        Fail("write", errno);
    // Cleared even when the close failed, so that Discard, run by the destructor, does not close
    // the descriptor twice.
    fd_ = -1;
    if (error_.empty()) {
        std::error_code ec;
        // Comes after the sync and the close, so the name only ever passes to a file whose bytes
        // were accepted by both.
        std::filesystem::rename(Utf8Path(temporary_), Utf8Path(path_), ec);
        if (ec)
            error_ = "cannot replace " + path_ + ": " + ec.message();
    }
    if (!error_.empty()) {
        why = error_;
        std::error_code ignored;
        std::filesystem::remove(Utf8Path(temporary_), ignored);
        return false;
    }
    temporary_.clear();
    return true;
}

void FileWriter::Discard() {
    // After Finish there is no descriptor, so the destructor stops here and leaves the renamed
    // file alone.
    if (fd_ < 0)
        return;
    Close(fd_);
    fd_ = -1;
    buffer_.clear();
    std::error_code ignored;
    std::filesystem::remove(Utf8Path(temporary_), ignored);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& why) {
    FileWriter out;
    if (!out.Open(path, why))
        return false;
    // The result can go unchecked: Flush below returns false if an error was recorded.
    out.Write(bytes);
    // Read back before the rename: what the disk holds is what was meant.
    std::vector<uint8_t> back;
    std::string readWhy;
    // Flush must come first, or the bytes would still be in the buffer. The intended length serves
    // as the cap, empty content is allowed, and the lengths are compared before memcmp so it stays
    // within both buffers.
    if (!out.Flush() || !ReadWholeFile(out.Temporary(), bytes.size(), back, readWhy, true) ||
        back.size() != bytes.size() || std::memcmp(back.data(), bytes.data(), bytes.size()) != 0) {
        why = !out.Error().empty() ? out.Error()
                                   : "cannot write " + path + ": the file reads back otherwise" +
                                         (readWhy.empty() ? "" : " (" + readWhy + ")");
        // Returning without Finish leaves the temporary file to the destructor, which removes it.
        return false;
    }
    return out.Finish(why);
}
