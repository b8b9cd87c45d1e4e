// The debris of one enemy slot: its burst, and the flight of its 221 particles.
#pragma once

class RenderTarget;
class SoundPlayer;

// Bursts the slot's enemy while its hit is above 0, releasing one particle per
// index and removing the enemy at index 220; then flies, draws, bounds-tests
// and ship-tests each particle of the row.
void RunDebris(int slot, RenderTarget& target, SoundPlayer& sound);
