// Stage 47's breakable wall: solid land and a collision box while it stands,
// one crack per walker shot (with ten frames of grace after each), and on the
// third shot it falls to pieces. How far it is broken lives in its placement
// status, so a wall that comes back into range comes back as broken.
#include "src/stg47_Sandrith/Stage47.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/Stage23.h"

#include <cmath>
#include <vector>

namespace {

// The collision box fits the drawn block: centred 25 up and reaching 25.1 sideways, up and down,
// it covers a face 50 wide and 50 high with a tenth to spare. Change it together with the shapes
// in WallLooks.
const CollisionShape WallShape = {0, ColliFormBox, 0x77, 0x04, 0x0400, {0.0f, 25.0f, 0.0f}, 25.1f, 25.1f, 7.0f,
                                  0, 0, 0, 0};

// Program data: the wall's three looks in its two stones. The cracked looks
// lose blocks from the top corners.
struct WallLooks {
    // Indexed by state, then by SandrithWallVariant. State 3 has no entry, so the display must
    // return before it looks one up.
    CnkColourModel look[3][2];
    WallLooks() {
        const std::uint32_t stone[2] = {0xFFC8A878u, 0xFFA88A60u};
        struct Box {
            float x0, y0, x1, y1;
        };
        const std::vector<Box> shapes[3] = {
            {{-25, 0, 25, 50}},
            {{-25, 0, 25, 36}, {-25, 36, 8, 50}},
            {{-25, 0, 25, 22}, {-25, 22, 4, 36}, {-25, 36, -10, 44}},
        };
        for (int s = 0; s < 3; ++s)
            for (int v = 0; v < 2; ++v) {
                std::vector<KwVector> pts;
                std::vector<std::vector<std::uint16_t>> strips;
                for (const Box& b : shapes[s]) {
                    // Taken before the insert, this is the index of the box's first point. Each
                    // box adds eight points, so the second box's faces start from 8 and the
                    // third's from 16.
                    const auto o = static_cast<std::uint16_t>(pts.size());
                    const float z0 = -7.0f, z1 = 7.0f;
                    const KwVector p[8] = {{b.x0, b.y0, z0}, {b.x1, b.y0, z0}, {b.x0, b.y1, z0}, {b.x1, b.y1, z0},
                                           {b.x0, b.y0, z1}, {b.x1, b.y0, z1}, {b.x0, b.y1, z1}, {b.x1, b.y1, z1}};
                    pts.insert(pts.end(), p, p + 8);
                    // Corner numbers are bits: 1 picks x1, 2 picks y1 and 4 picks z1, so corner 5
                    // is (x1, y0, z1). Each row is one side of the box as a four-point strip.
                    const std::uint16_t faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2},
                                                       {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}};
                    for (const auto& f : faces)
                        strips.push_back({static_cast<std::uint16_t>(o + f[0]), static_cast<std::uint16_t>(o + f[1]),
                                          static_cast<std::uint16_t>(o + f[2]), static_cast<std::uint16_t>(o + f[3])});
                }
                look[s][v].Build(pts, stone[v], strips, 40.0f);
            }
    }
};
WallLooks& Looks() {
    static WallLooks looks;
    return looks;
}

bool OutOfRange(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

std::intptr_t& Frames(Task* task) { return task->userData.word; }

// The wall keeps its land slot in the task's velocityWork pointer. Its row in the object list asks
// for no velocity work, which leaves the field free for this.
MovableLandSlot*& Slot(Task* task) { return reinterpret_cast<MovableLandSlot*&>(task->velocityWork); }

// Takes the wall out of the moving land and returns its slot. Clearing the pointer makes a second
// call do nothing, which happens when a broken wall's task is later destroyed.
void LandGive(Task* task) {
    MovableLandSlot*& slot = Slot(task);
    if (!slot) return;
    // The node lives inside the slot, so it must leave the land list before the slot can be handed
    // out again.
    DynamicLandRemove(task, &slot->node);
    LandObjectFree(slot);
    slot = nullptr;
}

void WallGone(Task* task) { LandGive(task); }

void Sound(const Task* task, int id) {
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(id, at, nullptr, 0, 125);
}

// Hit this frame by an attack object (class 6: the walkers' shots and thrown
// attack objects); the dust puff at the one that hit.
bool ShotHit(Task* task) {
    const CollisionRecord* rec = task->work->collision;
    if (!rec || !ColliWasHit(task) || !rec->lastOther) return false;
    const Task* other = rec->lastOther->owner;
    if (!other || !other->work || other->work->objectClass != CloakrinShotClass) return false;
    const KwVector at = {other->work->position.x, other->work->position.y, other->work->position.z};
    const KwVector still = {0, 0, 0};
    DustPtclCreate(&at, &still, 12.0f);
    return true;
}

} // namespace

// Scale z picks the stone and does not stretch the wall. For example -2.7 gives 2 and so variant
// 0, while 1.5 gives 1.
int SandrithWallVariant(float scaleZ) { return static_cast<int>(std::fabs(scaleZ)) & 1; }

MovableLandSlot* SandrithWallSlot(const Task* wall) {
    return reinterpret_cast<MovableLandSlot*>(wall ? wall->velocityWork : nullptr);
}

void SandrithWall(Task* task) {
    if (OutOfRange(task)) return;
    TaskWork* w = task->work;
    task->exec = SandrithWallExec;
    task->display = SandrithWallDisplay;
    task->destructor = WallGone;
    // A wall made without a placement status starts intact.
    const std::uint8_t saved = task->setStatus ? task->setStatus->state : 0;
    const std::uint8_t state = saved > SandrithWallBroken ? SandrithWallBroken : saved;
    Slot(task) = nullptr;
    if (state != SandrithWallBroken) {
        // No free movable-land slot: the wall still stands and is hit, it just
        // carries no one.
        if (MovableLandSlot* slot = LandObjectAlloc()) {
            if (const KwObject* model = CloakrinWallLand()) slot->node = *model;
            slot->node.flags &= ~3u;
            slot->node.scale = {1.0f, 1.0f, 1.0f};
            // Just the yaw is taken over, as in the display, so the land and the drawn wall turn
            // alike.
            slot->node.angles[0] = slot->node.angles[2] = 0;
            slot->node.angles[1] = static_cast<Angle>(w->rotation[1]);
            slot->node.position = {w->position.x, w->position.y, w->position.z};
            Slot(task) = slot;
            DynamicLandAdd(0x40000001u, &slot->node, task);
        } else {
            RuntimeDiagnostic("Stage 47: no movable-land slot is free; a wall stands without land.\n");
        }
        ColliInit(task, &WallShape, 1, 4);
    }
    w->mode = state;
    // 0xFF means no step is waiting. The zero frame count below also gives a wall that comes back
    // cracked its full grace period.
    w->subMode = 0xFF;
    Frames(task) = 0;
}

void SandrithWallExec(Task* task) {
    if (OutOfRange(task)) return;
    TaskWork* w = task->work;
    // The step chosen by the last accepted hit takes effect here, one update later. Until then the
    // wall is still drawn in its earlier state, even on the update that breaks it.
    if (w->subMode != 0xFF) {
        w->mode = w->subMode;
        if (task->setStatus) task->setStatus->state = w->mode;
        w->subMode = 0xFF;
    }
    if (w->mode >= SandrithWallBroken) return;
    // A hit on update 100 sets the count to 0; updates 101 to 110 raise it to 10 without asking
    // about hits, and update 111 can take the next one. An intact wall skips this wait.
    if (w->mode > 0 && Frames(task) < SandrithWallGrace) {
        ++Frames(task);
        ColliRegister(task);
        return;
    }
    if (!ShotHit(task)) {
        ColliRegister(task);
        return;
    }
    if (w->mode < 2) {
        Sound(task, 2);
    } else {
        SandrithWallBreak(task);
        LandGive(task);
    }
    w->subMode = static_cast<std::uint8_t>(w->mode + 1);
    Frames(task) = 0;
}

void SandrithWallBreak(Task* task) {
    const TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector velocity = {0.0f, 0.25f, 0.0f};
    int parts = 0;
    const EfCrash3DPart* debris = CloakrinWallFragments(&parts);
    // At most nine pieces fly, even if the fragment list is longer. Without a list the wall still
    // breaks, with the sound alone.
    if (debris) EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, debris, parts < 9 ? parts : 9, 0.7f, 0.35f,
                                ground, &velocity, 0x50);
    Sound(task, 3);
}

void SandrithWallDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode >= SandrithWallBroken) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.01f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawChunkModel(&Looks().look[w->mode][SandrithWallVariant(w->scale.z)].model);
    kwPopMatrixStack();
}
