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

void Retire(EnemyShot& shot) {
    if (shot.x <= -400 || shot.x >= 1000 || shot.y <= -400 || shot.y >= 1168)
        shot = ParkedShot;
}

void Spawn(int i) {
    const EnemySlot& enemy = Enemies[i];
    if (!(enemy.state > 0 && enemy.y >= 150 && enemy.y <= 800))
        return;
    const uint32_t n = ++StreamCursor[i];
    if (n <= LastStreamSlot) {
        // Overwrites the slot even while its old dot is still flying.
        TwinStreams[0][i][n] = EnemyShot{enemy.x - 20, enemy.y, 1};
        TwinStreams[1][i][n] = EnemyShot{enemy.x + 20, enemy.y, 1};
        TwinStreamsParked[i].Note(static_cast<int>(n), false);
    }
    if (n >= LastStreamSlot)
        StreamCursor[i] = 0;
}

} // namespace

void RunTwinStreams(RenderTarget& target) {
    for (int i = 0; i < EnemyCount; ++i)
        Spawn(i);
    for (int i = 0; i < EnemyCount; ++i) {
        const uint32_t color = i >= FirstCyanSlot ? 0x00FFFF : 0xFFF000;
        TwinStreamsParked[i].RunUnparked([&](int j) {
            const Step& step = Steps.of[j];
            EnemyShot& a = TwinStreams[0][i][j];
            if (a.state == 1) {
                DrawGlowLine(target, color, PointF{a.x, a.y}, PointF{a.x + 1, a.y + 1});
                a.x += step.x;
                a.y += step.y;
            }
            Retire(a);
            // Stream B mirrors A across the vertical.
            EnemyShot& b = TwinStreams[1][i][j];
            if (b.state == 1) {
                DrawGlowLine(target, color, PointF{b.x, b.y}, PointF{b.x + 1, b.y + 1});
                b.x -= step.x;
                b.y += step.y;
            }
            Retire(b);
            return IsParked(a) && IsParked(b);
        });
    }
}
