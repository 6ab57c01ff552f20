// Land polygon collision: the near-land lists, the polygon cache and the ray
// and moving-sphere tests against cached world-space triangles.
#include "src/land/Land.h"
#include "graphics/kw/KwVectorMath.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/Camera/Camera.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {


// All cached triangles and cache nodes come from these two fixed pools, linked through next into
// the free lists. Running out is a normal case that the conversion has to handle.
LandPolygon LandPolyPool[LandPolygonPoolSize];
LandModelCacheNode LandNodePool[LandCacheNodePoolSize];
LandPolygon* LandPolyFree = nullptr;
LandModelCacheNode* LandNodeFree = nullptr;
// A node's backLink holds the address of the pointer that leads to it, either this head or the
// next field of the node before, so a node can be unlinked without a search.
LandModelCacheNode* LandCacheHead = nullptr;
// Filled by LandPolygonsGather model by model, so each cache node finds its share as the run of
// gatheredCount pointers from gatheredStart.
LandPolygon* LandGathered[LandGatheredMax];
int LandGatheredN = 0;
// LandHits and LandHitTriangles run in parallel by index. LandModelSphereHit writes both from
// index 0 each time, so results must be read before the next model is tested.
LandSphereHit LandHits[LandSphereHitMax];
LandHitTriangle LandHitTriangles[LandSphereHitMax];
// LandModelSphereHit adds this to the turned corners of the triangle, while the sphere path stays
// relative to the first corner. At zero both share one origin.
KwVector LandTestOrigin = {0.0f, 0.0f, 0.0f};
bool LandPoolsReady = false;

// A small map from a model key to the first value given for it, rebuilt when
// what it maps changes: the build asks each candidate for its cache node and
// each node for its candidate, which as two nested scans cost candidates x
// nodes every frame, and every test looks its model's node up.
template <int Slots>
struct LandKeyMap {
    // The probes wrap with a bit mask, which equals a remainder only for a power of two.
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");
    const KwObject* keys[Slots];
    std::uintptr_t values[Slots];
    // A slot is in use only when its stamp equals the current one, so keys and values mean nothing
    // until the slot has been stamped.
    std::uint32_t stamps[Slots] = {};
    std::uint32_t stamp = 0;

    // Empties the map by moving to a new stamp instead of touching the slots. When the counter
    // wraps to 0 the old stamps are wiped, or they could match again. It must run before the first
    // AddFirst or Find: with both stamps at 0 the untouched slots would all count as taken.
    void Clear() {
        if (++stamp == 0) {
            std::memset(stamps, 0, sizeof stamps);
            stamp = 1;
        }
    }
    static std::uint32_t SlotOf(const KwObject* key) {
        const auto bits = reinterpret_cast<std::uintptr_t>(key);
        return static_cast<std::uint32_t>(((bits >> 4) * 0x9E3779B97F4A7C15ull) >> 40) & (Slots - 1);
    }
    // Keeps the first value given for a key.
    void AddFirst(const KwObject* key, std::uintptr_t value) {
        // Probes the following slots until it meets the key or a free slot. Nothing else ends the
        // loop, so the map must have more slots than keys.
        for (std::uint32_t i = SlotOf(key);; i = (i + 1) & (Slots - 1)) {
            if (stamps[i] != stamp) {
                stamps[i] = stamp;
                keys[i] = key;
                values[i] = value;
                return;
            }
            if (keys[i] == key) return;
        }
    }
    bool Find(const KwObject* key, std::uintptr_t* value) const {
        for (std::uint32_t i = SlotOf(key);; i = (i + 1) & (Slots - 1)) {
            // Keys are never removed one by one, so a free slot proves that the key is not further
            // along.
            if (stamps[i] != stamp) return false;
            if (keys[i] == key) {
                *value = values[i];
                return true;
            }
        }
    }
};
// A converted model's points, transformed (indices are 16-bit).
KwVector LandPointBuffer[kKwBasicMaxPoints];

struct LandSlice {
    LandPolygon* head;
    LandPolygon* tail;
};
// Buckets by z that LandConvertInto uses to bring the triangles of one model into rough z order.
// They hold the last model's pointers until the next conversion clears them.
LandSlice LandSlices[128];

inline KwVector LandSub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KwVector LandAdd(const KwVector& a, const KwVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KwVector LandScale(const KwVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline KwVector LandCross(const KwVector& a, const KwVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LandLength(const KwVector& a) { return std::sqrt(VecDot(a, a)); }
// A vector of length zero has no direction and gives the fallback, which avoids the division.
inline KwVector LandUnit(const KwVector& a, const KwVector& fallback) {
    const float l = LandLength(a);
    return l > 0.0f ? LandScale(a, 1.0f / l) : fallback;
}

KwVector LandTransformPoint(const KwMatrix& m, const KwVector& p) {
    return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3], m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
            m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
}

// Places a node on a matrix: translate, rotate Z, Y, X, scale (honouring the
// node's no-translation / no-rotation / no-scale flags when asked).
void LandNodeTransform(KwMatrix* m, const KwObject* node, bool honourFlags) {
    const std::uint32_t f = honourFlags ? node->flags : 0u;
    if (!(f & 1u)) kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
    if (!(f & 2u)) kwRotateMatrixZYX(node->angles[2], node->angles[1], node->angles[0], m);
    if (!(f & 4u)) {
        KwMatrix s = kwIdentityMatrix();
        s.m[0] = node->scale.x;
        s.m[5] = node->scale.y;
        s.m[10] = node->scale.z;
        kwMultiplyMatrix(m, m, &s);
    }
}

// Hands every triangle of a node's own basic model, its points transformed by
// m, to emit with the attribute flags of its mesh set's material (0 without
// materials); emit returns false to stop. Nodes holding another form of model
// are not land models and give no triangles. Triangles that repeat an index
// have no area and are left out; an index beyond the points drops its triangle.
template <class Emit>
bool LandModelTriangles(const KwObject* node, const KwMatrix& m, Emit&& emit) {
    // A node without usable triangles counts as finished, not as stopped, so true is returned and
    // the caller carries on.
    if (!node || !node->model || node->form != KwModelForm::Basic) return true;
    const auto* model = static_cast<const KwBasicModel*>(node->model);
    if (!model->points || !model->meshSets || model->pointCount <= 0) return true;
    const auto points = static_cast<std::uint32_t>(
        model->pointCount < static_cast<std::int32_t>(kKwBasicMaxPoints) ? model->pointCount
                                                                                         : kKwBasicMaxPoints);
    // The points are transformed once into a shared buffer and reused by all mesh sets. An emit
    // that called this function again would overwrite the points still being read.
    for (std::uint32_t i = 0; i < points; ++i) LandPointBuffer[i] = LandTransformPoint(m, model->points[i]);
    for (std::uint32_t s = 0; s < model->meshSetCount; ++s) {
        const KwBasicMeshSet& set = model->meshSets[s];
        const KwBasicMaterial* material = kwBasicMeshSetMaterial(*model, set);
        const std::uint32_t attributes = material ? material->attributes : 0u;
        // Returning false from the inner function ends only the walk over this mesh set. This
        // variable carries the stop out, so that the remaining sets are skipped as well.
        bool go = true;
        kwForEachBasicPolygon(set, [&](const KwBasicPolygon& polygon) {
            // Adding on the left avoids an unsigned wrap for short polygons: a count of 2 gives no
            // triangle and a count of 5 gives three.
            for (std::uint32_t i = 0; i + 2 < polygon.count; ++i) {
                std::uint16_t t[3];
                kwBasicTriangle(polygon, i, t);
                if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
                if (t[0] >= points || t[1] >= points || t[2] >= points) continue;
                if (!emit(LandPointBuffer[t[0]], LandPointBuffer[t[1]], LandPointBuffer[t[2]], attributes)) {
                    go = false;
                    return false;
                }
            }
            return true;
        });
        if (!go) return false;
    }
    return true;
}

// Every ray and sphere test looks its model's node up, many times a frame:
// a walk of the node list each time cost more than the tests themselves. The
// map holds each key's first node in list order (the one the walk found) and
// is rebuilt on the first look-up after the list or a key changed.
static_assert(LandCacheNodePoolSize * 4 <= 1024, "the node map stays sparse");
LandKeyMap<1024> LandFindMap;
bool LandFindMapStale = true;

// Has to follow each change to the node list or to a key. Without it LandFindNode would go on
// answering from the old map.
void LandNodesChanged() { LandFindMapStale = true; }

// ---- Pools ----------------------------------------------------------------------

LandPolygon* LandTakePolygon() {
    // The last free polygon is never handed out, so null is returned while one is still on the
    // list, and a pool of N serves N - 1. LandTakeNode works the same way.
    if (!LandPolyFree || !LandPolyFree->next) return nullptr;
    LandPolygon* p = LandPolyFree;
    LandPolyFree = p->next;
    p->next = p->prev = nullptr;
    return p;
}

void LandReturnPolygons(LandPolygon* head) {
    while (head) {
        // Read first, because the line below reuses next to link the polygon into the free list.
        LandPolygon* next = head->next;
        head->next = LandPolyFree;
        head->prev = nullptr;
        head->radiusSq = 0.0f;
        LandPolyFree = head;
        head = next;
    }
}

LandModelCacheNode* LandTakeNode() {
    if (!LandNodeFree || !LandNodeFree->next) return nullptr;
    LandModelCacheNode* n = LandNodeFree;
    LandNodeFree = n->next;
    n->next = nullptr;
    return n;
}

// Takes a node that is linked in the cache list, returns its triangles to the pool and puts the
// node on the free list. A node that is not linked has no backLink and must not be passed.
void LandDropNode(LandModelCacheNode* node) {
    LandNodesChanged();
    LandReturnPolygons(node->head);
    node->head = node->tail = nullptr;
    *node->backLink = node->next;
    // The follower must now point back at the pointer that leads to it, or dropping it later would
    // write into the freed node.
    if (node->next) node->next->backLink = node->backLink;
    node->key = nullptr;
    node->backLink = nullptr;
    node->next = LandNodeFree;
    LandNodeFree = node;
}

void LandEnsurePools() {
    if (!LandPoolsReady) LandPolyReset();
}

// Gives null for a null key and for models without a node. Nodes whose key was cleared by
// LandCacheInvalidate are left out of the map, so they cannot be found although they are still
// linked.
LandModelCacheNode* LandFindNode(const KwObject* key) {
    if (!key) return nullptr;
    if (LandFindMapStale) {
        LandFindMap.Clear();
        for (LandModelCacheNode* n = LandCacheHead; n; n = n->next)
            if (n->key) LandFindMap.AddFirst(n->key, reinterpret_cast<std::uintptr_t>(n));
        LandFindMapStale = false;
    }
    std::uintptr_t found = 0;
    return LandFindMap.Find(key, &found) ? reinterpret_cast<LandModelCacheNode*>(found) : nullptr;
}

// Looks at the candidate list as it stands now, so the answer follows the most recent gather. The
// null key of an invalidated node is never a candidate.
bool LandKeyIsCandidate(const KwObject* key) {
    if (!key || !LandCandidates) return false;
    for (int i = 0; i < LandCandidateCountValue; ++i)
        if (LandCandidates[i].root == key) return true;
    return false;
}

// ---- Conversion ----------------------------------------------------------------------

struct LandConvertState {
    // World z of the model's centre, around which the 128 z slices are laid out.
    float sliceReference;
    // Largest z span of a triangle so far. LandPolygonsGather widens its z window by it, since it
    // looks only at centroids.
    float zExtent;
    // Set when the pool runs out. It ends the whole tree walk, and the model keeps the triangles
    // converted up to then.
    bool exhausted;
};

bool LandAddPolygon(LandConvertState& st, const KwVector& a, const KwVector& b, const KwVector& c,
                    std::uint32_t attributes) {
    LandPolygon* p = LandTakePolygon();
    if (!p) {
        st.exhausted = true;
        return false;
    }
    p->a = a;
    p->b = b;
    p->c = c;
    p->attributes = attributes;
    p->centroid = LandScale(LandAdd(LandAdd(a, b), c), 0.3333f);
    const KwVector da = LandSub(a, p->centroid), db = LandSub(b, p->centroid), dc = LandSub(c, p->centroid);
    // Squared distance from the centroid to the farthest corner, the bounding sphere that the
    // gather tests.
    p->radiusSq = std::fmax(VecDot(da, da), std::fmax(VecDot(db, db), VecDot(dc, dc)));
    // Slices are 16 units deep with the reference in slice 64. A centroid 40 units beyond it gives
    // 40 >> 4 = 2 and slice 66, one 40 units before it gives -3 and slice 61. Whatever lies more
    // than about 1024 units away lands in the first or last slice.
    int slice = (static_cast<int>(p->centroid.z - st.sliceReference) >> 4) + 64;
    if (slice < 0) slice = 0;
    if (slice > 127) slice = 127;
    LandSlice& s = LandSlices[slice];
    // New triangles go to the front, so inside one slice they are in reverse order of arrival and
    // not sorted by z.
    p->next = s.head;
    p->prev = nullptr;
    if (s.head) s.head->prev = p;
    else s.tail = p;
    s.head = p;
    st.zExtent = std::fmax(st.zExtent, std::fmax(std::fabs(a.z - b.z), std::fmax(std::fabs(b.z - c.z), std::fabs(c.z - a.z))));
    return true;
}

// Siblings are taken in the loop and children by recursion, each sibling starting from the
// parent's matrix again. The depth limit of 64 bounds the recursion. The node flags are not
// honoured here, so position, angles and scale are applied to each node.
void LandConvertTree(const KwObject* node, const KwMatrix& parent, LandConvertState& st, int depth) {
    for (; node && !st.exhausted && depth < 64; node = node->sibling) {
        KwMatrix m = parent;
        LandNodeTransform(&m, node, false);
        if (node->child) LandConvertTree(node->child, m, st, depth + 1);
        if (st.exhausted) return;
        LandModelTriangles(node, m, [&](const KwVector& a, const KwVector& b, const KwVector& c, std::uint32_t at) {
            return LandAddPolygon(st, a, b, c, at);
        });
    }
}

void LandConvertInto(LandModelCacheNode* node, KwObject* key, std::uint32_t flags) {
    // Pointers left from the previous model would otherwise be chained into this one.
    std::memset(LandSlices, 0, sizeof LandSlices);
    KwMatrix m = kwIdentityMatrix();
    LandNodeTransform(&m, key, false);
    // The centre is moved into world space by the root's own placement, because the centroids that
    // are compared with its z are world points too.
    const KwVector centre = LandTransformPoint(m, LandModelCentre(key));
    LandNodesChanged();
    node->key = key;
    node->flags = flags;
    node->centre = centre;
    node->head = node->tail = nullptr;
    node->gatheredStart = node->gatheredCount = 0;
    node->zExtent = 0.0f;
    LandConvertState st = {centre.z, 0.0f, false};
    // Starts from the identity and not from m, as the walk applies the root's placement itself and
    // would otherwise apply it twice.
    LandConvertTree(key, kwIdentityMatrix(), st, 0);
    // Chains the slices from low to high z into one list linked both ways, so the gather can enter
    // it from either end. Empty slices are passed over.
    for (LandSlice& s : LandSlices) {
        if (!s.head) continue;
        if (!node->head) {
            node->head = s.head;
        } else {
            node->tail->next = s.head;
            s.head->prev = node->tail;
        }
        node->tail = s.tail;
    }
    node->zExtent = st.zExtent;
}

// ---- Near tests ------------------------------------------------------------------

float LandHorizontalOrFullSq(const KwVector& a, const KwVector& b, bool flat) {
    // With flat set the height is left out. The callers use this for water, which then counts as
    // near however far above or below the point it is.
    const float dx = a.x - b.x, dy = flat ? 0.0f : a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void LandAppendCandidate(std::uint32_t flags, KwObject* root, Task* owner) {
    // A full list drops further candidates without a sign to the caller.
    if (LandCandidateCountValue >= LandCandidateMax) return;
    LandCandidates[LandCandidateCountValue++] = {flags, root, owner};
}

// Surface angles of the facing normal of a sphere hit (the poles are special).
void LandFacingAngles(const KwVector& f, Angle* ax, Angle* az) {
    // Close to the z axis x and y are nearly zero and the angle between them is noise. Z then gets
    // 0 and X a fixed quarter turn, 0x4000 towards +z and 0xC000 towards -z.
    const bool small = std::fabs(f.x) < 0.002f && std::fabs(f.y) < 0.002f;
    if (f.z > 0.99996f || (small && f.z > 0.0f)) {
        *ax = 0x4000;
        *az = 0;
    } else if (f.z < -0.99996f || (small && f.z < 0.0f)) {
        *ax = 0xC000;
        *az = 0;
    } else {
        LandSurfaceAngles(f, ax, az);
    }
}

// Compares the side of the point against the three edges; it is inside when no two disagree, so
// either winding works and an edge counts as inside. For (0,0), (4,0), (0,4) the point (1,1) gives
// 4, 8, 4 and is inside, while (3,3) gives 12 and -8 and is outside.
bool LandInside2D(float ax, float ay, float bx, float by, float cx, float cy, float px, float py) {
    const float c0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    const float c1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const float c2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    return c0 * c1 >= 0.0f && c1 * c2 >= 0.0f && c0 * c2 >= 0.0f;
}

// Takes a normal of any length and stores it as a unit vector, with straight up in place of a zero
// one. The angles are derived from the stored normal.
void LandSetBlock(LandSurfaceHit& block, std::uint32_t flags, float coordinate, const KwVector& n) {
    block.hit = 1;
    block.flags = flags;
    block.coordinate = coordinate;
    block.normal = LandUnit(n, {0.0f, 1.0f, 0.0f});
    LandSurfaceAngles(block.normal, &block.angleX, &block.angleZ);
}

// The vertical ray through one triangle; false when it does not count.
bool LandDownThrough(const LandPolygon& p, float x, float z, float* h, KwVector* n) {
    if (!LandInside2D(p.a.x, p.a.z, p.b.x, p.b.z, p.c.x, p.c.z, x, z)) return false;
    *n = LandCross(LandSub(p.b, p.a), LandSub(p.c, p.a));
    // The normal is not unit length here, so this leaves out triangles that are nearly upright and
    // also very small ones. It keeps the division below away from zero.
    if (n->y * n->y < 0.0001f) return false;
    *h = p.a.y - (n->x * (x - p.a.x) + n->z * (z - p.a.z)) / n->y;
    return true;
}

// Keeps the highest surface below the point and the lowest one above it. A surface exactly at the
// point counts as above: for a point at 10 and surfaces at 2, 7, 10 and 15, below gets 7 and above
// gets 10.
void LandDownKeep(LandRayDownQuery* q, float h, const KwVector& n, std::uint32_t flags) {
    if (h < q->point.y) {
        if (!q->below.hit || h > q->below.coordinate) LandSetBlock(q->below, flags, h, n);
    } else {
        if (!q->above.hit || h < q->above.coordinate) LandSetBlock(q->above, flags, h, n);
    }
}

// Kept between calls of LandEntryRayDown so that its memory is reused. Only the contents are
// cleared.
std::vector<LandPolygon> LandEntryScratch;

} // namespace

// ---- Public ------------------------------------------------------------------------

void LandSurfaceAngles(const KwVector& n0, Angle* angleX, Angle* angleZ) {
    KwVector n = n0;
    // A zero normal is treated as straight up, which gives 0 for both angles.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) n = {0.0f, 1.0f, 0.0f};
    // Rounding can push a unit normal slightly past 1, where asin has no result.
    const float z = std::fmax(-1.0f, std::fmin(1.0f, n.z));
    *angleX = static_cast<Angle>(std::asin(z) * kAnglePerRadian);
    *angleZ = static_cast<Angle>(std::atan2(n.x, n.y) * -kAnglePerRadian);
}

float LandNodeMaxScale(const KwObject* node) {
    return std::fmax(node->scale.x, std::fmax(node->scale.y, node->scale.z));
}

float LandModelRadius(const KwObject* node) {
    KwVector centre;
    float radius;
    kwNodeModelSphere(node, &centre, &radius);
    return radius;
}

KwVector LandModelCentre(const KwObject* node) {
    KwVector centre;
    float radius;
    kwNodeModelSphere(node, &centre, &radius);
    return centre;
}

// The sphere centre of the model is an offset from the root's position. It is turned by the root's
// angles only when the caller asks and the entry is marked as rotated. The root's scale is not
// applied to it.
KwVector LandDynamicCentre(const DynamicLandEntry& entry, bool turn) {
    const KwObject* node = entry.root;
    KwVector centre = LandModelCentre(node);
    if (turn && (entry.flags & LandFlagRotated)) {
        KwMatrix m = kwIdentityMatrix();
        // This node flag selects another order of rotation, Y then X then Z, so the centre has to
        // be turned the same way.
        if (node->flags & 0x20u) {
            kwRotateMatrixY(&m, node->angles[1]);
            kwRotateMatrixX(&m, node->angles[0]);
            kwRotateMatrixZ(&m, node->angles[2]);
        } else {
            kwRotateMatrixZYX(node->angles[2], node->angles[1], node->angles[0], &m);
        }
        KwVector turned;
        kwTransformVector(&centre, &turned, &m);
        centre = turned;
    }
    return LandAdd(node->position, centre);
}

// Hands out the variable itself, so a caller can change the origin for later sphere tests.
KwVector* LandSphereTestOrigin() { return &LandTestOrigin; }
const LandCandidate* LandCandidateList() { return LandCandidates; }
int LandCandidateCount() { return LandCandidates ? LandCandidateCountValue : 0; }
const LandSphereHit* LandSphereHitList() { return LandHits; }
const LandHitTriangle* LandSphereTriangleList() { return LandHitTriangles; }
LandPolygon* const* LandGatheredPolygons() { return LandGathered; }
int LandGatheredCount() { return LandGatheredN; }
const LandModelCacheNode* LandCacheFind(const KwObject* key) { return LandFindNode(key); }

int LandCacheModelCount() {
    int n = 0;
    for (LandModelCacheNode* node = LandCacheHead; node; node = node->next) ++n;
    return n;
}

// Only clears the key. The node keeps its triangles until the sweep in LandPolyBuild drops it, and
// since look-ups no longer find the model it gives no hits until a build converts it again.
void LandCacheInvalidate(const KwObject* key) {
    if (LandModelCacheNode* node = LandFindNode(key)) {
        node->key = nullptr;
        LandNodesChanged();
    }
}

// Returns false and leaves both outputs untouched when there is no owner or the owner has no work.
// Either output may be null if it is not wanted.
bool LandOwnerPlacement(const Task* owner, KwVector* position, KwAngles* angles) {
    if (!owner || !owner->work) return false;
    const TaskWork* w = owner->work;
    if (position) *position = {w->position.x, w->position.y, w->position.z};
    if (angles) *angles = {w->rotation[0], w->rotation[1], w->rotation[2]};
    return true;
}

// Rebuilds both free lists from scratch, which empties the cache without visiting its nodes.
// Pointers to polygons or nodes taken earlier are no longer valid, so the gathered count is
// cleared too.
void LandPolyReset() {
    LandCacheHead = nullptr;
    LandNodesChanged();
    for (int i = 0; i < LandPolygonPoolSize; ++i) {
        LandPolyPool[i].next = i + 1 < LandPolygonPoolSize ? &LandPolyPool[i + 1] : nullptr;
        LandPolyPool[i].prev = nullptr;
        LandPolyPool[i].radiusSq = 0.0f;
    }
    for (int i = 0; i < LandCacheNodePoolSize; ++i) {
        LandNodePool[i] = {};
        LandNodePool[i].next = i + 1 < LandCacheNodePoolSize ? &LandNodePool[i + 1] : nullptr;
    }
    LandPolyFree = &LandPolyPool[0];
    LandNodeFree = &LandNodePool[0];
    LandGatheredN = 0;
    LandPoolsReady = true;
}

void LandNearSetup() {
    if (!LandCandidates || !LandNearDynamic || !LandNearStatic) return;
    KwVector points[2];
    int pointCount = 0;
    const TaskWork* p0 = PlayerTaskWorks[0];
    const TaskWork* p1 = PlayerTaskWorks[1];
    // The points are packed, so index 0 is the first player that exists. With only the second
    // player present, that one gets LandGatherRange instead of the fixed 400.
    if (p0) points[pointCount++] = {p0->position.x, p0->position.y, p0->position.z};
    if (p1) points[pointCount++] = {p1->position.x, p1->position.y, p1->position.z};
    // Without players, the land around the first screen's camera.
    if (pointCount == 0) points[pointCount++] = CameraViews[0] ? CameraViews[0]->pos : KwVector{0.0f, 0.0f, 0.0f};

    LandCandidateCountValue = 0;
    LandNearDynamicCount = 0;
    LandNearStaticCount = 0;

    if (DynamicLandList) {
        // Goes from the last entry to the first, so when a list fills up the entries at the low
        // indices are the ones left out.
        for (int i = DynamicLandCount - 1; i >= 0; --i) {
            if (LandNearDynamicCount >= LandNearMax || LandCandidateCountValue >= LandCandidateMax) break;
            const DynamicLandEntry& e = DynamicLandList[i];
            Task* owner = e.owner;
            if (!e.root) continue;
            if (owner) {
                // Land whose owner, or the owner's parent, is on its way out no longer collides.
                // Entries without an owner skip these tests.
                if (TaskIsDying(owner) || (owner->parent && TaskIsDying(owner->parent))) continue;
                if (!owner->work || !(owner->work->flags & 0x100u)) continue;
            }
            const KwVector centre = LandDynamicCentre(e, true);
            const float radius = LandModelRadius(e.root);
            for (int k = 0; k < pointCount; ++k) {
                const float range = k == 0 ? LandGatherRange : 400.0f;
                const float reach = radius + range;
                if (LandHorizontalOrFullSq(points[k], centre, false) < reach * reach) {
                    LandNearDynamic[LandNearDynamicCount++] = e;
                    LandAppendCandidate(e.flags, e.root, owner);
                    // One point in reach is enough. Stopping here keeps an entry near both players
                    // from being listed twice.
                    break;
                }
            }
        }
    }

    const LandTable* table = LandCurrentTable;
    // The dynamic land is already listed by now, so the collision switch and a missing table
    // affect only the static land.
    if (!LandCollisionSwitch || !table || !table->entries) return;
    // With visibleCount 30 and 50 entries, 30 to 49 are tested for collision and 0 to 29 only
    // drawn. A negative count makes the whole table serve both uses.
    const int from = table->visibleCount < 0 ? 0 : table->visibleCount;
    for (int i = from; i < table->entryCount; ++i) {
        if (LandNearStaticCount >= LandNearMax || LandCandidateCountValue >= LandCandidateMax) break;
        const LandEntry& entry = table->entries[i];
        if (!(entry.flags & LandFlagCollide)) continue;
        const bool flat = (entry.flags & LandFlagWater) != 0;
        for (int k = 0; k < pointCount; ++k) {
            const float range = k == 0 ? LandGatherRange : 400.0f;
            const float distance = std::sqrt(LandHorizontalOrFullSq(points[k], entry.centre, flat));
            if (distance - range < entry.radius) {
                LandNearStatic[LandNearStaticCount++] = entry;
                LandAppendCandidate(entry.flags, entry.object, nullptr);
                break;
            }
        }
    }
}

// Narrows the near lists to the models around one point and replaces the candidate list with them.
// It sees only what the last LandNearSetup collected, so land outside those lists cannot turn up
// here.
void LandGatherNear(float x, float y, float z, float r) {
    if (!LandCandidates) return;
    LandCandidateCountValue = 0;
    const KwVector point = {x, y, z};
    if (LandNearDynamic) {
        for (int i = LandNearDynamicCount - 1; i >= 0; --i) {
            if (LandCandidateCountValue >= LandCandidateMax) return;
            const DynamicLandEntry& e = LandNearDynamic[i];
            if (!e.root) continue;
            const bool flat = (e.flags & LandFlagWater) != 0;
            const KwVector centre = LandDynamicCentre(e, !flat);
            float radius = LandModelRadius(e.root);
            // The radius is that of the unscaled model. It grows by the largest axis scale unless
            // the node is flagged to ignore scale.
            if (!(e.root->flags & 4u)) radius *= LandNodeMaxScale(e.root);
            // The extra 30 units widen the reach for dynamic land only. The static entries below
            // are tested without it.
            const float reach = radius + r + 30.0f;
            if (LandHorizontalOrFullSq(point, centre, flat) < reach * reach) LandAppendCandidate(e.flags, e.root, e.owner);
        }
    }
    if (!LandCollisionSwitch || !LandCurrentTable || !LandNearStatic) return;
    for (int i = 0; i < LandNearStaticCount; ++i) {
        if (LandCandidateCountValue >= LandCandidateMax) return;
        const LandEntry& entry = LandNearStatic[i];
        const bool flat = (entry.flags & LandFlagWater) != 0;
        const float distance = std::sqrt(LandHorizontalOrFullSq(point, entry.centre, flat));
        if (distance - r < entry.radius) LandAppendCandidate(entry.flags, entry.object, nullptr);
    }
}

namespace {

LandKeyMap<LandCandidateMax * 2> LandBuildCandidates;    // root -> the flags of its first candidate

} // namespace

// Collects the near land, decides which models need converting, drops the nodes no longer wanted
// and only then converts. Dropping first returns triangles and nodes to the pools for the new
// conversions to use.
void LandPolyBuild() {
    LandEnsurePools();
    LandNearSetup();
    if (!LandCandidates) return;

    LandBuildCandidates.Clear();
    for (int i = 0; i < LandCandidateCountValue; ++i)
        if (LandCandidates[i].root) LandBuildCandidates.AddFirst(LandCandidates[i].root, LandCandidates[i].flags);

    KwObject* convert[LandCacheNodePoolSize];
    std::uint32_t convertFlags[LandCacheNodePoolSize];
    int convertCount = 0;
    const int scan = LandCandidateCountValue < LandCacheNodePoolSize ? LandCandidateCountValue : LandCacheNodePoolSize;
    for (int i = 0; i < scan && convertCount < LandCacheNodePoolSize; ++i) {
        const LandCandidate& c = LandCandidates[i];
        if (!c.root) continue;
        // The list does not change during this scan, so the look-up map stays good.
        if (!(c.flags & LandFlagMoving) && LandFindNode(c.root)) continue;
        bool already = false;
        // The same model can be listed more than once. Converting it twice would waste pool space
        // on triangles no look-up reaches.
        for (int k = 0; k < convertCount && !already; ++k) already = convert[k] == c.root;
        if (already) continue;
        convert[convertCount] = c.root;
        convertFlags[convertCount++] = c.flags;
    }

    if (convertCount < LandCacheNodePoolSize) {
        LandModelCacheNode* node = LandCacheHead;
        while (node) {
            // Read before LandDropNode, which reuses next for the free list.
            LandModelCacheNode* next = node->next;
            bool keep = false;
            std::uintptr_t flags = 0;
            // Keeps a node only when its model is still a candidate and does not move. The old
            // node of a moving model goes, since its triangles are from the previous placement.
            if (node->key && LandBuildCandidates.Find(node->key, &flags)) keep = !(flags & LandFlagMoving);
            if (!keep) LandDropNode(node);
            node = next;
        }
    }

    for (int i = 0; i < convertCount; ++i) {
        // With every usable node taken the rest waits for a later build: a model
        // without a node simply gives no hits.
        LandModelCacheNode* node = LandTakeNode();
        if (!node) break;
        // Inserts at the front of the list. The former first node must now point back at this
        // node's next field, or unlinking it later would change the list head.
        node->next = LandCacheHead;
        if (LandCacheHead) LandCacheHead->backLink = &node->next;
        node->backLink = &LandCacheHead;
        LandCacheHead = node;
        LandNodesChanged();
        LandConvertInto(node, convert[i], convertFlags[i]);
    }
}

// Collects the cached triangles near the path of the sphere and notes for each model which run of
// LandGathered is its own. LandModelSphereHit reads those runs, so this must be called first with
// the same query. It also replaces the candidate list.
int LandPolygonsGather(LandSphereQuery* q) {
    LandGatheredN = 0;
    if (!q) return 0;
    LandEnsurePools();
    // The sphere is enlarged by the whole length of its movement, so one test around the start
    // covers the full path.
    const float R = q->radius + LandLength(q->movement);
    LandGatherNear(q->centre.x, q->centre.y, q->centre.z, q->radius);
    const float RR = R * R;
    for (LandModelCacheNode* node = LandCacheHead; node; node = node->next) {
        node->gatheredStart = 0;
        node->gatheredCount = 0;
        if (!LandKeyIsCandidate(node->key) || !node->head) continue;
        // Triangles are picked by the z of their centroid, but one may reach further than that, so
        // the window is widened by the longest z span in the model.
        const float zlo = q->centre.z - node->zExtent - R;
        const float zhi = q->centre.z + node->zExtent + R;
        auto test = [&](LandPolygon* p) {
            if (LandGatheredN >= LandGatheredMax) return false;
            const KwVector d = LandSub(q->centre, p->centroid);
            // The two squares are added. With a radiusSq of 100 and R of 5, a centroid up to about
            // 11.2 units away is taken.
            if (VecDot(d, d) <= p->radiusSq + RR) {
                if (node->gatheredCount == 0) node->gatheredStart = LandGatheredN;
                LandGathered[LandGatheredN++] = p;
                ++node->gatheredCount;
            }
            return true;
        };
        auto forward = [&](LandPolygon* p) {
            for (; p; p = p->next) {
                if (p->centroid.z >= zhi) break;
                if (!test(p)) break;
            }
        };
        auto backward = [&](LandPolygon* p) {
            for (; p; p = p->prev) {
                if (p->centroid.z <= zlo) break;
                if (!test(p)) break;
            }
        };
        // Picks the end of the z-ordered list that needs fewer steps. With centroids from 0 to
        // 100, a window of -5 to 20 runs forward from the head, 30 to 50 skips to the first one
        // past 30 and runs forward, and 80 to 120 runs backward from the tail.
        if (zlo < node->head->centroid.z) {
            forward(node->head);
        } else if (zlo > node->head->centroid.z && node->tail->centroid.z > zhi) {
            LandPolygon* p = node->head;
            while (p && !(p->centroid.z > zlo)) p = p->next;
            if (p) forward(p);
            else backward(node->tail);
        } else {
            backward(node->tail);
        }
        if (LandGatheredN >= LandGatheredMax) break;
    }
    return LandGatheredN;
}

// Tests the sphere's path against the triangles gathered for one model. A hit returns 1 with the
// query filled in, while no hit returns 0 and leaves the query as it was. At most LandSphereHitMax
// hits are kept.
int LandModelSphereHit(KwObject* key, LandSphereQuery* q, std::int32_t loose) {
    if (!q) return 0;
    LandModelCacheNode* node = LandFindNode(key);
    if (!node) return 0;
    int hits = 0;
    const float radius = q->radius;
    for (int g = 0; g < node->gatheredCount && hits < LandSphereHitMax; ++g) {
        const int index = node->gatheredStart + g;
        if (index < 0 || index >= LandGatheredN) break;
        const LandPolygon& poly = *LandGathered[index];
        const KwVector e1 = LandSub(poly.b, poly.a), e2 = LandSub(poly.c, poly.a);
        const KwVector n = LandUnit(LandCross(e1, e2), {0.0f, 1.0f, 0.0f});
        KwMatrix R = kwIdentityMatrix();
        // R turns the triangle's normal onto +y, so the triangle lies flat and the test becomes a
        // height and a 2D check. A normal already near +y needs no turn, and one near -y gets
        // fixed half turns, because the heading from x and z means nothing there.
        const bool small = std::fabs(n.x) < 0.002f && std::fabs(n.z) < 0.002f;
        if (n.y > 0.99996f || (small && n.y > 0.0f)) {
        } else if (n.y < -0.99996f || (small && n.y < 0.0f)) {
            kwRotateMatrixX(&R, 0x8000);
            kwRotateMatrixY(&R, 0x8000);
        } else {
            const Angle ax = static_cast<Angle>(std::acos(n.y) * -kAnglePerRadian);
            const Angle ay = static_cast<Angle>(std::atan2(n.x, n.z) * -kAnglePerRadian);
            kwRotateMatrixX(&R, ax);
            kwRotateMatrixY(&R, ay);
        }
        auto rotate = [&](const KwVector& v) {
            KwVector out;
            kwTransformVector(&v, &out, &R);
            return out;
        };
        auto unrotate = [&](const KwVector& v) {
            // Multiplies by the transpose, which undoes a pure rotation without computing an
            // inverse.
            return KwVector{R.m[0] * v.x + R.m[4] * v.y + R.m[8] * v.z, R.m[1] * v.x + R.m[5] * v.y + R.m[9] * v.z,
                            R.m[2] * v.x + R.m[6] * v.y + R.m[10] * v.z};
        };
        const KwVector o = LandTestOrigin;
        const KwVector ra = o;
        const KwVector rb = LandAdd(o, rotate(e1));
        const KwVector rc = LandAdd(o, rotate(e2));
        // Relative to the first corner and turned, so p.y is the signed height of the sphere's
        // centre over the plane of the triangle.
        const KwVector p = rotate(LandSub(q->centre, poly.a));
        const KwVector v = rotate(q->movement);
        const bool doubleSided = (poly.attributes & LandDoubleSided) != 0;
        // Height at which the pushed-out centre is placed. With radius 5 it is 5 above the plane,
        // or -5 when a double-sided triangle is met from behind.
        const float w = (doubleSided && p.y < 0.0f) ? -radius : radius;

        const float vLength = LandLength(v);
        const KwVector d = vLength > 0.0f ? LandScale(v, 1.0f / vLength) : KwVector{0.0f, 0.0f, 0.0f};
        // Half a radius per step cannot jump the band of one radius on each side of the plane.
        // With radius 4 and a movement of 5 the path is tested at 0, 2, 4 and finally at its exact
        // end.
        const float step = radius * 0.5f;
        float s = 0.0f;
        KwVector at = p;
        bool contact = false;
        for (int guard = 0; guard < 100000; ++guard) {
            // Without movement, or with a radius of zero, the first round is already the last and
            // only the end position is tested.
            const bool final = s >= vLength || step <= 0.0f;
            if (final) at = LandAdd(p, v);
            if (std::fabs(at.y) <= radius) {
                if (!loose) {
                    // The strict test wants the centre itself over the triangle, so a sphere that
                    // only overlaps an edge from outside does not count.
                    contact = LandInside2D(ra.x, ra.z, rb.x, rb.z, rc.x, rc.z, at.x, at.z);
                } else {
                    const KwVector c = LandScale(LandAdd(LandAdd(ra, rb), rc), 0.33333f);
                    const KwVector da = LandSub(ra, c), db = LandSub(rb, c), dc = LandSub(rc, c);
                    // The loose test uses the squared distance from the centroid to the farthest
                    // corner as its reach and accepts the sphere when a corner lies within it. The
                    // two shorter comparisons only reject sooner.
                    const float m = std::fmax(VecDot(da, da), std::fmax(VecDot(db, db), VecDot(dc, dc)));
                    for (const KwVector* V : {&ra, &rb, &rc}) {
                        const float dx = V->x - at.x, dz = V->z - at.z, dy = V->y - at.y;
                        if (dx * dx < m && dx * dx + dz * dz < m && dx * dx + dy * dy + dz * dz < m) contact = true;
                    }
                }
                if (contact) break;
            }
            if (final) break;
            at = LandAdd(at, LandScale(d, step));
            s += step;
        }
        if (!contact) continue;

        LandSphereHit& hit = LandHits[hits];
        hit.normal = n;
        hit.facingNormal = (doubleSided && p.y < 0.0f) ? LandScale(n, -1.0f) : n;
        LandFacingAngles(hit.facingNormal, &hit.angleX, &hit.angleZ);
        // Contact and pushed centre are derived from where the sphere started, not from where
        // along the path it touched.
        hit.contact = LandAdd(unrotate({p.x, 0.0f, p.z}), poly.a);
        hit.pushedCentre = LandAdd(unrotate({p.x, w, p.z}), poly.a);
        // Splits the movement into the part along the surface and the part along the normal, both
        // turned back to world directions. Together they add up to the whole movement.
        hit.moveAlongSurface = unrotate({v.x, 0.0f, v.z});
        hit.moveAlongNormal = unrotate({0.0f, v.y, 0.0f});
        hit.startHeight = p.y;
        hit.endHeight = p.y + v.y;
        LandHitTriangles[hits] = {poly.a, poly.b, poly.c};
        ++hits;
    }
    if (hits == 0) return 0;
    int chosen = 0;
    KwVector contactSum = {0.0f, 0.0f, 0.0f}, pushedSum = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < hits; ++i) {
        // The hit with the lowest end height, the one the movement goes deepest into, supplies the
        // normal, angles and split movement. On a tie the earlier one stays.
        if (LandHits[i].endHeight < LandHits[chosen].endHeight) chosen = i;
        contactSum = LandAdd(contactSum, LandHits[i].contact);
        pushedSum = LandAdd(pushedSum, LandHits[i].pushedCentre);
    }
    const LandSphereHit& c = LandHits[chosen];
    q->hitCount = static_cast<std::int16_t>(hits);
    q->chosenHit = static_cast<std::int16_t>(chosen);
    q->angleX = c.angleX;
    q->angleZ = c.angleZ;
    q->normal = c.normal;
    q->facingNormal = c.facingNormal;
    q->moveAlongSurface = c.moveAlongSurface;
    q->moveAlongNormal = c.moveAlongNormal;
    if (hits == 1) {
        q->contact = c.contact;
        q->pushedCentre = c.pushedCentre;
    } else {
        // With several hits the contact and the pushed centre are averages over all of them, while
        // the other results come from the chosen hit alone.
        q->contact = LandScale(contactSum, 1.0f / static_cast<float>(hits));
        q->pushedCentre = LandScale(pushedSum, 1.0f / static_cast<float>(hits));
    }
    return 1;
}

int LandModelRayDown(KwObject* key, LandRayDownQuery* q) {
    if (!q) return 0;
    q->below = {};
    q->above = {};
    LandModelCacheNode* node = LandFindNode(key);
    if (!node) return 0;
    for (LandPolygon* p = node->head; p; p = p->next) {
        const KwVector d = LandSub(p->a, q->point);
        // The limit is 220 units, squared, and it is measured to the first corner only. It applies
        // in all directions, so surfaces far above or below are skipped as well.
        if (VecDot(d, d) > 48400.0f) continue;
        float h;
        KwVector n;
        if (!LandDownThrough(*p, q->point.x, q->point.z, &h, &n)) continue;
        LandDownKeep(q, h, n, node->flags);
    }
    return (q->below.hit || q->above.hit) ? 1 : 0;
}

int LandModelRaySixDir(KwObject* key, GroundQuery* q) {
    if (!q) return 0;
    // Cleared before the look-up, so a model without a node leaves six empty sides and not the
    // results of an earlier query.
    for (LandSurfaceHit& b : q->side) b = {};
    LandModelCacheNode* node = LandFindNode(key);
    if (!node) return 0;
    const float P[3] = {q->point.x, q->point.y, q->point.z};
    for (LandPolygon* p = node->head; p; p = p->next) {
        const KwVector dv = LandSub(p->a, q->point);
        if (VecDot(dv, dv) > 48400.0f) continue;
        const KwVector n = LandCross(LandSub(p->b, p->a), LandSub(p->c, p->a));
        const float N[3] = {n.x, n.y, n.z};
        const float A[3] = {p->a.x, p->a.y, p->a.z};
        const float B[3] = {p->b.x, p->b.y, p->b.z};
        const float C[3] = {p->c.x, p->c.y, p->c.z};
        for (int axis = 0; axis < 3; ++axis) {
            // The two axes other than the one being cast along: y and z for x, x and z for y, x
            // and y for z.
            const int u = axis == 0 ? 1 : 0;
            const int w = axis == 2 ? 1 : 2;
            if (N[axis] * N[axis] < 0.0001f) continue;
            if (!LandInside2D(A[u], A[w], B[u], B[w], C[u], C[w], P[u], P[w])) continue;
            const float h = A[axis] - (N[u] * (P[u] - A[u]) + N[w] * (P[w] - A[w])) / N[axis];
            // The sides are stored in pairs, minus before plus, in the order x, y, z: casting
            // along y fills sides 2 and 3. A surface exactly at the point goes to the plus side.
            LandSurfaceHit& minus = q->side[axis * 2];
            LandSurfaceHit& plus = q->side[axis * 2 + 1];
            if (h < P[axis]) {
                if (!minus.hit || h > minus.coordinate) LandSetBlock(minus, node->flags, h, n);
            } else {
                if (!plus.hit || h < plus.coordinate) LandSetBlock(plus, node->flags, h, n);
            }
        }
    }
    for (const LandSurfaceHit& b : q->side)
        if (b.hit) return 1;
    return 0;
}

int LandRayCast(LandRayCastQuery* q) {
    if (!q) return 0;
    // Lengths below 0.01 or above 400 become 400, so 0 asks for the longest ray. The corrected
    // length is written back to the query.
    if (q->length < 0.01f || q->length > 400.0f) q->length = 400.0f;
    LandGatherNear(q->origin.x, q->origin.y, q->origin.z, q->length);
    q->hit = 0;
    float best = 0.0f;
    const KwVector& o = q->origin;
    const KwVector& dir = q->direction;
    for (int i = 0; i < LandCandidateCount(); ++i) {
        LandModelCacheNode* node = LandFindNode(LandCandidates[i].root);
        if (!node) continue;
        for (LandPolygon* p = node->head; p; p = p->next) {
            // The triangle is skipped when all three corners lie behind the origin as seen along
            // the ray.
            if (VecDot(dir, LandSub(p->a, o)) < 0.0f && VecDot(dir, LandSub(p->b, o)) < 0.0f &&
                VecDot(dir, LandSub(p->c, o)) < 0.0f)
                continue;
            const KwVector n = LandCross(LandSub(p->b, p->a), LandSub(p->c, p->a));
            // Single-sided triangles are hit only from the front, where the ray runs against their
            // normal.
            if (!(p->attributes & LandDoubleSided) && VecDot(dir, n) > -0.01f) continue;
            const KwVector un = LandUnit(n, {0.0f, 1.0f, 0.0f});
            const float height = VecDot(LandSub(o, p->a), un);
            // Leaves out planes far beyond the ray's length before the costlier steps. The exact
            // limit is applied to the distance further down.
            if (std::fabs(height) > q->length + 220.0f) continue;
            const float dy = VecDot(dir, un);
            // The ray must head towards the plane: up from below it, or down from above it. This
            // also keeps dy away from zero for the division.
            if (height < 0.0f ? dy < 0.01f : dy > -0.01f) continue;
            // With a height of 10 over the plane and dy of -0.5 the hit lies 20 times the
            // direction along the ray.
            const KwVector hitPoint = LandAdd(o, LandScale(dir, -height / dy));
            const float c0 = VecDot(LandCross(LandSub(p->b, p->a), LandSub(hitPoint, p->a)), un);
            const float c1 = VecDot(LandCross(LandSub(p->c, p->b), LandSub(hitPoint, p->b)), un);
            const float c2 = VecDot(LandCross(LandSub(p->a, p->c), LandSub(hitPoint, p->c)), un);
            if (c0 * c1 < 0.0f || c1 * c2 < 0.0f || c0 * c2 < 0.0f) continue;
            const KwVector between = LandSub(hitPoint, o);
            const float sq = VecDot(between, between);
            const float distance = sq < 0.025f ? 0.0f : std::sqrt(sq);
            // Keeps the nearest hit over all models, and the first one found on a tie. The value
            // of best counts only once a hit is set. Distances under about 0.16 were made 0 above,
            // so such hits tie.
            if (distance > q->length || (q->hit && !(distance < best))) continue;
            best = distance;
            q->bestDistance = distance;
            q->hitPoint = hitPoint;
            q->flags = node->flags;
            q->normal = un;
            LandSurfaceAngles(un, &q->angleX, &q->angleZ);
            q->hit = 1;
        }
    }
    return q->hit ? 1 : 0;
}

// The vertical ray against the model of one object, read straight from the object and not from the
// cache. Its placement is therefore current, needs no LandPolyBuild and honours the node's flags.
// Children are not tested, there is no distance limit, and the hits carry surface flags of 0.
int LandEntryRayDown(LandRayDownQuery* q, KwObject* root) {
    if (!q) return 0;
    q->below = {};
    q->above = {};
    if (!root || !root->model) return 0;
    KwMatrix m = kwIdentityMatrix();
    LandNodeTransform(&m, root, true);
    LandEntryScratch.clear();
    LandModelTriangles(root, m, [&](const KwVector& a, const KwVector& b, const KwVector& c, std::uint32_t at) {
        LandPolygon p = {};
        p.a = a;
        p.b = b;
        p.c = c;
        p.attributes = at;
        LandEntryScratch.push_back(p);
        return true;
    });
    // The triangles are already in world space and no longer depend on the shared point buffer, so
    // this pass works on its own copies.
    for (const LandPolygon& p : LandEntryScratch) {
        float h;
        KwVector n;
        if (!LandDownThrough(p, q->point.x, q->point.z, &h, &n)) continue;
        LandDownKeep(q, h, n, 0u);
    }
    return (q->below.hit || q->above.hit) ? 1 : 0;
}
