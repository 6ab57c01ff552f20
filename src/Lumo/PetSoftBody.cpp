// The pet's body in motion: once per update the private body tree is posed by
// the pet's motion (optionally blended with a second one), the points other
// code needs (hands, feet, head, head mark) are recorded, and every vertex lags
// behind its node and springs back, so the body wobbles when the pet moves.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The motion latched for one walk; nodes are visited in pre-order, so the
// node counter names the motion's node entry.
struct LatchedMotion {
    // Stays null when the pet has no motion; each node then keeps its own position and angles.
    const KwMotion* motion = nullptr;
    float frame = 0.0f;
    const KwMotion* second = nullptr;
    float secondFrame = 0.0f;
    float blend = 0.0f;
};
// Shared by the whole walk, so one walk must finish before the next latch; a walk started in
// between would change the motion under the first one.
LatchedMotion Latched;
// Number of the node being visited, which also picks the motion entry and the case in
// AL_ShapeNodeHook. AL_ShapeLatchMotion sets it back to 0 and it must go up once per node.
std::uint16_t WalkCounter = 0;
Task* WalkTask = nullptr;

float SoftLerp(float p, float q, float t) { return p + (q - p) * t; }

// Shorter-arc interpolation of two 16-bit angles.
Angle AngleLerp(Angle a, Angle b, float t) {
    // The 16-bit wrap makes the difference signed, so a turn across zero takes the short way. From
    // 0xF000 to 0x1000 the difference is 0x2000, and t = 0.5 gives 0x0000, not 0x8000.
    const int d = static_cast<std::int16_t>(static_cast<std::uint16_t>(b - a));
    return static_cast<Angle>(static_cast<std::uint16_t>(a + static_cast<int>(static_cast<float>(d) * t)));
}

// Null means the motion holds nothing for this node, also when the body has more nodes than the
// motion; the callers then leave the pose as it was.
const PetMotionNode* MotionNode(const KwMotion* motion, std::uint32_t index) {
    if (!motion || !motion->nodeData || index >= motion->nodeCount) return nullptr;
    return &static_cast<const PetMotionNode*>(motion->nodeData)[index];
}

// The key search: from the first key step forward while the current key lies
// before the frame and the next key not after it, never past the last key.
template <class Key>
std::uint32_t FindKey(const Key* keys, std::uint32_t count, float frame) {
    // The search uses the rounded frame while KeyPair measures t from the exact one. With keys at
    // 0, 60 and 119, frame 59.6 already selects key 60; t comes out slightly negative and the
    // clamp in KeyPair makes it 0.
    const float rounded = std::nearbyint(frame);
    std::uint32_t k = 0;
    // Needs keys in ascending frame order. A count of 0 also ends at index 0, so callers must rule
    // out an empty list before they read that key.
    while (k + 1 < count && static_cast<float>(keys[k].frame) < rounded &&
           static_cast<float>(keys[k + 1].frame) <= rounded)
        ++k;
    return k;
}

// The pair (k0, k1) and t of a frame; the last key of the motion loops to the first.
template <class Key>
void KeyPair(const Key* keys, std::uint32_t count, std::uint32_t frames, float frame, const Key** k0, const Key** k1,
             float* t) {
    const std::uint32_t k = FindKey(keys, count, frame);
    *k0 = &keys[k];
    // A key on the motion's final frame blends into key 0 over one frame: with 120 frames and a
    // key at 119, frame 119.25 gives t = 0.25. A last key that lies earlier gets t = 0 and is
    // simply held.
    if (keys[k].frame + 1u == frames || k + 1 >= count) {
        *k1 = &keys[0];
        *t = k + 1 >= count && keys[k].frame + 1u != frames ? 0.0f : frame - static_cast<float>(keys[k].frame);
    } else {
        *k1 = &keys[k + 1];
        // Between keys 0 and 60, frame 30 gives t = 0.5. Two keys on the same frame have no span,
        // and t = 0 avoids dividing by zero.
        const float span = static_cast<float>(keys[k + 1].frame) - static_cast<float>(keys[k].frame);
        *t = span > 0.0f ? (frame - static_cast<float>(keys[k].frame)) / span : 0.0f;
    }
    *t = std::clamp(*t, 0.0f, 1.0f);
}

// Position keys are offsets from the node's referenceOffset, not from its current position. On
// false, out is untouched, so the caller must fill it with a default first.
bool MotionPosition(const KwMotion* motion, float frame, const ShapeNode* node, float out[3]) {
    const PetMotionNode* entry = MotionNode(motion, WalkCounter);
    if (!entry || !entry->positions || entry->positionCount == 0) return false;
    const PetPositionKey *k0, *k1;
    float t;
    KeyPair(entry->positions, entry->positionCount, motion->frameCount, frame, &k0, &k1, &t);
    out[0] = node->referenceOffset.x + SoftLerp(k0->x, k1->x, t);
    out[1] = node->referenceOffset.y + SoftLerp(k0->y, k1->y, t);
    out[2] = node->referenceOffset.z + SoftLerp(k0->z, k1->z, t);
    return true;
}

// Unlike positions, the angle keys replace the node's angles outright. The same rule holds on
// false: out keeps what the caller put there.
bool MotionAngles(const KwMotion* motion, float frame, Angle out[3]) {
    const PetMotionNode* entry = MotionNode(motion, WalkCounter);
    if (!entry || !entry->angles || entry->angleCount == 0) return false;
    const PetAngleKey *k0, *k1;
    float t;
    KeyPair(entry->angles, entry->angleCount, motion->frameCount, frame, &k0, &k1, &t);
    out[0] = AngleLerp(k0->x, k1->x, t);
    out[1] = AngleLerp(k0->y, k1->y, t);
    out[2] = AngleLerp(k0->z, k1->z, t);
    return true;
}

void CopyPoint(float out[3], const KwVector& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Reads the top of the matrix stack, so the result belongs to whichever node has its matrix there
// at the time of the call.
KwVector TopPoint(float x, float y, float z) {
    const KwVector in{x, y, z};
    KwVector out{};
    kwTransformPoint(kwGetCurrentMatrix(), &out, &in, 0);
    return out;
}
KwVector TopDirection(float x, float y, float z) {
    const KwVector in{x, y, z};
    KwVector out{};
    kwTransformPoint(kwGetCurrentMatrix(), &out, &in, 1);
    return out;
}

// M = inverse(R) x (G - P): the node's movement since the last update in its
// previous frame; G (the top) is stored as the node's world matrix.
KwMatrix NodeMovement(ShapeNode* node) {
    const KwMatrix g = *kwGetCurrentMatrix();
    KwMatrix r = node->world;
    // Elements 3, 7 and 11 hold the translation. With them cleared, the inverse only turns and
    // unscales the difference taken below and adds no offset of its own.
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    KwMatrix inverse{};
    // A matrix that can't be inverted, for instance one with a zero scale, falls back to identity,
    // so the movement is then measured along the world axes.
    if (!kwInvertMatrix(&r, &inverse)) inverse = kwIdentityMatrix();
    KwMatrix d{};
    // Subtracting element by element makes the result, applied to a local point, give how far that
    // point travelled. A node that stood still yields all zeros; one that slid 0.2 along x without
    // turning yields (0.2, 0, 0) for any point.
    for (int i = 0; i < 12; ++i) d.m[i] = g.m[i] - node->world.m[i];
    KwMatrix m{};
    kwMultiplyMatrix(&inverse, &m, &d);
    // Replacing the stored matrix makes this a once-per-update call: a second call in the same
    // update would measure no movement.
    node->world = g;
    return m;
}

// Bounds what one update can do to the springs. If the pet is moved 5 units at once, the lag is
// cut to 0.6 per axis instead of throwing the body far out of shape.
void ClampLag(float e[3]) {
    for (int k = 0; k < 3; ++k) e[k] = std::clamp(e[k], -0.6f, 0.6f);
}

// The whole node lags by the movement of its rest position. With gains of 0.5, 0.2 and 0.9, a
// resting node carried +0.2 along x gets e = -0.2, shifts by -0.1, and then gains a velocity of
// 0.1 * 0.2 * 0.9 = 0.018 back towards rest.
void NodeSpring(ShapeNode* node, const KwMatrix& m) {
    KwVector q{};
    kwTransformPoint(&m, &q, &node->restPosition, 0);
    // Velocity and position are walked as arrays of three, which relies on x, y and z lying next
    // to each other in KwVector.
    float* d = &node->springVelocity.x;
    float e[3] = {d[0] - q.x, d[1] - q.y, d[2] - q.z};
    ClampLag(e);
    float* p = &node->position.x;
    const float* rest = &node->restPosition.x;
    for (int k = 0; k < 3; ++k) {
        // The position moves by the old velocity first, and the return pull then uses the new
        // position. This node's matrix is already on the stack, so the shift shows from the next
        // walk on.
        p[k] += d[k] + node->springGains[0] * e[k];
        d[k] = (d[k] - node->springGains[1] * (p[k] - rest[k])) * node->springGains[2];
    }
}

// Same scheme as NodeSpring, per vertex and with each vertex's own gains. A live vertex is six
// floats, position then normal, while the saved rest positions and normals are separate arrays of
// three.
void VertexSprings(ShapeNode* node, const KwMatrix& m, int index) {
    ShapeModel* model = node->model;
    if (!model->vertexData || !model->springs) return;
    // For these four node numbers the live positions stay as they are, while the spring velocities
    // and normals still update, so the wobble appears in the shading alone.
    const bool keepPositions = index == 18 || index == 19 || index == 21 || index == 22;
    for (std::uint32_t i = 0; i < model->vertexCount; ++i) {
        const float* s = model->savedPositions + 3 * i;
        const float* n = model->savedNormals + 3 * i;
        float* live = model->vertexData + 6 * i;
        VertexSpring& spring = model->springs[i];
        KwVector t{};
        const KwVector sv{s[0], s[1], s[2]};
        kwTransformPoint(&m, &t, &sv, 0);
        float e[3] = {spring.velocity[0] - t.x, spring.velocity[1] - t.y, spring.velocity[2] - t.z};
        ClampLag(e);
        float next[3];
        for (int k = 0; k < 3; ++k) {
            next[k] = live[k] + spring.velocity[k] + spring.weight * e[k];
            const float u = next[k] - s[k];
            spring.velocity[k] = (spring.velocity[k] - spring.returnGain * u) * spring.damping;
            // The normal is tilted by the vertex's displacement from rest and is not brought back
            // to unit length, so a vertex at rest has exactly its saved normal.
            live[3 + k] = n[k] + u;
        }
        // Copied after the loop over the axes, once all three new coordinates are ready.
        if (!keepPositions) std::memcpy(live, next, sizeof next);
    }
}

// Records the body points of the node being visited.
void AL_ShapeNodeHook(Task* task) {
    // Must run while the node's matrix is on top of the stack and before WalkCounter moves on;
    // otherwise points would be recorded from the wrong node.
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    PetBodyPoints& b = pet->points;
    const bool surface = (pet->shape.flags & ShapeFlagSurface150) != 0;
    // With the surface flag set, the body, feet and head top take this height, just above the
    // pet's own position, in place of their posed height.
    const float ground = pet->head.position.y + 0.01f;
    switch (WalkCounter) {
    case 1:
        CopyPoint(b.body, TopPoint(0, 0, 0));
        if (surface) b.body[1] = ground;
        break;
    case 4: CopyPoint(b.hand[0], TopPoint(0, 0, 0)); break;
    case 11: CopyPoint(b.hand[1], TopPoint(0, 0, 0)); break;
    case 6:
    case 13: {
        // Nodes 6 and 13 share this code: 6 fills slot 0 with a point at z = 0.5, and 13 fills
        // slot 1 with its mirror at z = -0.5.
        float* foot = pet->footPoints[WalkCounter == 6 ? 0 : 1];
        CopyPoint(foot, TopPoint(0.1f, -0.95f, WalkCounter == 6 ? 0.5f : -0.5f));
        foot[1] = surface ? ground : foot[1] + 0.4f;
        break;
    }
    case 15:
        CopyPoint(b.headUp, TopDirection(0, 1, 0));
        CopyPoint(b.headTop, TopPoint(0, 2.0f, 0));
        if (surface) b.headTop[1] = ground;
        break;
    case 17:
        CopyPoint(b.sideDir[0], TopDirection(1, 0, 0));
        CopyPoint(b.side[0], TopPoint(0, 0, 0));
        break;
    case 20:
        CopyPoint(b.sideDir[1], TopDirection(-1, 0, 0));
        CopyPoint(b.side[1], TopPoint(0, 0, 0));
        break;
    case 28:
        CopyPoint(b.frontDir, TopDirection(0, 0, 1));
        CopyPoint(b.front, TopPoint(0, 0, 0));
        break;
    case 33:
        CopyPoint(b.mark, TopPoint(0, 0, 0));
        // The bob adds at most 0.045 to the height. The phase grows by 0x470 (1136) per walk, so a
        // full turn of 65536 takes about 58 walks; the cast lets it wrap.
        b.mark[1] += kwGetSine(b.markPhase) * 0.045f;
        b.markPhase = static_cast<Angle>(static_cast<std::uint16_t>(b.markPhase + 0x470));
        std::memcpy(pet->mark.head, b.mark, sizeof b.mark);
        break;
    default: break;
    }
}

// Visits a node, then its children, then its next sibling. The matrix pushed here stays on the
// stack while the children are walked, so they are posed relative to it. The caller must have
// latched the motion and placed the pet first.
void AL_ShapeMotionWalk(Task* task, ShapeNode* node) {
    PetWork* pet = AL_PetWorkOf(task);
    for (; node; node = node->sibling) {
        kwPushMatrixStack();
        const int index = WalkCounter;
        AL_ShapeNodeMotion(node);
        AL_ShapeNodeHook(task);
        if (node->attached) {
            if (node->attachRequest) {
                // Something attached fades in over about ten updates, and a node that has it skips
                // the springs.
                node->fade = std::min(node->fade + 0.1f, 1.0f);
            } else {
                // Once the request is gone the fade runs back down, and the attachment is dropped
                // only after it falls below zero, so it does not vanish abruptly.
                node->fade -= 0.1f;
                if (node->fade < 0.0f) {
                    node->fade = 0.0f;
                    node->attached = nullptr;
                }
            }
        } else if (!node->partModel && node->model && (pet->flags & PetFlagSoftBody) &&
                   (pet->flags & PetFlagOnScreen)) {
            // Off screen or without the soft body flag this is skipped and the stored world matrix
            // is not refreshed here. The first update afterwards may see a large movement, which
            // ClampLag bounds.
            const KwMatrix m = NodeMovement(node);
            if (node->springOn) NodeSpring(node, m);
            if (!node->vertexSpringOff) VertexSprings(node, m, index);
        }
        // Counted before going down, so a first child gets its parent's number plus one. Nodes
        // without a model count too; skipping one would shift all later nodes to the wrong motion
        // entry.
        ++WalkCounter;
        AL_ShapeMotionWalk(task, node->child);
        kwPopMatrixStack();
    }
}

// Leaves its pushed matrix on the stack, so the caller has to pop it. Starting from identity gives
// world coordinates, and of the pet's rotation only the turn about y is used.
void PlaceAtPet(const PetWork* pet) {
    kwPushMatrixStack();
    KwMatrix* top = kwGetCurrentMatrix();
    *top = kwIdentityMatrix();
    kwTranslateMatrix(top, pet->head.position.x, pet->head.position.y, pet->head.position.z);
    if (pet->head.rotation[1]) kwRotateMatrixY(top, pet->head.rotation[1]);
}

// The order Z, Y, X is part of the pose, as rotations don't commute; a zero angle is skipped
// because it would change nothing.
void SoftRotateZYX(const Angle a[3]) {
    KwMatrix* top = kwGetCurrentMatrix();
    if (a[2]) kwRotateMatrixZ(top, a[2]);
    if (a[1]) kwRotateMatrixY(top, a[1]);
    if (a[0]) kwRotateMatrixX(top, a[0]);
}

// Poses from the nodes' own positions and angles, without motion or scale, and stores the result
// as the world matrix that NodeMovement later compares with.
void CalcNode(ShapeNode* node) {
    for (; node; node = node->sibling) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), node->position.x, node->position.y, node->position.z);
        SoftRotateZYX(node->angles);
        node->world = *kwGetCurrentMatrix();
        CalcNode(node->child);
        kwPopMatrixStack();
    }
}

// Flat up to the threshold, then a straight line. With threshold 0.5, base 0.1 and slope 0.2, x =
// 1.5 gives 0.3.
float CurveAt(const ShapeNodeParam* row, float x) {
    return x < row->threshold ? row->base : (x - row->threshold) * row->slope + row->base;
}

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const float sq = dx * dx + dy * dy + dz * dz;
    // Anything closer than about 0.158 counts as distance zero.
    return sq < 0.025f ? 0.0f : std::sqrt(sq);
}

float Length(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Carries the parent's curve on into the child: b is the parent's weight at the distance where the
// child, or the node between them, is attached, and the weight grows from there with the parent's
// slope. The child's own threshold decides where the growth begins.
float SpringWeight(const ShapeNode* node, const ShapeNode* parent, const ShapeNode* middle, float x) {
    const ShapeNodeParam* own = node->param;
    if (!parent || !parent->param) return CurveAt(own, x);
    const float t = 0.0f, k = parent->param->slope;
    const float b = CurveAt(parent->param, Length(middle ? middle->position : node->position));
    return x < own->threshold ? b : (x - t) * k + b;
}

// Uses the parent's row directly, without the start value SpringWeight derives; the node's own
// threshold still chooses between the flat and the sloped part.
float SpringWeightNear(const ShapeNode* parent, const ShapeNode* node, float x) {
    const ShapeNodeParam* row = parent && parent->param ? parent->param : node->param;
    return x < node->param->threshold ? row->base : (x - row->threshold) * row->slope + row->base;
}

// Slots whose weights are measured in the parent's space instead of their own.
bool Listed(int i) {
    switch (i) {
    case 3: case 6: case 8: case 10: case 13: case 18: case 21: case 23: case 24: case 25: case 26: case 27:
    case 37: case 39: return true;
    default: return false;
    }
}

} // namespace

// Returns 0 for a missing or empty list as well as for the first key, so the result alone doesn't
// prove that a key exists.
std::uint32_t AL_ShapeFindKey(const PetPositionKey* keys, std::uint32_t count, float frame) {
    return keys && count ? FindKey(keys, count, frame) : 0;
}

void AL_ShapeLatchMotion(Task* task) {
    // Cleared before the pet is looked up, so a task without a pet can't inherit the motion of the
    // previous walk.
    Latched = {};
    WalkCounter = 0;
    WalkTask = task;
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    const PetMotionState& m = pet->shape.motion;
    Latched.motion = m.motion;
    Latched.frame = m.frame;
    // Without this bit the second motion stays null, which AL_ShapeNodeMotion takes as no
    // blending.
    if (m.flags & 2u) {
        Latched.second = m.second;
        Latched.secondFrame = m.secondFrame;
        Latched.blend = m.blend;
    }
}

void AL_ShapeNodeMotion(ShapeNode* node) {
    // Starts from the node's own pose, which stands if the motion has no keys for it. The second
    // motion gets the same default below, so a node missing there blends towards its own pose.
    float p[3] = {node->position.x, node->position.y, node->position.z};
    if (Latched.motion) MotionPosition(Latched.motion, Latched.frame, node, p);
    if (Latched.second) {
        float q[3] = {node->position.x, node->position.y, node->position.z};
        MotionPosition(Latched.second, Latched.secondFrame, node, q);
        for (int k = 0; k < 3; ++k) p[k] = SoftLerp(p[k], q[k], Latched.blend);
    }
    // Translate, rotate, then scale: in this order the scale affects neither the node's offset nor
    // its rotation.
    kwTranslateMatrix(kwGetCurrentMatrix(), p[0], p[1], p[2]);
    Angle a[3] = {node->angles[0], node->angles[1], node->angles[2]};
    if (Latched.motion) MotionAngles(Latched.motion, Latched.frame, a);
    if (Latched.second) {
        Angle b[3] = {node->angles[0], node->angles[1], node->angles[2]};
        MotionAngles(Latched.second, Latched.secondFrame, b);
        for (int k = 0; k < 3; ++k) a[k] = AngleLerp(a[k], b[k], Latched.blend);
    }
    SoftRotateZYX(a);
    if ((node->flags & kKwObjectNoScale) == 0) kwScaleCurrentMatrix(node->scale.x, node->scale.y, node->scale.z);
}

// For a walk that calls AL_ShapeNodeMotion itself: step once per node, before its children, or the
// nodes read each other's entries.
void AL_ShapeNodeMotionAdvance() { ++WalkCounter; }

void AL_ShapeMotionExec(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->shape.root) return;
    // Latching comes first, as it resets the counter the walk depends on; the pop at the end
    // balances the push in PlaceAtPet.
    AL_ShapeLatchMotion(task);
    PlaceAtPet(pet);
    AL_ShapeMotionWalk(task, pet->shape.root);
    kwPopMatrixStack();
}

void AL_ShapeCalcMatrices(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->shape.root) return;
    PlaceAtPet(pet);
    CalcNode(pet->shape.root);
    kwPopMatrixStack();
}

void AL_ShapeSetSprings(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->shape.root) return;
    for (int i = 0; i < ShapeNodeCount; ++i) {
        ShapeNode* node = pet->shape.nodes[i];
        if (!node || !node->model || !node->param || !node->model->springs) continue;
        ShapeModel* m = node->model;
        const ShapeNodeParam* row = node->param;
        ShapeNode* parent = Listed(i) ? node->parent : nullptr;
        ShapeNode* middle = nullptr;
        // A parent without a model is only a joint: its transform is kept as middle, and the
        // weight curve comes from the grandparent.
        if (parent && !parent->model) {
            middle = parent;
            parent = parent->parent;
        }
        for (std::uint32_t v = 0; v < m->vertexCount; ++v) {
            const float* s = m->savedPositions + 3 * v;
            float w;
            if (!Listed(i) || !node->parent) {
                w = CurveAt(row, Distance(row->reference, s));
            } else {
                // Builds the path from this node, through the joint if there is one, into the
                // space of the node whose curve is used, so vertex and reference point can be
                // compared there.
                kwPushMatrixStack();
                KwMatrix* top = kwGetCurrentMatrix();
                *top = kwIdentityMatrix();
                if (middle) {
                    kwTranslateMatrix(top, middle->position.x, middle->position.y, middle->position.z);
                    SoftRotateZYX(middle->angles);
                    if ((middle->flags & kKwObjectNoScale) == 0)
                        kwScaleCurrentMatrix(middle->scale.x, middle->scale.y, middle->scale.z);
                }
                kwTranslateMatrix(kwGetCurrentMatrix(), node->position.x, node->position.y, node->position.z);
                SoftRotateZYX(node->angles);
                const KwVector q = TopPoint(s[0], s[1], s[2]);
                kwPopMatrixStack();
                const float qv[3] = {q.x, q.y, q.z};
                const float zero[3] = {0, 0, 0};
                const float x = parent && parent->param ? Distance(qv, parent->param->reference) : Distance(qv, zero);
                w = i == 27 ? SpringWeightNear(parent, node, x) : SpringWeight(node, parent, middle, x);
            }
            VertexSpring& spring = m->springs[v];
            spring.weight = w;
            spring.returnGain = (w * row->c[1] + row->c[0]) * 0.75f;
            // The cap keeps the final damping below 1, so spring velocity dies away: 0.9 becomes
            // 0.94, and the limit 0.999 becomes 0.9994.
            float d = std::min(w * row->c[3] + row->c[2], 0.999f);
            spring.damping = 1.0f - (1.0f - d) * 0.6f;
        }
    }
}

// ---- The idle pose -------------------------------------------------------------------------------
// Until the pet's behaviours run its motion table, one idle motion poses the
// body: the head nods gently and the body breathes by its angles alone.

namespace {

constexpr std::uint32_t IdleFrames = 120;
// Peaks at frame 60 with about 4.2 degrees on x and 2.8 on z. The last key sits on frame 119 of
// 120, so KeyPair loops it into the first.
const PetAngleKey IdleHead[] = {{0, 0, 0, 0}, {60, 0x0300, 0, 0x0200}, {119, 0, 0, 0}};
// 0xFE80 is -0x180, about -2.1 degrees. AngleLerp takes the short way, so frame 30 gives -0xC0
// rather than nearly half a turn.
const PetAngleKey IdleBody[] = {{0, 0, 0, 0}, {60, 0, 0, 0xFE80}, {119, 0, 0, 0}};
// The index is the walk number: 1 is the node recorded as the body point and 15 the one recorded
// as the head. The empty entries leave their nodes in their own pose.
const PetMotionNode IdleNodes[ShapeNodeCount] = {
    {}, {nullptr, IdleBody, 0, 3}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {nullptr, IdleHead, 0, 3},
};
const KwMotion IdleMotion = {const_cast<PetMotionNode*>(IdleNodes), IdleFrames, 0, 0, ShapeNodeCount};

} // namespace

const KwMotion* AL_IdleMotion() { return &IdleMotion; }

// The pose follows the pet's main motion controller: its motion and frame,
// and while it changes rows the incoming motion blended in by its ratio.
void AL_MotionPoseFromCtrl(PetWork* pet) {
    const MotionCtrl& c = pet->mind.motion;
    // Treats a motion without node data as absent, for the current and the incoming motion alike.
    const auto posed = [](const KwMotion* m) { return m && m->nodeData && m->nodeCount ? m : nullptr; };
    const KwMotion* current = posed(c.motion);
    if (!current) return; // a row without a body pose: the idle motion plays on
    PetMotionState& m = pet->shape.motion;
    m.motion = current;
    m.frame = c.frame;
    const KwMotion* next = (c.flags & kMotionCtrlBlending) ? posed(c.nextMotion) : nullptr;
    m.second = next;
    m.secondFrame = next ? c.nextFrame : 0.0f;
    m.blend = next ? std::clamp(c.blend, 0.0f, 1.0f) : 0.0f;
    // This is the bit AL_ShapeLatchMotion tests. It is cleared when nothing is blended in, and the
    // other flags are preserved.
    m.flags = next ? (m.flags | 2u) : (m.flags & ~2u);
}
