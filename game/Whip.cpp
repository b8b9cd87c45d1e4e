/*
 * Runs whips, chains of 21 segments launched one per frame from a fixed origin, which curl round
 * and then chase an aim point. RunWhips arms the idle slots, then RunSlot ages each whip, launches
 * the segment whose number equals the age, and moves, draws and bounds-tests those in flight. The
 * age also decides whether a segment steers or flies on. A whip goes idle once its last segment is
 * out, or when the hook idles it.
 */
#include "game/Whip.h"

#include <cmath>

namespace {

constexpr float RetiredX = -1550.0f; // not ParkX: retired segments have their own spot
constexpr uint32_t LastSegment = WhipSegments - 1;

bool Out(const WhipParams& p, float x, float y) {
    return x > p.maxX || x < p.minX || y > p.maxY || y < p.minY;
}

void Move(const World& world, WhipSegment& s, const WhipParams& p, int slot, float speedX,
          float speedY) {
    // Aimed afresh on every move, so a segment keeps homing even after its bend has stopped
    // changing.
    s.aim = WhipAim(s.x, s.y, p.aimPoint(world, slot));
    const float heading = s.bend + s.aim;
    s.vx = static_cast<float>(std::cos(static_cast<double>(heading))) * speedX;
    s.vy = static_cast<float>(std::sin(static_cast<double>(heading))) * speedY;
    s.x += s.vx;
    s.y += s.vy;
}

void RunSlot(World& world, RenderTarget& target, const WhipParams& p, Whip& w,
             ParkedSet<WhipSegments>& parked, int slot) {
    if (w.active == 1)
        w.age += 1; // WhipArmed wraps to 0: the first running frame
    if (w.active == 1 && w.age == 0) {
        const PointF from = p.emitter(world, slot);
        w.originX = from.x;
        w.originY = from.y + 30;
        // Segments still flying from the last cycle are pulled back too; numbered above the age,
        // they match neither move below and wait here for their launch.
        for (WhipSegment& s : w.segments) {
            s.x = w.originX + 1;
            s.y = w.originY + 1;
        }
    }
    if (w.active == 1 && w.age <= LastSegment) {
        WhipSegment& s = w.segments[w.age];
        s.x = w.originX + 1;
        s.y = w.originY + 1;
        s.bend = Pi;
        s.aim = WhipAim(s.x, s.y, p.aimPoint(world, slot));
        s.vx = 0;
        s.vy = 0;
        s.state = 1;
        parked.Note(static_cast<int>(w.age), false);
    }

    // Whether segment k is not flying after its run. Only the launch above
    // puts a segment in flight.
    auto run = [&](int index) {
        const uint32_t k = static_cast<uint32_t>(index);
        WhipSegment& s = w.segments[k];
        if (s.state != 1)
            return true;
        // age is re-read per segment: the hook or a retirement may idle the
        // whip mid-loop, and the later segments then fly on.
        if (k <= w.age && w.age <= k + LastSegment) {
            // Segment 5 steers at ages 5 to 25. A turn of Pi / 21 takes its bend from 3.14 to
            // 6.28, from facing away from the target to facing it.
            s.bend += p.turn(slot);
            Move(world, s, p, slot, p.steerX, p.steerY);
        } else if (w.age >= k + WhipSegments) {
            Move(world, s, p, slot, p.flyX, p.flyY);
        }
        // Lines join segments 1 to 19 only; the first and last segments are never drawn.
        if (k >= 1 && k <= LastSegment - 2) {
            const WhipSegment& next = w.segments[k + 1];
            DrawGlowLine(target, p.color, PointF{s.x, s.y}, PointF{next.x, next.y});
        }
        if (p.segmentHook)
            p.segmentHook(world, w, slot, index);
        if (Out(p, s.x, s.y)) {
            s.state = 2;
            s.x = RetiredX;
            s.y = ParkY;
            // Only the last segment's position counts here, not its state.
            const WhipSegment& last = w.segments[LastSegment];
            if (Out(p, last.x, last.y)) {
                w.active = 0;
                w.age = WhipArmed;
            }
        }
        return s.state != 1;
    };
    parked.RunUnparked(run);
}

} // namespace

float WhipAim(float x, float y, PointF target) {
    const float dy = target.y - (y + 3);
    const float dx = target.x - (x + 11);
    return static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
}

void RunWhips(World& world, RenderTarget& target, const WhipParams& p) {
    Whip* table = p.table(world);
    ParkedSet<WhipSegments>* parked = p.parked(world);
    for (int slot = p.firstSlot; slot <= p.lastSlot; ++slot) {
        Whip& w = table[slot];
        if ((p.startTest == nullptr || p.startTest(world, slot)) && w.active == 0) {
            w.active = 1;
            w.age = WhipArmed;
        }
    }
    // A whip that goes idle in this pass is armed again on the next call at the earliest.
    for (int slot = p.firstSlot; slot <= p.lastSlot; ++slot)
        RunSlot(world, target, p, table[slot], parked[slot], slot);
}
