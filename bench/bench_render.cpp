// The real renderer on the heaviest frames: a busy recorded run of a whole
// stage of both editions, and a synthetic frame of 8,000 glow lines over
// large sprites. Each frame is replayed into GlRenderer offscreen and timed
// to glFinish. Prints the best, median and worst milliseconds per frame (the
// best is the figure least disturbed by other work on a shared machine), the
// median processor time of all threads, how many repeats had the
// rasterising threads run one after the other ("serial", telling on frames
// the rasteriser dominates: the kernel left two of them on one core while
// the other idled, or the host took a core away), and
// the share of our processors' time the host gave other guests ("steal"):
// on a virtual machine, figures taken with steal above a few per cent say
// more about the host than about the renderer.
//
//   bench_render [--frames N] [--repeat R] [--only TEXT] [--backdrop cpu|shader]
//                [--drawable WxH] [--sweep STRIDE] [--cairo-alone]
//
// --sweep times every STRIDE-th frame of both busy stages as it is drawn
// (R repeats, default 3, each frame's median kept) rather than the heaviest
// by draw count, and tells the worst frame of each edition with its number:
// the frames whose cost is not in their draw count show there. It also
// tells the frames whose backdrop the CPU did not composite (where the
// processor composite is on: the first of a stage, whose texels are still
// being read back, and any the composite cannot draw).
// --only times just the frames whose name holds TEXT (e.g. "a frame");
// --backdrop shader draws the one-pass backdrop through its shader even
// where the renderer would composite it on the CPU.
//
// For the two-core figure: taskset -c 0,1 bench_render (the rasteriser's
// threads as the game asks for them, four; LP_NUM_THREADS=2 for one a core)
// Counted instructions, one dump per frame:
//   LP_NUM_THREADS=0 valgrind --tool=callgrind --smc-check=all
//       --collect-atstart=no bench_render --frames 3 --repeat 1
// Where cairo is installed, the same frames drawn by its image backend (three
// strokes a glow line, texts left out) give the baseline, a third of the
// repeats, each between two of the renderer's; "x cairo" is its median over
// the renderer's. --cairo-alone times only cairo, its repeats one after
// another, to check that column against.

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/HostSteal.h"
#include "game/AssetTable.h"
#include "game/Frame.h"
#include "game/World.h"
#include "platform/GlRenderer.h"
#include "platform/ImageLoad.h"
#include "platform/Offscreen.h"
#include "platform/PlayArea.h"
#include "platform/RasteriserThreads.h"
#include "sound/SoundPlayer.h"
#include "tools/trace/CallLog.h"
#include "tools/trace/Trace.h"

#ifdef VX_BENCH_CAIRO
#include <cairo.h>
#endif
// Under callgrind (--collect-atstart=no) only the timed repeats are counted,
// and each frame's count is dumped under its name: a figure that other work on
// the machine cannot disturb.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

constexpr long StageFrames = 14300;
const std::filesystem::path Root = std::filesystem::path(__FILE__).parent_path().parent_path();

// A frame's drawing calls, kept to be replayed; `draws` weighs a glow line as
// its three strokes.
struct RecordedFrame {
    std::string name;
    std::vector<DrawCall> calls;
    size_t draws = 0;
};

RecordedFrame Recorded(std::string name, CallLog& log) {
    RecordedFrame frame{std::move(name), std::move(log.calls), 0};
    for (const DrawCall& c : frame.calls)
        frame.draws += c.kind == DrawCall::Glow ? 3 : 1;
    log.Clear();
    return frame;
}

void Replay(const RecordedFrame& f, RenderTarget& r) {
    for (const DrawCall& c : f.calls) {
        switch (c.kind) {
            case DrawCall::Bitmap:
                r.DrawBitmap(c.bitmap, c.dst, c.src);
                break;
            case DrawCall::Line:
                r.SetColor(c.color);
                r.DrawLine(c.a, c.b, c.width);
                break;
            case DrawCall::Ellipse:
                r.SetColor(c.color);
                r.FillEllipse(c.a, c.b.x, c.b.y);
                break;
            case DrawCall::Text:
                r.SetColor(c.color);
                r.SetTextAlignment(c.alignment);
                r.DrawText(c.text, c.dst);
                break;
            case DrawCall::Glow:
                r.GlowLine(c.rgb, c.a, c.b);
                break;
        }
    }
}

// A whole busy stage of one edition: each frame's drawing, as `rec` logged
// it, handed to `frameDrawn(n, rec)`, which clears the log.
template <typename FrameDrawn>
void PlayBusyStage(bool secondEdition, FrameDrawn frameDrawn) {
    std::vector<KeyEvent> events;
    std::string error;
    if (!LoadKeyEvents((Root / "tests/inputs/busy.txt").string(), events, error)) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        std::exit(2);
    }
    const auto world = std::make_unique<World>();
    world->SecondEdition = secondEdition;
    ResetGame(*world);
    CallLog rec;
    size_t next = 0;
    for (long n = 1; n <= StageFrames; ++n) {
        DeliverKeyEvents(*world, events, next, n);
        DrawFrame(*world, rec, rec);
        frameDrawn(n, rec);
    }
}

// The `keep` frames of a whole stage with the most drawing, per edition.
void RecordHeaviest(bool secondEdition, size_t keep, std::vector<RecordedFrame>& out) {
    std::vector<RecordedFrame> best;
    PlayBusyStage(secondEdition, [&](long n, CallLog& rec) {
        RecordedFrame frame =
            Recorded(std::string(secondEdition ? "b" : "a") + " frame " + std::to_string(n), rec);
        if (best.size() < keep || frame.draws > best.back().draws) {
            if (best.size() == keep)
                best.pop_back();
            best.push_back(std::move(frame));
            std::sort(best.begin(), best.end(), [](const RecordedFrame& x, const RecordedFrame& y) {
                return x.draws > y.draws;
            });
        }
    });
    out.insert(out.end(), best.begin(), best.end());
}

// 8,000 glow lines of every angle over two backdrop layers, the title picture
// and forty large sprites.
RecordedFrame Synthetic(bool pictures, bool lines) {
    CallLog rec;
    if (pictures) {
        rec.DrawBitmap(BitmapId::Background, RectF{0, -500, 600, 1036}, FarLayerSource);
        rec.DrawBitmap(BitmapId::Background, RectF{0, -300, 600, 1236}, NearLayerSource);
        for (int i = 0; i < 40; ++i) {
            const float x = static_cast<float>((i * 97) % 540),
                        y = static_cast<float>((i * 211) % 660);
            rec.DrawBitmap(
                BitmapId::SpriteSheet, RectF{x, y, x + 96, y + 96},
                RectF{static_cast<float>(i % 4) * 64, 0, static_cast<float>(i % 4) * 64 + 64, 64});
        }
    }
    uint32_t seed = 1;
    auto next = [&] { return (seed = seed * 214013u + 2531011u) >> 16 & 0x7FFF; };
    for (int i = 0; i < (lines ? 8000 : 0); ++i) {
        const float x = static_cast<float>(next() % 600), y = static_cast<float>(next() % 720);
        const float angle = static_cast<float>(next()) / 32768.0f * 6.2831853f;
        const float len = 6.0f + static_cast<float>(next() % 20);
        rec.GlowLine(i % 3 == 0   ? 0xFF4020
                     : i % 3 == 1 ? 0x20FF80
                                  : 0x202040,
                     PointF{x, y}, PointF{x + len * std::cos(angle), y + len * std::sin(angle)});
    }
    if (pictures)
        rec.DrawBitmap(BitmapId::Background, RectF{0, 0, 600, 768}, TitleSource);
    return Recorded(pictures && lines ? "synthetic"
                    : pictures        ? "  its pictures"
                                      : "  its lines",
                    rec);
}

// The shipped pictures where they exist, else stand-ins of the same size.
ImageFrame Picture(const AssetFile& file, int width, int height, bool opaque) {
    ImageFrame frame;
    std::string reason;
    const std::filesystem::path path = Root / "assets" / file.path;
    if (std::filesystem::exists(path)) {
        try {
            LoadImageFrame(path.string(), frame, reason);
            return frame;
        } catch (int) {
            std::fprintf(stderr, "bench_render: %s\n", reason.c_str());
        }
    }
    frame.width = width, frame.height = height;
    frame.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        const uint8_t a = opaque || i / 4 % 7 ? 255 : 128;
        frame.pixels[i] = static_cast<uint8_t>(i * 7 % a),
        frame.pixels[i + 1] = static_cast<uint8_t>(i / 13 % a);
        frame.pixels[i + 2] = static_cast<uint8_t>(i % a), frame.pixels[i + 3] = a;
    }
    return frame;
}

#ifdef VX_BENCH_CAIRO
// The game's drawing on a cairo image surface, for the baseline.
class CairoTarget final : public RenderTarget {
public:
    CairoTarget(const ImageFrame& background, const ImageFrame& sprites) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 720);
        cr_ = cairo_create(surface_);
        pictures_[0] = Make(sprites);
        pictures_[1] = Make(background);
    }
    ~CairoTarget() override {
        for (cairo_surface_t* p : pictures_)
            cairo_surface_destroy(p);
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // One whole frame, from a black surface to its pixels flushed.
    void DrawFrame(const RecordedFrame& f) {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_paint(cr_);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        Replay(f, *this);
        cairo_surface_flush(surface_);
    }

    void SetColor(const ColorF& c) override {
        cairo_set_source_rgba(cr_, std::min(c.r, 1.f), std::min(c.g, 1.f), std::min(c.b, 1.f), c.a);
    }
    void DrawBitmap(BitmapId id, const RectF& d, const RectF& s) override {
        cairo_pattern_t* brush = cairo_get_source(cr_);
        cairo_pattern_reference(brush);
        cairo_save(cr_);
        cairo_rectangle(cr_, d.left, d.top, d.right - d.left, d.bottom - d.top);
        cairo_clip(cr_);
        cairo_translate(cr_, d.left, d.top);
        cairo_scale(cr_, (d.right - d.left) / (s.right - s.left),
                    (d.bottom - d.top) / (s.bottom - s.top));
        cairo_set_source_surface(cr_, pictures_[static_cast<size_t>(id)], -s.left, -s.top);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);
        cairo_set_source(cr_, brush);
        cairo_pattern_destroy(brush);
    }
    void DrawLine(const PointF& f, const PointF& t, float w) override {
        cairo_set_line_width(cr_, w);
        cairo_move_to(cr_, f.x, f.y);
        cairo_line_to(cr_, t.x, t.y);
        cairo_stroke(cr_);
    }
    void FillEllipse(const PointF& c, float rx, float ry) override {
        cairo_save(cr_);
        cairo_translate(cr_, c.x, c.y);
        cairo_scale(cr_, rx, ry);
        cairo_arc(cr_, 0, 0, 1, 0, 6.2831853);
        cairo_restore(cr_);
        cairo_fill(cr_);
    }
    void SetTextAlignment(TextAlignment) override {}
    void DrawText(std::string_view, const RectF&) override {}

private:
    static cairo_surface_t* Make(const ImageFrame& f) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.width, f.height);
        cairo_surface_flush(s);
        uint8_t* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint8_t* p = &f.pixels[(static_cast<size_t>(y) * f.width + x) * 4];
                const uint32_t argb =
                    uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
                std::memcpy(data + y * stride + x * 4, &argb, 4);
            }
        cairo_surface_mark_dirty(s);
        return s;
    }
    cairo_surface_t* surface_;
    cairo_t* cr_;
    cairo_surface_t* pictures_[2];
};
#endif

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What the timed repeats of one frame took: wall time, sorted, and the
// processor time of all the process's threads (the rasteriser's included).
struct Timing {
    std::vector<double> ms;
    double cpuMedian = 0;
    // Repeats whose processor time stayed under 1.2 times their wall time:
    // the rasterising threads ran one after the other, not side by side.
    int oneAtATime = 0;
    // The share of our processors' time the host gave to other guests, in
    // per cent; negative where unknown.
    double stolen = -1;
};

// `between` runs after each repeat, outside the timed part.
template <typename Draw, typename Between>
void Time(int repeat, Timing& timing, Draw draw, const char* counted, Between between) {
    timing = Timing{};
    std::vector<double> cpu;
    const Jiffies before = OurProcessors();
    for (int r = 0; r <= repeat; ++r, between(r)) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuMs();
        if (counted && r > 0)
            CALLGRIND_TOGGLE_COLLECT;
        draw();
        if (counted && r > 0)
            CALLGRIND_TOGGLE_COLLECT;
        const double c = ProcessCpuMs() - cpuStart;
        const double t =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (r == 0) // the first run makes the text textures and warms the caches
            continue;
        timing.ms.push_back(t);
        cpu.push_back(c);
        timing.oneAtATime += c < 1.2 * t;
    }
    std::sort(timing.ms.begin(), timing.ms.end());
    std::sort(cpu.begin(), cpu.end());
    timing.cpuMedian = cpu[cpu.size() / 2];
    timing.stolen = StolenPercent(before, OurProcessors());
}

// One edition's busy stage, every `stride`-th frame timed as it is drawn.
struct Sweep {
    std::vector<std::pair<double, long>> medians; // ms, frame
    std::vector<long> shaderBackdrop;             // frames whose backdrop the CPU did not composite
};

template <typename DrawFrameOf, typename Composited>
Sweep SweepStage(bool secondEdition, long stride, int repeat, DrawFrameOf time,
                 Composited composited) {
    Sweep sweep;
    PlayBusyStage(secondEdition, [&](long n, CallLog& rec) {
        if (n % stride != 0) {
            rec.Clear();
            return;
        }
        const RecordedFrame frame = Recorded("", rec);
        sweep.medians.emplace_back(time(frame, repeat), n);
        if (!composited())
            sweep.shaderBackdrop.push_back(n);
    });
    return sweep;
}

void TellSweep(const char* edition, Sweep& sweep) {
    auto& m = sweep.medians;
    if (m.empty())
        return;
    std::sort(m.begin(), m.end());
    auto at = [&](double q) {
        return m[std::min(m.size() - 1, static_cast<size_t>(q * static_cast<double>(m.size())))]
            .first;
    };
    std::printf("%s: %zu frames timed, median %.2f ms, p90 %.2f, p99 %.2f, worst %.2f ms at frame "
                "%ld; next worst:",
                edition, m.size(), at(0.5), at(0.9), at(0.99), m.back().first, m.back().second);
    for (size_t i = 2; i <= 6 && i <= m.size(); ++i)
        std::printf(" %ld (%.2f)", m[m.size() - i].second, m[m.size() - i].first);
    std::printf("\n  backdrop through the shader in %zu of them", sweep.shaderBackdrop.size());
    for (size_t i = 0; i < sweep.shaderBackdrop.size() && i < 6; ++i)
        std::printf("%s%ld", i ? " " : ": ", sweep.shaderBackdrop[i]);
    std::printf("%s\n", sweep.shaderBackdrop.size() > 6 ? " ..." : "");
}

} // namespace

int main(int argc, char** argv) {
    ChooseSoftwareRasteriserThreads();
    size_t keep = 3;
    int repeat = 15;
    std::string only;
    bool shaderBackdrop = false;
    long sweep = 0;
    bool repeatGiven = false;
    bool cairoAlone = false;
    // --drawable WxH: a fullscreen or scaled window's drawable, the play
    // area fitted into it between bars, as the window presents it.
    int drawableWidth = 600, drawableHeight = 720;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cairo-alone")) {
            cairoAlone = true;
            continue;
        }
        if (i + 1 == argc)
            break;
        const char* option = argv[i];
        const char* value = argv[++i];
        if (!std::strcmp(option, "--drawable"))
            std::sscanf(value, "%dx%d", &drawableWidth, &drawableHeight);
        else if (!std::strcmp(option, "--frames"))
            keep = static_cast<size_t>(std::max(1, std::atoi(value)));
        else if (!std::strcmp(option, "--repeat"))
            repeat = std::max(1, std::atoi(value)), repeatGiven = true;
        else if (!std::strcmp(option, "--only"))
            only = value;
        else if (!std::strcmp(option, "--backdrop"))
            shaderBackdrop = !std::strcmp(value, "shader");
        else if (!std::strcmp(option, "--sweep"))
            sweep = std::max(1L, std::atol(value));
    }
    if (sweep > 0 && !repeatGiven)
        repeat = 3;
    std::vector<RecordedFrame> frames;
    frames.push_back(Synthetic(true, true));
    frames.push_back(Synthetic(true, false));
    frames.push_back(Synthetic(false, true));
    // A stage is recorded only when --only can pick one of its frames.
    auto wanted = [&](const std::string& prefix) {
        return only.empty() || prefix.find(only) != std::string::npos ||
               only.compare(0, prefix.size(), prefix) == 0;
    };
    if (sweep == 0 && wanted("a frame "))
        RecordHeaviest(false, keep, frames);
    if (sweep == 0 && wanted("b frame "))
        RecordHeaviest(true, keep, frames);

    std::string error;
    auto context = OffscreenContext::Create(drawableWidth, drawableHeight, error);
    const PlayArea area = FitPlayArea(drawableWidth, drawableHeight);
    std::unique_ptr<GlRenderer> renderer = context ? GlRenderer::Create(error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 2;
    }
    const ImageFrame background = Picture(BackgroundFile, BackgroundWidth, BackgroundHeight, true);
    const ImageFrame sprites = Picture(SpriteSheetFile, 512, 512, false);
    renderer->CreateBitmap(BitmapId::Background, background);
    renderer->CreateBitmap(BitmapId::SpriteSheet, sprites);
    if (shaderBackdrop)
        renderer->SetCpuBackdrop(false);
#ifdef VX_BENCH_CAIRO
    CairoTarget cairo(background, sprites);
#endif
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("%s, LP_NUM_THREADS=%s, drawable %dx%d, play area %dx%d\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                threads ? threads : "(all)", drawableWidth, drawableHeight, area.width,
                area.height);
    auto draw = [&](const RecordedFrame& f) {
        context->Bind();
        renderer->BeginDraw(area, drawableWidth, drawableHeight);
        renderer->Clear(ColorF{0, 0, 0, 1});
        Replay(f, *renderer);
        renderer->EndDraw();
        glFinish();
    };
    // As in the game, the backdrop's texels are read back over a stage's
    // first frames: none of them is timed.
    for (int warm = 0; warm < 8; ++warm)
        draw(frames.back());
    if (sweep > 0) {
        auto time = [&](const RecordedFrame& f, int repeats) {
            Timing timing;
            Time(
                repeats, timing, [&] { draw(f); }, nullptr, [](int) {});
            return timing.ms[timing.ms.size() / 2];
        };
        std::printf("every %ld%s frame of the busy stages, median of %d repeats\n", sweep,
                    sweep == 1 ? "st" : "th", repeat);
        for (bool second : {false, true}) {
            if (!wanted(second ? "b frame " : "a frame "))
                continue;
            Sweep s = SweepStage(second, sweep, repeat, time,
                                 [&] { return renderer->LastFrameStats().cpuBackdrop; });
            TellSweep(second ? "edition b" : "edition a", s);
        }
        return 0;
    }
#ifdef VX_BENCH_CAIRO
    if (cairoAlone) {
        std::printf("%-16s %9s %10s %9s\n", "frame", "best ms", "median ms", "worst ms");
        for (const RecordedFrame& f : frames) {
            if (f.name.find(only) == std::string::npos)
                continue;
            Timing timing;
            Time(
                repeat, timing, [&] { cairo.DrawFrame(f); }, nullptr, [](int) {});
            const std::vector<double>& ms = timing.ms;
            std::printf("%-16s %9.2f %10.2f %9.2f\n", f.name.c_str(), ms.front(), ms[ms.size() / 2],
                        ms.back());
        }
        return 0;
    }
#else
    (void)cairoAlone;
#endif
    std::printf("%-16s %6s %6s %6s %6s %7s %9s %10s %9s %8s %7s %6s %9s %7s\n", "frame", "glows",
                "bitmap", "other", "prims", "batches", "best ms", "median ms", "worst ms", "cpu ms",
                "serial", "steal", "cairo ms", "x cairo");
    for (const RecordedFrame& f : frames) {
        if (f.name.find(only) == std::string::npos)
            continue;
        // Cairo's repeats come between the renderer's, so that both are
        // timed over the same seconds: the host's speed drifts from one
        // second to the next, and a ratio of figures taken apart drifts with
        // it. Under callgrind only the renderer's count is wanted.
        std::vector<double> cairoMs;
        auto between = [&](int r) {
#ifdef VX_BENCH_CAIRO
            if (RUNNING_ON_VALGRIND || r % 3 != 1 || r > repeat)
                return;
            // The renderer's textures, buffers and code have pushed cairo's
            // out of the caches: three untimed frames bring it back to the
            // pace of a run of cairo alone (one or two left small frames up
            // to 15 % slow).
            for (int warm = 0; warm < 3; ++warm)
                cairo.DrawFrame(f);
            const auto start = std::chrono::steady_clock::now();
            cairo.DrawFrame(f);
            cairoMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            // Cairo's pictures and surface have pushed the renderer's out of
            // the caches: one untimed frame brings them back.
            draw(f);
#else
            (void)r;
#endif
        };
        Timing timing;
        Time(
            repeat, timing, [&] { draw(f); }, f.name.c_str(), between);
        const std::vector<double>& ms = timing.ms;
        CALLGRIND_DUMP_STATS_AT(f.name.c_str());
        std::sort(cairoMs.begin(), cairoMs.end());
        const double cairoMedian = cairoMs.empty() ? 0 : cairoMs[cairoMs.size() / 2];
        size_t kinds[5] = {};
        for (const DrawCall& c : f.calls)
            ++kinds[c.kind];
        const GlRenderer::FrameStats stats = renderer->LastFrameStats();
        char stolen[16] = "-";
        if (timing.stolen >= 0)
            std::snprintf(stolen, sizeof stolen, "%.0f%%", timing.stolen);
        char ratio[16] = "-";
        if (cairoMedian > 0)
            std::snprintf(ratio, sizeof ratio, "%.1f", cairoMedian / ms[ms.size() / 2]);
        std::printf(
            "%-16s %6zu %6zu %6zu %6zu %7zu %9.2f %10.2f %9.2f %8.2f %3d/%-3zu %6s %9.2f %7s\n",
            f.name.c_str(), kinds[DrawCall::Glow], kinds[DrawCall::Bitmap],
            kinds[DrawCall::Line] + kinds[DrawCall::Ellipse] + kinds[DrawCall::Text],
            stats.primitives, stats.batches, ms.front(), ms[ms.size() / 2], ms.back(),
            timing.cpuMedian, timing.oneAtATime, ms.size(), stolen, cairoMedian, ratio);
    }
    return 0;
}
