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
    if (bytes >= 10ull << 20)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 10ull << 10)
        return std::to_string(bytes >> 10) + " kB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& why, bool emptyIsFine) {
    bytes.clear();
    // Non-blocking, so that a FIFO without a writer cannot hold the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        why = OpenError(path, errno);
        return false;
    }
    auto fail = [&](std::string reason) {
        close(fd);
        why = std::move(reason);
        bytes.clear();
        return false;
    };
    struct stat info;
    if (fstat(fd, &info) != 0)
        return fail(std::string("cannot open: ") + std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return fail("is a folder");
    if (!S_ISREG(info.st_mode))
        return fail("is not a regular file (" + KindOf(info.st_mode) + ")");
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes)
        return fail("too large: " + SizeInWords(size) + ", at most " + SizeInWords(maxBytes));
    if (size == 0) {
        if (!emptyIsFine)
            return fail("is empty");
        close(fd);
        return true;
    }
#ifdef F_GETFL
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    // One byte more than its size, to see a file that grows while it is read.
    bytes.resize(static_cast<size_t>(size) + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::string("cannot read: ") + std::strerror(errno));
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != size) {
        bytes.clear();
        why = "changed while it was read";
        return false;
    }
    bytes.resize(got);
    return true;
}
