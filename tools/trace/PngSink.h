// stgame_trace --png: the renderer that draws the written frames to files.
#pragma once

#include <string>

#include "tools/trace/Trace.h"

// Null with the reason in `error` when it cannot start. PngSink.cpp draws with
// the platform layer; NoPng.cpp is the headless build's, which always fails.
TraceFrameSink* MakePngSink(const std::string& folder, std::string& error);
