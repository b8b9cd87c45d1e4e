#include "tools/trace/PngSink.h"

// No offscreen renderer here (it needs EGL, which only the Linux build has).
TraceFrameSink* MakePngSink(const std::string&, std::string& error) {
    error = "this build of stgame_trace cannot draw frames (the offscreen renderer is Linux only)";
    return nullptr;
}
