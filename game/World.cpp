#include "game/World.h"

#include <new>

#include "game/Options.h"

namespace {

void Park(EnemyShot& shot) {
    shot = ParkedShot;
}

void Park(DebrisParticle& p) {
    p = ParkedParticle;
}

void Park(Whip& whip) {
    whip.active = 0;
    whip.age = 0;
    whip.originX = ParkX;
    whip.originY = ParkY;
    for (WhipSegment& s : whip.segments)
        s = WhipSegment{ParkX, ParkY, 0, 0, 0, 0, 0};
}

// Every record of a table, of any number of dimensions.
template <typename T, size_t N>
void Park(T (&table)[N]) {
    for (T& record : table)
        Park(record);
}

// What a reset leaves as it is. The other edition's whips are never run, but
// are kept all the same.
struct Kept {
    bool secondEdition;
    int32_t frameCount;
    float farScroll, nearScroll;
    uint8_t keyDown[256], keyLatch[256];
    struct Motion {
        float moveTime, heading;
    } motion[EnemyCount];
    uint32_t randState;
    Whip idleWhips[EnemyCount];

    explicit Kept(const World& w)
        : secondEdition(w.SecondEdition), frameCount(w.FrameCount), farScroll(w.FarScroll),
          nearScroll(w.NearScroll), randState(w.RandState) {
        std::memcpy(keyDown, w.KeyDown, sizeof keyDown);
        std::memcpy(keyLatch, w.KeyLatch, sizeof keyLatch);
        for (int e = 0; e < EnemyCount; ++e)
            motion[e] = {w.Enemies[e].moveTime, w.Enemies[e].heading};
        if (secondEdition)
            std::memcpy(idleWhips, w.OptionWhips, sizeof w.OptionWhips);
        else
            std::memcpy(idleWhips, w.ShipWhips, sizeof w.ShipWhips);
    }

    void RestoreTo(World& w) const {
        w.SecondEdition = secondEdition;
        w.FrameCount = frameCount;
        w.FarScroll = farScroll;
        w.NearScroll = nearScroll;
        std::memcpy(w.KeyDown, keyDown, sizeof keyDown);
        std::memcpy(w.KeyLatch, keyLatch, sizeof keyLatch);
        for (int e = 0; e < EnemyCount; ++e) {
            w.Enemies[e].moveTime = motion[e].moveTime;
            w.Enemies[e].heading = motion[e].heading;
        }
        w.RandState = randState;
        if (secondEdition)
            std::memcpy(w.OptionWhips, idleWhips, sizeof w.OptionWhips);
        else
            std::memcpy(w.ShipWhips, idleWhips, sizeof w.ShipWhips);
    }
};

} // namespace

// A fresh world, then the start values that are not zero, then what is kept.
// Every table not named here starts all zero, its parked set cleared with it.
void ResetGame(World& world) {
    const Kept kept(world);
    ZeroWorld(world);

    world.PlayerX = 300;
    world.PlayerY = PlayAreaHeight - 100 * 2;
    for (int k = 0; k < OptionCount; ++k) {
        world.OptionX[k] = world.PlayerX + OptionFormation[k].x;
        world.OptionY[k] = world.PlayerY + OptionFormation[k].y;
    }
    for (EnemySlot& enemy : world.Enemies) {
        enemy.x = ParkX;
        enemy.y = ParkY;
    }
    Park(world.Volleys);
    Park(world.FanShotsA);
    Park(world.FanShotsB);
    Park(world.RingShots);
    Park(world.TwinStreams);
    Park(world.EnemyWhips);
    Park(world.OptionWhips);
    Park(world.ShipWhips);
    Park(world.Debris);

    kept.RestoreTo(world);
}

void ForgetParked(World& world) {
    static_cast<ParkedSets&>(world) = ParkedSets{};
}

void ZeroWorld(World& world) {
    ::new (&world) World{};
}
