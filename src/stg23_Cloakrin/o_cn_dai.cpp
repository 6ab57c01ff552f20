// Stage 23's scaffold stacks: one to eight blocks, each carrying two lock-on
// targets. A block that has lost one target wobbles, smokes and blinks grey;
// when both are gone it breaks into seven fragments and sinks to a heap of
// rubble, and every block above falls onto what remains below, bouncing once
// with dust, a shake and a thud. The stack remembers its wrecked blocks 0 to 3.
#include "src/stg23_Cloakrin/CloakrinInternal.h"
#include "src/stg23_Cloakrin/Stage23.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg21_Dunavel/DunavelShared.h"

#include <cmath>

namespace {

constexpr const char* DaiSource = "o_cn_dai";
constexpr std::uint32_t White = 0xFFFFFFFFu, Light = 0xFFC0C0C0u, Grey = 0xFF808080u;

const CollisionShape IntactShape = {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {0.0f, 22.5f, 0.0f}, 15.0f, 22.5f, 0, 0, 0, 0, 0};
const CollisionShape WreckedShape = {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {0.0f, 7.5f, 0.0f}, 15.0f, 7.5f, 0, 0, 0, 0, 0};
const CollisionShape TargetShape = {0x0C, ColliFormSphere, 0x77, 0x00, 0x800000, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

// The blocks are child tasks of the stack and find the one beneath them through this array. Slot 0
// is the lowest. ObjectCnDai raises count after filling a slot, so the slots under count hold
// blocks.
struct StackWork {
    std::int32_t count;
    Task* blocks[8];
};

// A block's own words in its VelocityWork: the wobble spring, the tint as a
// colour, the colour blend, the fall speed, the pending mode and its targets.
struct BlockView {
    float velocity[3];
    float offset[3];
    std::uint32_t tint;
    float t;
    float fallSpeed;
    // The mode to take up at the start of the next CnDaiBlockExec; -1 means no change, since 0 is
    // a real mode.
    std::int32_t pending;
    Task* targets[2];
};

StackWork* StackOf(Task* t) { return t ? static_cast<StackWork*>(t->userData.pointer) : nullptr; }
BlockView* BlockOf(Task* t) { return t && t->velocityWork ? TaskWorkView<BlockView>(t->velocityWork) : nullptr; }
const BlockView* BlockOf(const Task* t) {
    return t && t->velocityWork ? TaskWorkView<BlockView>(const_cast<VelocityWork*>(t->velocityWork)) : nullptr;
}

bool Wrecked(const Task* block) { return block->work->timer != 0; }
float BlockTop(const Task* block) {
    return block->work->position.y + (Wrecked(block) ? CnDaiWreckedHeight : CnDaiIntactHeight);
}

// rotation[0] is the block's index in the stack, not an angle. Block 0 gives null; an index equal
// to count still has a filled slot under it.
Task* BlockBelow(Task* block) {
    StackWork* s = StackOf(block->parent);
    const int i = block->work->rotation[0];
    return s && i > 0 && i <= s->count ? s->blocks[i - 1] : nullptr;
}

void TargetInit(Task* task);

// Leaves timer alone. The caller must set it straight afterwards, or the block would break again
// at the next update. The old cylinder is freed before the low one is set up.
void Wreck(Task* task, BlockView* v) {
    TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + 26.0f, w->position.z, nullptr);
    const KwVector centre = {w->position.x, w->position.y + 25.0f, w->position.z};
    const KwVector still = {0, 0, 0};
    int parts = 0;
    const EfCrash3DPart* table = CloakrinFragments(CnFragmentsDai, &parts);
    EfCrash3DObject(0, &centre, table, parts, 1.2f, 0.6f, ground, &still, 0x70);
    const KwVector puff = {w->position.x, w->position.y + 30.0f, w->position.z};
    BombPtclCreate(&puff, &still, 24.0f);
    ColliFree(task);
    ColliInit(task, &WreckedShape, 1, 5);
    v->tint = Light;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x8015, at, nullptr, 0, 75);
}

// Resting, falling, settling on the block below.
void BlockMode(Task* task, BlockView* v) {
    TaskWork* w = task->work;
    Task* below = BlockBelow(task);
    if (w->mode == 0) {
        // The test is strict, so a block lying exactly on its floor stays at rest; landing
        // therefore sets the height to the floor itself.
        if (below && BlockTop(below) < w->position.y) v->pending = 1;
        return;
    }
    // The first step from rest gives (0 - 0.08) * 0.997 = -0.0798. The factor acts as drag and
    // limits the fall to about 26.6 per update.
    v->fallSpeed -= 0.08f;
    v->fallSpeed *= 0.997f;
    w->position.y += v->fallSpeed;
    const float floor = below ? BlockTop(below) : w->position.y;
    if (w->position.y > floor) return;
    w->position.y = floor;
    if (w->mode == 2) {
        v->pending = 0;
        return;
    }
    // Sends 11% of the landing speed back up: -2.0 becomes 0.22, and the next step rises by (0.22
    // - 0.08) * 0.997 = 0.14. A landing slower than about 0.73 gives no hop, because the pull of
    // 0.08 is then larger.
    v->fallSpeed = -0.11f * v->fallSpeed;
    const KwVector at = CnAt(w);
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    DustPtclBoxRing(&at, 5.0f, 5.0f, angles, 4.0f, 2.0f, 1.0f);
    v->pending = 2;
    CnShakeFrom(at, 40.0f, 1);
    const float sound[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(0, sound, task, 1, 50, 90);
}

// The grey blinking of a block that has lost a target (colour state in rotation z).
void BlockTint(Task* task, BlockView* v) {
    std::int32_t& state = task->work->rotation[2];
    auto step = [&](float dt, std::uint32_t from, std::uint32_t to, std::int32_t next) {
        v->t += dt;
        if (v->t >= 1.0f) {
            v->t = 0.0f;
            v->tint = to;
            state = next;
        } else {
            v->tint = ColorLerp(from, to, v->t);
        }
    };
    switch (state) {
    case 0:
        if (task->work->subMode != 0) {
            v->t = 0.0f;
            v->tint = White;
            state = 1;
        }
        break;
    case 1: step(0.05f, White, Light, 2); break;
    case 2: step(1.0f / 30.0f, Light, Grey, 3); break;
    default: step(0.05f, Grey, Light, 2); break;
    }
}

void BlockDisplay(Task* task) {
    const TaskWork* w = task->work;
    const BlockView* v = BlockOf(task);
    if (!v || !task->parent) return;
    // -3.7 becomes 3 and so variant 1; the absolute value keeps the remainder from going negative.
    const int variant = static_cast<int>(std::fabs(task->parent->work->scale.x)) % 2;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // The wobble shifts the drawing alone; the position that the targets and the block above read
    // is left as it is.
    kwTranslateMatrix(m, 0.0f, v->offset[1], 0.0f);
    if (!Wrecked(task)) {
        CnDraw(static_cast<CnCnkId>(CnCnkDaiFrame0 + variant));
        CnkModelDrawTintCopy(CloakrinCnk(static_cast<CnCnkId>(CnCnkDaiMesh0 + variant)), v->tint);
    } else {
        const std::uint32_t control = kwDrawControlFlags;
        kwDrawControlFlags |= 0x2400u;
        // The rubble: the frame pressed flat and darkened.
        kwScaleCurrentMatrix(1.0f, CnDaiWreckedHeight / CnDaiIntactHeight, 1.0f);
        CnkModelDrawTintCopy(CloakrinCnk(static_cast<CnCnkId>(CnCnkDaiFrame0 + variant)), 0xFFA0A0A0u);
        kwDrawControlFlags = control;
    }
    kwPopMatrixStack();
}

// scale holds the target's offset from its block, not a size. CnDaiTargetExec adds it to the
// block's position, so the target falls with the block.
Task* TargetCreate(Task* block, int which) {
    Task* t = TaskCreateChild(TaskWithWork, TargetInit, block);
    if (!t) return nullptr;
    t->work->id = static_cast<std::uint8_t>(which);
    t->work->scale = {0.0f, which == 0 ? 25.0f : 35.0f, 0.0f};
    t->work->position = {block->work->position.x, block->work->position.y + t->work->scale.y, block->work->position.z};
    return t;
}

// Relies on running after ObjectCnDai has filled in timer and subMode, which happens once the task
// exists. A bit already set in subMode leaves that target out.
void ScaffoldBlockInit(Task* task) {
    task->exec = CnDaiBlockExec;
    task->display = BlockDisplay;
    task->destructor = EmptyFunc;
    BlockView* v = BlockOf(task);
    if (!v) {
        task->exec = TaskFree;
        return;
    }
    *v = {};
    TaskWork* w = task->work;
    if (Wrecked(task)) {
        ColliInit(task, &WreckedShape, 1, 5);
    } else {
        ColliInit(task, &IntactShape, 1, 5);
        if (!(w->subMode & 1)) v->targets[0] = TargetCreate(task, 0);
        if (!(w->subMode & 2)) v->targets[1] = TargetCreate(task, 1);
    }
    w->mode = 0;
    v->pending = -1;
    v->fallSpeed = 0.0f;
    v->tint = Wrecked(task) ? Light : White;
    v->t = 0.0f;
    w->rotation[2] = 0;
}

void TargetInit(Task* task) {
    task->exec = CnDaiTargetExec;
    task->display = EmptyFunc;
    task->destructor = EnemyWorkRelease;
    ColliInit(task, &TargetShape, 1, 2);
    EnemyWorkInit(task);
    CnDaiTargetExec(task);
}

void StackDestruct(Task* task) {
    if (StackWork* s = StackOf(task)) MemFree(s, DaiSource, 484);
    task->userData.pointer = nullptr;
}

} // namespace

// 0 gives 1, 7.9 gives 8, 8 wraps round to 1 and -3.5 gives 4.
int CnDaiBlockCount(float scaleZ) { return static_cast<int>(std::fabs(scaleZ)) % 8 + 1; }

Task* CnDaiBlock(Task* stack, int i) {
    StackWork* s = StackOf(stack);
    return s && i >= 0 && i < s->count ? s->blocks[i] : nullptr;
}

Task* CnDaiTarget(Task* block, int which) {
    BlockView* v = BlockOf(block);
    if (!v || which < 0 || which > 1) return nullptr;
    Task* t = v->targets[which];
    return t && !TaskIsDying(t) ? t : nullptr;
}

std::uint32_t CnDaiTint(const Task* block) {
    const BlockView* v = BlockOf(block);
    return v ? v->tint : White;
}

void ObjectCnDai(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    task->display = EmptyFunc;
    task->exec = DaiStackExec;
    task->destructor = StackDestruct;
    auto* s = static_cast<StackWork*>(MemCalloc(1, sizeof(StackWork), DaiSource, 442));
    if (!s) {
        TaskFree(task);
        return;
    }
    task->userData.pointer = s;
    const int count = CnDaiBlockCount(w->scale.z);
    const int saved = ObjectSetState(task);
    w->id = static_cast<std::uint8_t>(count);
    float y = w->position.y;
    for (int i = 0; i < count; ++i) {
        Task* block = TaskCreateChild(TaskWithWork | TaskWithVelocityWork, ScaffoldBlockInit, task);
        if (!block) {
            TaskFree(task);
            return;
        }
        s->blocks[i] = block;
        s->count = i + 1;
        TaskWork* bw = block->work;
        bw->rotation[0] = i;
        // Two saved bits per block: with 0x0C block 0 gets 0 and stands intact, while block 1 gets
        // 3 and starts as rubble. Blocks 4 and up have no bits and start intact.
        const int bits = i < 4 ? (saved >> (2 * i)) & 3 : 0;
        bw->timer = bits == 3 ? 1 : 0;
        bw->subMode = static_cast<std::uint8_t>(bits);
        bw->position = {w->position.x, y, w->position.z};
        bw->rotation[1] = w->rotation[1];
        y += bw->timer ? CnDaiWreckedHeight : CnDaiIntactHeight;
    }
}

// Block 2 wrecked adds 3 << 4 = 0x30, and four pairs fill the byte. Bits are added and not taken
// away here, and a single lost target is not recorded.
void DaiStackExec(Task* task) {
    if (CnRangeGone(task)) return;
    StackWork* s = StackOf(task);
    if (!s || !task->setStatus) return;
    for (int i = 0; i < s->count && i < 4; ++i)
        if (s->blocks[i] && s->blocks[i]->work->timer)
            task->setStatus->state = static_cast<std::uint8_t>(task->setStatus->state | (3 << (2 * i)));
}

void CnDaiBlockExec(Task* task) {
    BlockView* v = BlockOf(task);
    if (!v) return;
    TaskWork* w = task->work;
    if (v->pending != -1) {
        w->mode = static_cast<std::uint8_t>(v->pending);
        v->pending = -1;
    }
    BlockMode(task, v);
    const bool intact = !Wrecked(task);
    // Exactly one target is lost, as 3 means both. The puffs start 16.5 from the axis on opposite
    // sides, just outside the cylinder's radius of 15.
    if (intact && (w->subMode == 1 || w->subMode == 2) && CnRand() < 0.07f) {
        const Angle a = static_cast<Angle>(w->rotation[1] + 0x400);
        const float s = kwGetSine(a), c = kwGetCosine(a);
        const KwVector p1 = {w->position.x + 16.5f * s, w->position.y + 41.0f, w->position.z + 16.5f * c};
        const KwVector v1 = {0.2f * s, 0.3f, 0.2f * c};
        const KwVector p2 = {w->position.x - 16.5f * s, w->position.y + 41.0f, w->position.z - 16.5f * c};
        const KwVector v2 = {-0.2f * s, 0.3f, -0.2f * c};
        DustPtclCreateFast(&p1, &v1, 5.0f + CnRand());
        DustPtclCreateFast(&p2, &v2, 5.0f + CnRand());
    }
    // The update ends here, so the low collision is first registered at the next one, when timer
    // keeps this branch shut.
    if (intact && w->subMode == 3) {
        Wreck(task, v);
        w->timer = 1;
        return;
    }
    ColliRegister(task);
    // A kick of 1.0 from a lost target makes offset[1] run 1.0, 1.18, 0.59, -0.24 and die away.
    // The pull below uses the offset already moved, so changing the order of these steps changes
    // the spring.
    for (int k = 0; k < 3; ++k) v->offset[k] += v->velocity[k];
    v->velocity[0] = 0.82f * v->velocity[0] - 0.63f * v->offset[0];
    v->velocity[1] = 0.8f * v->velocity[1] - 0.62f * v->offset[1];
    v->velocity[2] = 0.82f * v->velocity[2] - 0.68f * v->offset[2];
    if (intact) BlockTint(task, v);
}

void CnDaiTargetExec(Task* task) {
    Task* block = task->parent;
    TaskWork* w = task->work;
    w->position = {block->work->position.x + w->scale.x, block->work->position.y + w->scale.y,
                   block->work->position.z + w->scale.z};
    if (!(w->flags & 4)) {
        ColliRegister(task);
        return;
    }
    // Target 0 sets 1 and target 1 sets 2, so together they make the 3 on which CnDaiBlockExec
    // breaks the block.
    block->work->subMode = static_cast<std::uint8_t>(block->work->subMode | (1 << (w->id & 1)));
    const KwVector at = CnAt(w), still = {0, 0, 0};
    DustPtclCreate(&at, &still, 6.0f);
    FlashManagerCreateEx(at.x, at.y, at.z, 20.0f, 3, 30.0f);
    if (BlockView* v = BlockOf(block)) {
        v->velocity[1] += 1.0f;
        // The slot is emptied before the task is freed, so CnDaiTarget has no stale pointer to
        // hand out.
        if (v->targets[w->id & 1] == task) v->targets[w->id & 1] = nullptr;
    }
    const float sound[3] = {at.x, at.y, at.z};
    SeRequestAt(0x8015, sound, nullptr, 0, 50);
    task->exec = TaskFree;
}
