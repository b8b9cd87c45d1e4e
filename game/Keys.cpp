#include "game/Keys.h"

#include "game/World.h"

void DeliverKey(World& world, int vk, KeyAction action) {
    if (vk < 0 || vk > 255)
        return;
    if (action == KeyAction::Down) {
        world.KeyDown[vk] = 1;
    } else {
        world.KeyDown[vk] = 0;
        world.KeyLatch[vk] = 0;
    }
}

bool KeyPressedOnce(World& world, int vk) {
    if (world.KeyDown[vk] == 0 || world.KeyLatch[vk] != 0)
        return false;
    world.KeyLatch[vk] = 1;
    return true;
}
