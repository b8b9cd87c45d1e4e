// Launch to first frame: starts stgame_a (beside this program) again and
// again with VX_PROBE_FIRST_FRAME=1, which prints the steady clock at its first
// swapped frame and closes; the time from the spawn to that print is the
// figure. Runs on the DISPLAY given, or on an Xvfb of its own.
//
//   bench_startup [--runs N] [--game PATH]
//
// For the two-core figure: taskset -c 0,1 bench_startup

#include <fcntl.h>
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

} // namespace

int main(int argc, char** argv) {
    int runs = 10;
    std::filesystem::path game =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "stgame_a";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--game"))
            game = argv[i + 1];
    }
    pid_t xvfb = -1;
    if (!std::getenv("DISPLAY")) {
        int fd = -1;
        xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp"},
                     {}, fd);
        char number[16] = {};
        const ssize_t n = xvfb > 0 ? read(fd, number, sizeof number - 1) : -1;
        if (n <= 0) {
            std::fprintf(stderr, "bench_startup: no DISPLAY and no Xvfb\n");
            return 2;
        }
        number[std::strcspn(number, "\n")] = 0;
        char display[24];
        std::snprintf(display, sizeof display, ":%s", number);
        setenv("DISPLAY", display, 1);
    }
    std::vector<double> ms;
    for (int r = 0; r <= runs; ++r) {
        int fd = -1;
        const long long start = Now();
        const pid_t pid = Spawn({game.string()},
                                {"VX_PROBE_FIRST_FRAME=1", "LIBGL_ALWAYS_SOFTWARE=1",
                                 "SDL_AUDIODRIVER=dummy"},
                                fd);
        const std::string said = pid > 0 ? ReadAll(fd) : "";
        int status = 0;
        if (pid > 0)
            waitpid(pid, &status, 0);
        long long first = 0;
        if (std::sscanf(said.c_str(), "first frame %lld", &first) != 1) {
            std::fprintf(stderr, "bench_startup: %s printed no first frame (status %d)\n",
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
