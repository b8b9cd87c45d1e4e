// Keeps what libraries print on stderr (libtiff warnings, ALSA probing) off
// the terminal while it lives; the game prints one line of its own per fault,
// and can fold what the library said into it. Captures on different threads
// take turns, since fd 2 is the process's: each sees only its own chatter.
#pragma once

#include <string>

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture; the first non-empty line the libraries wrote, if any.
    std::string Finish();

    // Where a line of ours goes while a capture runs: the terminal's stderr.
    static int TerminalFd();

private:
    // (unused where stderr is left alone: Windows, the browser, sanitizers)
    [[maybe_unused]] int saved_ = -1;
    [[maybe_unused]] int file_ = -1;
    [[maybe_unused]] bool turn_ = false; // holds the process's one capture
};
