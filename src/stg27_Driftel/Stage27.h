#pragma once
// Stage 27, Driftel: a dark stage lit by what happens in it. Explosions near
// the camera brighten the fog and leave short-lived spot lights (light bombs),
// the character carries a lamp, floating steps bob and ferry the player over
// pits, capsule bombs ride their tubes until broken.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/FogTask.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage27Record;
// Registers "stg27" with the module table (from the built-in module list).
void Stage27Register();
void Stage27Select();
void Stage27Start();
void Stage27End();

inline constexpr int Stage27ObjectRows = 80;
extern const ObjectList Stage27ObjectList;
extern const SeTable Stage27SeTable;
extern const KillZoneRow Stage27Zones[5];
inline constexpr const char* Stage27Music = "d_riftel.adx";

// ---- Glow and light bombs ------------------------------------------------------------------------

// Glow added during this update (explosions, fog zones, blasts); the per-frame
// function consumes it.
extern float DriftelGlowAdd;
// Set by the relight children for players 1 and 2; the background consumes them.
extern std::uint32_t DriftelRelightRequest[2];
// Per player: the light entry in force before a relight, and whether one is in force.
struct DriftelRelightState {
    std::int32_t saved[2];
    std::uint32_t active[2];
};
extern DriftelRelightState DriftelRelight;
// The alternate fog record ("stg27_fogB.bin"); the normal one is StageFogRecord.
extern FogFile DriftelFogB;

// The stage's light-bomb hook: glow from an explosion near the camera, and a
// light bomb started or fed (slots 3 and 4).
void DriftelLightBombHook(const KwVector* position, const KwVector* velocity, float size, float unused);
// The per-frame function (the record's), on the sub-program manager task.
std::int32_t DriftelModuleExec();
// Its body on a given manager task: the glow G in its TaskWork scale y (the
// task's last word holds the record it runs), the smoothed glow S in scale x.
void DriftelGlowStep(Task* manager);
float DriftelGlowLevel(const Task* manager);
void DriftelGlowSet(Task* manager, float g);
// The fog blend factor of a smoothed glow S: sin(x x 90 degrees).
float DriftelFogFactor(float smoothed);
// The angle factor x of S (0 .. 1).
float DriftelBlendAngleFactor(float smoothed);

// ---- Background ("BgInit") -----------------------------------------------------------------------

void DriftelBgInit(Task* task);
void DriftelBgExec(Task* task);
void DriftelBgDisplay(Task* task);
void DriftelBgSortedDisplay(Task* task);
void DriftelBgDestruct(Task* task);
// One update of the relight requests of both players.
void DriftelRelightStep();
// True within 500 units (horizontally) of (2500, -2400): no sky, no fittings.
bool DriftelSkyHidden(float x, float z);
// The glowing layer's wave at a timer for an entry centred at c (0 .. 1).
float DriftelUvWave(std::uint16_t timer, const KwVector& centre);
// A pulsing lamp's colour at a timer and phase (black to white), and one
// update of the lamp rows: every vertex colour of each row's model; the rows lit.
std::uint32_t DriftelLampColour(std::uint16_t timer, std::int32_t phase);
struct DataLampRow;
int DriftelLampStep(DataLampRow* rows, std::int32_t count, std::uint16_t timer);

// ---- Relight-request child -----------------------------------------------------------------------

// An invisible child that asks for a player near it to be drawn with light
// entry 3 (radius (scale x + 1) x 35). The caller places it.
Task* LightRequestChildCreate(Task* parent);
void LightRequestStart(Task* task);
void LightRequestExec(Task* task);
void LightRequestDestruct(Task* task);

// ---- Small objects: CONT, FOGCOL, REDLA, REDLB, SPARK ------------------------------------------

void ObjectDfCont(Task* task);
void ObjectDfFogCol(Task* task);
void ObjectDfRedLampA(Task* task);
void ObjectDfRedLampB(Task* task);
void ObjectDfSpark(Task* task);
// FOGCOL's glow of one update for a camera at `camera`: the inside counter
// (the TaskWork timer) steps or drops, and timer / N is added to the glow.
void FogColStep(Task* task, const KwVector& camera);
// CONT's turn per update from its spin speed in degrees (16-bit units, truncated).
std::int32_t ContSpinStep(float degrees);
// SPARK's frame after one update (0 <= frame < 12).
float SparkFrameStep(float frame, float speed);

// ---- Security cameras CAMV and CAMH, decoration KAZOBJ ------------------------------------------

void ObjectDfCamV(Task* task);
void ObjectDfCamH(Task* task);
// The scan lamp's dark ratio at a frame count (0 lit .. 1 dark).
float CamLampRatio(std::uint32_t frame);
// CAMH's lamp step (0, 1, 2, 3, 4, 3, 2, 1) at a frame count.
int CamHLampStep(std::uint32_t frame);
void ObjectDfKazObj(Task* task);
void KazObjDisplay(Task* task);
void KazObjGlowDisplay(Task* task);

// ---- Bridges BRIDGE and BRIDGE_DYNA ---------------------------------------------------------------

void ObjectDfBridge(Task* task);
void ObjectDfBridgeDyna(Task* task);
// Stage 24's: the side rails hang from the bridge itself and stay when it
// blows loose (with a sound), and no glowing second draw.
void ObjectTbBridge(Task* task);
void ObjectTbBridgeDyna(Task* task);
// The bridge's own record (the task's second work slot).
struct BridgeWork {
    KwObject land;
    KwVector fallOffset, fallVelocity;
    std::int32_t tumble[3], tumbleSpeed[3];
    bool registered;
    bool turbane;  // stage 24's bridge
    Task* companion;
    Task* rails[2];  // the two solid side rails (land children)
};
BridgeWork* BridgeWorkOf(const Task* task);
// One update of a loose bridge's fall.
void BridgeFallStep(BridgeWork* b);

// ---- Capsule bombs -------------------------------------------------------------------------------

void ObjectDfCapsuleBomb(Task* task);
// Stage 24's kind: explosion textures made sure of at its start, and a pad
// pulse (5, 4 pulses 10 apart, 60) at the explosion instead of the glow.
void ObjectTbCapsuleBomb(Task* task);
// The kind in the capsule's spare word.
inline constexpr std::intptr_t CapsuleTurbane = 24;
// The travel of one update (mode 0, not broken) of a capsule at height y with
// the run's base B, half-length L (sign ignored), speed s and wait; the timer
// is updated in place. The new height.
float CapsuleTravel(float y, float base, float halfLength, float speed, std::uint8_t wait, std::uint16_t& timer);
// The capsule's hittable child (null when none).
Task* CapsuleHitChildOf(const Task* task);

// ---- Program data --------------------------------------------------------------------------------

enum DriftelModelId : int {
    DfStepBody,
    DfStepGlow,
    DfLastStepBody,
    DfLastStepGlow,
    DfCarryPanel,
    DfCapsule,
    DfShellTop,
    DfShellBottom,
    DfFragmentA,
    DfFragmentB,
    DfTubeTop,
    DfTubeBottom,
    DfShutterLeft,
    DfShutterRight,
    DfShutterBolt,
    DfShutterLamp,
    DfShutterBottom,
    DfShutterClosed,
    DfContainer,
    DfLampHousing,
    DfLamp,
    DfCamBody,
    DfCamVHead,
    DfCamHHead,
    DfCamLamp,
    DfKaz0,
    DfKaz1,
    DfKaz2,
    DfKaz3,
    DfKaz4,
    DfKaz5,
    DfBridgeDeck,
    DfBridgeGlow,
    DfStepBBody,
    DfShutterLeftGlass,   // the door's panels seen through (blended)
    DfShutterRightGlass,
    DfModelCount
};
KwGcModel* DriftelModel(DriftelModelId id);
KwTexList* DriftelObjTexList();
// The sky object (a dark dome round the camera).
KwObject* DriftelSky();
// The bridge deck's land node (a basic model) and its model's radius.
const KwObject* DriftelBridgeLand();
// The bridge's two side rails as land nodes, their tops 8 above the deck,
// for a parent standing `above` over the deck.
const KwObject* DriftelBridgeRail(int side, float above);
float DriftelBridgeLandRadius();
