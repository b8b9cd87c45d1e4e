// The sections of RunFrame, in frame order. Each moves its objects and draws
// them at once, so this order is also the layering, back to front.
#pragma once

class RenderTarget;
class SoundPlayer;
struct World;

void RunBackground(World& world, RenderTarget& target);                    // Background.cpp
void MoveShip(World& world);                                               // Ship.cpp
void FireVolley(World& world);                                             // Ship.cpp
void RunShots(World& world, RenderTarget& target, SoundPlayer& sound);     // Ship.cpp
void MoveOptionAnchors(World& world);                                      // Options.cpp
void DrawOptions(World& world, RenderTarget& target);                      // Options.cpp
void DrawShip(World& world, RenderTarget& target);                         // Ship.cpp
void RunOptionWhips(World& world, RenderTarget& target);                   // Options.cpp
void RunEnemyWhips(World& world, RenderTarget& target);                    // EnemyWhips.cpp
void RunRingShots(World& world, RenderTarget& target);                     // RingShots.cpp
void RunTwinStreams(World& world, RenderTarget& target);                   // TwinStreams.cpp
void RunVolleys(World& world, RenderTarget& target);                       // Volleys.cpp
void RunFanShots(World& world, RenderTarget& target);                      // FanShots.cpp
void RunEnemyPass(World& world, RenderTarget& target, SoundPlayer& sound); // Enemies.cpp
void RunLockPass(World& world, RenderTarget& target, SoundPlayer& sound);  // LockOn.cpp
void RunShipWhips(World& world, RenderTarget& target);                     // ShipWhips.cpp
void DrawSightFrame(World& world, RenderTarget& target);                   // LockOn.cpp
void RunMusicCues(World& world, SoundPlayer& sound);                       // Timeline.cpp
void DrawEndingTexts(World& world, RenderTarget& target);                  // Timeline.cpp
void AdvanceStageTime(World& world, RenderTarget& target);                 // Timeline.cpp
