/*
 * Keeps held keys and used presses in two tables, so a held key counts once until its release.
 */
#include "game/Keys.h"

#include "game/World.h"

bool DeliverKey(World& world, int vk, KeyAction action) {
    if (vk < 0 || vk > 255)
        return false;
    if (action == KeyAction::Down) {
        const bool changed = world.KeyDown[vk] != 1;
        // The latch stays as it is, so auto-repeat cannot make a second press.
        world.KeyDown[vk] = 1;
        return changed;
    }
    const bool changed = world.KeyDown[vk] != 0 || world.KeyLatch[vk] != 0;
    world.KeyDown[vk] = 0;
    world.KeyLatch[vk] = 0;
    return changed;
}

bool KeyPressedOnce(World& world, int vk) {
    if (world.KeyDown[vk] == 0 || world.KeyLatch[vk] != 0)
        return false;
    world.KeyLatch[vk] = 1;
    return true;
}
