// A fresh world for every test: the program-start state, then ResetGame.
#pragma once

#include <gtest/gtest.h>

#include "game/Explosions.h"
#include "game/Frame.h"
#include "game/Keys.h"
#include "game/World.h"
#include "tests/Doubles.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { StartGame(false); }

    void StartGame(bool secondEdition) {
        ZeroWorld();
        SecondEdition = secondEdition;
        ResetGame();
    }

    // One paint.
    void Frame() { DrawFrame(log, log); }

    // An enemy in slot `slot` at (x, y), fresh: no hit, no motion yet.
    static void Place(int slot, float x, float y, int state = 1) {
        Enemies[slot] = EnemySlot{state, x, y, 0, 0, 0, 0};
    }

    CallLog log;
};
