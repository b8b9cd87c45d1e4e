// The keyboard as the game sees it: virtual-key codes, and the one entry
// through which every key event reaches the key tables (KeyDown, KeyLatch).
// The window procedure, the trace tool and every replay deliver keys here.
#pragma once

#include <cstdint>

struct World;

// Virtual-key codes the game and its shell name. Letters and digits are
// their upper-case ASCII codes ('A' 65 ... 'Z' 90, '0' 48 ... '9' 57).
constexpr int VkReturn = 13;
constexpr int VkEscape = 27;
constexpr int VkSpace = 32;
constexpr int VkLeft = 37;
constexpr int VkUp = 38;
constexpr int VkRight = 39;
constexpr int VkDown = 40;

enum class KeyAction : uint8_t { Down, Up };

// Down sets the key's KeyDown entry (auto-repeat sets it again); Up clears
// its KeyDown and KeyLatch entries. A code outside 0 to 255 is ignored.
// Returns whether the tables changed (a recording writes only changes).
bool DeliverKey(World& world, int vk, KeyAction action);

// True once per press: KeyDown is 1 and KeyLatch is 0; then latches the key.
bool KeyPressedOnce(World& world, int vk);

// Told of every change that a key event makes to the keyboard tables.
class KeyEventSink {
public:
    virtual ~KeyEventSink() = default;
    virtual void KeyChanged(int vk, bool down) = 0;
};
