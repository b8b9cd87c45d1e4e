// The real game in its window, through its frame probe (VX_PROBE_FRAMES=N
// prints the steady clock as each of the first N frames is swapped, then the
// game closes). Runs on the DISPLAY given, or on an Xvfb of its own.
//
//   bench_window [--runs N] [--game PATH]   launch to first frame, N launches
//   bench_window --busy SECONDS [--game PATH]
//       a busy run (a virtual pad taps fire and steers all the time): the frame
//       intervals; the intervals between the paints' starts, which no
//       renderer can better (the timer's and the processors' lateness); the
//       memory the process holds (VmRSS, VmHWM); and the share of our
//       processors' time the host took for other guests over the run
//       (steal; above a few per cent, it is the host that shows)
//
// For the two-core figures: taskset -c 0,1 bench_window ...

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/HostSteal.h"

extern char** environ;

namespace {

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Spawns argv with stdout into a pipe; returns the pid and the pipe's read end.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int& out) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out = fds[0];
    return pid;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// VmRSS and VmHWM of a process, in MiB.
void ReadMemory(pid_t pid, double& rss, double& hwm) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            rss = std::max(rss, static_cast<double>(kb) / 1024);
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            hwm = std::max(hwm, static_cast<double>(kb) / 1024);
    }
    std::fclose(f);
}

// Fire held from the first frame; left and right in turn, a second each.
// Fire pressed every fourth frame and let go two frames later, as a player
// taps it (one volley a press: a held button fires once), while the ship
// sweeps left and right.
std::string BusyPad(long frames) {
    std::string script;
    for (long f = 1; f < frames; ++f) {
        char steps[64] = "";
        if (f % 4 == 1 || f % 4 == 3)
            std::snprintf(steps, sizeof steps, ";%ld a %d", f, f % 4 == 1 ? 1 : 0);
        script += steps;
        if (f >= 30 && (f - 30) % 30 == 0) {
            const bool left = (f - 30) % 60 == 0;
            std::snprintf(steps, sizeof steps, ";%ld %s 1;%ld %s 0", f, left ? "left" : "right", f,
                          left ? "right" : "left");
            script += steps;
        }
    }
    return script.empty() ? script : script.substr(1);
}

int BusyRun(const std::filesystem::path& game, double seconds) {
    const long frames = std::max(2L, static_cast<long>(seconds * 1000 / 33));
    // The pad's script travels in the environment, which holds 128 KiB a string.
    const std::string pad = BusyPad(frames);
    if (pad.size() > 120000) {
        std::fprintf(stderr, "bench_window: a busy run lasts at most 600 s\n");
        return 2;
    }
    const Jiffies before = OurProcessors();
    int fd = -1;
    const pid_t pid = Spawn({game.string()},
                            {"VX_PROBE_FRAMES=" + std::to_string(frames), "VX_TEST_GAMEPAD=" + pad,
                             "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"},
                            fd);
    if (pid <= 0)
        return 2;
    std::vector<long long> at, began;
    std::string pending;
    double rss = 0, hwm = 0;
    long long lastSample = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            pending.append(buf, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                long long t = 0, b = 0;
                if (std::sscanf(pending.c_str(), "frame %lld %lld", &t, &b) == 2) {
                    at.push_back(t);
                    began.push_back(b);
                }
                pending.erase(0, end + 1);
            }
        }
        if (Now() - lastSample > 500000000LL) {
            ReadMemory(pid, rss, hwm);
            lastSample = Now();
        }
    }
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    const double stolen = StolenPercent(before, OurProcessors());
    if (at.size() < 3) {
        std::fprintf(stderr, "bench_window: %s drew %zu frames (status %d)\n", game.c_str(),
                     at.size(), status);
        return 2;
    }
    // Sorted intervals between successive times, in ms.
    auto intervals = [](const std::vector<long long>& times) {
        std::vector<double> ms;
        for (size_t i = 1; i < times.size(); ++i)
            ms.push_back(static_cast<double>(times[i] - times[i - 1]) / 1e6);
        std::sort(ms.begin(), ms.end());
        return ms;
    };
    auto quantile = [](const std::vector<double>& ms, double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    // The first frame is drawn before the clock starts: its start is no tick.
    const std::vector<double> ms = intervals(at),
                              starts = intervals({began.begin() + 1, began.end()});
    char steal[32] = "";
    if (stolen >= 0)
        std::snprintf(steal, sizeof steal, "; host steal %.0f%%", stolen);
    std::printf("busy run of %zu frames: interval median %.1f ms, p99 %.1f ms, p99.9 %.1f ms, "
                "max %.1f ms; paints started at p99 %.1f ms, p99.9 %.1f ms; VmRSS up to %.0f MiB, "
                "VmHWM %.0f MiB%s\n",
                at.size(), quantile(ms, 0.5), quantile(ms, 0.99), quantile(ms, 0.999), ms.back(),
                quantile(starts, 0.99), quantile(starts, 0.999), rss, hwm, steal);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 10;
    double busy = 0;
    std::filesystem::path game =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "stgame_a";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--busy"))
            busy = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--game"))
            game = argv[i + 1];
    }
    pid_t xvfb = -1;
    if (!std::getenv("DISPLAY")) {
        int fd = -1;
        xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp", "-noreset"},
                     {}, fd);
        char number[16] = {};
        const ssize_t n = xvfb > 0 ? read(fd, number, sizeof number - 1) : -1;
        if (n <= 0) {
            std::fprintf(stderr, "bench_window: no DISPLAY and no Xvfb\n");
            return 2;
        }
        number[std::strcspn(number, "\n")] = 0;
        char display[24];
        std::snprintf(display, sizeof display, ":%s", number);
        setenv("DISPLAY", display, 1);
    }
    if (busy > 0) {
        const int result = BusyRun(game, busy);
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        return result;
    }
    std::vector<double> ms;
    for (int r = 0; r <= runs; ++r) {
        int fd = -1;
        const long long start = Now();
        const pid_t pid =
            Spawn({game.string()},
                  {"VX_PROBE_FRAMES=1", "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"}, fd);
        const std::string said = pid > 0 ? ReadAll(fd) : "";
        int status = 0;
        if (pid > 0)
            waitpid(pid, &status, 0);
        long long first = 0;
        if (std::sscanf(said.c_str(), "frame %lld", &first) != 1) {
            std::fprintf(stderr, "bench_window: %s printed no first frame (status %d)\n",
                         game.c_str(), status);
            return 2;
        }
        if (r > 0) // the first run warms the file cache
            ms.push_back(static_cast<double>(first - start) / 1e6);
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("launch to first frame over %d runs: best %.0f ms, median %.0f ms, worst %.0f ms\n",
                runs, ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
