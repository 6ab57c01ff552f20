#pragma once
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
#include "src/land/LandTable.h"

#include <cstdint>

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
