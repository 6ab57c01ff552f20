#pragma once
// Stage 09, Kelmoor: a guarded compound of cages, searchlights, security
// cameras, elevators and floating bridges. Cages open once their guards are
// beaten, a wall gate drops behind a departing elevator, elevators call the
// bridges across the channel, lifts rise under a rider, and a gas tank leaks
// and bursts when both of its valves are broken.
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

extern ModuleRecord Stage09Record;
// Registers "stg09" with the module table (from the built-in module list).
void Stage09Register();
void Stage09Select();
void Stage09Start();
void Stage09End();
// The per-frame hook: the compound's dark red clear colour, every update.
std::int32_t Stage09Exec();
inline constexpr std::uint32_t Stage09ClearColour = 0xFF250D00u;
// The screen's clear colour from one ARGB colour, background clearing switched
// on for the call only.
void KelmoorClearColour(std::uint32_t colour);

inline constexpr int Stage09ObjectRows = 99;
extern const ObjectList Stage09ObjectList;

// The block map: ten colours.
inline constexpr int Stage09BlockRows = 10;
inline constexpr LandColourRow Stage09BlockColours[Stage09BlockRows] = {
    {0x000000u, 0xFFFFFFFFu}, {0x00FF00u, 0x22u}, {0xFFFF00u, 0x6Eu}, {0xFFFFFFu, 0x44u}, {0xFF0000u, 0x8Cu},
    {0x0000FFu, 0x08u},       {0x00FFFFu, 0x18u}, {0x006700u, 0x10u}, {0x800000u, 0x30u}, {0xFF00FFu, 0xC0u}};
inline constexpr KwVector Stage09BlockOrigin = {-4900.1577f, 0.0f, 755.0f};
inline constexpr KwVector Stage09BlockCell = {10.03937f, 0.0f, 9.953704f};

inline constexpr const char* Stage09Music = "k_elmo.adx";
inline constexpr const char* Stage09DemoMusic = "t9_pello.adx";

// The stage's player motion (slot 86, 33 nodes), lent from start to end.
inline constexpr int Stage09MotionSlot = 86;
inline constexpr std::uint16_t Stage09MotionNodes = 33;
void KelmoorMotionsRegister();
void KelmoorMotionsUnregister();

// The sound bank's 14 descriptors.
extern const SeTable Stage09SeTable;

// ---- The stage's models (data of the program) ---------------------------------------------------

enum KelmoorModelId : int {
    KmCageBFrame, KmCageBDoor, KmCageFrame, KmCageDoor, KmCageCFrame, KmCageCDoor, KmCageD,
    KmWallFrame, KmWallLeaf,
    KmBridge, KmLiftShaft, KmLift, KmElvCabin, KmElvRailA, KmElvRailB,
    KmTankBody, KmTankTop, KmTankPart,
    KmFluoA, KmFluoB, KmSignaBody, KmSignaLamp, KmMechaBody, KmMechaLamp, KmSearchBase, KmSearchBeam,
    KmSearchHead, KmSirenBase, KmSirenBeacon, KmCamBase, KmCamHead, KmBombe, KmBombePart, KmFenceS, KmFenceL,
    KmRollFrame, KmRoller, KmPanel,
    KmModelCount
};
KwGcModel* KelmoorModel(KelmoorModelId id);
// The land templates of the floating platforms (the collision model under a
// node of flags 0x17 / 0x16) and of the panel.
enum KelmoorLandId : int { KmLandBridge, KmLandLift, KmLandElv, KmLandPanel, KmLandCount };
const KwObject* KelmoorLand(KelmoorLandId id);
// The stage's texture list ("objtex_stg09", 32 textures).
KwTexList* KelmoorTexList();
TexList* KelmoorTexListEntry();
// The three fall-out zones.
KwObject* KelmoorFallZone(int i);

// ---- Shared helpers of the stage's objects ------------------------------------------------------

// The range check of a placed object (168,100 without a placement status):
// true when the task has ended.
bool KelmoorOutOfRange(Task* task);
// A point of the object's frame (translated, turned by the heading) in the world.
KwVector KelmoorFramePoint(const TaskWork* w, const KwVector& local);
// rand() / 32768 of the shared generator.
float KelmoorRandom();
// The placement's saved byte, or 0 without a placement status.
std::uint8_t KelmoorSaved(const Task* task);
void KelmoorSave(Task* task, std::uint8_t value);

// ---- The mover table (elevators; read by the bridges and the wall gate) -------------------------

inline constexpr int KelmoorMoverSlots = 5;
extern Task* KelmoorMovers[KelmoorMoverSlots];
// Whether a waiting mover (sub-mode not 1) lies within 450 units of the point;
// the nearest one's distance in `nearest` when given.
bool KelmoorWaitingMoverNear(const KwVector& at, float* nearest = nullptr);

// ---- Cages and the wall gate --------------------------------------------------------------------

inline constexpr float KelmoorWallMoverRange = 450.0f;
void ObjectKmCageB(Task* task);
void ObjectKmCage(Task* task);
void ObjectKmCageC(Task* task);
void ObjectKmCageD(Task* task);
void ObjectKmWall(Task* task);
// The door record of a cage or the wall (null before its init).
struct KelmoorDoor {
    float offset;
    float speed;
};
KelmoorDoor* KelmoorDoorOf(const Task* task);

// ---- The floating platforms: bridge, lift, elevator ---------------------------------------------

void ObjectKmBridge(Task* task);
void ObjectKmLift(Task* task);
void ObjectKmElv(Task* task);
struct KelmoorFloat {
    KwObject node;        // the land node the land collision sees
    bool registered;
    KwVector far;         // bridge: far station; lift: top station; elevator: unused
    KwVector start;       // the placement position
    float railA, railB;   // elevator railings (0 up)
    float bob, bobSpeed, spring;
    std::int32_t stand;   // lift: updates ridden
    KwVector lastNode;    // the land node's position of the last update
    float lastBob;
};
KelmoorFloat* KelmoorFloatOf(const Task* task);
inline constexpr float KelmoorRailADown = -9.5f;
inline constexpr float KelmoorRailBDown = -36.3f;

// ---- The gas tank -------------------------------------------------------------------------------

void ObjectKmTank(Task* task);
// The valve point of a tank (the point (15, valve x 27.5, 0) turned by heading +
// valve x 0x8000) and, when given, `vector` turned the same way.
void TankValvePoint(const Task* tank, int valve, KwVector* out, KwVector* vector);
struct KelmoorTankWobble {
    KwVector speed;
    KwVector offset;
};
KelmoorTankWobble* KelmoorTankWobbleOf(const Task* tank);
// The tint of the tank's upper part (ARGB) and its colour phase.
std::uint32_t KelmoorTankTint(const Task* tank);
// One colour step of the tank (modes 0 to 3); the tint and phase in and out.
void KelmoorTankColourStep(std::uint8_t& mode, float& phase, std::uint32_t& tint);
// One update of the lid's spring: the offset moves by the speed, the speed
// is pulled back toward rest.
void KelmoorTankSpringStep(KelmoorTankWobble& wobble);
// The valve task of a tank (null when broken or not yet made).
Task* KelmoorTankValve(const Task* tank, int valve);

// ---- Props --------------------------------------------------------------------------------------

void ObjectKmFluo(Task* task);
void ObjectKmSigna(Task* task);
void ObjectKmMecha(Task* task);
void ObjectKmSearchlight(Task* task);
void ObjectKmSiren(Task* task);
void ObjectKmCam(Task* task);
void ObjectKmBombe(Task* task);
void ObjectKmFenceS(Task* task);
void ObjectKmFenceL(Task* task);
void ObjectKmRoll(Task* task);
void ObjectKmPanel(Task* task);
void ObjectKmSe(Task* task);
// A hit part's exec (a camera's lens or head): hit, it sets bit 0 of its
// parent's sub-mode and goes with dust and a flash; else its collision is
// entered.
void KelmoorHitPartExec(Task* part);
// The camera's lens child (null once hit or when broken).
Task* KelmoorCamLens(const Task* cam);
