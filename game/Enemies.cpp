/*
 * Takes each enemy slot through one frame: fills it if free, steers it, draws it, clears it if it
 * has left, then runs its debris. RunEnemyPass finishes one slot before it starts the next. The
 * slot number fixes the sprite, entry point and movement rows, while World::StageTime opens the
 * entry windows and picks the rows in force. State 0 marks a slot that can be filled, and 1 one
 * that moves and is drawn.
 */
#include <array>
#include <cmath>

#include "game/AssetTable.h"
#include "game/Debris.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

namespace {

constexpr int FighterCount = 9; // slots 0 to 8; the trios follow from slot 9
constexpr int TrioCount = 13;
constexpr float HeadingStep = 0.0006f;
constexpr float ExitY = 1168;

// Fighters admitted in the same frame move alike, so these heights set their order: slot 1 at -100
// appears first, slots 6 and 8 at -1000 last.
constexpr float FighterStartY[FighterCount] = {-200, -100,  -200, -600, -500,
                                               -600, -1000, -900, -1000};

struct TrioStart {
    float x, yEarly, yLate; // yEarly for trios 0 to 2
};
constexpr TrioStart TrioStarts[3] = {{150, -400, -800}, {450, -400, -800}, {300, -800, -1800}};

struct Sprite {
    RectF source;
    float halfWidth, halfHeight;
};

// Fighters first, then one sprite per trio: three medium, then ten large;
// each drawn at its size on the sheet.
constexpr Sprite MakeSprite(int slot) {
    // Negative or 0 for a fighter, where it goes unused. Slot 20 gives (20 - 9) / 3 = 3, the first
    // large sprite.
    const int trio = (slot - FighterCount) / 3;
    const RectF& s = slot < FighterCount ? FighterSprite
                     : trio < 3          ? MediumCraftSprites[trio]
                                         : LargeCraftSprites[trio - 3];
    return {s, (s.right - s.left) / 2, (s.bottom - s.top) / 2};
}

constexpr std::array<Sprite, EnemyCount> Sprites = [] {
    std::array<Sprite, EnemyCount> table{};
    for (int e = 0; e < EnemyCount; ++e)
        table[e] = MakeSprite(e);
    return table;
}();

bool FighterWindowOpen(float t) {
    if (t >= 100 && t <= 500)
        return true;
    for (int k = 1; k <= 12; ++k)
        if (t >= 1000.0f * k && t <= 1000.0f * k + 500)
            return true;
    return false;
}

bool TrioWindowOpen(int trio, float t) {
    return t >= 500.0f + 1000.0f * trio && t <= 1050.0f + 1000.0f * trio;
}

void Enter(EnemySlot& enemy, float x, float y) {
    enemy.x = x;
    enemy.y = y;
    enemy.hit = 0;
    enemy.dyingTime = 0;
    enemy.moveTime = 0;
    enemy.heading = 0;
    enemy.state = 1;
}

void Admit(World& world, int slot) {
    EnemySlot& enemy = world.Enemies[slot];
    // A slot freed while its window is still open is filled again at the next pass.
    if (enemy.state != 0)
        return;
    if (slot < FighterCount) {
        if (FighterWindowOpen(world.StageTime))
            Enter(enemy, 60.0f * slot + 60, FighterStartY[slot]);
        return;
    }
    const int trio = (slot - FighterCount) / 3;
    if (TrioWindowOpen(trio, world.StageTime)) {
        // The place within the trio: slot 19 is place 1 of trio 3 and starts at (450, -800).
        const TrioStart& start = TrioStarts[(slot - FighterCount) % 3];
        Enter(enemy, start.x, trio < 3 ? start.yEarly : start.yLate);
    }
}

// One row of the movement table.
struct MoveRow {
    float from, to;
    bool fighters; // slots 0 to 8, else 9 to 47
    bool trios;
    bool turns;
    float change[4]; // added to heading, by quarter of the moveTime cycle
    bool xStep;      // 6 cos theta across
    bool ySwirl;     // 6 sin theta down
    float yDrift;
};

constexpr float S = HeadingStep;
// Applied in this order; at 2500, 7500 and 10500 two rows match.
constexpr MoveRow MoveTable[] = {
    {1, 2500, true, true, true, {+S, +S, -S, -S}, true, true, 6},
    {2500, 7500, true, false, true, {+S, +S, +S, +S}, true, true, 6},
    {2500, 7500, false, true, true, {-S, -S, +S, +S}, true, true, 6},
    {7500, 10500, true, false, true, {-S, -S, -S, -S}, true, true, 3},
    {7500, 10500, false, true, true, {-S, -S, +S, +S}, false, true, 6},
    {10500, 14500, true, true, false, {0, 0, 0, 0}, false, false, 6},
};

void Step(EnemySlot& enemy, const MoveRow& row) {
    if (row.turns) {
        enemy.moveTime += 1;
        const float t = enemy.moveTime;
        if (t >= 1 && t <= 300)
            enemy.heading += row.change[0];
        else if (t >= 301 && t <= 600)
            enemy.heading += row.change[1];
        else if (t >= 601 && t <= 900)
            enemy.heading += row.change[2];
        else if (t >= 901 && t <= 1200)
            enemy.heading += row.change[3];
        // Step 1201 turns nothing and restarts the count. A +S, +S, -S, -S cycle raises the
        // heading by 0.36 and brings it back to about where it began.
        if (enemy.moveTime >= 1201)
            enemy.moveTime = 0;
    }
    if (!row.xStep && !row.ySwirl) {
        enemy.y += row.yDrift;
        return;
    }
    // The heading is scaled as if to degrees and then used as radians.
    const float theta = enemy.heading * 180.0f / Pi;
    // A heading of 0.36 gives about 20.6 radians, over three full turns, so small heading changes
    // make the path loop.
    const float c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
    if (row.xStep)
        enemy.x += 6 * c;
    // With a drift of 6 the enemy falls 0 to 12 a step; with 3 it moves -3 to 9, so it can also
    // climb.
    enemy.y += row.ySwirl ? 6 * s + row.yDrift : row.yDrift;
}

void Move(World& world, int slot) {
    EnemySlot& enemy = world.Enemies[slot];
    if (enemy.state != 1)
        return;
    const bool fighter = slot < FighterCount;
    // The loop goes on after a match: at exactly 2500 a fighter takes two steps and its moveTime
    // rises by 2. Outside 1 to 14500 no row matches and the enemy stands still.
    for (const MoveRow& row : MoveTable)
        if (world.StageTime >= row.from && world.StageTime <= row.to &&
            (fighter ? row.fighters : row.trios))
            Step(enemy, row);
}

void Draw(const World& world, int slot, RenderTarget& target) {
    const EnemySlot& enemy = world.Enemies[slot];
    if (enemy.state != 1)
        return;
    const Sprite& sprite = Sprites[slot];
    target.DrawBitmap(BitmapId::SpriteSheet,
                      RectF{enemy.x - sprite.halfWidth, enemy.y - sprite.halfHeight,
                            enemy.x + sprite.halfWidth, enemy.y + sprite.halfHeight},
                      sprite.source);
}

// Whatever the state, and before any burst: an enemy this low is gone unhurt.
void Leave(EnemySlot& enemy) {
    if (enemy.y >= ExitY)
        RemoveEnemy(enemy);
}

} // namespace

void RunEnemyPass(World& world, RenderTarget& target, SoundPlayer& sound) {
    static_assert(FighterCount + 3 * TrioCount == EnemyCount);
    for (int slot = 0; slot < EnemyCount; ++slot) {
        // Admit comes before Move, so an enemy moves and is drawn in the frame it enters. Leave
        // comes before RunDebris because RemoveEnemy clears hit, which keeps a burst from running
        // on an enemy that has left.
        Admit(world, slot);
        Move(world, slot);
        Draw(world, slot, target);
        Leave(world.Enemies[slot]);
        RunDebris(world, slot, target, sound);
    }
}
