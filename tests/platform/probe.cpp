// A test-only preload for the windowed tests: LD_PRELOAD it into the real
// game, which holds no hook of its own. It watches each swapped frame and
// every start of a mixer channel, and may move the stage clock on, through
// the game's own symbols (read from the program's symbol table, so the
// program must not be stripped).
//   VX_PROBE_LOG=FILE   one line a frame, as the swap shows it:
//       frame F stage S x X y Y down L U R D SPACE latch SPACE shots N
//     one a key or focus event as the game takes it (SDL's timestamps):
//       event key|window WHAT MS
//     and one a channel started, with the sound written so far (bytes of
//     SDL_DISKAUDIOFILE, the disk audio driver's output, when set):
//       play F stage S channel C audio BYTES
//   VX_PROBE_STAGE="F:T F:T ...": once frame F is swapped, the stage clock
//     reads T, so the next frame plays T + 1.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "game/World.h"

namespace {

// The game's tables as World.h declares them: a change there fails this
// build, rather than reading the wrong bytes.
struct Symbols {
    decltype(World::FrameCount)* frame = nullptr;
    decltype(World::StageTime)* stage = nullptr;
    decltype(World::PlayerX)* x = nullptr;
    decltype(World::PlayerY)* y = nullptr;
    decltype(World::KeyDown)* down = nullptr;
    decltype(World::KeyLatch)* latch = nullptr;
    decltype(World::PlayerShots)* shots = nullptr;
};

uintptr_t LoadBias() {
    uintptr_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uintptr_t*>(out) = info->dlpi_addr;
            return 1; // the program comes first
        },
        &bias);
    return bias;
}

// The program's static symbols by name, from its .symtab.
std::map<std::string, uintptr_t> ProgramSymbols() {
    std::map<std::string, uintptr_t> found;
    std::ifstream in("/proc/self/exe", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < sizeof(Elf64_Ehdr))
        return found;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
    if (header->e_shoff == 0 ||
        header->e_shoff + header->e_shnum * sizeof(Elf64_Shdr) > file.size())
        return found;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
    const uintptr_t bias = LoadBias();
    for (int i = 0; i < header->e_shnum; ++i) {
        const Elf64_Shdr& table = sections[i];
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum)
            continue;
        const Elf64_Shdr& names = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > file.size() ||
            names.sh_offset + names.sh_size > file.size())
            continue;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.data() + table.sh_offset);
        for (size_t k = 0; k < table.sh_size / sizeof(Elf64_Sym); ++k)
            if (ELF64_ST_TYPE(symbols[k].st_info) == STT_OBJECT &&
                symbols[k].st_name < names.sh_size)
                found[file.data() + names.sh_offset + symbols[k].st_name] =
                    bias + symbols[k].st_value;
    }
    return found;
}

class Probe {
public:
    Probe() {
        const char* log = std::getenv("VX_PROBE_LOG");
        if (!log)
            return;
        log_ = std::fopen(log, "w");
        if (const char* audio = std::getenv("SDL_DISKAUDIOFILE"))
            audio_ = audio;
        if (const char* stage = std::getenv("VX_PROBE_STAGE")) {
            std::istringstream in(stage);
            long frame;
            char colon;
            float time;
            while (in >> frame >> colon >> time)
                jumps_[frame] = time;
        }
        const auto symbols = ProgramSymbols();
        auto find = [&](const char* name) {
            auto it = symbols.find(name);
            if (it == symbols.end())
                std::fprintf(stderr, "vx_probe: no symbol %s in the program\n", name);
            return it == symbols.end() ? uintptr_t{0} : it->second;
        };
        // The shell's world (app/Paint.cpp).
        auto* world = reinterpret_cast<World*>(find("TheWorld"));
        if (world)
            s_ = {&world->FrameCount, &world->StageTime, &world->PlayerX,    &world->PlayerY,
                  &world->KeyDown,    &world->KeyLatch,  &world->PlayerShots};
        ready_ = log_ && world;
    }

    // On the window thread, as the paint that ran a frame swaps it.
    void Swapped() {
        if (!ready_ || *s_.frame == lastFrame_)
            return;
        lastFrame_ = *s_.frame;
        int flying = 0;
        for (const ShotSlot& shot : *s_.shots)
            flying += shot.state > 0;
        const uint8_t* down = *s_.down;
        std::lock_guard<std::mutex> hold(lock_);
        std::fprintf(log_,
                     "frame %d stage %.0f x %.1f y %.1f down %d %d %d %d %d latch %d shots %d\n",
                     *s_.frame, static_cast<double>(*s_.stage), static_cast<double>(*s_.x),
                     static_cast<double>(*s_.y), down[37], down[38], down[39], down[40], down[32],
                     (*s_.latch)[32], flying);
        std::fflush(log_);
        auto jump = jumps_.find(*s_.frame);
        if (jump != jumps_.end())
            *s_.stage = jump->second;
    }

    void Took(const SDL_Event& e) {
        if (!ready_)
            return;
        const char* what = nullptr;
        char name[64] = "";
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            std::snprintf(name, sizeof name, "key %s%s %s", e.type == SDL_KEYDOWN ? "down" : "up",
                          e.key.repeat ? "-repeat" : "", SDL_GetKeyName(e.key.keysym.sym));
            what = name;
        } else if (e.type == SDL_WINDOWEVENT) {
            static const char* const events[] = {"none",         "shown",     "hidden", "exposed",
                                                 "moved",        "resized",   "size",   "minimized",
                                                 "maximized",    "restored",  "enter",  "leave",
                                                 "focus-gained", "focus-lost"};
            if (e.window.event < sizeof events / sizeof *events) {
                std::snprintf(name, sizeof name, "window %s", events[e.window.event]);
                what = name;
            }
        }
        if (!what)
            return;
        std::lock_guard<std::mutex> hold(lock_);
        std::fprintf(log_, "event %s %u\n", what, e.common.timestamp);
        std::fflush(log_);
    }

    // Inside the frame that asks the mixer to play.
    void Played(int channel) {
        if (!ready_)
            return;
        struct stat written {};
        const long long bytes =
            !audio_.empty() && stat(audio_.c_str(), &written) == 0 ? written.st_size : -1;
        std::lock_guard<std::mutex> hold(lock_);
        std::fprintf(log_, "play %d stage %.0f channel %d audio %lld\n", *s_.frame + 1,
                     static_cast<double>(*s_.stage), channel, bytes);
        std::fflush(log_);
    }

private:
    bool ready_ = false;
    FILE* log_ = nullptr;
    std::string audio_;
    Symbols s_;
    int32_t lastFrame_ = -1;
    std::map<long, float> jumps_;
    std::mutex lock_;
};

Probe& TheProbe() {
    static Probe probe;
    return probe;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void SDL_GL_SwapWindow(SDL_Window* window) {
    static auto next = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    next(window);
    TheProbe().Swapped();
}

int SDL_WaitEvent(SDL_Event* event) {
    static auto next = Next<int (*)(SDL_Event*)>("SDL_WaitEvent");
    const int got = next(event);
    if (got && event)
        TheProbe().Took(*event);
    return got;
}

// SDL_mixer 2.6's own function, which the game calls (not the timed one).
int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
    static auto next = Next<int (*)(int, Mix_Chunk*, int)>("Mix_PlayChannel");
    TheProbe().Played(channel);
    return next(channel, chunk, loops);
}
}
