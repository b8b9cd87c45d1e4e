// One-off check, not part of the tests: FloatToText against std::to_chars on
// every one of the 2^32 float bit patterns. Takes a few minutes on 6 threads.
//   float_text_check [threads]

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "recording/FloatText.h"

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 6;
    std::atomic<uint64_t> differ{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Each worker strides by the thread count from its own index, so no pattern is done
            // twice: with 6 threads, worker 1 takes 1, 7, 13 and so on. The counter has 64 bits
            // because a 32-bit one would wrap before reaching 2^32 and never end.
            for (uint64_t b = t; b < (1ull << 32); b += threads) {
                const uint32_t bits = static_cast<uint32_t>(b);
                float v;
                // Copies the bits unchanged; a cast would convert the number's value instead.
                std::memcpy(&v, &bits, sizeof v);
                char want[64], got[FloatTextMax];
                char* wantEnd = std::to_chars(want, want + sizeof want, v).ptr;
                char* gotEnd = FloatToText(got, v);
                // Lengths are compared first, so memcmp reads only characters that both calls
                // wrote.
                if (wantEnd - want != gotEnd - got ||
                    std::memcmp(want, got, static_cast<size_t>(gotEnd - got)) != 0) {
                    // Counts each mismatch but prints only the first 20, across all threads
                    // together.
                    if (differ++ < 20)
                        std::printf("%08x: to_chars '%.*s', FloatToText '%.*s'\n", bits,
                                    static_cast<int>(wantEnd - want), want,
                                    static_cast<int>(gotEnd - got), got);
                }
            }
        });
    // The total is final only once the workers have ended.
    for (auto& w : workers)
        w.join();
    std::printf("%llu float bit patterns, %llu differ\n", 1ull << 32,
                static_cast<unsigned long long>(differ.load()));
    return differ == 0 ? 0 : 1;
}
