// Whole rows of free objects. Most rows of the bullet and debris tables are
// parked in most frames; a row whose every record is parked bit for bit can be
// skipped, since running it would rewrite the same values and draw nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "game/World.h"

constexpr EnemyShot ParkedShot{ParkX, ParkY, 0};
constexpr DebrisParticle ParkedParticle{ParkX, ParkY, 0, 0, 0, 0};

template <typename Record, std::size_t N>
bool AllParked(const Record (&row)[N], const Record& parked) {
    static const std::array<Record, N> reference = [&] {
        std::array<Record, N> r;
        r.fill(parked);
        return r;
    }();
    return std::memcmp(row, reference.data(), sizeof row) == 0;
}

inline bool AllParked(const EnemyShot (&row)[RingShotsPerSlot]) {
    return AllParked(row, ParkedShot);
}
inline bool AllParked(const EnemyShot (&row)[FanShotsPerSlot]) {
    return AllParked(row, ParkedShot);
}
inline bool AllParked(const DebrisParticle (&row)[DebrisPerSlot]) {
    return AllParked(row, ParkedParticle);
}
