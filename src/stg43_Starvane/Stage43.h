#pragma once
// Stage 43, Starvane: a walker stage in space. The player crosses floating
// platforms, shoots turrets, lock-on targets, laser cannons and meteors, and
// twice rides a cart along a rail with a drill ring in pursuit; the second
// ride ends in a launch across the void to a fixed landing point. The sky is a
// planet, two turning nebulae and a star dome around the camera.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstdint>

// ---- The module ------------------------------------------------------------------------------

extern ModuleRecord Stage43Record;
void Stage43Register();
void Stage43Select();
void Stage43Start();
void Stage43End();
// The per-frame hook: makes the control task while there is none.
std::int32_t StarvaneFrameHook();
void Stage43ObjSetManExec(Task* task);
extern Task* StarvaneControlTask;

inline constexpr int Stage43ObjectRows = 77;
extern const ObjectList Stage43ObjectList;
const ObjectListRow* Stage43Rows();
inline constexpr int Stage43SeRows = 19;
extern const SeTable Stage43SeTable;
extern const LightEntry StarvaneLightA, StarvaneLightB;
extern FogFile Stage43Fog;
inline constexpr int Stage43BlockRows = 14;
inline constexpr LandColourRow Stage43BlockColours[Stage43BlockRows] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFFFFFF00u, 0x182u},  {0xFFFF0000u, 0x106u}, {0xFFFF00FFu, 0x304u},
    {0xFF00FFFFu, 0x20Cu},      {0xFFFF7D00u, 0x608u},  {0xFF0000FFu, 0x418u}, {0xFF007D00u, 0xC10u},
    {0xFF7D007Du, 0x1060u},     {0xFF7D0000u, 0x3040u}, {0xFF007D7Du, 0x80u},  {0xFF00FF00u, 0x1820u},
    {0xFF00007Du, 0x830u},      {0xFFFFFFFFu, 0xC0u},
};
inline constexpr KwVector Stage43BlockOrigin = {-550.0f, 0.0f, 31549.402f};
inline constexpr KwVector Stage43BlockCell = {65.891472f, 0.0f, 66.600395f};
// The crash fragments' flight while the stage runs (the end puts back what was set before).
inline constexpr EfCrashTuning Stage43CrashTuning = {0.99f, 0.03f, 90, 30.0f};

// The stage's motion table (slot 86, value 33) and its two players' clean-up.
inline constexpr int StarvaneMotionSlot = 86;
void StarvaneMotionsRegister();
void StarvaneMotionsUnregister();

// ---- Background ------------------------------------------------------------------------------

extern Task* Stage43BgTask;
void Stage43BgExec(Task* task);
void StarvaneBgDisplay(Task* task);
void StarvaneBgDisplaySorted(Task* task);
void Stage43BgFree(Task* task);
// The sky pieces in stage 43's order (nebulae, planet, dome) or stage 53's
// (planet, dome, nebulae); fog off around them and on again after.
void StarvaneSkyDraw();
void Starvane2PSkyDraw();
// The glow colour of the colour-pulse rows at a frame (128-frame period).
std::uint32_t StarvaneGlowColour(std::uint32_t frame);
// One update of the land animation rows; how many rows it worked on.
int StarvaneUvStep(DataUvScroll* rows, std::int32_t count, std::uint32_t frame);

// ---- Cart paths ------------------------------------------------------------------------------

// The point i of an open path of n points, extrapolated 100 a step past either
// end; 1 when extrapolated. Paths under three points (no direction to go on)
// give their nearest end point.
int CartPathPoint(int i, const PathPoint1* points, int n, KwVector* position, std::int16_t* angleX,
                  std::int16_t* angleZ);
// Moves the cursor (i, t) by d along a kind-1 path by arc length; 1 when any
// point it looked at was extrapolated; 0 (nothing written) for another kind.
int CartPathAdvance(const PathData* path, std::int32_t* index, float* fraction, float d, KwVector* position,
                    KwVector* direction, std::int16_t* angleX, std::int16_t* angleZ);

// The work of a cart and of a drill ring: the land node first, then the cursor
// at the same place in both.
struct ZvRailWork {
    KwObject node;
    KwBasicModel landModel;
    float fraction;
    std::int32_t index;
    float speed;
    std::int32_t cooldown;     // cart: frames before it may start
    std::int32_t timer;        // cart: boarding count, then the hold count
    float flash;               // cart: the red flash of a player forced back into the ride
    std::int32_t podsDestroyed; // ring
    std::int32_t hitTimer;      // ring
    const PathData* path;
};
ZvRailWork* ZvRailWorkOf(const Task* task);
// Moves the task's cursor by d and places it between the point and a 30-unit
// look-ahead, the angles eased (set at once for d = 0); the first advance's result.
int CartPathPlace(Task* task, float d, KwVector* tangent);

// ---- Carts -----------------------------------------------------------------------------------

enum : std::uint8_t { CartWaiting = 0, CartRunning = 1, CartArrived = 2, CartLaunched = 4 };
inline constexpr int CartBoardUpdates = 65;
inline constexpr std::int32_t CartCooldown = 120;
inline constexpr float CartSpeedMin = 3.5f, CartSpeedMax = 13.0f;
// The two carts' paths (program data: 94 and 99 points).
const PathData* CartPath(int cart);
// 1 while that cart carries the player or runs (the gates show it).
extern std::int32_t CartRidingFlags[2];
void PathCartInit(Task* task);
void PathCartExec(Task* task);
void PathCartDisplay(Task* task);
void PathCartDestructor(Task* task);
// One update's speed rule: slope term, drive, decay, a speed zone's pull, limits.
float CartSpeedStep(float speed, const KwVector& tangent, const Task* zone);

// "DRILLCOL": scale x radius; angle x bit 0 kind (0 ring start, 1 speed zone);
// scale y the ring's start delay; scale z the speed zone's target.
void DrillcolInit(Task* task);
Task* DrillcolFindNear(const KwVector* point);
int DrillcolZoneCount();

// ---- Drill ring ------------------------------------------------------------------------------

KwVector HexRimPoint(const KwVector& v, Angle spin);
int DrillRingInit(Task* task, std::int32_t index, float fraction, float speed);
void DrillRingExec(Task* task);
void DrillRingDisplay(Task* task);
void DrillRingDestructor(Task* task);
Task* DrillPodCreate(Task* ring, const KwVector* position, int index);
void DrillPodExec(Task* task);
// One update's speed limits of the ring: the hit timer's slow-down, else the
// ranges of a whole ring or one of five pods gone.
float DrillRingLimit(float speed, std::int32_t* hitTimer, std::int32_t destroyed);

// ---- Targets ---------------------------------------------------------------------------------

void VulcanInit(Task* task);
void LockonInit(Task* task);
void ZvLazerInit(Task* task);
void MeteoBulletInit(Task* task);
void MeteoBullet2Init(Task* task);
struct ZvVulcanWork {
    KwObject node;
    KwBasicModel landModel;
    float flash;
    KwVector wobbleVelocity, wobbleOffset;
};
ZvVulcanWork* ZvVulcanWorkOf(const Task* task);
// A turret's hit step: counts a hit while the cooldown is 0; 1 when counted.
int VulcanHitStep(TaskWork* w, ZvVulcanWork* v, bool hit);
// A meteor's hit step: every hit sets the cooldown back to 3, only a hit at 0 counts.
int MeteoHitStep(TaskWork* w, float* flash, bool hit);
// The laser cannon's states and its charge (an owner view of the task's last field).
enum : std::uint8_t { LazerWait = 0, LazerCharge = 1, LazerAim = 2, LazerCool = 3, LazerWreck = 4 };
struct ZvChargeView {
    float value;
};
ZvChargeView* ZvChargeOf(Task* task);
// One state step of the cannon; 1 on the update it fires.
int ZvLazerStep(TaskWork* w, float* charge);

// ---- Scenery ---------------------------------------------------------------------------------

void ZvStageInit(Task* task);
void ZvGateInit(Task* task);
void ZvGateExec(Task* task);
void SignEndZvInit(Task* task);
void IndctrInit(Task* task);
struct ZvGateView {
    std::int32_t counter;
};
ZvGateView* ZvGateOf(Task* task);

// ---- Launch arc ------------------------------------------------------------------------------

inline constexpr KwVector VorbJumpTarget = {3550.0f, -1570.0f, 29690.0f};
struct VorbJumpWork {
    std::int32_t heading;
    float vx, vy, vz;
    std::int32_t flightFrames;
    std::int32_t player;
    std::int32_t frame;
    float gravity;
};
Task* VorbJumpCreate(const KwVector* start);
VorbJumpWork* VorbJumpWorkOf(const Task* task);
// The arc's set-up for a gravity; false without a finite flight (gravity 0).
bool VorbJumpArc(const KwVector& start, const KwVector& target, float gravity, VorbJumpWork* out);
