#include <cmath>
#include <cstdint>

#include "game/Parked.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"

namespace {

constexpr uint32_t LastStreamSlot = StreamShotsPerSlot - 1; // slot 0 is never filled
constexpr int FirstCyanSlot = 9;

struct Step {
    float x, y;
};

// Slot j flies at 0.2 * (18 - j) radians with 18 - j taken unsigned, so from
// slot 19 on the angle is some 8.6e8 radians; the cosine, sine and product by
// 16 in double, rounded once.
struct StepTable {
    Step of[StreamShotsPerSlot];
    StepTable() {
        for (int j = 0; j < StreamShotsPerSlot; ++j) {
            const uint32_t u = 18u - static_cast<uint32_t>(j);
            const double phi = 0.2 * u;
            of[j] = {static_cast<float>(std::cos(phi) * 16),
                     static_cast<float>(std::sin(phi) * 16)};
        }
    }
};
const StepTable Steps;

// Moves a flying dot one step, across the other way for stream B, and parks
// it once it is out; whether it is parked after. A dot within these bounds is
// never at the park point.
bool Fly(EnemyShot& shot, const Step& step, bool mirrored) {
    float x = shot.x, y = shot.y;
    if (shot.state == 1) {
        x = mirrored ? x - step.x : x + step.x;
        y += step.y;
    }
    const bool out = x <= -400 || x >= 1000 || y <= -400 || y >= 1168;
    if (out) {
        shot = ParkedShot;
    } else {
        shot.x = x;
        shot.y = y;
    }
    return out;
}

void Spawn(World& world, int i) {
    const EnemySlot& enemy = world.Enemies[i];
    if (!(enemy.state > 0 && enemy.y >= 150 && enemy.y <= 800))
        return;
    const uint32_t n = ++world.StreamCursor[i];
    if (n <= LastStreamSlot) {
        // Overwrites the slot even while its old dot is still flying.
        world.TwinStreams[0][i][n] = EnemyShot{enemy.x - 20, enemy.y, 1};
        world.TwinStreams[1][i][n] = EnemyShot{enemy.x + 20, enemy.y, 1};
        world.TwinStreamsParked[i].Note(static_cast<int>(n), false);
    }
    if (n >= LastStreamSlot)
        world.StreamCursor[i] = 0;
}

} // namespace

void RunTwinStreams(World& world, RenderTarget& target) {
    for (int i = 0; i < EnemyCount; ++i)
        Spawn(world, i);
    for (int i = 0; i < EnemyCount; ++i) {
        const uint32_t color = i >= FirstCyanSlot ? 0x00FFFF : 0xFFF000;
        world.TwinStreamsParked[i].RunUnparked([&](int j) {
            const Step& step = Steps.of[j];
            // Both dots move before either is drawn where it stood, which the
            // drawing cannot tell: it sees nothing of the world.
            EnemyShot& a = world.TwinStreams[0][i][j];
            const bool drawA = a.state == 1;
            const PointF atA{a.x, a.y};
            const bool parkedA = Fly(a, step, false);
            // Stream B mirrors A across the vertical.
            EnemyShot& b = world.TwinStreams[1][i][j];
            const bool drawB = b.state == 1;
            const PointF atB{b.x, b.y};
            const bool parkedB = Fly(b, step, true);
            if (drawA)
                DrawGlowLine(target, color, atA, PointF{atA.x + 1, atA.y + 1});
            if (drawB)
                DrawGlowLine(target, color, atB, PointF{atB.x + 1, atB.y + 1});
            return parkedA && parkedB;
        });
    }
}
