#pragma once
// Stage 26, Nestrun: the stealth treasure hunt in a guarded base. The land is
// cut into thirteen blocks that the clip task picks by the camera; two of them
// hold basins of water with an underwater fog and floating debris. In
// one-player play two robot guards patrol a loop, a radar tint tells how near
// a watching guard is, a guard that keeps the player in its beam raises the
// alarm and alarm eyes fire at the player, who hides in hiding volumes and
// dark volumes.
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct FogFile;
struct HintFile;
struct StagePath;
struct CameraSetRow;
struct KwTexList;

// ---- The module ------------------------------------------------------------------------------

extern ModuleRecord Stage26Record;
// Enters the module into the module table under "stg26" (the built-in list calls it).
void Stage26Register();
void Stage26Select();
void Stage26Start();
void Stage26End();
// The per-frame function: on the first frame of one-player play the radar and
// the two guards; nothing after that.
std::int32_t Stage26Frame();
inline constexpr int Stage26ObjectRows = 94;
extern const ObjectList Stage26ObjectList;

// The stage's task handles (each cleared when its task goes) and records.
extern Task* NestrunDebrisTask;
extern Task* NestrunFogTask;
extern Task* NestrunBgTask;
extern FogFile NestrunFog;
extern HintFile* NestrunHuntHints;

// ---- Land blocks, water, fog -----------------------------------------------------------------

// The land block of a point (y is not used): the first matching test of the
// stage's table, 0x8 when none matches.
std::uint32_t NestrunZoneOf(float x, float y, float z);
// The water level over a point: 60 over the deep basin, 10 over the wide
// one, -20000 where there is no water.
inline constexpr float NestrunNoWater = -20000.0f;
float NestrunWaterLevelAt(float x, float z);
// The same for the camera of the screen being drawn.
float NestrunWaterLevel();
// Whether the screen being drawn sees the water from above: its camera at or
// over the level with its near view not reaching under it.
bool NestrunCameraAboveWater(float level);
// The fog task's display: above the water the fog suspended and the debris
// hidden; under it the fog lock cleared, the stage fog applied and the debris
// shown.
void NestrunFogSwitch(Task* task);

// The bobbing pistons of the background: heights 0..30 and directions (0
// rising, 1 falling), cleared by every start.
struct NestrunPistonState {
    float height[4];
    std::int32_t falling[4];
};
extern NestrunPistonState NestrunPistons;
// One step of one piston by `step`: clamped at 30 and 0, turning there in the
// same step.
void NestrunPistonStep(float* height, std::int32_t* falling, float step);
// The speed factor of piston k at frame F (1 + 0.2 cos of k's rate x F).
float NestrunPistonSpeed(int k, std::uint32_t frame);
void NestrunBgExec(Task* task);
void NestrunBgDisplay(Task* task);
void NestrunWaterDisplay(Task* task);

// ---- Hiding ----------------------------------------------------------------------------------

// Per player: the flags the volumes collect this update, and what the
// managers published (one update later).
extern std::int32_t NestrunHideCollect[2];
extern std::int32_t NestrunHideCurrent[2];
extern std::int32_t NestrunDarkCollect[2];
extern std::int32_t NestrunDarkCurrent[2];
// 1 when player 1 is in a dark volume or a hiding volume (the published flags).
int NestrunPlayerHidden();
// Stage hook slot 11: player 1's published dark flag (the hunter's hiding stand).
std::int32_t NestrunHookHidingLight();
// The scene light entry the dark volumes draw a player with.
inline constexpr std::uint8_t NestrunDarkLight = 5;

void HideColiInit(Task* task);
void HideLightInit(Task* task);
void HideColiExec(Task* task);
void HideLightExec(Task* task);
// The managers: their first update turns their exec into the flag steps.
void ObjectHideColiManager(Task* task);
void ObjectHideLightManager(Task* task);
void HideColiFlagsStep(Task* task);
void HideLightFlagsStep(Task* task);
// Creates both managers at level 1 (each missing when its work cannot be had).
void NestrunHideManagersCreate();

void NestrunMotionsRegister();
void NestrunMotionsUnregister();

// ---- Robot guards and radar ------------------------------------------------------------------

inline constexpr int RobotPathPoints = 301;

struct RobotTrailNode {
    float x, y, z;
    float scale;
    std::int32_t age;
    RobotTrailNode* previous;
    RobotTrailNode* next;
    Task* owner;
};

struct RobotWork {
    std::int32_t index;
    std::int32_t state;       // 0 wait, 1 patrol, 2 track, 3 alarm
    std::int32_t nextState;   // -1: none
    std::int32_t frames;      // updates in the state
    std::int32_t cooldown;    // blind frames left after an alarm
    KwVector home;
    std::int32_t homeRotation[3];
    KwVector previous;
    std::int32_t pathPoint;
    float pathFraction;
    Angle pathPitch, pathHeading;
    std::int32_t rollSpeed;
    KwMatrix* matrix;
    std::int32_t seeing;
    CameraSetRow* cameraArea;
    std::int32_t registered;
    std::int32_t active;
    std::int32_t tracking;    // the beam is widened (restored on every way out)
    RobotTrailNode* flares;
    RobotTrailNode* burners;
    Task* body;
};

// The guards' table, their published positions and the alarm state.
extern RobotWork* RobotTable[2];
extern KwVector RobotPositions[2];
extern std::int32_t NestrunAlarm;
extern std::int32_t NestrunLiveEyes;
extern std::int32_t NestrunEyeSpotCount;
// The radar's colour (0x00RRGGBB), speed and whether it shows.
extern std::uint32_t RadarColour;
extern float RadarSpeed;
extern std::int32_t RadarOn;

// The stage's patrol loop (program data): 301 points, the loop closing over
// the first 300.
const StagePath* RobotPatrolPath();
// One move of `s` along a path (forward for s > 0): the point and fraction
// carried over segment ends, the position and the path's angles there.
// Nothing for a path that cannot be travelled; zero-length segments are
// skipped, and the walk stops after one lap.
void RobotPathStep(const StagePath* path, std::int32_t* point, float* fraction, float s, KwVector* position,
                   Angle* pitch, Angle* heading);
// Whether a guard in block `zone` is seen from screen 0's block `screen`.
int RobotZoneVisible(std::uint32_t screen, std::uint32_t zone);
// Whether a guard at path point `mine` waits behind the other at `other`.
int RobotSpacingWait(std::int32_t mine, std::int32_t other);
int RobotActiveCheck(Task* guard);
int RobotTooCloseBehind(Task* guard);
int RobotPlayerAhead(Task* guard);
// The play-running test of the guards and eyes.
bool NestrunPlayRunning();
// The stage-finished flag the guards and radar read.
bool NestrunStageFinished();

void RobotGuardsCreate();
Task* ObjectRobotCreate(int index);
void ObjectRobotExec(Task* task);
RobotWork* RobotWorkOf(Task* task);

// The radar's choice for one update.
struct RadarChoice {
    bool quiet;          // the radar goes quiet (no new colour)
    std::uint32_t colour;
    float speed;
};
RadarChoice RadarChoose(bool chase, bool alarm, float nearest, bool finished, int mission);
// One pulse step: level 0..60 and direction (0 rising, 1 falling).
void RadarPulseStep(std::int32_t* level, std::int32_t* falling, float speed);
// Frames between beeps at a speed (30 at 2, 60 at 1).
int RadarBeepPeriod(float speed);
// The tint of the screen at a pulse level (ARGB).
std::uint32_t RadarTint(std::uint32_t colour, std::int32_t level);
void FogRaderCreate();
void FogRaderExec(Task* task);
void FogRaderDisplay(Task* task);
extern Task* FogRaderTask;

// ---- Alarm eyes ------------------------------------------------------------------------------

struct EyeWork {
    std::int32_t state;   // 0 appear, 1 fire, 2 vanish
    std::int32_t nextState;
    std::int32_t phase;
    std::int32_t frames;
    std::int32_t spot;
    float beamLength;
    Angle spinAngle;
    std::int32_t spinSpeed;
    float scaleX, scaleXSpeed;
    float scaleY, scaleYSpeed;
    float fade, fadeSpeed;
    float beamOffset, beamTravel;
};

// The free spots round player 1 (their numbers, in order).
extern std::int32_t NestrunEyeSpots[12];
// The offset of spot k from the player.
KwVector EyeSpotOffset(int k);
// Rebuilds the free spots round player 1: a spot is free when a sphere of
// radius sqrt(1025) swept from the player to it meets no land and it is 25 or
// more from the camera.
void EyeSpotsFind();
// The beam's length at `frames` of firing for a player at distance d.
float EyeBeamLength(float d, int frames);
Task* ObjectEyeCreate(int k);
void ObjectEyeExec(Task* task);
EyeWork* EyeWorkOf(Task* task);

// ---- The base's fires, machinery, boxes and ornaments ----------------------------------------

// The flame textures of a colour (0 blue, 1 green, 2 red).
KwTexList* NestrunFireTexList(int colour);

void NestrunFirePotInit(Task* task);
void NestrunTorchInit(Task* task);
void NestrunTorch2Init(Task* task);
void NestrunMouthInit(Task* task);
void SnakePotInit(Task* task);
void NestrunTaimatsuInit(Task* task);
// Whether a torch lights player p: not while the player is in a dark volume
// (the flags collected this update or published).
bool NestrunTaimatsuLights(int player);
// The snake brazier's eight flame offsets (before scaling).
extern const KwVector SnakePotFlames[8];

void PropellerInit(Task* task);
void Propeller2Init(Task* task);
void NestrunFanInit(Task* task);
void NestrunSpinnerInit(Task* task);
void NestrunShaftInit(Task* task);
void NestrunMechaInit(Task* task);
void NestrunArrowInit(Task* task);
// The spinner's and the shaft's step: frame + 1 + speed; above 100 less 100,
// and 0 when still above; frames below 0 wrap upwards the same way.
float NestrunMotionStep(float frame, float speed);

void CoffinInit(Task* task);
void NestrunTreasureInit(Task* task);
void NestrunStoreInit(Task* task);
void VaseInit(Task* task);
void NestrunPaintingInit(Task* task);
void NorenInit(Task* task);
void WarpColiInit(Task* task);
void NestrunNoColSkullInit(Task* task);
// The warp trigger's trip counter (0 idle).
int WarpColiTimer(const Task* task);
