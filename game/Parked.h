// Free objects. Most records of the bullet and debris tables are parked in most
// frames, and running a record that is parked bit for bit would rewrite the
// same values and draw nothing. So each table keeps, per enemy slot, which of
// its records were parked when last run; a pass runs only the others, in their
// usual order, and a frame costs what is in play rather than the table's size.
#pragma once

#include <bit>
#include <cstdint>

// Bit k set: the pass may skip record k, as it was parked (or free, or not
// flying: it had nothing to do) when last run, or the pass never runs it. Only
// the table's own code, which makes every write to it, sets bits; all clear is
// always safe.
template <int N>
struct ParkedSet {
    static constexpr int Words = (N + 63) / 64;
    uint64_t bits[Words];

    bool AllParked() const {
        for (int w = 0; w < Words; ++w)
            if (~bits[w] & WordMask(w))
                return false;
        return true;
    }
    // f(k) for each record k not known to be parked, in ascending order; f
    // returns whether k is parked after its run. Each word is written once,
    // after its records have run, so f must not touch this set itself.
    template <typename F>
    void RunUnparked(F f) {
        for (int w = 0; w < Words; ++w) {
            uint64_t parked = bits[w];
            for (uint64_t m = ~parked & WordMask(w); m != 0; m &= m - 1) {
                const int b = std::countr_zero(m);
                if (f(w * 64 + b))
                    parked |= uint64_t{1} << b;
                else
                    parked &= ~(uint64_t{1} << b);
            }
            bits[w] = parked;
        }
    }
    // The same for every record, known parked or not.
    template <typename F>
    void RunAll(F f) {
        for (int w = 0; w < Words; ++w) {
            uint64_t parked = 0;
            const int n = w < N / 64 ? 64 : N % 64;
            for (int b = 0; b < n; ++b)
                if (f(w * 64 + b))
                    parked |= uint64_t{1} << b;
            bits[w] = parked;
        }
    }
    void Note(int k, bool parked) {
        const uint64_t bit = uint64_t{1} << (k % 64);
        bits[k / 64] = parked ? bits[k / 64] | bit : bits[k / 64] & ~bit;
    }

private:
    static constexpr uint64_t WordMask(int w) {
        return w < N / 64 ? ~uint64_t{0} : (uint64_t{1} << (N % 64)) - 1;
    }
};
