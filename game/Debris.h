// The debris of one enemy slot: its burst, and the flight of its 221 particles.
#pragma once

class RenderTarget;
class SoundPlayer;
struct EnemySlot;
struct World;

// Bursts the slot's enemy while its hit is above 0, releasing one particle per
// index and removing the enemy at index 220; then flies, draws, bounds-tests
// and ship-tests each particle of the row.
void RunDebris(World& world, int slot, RenderTarget& target, SoundPlayer& sound);

// Frees the slot: parked, its burst and its motion cleared. The end of a burst,
// and an enemy leaving at the bottom.
void RemoveEnemy(EnemySlot& enemy);
