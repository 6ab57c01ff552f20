// Stage 23's pillars: up to sixty segments of two kinds stacked from the
// ground. Narrow blocks each carry three charges a walker can lock on to;
// once a block's three have gone off it bursts, and everything above drops by
// one segment, landing with dust, a shake, a vibration and a thud. Wide slabs
// between them are floors to stand on and play a short motion after a drop.
// The pillar remembers which of its lowest eight segments were destroyed.
#include "src/stg23_Cloakrin/CloakrinInternal.h"
#include "src/stg23_Cloakrin/Stage23.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/LandObjectRelease.h"
#include "src/stg21_Dunavel/DunavelShared.h"
#include "src/stg21_Dunavel/OpaqueExplosion.h"

#include <cmath>

namespace {

constexpr const char* HashiraSource = "o_cn_hashira";

const CollisionShape BlockShape = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0.0f, 25.0f, 0.0f}, 25.0f, 25.0f, 25.0f, 0, 0, 0, 0};
// Damageable, as stage 21's dynamite: the missiles' hits set its hurt flag.
const CollisionShape ChargeShape = {0, ColliFormSphere, 0x77, 0x00, ColliShapeDamageable, {0, 0, 0}, 7.0f, 0, 0, 0, 0, 0, 0};
// z = 25 puts the charges on the front face of the block, whose box reaches 25 from its centre
// line. CnHashiraChargeOffset turns them to the pillar's facing.
constexpr KwVector ChargeOffsets[3] = {{15, 35, 25}, {-15, 30, 25}, {10, 15, 25}};

struct HashiraWork {
    std::int32_t count;
    Task* segments[CnHashiraMaxSegments];
};

HashiraWork* HashiraOf(Task* t) { return t ? static_cast<HashiraWork*>(t->userData.pointer) : nullptr; }
bool Destroyed(const Task* s) { return s->work->timer != 0; }
bool Slab(const Task* s) { return s->work->scale.z != 0.0f; }
// rotation[0] counts quarter turns: 1 gives 0x4000, and 4 comes round to 0.
Angle Facing(const TaskWork* w) { return static_cast<Angle>(w->rotation[0] * 0x4000); }
// velocityWork carries a land slot here instead of velocities. SegmentInit sets it for slabs that
// got a slot, so callers must expect null.
MovableLandSlot* SegmentSlot(Task* s) { return reinterpret_cast<MovableLandSlot*>(s->velocityWork); }

Task* SegmentBelow(Task* s) {
    HashiraWork* p = HashiraOf(s->parent);
    const int i = s->work->rotation[2];
    return p && i > 0 && i <= p->count ? p->segments[i - 1] : nullptr;
}

// A destroyed segment counts as having no height, so whatever stands on it sinks to its base. The
// lowest segment gets its own height back and so never starts to fall.
float SegmentFloor(Task* s) {
    Task* b = SegmentBelow(s);
    if (!b) return s->work->position.y;
    return b->work->position.y + (Destroyed(b) ? 0.0f : CnHashiraSegmentHeight);
}

constexpr float CnChargeGlowDepth = 400.0f;

// The displays are not set here because SegmentInit gives them to the charge when it creates it.
// ColliInit must precede the exec call, which registers the collision.
void ChargeInit(Task* task) {
    task->exec = CnHashiraChargeExec;
    task->destructor = EnemyWorkRelease;
    ColliInit(task, &ChargeShape, 1, 2);
    EnemyWorkInit(task);
    CnHashiraChargeExec(task);
}

// The charge's glow at its lamp, (0, 10, 5) in the charge's frame: a 30 x 30
// square on the screen, blinking from red to white and added to what lies
// behind, when the point is ahead of the camera and at most 400 deep.
void ChargeGlow() {
    const KwVector lamp = {0.0f, 10.0f, 5.0f};
    KwVector screen;
    // The screen point keeps 1 / depth.
    if (!CalcScreenPos(&lamp, &screen) || screen.z * CnChargeGlowDepth < 1.0f) return;
    const std::uint32_t colour = ColorLerp(0xFFFF0000u, 0xFFFFFFFFu, BlinkFadeRatio(22, 5, 8));
    const float x = screen.x, y = screen.y;
    const float corners[8] = {x - 15, y - 15, x + 15, y - 15, x - 15, y + 15, x + 15, y + 15};
    const std::uint32_t colours[4] = {colour, colour, colour, colour};
    const std::int16_t uv[8] = {0, 0, 255, 0, 0, 255, 255, 255};
    const Quad2DRecord quad = {corners, colours, uv};
    kwSetTextureList(CloakrinGlowTexList());
    kwSetTextureIndex(0);
    // Replaces the top six bits, which choose the blend, and keeps the rest. The word is shared,
    // so after the quad it is set away from the additive blend for later drawing.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    // screen.z is 1 / depth, so 0.005 gives a drawing depth of -200.
    Quad2DDraw(&quad, -1.0f / screen.z, Quad2DTextured | Quad2DTranslucent);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
}

// Changes the current matrix in place, so the caller has to push before and pop after.
void ChargeAt(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

// The late pass: the armed charge's glow alone.
void ChargeGlowDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->id != 0) return;
    kwPushMatrixStack();
    ChargeAt(w);
    CnFogSwitch(false);
    ChargeGlow();
    CnFogSwitch(true);
    kwPopMatrixStack();
}

// id is 0 while the charge is armed and counts updates once it has fired, so it chooses between
// the lamp and the flash.
void ChargeDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    ChargeAt(w);
    if (w->id == 0) {
        CnDraw(CnCnkCharge);
        // The lamp blinks from dark to white; its glow over it.
        CnFogSwitch(false);
        CnkModelDrawTintCopy(CloakrinCnk(CnCnkLamp), ColorLerp(0xFF202020u, 0xFFFFFFFFu, BlinkFadeRatio(18, 5, 6)));
        ChargeGlow();
        CnFogSwitch(true);
    } else {
        // The flash after firing, fading over 20 frames.
        const float t = std::fmax(0.0f, 1.0f - static_cast<float>(w->id) / 20.0f);
        // Clamps to 0..1 before scaling to a byte. At id 10, t is 0.5 and the colour is red 255,
        // green 255, blue 127; from id 20 on it stays at 127, 255, 0 until the charge is freed.
        const auto c = [](float f) { return static_cast<std::uint32_t>(std::fmin(1.0f, std::fmax(0.0f, f)) * 255.0f); };
        CnkModelDrawTintCopy(CloakrinCnk(CnCnkCharge), 0xFF000000u | c(t + 0.5f) << 16 | c(1.0f) << 8 | c(t));
    }
    kwPopMatrixStack();
}

// Does not mark the segment as destroyed; CnHashiraSegmentExec sets timer right after the call.
// The ground is looked up at z + 25.1, just outside the block's half width of 25.
void Burst(Task* task) {
    TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z + 25.1f, nullptr);
    const KwVector centre = {w->position.x, w->position.y + 15.0f, w->position.z};
    const KwVector down = {0.0f, -0.25f, 0.0f};
    int parts = 0;
    const EfCrash3DPart* table = CloakrinFragments(CnFragmentsHashira, &parts);
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &centre, table, parts, 0.7f, 0.35f, ground, &down, 0x50);
    const Angle a = Facing(w);
    const KwVector at = {w->position.x + 15.0f * kwGetSine(a), w->position.y + 25.0f, w->position.z + 15.0f * kwGetCosine(a)};
    EffectOpaqueExplosionCreate(&at, 7.5f, 15.5f, 25.0f);
    ColliFree(task);
}

// scale is reused: x is the motion frame and y the fall speed. Mode 0 rests, 1 falls and 2 follows
// the landing. New modes go through userData.word and take effect at the next update.
// CnHashiraSegmentExec also runs this for destroyed segments, so they sink with the rest and the
// floors above them stay right.
void SegmentMode(Task* task) {
    TaskWork* w = task->work;
    const float floor = SegmentFloor(task);
    if (w->mode == 0) {
        // Finishes the landing motion: frames run on from 36 to 60 and then go back to 0, which
        // SegmentDisplay draws as the still model.
        if (w->scale.x != 0.0f) {
            w->scale.x += 1.0f;
            if (w->scale.x >= 60.0f) w->scale.x = 0.0f;
        }
        if (floor < w->position.y) {
            task->userData.word = 1;
            w->scale.x = 1.0f;
        }
        return;
    }
    w->scale.y -= 0.08f;
    w->scale.y *= 0.997f;
    w->position.y += w->scale.y;
    // The frame waits at 36 for as long as the fall lasts, and landing jumps it there if the drop
    // was short.
    if (w->mode == 1 && w->scale.x < 36.0f) w->scale.x += 1.0f;
    if (w->mode == 2 && w->scale.x < 60.0f) w->scale.x += 1.0f;
    if (w->position.y > floor) return;
    w->position.y = floor;
    if (w->mode == 2) {
        task->userData.word = 0;
        return;
    }
    // There is no hop here: over a still floor the next step goes down 0.0798, is set back on the
    // floor and asks for mode 0.
    w->scale.y = 0.0f;
    const KwVector at = CnAt(w);
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    DustPtclBoxRing(&at, 5.0f, 5.0f, angles, 4.0f, 2.0f, 1.0f);
    task->userData.word = 2;
    // Shake 150 / d (150 within a unit) over three frames and the pad's
    // 18 / (d / 10) frames (18 within ten units).
    ShakeByDistance(&at, 150.0f);
    const float sound[3] = {at.x, at.y, at.z};
    SeRequestAt(6, sound, task, 1, 125);
    w->scale.x = 36.0f;
}

void SegmentDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!Slab(task)) {
        if (Destroyed(task)) return;
        CnPushAt(w);
        CnDraw(CnCnkHashiraBlock);
        kwPopMatrixStack();
        return;
    }
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    CnPushAt(w);
    const KwVector at = CnAt(w);
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), 0};
    PointLightPick(&at, 168.0f);
    PointLightApply(&at, &angles);
    if (w->scale.x == 0.0f) kwDrawGcModel(CloakrinGc(CnGcSlab));
    else kwDrawGcMotion(CloakrinSlabMotion(), CloakrinSlabTree(), w->scale.x);
    PointLightEnd();
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

// A slab gets land to stand on, an intact block gets three charges and a box, and a destroyed
// block gets neither. This depends on timer, scale.z and the rotations, which ObjectCnHashira
// writes after creating the task.
void SegmentInit(Task* task) {
    task->exec = CnHashiraSegmentExec;
    task->display = SegmentDisplay;
    task->destructor = LandObjectRelease;
    TaskWork* w = task->work;
    if (Slab(task)) {
        if (MovableLandSlot* slot = LandObjectAlloc()) {
            // Copied by value, so the changes that follow stay in this slab's node and out of the
            // shared template. Without a free slot the slab is still drawn but has no land.
            slot->node = *CloakrinLand(CnLandSlab);
            slot->node.flags &= ~3u;
            slot->node.scale = {1.0f, 1.0f, 1.0f};
            slot->node.angles[0] = slot->node.angles[2] = 0;
            slot->node.angles[1] = static_cast<Angle>(w->rotation[1]);
            slot->node.position = CnAt(w);
            task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
            DynamicLandAdd(0x28000001u, &slot->node, task);
        }
    } else if (!Destroyed(task)) {
        const Angle a = Facing(w);
        for (int i = 0; i < 3; ++i) {
            Task* c = TaskCreateChild(TaskWithWork, ChargeInit, task);
            if (!c) continue;
            c->display = ChargeDisplay;
            c->displayLate = ChargeGlowDisplay;
            c->work->rotation[0] = i;
            c->work->rotation[1] = a;
            const KwVector o = CnHashiraChargeOffset(i, a);
            c->work->scale = {o.x, o.y, o.z};
            c->work->position = {w->position.x + c->work->scale.x, w->position.y + c->work->scale.y,
                                 w->position.z + c->work->scale.z};
        }
        ColliInit(task, &BlockShape, 1, 5);
    }
    w->mode = 0;
    task->userData.word = -1;
    w->scale.y = 0.0f;
}

void PillarDestruct(Task* task) {
    if (HashiraWork* p = HashiraOf(task)) MemFree(p, HashiraSource, 369);
    task->userData.pointer = nullptr;
}

} // namespace

// Four counts of 0 to 15, lowest nibble first, alternate between blocks (0) and slabs (1). 0x1213
// gives 3 blocks, 1 slab, 2 blocks and 1 slab, 7 in all. With a null types the segments are just
// counted.
int CnHashiraTypes(std::int32_t rz, std::uint8_t* types) {
    const int counts[4] = {rz & 0xF, (rz >> 4) & 0xF, (rz >> 8) & 0xF, (rz >> 12) & 0xF};
    int n = 0;
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < counts[g] && n < CnHashiraMaxSegments; ++k) {
            if (types) types[n] = static_cast<std::uint8_t>(g & 1);
            ++n;
        }
    return n;
}

KwVector CnHashiraChargeOffset(int which, Angle facing) {
    const KwVector& o = ChargeOffsets[which < 0 || which > 2 ? 0 : which];
    KwVector out = {0.0f, o.y, 0.0f};
    Rotate2DByAngle(facing, o.x, o.z, &out.x, &out.z);
    return out;
}

Task* CnHashiraSegment(Task* pillar, int i) {
    HashiraWork* p = HashiraOf(pillar);
    return p && i >= 0 && i < p->count ? p->segments[i] : nullptr;
}

// The children form a ring, so the walk stops on coming back to the first. A fired charge is still
// found while its flash runs, because its exec stays the same until TaskFree replaces it.
Task* CnHashiraCharge(Task* segment, int which) {
    Task* c = segment ? segment->child : nullptr;
    if (!c) return nullptr;
    do {
        if (c->work && c->work->rotation[0] == which && c->exec == CnHashiraChargeExec && !TaskIsDying(c)) return c;
        c = c->next;
    } while (c != segment->child);
    return nullptr;
}

float CnHashiraMotion(const Task* segment) { return segment->work->scale.x; }

void ObjectCnHashira(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    task->display = EmptyFunc;
    task->exec = CnHashiraExec;
    task->destructor = PillarDestruct;
    std::uint8_t types[CnHashiraMaxSegments];
    const int n = CnHashiraTypes(w->rotation[2], types);
    w->id = static_cast<std::uint8_t>(n);
    auto* p = static_cast<HashiraWork*>(MemCalloc(1, sizeof(HashiraWork), HashiraSource, 313));
    if (!p) return;
    task->userData.pointer = p;
    const int saved = ObjectSetState(task);
    float y = w->position.y;
    for (int i = 0; i < n; ++i) {
        Task* s = TaskCreateChild(TaskWithWork, SegmentInit, task);
        if (!s) {
            TaskFree(task);
            return;
        }
        p->segments[i] = s;
        p->count = i + 1;
        TaskWork* sw = s->work;
        sw->rotation[2] = i;
        // One bit per segment for the lowest eight: 0x05 marks 0 and 2 as destroyed, so segment 1
        // starts at the pillar's base and segment 3 one height above it.
        sw->timer = i < 8 ? (saved >> i) & 1 : 0;
        sw->position = {w->position.x, y, w->position.z};
        sw->rotation[0] = w->rotation[0];
        sw->rotation[1] = w->rotation[1];
        sw->scale.z = static_cast<float>(types[i]);
        y += sw->timer ? 0.0f : CnHashiraSegmentHeight;
    }
}

// Segment 3 destroyed adds 1 << 3 = 8, and eight segments fill the byte. Bits are added but not
// cleared here.
void CnHashiraExec(Task* task) {
    if (CnRangeGone(task)) return;
    HashiraWork* p = HashiraOf(task);
    if (!p || !task->setStatus) return;
    for (int i = 0; i < p->count && i < 8; ++i)
        if (p->segments[i] && Destroyed(p->segments[i]))
            task->setStatus->state = static_cast<std::uint8_t>(task->setStatus->state | (1 << i));
}

void CnHashiraSegmentExec(Task* task) {
    TaskWork* w = task->work;
    if (static_cast<std::int32_t>(task->userData.word) != -1) {
        w->mode = static_cast<std::uint8_t>(static_cast<std::int32_t>(task->userData.word));
        task->userData.word = -1;
    }
    SegmentMode(task);
    if (!Slab(task)) {
        if (Destroyed(task)) return;
        // Bits 0, 1 and 2 come from the three charges as they fire. Setting timer after Burst
        // sends later updates out at the Destroyed test, so the block bursts once.
        if ((w->subMode & 7) == 7) {
            Burst(task);
            w->timer = 1;
            return;
        }
        ColliRegister(task);
        return;
    }
    // Segments move straight up and down, so y is all the land needs.
    if (MovableLandSlot* slot = SegmentSlot(task)) slot->node.position.y = w->position.y;
    const KwVector at = CnAt(w);
    if (PlayerInSphere(&at, 183.0f)) w->flags |= 0x100;
    else w->flags &= ~0x100;
}

// While id is 0 the charge follows its segment and waits for a player's hit or a blast. Afterwards
// id counts up, and at 51 the charge is freed. The segment's bit is set at the moment of firing,
// so the block can burst while the flashes still run.
void CnHashiraChargeExec(Task* task) {
    Task* segment = task->parent;
    TaskWork* w = task->work;
    w->position = {segment->work->position.x + w->scale.x, segment->work->position.y + w->scale.y,
                   segment->work->position.z + w->scale.z};
    if (w->id != 0) {
        if (++w->id > 50) task->exec = TaskFree;
        return;
    }
    const EnemyWork* e = EnemyWorkOf(task);
    const bool hurt = (w->flags & 4) && e && (e->attackerPlayer == 0 || e->attackerPlayer == 1);
    if (!hurt && !CnHitByClass(task, CloakrinBlastClass)) {
        ColliRegister(task);
        return;
    }
    w->id = 1;
    const KwVector at = CnAt(w);
    ExplosionBlastAdd(&at, 100.0f);
    ExplosionCreate(&at, 6);
    SeRequest(0x100C, task, 0, 127);
    segment->work->subMode = static_cast<std::uint8_t>(segment->work->subMode | (1 << (w->rotation[0] & 3)));
}
