#include "platform/Quiet.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32) || defined(__EMSCRIPTEN__) || defined(__SANITIZE_ADDRESS__)
#define VX_NO_CAPTURE 1 // a sanitizer's report must reach the terminal
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_NO_CAPTURE 1
#endif
#endif

#ifndef VX_NO_CAPTURE
#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#endif

#include <atomic>
#include <mutex>

namespace {
std::atomic<int> Terminal{2};
#ifndef VX_NO_CAPTURE
std::recursive_mutex Turn; // recursive: a capture may run inside another on its thread
#endif
} // namespace

int StderrCapture::TerminalFd() {
    return Terminal.load();
}

StderrCapture::StderrCapture() {
#ifndef VX_NO_CAPTURE
    Turn.lock();
    turn_ = true;
    std::fflush(stderr);
    // A file in memory, so that a full or read-only /tmp cannot let the
    // chatter through; else a temporary file, else the chatter is dropped.
#if defined(__linux__) && defined(MFD_CLOEXEC)
    file_ = memfd_create("stderr", MFD_CLOEXEC);
#endif
    if (file_ < 0) {
        if (std::FILE* file = std::tmpfile()) {
            file_ = dup(fileno(file));
            std::fclose(file);
        } else {
            file_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
        }
    }
    saved_ = file_ < 0 ? -1 : dup(2);
    if (saved_ < 0 || dup2(file_, 2) < 0) {
        if (saved_ >= 0)
            close(saved_);
        if (file_ >= 0)
            close(file_);
        saved_ = file_ = -1;
        Finish();
        return;
    }
    Terminal.store(saved_);
#endif
}

StderrCapture::~StderrCapture() {
    Finish();
}

std::string StderrCapture::Finish() {
    std::string line;
#ifndef VX_NO_CAPTURE
    // No redirection is in force; `turn_` tells whether the lock is still held.
    if (saved_ < 0) {
        if (turn_)
            Turn.unlock();
        turn_ = false;
        return line;
    }
    std::fflush(stderr);
    dup2(saved_, 2);
    Terminal.store(2);
    close(saved_);
    saved_ = -1;
    char text[512];
    // Reads from offset 0, since the writes moved the shared file position.
    const ssize_t n = pread(file_, text, sizeof text - 1, 0);
    close(file_);
    file_ = -1;
    turn_ = false;
    Turn.unlock();
    if (n <= 0)
        return line;
    text[n] = '\0';
    const char* p = text;
    while (*p == '\n' || *p == '\r' || *p == ' ')
        ++p;
    while (*p && *p != '\n' && *p != '\r')
        line += *p++;
#endif
    return line;
}
