/*
 * Runs the trace from the command line: options first, then the key events and their header, then
 * the optional PNG sink, and last the frames to standard output. Bad arguments, unusable input or
 * a sink that cannot start end with code 2 before any frame runs.
 */
#include <cstdio>
#include <memory>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/trace/PngSink.h"
#include "tools/trace/Trace.h"

int main(int argc, char** argv) {
    TraceOptions options;
    std::vector<KeyEvent> events;
    RecordingHeader header;
    std::string error;
    const bool parsed = ParseTraceArgs(argc, argv, options, error);
    // Answered before the input is opened, so --help works even beside an unreadable --input file.
    // It wins over --version.
    if (parsed && (options.help || options.version)) {
        std::fputs((options.help ? TraceUsageText() : TraceVersionText()).c_str(), stdout);
        return 0;
    }
    if (!parsed || (!options.input.empty() &&
                    (!LoadKeyEvents(options.input, events, error, &header) ||
                     !ApplyRecordingHeader(header, options.input, options, error)))) {
        std::fprintf(stderr, "stgame_trace: %s\n%s", error.c_str(), TraceUsageText().c_str());
        return 2;
    }
    std::unique_ptr<TraceFrameSink> sink;
    if (!options.png.empty()) {
        sink.reset(MakePngSink(options.png, error));
        if (!sink) {
            std::fprintf(stderr, "stgame_trace: --png: %s\n", error.c_str());
            return 2;
        }
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY); // "\n" line ends, the same bytes everywhere
#endif
    // Static because stdout uses this buffer until it is closed at exit, after main has returned.
    // setvbuf must come before the first output to the stream.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    RunTrace(options, events, stdout, sink.get());
    return 0;
}
