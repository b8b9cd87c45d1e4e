// The files a run writes (--record, --frame-digests), checked before anything
// is touched: each names a new file, or one that is itself a recording or a
// digest log (which a run that started may replace); never a file of another
// kind (a picture of the game, say), the recording being replayed, or the
// file the other option names.
#pragma once

#include <string>

struct ShellOptions;

// False with the one line that says why ("--record FILE: ...").
bool CheckRunOutputs(const ShellOptions& options, std::string& error);
