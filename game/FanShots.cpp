#include "game/Parked.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"

namespace {

struct FanGroup {
    int side; // -1 left, +1 right, in the downward fan; mirrored in the upward one
    int slant;
    int outer; // the streak's outer end, across
};

constexpr FanGroup Groups[FanGroups] = {{-1, 1, 14}, {+1, 1, 14}, {-1, 3, 20},
                                        {+1, 3, 20}, {-1, 6, 34}, {+1, 6, 34}};

struct Fan {
    EnemyShot (World::*shots)[FanGroups][EnemyCount][FanShotsPerSlot];
    ParkedSet<FanGroups * FanShotsPerSlot> (
        ParkedSets::*parked)[EnemyCount]; // record j * FanGroups + g
    float bandTop, bandBottom;
    uint32_t color;
    int sideSign; // the upward fan leans the other way
    int down;     // +1 falls, -1 rises
    float endDy;  // streak end, below the shot
};

bool Retired(const Fan& fan, float y) {
    return fan.down > 0 ? y >= 1168 : y <= -400;
}

void RunFan(World& world, const Fan& fan, RenderTarget& target) {
    auto& shots = world.*fan.shots;
    auto& parked = world.*fan.parked;
    for (int i = 0; i < EnemyCount; ++i) {
        const EnemySlot& enemy = world.Enemies[i];
        const bool inBand = enemy.state > 0 && enemy.y >= fan.bandTop && enemy.y <= fan.bandBottom;
        auto run = [&](int k) {
            const int j = k / FanGroups, g = k % FanGroups;
            EnemyShot& shot = shots[g][i][j];
            if (inBand && shot.state == 0)
                shot = EnemyShot{enemy.x, enemy.y, 1};
            // Moved before it is drawn where it stood, which the drawing
            // cannot tell: it sees nothing of the world.
            const bool flying = shot.state == 1;
            const FanGroup& group = Groups[g];
            const int s = group.side * fan.sideSign;
            const PointF from{shot.x + static_cast<float>(10 * s), shot.y + 30};
            const PointF to{shot.x + static_cast<float>(group.outer * s), shot.y + fan.endDy};
            if (flying) {
                // Index 0 is the fastest, six times the group's vector.
                shot.x += static_cast<float>(s * group.slant * (6 - j));
                shot.y += static_cast<float>(fan.down * 10 * (6 - j));
            }
            if (Retired(fan, shot.y))
                shot = ParkedShot;
            if (flying)
                DrawGlowLine(target, fan.color, from, to);
            return IsParked(shot);
        };
        if (inBand)
            parked[i].RunAll(run);
        else
            parked[i].RunUnparked(run);
    }
}

constexpr Fan Downward{&World::FanShotsA, &World::FanShotsAParked, 150, 200, 0xF000FF, +1, +1, 80};
constexpr Fan Upward{&World::FanShotsB, &World::FanShotsBParked, 350, 400, 0xFFFF00, -1, -1, -20};

} // namespace

void RunFanShots(World& world, RenderTarget& target) {
    RunFan(world, Downward, target);
    RunFan(world, Upward, target);
}
