#pragma once
// Stage 42: the second duel of the lead and the rival on an endless straight
// course along +x. Player 1 runs while the opponent (player 2, driven by the duel
// control) races and attacks; the course is six repeating tiles drawn around the
// camera, placed objects that fall behind move to the stretch ahead, and a
// generator lays crumbling pedestals every 300 units.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwObject;
struct CharacterWork;

// The module record "STG42   " and its functions.
extern ModuleRecord Stage42Record;
// Enters the module under "stg42" in the module table (the built-in module list).
void Stage42Register();
void Stage42Select();
void Stage42Start();
void Stage42End();
std::int32_t Stage42Exec();
void Stage42BgDisplay(Task* task);
// The stage's object list (27 rows).
extern const ObjectList Stage42ObjectList;

// Course constants.
inline constexpr float Stage42TileLength = 7000.0f;
inline constexpr float Stage42RecycleHalf = 1200.0f;
inline constexpr float Stage42RecycleStart = 300.0f;
inline constexpr float Stage42MissHeight = -100.0f;

// The recycling of one frame: placements behind or ahead of player 1's x by more
// than 1200 move by whole windows of 2400 into reach and spawn again.
void Stage42RecyclePlacements(float playerX);
// The fall miss of one frame.
void Stage42FallCheck();
// The x of the first of the six course tiles drawn around a camera x.
float Stage42FirstTileX(float cameraX);

// ---- The duel ------------------------------------------------------------------------------

// The duel record, kept by the "ControlNoctel" task.
struct DuelRecord {
    std::uint8_t state;     // 0..13
    std::uint8_t helpShown;
    std::uint16_t timer;
    std::uint16_t duration;
    float introPoint[3];
    float cameraPoint[3];
};
extern Task* DuelTask;
Task* ControlNoctelCreate();
void ControlNoctel(Task* task);
DuelRecord* DuelRecordOf(Task* task);
// The slow-down factor of the opponent by its health (1.006 while it is in action 13).
float DuelSlowDown(float health, int opponentAction);
int DuelClampLane();
void DuelCameraPointUpdate(DuelRecord* duel, const TaskWork* p1, const TaskWork* p2);
bool DuelFacesPlayer(const TaskWork* p1, const TaskWork* p2);
bool DuelFacing(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw2);
bool DuelAttackChance(const TaskWork* p1, const TaskWork* p2, float health);
// The duel countdown, counted down once per frame while positive.
extern std::uint8_t DuelCountdown;
// Set while the opening holds the runtime.
extern std::uint8_t RuntimeHoldFlag;

// ---- Pedestals and fireballs ---------------------------------------------------------------

void ObjectTN2DodaiGen(Task* task);  // DODAIGEN
void ObjectTN2Dodai(Task* task);     // DODAI and the generator's pedestals
void ObjectTN2FireBall(Task* task);  // FIREBALL
// The fall record of a pedestal: angular speeds, sinking speed and a saved copy.
struct DodaiFall {
    std::int32_t spin[3];
    float speed;
    std::int32_t saved[4];
};
// The generator's flag once 36000 frames have passed.
inline constexpr std::uint16_t DodaiGenLate = 0x1000;
