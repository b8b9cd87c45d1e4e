#include <cmath>

#include "game/Parked.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"

namespace {

struct RingGroup {
    float dx, dy; // spawn offset from the enemy
    uint32_t color;
    int speed; // index into the step tables
};

constexpr int Speeds[3] = {6, 8, 10};

// Groups 4 to 9 belong to enemy slots 9 and up only.
constexpr int FirstSideRingSlot = 9;
constexpr RingGroup Groups[RingGroups] = {
    {0, 60, 0xF000FF, 0},    {0, 60, 0xF00FFF, 1},    {0, 60, 0xF000FF, 2},
    {-60, -60, 0xFFFF00, 0}, {-60, -60, 0xFFFF00, 1}, {-60, -60, 0xFFFF00, 2},
    {60, -60, 0xFFFF00, 0},  {60, -60, 0xFFFF00, 1},  {60, -60, 0xFFFF00, 2},
};

struct Step {
    float x, y;
};

// Index j flies at 10 * (36 - j) radians (whole radians, not degrees); the
// cosine, sine and product in double, rounded once.
struct StepTable {
    Step of[3][RingShotsPerSlot];
    StepTable() {
        for (int v = 0; v < 3; ++v)
            for (int j = 0; j < RingShotsPerSlot; ++j) {
                const double theta = 10.0 * (36 - j);
                of[v][j] = {static_cast<float>(std::cos(theta) * Speeds[v]),
                            static_cast<float>(std::sin(theta) * Speeds[v])};
            }
    }
};
const StepTable Steps;

// A shot within these bounds is never at the park point.
bool Out(float x, float y) {
    return x <= -400 || x >= 1000 || y <= -400 || y >= 1168;
}

// Whether the shot is parked after its run. It is moved before it is drawn
// where it stood, which the drawing cannot tell: it sees nothing of the world.
bool RunShot(EnemyShot& shot, const RingGroup& group, const Step& step, const EnemySlot& enemy,
             bool inBand, RenderTarget& target) {
    if (inBand && shot.state == 0) {
        shot.x = group.dx == 0 ? enemy.x : enemy.x + group.dx; // keeps a -0 as it is
        shot.y = enemy.y + group.dy;
        shot.state = 1;
    }
    if (shot.state != 1) {
        const bool out = Out(shot.x, shot.y);
        if (out)
            shot = ParkedShot;
        return out;
    }
    const PointF at{shot.x, shot.y};
    const float x = at.x + step.x, y = at.y + step.y;
    const bool out = Out(x, y);
    if (out) {
        shot = ParkedShot;
    } else {
        shot.x = x;
        shot.y = y;
    }
    DrawGlowLine(target, group.color, at, PointF{at.x + 1, at.y + 1});
    return out;
}

} // namespace

void RunRingShots(World& world, RenderTarget& target) {
    for (int i = 0; i < EnemyCount; ++i) {
        const EnemySlot& enemy = world.Enemies[i];
        const bool inBand = enemy.state > 0 && enemy.y >= 150 && enemy.y <= 200;
        const int groups = i >= FirstSideRingSlot ? RingGroups : 3;
        auto& parked = world.RingShotsParked[i];
        // The slot's row of each group, taken once: the run reaches no other.
        EnemyShot* rows[RingGroups];
        for (int g = 0; g < RingGroups; ++g)
            rows[g] = world.RingShots[g][i];
        auto run = [&](int k) {
            const int j = k / RingGroups, g = k % RingGroups;
            if (g >= groups)
                return true;
            const RingGroup& group = Groups[g];
            return RunShot(rows[g][j], group, Steps.of[group.speed][j], enemy, inBand, target);
        };
        if (inBand)
            parked.RunAll(run);
        else
            parked.RunUnparked(run);
    }
}
