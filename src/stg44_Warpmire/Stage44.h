#pragma once
// Stage 44, Warpmire: a treasure hunt among small planetoids floating above a
// planet. Every player falls toward the gravity source nearest him, so each
// one's gravity is worked out again every frame; box platforms and trucks run
// round closed paths and carry whoever stands on them; the sky of a star dome,
// a planet, two turning nebulae and a meteor belt follows the camera, and the
// fog comes in as the camera pitches up or down. Stage 50 plays the setting
// for two and shares almost all of it.
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <cstdint>

struct HintFile;
struct GravityRecord;

// ---- The module ------------------------------------------------------------------------------

extern ModuleRecord Stage44Record;
void Stage44Register();
void Stage44Select();
void Stage44Start();
void Stage44End();
// The per-frame hook of stages 44 and 50: the control task, the low sound and
// every player's gravity.
std::int32_t WarpmireFrameHook();
// The control task's exec (its task name stays "ObjSetManExec"): the two
// trucks and the box platform on the first frame.
void Stage44ObjSetManExec(Task* task);
extern Task* WarpmireControlTask;

inline constexpr int Stage44ObjectRows = 93;
extern const ObjectList Stage44ObjectList;
const ObjectListRow* Stage44Rows();
inline constexpr int Stage44SeRows = 13;
extern const SeTable Stage44SeTable;
extern const LightEntry WarpmireLightA, WarpmireLightB;
inline constexpr const char* WarpmireMusic = "w_arpmi.adx";
inline constexpr int WarpmireHintRows = 148;
inline constexpr int WarpmireHuntPathCount = 8;
// The crash fragments' flight while the stage runs (the end puts back what was there).
inline constexpr EfCrashTuning WarpmireCrashTuning = {0.99f, 0.03f, 60, 30.0f};
inline constexpr int WarpmireMotionSlot = 86;
void WarpmireMotionsRegister();
void WarpmireMotionsUnregister();

// What stages 44 and 50 share at their start and end: the hooks, the hunt's
// tables and texts, the fog records and the fragment settings.
struct WarpmireStageState {
    int stage;                 // 44 or 50
    Task** controlTask;        // cleared by the task's destructor
    TaskFunc controlExec;
    TaskFunc controlDestructor;
    Task** bgTask;
    HintFile* hints;            // the "ehNNNN" texts while the stage runs
    FogFile fogs[3];           // none, A, B
    EfCrashTuning tuningBefore;
};
extern WarpmireStageState Stage44State;
// The hook's steps for one stage's state.
void WarpmireHookRun(WarpmireStageState& state);
void WarpmireStartCommon(WarpmireStageState& state);
void WarpmireEndCommon(WarpmireStageState& state);

// ---- Gravity ---------------------------------------------------------------------------------

// A player's gravity direction from a force-field sum: its direction when bit
// 0 of the flags is set, else straight down.
KwVector WarpmireGravityFrom(const ForceFieldResult& field);
// Whether a turn from the old to the new direction asks for a vibration
// (their dot product below 0.7, a turn past about 45.6 degrees).
bool WarpmireTurnShakes(const KwVector& before, const KwVector& after);
// One player's step: the record gets the direction and its angles; true when it shook.
bool WarpmireGravityStep(int player, const KwVector& at, GravityRecord& record);

// ---- Background ------------------------------------------------------------------------------

extern Task* Stage44BgTask;
// The background exec of both stages: the fog by the camera's pitch, the land
// animation rows and the burning miss.
void WarpmireBgStep(FogFile* fogs, const char* uvInfo, const char* uvCount);
void Stage44BgExec(Task* task);
void WarpmireBgDisplay(Task* task);
void WarpmireBgDisplaySorted(Task* task);
void WarpmireSkyDraw();
// Stage 50's sky: fixed at the origin, nebulae at 2.0, the belt always drawn.
void Warpmire2PSkyDraw();
// Whether the screen-hiding setting hides this screen.
bool WarpmireScreenHidden(int setting, int screen);
// The fog blend for a camera pitch: the record index (1 A above, 2 B below) and weight |sin|.
struct WarpmireFogPick {
    int to;
    float weight;
};
WarpmireFogPick WarpmireFogFor(Angle pitch);
// One update of the land animation rows at a frame; how many rows it worked on.
int WarpmireUvStep(DataUvScroll* rows, std::int32_t count, std::uint32_t frame);

// ---- Path-riding platforms -------------------------------------------------------------------

// Steps the cursor (index, fraction) by d along a closed kind-1 path and gives
// the point there, the segment's direction (may be null) and the two angles.
// Indices wrap both ways; a path of another kind, without points or whose
// segments all have no length leaves the cursor where it is.
void PathAdvance(const PathData* path, std::int32_t* index, float* fraction, float d, KwVector* position,
                 KwVector* direction, std::int16_t* angleA, std::int16_t* angleB);

// The moving-land node and the path cursor every member keeps.
struct DvRideWork {
    KwObject node;
    float fraction;
    std::int32_t index;
    float speed;
    TopViewTexture shade;   // box platforms: the 64-pixel shade
    const PathData* path;
};
DvRideWork* DvRideWorkOf(const Task* task);
void BoxPlatformInit(Task* task);
void TruckInit(Task* task);
void BoxPlatformPathPlace(Task* task, float d, KwVector* heading);
void TruckPathPlace(Task* task, float d, KwVector* heading);
// The box's speed rule: (s + 0.03) x 0.98 within 1 to 13.
float BoxPlatformSpeedStep(float speed);
inline constexpr float BoxLeadOffset = 180.0f, TruckLeadOffset = 80.0f;
inline constexpr float TruckSpeed = 1.2f;
// The stage's three paths (program data): the two trucks' and the box's.
const PathData* WarpmireRidePath(int which);
// Folds a running-light step: 0..n-1, the upper half mirrored down.
int WarpmireFold(int k, int n);

// ---- Land and scenery pieces -----------------------------------------------------------------

void DvPoleInit(Task* task);
void DvPlanterInit(Task* task);
void DvDmkInit(Task* task);
void DvShutInit(Task* task);
void DvAshibaInit(Task* task);
void DvSlInit(Task* task);
void DvOreInit(Task* task);
void DvLineInit(Task* task);
void DvStageInit(Task* task);
// The node work of the pieces that are land.
struct DvNodeWork {
    KwObject node;
};
DvNodeWork* DvNodeWorkOf(const Task* task);
// The ore's hit step (cool-down in the id byte, tilt and tilt speed in scale
// y and z, the wobble included): 0 no counted hit, 1 a counted hit that left
// it standing, 2 the hit that broke it (sub-mode 2).
int DvOreHitStep(TaskWork* w, bool hit);
// The shutter's step of one update: opened by a hit of code 0x13 (true once, the points given).
bool DvShutHitStep(TaskWork* w, bool hit);

// ---- Fireballs and meteors -------------------------------------------------------------------

void DvFireBallInit(Task* task);
void DvFireBallExec(Task* task);
void DvFb2Init(Task* task);
void DvMeteorInit(Task* task);
inline constexpr int DvFuseBurst = 120;
// The fuse step: starts (0 to 1) when a player is near, then counts up.
std::uint16_t DvFuseStep(std::uint16_t fuse, bool playerNear);
const PathData* WarpmireMeteorPath();
struct DvMeteorWork {
    float fraction;
    std::int32_t index;
};
DvMeteorWork* DvMeteorWorkOf(const Task* task);
void MeteorPathPlace(Task* task, float d);
