// Whole runs of free objects. Most rows of the bullet and debris tables are
// parked in most frames; a run whose every record is parked bit for bit can be
// skipped, since running it would rewrite the same values and draw nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "game/World.h"

constexpr EnemyShot ParkedShot{ParkX, ParkY, 0};
constexpr DebrisParticle ParkedParticle{ParkX, ParkY, 0, 0, 0, 0};

template <typename Record>
constexpr Record ParkedRecord = ParkedShot;
template <>
constexpr DebrisParticle ParkedRecord<DebrisParticle> = ParkedParticle;

// N parked records, to compare whole runs against at once.
template <typename Record, std::size_t N>
constexpr std::array<Record, N> ParkedRun = [] {
    std::array<Record, N> run;
    run.fill(ParkedRecord<Record>);
    return run;
}();

// The N records from `first`, bit for bit.
template <typename Record, std::size_t N>
bool AllParked(const Record* first) {
    return std::memcmp(first, ParkedRun<Record, N>.data(), N * sizeof(Record)) == 0;
}

template <std::size_t N>
bool AllParked(const EnemyShot (&row)[N]) {
    return AllParked<EnemyShot, N>(row);
}
