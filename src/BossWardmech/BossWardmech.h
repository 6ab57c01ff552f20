#pragma once
// The guard-robot boss stages: the modules "BOSS0", "STOMPOR" and "MORVASK"
// (the arena, its lights, sounds, textures and placed objects, the per-frame
// arena keepers) and the second guard robot, Stompor, that the "STOMPOR"
// module fights: a heavy walker that flies on three jets, strafes the arena,
// lands to fire missile salvos from its racks and walks after the player.
//
// The program registers the three modules once (BossWardmechRegister) from
// the built-in module list; the module table finds them by row name.
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/boss/Wmech.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

// ---- Modules ------------------------------------------------------------------------------------

extern ModuleRecord ScorchelModuleRecord;
extern ModuleRecord StomporModuleRecord;
extern ModuleRecord MorvaskModuleRecord;
void BossWardmechRegister();
void ScorchelModuleSelect();
void StomporModuleSelect();
void MorvaskModuleSelect();
void ScorchelModuleInit();
void StomporModuleInit();
void MorvaskModuleInit();
void ScorchelModuleFree();
void StomporModuleFree();
void MorvaskModuleFree();
std::int32_t ScorchelModuleExec();
std::int32_t StomporModuleExec();
std::int32_t MorvaskModuleExec();
// The manager task's exec from the second frame on.
void ScorchelArenaExec(Task* task);
void StomporArenaExec(Task* task);

// The rows every guard-robot list starts with: the shared objects and enemies.
inline constexpr int WmechSharedRowCount = 44;
extern const ObjectListRow WmechSharedRows[WmechSharedRowCount];
extern const ObjectList ScorchelObjectList; // 46 rows
extern const ObjectList StomporObjectList;  // 52 rows
extern const ObjectList MorvaskObjectList;  // 45 rows

// Player 1 kept inside the rectangle x -200..200, z -175..175 (height and speed
// untouched).
void WmechKeepPlayerInRect();
// Player 1 kept within 120 of the arena centre, as the original keeper does:
// the whole position (height too) normalised and its x and z set to 120 times
// the result's, so a player above the floor ends slightly inside.
void StomporKeepPlayerInCircle();
// The third arena's pulsing tint over the screen (the manager's late pass).
void MorvaskScreenTint(Task* task);
// Its colour at a frame count.
std::uint32_t MorvaskTintColour(std::uint32_t frame);

// Where each boss is created.
inline constexpr KwVector StomporStartPoint = {90.0f, 0.0f, 0.0f};
inline constexpr KwVector ScorchelStartPoint = {170.0f, 0.0f, 0.0f};

// What a guard robot's drawing leaves on its work for the next update (its
// node callback is the robots' shared one, WmechRobotNodePoints): the body
// point in the world and in the robot's own frame, the limbs' points, the rack
// tubes (rack A 0..3, then rack B), the jet nozzles, and the guns' bases and
// muzzles. The walkers have three nozzles and one or two guns; Morvask nine
// nozzles, no limbs and two guns.
inline constexpr int WmechMaxNozzles = 9;
struct WmechBodyPoints {
    KwVector refPoint, bodyLocal;
    KwVector limbLocal[2], limbWorld[2];
    KwVector tubes[8];
    KwVector nozzles[WmechMaxNozzles];
    KwVector gunBase[2], muzzle[2];
};

// ---- Stompor -------------------------------------------------------------------------------------

// TaskWork flags of the boss.
enum : std::uint16_t {
    StomporOnFoot = 0x0001,
    StomporHurt = 0x0004,
    StomporRackOpen = 0x0100,
    StomporAimedPass = 0x0200,
    StomporStepMark = 0x0400,
    StomporSideMark = 0x0800,
    StomporNoDamageYet = 0x1000,
};

// Modes of the boss (TaskWork mode).
enum : std::uint8_t {
    StomporIntro = 1,
    StomporTakeOff = 2,
    StomporPass = 3,
    StomporTurn = 4,
    StomporRackLanding = 5,
    StomporWalk = 6,
    StomporSalvo = 8,
    StomporHurtOnFoot = 9,
    StomporWreck = 10,
    StomporHurtInAir = 12,
    StomporCrash = 13,
};

inline constexpr int StomporShapeCount = 11;
inline constexpr int StomporMissileSlots = 16;
inline constexpr int StomporIntroFrames = 450;
inline constexpr float StomporBlobRadius = 22.0f;  // its ground blob, on the floor

// The boss's own work (the boss record's extra work); its drawn points are
// the gun base and muzzle 0.
struct StomporWork : WmechBodyPoints {
    WmechGunRecord* gun;
    Task* missiles[StomporMissileSlots];
    Task* cursor;
    Task* pit;
    std::int32_t gunAngles[3];   // the body's angles with the wobble
    TaskVector gunPoint;         // the reference point raised by 6.5
    float lastDistance;          // to player 1 in the last frame; 0 while silent
    // Steering and timing beside the move record.
    std::int32_t targetPitch, targetHeading;
    float jetScale;
    float counter;               // take-off dust, then the salvo's missiles
    float collapse;              // the wreck's collapse speed
    std::int32_t launchCursor;   // the next tube of the launch order
    TopViewTexture shade;        // the ground shade's render target and light record
};

// Creates the boss at the point (the module's first frame). Nothing when the
// task or any of its records cannot be had (one diagnostic).
void CreateBossStompor(const KwVector* position);
void BossStomporExec(Task* task);
void BossStomporDisp(Task* task);
void BossStomporShadeDisp(Task* task);
void BossStomporDestruct(Task* task);
StomporWork* StomporWorkOf(Task* task);

// Missiles hung in the racks at a health (16 at 1, 12 at 2 or 3, 8 at 4).
int StomporRackCount(float health);
// Passes after a hit in the air at a health (4 at 1, 3 at 2 or 3, 2 at 4).
int StomporPassesAfterHit(float health);
// The tube (0..7: rack A 0..3, rack B 0..3) of launch-order entry n (0..15).
int StomporLaunchTube(int n);
// The frames between missile n and the next in a salvo: 45 after every
// fourth, else 15.
int StomporSalvoGap(int missilesLeft);
// The body shapes as the boss is created, and their attack and defence levels.
extern const CollisionShape StomporBodyShapes[StomporShapeCount];
extern const WmechLevelPair StomporShapeLevels[StomporShapeCount];

// ---- Scorchel ------------------------------------------------------------------------------------

// TaskWork flags of the boss.
enum : std::uint16_t {
    ScorchelOnFoot = 0x0001,
    ScorchelHurt = 0x0004,
    ScorchelRackOpen = 0x0100,
    ScorchelAimedPass = 0x0200,
    ScorchelStepMark = 0x0400,
    ScorchelSideMark = 0x0800,
};

// Modes of the boss (7, 11 and 13 do not occur).
enum : std::uint8_t {
    ScorchelIntro = 1,
    ScorchelTakeOff = 2,
    ScorchelPass = 3,
    ScorchelTurn = 4,
    ScorchelRackLanding = 5,
    ScorchelWalk = 6,
    ScorchelSalvo = 8,
    ScorchelEnergyGun = 9,
    ScorchelHurtOnFoot = 10,
    ScorchelWreck = 12,
    ScorchelHurtInAir = 14,
    ScorchelCrash = 15,
};

inline constexpr int ScorchelShapeCount = 9;
inline constexpr int ScorchelMissileSlots = 12;

// Its drawn points: gun base 0 the rotary gun, muzzle 0 the rotary gun's
// muzzle, muzzle 1 the energy gun's.
struct ScorchelWork : WmechBodyPoints {
    WmechGunRecord* gun[2];      // 0 the rotary gun, 1 the energy gun's turret
    Task* missiles[ScorchelMissileSlots];
    Task* target;                // the energy gun's target cursor
    Task* cursor;                // the lock-on cursor of an aimed pass
    Task* pit;
    Task* egun;
    std::int32_t gunAngles[3];
    TaskVector gunPoint;         // the reference point raised by 5
    float lastDistance;
    std::int32_t targetPitch, targetHeading;
    float jetScale;
    float counter;               // take-off dust frames
    float collapse;
    TopViewTexture shade;
};

// Creates the boss at the point (the module's first frame). Nothing when the
// task or any of its records cannot be had (one diagnostic).
void CreateBossScorchel(const KwVector* position);
void BossScorchelExec(Task* task);
void BossScorchelDisp(Task* task);
void BossScorchelShadeDisp(Task* task);
void BossScorchelDestruct(Task* task);
ScorchelWork* ScorchelWorkOf(Task* task);
// Energy-gun shots at a health (1 above 1, 3 at 1), the passes that follow
// them (2 above 1, 1 at 1), the tube (0..7) of launch-order entry n and the
// frames after missile n of a salvo (35 after every fourth, else 12).
int ScorchelShotsFor(float health);
int ScorchelPassesAfterGun(float health);
int ScorchelLaunchTube(int n);
int ScorchelSalvoGap(int missilesLeft);
extern const CollisionShape ScorchelBodyShapes[ScorchelShapeCount];

// ---- Morvask -------------------------------------------------------------------------------------

enum : std::uint16_t {
    MorvaskOnFoot = 0x0001,       // the falling wreck has struck the floor
    MorvaskHurt = 0x0004,
    MorvaskRackOpen = 0x0100,
    MorvaskAimedPass = 0x0200,
    MorvaskStepMark = 0x0400,
    MorvaskSideMark = 0x0800,
    MorvaskExtraCamera = 0x1000,  // a camera level pushed for player 1's action 59
    MorvaskOnePassLess = 0x4000,
};

enum : std::uint8_t {
    MorvaskIntro = 1,
    MorvaskChoice = 2,
    MorvaskPass = 3,
    MorvaskTurn = 4,
    MorvaskAirRack = 5,
    MorvaskHover = 6,
    MorvaskSalvo = 8,
    MorvaskEnergyGun = 9,
    MorvaskHurtMode = 10,
    MorvaskDefeat = 11,
};

inline constexpr int MorvaskShapeCount = 7;
inline constexpr int MorvaskMissileSlots = 12;
inline constexpr int MorvaskJetCount = 9;
inline constexpr float MorvaskFloor = 8.5f;
inline constexpr KwVector MorvaskStartPoint = {170.0f, 0.0f, 0.0f};

// Its drawn points: gun bases and muzzles of guns A and B.
struct MorvaskWork : WmechBodyPoints {
    WmechGunRecord* gun[2];      // A (the rotary gun) and B (the energy gun)
    Task* missiles[MorvaskMissileSlots];
    Task* target;
    Task* cursor;
    Task* pit;
    Task* egun;
    std::int32_t gunAngles[3];
    TaskVector gunPoint;         // the reference point raised by 7
    float lastDistance;
    std::int32_t targetPitch, targetHeading;
    TopViewTexture shade;
};

void CreateBossMorvask(const KwVector* position);
void BossMorvaskExec(Task* task);
void BossMorvaskDisp(Task* task);
void BossMorvaskShadeDisp(Task* task);
void BossMorvaskDestruct(Task* task);
MorvaskWork* MorvaskWorkOf(Task* task);
// The attack choice at a health: passes and energy shots (one pass less
// after a hit at health 4 or more).
struct MorvaskAttack {
    int passes, shots;
};
MorvaskAttack MorvaskAttackFor(float health, bool onePassLess);
// The hover's frames at a health (60 at 3 or less, else 300).
int MorvaskHoverFrames(float health);
int MorvaskLaunchTube(int n);
extern const CollisionShape MorvaskBodyShapes[MorvaskShapeCount];
