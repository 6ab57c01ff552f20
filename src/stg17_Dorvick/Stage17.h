#pragma once
// Stage 17, Dorvick: the walker runs and shoots along a city's elevated roads,
// past parked cars that are knocked flying, signs, lamps and barriers that
// break, under presses, beside slabs that topple when their dynamite goes and
// across stretches of road that shake, crack and drop away.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;
struct KwGcModel;
struct EfCrash3DPart;

// ---- The module -------------------------------------------------------------------------------

extern ModuleRecord Stage17Record;
void Stage17Register();
void Stage17Select();
void Stage17Start();
void Stage17End();
std::int32_t Stage17Exec();

inline constexpr int Stage17ObjectRows = 85;
extern const ObjectList Stage17ObjectList;
inline constexpr float Stage17FallOutHeight = -260.0f;
inline constexpr const char* Stage17Music = "d_orvick.adx";
inline constexpr const char* Stage17TwoPlayerMusic = "btl_kx.adx";
inline constexpr int Stage17BlockRows = 9;
inline constexpr LandColourRow Stage17BlockColours[Stage17BlockRows] = {
    {0xFF000000u, 0x00u}, {0xFFFF0000u, 0x22u}, {0xFFFFFF00u, 0x66u}, {0xFF00FFFFu, 0x44u}, {0xFF0000FFu, 0xCCu},
    {0xFFFF00FFu, 0x08u}, {0xFF00FF00u, 0x18u}, {0xFFFF6400u, 0x10u}, {0xFF006400u, 0x30u}};
inline constexpr KwVector Stage17BlockOrigin = {-1500.0f, 0.0f, 1898.1133f};
inline constexpr KwVector Stage17BlockCell = {18.163265f, 0.0f, 18.160378f};
inline constexpr float Stage17SkyRoot = -886.525f;
// The sound bank's descriptors (17 rows, shared with stage 39).
extern const SeTable Stage17SeTable;
extern const StageMotionRow Stage17MotionRows[2];
// The ten fall zones (three for every character, seven with the zone flag).
inline constexpr int Stage17ZoneCount = 10;
extern KillZoneRow Stage17Zones[Stage17ZoneCount + 1];
void Stage17SkyDisplay(Task* task);

// ---- Program data -----------------------------------------------------------------------------

KwTexList* DorvickObjectTexList();
KwTexList* DorvickSkyTexList();
KwTexList* DorvickGlowTexList();
// The small signs' eight textures; faces 5 to 7 are the signs.
KwTexList* DorvickSignTexList();
// Builds the program's models and binds the kind tables (the stage start).
void DorvickModelsBind();
KwObject* DorvickSky();
KwObject* DorvickFallZone(int i);

// ---- Cars (o_dv_car) ----------------------------------------------------------------------------

// Stage 17's kinds on stage 13's row record: rows 9 to 15 repeat 2 to 8.
inline constexpr int DvCarKindCount = 16;
extern CarKindRow DvCarKindRows[DvCarKindCount];
enum : std::uint32_t { DvCarNoPush = 0x02, DvCarSiren = 0x10, DvCarBeacon = 0x20 };
// Stage 17's rule for a wreck: its bounces, life cut and roof loss.
extern const CarCrashStyle DvCarCrashStyle;
// The kind from scale z: trunc(scale z + 0.1), a non-negative remainder of 16.
int DvCarKindOf(float scaleZ);
// Kinds 2 to 8 (one draw).
int CarRandomKind();
void CARKAZ17(Task* task);
void DvCarInit(Task* task);
void DvCarExec(Task* task);
void DvCarDisplay(Task* task);
void DvCarDestructor(Task* task);
// The car's collision centres from its transform (built when `make`).
void CarShapesUpdate(Task* task, bool make, const CarKindRow* row);
// The vector's z in the current matrix's rotation as |z| or max(z, 0), with
// white at that alpha.
// The car's shade box, built before each body draw into the shared scratch
// vertices: the four corners (+-half width, height, +-half length) turned by
// the car's rotation (Y, X, Z) on top, and below them at y -200 the corners
// drawn in toward the point (0, -200, 0) to 0.12 and moved 70 along x and z.
// Vertex i: bit 0 the x side, bit 1 top, bit 2 the z side.
inline constexpr int CarShadeVertexCount = 8;
extern KwVector CarShadeVertices[CarShadeVertexCount];
void CarShadeBuild(float halfWidth, float halfLength, float height, const std::int32_t* rotation);
// The shade the box casts: black at three eighths.
inline constexpr std::uint32_t DvCarShadeColour = 0x60000000u;
void FacingAlphaAbs(const KwVector* direction, float* value, std::uint32_t* colour);
void FacingAlpha(const KwVector* direction, float* value, std::uint32_t* colour);
extern std::int32_t DvCarCrashCount;
// The siren riding a car.
void ObjectCarSirenInit(Task* task);
void ObjectCarSirenExec(Task* task);

// ---- Hammers (o_dv_robj, o_dv_hammer3) ----------------------------------------------------------

void HAMMER17(Task* task);
void DvHammerExec(Task* task);
void DvHammerDisplay(Task* task);
// The press's height change now: the stage 13 cycle on the 12-bit step.
float DvHammerOffset(TaskWork* w, std::uint32_t frame);

enum : std::uint8_t { SlabWaiting = 0, SlabTipping = 1, SlabRocking = 2, SlabResting = 3 };
enum : std::uint8_t { SlabYawSide = 0x1, SlabNearEdge = 0x2 };
struct SlabWork {
    float slideSpeed;
    float slideOffset;
    std::int32_t tip, yaw;
    std::int32_t tipSpeed, yawSpeed;
    // The yaw started the last frame flat and was pinned flat again at once:
    // the one-frame pull across the side edges keeps its speed near +-73
    // for good, so a flat, pinned yaw counts as still in the rest test.
    bool yawPinned;
};
// The slab's own records (typed, freed by its destructor).
struct SlabRecord {
    SlabWork motion;
    KwMatrix matrix;
    MovableLandSlot* slot;
    Task* collision;
    std::int32_t lastAngles[3];
};
SlabRecord* SlabRecordOf(Task* task);
inline std::int32_t SlabLeanOf(std::int32_t rotationX) { return (rotationX >> 4) & 0x3FF; }
void HAMMER3(Task* task);
void Hammer3Exec(Task* task);
void Hammer3Display(Task* task);
void Hammer3Destructor(Task* task);
void Hammer3Transform(Task* task);
// One state step of the slab (the state byte picks it).
void Hammer3Step(Task* task);
// The quake at player 1 from the impact segment; the strength and power.
void Hammer3QuakeOf(float distance, float* strength, int* power);

// ---- Road objects (o_dv_robj) -----------------------------------------------------------------

struct RoadObjCrashRecord {
    KwTexList* wreckTexList;
    KwObject* wreck;                 // null: removed for good after breaking
    const EfCrash3DPart* fragments;
    std::int32_t fragmentCount;
    std::int32_t noDraw;
};
struct RoadObjKindRow;
using RoadObjHook = void (*)(Task* task, TaskWork* work, const RoadObjKindRow* row);
struct RoadObjPieceEntry {
    float offset[3];
    float scale[3];
    TaskFunc init;
};
struct RoadObjKindRow {
    std::uint32_t flags;
    KwTexList* texList;
    KwObject* object;
    const CollisionShape* shapes;
    std::int32_t shapeCount;
    TaskFunc display;
    RoadObjHook hook;
    const RoadObjCrashRecord* crash;
    const RoadObjPieceEntry* pieces;
    std::int32_t entryCount;
};
enum : std::uint32_t {
    RoadObjFixedMatrix = 0x02,
    RoadObjWholeTree = 0x04,
    RoadObjPaper = 0x08,
    RoadObjSecondSound = 0x10,
    RoadObjHidden = 0x8000,
};
struct RoadObjKindTable {
    RoadObjKindRow* rows;
    std::int32_t count;
};
extern RoadObjKindTable RoadObjTable, PoleObjTable, RoadObjPieceTable;
enum : std::uint8_t { RoadObjHit = 0x01, RoadObjHitSecond = 0x02, RoadObjBroken = 0x40, RoadObjWreck = 0x80 };
// The road object's own record: the swing of the knock-over kinds and the
// fixed placement matrix.
struct RoadObjRecord {
    const RoadObjKindTable* table;
    float swing, swingSpeed;
    KwMatrix* matrix;
};
RoadObjRecord* RoadObjRecordOf(Task* task);
// Clamps scale x to the table and stores it back; the kind.
int RoadObjKindOf(TaskWork* w, std::int32_t count);
// Brightness of a signal lamp (0, 1, 2) at a frame count.
float RoadObjSignalBrightness(std::uint32_t frame, int lamp);
void ROBJ(Task* task);
void POLEOBJ(Task* task);
void RoadObjPieceInit(Task* task);
void RoadObjExec(Task* task);
void RoadObjPieceExec(Task* task);
void RoadObjDestructor(Task* task);
void RoadObjHookCollide(Task* task, TaskWork* work, const RoadObjKindRow* row);
void RoadObjHookKnockOver(Task* task, TaskWork* work, const RoadObjKindRow* row);
void RoadObjHookChildBreak(Task* task, TaskWork* work, const RoadObjKindRow* row);
void RoadObjHookDirectBreak(Task* task, TaskWork* work, const RoadObjKindRow* row);
void RoadObjHookPieceBreak(Task* task, TaskWork* work, const RoadObjKindRow* row);
void RoadObjHookSpawnPieces(Task* task, TaskWork* work, const RoadObjKindRow* row);
void RoadObjDisplayTilt(Task* task);
void RoadObjDisplayModel(Task* task);
void RoadObjDisplayStretched(Task* task);
void RoadObjDisplayPiece(Task* task);
void RoadObjDisplaySignal(Task* task);
void RoadObjDisplayBreakable(Task* task);
KwModel* DorvickPaperModel();

// ---- Road-side objects (o_dv_robj) --------------------------------------------------------------

void SE_KAZE17(Task* task);
void ObjectWindBoxExec(Task* task);
void SE_TOPPU(Task* task);
void ObjectAmbientSeExec(Task* task);
void SB_S(Task* task);
void ObjectSignBoardDisplay(Task* task);
// The face of a small sign: texture 5, 6 or 7.
inline int SignBoardFace(std::int32_t rotationX) { return (rotationX & 0xFF) % 3 + 5; }
// The sign chunk's texture word showing that face: its top two bits are kept.
inline std::uint16_t SignBoardTextureNumber(std::uint16_t word, std::int32_t rotationX) {
    return static_cast<std::uint16_t>((word & 0xC000u) | static_cast<std::uint16_t>(SignBoardFace(rotationX)));
}
// The sand mound's shape-motion frame for the cloud's size: 0 (flat) at size
// 0, rising fast at first, 7 (the full mound) at size 7.
float SandMorphFrame(float size);
void SB_L(Task* task);
void PANEL(Task* task);
void DvModelExec(Task* task);
void DvModelDisplay(Task* task);
void RLIGHT(Task* task);
void ObjectRLightExec(Task* task);
void ObjectRLightDisplay(Task* task);
void ObjectRLightGlow(Task* task);
void BUFFER(Task* task);
void ObjectBufferExec(Task* task);
void ObjectBufferDisplay(Task* task);
void ObjectSand(Task* task);
void ObjectSandExec(Task* task);
void ObjectSandDisplay(Task* task);

// ---- Lights and fan (o_dv_light) ----------------------------------------------------------------

struct ComObjTrail;
struct GlowLightRecord {
    ComObjTrail* trails[2];
};
void GLIGHT(Task* task);
void GLIGHT2(Task* task);
void ObjectGlowLight2Exec(Task* task);
void ObjectGlowLightDisplay(Task* task);
void ObjectGlowLight2Display(Task* task);
void ObjectGlowLightDestructor(Task* task);
// Whether a light at that view depth is drawn (z not above 100).
inline bool GlowLightShown(float viewZ) { return !(viewZ > 100.0f); }
// GLIGHT2's sprite and trail colours from its scale.
std::uint32_t GlowLight2Colour(float r, float g, float b, std::uint32_t alpha);
void FUN(Task* task);
void ObjectFanExec(Task* task);
void ObjectFanDisplay(Task* task);
