#pragma once
// Stage 22, Whirlix: a machine stage whose gravity turns. Lever switches and
// rings of collision send gravity along another axis; boxes slide toward it,
// grind rails rebuild themselves for it and a soft spot of light under the
// player follows it. Three transport tubes carry the player through the level.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage22Record;
// Registers "stg22" with the module table (from the built-in module list).
void Stage22Register();
void Stage22Select();
void Stage22Start();
void Stage22End();

inline constexpr int Stage22ObjectRows = 79;
extern const ObjectList Stage22ObjectList;
extern const SeTable Stage22SeTable;
inline constexpr const char* Stage22Music = "w_hirlix.adx";
// The stage's path list: seven grind rails, each with its control, null-ended.
inline constexpr int Stage22PathCount = 7;
PathData** Stage22Paths();

// ---- Gravity ---------------------------------------------------------------------------------------

// 65536 / 6.2831840: the stage's radians-to-angle factor.
inline constexpr double WhirlixAnglePerRadian = 10430.38043493439;
// The axis a direction is closest to: 5 z < -0.9, 4 z > 0.9, 3 y < -0.9,
// 2 y > 0.9, 1 x < -0.9, else 0 (tested in that order).
std::int32_t GravityIndexOf(const KwVector& d);
// The gravity angles of a direction (x from -z, z from x and y).
struct WhirlixGravityAngles {
    std::int32_t x, z;
};
WhirlixGravityAngles WhirlixAnglesOf(const KwVector& g);
// The world's gravity set to a unit direction, with its angles and index.
void WhirlixGravitySet(const KwVector& g);
// The axis code of the floor spot: later tests override earlier ones.
std::int32_t WhirlixAxisCode(const KwVector& g);

// ---- Control and background ----------------------------------------------------------------------

// The record's per-frame function: the gravity angles and index kept in step
// with the direction, and one control task kept alive.
std::int32_t WhirlixModuleExec();
extern Task* WhirlixControlTask;
void WhirlixObjSetManExec(Task* task);
// The point lies in the sealed room: objects inside hide from a viewer outside.
int WhirlixRoomBoxTest(const KwVector& p);

void WhirlixBgInit(Task* task);
void WhirlixBgExec(Task* task);
// The rows of "uvcd_stg22": mode 0 steps through its keys at 4 x frame, other
// modes scroll by the UV flip offset of (timer / 53) mod 4. Gives the rows moved.
struct DataUvAnimRow;
int WhirlixUvStep(DataUvAnimRow* rows, std::int32_t count, std::uint32_t timer, std::uint32_t frame);
inline constexpr std::int32_t WhirlixUvRowsMost = 256;
void WhirlixBgDisplay(Task* task);
void WhirlixBgSortedDisplay(Task* task);
void WhirlixBgDestruct(Task* task);

struct WhirlixFloorSpot {
    KwVector position;
    std::int32_t axis;
    std::int32_t angleX, angleZ;
    float ground;
};
WhirlixFloorSpot* WhirlixFloorSpotOf(const Task* bg);

// The four probes of a floor-spot update, read along gravity (block a), and
// the back-looking blocks of each probe toward the centre.
struct WhirlixProbe {
    bool found;
    bool noSpot;       // attribute 0x800
    float c;           // coordinate along the gravity axis
    bool backFound;
    float backDistance;  // of the back-looking surface from the centre along the offset axis
};
// The spot of a set of probes: 1 with ground and angles, 0 when it fades.
struct WhirlixSpotResult {
    float ground;
    std::int32_t angleX, angleZ;
};
int WhirlixSpotSolve(std::int32_t axis, WhirlixProbe probes[4], WhirlixSpotResult* out);

// Pit volumes (38) and the one row skipped while gravity points down.
inline constexpr int WhirlixPitCount = 38;
extern const KwObject WhirlixPits[WhirlixPitCount];
// The pit a point lies in, or -1 (row 5 skipped while Gy <= -0.9).
int WhirlixPitAt(const KwVector& p, const KwVector& g);

// ---- Gravity switches ----------------------------------------------------------------------------

void ObjectWxGSwitch(Task* task);
void ObjectWxGRing(Task* task);
void ObjectWxArrow(Task* task);
// The target gravity of a switch at angles r with direction code k under G,
// and the arrow pose it shows.
struct GSwitchAim {
    KwVector target;
    std::uint8_t pose;
};
GSwitchAim GSwitchAimOf(const std::int32_t rotation[3], std::int32_t k, const KwVector& g);
// The switch's idle counter (its task's own word).
std::int32_t& GSwitchIdle(Task* task);
// The ring's gravity index rule (later matches override).
std::int32_t GRingIndexOf(const KwVector& g);

// ---- Transport tubes -----------------------------------------------------------------------------

struct TubeRecord {
    const PathData* path;
    const PathData* ringPath;
    float ringSpacing;
    std::int32_t coverAngleY, hatchAngleY;
    KwVector cover;
};
inline constexpr int WhirlixTubeCount = 3;
extern const TubeRecord WhirlixTubes[WhirlixTubeCount];
// Moves (segment, fraction) by d along a kind-0 path; the position and, when
// asked, the segment's direction. 1 when an extended point was used.
int TubePathAdvance(const PathData* path, std::int32_t* index, float* fraction, float d, KwVector* position,
                    KwVector* direction);
void TubeCtrlInit(Task* task);
void TubeCtrlExec(Task* task);
// Starts a travel for player 1: 1, or 0 when the controller is busy.
int TubeCtrlStart(Task* ctrl);
const TubeRecord* TubeRecordOf(const Task* ctrl);
// The speed after one update of travel.
inline float TubeSpeedStep(float s) { return s + 0.1f > 15.0f ? 15.0f : s + 0.1f; }
void TubeHatchInit(Task* task);
void TubeCoverInit(Task* task);
void TubeRingExec(Task* task);
// Whether a cover is smashed by a hit of a player moving at speed in mode.
inline bool TubeCoverSmashes(float speed, std::uint8_t mode) { return speed > 0.5f && mode == 13; }
int TubeRingCount(const TubeRecord& tube);

// ---- Sliding boxes -------------------------------------------------------------------------------

void ObjectWxSolidBox(Task* task);
void ObjectWxContWood(Task* task);
void ObjectWxContIron(Task* task);
struct WxBoxWork {
    KwVector home;
    KwVector velocity;
    std::int32_t spare;
};
WxBoxWork* WxBoxWorkOf(const Task* task);
// One slide step on one axis between lo and hi with bounce b: 1 when it was an
// impact above 2.0.
int WxBoxSlideAxis(float& p, float& v, float lo, float hi, float b);
// Whether a broken container with id n << 4 frees an animal for a draw rho.
inline bool WxBoxFreesAnimal(std::uint8_t id, float rho) {
    const int n = id >> 4;
    return n > 0 && (rho < static_cast<float>(n) * 0.01f || n > 9);
}

// ---- Poison, rails, cages, machines --------------------------------------------------------------

void ObjectWxPoison(Task* task);
void ObjectWxGlind(Task* task);
// The rail path of a GLIND for a gravity; null for scale x < 0.0001 or no memory.
PathData* GlindPathBuild(const TaskWork* w, const KwVector& g, std::int32_t ax, std::int32_t az);
void GlindPathFree(PathData* path);
void ObjectWxOri(Task* task);
inline std::int32_t OriBreakDelay(float distance) { return static_cast<std::int32_t>(distance * 0.6f); }
void ObjectWxMecha(Task* task);
void ObjectWxDitch(Task* task);
// One plate step (direction bit in/out).
void DitchPlateStep(float& plate, bool& down);
void ObjectWxLightA(Task* task);
void ObjectWxLightBcde(Task* task);
std::int32_t LightBcdeVariant(float scaleX);
void ObjectWxCapsule(Task* task);
std::int32_t CapsulePeriod(float scaleX);
void ObjectWxKaz3(Task* task);
void ObjectWxPic(Task* task);

// ---- Program data --------------------------------------------------------------------------------

enum WhirlixModelId : int {
    WxSwitchBase,
    WxSwitchArrow,
    WxSwitchLever,
    WxArrowSign,
    WxArrowArrow,
    WxHatch,
    WxCover,
    WxCoverGlass,
    WxFragment,
    WxRing,
    WxSolidBox,
    WxWoodBox,
    WxIronBox,
    WxPoisonFrame,
    WxPoisonSurface,
    WxRail,
    WxCage,
    WxMechaBody,
    WxPiston,
    WxDitchBase,
    WxDitchPlate,
    WxLamp,
    WxCapsule,
    WxKaz,
    WxPic,
    WxModelCount
};
KwGcModel* WhirlixModel(WhirlixModelId id);
// The background's models: the light strip (200 long), the sky dome, the two
// lamp chains (four sibling lamps each) and the poison pools with their block
// masks.
KwModel* WhirlixStripModel();
KwObject* WhirlixSky();
KwObject* WhirlixLampChain(int chain);
KwModel* WhirlixLampModel(int chain, int lamp);
// The data library's table of the land's drawn-only chunk-model entries, where
// the lamp chains' entries stand beside the main land's basic models.
inline constexpr const char* WhirlixChainLandName = "objLandTable0022_nc";
inline constexpr int WhirlixPoolCount = 22;
struct WhirlixPool {
    KwObject* node;
    std::uint32_t blocks;
};
const WhirlixPool* WhirlixPools();
// The light strips' start offset along a strip of length L at a frame (the
// pattern slides 100 to -100 over 300 frames, the way the y-angle says).
float WhirlixStripStart(std::uint32_t frame, std::int32_t yAngle, float length);
// A chain lamp's brightness at a frame: one lamp lit at a time, 38 updates
// each, from the fourth down, the last one fading as the next comes up.
float WhirlixLampBrightness(std::uint32_t frame, int lamp);
// Writes a pool's poison frame into its model's first texture chunk (the
// texture-id bits 0 to 13, bits 14 and 15 kept); false without one.
bool WhirlixPoolFrameSet(KwModel* model, std::uint32_t frame);
// The stage's object texture list, filled by its archive's load.
KwTexList* WhirlixObjTexList();
// The floor spot's own list, linked by name to the object archive: the plain
// spot (0) and the one shown in the texture box (1).
KwTexList* WhirlixSpotTexList();
// The spot's texture at its floor point q: 1 when q lies inside the texture
// box (-3960 < x < -3700, -17 < y < 587, -1485 < z < -1225), else 0.
int WhirlixSpotTextureAt(const KwVector& q);
// The pools' poison frames, one texture per frame of their 13-frame cycle.
inline constexpr int WhirlixPoisonFrames = 13;
KwTexList* WhirlixPoisonTexList();
