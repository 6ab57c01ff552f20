#pragma once
// Stage 11, Stockane: a locked-down facility in the dark. The player carries a
// head lamp; security shutters drop in front of him and must be broken open
// lock by lock; special shutters switch the alarm of their zone on or off
// (siren and two turning warning lights); large shutters close all at once
// under a camera cut and only a rocket missile from its silo blows them open;
// elevators, a retractable bridge and lifts carry the player; cameras, tanks
// and bomb barrels can be destroyed.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage11Record;
// Registers "stg11" with the module table (from the built-in module list).
void Stage11Register();
void Stage11Select();
void Stage11Start();
void Stage11End();
std::int32_t Stage11Exec();

inline constexpr int Stage11ObjectRows = 92;
extern const ObjectList Stage11ObjectList;

// The block map: seventeen colours (the loader compares the low 24 bits).
inline constexpr int Stage11BlockRows = 17;
inline constexpr LandColourRow Stage11BlockColours[Stage11BlockRows] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFF00FFFFu, 0x2u},   {0xFFFF0000u, 0x6u},   {0xFF0000FFu, 0x4u},
    {0xFFFF00FFu, 0xCu},        {0xFFFFFF00u, 0x8u},   {0xFF00FF00u, 0x18u},  {0xFFFF8A00u, 0x10u},
    {0xFFFF8AFFu, 0x30u},       {0xFF590087u, 0x60u},  {0xFF871F00u, 0x60u},  {0xFF00A061u, 0xC0u},
    {0xFFE53D54u, 0x180u},      {0xFF2B2B62u, 0x300u}, {0xFF5788B0u, 0x600u}, {0xFFB40058u, 0x400u},
    {0x0C700100u, 0x2000u}};
inline constexpr KwVector Stage11BlockOrigin = {-25.0f, 0.0f, 60.0f};
inline constexpr KwVector Stage11BlockCell = {12.721443f, 0.0f, 12.712389f};
inline constexpr const char* Stage11BlockMapName = "VORB_WEAPON.BMP";
inline constexpr const char* Stage11Music = "b_olth.adx";

// The stage's two fog records (stg11_fog.bin, stg11_fogB.bin).
extern FogFile StockaneFog;
extern FogFile StockaneFogB;
// The special-lighting switch: 1 from the land hand-over to the very end.
extern std::uint32_t StockaneSpecialLighting;

// The stage's motion (slot 86, value 33), lent from start to end; stage 58's
// land calls the same pair.
void StockaneMotionsRegister();
void StockaneMotionsUnregister();
extern const SeTable Stage11SeTable;

// ---- Background: head lamp, alarm lights, siren, opening voice -----------------------------------

extern Task* StockaneBgTask;
void StockaneBgExec(Task* task);
void StockaneBgDisplay(Task* task);
void StockaneBgDestruct(Task* task);
// The alarm sounds while zone A is on and not off, or zone B is on and not off.
bool StockaneAlarmSounding(std::uint32_t flags);
// The siren period and length, the voices.
inline constexpr int StockaneSirenPeriod = 55;
inline constexpr int StockaneSirenFrames = 50;
inline constexpr int StockaneOpeningVoice = 1909;
inline constexpr int StockaneGroupVoice = 1910;

// ---- The shutter manager: ShutterFlags -----------------------------------------------------------

extern Task* ShutManHandle;
enum : int { ShutBitVoice = 0, ShutBitZoneBOn = 28, ShutBitZoneBOff = 29, ShutBitZoneAOn = 30, ShutBitZoneAOff = 31 };
void ShutManCreate();
// 1 when the bit is set or no manager can be made; 0 when clear.
int ShutManTest(int bit);
void ShutManSet(int bit);
void ShutManDestruct(Task* task);
// The word, or null without a manager (made when needed).
std::uint32_t* ShutterFlagsWord();

// ---- Light bombs -----------------------------------------------------------------------------------

// The stage's LightBombHook: stage 55's light bombs at task level 3.
void StockaneLightBombCreate(const KwVector* position, const KwVector* unused, float strength, float spare);

// ---- The stage's models (data of the program) ---------------------------------------------------

enum StockaneModelId : int {
    SkShelFrame, SkShelPanel, SkShelLamp, SkShelLock, SkShelWarn,
    SkLShelFrame, SkLShelPanel,
    SkSilo, SkSiloLamp, SkSiloHatch, SkMissile,
    SkElvDeck, SkElvRails, SkElvExitRail, SkBridge, SkLiftBase, SkLiftDeck,
    SkCamBase, SkCamHead, SkTankBody, SkTankTop, SkTankPart, SkBombe, SkBombePart,
    SkFluoBody, SkFluoGlow, SkSirenBase, SkSirenLamp, SkSignaBody, SkSignaLamp, SkMechaBody, SkMechaLamp,
    SkGoal, SkFenceS, SkFenceL,
    SkModelCount
};
KwGcModel* StockaneModel(StockaneModelId id);
enum StockaneLandId : int { SkLandElv, SkLandBridge, SkLandLift, SkLandCount };
const KwObject* StockaneLand(StockaneLandId id);
KwTexList* StockaneTexList();
TexList* StockaneTexListEntry();
KwObject* StockaneFallZone(int i);

// ---- Shared helpers --------------------------------------------------------------------------------

// The range check with the row's squared distance (168,100 without): true when the task ended.
bool StockaneOutOfRange(Task* task);
KwVector StockaneFramePoint(const TaskWork* w, const KwVector& local);
float StockaneRandom();
std::uint8_t StockaneSaved(const Task* task);
void StockaneSave(Task* task, std::uint8_t value);
inline Angle StockaneFacing(const TaskWork* w) { return static_cast<Angle>(w->rotation[1]); }
inline KwVector StockaneAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
// Pushes the matrix moved to the point and turned about Y; the current matrix.
KwMatrix* StockanePush(float x, float y, float z, Angle yaw);
// A point of the frame at a position turned about Y.
KwVector StockaneTurned(const KwVector& at, Angle yaw, const KwVector& local);

// ---- Security shutters -----------------------------------------------------------------------------

void SkSheltVInit(Task* task);
void SkSheltHInit(Task* task);
// The shutter work: the panel's height above shut, its bounce velocity.
struct StockaneShutterWork {
    float open;
    float velocity;
};
StockaneShutterWork* StockaneShutterOf(const Task* task);
inline constexpr float StockaneShutterOpen = 50.0f;
inline constexpr float ShutterHalf = 25.0f;
inline constexpr float ShutterTrigger = 100.0f;
inline constexpr int ShutterScore = 20;
// A lock child's pop-out offset (null for other tasks).
float* ShutterLockPopOut(Task* lock);
// The shutter's kind (SHELTV: (rotation x >> 12) mod 3), group (id mod 5).
int ShutterKind(const TaskWork* w);
int ShutterGroup(const TaskWork* w);
// The alarm bits a broken shutter of a kind and group sets (0 for none).
int ShutterAlarmBit(int kind, int group);

// ---- Large shutters and the shutter camera ---------------------------------------------------------

void SkLSheltVInit(Task* task);
void SkLSheltHInit(Task* task);
struct LargeShutterWork {
    float open;
    float velocity;
    const KwVector* link;  // the arriving missile's position, or null
};
LargeShutterWork* LargeShutterWorkOf(const Task* task);
extern std::uint32_t LargeShutterAlarm;
extern Task* ShutterCameraHandle;
struct ShutterCameraRow {
    std::int32_t frames;
    KwVector eyeFrom, eyeTo, targetFrom, targetTo;
};
extern const ShutterCameraRow StockaneShutterCamera;
// The blast countdown from a distance and a random value in [0, 10).
std::uint8_t LargeShutterCountdown(float distance, float random);
void SkShutterCameraInit(Task* task);

// ---- Rocket missiles -------------------------------------------------------------------------------

void SkRocketMissileInit(Task* task);
struct MissileWork {
    std::int32_t tilt, yaw, pitch;
    KwVector position;
    float speed;
    std::int32_t spin;
};
MissileWork* MissileWorkOf(const Task* task);
inline constexpr float MissileSpeed = 5.1f;
inline constexpr int MissileTurn = 0x140;
// The missile's body child (null when none).
Task* StockaneMissileBody(const Task* task);

// ---- Elevator, bridge, lift ------------------------------------------------------------------------

void SkElvInit(Task* task);
void SkBridgeInit(Task* task);
void SkMLiftInit(Task* task);
struct PlatformWork {
    KwObject land;
    bool registered;
    KwVector far;   // bridge: far stop; lift: top stop
    KwVector home;
    float railGate, doorGate;
    float bob, bobVelocity, bobDisplacement;
    std::int32_t rideCount;  // lift: frames with a rider
};
PlatformWork* PlatformWorkOf(const Task* task);
inline constexpr int StockaneElevatorSlots = 5;
extern Task* StockaneElevators[StockaneElevatorSlots];
inline constexpr float ElvGateDown = -9.5f;
inline constexpr float BridgeReach = 450.0f;
inline constexpr int PlatformCalm = 120;
float SkElvWobble(std::uint32_t count);
float SkBridgeWobble(std::uint32_t count);
float SkLiftWobble(std::uint32_t count);
// The elevator nearest the point within 450 that is not travelling, or null.
Task* BridgeElevatorNear(const KwVector& far);

// ---- Camera, tank, bomb barrel, fixtures -----------------------------------------------------------

void SkCamInit(Task* task);
void SkTankInit(Task* task);
void SkBombeInit(Task* task);
void SkFluoInit(Task* task);
void SkSirenInit(Task* task);
void SkSignaInit(Task* task);
void SkMechaInit(Task* task);
void SkSeInit(Task* task);
void SkSGoalInit(Task* task);
void SkFenceSInit(Task* task);
void SkFenceLInit(Task* task);
// The siren's lamp draw: unfogged, the fog state as it was put back after.
void SkSirenLampDraw(Task* task);
// The tank's typed work: jiggle, tint and its blend.
struct TankWork {
    KwVector jiggleVelocity;
    KwVector jiggle;
    std::uint32_t tint;
    float blend;
};
TankWork* TankWorkOf(const Task* task);
