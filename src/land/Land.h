#pragma once
// The land and the world around it, as other subsystems see them: the land table
// and its collision, the ground under a point, the land objects register, the
// lights, the paths and the world links. Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

// The land of a stage: the land table found in the data library, the land
// manager task that culls, draws and animates it, the optional block map, and
// the working buffers shared by the land collision, the ground queries and the
// dynamic land registry.
//
// Callers:
//  - stage start: LandManagerInit / LandManagerInitLit with the table from
//    DataDllLookup("objLandTable" + four-digit stage number), then optionally
//    LandBlockMapLoad;
//  - stage initialisation / exit: LandBuffersAlloc / LandBuffersFree;
//  - stage code writes LandBlockMask[screen] and reads LandVisibleBlocks[screen].
//
// The records are native (pointers at native size) in the field order of the
// game's data; the sample data library builds them with this header.

struct Task;
struct TaskWork;
struct KwMotion;
struct TexList;

// LandEntry flag bits.
inline constexpr std::uint32_t LandFlagDrawn = 0x80000000u;
inline constexpr std::uint32_t LandFlagFar = 0x00800000u;
inline constexpr std::uint32_t LandFlagNoFog = 0x00400000u;
inline constexpr std::uint32_t LandFlagNoPointLight = 0x00008000u;
inline constexpr std::uint32_t LandFlagWater = 0x00002002u;   // any of these: water, measured flat
inline constexpr std::uint32_t LandFlagCollide = 0x00002003u; // any of these: takes part in collision
inline constexpr std::uint32_t LandFlagSolid = 0x00000001u;
// Dynamic land only.
inline constexpr std::uint32_t LandFlagRotated = 0x10000000u;
inline constexpr std::uint32_t LandFlagMoving = 0x08000000u;

struct LandEntry {
    KwVector centre;        // bounding sphere, world units
    float radius;
    KwObject* object;       // root of the entry's model tree
    std::uint32_t unused;
    std::uint32_t blockBits; // 0: every block
    std::uint32_t flags;
};

struct LandAnimEntry {
    float frame;
    float speed;    // frames per update
    float endFrame;
    KwObject* object;
    KwMotion* motion;
};

struct LandTable {
    std::int16_t entryCount;
    std::int16_t visibleCount; // negative: every entry drawn and collidable
    std::int16_t unused;
    std::int16_t animCount;
    std::uint16_t attributes;
    std::uint16_t textureLoadCount; // written at run time
    float drawDistance;
    LandEntry* entries;
    LandAnimEntry* animEntries;  // null: none
    const char* textureArchive;  // null: the stage manages the texture list
    TexList* texList;
};

// One row of a stage's block-map colour table: 0x??RRGGBB and the block bits.
struct LandColourRow {
    std::uint32_t colour;
    std::uint32_t blockBits;
};

struct LandBlockMap {
    std::uint8_t* pixels;
    std::uint32_t* palette;   // pairs {colour key, block bits}
    std::int32_t bitsPerPixel; // 1, 4 or 8
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;      // bytes per pixel row as stored (rows padded to 4 bytes)
    std::int32_t paletteCount;
    float originX, originZ;
    float cellX, cellZ;
    std::int32_t present;
};

// One candidate of the land collision: flags, the model-tree root (the cache key)
// and the owning task (null for static land).
struct LandCandidate {
    std::uint32_t flags;
    KwObject* root;
    Task* owner;
};

// One registered dynamic land entry (the registry's calls are below).
struct DynamicLandEntry {
    std::uint32_t flags;
    KwObject* root;
    Task* owner;
};

// Room for one model-tree node lent to an object.
struct MovableLandSlot {
    KwObject node;
};

inline constexpr int LandVisibleMax = 1024;
inline constexpr int LandCandidateMax = 1024;
inline constexpr int LandNearMax = 128;
inline constexpr int DynamicLandMax = 256;
inline constexpr int MovableLandSlotCount = 256;

// ---- Manager state (read by the collision, ground and dynamic land code) ----
extern LandTable* LandCurrentTable;
extern Task* LandManagerTask;
extern TaskWork* LandManagerWork;
extern std::uint32_t LandDrawSwitch;
extern std::uint32_t LandCollisionSwitch;
extern std::uint32_t LandPointLighting;
extern float LandGatherRange;
extern std::uint32_t LandBlockMask[2];
extern std::uint32_t LandVisibleBlocks[2];
extern LandBlockMap LandBlocks;

// Buffers (null until LandBuffersAlloc).
extern LandEntry** LandVisibleList;
extern std::int16_t LandVisibleCount;
extern DynamicLandEntry* LandNearDynamic;
extern std::int16_t LandNearDynamicCount;
extern LandEntry* LandNearStatic;
extern std::int16_t LandNearStaticCount;
extern LandCandidate* LandCandidates;
extern std::int16_t LandCandidateCountValue;
extern DynamicLandEntry* DynamicLandList;
extern std::int16_t DynamicLandCount;
extern MovableLandSlot* MovableLandSlots;
extern std::uint8_t* MovableLandInUse;

void LandBuffersAlloc();
void LandBuffersFree();
void LandStateReset();

std::int32_t LandManagerInit(LandTable* table);
std::int32_t LandManagerInitLit(LandTable* table);
std::int32_t LandManagerKill();
void LandManager(Task* task);
void LandManagerDisplay(Task* task);
void LandManagerDisplaySorted(Task* task);
void LandManagerDestructor(Task* task);

// Culls the current table for one screen into the visible list.
void LandCull(int screen);
void LandDrawVisible();
void LandDrawAnimated();

// Loads "name.prs" (or the plain file) as the block map; 1 loaded, 0 not. The colour
// table has rowCount rows: a palette colour is matched against at most that many
// (and at most the palette's count), so a file cannot make the search run past it.
std::int32_t LandBlockMapLoad(const char* fileName, const LandColourRow* colours, int rowCount,
                              const KwVector* origin, const KwVector* cellSize);
// As LandBlockMapLoad, from a bitmap already in memory.
std::int32_t LandBlockMapFromImage(const std::uint8_t* image, std::size_t size, const LandColourRow* colours,
                                   int rowCount, const KwVector* origin, const KwVector* cellSize);
void LandBlockMapFree();
std::uint32_t LandBlockLookup(std::uint32_t fallback, float x, float z);

// "objLandTable" + four-digit number, looked up in the data library (null: none).
LandTable* LandTableLookup(int stage);

// Land polygon collision: the land near the players is converted into cached
// world-space triangles once per logic update (LandPolyBuild); queries gather
// the near land (LandGatherNear) and test rays or a moving sphere against the
// cached triangles of each candidate model.
//
// Land models are basic models (graphics/kw/KwBasicModel.h): the triangles
// come from the mesh sets (triangles, quads, strips) of every node of the model
// tree whose form is Basic; a mesh set whose material has attribute 0x00800000
// is double-sided. Nodes holding other models give no triangles.
//
// How callers use it:
//   LandGatherNear(x, y, z, r);                 // fills the candidate list
//   for each candidate c: LandModelRayDown(c.root, &q) / LandModelRaySixDir(...)
// or for a moving sphere:
//   LandPolygonsGather(&q); for each candidate: *LandSphereTestOrigin() = {0,0,0};
//   LandModelSphereHit(c.root, &q, 0);

// A ray result block.
struct LandSurfaceHit {
    std::uint32_t hit;   // 1 = set
    std::uint32_t flags; // of the land that was hit
    Angle angleX;
    Angle angleZ;
    float coordinate;    // along the ray's axis
    KwVector normal;     // unit
};
static_assert(sizeof(LandSurfaceHit) == 32);

struct LandRayDownQuery {
    KwVector point;
    LandSurfaceHit below; // highest surface below y
    LandSurfaceHit above; // lowest surface at or above y
};

// The point and six result blocks: -x, +x, -y (ground), +y (ceiling), -z, +z.
struct GroundQuery {
    KwVector point;
    LandSurfaceHit side[6];
};
enum : int { GroundMinusX = 0, GroundPlusX, GroundMinusY, GroundPlusY, GroundMinusZ, GroundPlusZ };

// The caller-owned moving-sphere query (33 words).
struct LandSphereQuery {
    float radius;
    KwVector centre;
    KwVector movement;
    KwVector up;                 // not touched by the land tests
    std::int16_t hitCount;
    std::int16_t chosenHit;
    std::uint32_t spare[2];
    Angle angleX;                // of the chosen hit
    Angle angleZ;
    KwVector normal;
    KwVector facingNormal;
    KwVector contact;            // averaged over all hits
    KwVector pushedCentre;       // averaged over all hits
    KwVector moveAlongSurface;   // of the chosen hit
    KwVector moveAlongNormal;
};
static_assert(sizeof(LandSphereQuery) == 33 * 4, "the sphere query is 33 words");

// What a moving object that carries players keeps in its ExtraWork: one
// record for player 0, the next for every other player. The callback (may be
// null) is called with the player's task and may move it; the deltas are what
// the object turned and moved this update. An object without an ExtraWork
// carries nobody.
struct CarryRecord {
    void (*callback)(Task* player);
    Angle rotationDelta[3];
    KwVector displacement;
};
struct CarryRecords {
    CarryRecord player[2];
};
// The carrier's records, or null when it has none.
CarryRecords* CarryRecordsOf(const Task* carrier);
// The record a player rides on (player 0's, or the one of every other player).
inline CarryRecord* CarryRecordFor(const Task* carrier, int player) {
    CarryRecords* records = CarryRecordsOf(carrier);
    return records ? &records->player[player == 0 ? 0 : 1] : nullptr;
}

// One touched polygon of the last sphere query (22 words).
struct LandSphereHit {
    Angle angleX;
    Angle angleZ;
    KwVector normal;
    KwVector facingNormal;
    KwVector contact;
    KwVector pushedCentre;
    KwVector moveAlongSurface;
    KwVector moveAlongNormal;
    float startHeight;
    float endHeight;
};
static_assert(sizeof(LandSphereHit) == 22 * 4);

struct LandHitTriangle {
    KwVector a, b, c;
};

struct LandRayCastQuery {
    float length;
    KwVector origin;
    KwVector direction; // unit
    float bestDistance;
    KwVector hitPoint;
    std::uint32_t hit;
    std::uint32_t flags;
    Angle angleX;
    Angle angleZ;
    std::uint32_t unused;
    KwVector normal;
};

// One world-space land triangle.
struct LandPolygon {
    LandPolygon* next;
    LandPolygon* prev;
    KwVector centroid;  // vertex sum x 0.3333
    float radiusSq;     // largest squared centroid-to-vertex distance
    KwVector a, b, c;
    std::uint32_t attributes; // 0x00800000: double-sided
};

struct LandModelCacheNode {
    LandModelCacheNode* next;
    LandModelCacheNode** backLink;
    KwObject* key;       // null once invalidated
    std::uint32_t flags;
    LandPolygon* head;
    LandPolygon* tail;
    std::int32_t gatheredStart;
    std::int32_t gatheredCount;
    float zExtent;
    KwVector centre;
};

inline constexpr std::uint32_t LandDoubleSided = 0x00800000u;
inline constexpr int LandPolygonPoolSize = 8192;
inline constexpr int LandCacheNodePoolSize = 192;
inline constexpr int LandGatheredMax = 192;
inline constexpr int LandSphereHitMax = 128;

void LandPolyReset();
void LandPolyBuild();
void LandNearSetup();
void LandGatherNear(float x, float y, float z, float r);
int LandPolygonsGather(LandSphereQuery* q);
int LandModelSphereHit(KwObject* key, LandSphereQuery* q, std::int32_t loose);
int LandModelRayDown(KwObject* key, LandRayDownQuery* q);
int LandModelRaySixDir(KwObject* key, GroundQuery* q);
int LandRayCast(LandRayCastQuery* q);
int LandEntryRayDown(LandRayDownQuery* q, KwObject* root);

// The shared sphere-test origin (vertex A's local position; callers zero it).
KwVector* LandSphereTestOrigin();
// The candidate list of the last gather and its count.
const LandCandidate* LandCandidateList();
int LandCandidateCount();
// The hit and triangle lists of the last sphere query (count = its hit count).
const LandSphereHit* LandSphereHitList();
const LandHitTriangle* LandSphereTriangleList();
// The gathered-polygon list of the last LandPolygonsGather.
LandPolygon* const* LandGatheredPolygons();
int LandGatheredCount();
// The cache node of a key, or null when the key is not cached.
const LandModelCacheNode* LandCacheFind(const KwObject* key);
// Number of models held in the cache.
int LandCacheModelCount();
// Invalidates the cache node of a key (its key is cleared; the next build drops it).
void LandCacheInvalidate(const KwObject* key);

// Position and rotation of an owner task's TaskWork; false when it has none.
bool LandOwnerPlacement(const Task* owner, KwVector* position, KwAngles* angles);

// Surface angles of a unit normal (a zero normal counts as straight up).
void LandSurfaceAngles(const KwVector& n, Angle* angleX, Angle* angleZ);
// World centre of a dynamic entry's model (rotated entries turn the model centre).
KwVector LandDynamicCentre(const DynamicLandEntry& entry, bool turn);
// Largest of a node's three scale factors.
float LandNodeMaxScale(const KwObject* node);
// The radius and centre of a node's model (0 without a model).
float LandModelRadius(const KwObject* node);
KwVector LandModelCentre(const KwObject* node);

// Ground queries on top of the land polygon collision: the ground height under a
// point, the nearest surfaces in the six axis directions, and the ground probe
// records that players keep under their body and ahead of them.

// A ground probe record (32 bytes).
struct GroundProbe {
    Angle angleX;
    Angle angleZ;
    std::uint32_t flagsAbove;      // 0: none
    std::uint32_t flagsBelow;      // 0: none
    float heightAbove;             // 1,000,000 when none
    float heightBelow;             // -1,000,000 when none
    std::uint32_t flagsAbovePrev;
    std::uint32_t flagsBelowPrev;
};
static_assert(sizeof(GroundProbe) == 32);

inline constexpr float LandNoGround = -1000000.0f;
inline constexpr float LandNoCeiling = 1000000.0f;

// Height of the highest non-water ground at or below y near the point, or
// -1,000,000; angles gets {angle X, (unchanged), angle Z} of that ground (zeros when none).
float LandGroundHeight(float x, float y, float z, std::int32_t* angles);
int LandRaySixDir(GroundQuery* q);
int LandRaySixDirAll(GroundQuery* q);
// Fills a probe from the current candidate list (gather first).
void LandProbePoint(const KwVector* p, GroundProbe* probe);
float VectorLengthSquared(float x, float y, float z);
struct CharacterWork;
namespace Runix::RenderCore {
class Texture;
}
// Built-in shade model `index` (callers use 4, the disc, 2 and 1) at a position with
// optional angles {x, y, z} and scale, drawn flat dark (alpha 0.5, grey 0.2).
void DrawShadeModel(const KwVector* position, const Angle* angles, const KwVector* scale, std::int32_t index);
// Begins rendering into a square shade texture (size 128 or 256) seen from high
// above position; projectionOut receives the matrix that projects world points
// onto the texture (u, v = x / z, y / z of the result). The caller draws the
// character, then ends the render (kwEndRenderToTexture) and pops the matrix
// pushed here. The texture is a render target of the library (kwCreateTexture).
void ShadeTextureRender(std::uint32_t size, const KwVector* position, KwMatrix* projectionOut, const Angle* angleX,
                        const Angle* angleY, Runix::RenderCore::Texture* texture);
// Each update for each player: the probe under the body and the probe ahead.
void PlayerGroundProbe(TaskWork* work, CharacterWork* character);

// Dynamic land: objects register one of their model trees as land (once, at
// set-up) and remove it in their destructor; the land collision then treats the
// model like a land entry whose bounding sphere follows the object. Objects that
// need a node for this borrow one of the 256 movable-land slots.
//
//   MovableLandSlot* slot = LandObjectAlloc();   // optional; null when all are used
//   ... fill slot->node ...
//   DynamicLandAdd(0x18000001, &slot->node, task);
//   ... each update move the node ...
//   DynamicLandRemove(task, &slot->node); LandObjectFree(slot);

void DynamicLandAdd(std::uint32_t flags, KwObject* root, Task* owner);
void DynamicLandRemove(Task* owner, KwObject* root);
MovableLandSlot* LandObjectAlloc();
void LandObjectFree(MovableLandSlot* slot);

// Scene lights and point lights.
//
// Every drawn model is lit by one directional scene light chosen from the stage's
// table of twelve LightEntry records (the land uses light 2). Up to five point
// lights of the per-frame list of 64 can light one model: a drawer calls
// PointLightPick -> PointLightApply (or PointLightApplyMatrix) -> draw -> PointLightEnd.

struct LightEntry {
    KwVector direction; // the light shines along it
    float intensity;
    float ambient;
    float red, green, blue;
};
static_assert(sizeof(LightEntry) == 32);

// Override row of the light file (filled by the stage's light loader).
struct LightEntryEx {
    KwVector direction;
    KwVector colour;
    KwVector ambient;
    std::uint32_t flags; // bit 0: use this row instead of the LightEntry
    std::uint32_t spare[6];
};

struct PointLight {
    std::uint32_t kind;     // lowest byte nonzero: active
    KwVector position;
    float range;
    const void* texture;    // the projected light texture's description
    std::uint32_t value;
    const KwMatrix* matrix;
};

inline constexpr int LightEntryCount = 12;
inline constexpr int PointLightMax = 64;
inline constexpr int PointLightPickMax = 5;

extern LightEntry LightTable[LightEntryCount];
// The scene's three-float vector, which a stage start sets beside its lights.
extern KwVector SceneVector;
extern LightEntryEx LightTableEx[LightEntryCount];
extern std::uint8_t LightScreen;
extern std::uint8_t LightObject;
extern std::uint8_t LightPlayer[2];
extern std::uint8_t LightExtra[2];
// The stage's light mode (0 after reset), read by the characters' displays:
// 1 while screen 0 is drawn, 2 while screen 1 is drawn and 3 always hand the
// screen light to the player drawn.
extern std::uint8_t LightMode;
extern PointLight PointLightList[PointLightMax];
extern std::int16_t PointLightCount;
extern PointLight PointLightPicked[PointLightPickMax];
extern std::int16_t PointLightPickedCount;
// Renderer slots of the five picked lights, in pick order.
extern const int PointLightSlots[PointLightPickMax];
// Each picked light's matrix in the model's frame, in the renderer's 4x4 form
// (PointLightApply); the renderer's per-draw callback uploads them.
extern KwMatrix44 PointLightSlotMatrices[PointLightPickMax];

void LightReset();
void LightSetEntry(std::int32_t n, const LightEntry* src);
void LightSetAmbientIntensity(std::int32_t n, float v);
void LightSetScreenLight(std::uint8_t n);
void LightSetObjectLight(std::uint8_t n);
void LightSetPlayerLight(std::int32_t player, std::uint8_t n);
void LightSelect(std::int32_t n);
void LightSelectForPlayer(std::int32_t player);
// A character's display: the light mode's hand-over (above), then the
// player's own light.
void LightSelectForDisplay(std::int32_t player, std::int32_t screen);

void PointLightAdd(const KwVector* position, std::uint32_t kind, float range, const void* texture,
                   std::uint32_t value, const KwMatrix* matrix);
// Empties the per-frame list (the task system's frame start).
void PointLightListClear();
void PointLightPick(const KwVector* centre, float radius);
void PointLightPickInHeight(const KwVector* centre, float radius, float top, float bottom);
void PointLightApply(const KwVector* position, const KwAngles* angles);
void PointLightApplyMatrix(const KwMatrix* m);
void PointLightEnd();

// Paths: polylines through the world along which players, characters and
// enemies move, the path arithmetic they share, and the path-control tasks that
// put players onto paths.
//
//   PathManagerInit(stagePaths);          // stage start: one control task per path with a control
//   PathCalcPosition(path, &position);    // position, angles, up and direction at a distance
//   PathNearestPoint(path, &pos, &point, &along);

struct PathPoint0 {
    float x, y, z;
};
struct PathPoint1 {
    std::int16_t angleX, angleY; // slope and heading at the point
    float length;                // of the segment to the next point
    float x, y, z;
};
struct PathPoint2 {
    KwVector up;
    float length;
    float x, y, z;
};
static_assert(sizeof(PathPoint0) == 12 && sizeof(PathPoint1) == 20 && sizeof(PathPoint2) == 28);

struct PathData {
    std::int16_t kind;       // bits 0..14: 0, 1 or 2; bit 15: closed loop
    std::int16_t pointCount;
    float totalLength;
    const void* points;
    TaskFunc control;        // exec of the path's control task, or null
};

inline int PathKind(const PathData* p) { return p->kind & 0x7FFF; }
inline bool PathIsLoop(const PathData* p) { return (p->kind & 0x8000) != 0; }

struct PathPosition {
    Angle startAngleX, startAngleY;
    Angle angleX, angleY;
    float distance;          // input; wrapped for loops
    KwVector position;
    KwVector startUp;
    KwVector up;
    KwVector direction;
};

struct PathSegment {
    std::int16_t startAngleX, startAngleY;
    float startLength;
    KwVector start;
    KwVector startUp;
    std::int16_t endAngleX, endAngleY;
    float endLength;
    KwVector end;
    KwVector endUp;
};

// The work of a path-control task (kept in its fourth work slot).
struct PathCtrlWork {
    std::uint8_t mode;       // 0: not yet set up
    std::uint8_t players;    // bit n: player n rides this path through this control
    std::int16_t timer[2];
    KwVector boxMax;
    KwVector boxMin;
    KwVector up;
    const PathData* path;
};

extern Task* PathManagerTask;

std::int32_t PathManagerInit(PathData** list);
Task* PathCtrlCreate(TaskFunc exec);
inline PathCtrlWork* PathCtrlWorkOf(Task* task) {
    return task ? reinterpret_cast<PathCtrlWork*>(task->auxWork) : nullptr;
}

void PathGetPoint(const PathData* p, std::int32_t n, KwVector* out);
void PathGetSegment(const PathData* p, std::int32_t i, PathSegment* out);
std::int32_t PathCalcPosition(const PathData* p, PathPosition* r);
std::int32_t PathFindSegment(const PathData* p, float d, std::int32_t* index);
std::int32_t PathDistanceToPoint(const PathData* p, std::uint32_t n, float* out);
float PathNearestPoint(const PathData* p, const KwVector* pos, KwVector* point, float* along);
float SegmentNearestPoint(const KwVector* a, const KwVector* b, const KwVector* pos, KwVector* out);
// The bounding box of a path's points (each kind read in its own layout), grown by margin.
void PathBoundingBox(const PathData* p, float margin, KwVector* boxMax, KwVector* boxMin);

void PathCtrlNearPoint(Task* task);
void PathCtrlNearPointFast(Task* task);
void PathCtrlOrientedUp(Task* task);
void PathCtrlOrientedDown(Task* task);
void PathCtrlOriented(Task* task);
void PathCtrlCurrent(Task* task);

// The world's part in the layers below it. The graphics library and the task
// system know no world: what they need of it they call through hooks, and
// WorldConnect fills them with the world's own services:
//   - the library's land sphere probe (ProbeLandSphere) and the light placed
//     with every new view (the screen light of the light table);
//   - the task system's camera screens, the freeing of a task's collision
//     record and the release of its placement status.
// The game start calls it before the first frame; tests of the world call it
// in their set-up. Calling it again changes nothing.
void WorldConnect();

// ---- The moving-sphere sweep of vehicles ----------------------------------------------
//
// A vehicle that is not a player (the karts) moves a sphere from where it was to
// where it wants to be: the gathered land triangles push the sphere out of them;
// the result is where it may stand and the normal of what it touched.
struct LandSweep {
    KwVector previous; // the sphere's centre at the start of the frame
    KwVector wanted;   // where the vehicle wants it; resolved in place
    std::uint32_t mask; // land flags to ignore (0: none)
    float radius;
    KwVector normal;   // of the contact (straight up when none)
};
// Nonzero when the sphere touched land; `wanted` then holds the resolved centre.
int LandSphereSweep(LandSweep* sweep);
// Pitch (about x) and roll (about z) of the surface the last sweep touched.
void LandSlopeAngles(Angle* pitch, Angle* roll);
// A segment {start, vector}: whether `point` lies on it and inside the triangle
// (the triangle's plane is taken to hold the point).
struct MoveSegment {
    KwVector start;
    KwVector vector;
};
int MoveSegmentHit(const MoveSegment& segment, const KwVector& point, const LandHitTriangle& triangle);
