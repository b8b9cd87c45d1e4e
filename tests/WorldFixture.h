// A fresh world for every test: the program-start state, then ResetGame.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/Explosions.h"
#include "game/Frame.h"
#include "game/Keys.h"
#include "game/World.h"
#include "tests/Doubles.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { StartGame(false); }

    void StartGame(bool secondEdition) {
        ZeroWorld(world);
        world.SecondEdition = secondEdition;
        ResetGame(world);
    }

    // One paint.
    void Frame() { DrawFrame(world, log, log); }

    // An enemy in slot `slot` at (x, y), fresh: no hit, no motion yet.
    void Place(int slot, float x, float y, int state = 1) {
        world.Enemies[slot] = EnemySlot{state, x, y, 0, 0, 0, 0};
    }

    std::unique_ptr<World> owned = std::make_unique<World>();
    World& world = *owned;
    CallLog log;
};
