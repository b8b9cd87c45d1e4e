// Reading a whole data file into memory, safely: the open never blocks, only
// a regular file is read, and its size is capped before anything is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads `path` whole. False with the reason in words ("no such file", "is a
// folder", "is not a regular file (a FIFO)", "too large: 80 MB, at most 64 MB",
// "is empty") otherwise; the reason does not repeat the path.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& why, bool emptyIsFine = false);

// Up to the first `count` bytes of `path`, opened and checked as above (any
// size, an empty file fine).
bool ReadFileStart(const std::string& path, size_t count, std::vector<uint8_t>& bytes,
                   std::string& why);

// "N MB" (or "N kB", "N bytes") for a reason.
std::string SizeInWords(uint64_t bytes);
