#include "tools/trace/PngSink.h"

// The headless build: no renderer to draw frames with.
TraceFrameSink* MakePngSink(const std::string&, std::string& error) {
    error = "this build of stgame_trace has no renderer";
    return nullptr;
}
