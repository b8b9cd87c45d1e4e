#!/bin/sh
# stgame_trace as emcc built it, run by node: the golden tests run it as they
# run the native one. Node 18 and later fetch with a browser API that emcc's
# output mistakes for a browser's.
exec node --no-experimental-fetch "${VX_TRACE_JS:?VX_TRACE_JS names stgame_trace.js}" "$@"
