#pragma once
// Stage 24, Turbane: a walker stage inside a great machine. Its engine stands
// deep in the hull with two turrets that fire homing shots and nine eyes to
// break; gun pods hover over the walkways, pressure tanks burst when their
// fittings go, blast hatches blow open once their charges are gone and draw
// the walker towards the hole, and updraft columns lift it over the pits.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/FogTask.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/stg24_Turbane/TaVib.h"
#include "src/task/Task.h"

#include <cstdint>

struct ForceFieldResult;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage24Record;
// Registers "stg24" with the module table (from the built-in module list).
void Stage24Register();
void Stage24Select();
void Stage24Start();
void Stage24End();

inline constexpr int Stage24ObjectRows = 93;
extern const ObjectList Stage24ObjectList;
extern const SeTable Stage24SeTable;
extern const KillZoneRow Stage24Zones[6];
inline constexpr const char* Stage24Music = "t_urbane.adx";
// The fog record the per-frame function pins ("stg24_fogA.bin").
extern FogFile TurbaneFogA;

// ---- Control ---------------------------------------------------------------------------------------

inline constexpr KwVector TurbaneEngineSite = {-5.7805023f, -1786.0f, -9150.0f};
inline constexpr float TurbaneEngineRadius = 1500.0f;
inline constexpr KwVector TurbaneVoiceSite = {-9.0f, -1480.0f, -9150.0f};

// The record's per-frame function: the control task kept alive, fog A pinned,
// the force fields applied to both players.
std::int32_t TurbaneModuleExec();
// The force fields' effect on one player: flag 2 pushes, then flag 4 lifts by
// the player's head height, flag 8 misses (not while a miss is under way or
// the player is dead). Does nothing without the player.
void TurbaneForceApply(int player, const ForceFieldResult& r);
extern Task* TurbaneControlTask;
void TurbaneObjSetManExec(Task* task);

void TurbaneBgExec(Task* task);
void TurbaneBgDisplay(Task* task);
void TurbaneBgSortedDisplay(Task* task);
void TurbaneBgDestruct(Task* task);
// The light land's frame at a frame count: 0, 1, 2, 3, 4, 4, 3, 2, 1, each for two.
int TurbaneUvFrame(std::uint32_t frame);
// Animates the texture coordinates of the rows' models at 4 x frame; the
// rows animated.
struct DataUvAnimRow;
int TurbaneUvStep(DataUvAnimRow* rows, std::int32_t count, std::uint32_t frame);
// Whether the sky is hidden for a viewer at (x, z) (within 180 of x -11, z -9150).
bool TurbaneSkyHidden(float x, float z);

// ---- The engine DORYOKURO --------------------------------------------------------------------------

void ObjectTbEngine(Task* task);
// The first live engine and the intact core (null when none, or once it gave way).
extern Task* TurbaneEngineTask;
extern Task* TurbaneCoreTask;
// The engine's flag: a player is within its reach (what stage 24's LASTSTEP follows).
bool TurbaneEngineRunning();
// The engine's parts mask (all ones: every part broken), 0 without an engine.
std::uint32_t TurbaneEnginePartsMask(const Task* engine);
// The engine's eye parts, turrets and core (null when absent).
Task* TurbaneEnginePart(const Task* engine, int id);
Task* TurbaneEngineTurret(const Task* engine, int id);
Task* TurbaneEngineCore(const Task* engine);
// How many times a core has blown since the stage started.
extern std::int32_t TurbaneCoreBlowCount;
// The turret's aim after one update toward the target angle, held within
// +-0x800 of heading + 0x4000.
std::int32_t TurbaneTurretAimStep(std::int32_t aim, std::int32_t target, std::int32_t heading);
// Whether a turret may fire at this frame count (before the chance).
bool TurbaneTurretWindow(std::uint32_t frame);
// The shake of the body pieces at a counter.
float TurbaneShakeSum(std::uint16_t t);

// ---- Homing shot "DrrTamaExec" ------------------------------------------------------------------------

// The engine kind: reference point = the muzzle, reach 600, dies with the core.
Task* TurbaneShotEngineCreate(const KwVector& muzzle, const KwVector& velocity);
// The pod kind: reference point and reach given.
Task* TurbaneShotPodCreate(const KwVector& muzzle, const KwVector& velocity, const KwVector& reference, float reach);
void TurbaneShotExec(Task* task);
struct TurbaneShotRecord {
    float homing;
    KwVector reference;
    float reach;
};
TurbaneShotRecord* TurbaneShotOf(const Task* task);

// ---- Gun pod MUJINGUN --------------------------------------------------------------------------------

void ObjectTbMujinGun(Task* task);
// The packed detection circle of scale z: radius r and the centre 1000 x frac
// along the pod's local -X axis (turned by the heading).
struct TurbanePodCircle {
    float radius;
    KwVector centre;
};
TurbanePodCircle TurbanePodCircleOf(const TaskWork* w);
// The aim after one update toward the target (0.3 of the difference, at most 128).
std::int32_t TurbanePodAimStep(std::int32_t aim, std::int32_t target);

// ---- Pressure tank TANK and the pad pulses TaVibExec ------------------------------------------------

void ObjectTbTank(Task* task);
struct TurbaneTankWobble {
    KwVector velocity, offset;
};
TurbaneTankWobble* TurbaneTankWobbleOf(const Task* task);
// One update of the colour cycle (mode = phase, t, colour).
void TurbaneTankColourStep(std::uint8_t& phase, float& t, std::uint32_t& colour);
// The fitting point i of a tank at p with angle Y.
KwVector TurbaneTankFittingPoint(const KwVector& p, std::int32_t angleY, int i);
Task* TurbaneTankFitting(const Task* tank, int i);


// ---- Lamps, machine, wind ------------------------------------------------------------------------------

void ObjectTbLampBlue(Task* task);
void ObjectTbLampOrange(Task* task);
// The blue lamp's u shift at a frame count: (int(scale y) x frame) mod 512 as a 16-bit value.
std::int16_t TurbaneLampScroll(float scaleY, std::uint32_t frame);
void ObjectTbMachine(Task* task);
// One update of a plunger (offset P, returning flag).
void TurbanePlungerStep(float& p, bool& returning);
void ObjectTbWind(Task* task);
void ObjectTbWind2(Task* task);
void TurbaneWindExec(Task* task);

// ---- Blast hatches HATCH_A and HATCH_B --------------------------------------------------------------

void ObjectTbHatchA(Task* task);
void ObjectTbHatchB(Task* task);
struct TurbaneHatchRecord {
    KwObject land;
    std::uint32_t landWord;
    bool registered;
    bool wall;  // HATCH_B
    std::int32_t spinA, spinB;
    float speed, opening, flap, flapSpeed;
};
TurbaneHatchRecord* TurbaneHatchOf(const Task* task);
// One open update of the opening (speed, O) and the flap.
void TurbaneHatchOpenStep(TurbaneHatchRecord& h);
// The force of a hatch at a point in its frame (L), added into the result.
void TurbaneHatchForceLocal(bool wall, const KwVector& local, std::int32_t heading, ForceFieldResult* r);
void TurbaneHatchForce(Task* source, const KwVector* point, ForceFieldResult* result);

// ---- Program data ----------------------------------------------------------------------------------------

enum TurbaneModelId : int {
    TbBelt,
    TbBody,
    TbBodyPieceA,
    TbBodyPieceB,
    TbBodyPieceC,
    TbCore,
    TbTurret,
    TbEye,
    TbFragment0,
    TbShot = TbFragment0 + 8,
    TbShotGlow,
    TbPod,
    TbTankBase,
    TbTankTop,
    TbTankFitting,
    TbTankPiece,
    TbHatchFrame,
    TbHatchDoor,
    TbHatchLamp,
    TbHatchFlap,
    TbLampBlue,
    TbLampOrange,
    TbMachineBase,
    TbPlunger,
    TbAirStreak,
    TbModelCount
};
KwGcModel* TurbaneModel(TurbaneModelId id);
// The two sky nodes (inner and outer layer), chunk models round the viewer.
KwObject* TurbaneSky(int layer);
KwTexList* TurbaneObjTexList();
// The local positions of the eight fragment nodes.
KwVector TurbaneFragmentNode(int i);
// The engine's land node and its model's radius (a basic model).
const KwObject* TurbaneEngineLand();
const KwObject* TurbaneCoreLand();
const KwObject* TurbaneHatchLand();
float TurbaneLandRadius(const KwObject* node);
