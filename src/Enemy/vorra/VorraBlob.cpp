// The bursting Vorra and its water blobs: it rises, spits one blob a frame
// and collapses; each blob flies out, drops onto the water, hops after the
// nearest player inside the swim area, flashes through its fuse and blasts.
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/vorra/VorraInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

const CollisionShape VorraBlobShape = {0, ColliFormSphere, 0x07, 0x21, 0x908400u, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f,
                                       0.0f, 0, 0, 0, 0};

Angle VorraBlobHeadingTo(float dx, float dz) { return static_cast<Angle>(std::atan2(dx, dz) * kKwAnglePerRadian); }

// Runs 0 to 12 and wraps. VorraShimmerTexture halves it, so a texture lasts two steps, except the
// last, which lasts one.
void VorraBlobShimmerStep(VorraBlob* b) { b->shimmer = static_cast<std::uint16_t>(b->shimmer >= 12 ? 0 : b->shimmer + 1); }

// Keeps the blob inside its Vorra's swim area and places its node for drawing.
void VorraBlobKeepIn(TaskWork* w, VorraBlob* b, const VorraWork* v) {
    // The area is stored as high x, low x, high z, low z, so the lower bound of each clamp is the
    // odd index.
    w->position.x = std::clamp(w->position.x, v->swimArea[1], v->swimArea[0]);
    w->position.z = std::clamp(w->position.z, v->swimArea[3], v->swimArea[2]);
    // The node sits 6 below the task's position, matching the 6 that VorraBlobFly adds to the
    // water height.
    b->node.position = {w->position.x, w->position.y - 6.0f, w->position.z};
    b->node.angles[1] = w->rotation[1];
}

bool VorraBlobParentHit(const Task* task) {
    return task->parent && task->parent->work && task->parent->work->mode == VorraHit;
}

// Bursts at once (touched, or its Vorra destroyed).
void VorraBlobBurst(Task* task, int explosionKind) {
    TaskWork* w = task->work;
    // Only hands the task to TaskFree for its next run; the rest of this function still reads its
    // work. Callers have to return straight after, or a later exec assignment would undo the
    // burst.
    task->exec = TaskFree;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    ExplosionCreate(&at, explosionKind);
    int player = -1;
    if (const CollisionHit* hit = ColliFindPlayerHit(task)) player = PlayerIndexOfTask(hit->other);
    // Falls back to the second kind of hit only when the first names no player. If neither does,
    // as when the blob goes with its Vorra untouched, there is no bounce and no score.
    if (player < 0)
        if (const CollisionHit* hit = ColliFindKind1Hit(task)) player = PlayerIndexOfTask(hit->other);
    if (player >= 0) {
        EnemyBouncePlayer(player);
        ScoreAdd(10);
    }
    const float p[3] = {at.x, at.y, at.z};
    if (VorraBlobParentHit(task))
        SeRequestAtOrMove(EnemyDefeatSound, p, task->parent->work, 80, 120);
    else
        SeRequestAt(EnemyDefeatSound, p, nullptr, 0, 80);
}

// The blob's record and its Vorra's; false (burst or broken) when the step must stop.
bool VorraBlobBegin(Task* task, int burstKind, VorraBlob** b, const VorraWork** v) {
    *b = VorraBlobOf(task);
    *v = task->parent ? VorraWorkOf(task->parent) : nullptr;
    // The swim area lives in the parent's work, so a blob without a parent cannot step and is
    // freed without an explosion.
    if (!task->work || !*b || !*v) {
        task->exec = TaskFree;
        return false;
    }
    if ((task->work->flags & 0x4) || VorraBlobParentHit(task)) {
        VorraBlobBurst(task, burstKind);
        return false;
    }
    return true;
}

bool VorraBlobIsDrawn(const Task* t) { return t && (t->display == VorraBlobDisplay6 || t->display == VorraBlobDisplay9); }

void VorraBlobDraw(Task* task, int kind9) {
    TaskWork* w = task->work;
    VorraBlob* b = VorraBlobOf(task);
    if (!w || !b) return;
    const Task* parent = task->parent;
    // One light selection per run of blob siblings.
    const bool first = !parent || task == parent->child || !VorraBlobIsDrawn(task->prev);
    const bool last = !parent || task->next == parent->child || !VorraBlobIsDrawn(task->next);
    if (first) LightSelect(9);
    // VorraBlobFuse sets id to 1 for the steps on which the blob flashes.
    KwModel* model = VorraBlobModel(kind9, w->id == 1 ? 1 : 0);
    KwTexList* list = VorraTexList();
    // Blobs of the same kind draw one shared model, so each writes its own shimmer texture just
    // before drawing.
    VorraShimmerApply(model, b->shimmer, list);
    KwTexList* previous = kwCurrentTextureList();
    kwSetTextureList(list);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, b->node.position.x, b->node.position.y, b->node.position.z);
        kwRotateMatrixY(mx, b->node.angles[1]);
        kwRotateMatrixX(mx, b->node.angles[0]);
        kwDrawChunkModel(model);
        kwPopMatrixStack();
    }
    kwSetTextureList(previous);
    if (last) LightSelect(LightObject);
}

} // namespace

// Unpacks placement values. The fraction of scale.y is the number of blobs: 2.25 gives 25. Each
// rotation word holds an offset in its high byte and a half-width in its low byte, both doubled:
// 0x0A14 at x = 100 gives a centre of 120 and edges at 160 and 80.
void VorraBlobSetUp(TaskWork* w, EnemyWork* e, VorraWork* v) {
    const float whole = std::trunc(w->scale.y);
    e->kindWord = static_cast<std::int16_t>((w->scale.y - whole) * 100.0f);
    // Cut to 16 bits first, so that the shift yields a plain byte of 0 to 255 even for a negative
    // angle.
    const auto rx = static_cast<std::uint16_t>(w->rotation[0]);
    const auto rz = static_cast<std::uint16_t>(w->rotation[2]);
    const float hx = static_cast<float>(rx >> 8), lx = static_cast<float>(rx & 0xFF);
    const float hz = static_cast<float>(rz >> 8), lz = static_cast<float>(rz & 0xFF);
    v->swimArea[0] = w->position.x + 2.0f * hx + 2.0f * lx;
    v->swimArea[1] = w->position.x + 2.0f * hx - 2.0f * lx;
    v->swimArea[2] = w->position.z + 2.0f * hz + 2.0f * lz;
    v->swimArea[3] = w->position.z + 2.0f * hz - 2.0f * lz;
}

void VorraBurstStart(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    e->kindByte0 = VorraBodyRising;
    e->motion.request = VorraRising;
    w->mode = VorraBurst;
    // During the burst the timer counts blobs spat, not frames.
    w->timer = 0;
    // Placed again, it comes back spent.
    if (task->setStatus) task->setStatus->state = 1;
    ColliShapeDisable(task, 1);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x4018, at, nullptr, 0, 127);
    if (!TwoPlayerMode) VibRequestByTime(0, 3, 20, 128);
}

void VorraBurstStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    VorraBob(w, e);
    if (!VorraDamage(task, e) && !GameFreeze) {
        const std::int8_t entry = e->motion.current;
        if (entry == VorraSpitting || entry == VorraCollapsing) {
            // The count is raised to at least 0 before the cast; -1 would otherwise turn into
            // 65535 blobs.
            if (w->timer < static_cast<std::uint16_t>(std::max<std::int16_t>(e->kindWord, 0))) {
                VorraBlobSpawn(task);
                ++w->timer;
            }
            // Collapse is requested ten blobs before the end: with 30 to spit, from the 20th on.
            // Spitting carries on through the collapse entry until the count is full.
            if (w->timer + 10 >= e->kindWord) e->motion.request = VorraCollapsing;
        }
    }
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x4025, at, w, 1, 127, 4);
}

// Any failure leaves no half-built blob behind: without its record the child is freed at once. The
// record is zeroed, so the hop phase and the shimmer start at 0.
void VorraBlobSpawn(Task* task) {
    if (!task || !task->work) return;
    Task* child = TaskCreateChild(TaskWithWork, VorraBlobFly, task);
    if (!child) return;
    auto* b = child->work ? static_cast<VorraBlob*>(MemCalloc(1, sizeof(VorraBlob), "e_vorra", 3763)) : nullptr;
    if (!b) {
        TaskFree(child);
        return;
    }
    child->auxWork = reinterpret_cast<AuxWork*>(b);
    TaskWork* w = child->work;
    const KwVector speed = {EnemyRandomUnit() + 0.5f, EnemyRandomUnit() + 0.5f, EnemyRandomUnit() + 0.5f};
    w->position = task->work->position;
    const Angle heading = static_cast<Angle>(EnemyRandomUnit() * 65536.0f);
    // The rotation has to be set before the call below, which takes w to turn the random speed to
    // this heading.
    b->heading = w->rotation[1] = heading;
    KwVector turned;
    OrpelBodyDirection(w, &speed, &turned);
    b->velocity[0] = turned.x;
    b->velocity[1] = turned.y;
    b->velocity[2] = turned.z;
    // A copy of the shared node, so each blob can hold its own place and squash.
    b->node = *VorraBlobNode();
    b->node.flags &= ~(kKwObjectNoTranslate | kKwObjectNoRotate);
    ColliInit(child, &VorraBlobShape, 1, 3);
    ColliSetRadius(child, 6.0f);
    child->display = VorraKindOf(task->work) == 9 ? VorraBlobDisplay9 : VorraBlobDisplay6;
}

void VorraBlobFly(Task* task) {
    VorraBlob* b;
    const VorraWork* v;
    if (!VorraBlobBegin(task, 9, &b, &v)) return;
    TaskWork* w = task->work;
    if (!GameFreeze) {
        VorraBlobShimmerStep(b);
        w->position.x += b->velocity[0];
        w->position.y += b->velocity[1];
        w->position.z += b->velocity[2];
        const EnemyWork* owner = EnemyWorkOf(task->parent);
        // Landing height is the Vorra's home y plus 6. Without an owner the blob's own height plus
        // 6 is used, so it lands on this very step.
        const float water = (owner ? owner->home[1] : w->position.y) + 6.0f;
        if (w->position.y <= water) {
            w->position.y = water;
            KwVector flat = {b->velocity[0], 0.0f, b->velocity[2]};
            // Drops the flight speed and keeps only its direction: flat (3, 4) becomes (0.6, 0.8),
            // then a glide of (0.21, 0.28) a step.
            kwNormalizeVector(&flat);
            b->velocity[0] = flat.x * 0.35f;
            b->velocity[1] = 0.0f;
            b->velocity[2] = flat.z * 0.35f;
            task->exec = VorraBlobHop;
        } else {
            // Falls faster by 0.08 a step, down to a limit of 2.
            b->velocity[1] = std::max(b->velocity[1] - 0.08f, -2.0f);
        }
        VorraBlobKeepIn(w, b, v);
    }
    ColliRegister(task);
}

// One hop is a phase from 0 to 8 in steps of 0.2, about 40 frames: it glides for the first 30 and
// turns on the spot for the last 10, by at most 0x300 a frame. A heading picked at the end of one
// hop is thus followed only at the end of the next.
void VorraBlobHop(Task* task) {
    VorraBlob* b;
    const VorraWork* v;
    if (!VorraBlobBegin(task, 8, &b, &v)) return;
    TaskWork* w = task->work;
    if (!GameFreeze) {
        VorraBlobShimmerStep(b);
        if (b->hopPhase < 6.0f) {
            w->position.x += b->velocity[0];
            w->position.y += b->velocity[1];
            w->position.z += b->velocity[2];
        } else {
            w->rotation[1] = StepAngleToward(b->heading, 0x300, w->rotation[1]);
            b->velocity[0] = kwGetSine(w->rotation[1]) * 0.35f;
            b->velocity[2] = kwGetCosine(w->rotation[1]) * 0.35f;
        }
        b->hopPhase += 0.2f;
        Angle& squash = b->node.angles[0];
        // The tilt goes down by 0x80 for about 20 steps and back by 0x100 for about 10, 0xA00 each
        // way; the 0 at the start of the next hop clears any remainder.
        squash = b->hopPhase > 6.0f ? squash + 0x100 : b->hopPhase > 2.0f ? squash - 0x80 : 0;
        while (b->hopPhase >= 8.0f) {
            b->hopPhase -= 8.0f;
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            const TaskWork* pw = PlayerTaskWorkAt(EnemyNearestLivePlayer(&at));
            // The phase is already wound back, so continuing ends the loop normally, and the blob
            // keeps its old heading.
            if (!pw) continue;
            const float dx = pw->position.x - at.x, dy = pw->position.y - at.y, dz = pw->position.z - at.z;
            // Compared as squares, so no root is needed. Within 20 units the fuse starts, with 120
            // steps to run and a first flash threshold of 63.
            if (dx * dx + dy * dy + dz * dz < 20.0f * 20.0f) {
                task->exec = VorraBlobFuse;
                w->subMode = 63;
                w->timer = 120;
                if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].solidMask |= 0x30;
            } else {
                b->heading = VorraBlobHeadingTo(dx, dz);
            }
        }
        VorraBlobKeepIn(w, b, v);
    }
    ColliRegister(task);
}

void VorraBlobFuse(Task* task) {
    VorraBlob* b;
    const VorraWork* v;
    if (!VorraBlobBegin(task, 8, &b, &v)) return;
    TaskWork* w = task->work;
    if (!GameFreeze) {
        const std::uint16_t was = w->timer;
        if (was > 0) {
            w->timer = static_cast<std::uint16_t>(was - 1);
            // Each time the count falls below the threshold it flashes and the threshold halves.
            if (w->timer < w->subMode) {
                w->id = 1;
                w->subMode = static_cast<std::uint8_t>(w->subMode / 2);
            } else {
                w->id = 0;
            }
            VorraBlobShimmerStep(b);
        }
        if (w->timer == 0) {
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            ExplosionCreate(&at, 6);
            task->exec = VorraBlobBlast;
            // The blob itself is no longer drawn; only its collision lives on, widened to 15 for
            // the blast.
            task->display = nullptr;
            if (w->collision && w->collision->shapeCount > 0) {
                CollisionShape& s = w->collision->shapes[0];
                s.attack |= 0x40;
                s.solidMask &= static_cast<std::uint8_t>(~0x02);
                s.a = 15.0f;
            }
            ColliSetRadius(task, 15.0f);
            w->timer = 0;
            const float p[3] = {at.x, at.y, at.z};
            SeRequestAt(0x4019, p, nullptr, 0, 80);
            // Returns without registering; VorraBlobBlast registers the widened shape from its
            // first run.
            return;
        }
    }
    ColliRegister(task);
}

// Keeps the blast's collision registered for ten unfrozen runs, then frees the task. It skips
// VorraBlobBegin, so the Vorra's destruction no longer cuts the blast short.
void VorraBlobBlast(Task* task) {
    TaskWork* w = task->work;
    if (!w) {
        task->exec = TaskFree;
        return;
    }
    if (!GameFreeze) {
        if (w->timer >= 10) {
            TaskFree(task);
            // The task and its work are gone here, so registering has to be skipped.
            return;
        }
        ++w->timer;
    }
    ColliRegister(task);
}

// Two functions rather than one, because a display gets only the task; VorraBlobIsDrawn also knows
// blobs by these addresses.
void VorraBlobDisplay6(Task* task) { VorraBlobDraw(task, 0); }

void VorraBlobDisplay9(Task* task) { VorraBlobDraw(task, 1); }
