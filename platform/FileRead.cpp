/*
 * Reads files through one shared path: OpenRegular opens the file and vets what it opened, then
 * ReadUpTo fills a buffer the caller has already sized. ReadWholeFile adds a size cap and a check
 * that the length held while reading, while ReadFileStart takes whatever the first bytes are.
 * Failures come back as short phrases without the path, and the descriptor is closed on every way
 * out.
 */
#include "platform/FileRead.h"
#include "platform/OpenFlags.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string OpenError(const std::string& path, int error) {
    switch (error) {
        case ENOENT: {
#ifdef S_ISLNK
            struct stat link;
            // Opening follows links, so ENOENT may concern the link's target; lstat looks at the
            // link itself and tells the two cases apart.
            if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                return "is a link to a file that does not exist";
#else
            (void)path; // no links to tell apart here
#endif
            return "no such file";
        }
        case ENOTDIR:
            return "no such file (a part of its path is not a folder)";
        case EACCES:
        case EPERM:
            return "no permission to read it";
#ifdef ELOOP
        case ELOOP:
            return "is a link that loops back on itself";
#endif
        case EISDIR:
            return "is a folder";
        default:
            return std::string("cannot open: ") + std::strerror(error);
    }
}

std::string KindOf(mode_t mode) {
    if (S_ISCHR(mode))
        return "a device";
#ifdef S_ISBLK
    if (S_ISBLK(mode))
        return "a device";
#endif
#ifdef S_ISFIFO
    if (S_ISFIFO(mode))
        return "a FIFO";
#endif
#ifdef S_ISSOCK
    if (S_ISSOCK(mode))
        return "a socket";
#endif
    return "not a plain file";
}

} // namespace

std::string SizeInWords(uint64_t bytes) {
    // Each unit starts at ten of it, so the fraction the shift drops stays under a tenth: 9 MB
    // prints as "9216 kB", 10 MB as "10 MB".
    if (bytes >= 10ull << 20)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 10ull << 10)
        return std::to_string(bytes >> 10) + " kB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

namespace {

// Opens `path` to read without blocking, a regular file only; its size in
// `size`. -1 with the reason otherwise.
int OpenRegular(const std::string& path, uint64_t& size, std::string& why) {
    // Non-blocking, so that a FIFO without a writer cannot hold the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        why = OpenError(path, errno);
        return -1;
    }
    struct stat info;
    // Asks the open descriptor, not the path, so the file checked is the one read even if the name
    // is replaced meanwhile.
    if (fstat(fd, &info) != 0)
        why = std::string("cannot open: ") + std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        why = "is a folder";
    else if (!S_ISREG(info.st_mode))
        why = "is not a regular file (" + KindOf(info.st_mode) + ")";
    else {
#ifdef F_GETFL
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
        size = static_cast<uint64_t>(info.st_size);
        return fd;
    }
    // Every refusal above ends here with `why` set and `size` left as the caller had it.
    close(fd);
    return -1;
}

// Reads up to `bytes.size()` bytes; false with the reason on an error.
bool ReadUpTo(int fd, std::vector<uint8_t>& bytes, size_t& got, std::string& why) {
    got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        // A signal that interrupts the read is no failure; the same stretch is asked for again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        // A read may return less than asked, so the loop goes on until the buffer is full or a
        // read gives 0, the end of the file.
        got += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& why, bool emptyIsFine) {
    bytes.clear();
    uint64_t size = 0;
    const int fd = OpenRegular(path, size, why);
    if (fd < 0)
        return false;
    auto fail = [&](std::string reason) {
        close(fd);
        why = std::move(reason);
        bytes.clear();
        return false;
    };
    // Checked before the resize below, so an oversized file never costs its size in memory.
    if (size > maxBytes)
        return fail("too large: " + SizeInWords(size) + ", at most " + SizeInWords(maxBytes));
    if (size == 0) {
        if (!emptyIsFine)
            return fail("is empty");
        close(fd);
        return true;
    }
    // One byte more than its size, to see a file that grows while it is read.
    bytes.resize(static_cast<size_t>(size) + 1);
    size_t got = 0;
    std::string readWhy;
    if (!ReadUpTo(fd, bytes, got, readWhy))
        return fail(readWhy);
    close(fd);
    // With a size of 100 the buffer holds 101: a file that grew gives 101, one cut short gives
    // fewer, and both are refused.
    if (got != size) {
        bytes.clear();
        why = "changed while it was read";
        return false;
    }
    bytes.resize(got);
    return true;
}

bool ReadFileStart(const std::string& path, size_t count, std::vector<uint8_t>& bytes,
                   std::string& why) {
    bytes.assign(count, 0);
    uint64_t size = 0;
    const int fd = OpenRegular(path, size, why);
    size_t got = 0;
    // When the open fails ReadUpTo is skipped, so `why` keeps the reason from OpenRegular.
    const bool ok = fd >= 0 && ReadUpTo(fd, bytes, got, why);
    if (fd >= 0)
        close(fd);
    // A file shorter than `count` leaves just its own bytes, without the zeros of the assign.
    bytes.resize(ok ? got : 0);
    return ok;
}
