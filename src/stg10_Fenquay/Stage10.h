#pragma once
// Stage 10, Fenquay: a harbour of quays, container stacks and gantry bridges
// by the open sea, whose set piece is a missile the player rides up through
// the clouds. The sea is drawn round the camera; while the missile flies a
// wave sheet with expanding ripples replaces it. The two-player harbour
// borrows the motion pair, the ripples and the sea sheet.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;
struct KwModel;
struct CameraBlock;
struct CameraEntry;
struct FogFile;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage10Record;
void Stage10Register();
void Stage10Select();
void Stage10Start();
void Stage10End();

inline constexpr int Stage10ObjectRows = 93;
extern const ObjectList Stage10ObjectList;
extern const SeTable Stage10SeTable;
inline constexpr const char* FenquayMusic1 = "f_enqu1.adx";
inline constexpr const char* FenquayMusic2 = "f_enqu2.adx";

// The stage motions of "header_stg10" (also the two-player harbour's); a
// missing table is one diagnostic and the stage runs without them.
void FenquayMotionsRegister();
void FenquayMotionsUnregister();

// The stage's two fog records: the normal one and the one above the clouds.
extern FogFile FenquayFogNormal;
extern FogFile FenquayFogB;

// ---- Background and sea ----------------------------------------------------------------------------

// One ripple of the wave sheet: centre in the sheet's plane, amplitude, the
// 16-bit angle it advances per frame of age, its age and life in frames.
struct SeaWave {
    float x, z;
    float amplitude;
    std::int32_t angleStep;
    std::int32_t age;
    std::int32_t life;
};
inline constexpr int FenquayRippleMax = 5;
// Ripples live this long past their life, so the front can still travel out.
inline constexpr int FenquayRippleGrace = 455;
extern int FenquayRippleCount;
extern SeaWave FenquayRipples[FenquayRippleMax];
// The highest height a sheet vertex may take (0, 800 or 2000).
extern float FenquayWaveCap;
// The first missile placed (null when none).
extern Task* FenquayMissile;
// The sheet's position frozen when the missile's flight began.
extern KwVector FenquayFrozenSea;

SeaWave* FenquayRippleAdd();
void FenquayRippleMove(float dx, float dz);
// The sea sheet at the current matrix.
void FenquaySeaSheetDraw();
// The height and blend of one sheet vertex at (x, z) with source height y.
struct SheetVertex {
    float y;
    float sum;
};
SheetVertex FenquaySheetHeight(float x, float z, float y);

// The background task's flags byte (TaskWork subMode).
enum : std::uint8_t { FqBgAboveClouds = 1, FqBgFrozen = 2, FqBgFreezeAsked = 4 };
void FenquayBgExec(Task* task);
void FenquayBgDisp(Task* task);
void FenquayBgDispSorted(Task* task);

// ---- Program data ------------------------------------------------------------------------------------

enum FenquayModelId : int {
    FqMissileBody,
    FqMissileFlame,
    FqGantryPart,
    FqPanel,
    FqPanelPart,
    FqBriLong,
    FqBriShort,
    FqBriMini,
    FqBriSlope,
    FqRaderMast,
    FqRaderDish,
    FqCover,
    FqDammy,
    FqCbri,
    FqNet,
    FqIsland,
    FqTruckBody,
    FqTruckLamp,
    FqTruckAxle,
    FqSliderBody,
    FqSliderLamp,
    FqCont,
    FqCont0,
    FqContB,
    FqStopperBody,
    FqStopperLamp,
    FqSignalPost,
    FqSignalLamp,
    FqPic,
    FqTankBody,
    FqTankTop,
    FqGullBody,
    FqGullWing,
    FqCloudSheet,
    FqBoardModel,
    FqModelCount
};
KwGcModel* FenquayModel(FenquayModelId id);
enum FenquayLandId : int {
    FqLandBriLong,
    FqLandBriShort,
    FqLandBriMini,
    FqLandBriSlope,
    FqLandCover,
    FqLandTruck,
    FqLandSlider,
    FqLandCont,
    FqLandCont0,
    FqLandContB,
    FqLandStopper,
    FqLandTank,
    FqLandCount
};
// Land templates (flags 0x17, scale 1) with the radii and centres the objects rely on.
const KwObject* FenquayLand(FenquayLandId id);
float FenquayLandRadius(FenquayLandId id);
KwVector FenquayLandCentre(FenquayLandId id);
KwTexList* FenquayObjTexList();
KwTexList* FenquaySeaTexList();
KwTexList* FenquayBgTexList();
// The sea round the camera and the 8 x 8 wave sheet (kind-35 chunk models).
KwObject* FenquaySeaTree();
KwModel* FenquaySeaSheet();
// The flying missile's flame and its texture scroll; the flame picture's
// place in the stage's object list.
struct UvAnim;
constexpr std::uint16_t FqFlamePicture = 6;
KwModel* FenquayFlame();
const UvAnim* FenquayFlameUv();
// The launch site's fragments and the panel's, each bounded by its tree.
struct EfCrash3DPart;
const EfCrash3DPart* FenquayGantryParts(int* count);
const EfCrash3DPart* FenquayPanelParts(int* count);
// The gull's five-node tree and its ten-frame flap.
KwObject* FenquayGullTree();
// The board's one-node tree.
KwObject* FenquayBoardTree();
struct KwMotion;
KwMotion* FenquayGullFlap();
extern const KillZoneRow Stage10Zones[2];

// ---- Missile launch (FQMISSILE) and the panel (BOAB) ---------------------------------------------------

enum FqMissileMode : std::uint8_t {
    FqWaiting = 0,
    FqCountdown = 1,
    FqGrabbed = 2,
    FqRising = 3,
    FqLeaving = 4,
    FqFreeRise = 5,
    FqEnding = 6,
};
void ObjectFqMissile(Task* task);
void ObjectFqMissileExec(Task* task);
void ObjectFqMissileDisp(Task* task);
void ObjectFqMissileDispLate(Task* task);
void ObjectFqMissileDestruct(Task* task);
void ObjectBoab(Task* task);

struct FqMissileWork {
    float riseSpeed;
    float startHeight;
    Task* cloud;
    std::int32_t cameraLevel;
    std::uint32_t grabTime;
    std::int32_t voiceChannel;
    std::uint32_t frames;  // since the grab, in modes 2 and 3
};
FqMissileWork* FqMissileWorkOf(const Task* task);

inline constexpr KwVector FqLandingPoint = {5335.0f, 2230.0f, -10216.0f};
// The trick score of a grab: the upper handle always 1500, the lower by time.
int FqGrabScore(int handle, int timer);
// The countdown shown: seconds and hundredths left of the 900 frames.
struct FqTimeLeft {
    int seconds, hundredths;
};
FqTimeLeft FqCountdownAt(int elapsed);
// The x of the countdown for a window of that aspect.
float FqCountdownX(float aspect);
// The cameras the missile claims: the launch view, the rise and the free fall.
void FqLaunchCamera(CameraBlock* block, CameraEntry* entry);
void FqRideCameraRise(CameraBlock* block, CameraEntry* entry);
void FqRideCameraFree(CameraBlock* block, CameraEntry* entry);
Task* CloudCreate(const KwVector* at, Task** handle);

// ---- Gantry bridges and harbour scenery -------------------------------------------------------------

void ObjectMsBriLong(Task* task);
void ObjectMsBriShort(Task* task);
void ObjectMsBriMini(Task* task);
void ObjectMsBriSlope(Task* task);
void ObjectRader(Task* task);
void ObjectCover(Task* task);
void ObjectDammy(Task* task);
void ObjectCbri(Task* task);
void ObjectNet(Task* task);
void ObjectIsland(Task* task);
void ObjectBcol(Task* task);
// Whether the gantry has broken apart under the flying missile.
bool FqBridgesHidden();
// Dynamic land flags: `base` plus the size class of `radius` (wide bounds).
std::uint32_t FqLandFlags(std::uint32_t base, float radius);

struct FqBridgeWork {
    KwObject land;
    KwVector centre;
    KwTexList* texList;
    float nearRadius;
    KwGcModel* model;
};

// ---- Truck, slider, containers, stopper, signal, PIC ---------------------------------------------------

void ObjectTruck(Task* task);
void ObjectFqSlider(Task* task);
void ObjectFqCont(Task* task);
void ObjectFqCont0(Task* task);
void ObjectFqContB(Task* task);
void ObjectStopper(Task* task);
void ObjectSignal(Task* task);
void ObjectPic(Task* task);
void ObjectBoardInit(Task* task);
// How the board is drawn: not at all, in its own pose, posed by the rider's
// motion, or blended from the rider's motion into the saved board motion.
enum class FqBoardPose : std::uint8_t { None, Own, Motion, Blend };
// By the board's mode, whether the rider's motion is in the table, the
// rider's motion state and the saved motion (blended only when it is a board
// motion the table holds).
FqBoardPose FqBoardPoseOf(std::uint8_t mode, bool motionFound, int playState, int savedMotion, bool savedFound);

// The carrier kinds that share the rail step.
enum FqRailKind : std::uint8_t { FqRailTruck, FqRailCont, FqRailCont0, FqRailContB };
struct FqRailWork {
    KwObject land;
    KwVector offset;
    std::int32_t wheelAngle;
    float speed;
    FqRailKind kind;
    Task* colliChild;
};
FqRailWork* FqRailWorkOf(const Task* task);
// One step along the rail; returns the sound to play (-1 none) at the placement.
int FqRailStep(TaskWork* w, FqRailWork* r);
// The blinking lamps: truck, slider and stopper (48 frames) and signal (40).
std::uint32_t FqLampColour(std::uint32_t frame);
std::uint32_t FqSignalColour(std::uint32_t frame);

// The fixed standable pieces (stopper, slider, tank): the record in the fourth
// work slot with the land node registered under `flags` and its world centre,
// exec LandNodeNearExec; false (nothing set) when the record cannot be had.
bool FqFixedLandInit(Task* task, FenquayLandId land, std::uint32_t flags, TaskFunc display);
void FqFixedLandDestruct(Task* task);
// The fixed piece's model drawn at its place with its lamp blinking.
void FqFixedLandDraw(const Task* task, FenquayModelId body, FenquayModelId lamp, const KwVector& lampAt);

// ---- Gulls and tank ---------------------------------------------------------------------------------

struct KamomeBird {
    KwVector position;
    KwVector target;
    KwVector velocity;
    float power;
    std::int32_t pitch, yaw, roll;
    float flapFrame;
    std::int32_t retarget;
    std::int32_t flapCount;
};
struct KamomeFlock {
    KamomeBird* birds;
    std::int32_t count;
};
void ObjectKamome(Task* task);
KamomeFlock* KamomeFlockOf(const Task* task);
void KamomePickTarget(const Task* task, KamomeBird* bird);
void KamomeSteer(KamomeBird* bird);
// One frame of one gull (steps 2 to 13 of the flock's exec).
void KamomeStep(const Task* task, KamomeBird* bird);
void ObjectTank(Task* task);
