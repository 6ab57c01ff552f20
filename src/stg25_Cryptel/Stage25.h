#pragma once
// Stage 25, Cryptel: the treasure hunt in a sunken tomb. The clip task picks
// one land block per screen by the camera; the background beats in the
// central chamber, hums over the basins, draws the chamber, the side rooms,
// the galleries and the animated water; a fog task switches the underwater
// fog; two grids of floor tiles glow in waves. Its objects: burning mouths,
// pots and torches, machinery, the lion head and the shrine, the chest, store
// boxes, warps, bats, reliefs and ornaments. The two-player stage 59 reuses
// the motion pair, the clip rule, the floor, the spark and the water level.
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct FogFile;
struct HintFile;
struct KwModel;

// ---- The module ------------------------------------------------------------------------------

extern ModuleRecord Stage25Record;
// Enters the module into the module table under "stg25" (the built-in list calls it).
void Stage25Register();
void Stage25Select();
void Stage25Start();
void Stage25End();
inline constexpr int Stage25ObjectRows = 96;
extern const ObjectList Stage25ObjectList;

extern Task* CryptelFogTask;
extern Task* CryptelBgTask;
extern Task* CryptelFloorTask;
extern FogFile CryptelFog;
extern HintFile* CryptelHuntHints;

// The stage's thirteen player motions (value 62 each) into the player motion
// table, and out again (only the slots that still hold them).
void CryptelMotionsRegister();
void CryptelMotionsUnregister();

// The texture lists the two-player stage 59 links to its own archive rows:
// the objects', the three flame colours', the water's, the map's and the
// background's; the music; the hunt pieces' look of one-player play.
struct KwTexList;
struct GemStyleRecord;
KwTexList* CryptelObjectTexList();
KwTexList* CryptelWaterTexList();
KwTexList* CryptelFireTexList(int colour);
KwTexList* CryptelMapTexList();
KwTexList* CryptelBgTexList();
const GemStyleRecord& CryptelHuntLook();
inline constexpr const char* CryptelMusic = "c_ryptel.adx";

// ---- Background, water, floor ----------------------------------------------------------------

// The clip rule: the one land block bit of a camera at (x, y, z).
std::uint32_t CryptelBlockOf(float x, float y, float z);
// The clip task's exec: the bit of screen 0 and, in two-player play, screen 1.
void CryptelBgClip(Task* task);
// The water level of a point, or CryptelNoWater outside the five basins.
inline constexpr float CryptelNoWater = -20000.0f;
float CryptelWaterLevelAt(float x, float z);
// The same for the camera of the screen being drawn.
float CryptelWaterLevel();
// The pulse tint of frame F: alpha rising over 5 frames and falling over 55, white.
std::uint32_t CryptelPulseTint(std::uint32_t frame);
// The four points circling the chamber's axis at frame F (F x 64 taken in 32
// bits, so it wraps instead of overflowing).
void CryptelCirclingPoints(std::uint32_t frame, KwVector out[4]);
// Whether the beat sounds on this frame (20 and 50 of each second).
bool CryptelBeatFrame(std::uint32_t frame);
inline constexpr float CryptelBeatRadius = 250.0f, CryptelShakeRadius = 120.0f;
// The basin hum's volume for a player at height y.
int CryptelBasinVolume(float y);
// Whether (x, y, z) lies in one of the four basins where the water hums.
bool CryptelInBasin(float x, float y, float z);
void CryptelBgExec(Task* task);
void CryptelBgDisplay(Task* task);
void CryptelFogDisplay(Task* task);

// The glowing floor: tile (r, c)'s brightness at frame F and its tint.
float FloorGlowBrightness(int row, int column, std::uint32_t frame);
std::uint32_t FloorGlowTint(float brightness);
// The task "ObjectFloorExec" at level 1 (null when it cannot be had).
Task* ObjectFloorCreate();
void ObjectFloorDisplay(Task* task);

// The spark billboard at a point, in phase with frame F.
void SparkDrawAt(const KwVector* point);
void SparkDrawFrame(const KwVector* point, std::uint32_t frame);

// ---- Objects of the stage's list -------------------------------------------------------------

void CryptelMouthInit(Task* task);
void CryptelFirepotInit(Task* task);
void CryptelTorchInit(Task* task);
void CryptelTorch2Init(Task* task);
void MikoshiInit(Task* task);
void CryptelTreasureInit(Task* task);
void CryptelStoreInit(Task* task);
void CryptelPaintingInit(Task* task);
void FloorDecalInit(Task* task);
void CryptelBatInit(Task* task);
void CryptelTaimatsuInit(Task* task);
void CryptelWarpInit(Task* task);
void CryptelWarp2Init(Task* task);
void CryptelFanInit(Task* task);
void CryptelMechaInit(Task* task);
void CryptelShaftInit(Task* task);
void CryptelSpinnerInit(Task* task);
void LionheadInit(Task* task);
void BiribiriInit(Task* task);
void ScorpionInit(Task* task);
void CryptelBugInit(Task* task);

// The fan's exec (stage 26's fan too): the spin angle in the task's user word
// grows by the Z angle each frame.
void FanExec(Task* task);
// The frame step of the spinner and the shaft: frame + speed + 1, wrapped at
// 100 (once, then 0); frames below 0 wrap upwards the same way.
float MotionDecoStep(float frame, float speed);

// ---- Warps -----------------------------------------------------------------------------------

// Whether player 0's action and motion frame enter the floor warp (61..63 or
// 78, frame 0.5 on) and the wall warp (65..67, frame 10 on).
bool Warp2Enters(int action, float motionFrame);
bool WarpWallEnters(int action, float motionFrame);
// The wall warp's exec, over the shared fade warp.
void WarpWallExec(Task* task);
// The warp state counter of a warp task (0 waiting).
int CryptelWarpTimer(const Task* task);

// ---- Bats ------------------------------------------------------------------------------------

struct CryptelBatRecord {
    std::int32_t state;      // 0 resting, 1 rising, 2 circling, 3 returning
    std::int32_t nextState;  // -1 none
    std::int32_t flapPhase;
    KwVector position;
    std::int32_t angleX, angleY;
    std::int32_t roll;
    float scale;
    std::int32_t rollSpeed;
    std::int32_t rateA, rateB, rateC;
    std::int32_t phaseA, phaseB, phaseC;
    std::int32_t phase0;
    std::int32_t flightTimer;
    KwVector home;
    KwVector sky;
    CryptelBatRecord* previous;
    CryptelBatRecord* next;
    Task* owner;
};
// The roost's list (newest first) and the number of bats flying (not resting).
CryptelBatRecord* CryptelBatList(const Task* roost);
int CryptelBatsFlying(const Task* roost);
// The straight-flight speed of a roost: (A / 8192) x 0.0333 x R.
float CryptelBatSpeed(const Task* roost);
CryptelBatRecord* CryptelBatCreate(Task* roost);
void CryptelBatStep(CryptelBatRecord* bat);
int CryptelBatGroupRangeCheck(Task* roost);
void CryptelBatGroupExec(Task* roost);
void CryptelBatGroupDestruct(Task* roost);
