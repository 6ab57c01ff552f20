// The small helpers the garden's objects, toys, races and pets share: shape and
// holdable switches, angle blends, turning and stepping along a heading, model
// morphs, the on-screen test, buoyancy in the garden's water, flat rectangles,
// the pet's run motion and the area placement files. None keeps state.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/set/SetObject.h"
#include "graphics/kw/KwBackBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Gives the garden's tasks stateless answers and small changes to their work, most of them
// returning quietly when a task lacks the part they need. Angles are 16-bit turns, 65536 to the
// circle, with heading 0 along +z and a quarter turn along +x; the heading, stepping and blending
// functions share this. Model morphing first proves that three trees match and only then writes
// into the third. The on-screen test measures distance and direction before it projects, and the
// float step relies on the water height that AL_MoveLandCollide leaves in the move work.
constexpr float AngleToDegrees = 360.0f / 65536.0f;
constexpr float TwoPi = 6.28318530718f;

// Null when the task, its work or its collision is missing, or when it has too few shapes, so
// callers may ask for shape 2 of a one-shape task. A negative n is not checked.
CollisionShape* HelperShapeOf(Task* task, int n) {
    if (!task || !task->work || !task->work->collision) return nullptr;
    CollisionRecord* rec = task->work->collision;
    return n < rec->shapeCount ? &rec->shapes[n] : nullptr;
}

// Turns the shorter way round: from 350 to 10 the difference -340 becomes 20, and half of it gives
// 360 degrees, returned as 65536. The result is not wrapped back into one turn, so callers must
// accept values beyond 0 to 65535.
std::int32_t AngleBlendDegrees(float from, float to, float t) {
    float d = to - from;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return static_cast<std::int32_t>((from + d * t) * (65536.0f / 360.0f));
}

// The three trees have the same nodes and point counts.
bool SameShape(const KwObject* a, const KwObject* b, const KwObject* d) {
    // The destination leads the walk, here and in MorphNodes, so every node MorphNodes will touch
    // has been checked. Further siblings in a or b after the destination's last one are not looked
    // at.
    for (; d; d = d->sibling, a = a->sibling, b = b->sibling) {
        if (!a || !b) return false;
        if ((d->model != nullptr) != (a->model != nullptr) || (d->model != nullptr) != (b->model != nullptr))
            return false;
        if (d->model) {
            // MorphNodes casts all three models to KwBasicModel without asking, so any other form
            // must be refused here.
            if (d->form != KwModelForm::Basic || a->form != KwModelForm::Basic || b->form != KwModelForm::Basic)
                return false;
            const auto* md = static_cast<const KwBasicModel*>(d->model);
            const auto* ma = static_cast<const KwBasicModel*>(a->model);
            const auto* mb = static_cast<const KwBasicModel*>(b->model);
            if (md->pointCount != ma->pointCount || md->pointCount != mb->pointCount) return false;
            if (md->meshSetCount != ma->meshSetCount || md->meshSetCount != mb->meshSetCount) return false;
        }
        if ((d->child != nullptr) != (a->child != nullptr) || (d->child != nullptr) != (b->child != nullptr))
            return false;
        if (d->child && !SameShape(a->child, b->child, d->child)) return false;
    }
    return true;
}

std::uint32_t BlendColour(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        // Each byte, alpha included, is blended apart so that no carry reaches its neighbour; 0
        // and 255 at one half give 127. The clamp covers a t outside 0 to 1, where a negative
        // float could not be converted to unsigned.
        const float v = std::clamp(std::trunc(ca * (1.0f - t) + cb * t), 0.0f, 255.0f);
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

// Only for trees that SameShape has accepted, as nothing is checked for null on the a and b side.
// It overwrites the points, colours, positions and angles of d in place, so d's model data must be
// writable and not shared with a model that should keep its form.
void MorphNodes(const KwObject* a, const KwObject* b, KwObject* d, float t) {
    for (; d; d = d->sibling, a = a->sibling, b = b->sibling) {
        if (d->model) {
            auto* md = static_cast<KwBasicModel*>(d->model);
            const auto* ma = static_cast<const KwBasicModel*>(a->model);
            const auto* mb = static_cast<const KwBasicModel*>(b->model);
            for (int i = 0; i < md->pointCount; ++i) {
                md->points[i].x = ma->points[i].x * (1.0f - t) + mb->points[i].x * t;
                md->points[i].y = ma->points[i].y * (1.0f - t) + mb->points[i].y * t;
                md->points[i].z = ma->points[i].z * (1.0f - t) + mb->points[i].z * t;
            }
            for (int s = 0; s < md->meshSetCount; ++s) {
                KwBasicMeshSet& sd = md->meshSets[s];
                const KwBasicMeshSet& sa = ma->meshSets[s];
                const KwBasicMeshSet& sb = mb->meshSets[s];
                // SameShape does not compare colours, so a set lacking them in one of the trees
                // keeps what d has, and the shortest index count bounds the loop.
                if (!sd.colours || !sa.colours || !sb.colours) continue;
                const std::uint32_t n = std::min({sd.indexWords, sa.indexWords, sb.indexWords});
                for (std::uint32_t i = 0; i < n; ++i) sd.colours[i] = BlendColour(sa.colours[i], sb.colours[i], t);
            }
        }
        d->position.x = a->position.x * (1.0f - t) + b->position.x * t;
        d->position.y = a->position.y * (1.0f - t) + b->position.y * t;
        d->position.z = a->position.z * (1.0f - t) + b->position.z * t;
        // Angles are blended as plain numbers, not the shorter way round as in AngleBlendDegrees:
        // 0 and 16384 at one half give 8192.
        for (int i = 0; i < 3; ++i)
            d->angles[i] = static_cast<Angle>(static_cast<float>(a->angles[i]) * (1.0f - t) +
                                              static_cast<float>(b->angles[i]) * t);
        if (d->child) MorphNodes(a->child, b->child, d->child, t);
    }
}

} // namespace

// ---- Shape and holdable switches ----------------------------------------------------------------

CollisionShape* ALO_ActivateSecondShape(Task* task) {
    CollisionShape* shape = HelperShapeOf(task, 1);
    if (shape) shape->solidMask |= 0x70;
    return shape;
}

CollisionShape* ALO_DeactivateSecondShape(Task* task) {
    CollisionShape* shape = HelperShapeOf(task, 1);
    if (shape) shape->solidMask &= static_cast<std::uint8_t>(~0x70);
    return shape;
}

// Two things change together, the work's 0x0240 flags and the disabled bit of shapes 0 and 2.
// Shape 1 is left out because the two functions above govern it. AL_ClearHoldable undoes exactly
// this.
void AL_SetHoldable(Task* task) {
    if (!task || !task->work) return;
    task->work->flags |= 0x0240;
    for (int n : {0, 2})
        if (CollisionShape* s = HelperShapeOf(task, n)) s->flags &= ~ColliShapeDisabled;
}

void AL_ClearHoldable(Task* task) {
    if (!task || !task->work) return;
    task->work->flags &= static_cast<std::uint16_t>(~0x0240);
    for (int n : {0, 2})
        if (CollisionShape* s = HelperShapeOf(task, n)) s->flags |= ColliShapeDisabled;
}

// ---- Geometry and angles ------------------------------------------------------------------------

void AL_InterpolateAngles(const std::int32_t from[3], const std::int32_t to[3], std::int32_t out[3], float t) {
    for (int i = 0; i < 3; ++i)
        out[i] = AngleBlendDegrees(static_cast<float>(from[i]) * AngleToDegrees, static_cast<float>(to[i]) * AngleToDegrees, t);
}

// The unsigned inputs still cross zero the short way: 65000 and 500 at one half give about 65518,
// not 32750.
void AL_InterpolateAngles16(const std::uint16_t from[3], const std::uint16_t to[3], std::int32_t out[3], float t) {
    for (int i = 0; i < 3; ++i)
        out[i] = AngleBlendDegrees(static_cast<float>(from[i]) * AngleToDegrees, static_cast<float>(to[i]) * AngleToDegrees, t);
}

// Gives pitch in out[0] and yaw in out[1]. The yaw comes straight from x and z; the vector is then
// turned back by that yaw, which leaves only height against forward length for the pitch. The
// minus sign makes an upward direction a negative pitch.
void AL_VectorToAngles(const float direction[3], std::int32_t out[2]) {
    const float yaw = std::atan2(direction[0], direction[2]) * (65536.0f / TwoPi);
    const auto yawAngle = static_cast<std::int32_t>(yaw);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwRotateMatrixY(m, static_cast<Angle>(-yawAngle));
    const KwVector v = {direction[0], direction[1], direction[2]};
    KwVector turned{};
    kwTransformVector(&v, &turned, m);
    kwPopMatrixStack();
    out[0] = static_cast<std::int32_t>(-std::atan2(turned.y, turned.z) * (65536.0f / TwoPi));
    out[1] = yawAngle;
}

// The heading that would take from towards to, between about -32768 and 32768; a target straight
// along +x gives about 16384. A missing task gives 0, which is also a real heading.
std::int32_t AL_GetAngleToTask(const Task* from, const Task* to) {
    if (!from || !to || !from->work || !to->work) return 0;
    const float dx = to->work->position.x - from->work->position.x;
    const float dz = to->work->position.z - from->work->position.z;
    return static_cast<std::int32_t>(std::atan2(dx, dz) * (65536.0f / TwoPi));
}

// Moves along the heading in x and z only; the height stays and a negative distance steps
// backwards.
void AL_MoveForward(Task* task, float distance) {
    if (!task || !task->work) return;
    TaskWork* w = task->work;
    w->position.x += kwGetSine(static_cast<Angle>(w->rotation[1])) * distance;
    w->position.z += kwGetCosine(static_cast<Angle>(w->rotation[1])) * distance;
}

// Returns the tree to draw, normally d after it has been overwritten. If an input is missing, d
// comes back unchanged, or a when there is no d. If the trees do not match, a is returned and d is
// untouched; a was passed as const, so callers must not write through the result.
KwObject* AL_MorphObject(const KwObject* a, const KwObject* b, KwObject* d, float t) {
    if (!a || !b || !d) return d ? d : const_cast<KwObject*>(a);
    if (!SameShape(a, b, d)) {
        // Kept for the whole run, so a mismatch met every frame is reported once.
        static bool told = false;
        if (!told) {
            RuntimeDiagnostic("Garden morph: the three model trees differ in nodes or points; the first is drawn.\n");
            told = true;
        }
        return const_cast<KwObject*>(a);
    }
    MorphNodes(a, b, d, t);
    return d;
}

// ---- Screen, motion, placement ----------------------------------------------------------------

int ALO_ScreenBoundsVisible(float distance, float sx, float sy, float radius, float height, float ratio) {
    // The distance is never 0 here: the caller answers "visible" inside the radius first.
    const float r = radius * 500.0f / distance, h = height * 500.0f / distance;
    // The sides widen about the centre at 320 by the ratio. At 1 they are 0 and 640; at 4/3, as
    // for 1920 by 1080, they are about -107 and 747. Top and bottom stay 0 and 480.
    const bool off = sx + r < 320.0f * (1.0f - ratio) || sx - r > 320.0f * (1.0f + ratio) || sy + h < 0.0f ||
                     sy - h > 480.0f;
    return off ? 0 : 1;
}

int ALO_IsOnScreen(Task* task, float radius, float height, float offset) {
    if (!task || !task->work) return 0;
    const TaskWork* w = task->work;
    const KwVector point = {w->position.x, w->position.y + offset, w->position.z};
    // An index outside the camera blocks falls back to screen 0, and without a view the camera is
    // taken to stand at the origin looking along -z.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    const KwVector eye = view ? view->pos : KwVector{0.0f, 0.0f, 0.0f};
    const KwVector to = {point.x - eye.x, point.y - eye.y, point.z - eye.z};
    const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    // Stored before any of the visibility answers, so the entry's distance is fresh even when the
    // object turns out to be hidden.
    if (ALW_Entry* entry = ALW_EntryOf(task)) entry->cameraDistance = distance;
    // Within the radius the object counts as seen whatever the projection says
    // (and a point at the camera itself would divide by zero below).
    if (distance <= radius) return 1;
    KwVector forward = view ? view->dir : KwVector{0.0f, 0.0f, -1.0f};
    const float fl = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    if (fl > 0.0f) forward = {forward.x / fl, forward.y / fl, forward.z / fl};
    // Rejects objects behind the camera by more than their radius before projecting. The second
    // test must agree: the yaw axis points backwards, as the fallback shows with yaw 0 and a view
    // along -z, so a positive value there means behind.
    if (to.x * forward.x + to.y * forward.y + to.z * forward.z < -radius) {
        const Angle yaw = view ? static_cast<Angle>(view->ang[1]) : 0;
        if (to.x * kwGetSine(yaw) + to.z * kwGetCosine(yaw) > 0.0f) return 0;
    }
    float screenAt[2] = {};
    kwProjectToScreen(&point, screenAt);
    // Sizes that are not positive are replaced by 640 and 480, which avoids a division by zero and
    // gives a ratio of 1.
    const float width = ScreenWidth > 0.0f ? ScreenWidth : 640.0f, tall = ScreenHeight > 0.0f ? ScreenHeight : 480.0f;
    const float ratio = (width / 640.0f) / (tall / 480.0f);
    return ALO_ScreenBoundsVisible(distance, screenAt[0], screenAt[1], radius, height, ratio);
}

// Only horizontal speed counts, and it must be below 0.04 with the ground flag set; without move
// work the answer is 0.
int ALO_IsStillOnGround(Task* task) {
    const MoveWork* move = MoveWorkOf(task);
    if (!move || !(move->flags & MoveOnGround)) return 0;
    return std::hypot(move->velocity.x, move->velocity.z) < 0.04f ? 1 : 0;
}

Task* ALO_GetHitTask(Task* task, int shape, int code) {
    // The cursor belongs to no particular task, so the search must start from a reset one. A
    // caller walking through hits with that cursor loses its place by calling this.
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindHitOnShapeByCode(task, shape, code);
    return hit ? hit->other : nullptr;
}

std::uint32_t ALO_CrownShadeBits(Task* task) { return ALO_GetHitTask(task, 1, 150) ? 0x2400u : 0u; }

void ALO_WaterFloat(Task* task, float h, const float previous[3]) {
    MoveWork* move = MoveWorkOf(task);
    if (!move || !task->work || h <= 0.0f) return;
    TaskWork* w = task->work;
    const float level = move->waterHeight;
    if (!(w->position.y < level)) return;
    // The lift grows evenly with depth: half of gravity at depth h / 2, all of it at h, where it
    // balances, and twice from 2h down. Both branches meet at 2h, so there is no jump.
    if (w->position.y <= level - 2.0f * h) {
        move->acceleration.y -= 2.0f * move->gravity;
    } else {
        move->acceleration.y -= move->gravity * (level - w->position.y) / h;
    }
    // When collision has moved the object, part of that displacement becomes velocity, so a pushed
    // object drifts on.
    if (previous && w->collision && (w->collision->flags & ColliRecMoved)) {
        const KwVector d = {w->position.x - previous[0], w->position.y - previous[1], w->position.z - previous[2]};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Below 0.01 the vector is not divided by its length, which may be zero; it stays tiny and
        // adds almost nothing.
        const KwVector n = l >= 0.01f ? KwVector{d.x / l, d.y / l, d.z / l} : d;
        const float along = move->velocity.x * n.x + move->velocity.y * n.y + move->velocity.z * n.z;
        const float pushed = n.x * d.x + n.y * d.y + n.z * d.z;
        if (along < pushed) {
            // Closes 85 percent of the gap and never slows the object: with 0.1 along the push and
            // a displacement of 0.5, 0.34 is added.
            const float k = 0.85f * (pushed - along);
            move->velocity.x += k * n.x;
            move->velocity.y += k * n.y;
            move->velocity.z += k * n.z;
        }
    }
    // Water drag, applied only below the surface because of the early return; it is stronger
    // vertically, which calms the bobbing.
    move->velocity.x *= 0.975f;
    move->velocity.z *= 0.975f;
    move->velocity.y *= 0.93f;
}

void AL_DrawRect2D(std::uint32_t colour, float x1, float y1, float x2, float y2, float depth) {
    // The corners go down the left side and then down the right, the zigzag a strip needs; going
    // round the edge would cross the two triangles.
    const KwColorVertex v[4] = {{x1, y1, depth, colour}, {x1, y2, depth, colour}, {x2, y1, depth, colour},
                                {x2, y2, depth, colour}};
    kwDrawPolygon2D(1, 4, v);
}

int AL_RunMotionRow(std::uint16_t value, std::int32_t area) {
    // Outside the three named areas the value counts threefold, so 700 gives row 100 in them but
    // 2100 and row 101 elsewhere. The product is an int and cannot overflow from 16 bits.
    const std::int32_t v = (area == AreaKinder || area == AreaKarateInside || area == AreaKarate) ? value : value * 3;
    if (v < 150) return 115;
    if (v < 2000) return 100;
    if (v < 4000) return 101;
    return 102;
}

int AL_ChooseRunMotion(Task* pet) {
    const std::uint8_t* record = AL_PetRecordOf(pet);
    // Without a record no motion is requested, and -1 cannot be mistaken for a row.
    if (!record) return -1;
    const int row = AL_RunMotionRow(PetGet16(record, 60), GardenCurrentArea);
    AL_MotionRequest(pet, row);
    return row;
}

SetFile* AL_LoadSetFile(const char* name) {
    char base[64] = {};
    std::size_t n = 0;
    // Copies up to the first dot, not the last, and at most 63 characters; the zeroed buffer
    // supplies the terminator. A null name becomes an empty one.
    while (name && name[n] && name[n] != '.' && n + 1 < sizeof base) {
        base[n] = name[n];
        ++n;
    }
    return SetFileLoad(base, 512);
}

void AL_MoveLandCollide(Task* task) {
    // Must run first, so that the fixed heights below have the last word over whatever it leaves
    // in waterHeight. Other areas keep that value.
    MoveLandCollide(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move) return;
    switch (GardenCurrentArea) {
    case AreaNeut: move->waterHeight = -2.0f; break;
    case AreaHero: move->waterHeight = -1.5f; break;
    case AreaDark: move->waterHeight = -1.0f; break;
    default: break;
    }
}
