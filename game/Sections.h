// The sections of RunFrame, in frame order. Each moves its objects and draws
// them at once, so this order is also the layering, back to front.
#pragma once

class RenderTarget;
class SoundPlayer;

void RunBackground(RenderTarget& target);                    // Background.cpp
void MoveShip();                                             // Ship.cpp
void FireVolley();                                           // Ship.cpp
void RunShots(RenderTarget& target, SoundPlayer& sound);     // Ship.cpp
void MoveOptionAnchors();                                    // Options.cpp
void DrawOptions(RenderTarget& target);                      // Options.cpp
void DrawShip(RenderTarget& target);                         // Ship.cpp
void RunOptionWhips(RenderTarget& target);                   // Options.cpp
void RunEnemyWhips(RenderTarget& target);                    // EnemyWhips.cpp
void RunRingShots(RenderTarget& target);                     // RingShots.cpp
void RunTwinStreams(RenderTarget& target);                   // TwinStreams.cpp
void RunVolleys(RenderTarget& target);                       // Volleys.cpp
void RunFanShots(RenderTarget& target);                      // FanShots.cpp
void RunEnemyPass(RenderTarget& target, SoundPlayer& sound); // Enemies.cpp
void RunLockPass(RenderTarget& target, SoundPlayer& sound);  // LockOn.cpp
void RunShipWhips(RenderTarget& target);                     // ShipWhips.cpp
void DrawSightFrame(RenderTarget& target);                   // LockOn.cpp
void RunMusicCues(SoundPlayer& sound);                       // Timeline.cpp
void DrawEndingTexts(RenderTarget& target);                  // Timeline.cpp
void AdvanceStageTime(RenderTarget& target);                 // Timeline.cpp
