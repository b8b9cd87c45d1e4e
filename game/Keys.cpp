/*
 * Tracks held keys in KeyDown and turns a press into a single event through KeyLatch.
 */
#include "game/Keys.h"

#include "game/World.h"

void DeliverKey(int vk, KeyAction action) {
    if (vk < 0 || vk > 255)
        return;
    if (action == KeyAction::Down) {
        KeyDown[vk] = 1;
    } else {
        KeyDown[vk] = 0;
        KeyLatch[vk] = 0;
    }
}

bool KeyPressedOnce(int vk) {
    if (KeyDown[vk] == 0 || KeyLatch[vk] != 0)
        return false;
    // Auto-repeat cannot fire again: only key up clears this.
    KeyLatch[vk] = 1;
    return true;
}
