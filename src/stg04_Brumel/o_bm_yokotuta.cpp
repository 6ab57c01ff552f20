// Stage 04's swinging vines: YOKOTUTA, an arm that sweeps sideways round its
// anchor, and TATETUTA, an arm that hangs and swings in a vertical plane. A
// runner grabs the arm's end; the arm swings it round, faster each frame, and
// throws it once past 100 degrees; the empty arm swings back and settles. The
// two differ only in the rows of their kind table.
#include "src/stg04_Brumel/Stage04.h"
#include "src/stg04_Brumel/BrumelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

namespace {

using brumel::UnitsPerDegree;

// Angles here count 65536 units to a full turn, so 0x8000 is half a turn and one radian is 65536 /
// (2 * pi) = 10430.38 units.
constexpr double UnitsPerRadian = 10430.38;
constexpr std::int32_t Swing15 = 0xAAA;
constexpr float SwingReach = 3000.0f;

struct SwingKind {
    bool hanging;
    float arm;         // the arm's end offset
    float armLength;   // the stored end vector's length (sets the launch speed)
    float lowGain;     // gain factor below 15 degrees of swing
    float endDrop;     // the end model below the rest point
    int anchorModel, armModel, endModel;
    KwTexList* texList;
};

// Both lists use this storage: the hanging vine's list starts at the second entry and takes three,
// so inserting or reordering entries shifts what it covers.
TexListEntry YokoEntries[4] = {
    {"tolvery128_11", 0, nullptr}, {"tolvery128_13", 0, nullptr}, {"miu64_green006", 0, nullptr}, {"miu64_green008", 0, nullptr}};
TexList YokoTexList = {{YokoEntries, 4}};
TexList TateTexList = {{YokoEntries + 1, 3}};

const SwingKind Yoko = {false, 408.5f, 408.55f, 0.3f, 7.25f, BmYokoAnchor, BmYokoArm, BmYokoEnd, &YokoTexList};
const SwingKind Tate = {true, 206.5f, 206.5f, 0.2f, 1.0f, BmTateAnchor, BmTateArm, BmTateEnd, &TateTexList};

// The collision children: one capsule each.
CollisionShape ArmCapsule[1] = {{0, ColliFormCapsule, 0x77, 0, 0, {0.0f, 5.0f, 0.0f}, 3.5f, 15.0f, 0.0f, 0, 0, 0, 0}};

// The kind and the rider share one byte: bit 0x80 marks the hanging kind, the low seven bits hold
// the player number. SwingVineStart writes it before anything asks for the kind.
const SwingKind& KindOf(const Task* task) { return task->work->subMode & 0x80 ? Tate : Yoko; }
int Rider(const Task* task) { return task->work->subMode & 0x7F; }

void ScaleAxes(KwMatrix* m, float sx, float sy, float sz) {
    for (int r = 0; r < 3; ++r) {
        m->m[r * 4 + 0] *= sx;
        m->m[r * 4 + 1] *= sy;
        m->m[r * 4 + 2] *= sz;
    }
}

// The ellipse: the swing turned on the unit arm, stretched across by s.
void Ellipse(const SwingKind& k, float s, std::int32_t swing, float* reach, std::int32_t* armAngle) {
    KwMatrix m = kwIdentityMatrix();
    KwVector p = {};
    if (k.hanging) {
        kwRotateMatrixX(&m, static_cast<Angle>(swing));
        const KwVector up = {0.0f, 1.0f, 0.0f};
        kwTransformVector(&up, &p, &m);
    } else {
        kwRotateMatrixY(&m, static_cast<Angle>(swing));
        const KwVector x = {1.0f, 0.0f, 0.0f};
        kwTransformVector(&x, &p, &m);
    }
    // With s 0.5 and a 45 degree swing, the sides 0.707 and 0.707 become 0.707 and 0.354, a reach
    // of 0.79 and an angle of about 26.6 degrees in size. At swing 0 the reach is 1 whatever s is.
    p.z *= s;
    *reach = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    *armAngle = static_cast<std::int32_t>(std::atan2(p.z, k.hanging ? p.y : p.x) * UnitsPerRadian);
}

// Turns the swing into what the other functions read: reach and armAngle for drawing, grab for
// catching and carrying, and the two tip angles for a hanging rider. It has to run after each
// change of swing.
void Pose(Task* task, SwingVineWork* v) {
    const SwingKind& k = KindOf(task);
    const TaskWork* w = task->work;
    Ellipse(k, w->scale.x, v->swing, &v->reach, &v->armAngle);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    if (k.hanging) {
        kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[0]));
        kwRotateMatrixX(&m, static_cast<Angle>(v->armAngle));
        ScaleAxes(&m, 1.0f, v->reach, 1.0f);
    } else {
        kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
        kwRotateMatrixY(&m, static_cast<Angle>(v->armAngle));
        ScaleAxes(&m, v->reach, 1.0f, 1.0f);
    }
    const KwVector end = k.hanging ? KwVector{0.0f, -k.arm, 0.0f} : KwVector{-k.arm, 0.0f, 0.0f};
    kwTransformPoint(&m, &v->grab, &end, 0);
    if (k.hanging) {
        const KwVector down = {0.0f, -1.0f, 0.0f};
        KwVector d = {};
        kwTransformVector(&down, &d, &m);
        // An arm hanging straight down gives d = (0, -1, 0) and so a tipAngleZ of 0x8000, not 0;
        // Carry's half turns count on this.
        v->tipAngleZ = static_cast<std::int32_t>(std::atan2(d.x, d.y) * UnitsPerRadian);
        v->tipAngleX = static_cast<std::int32_t>(std::atan2(d.z, std::sqrt(std::max(0.0f, 1.0f - d.z * d.z))) * UnitsPerRadian);
    }
}

void SwingVineDisplay(Task* task) {
    const SwingVineWork* v = SwingVineWorkOf(task);
    if (!v) return;
    const SwingKind& k = KindOf(task);
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!PlayerInSphere(&at, SwingReach)) return;
    kwSetTextureList(k.texList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawGcModel(BrumelModel(k.anchorModel));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (k.hanging) {
        kwRotateMatrixY(m, static_cast<Angle>(w->rotation[0]));
        kwRotateMatrixX(m, static_cast<Angle>(v->armAngle));
        // Undoes the turn that set the swing's plane, so the arm tips in that plane without being
        // twisted about its own length. Pose leaves this step out because its end point lies on
        // the axis of the turn.
        kwRotateMatrixY(m, static_cast<Angle>(-w->rotation[0]));
        kwScaleCurrentMatrix(1.0f, v->reach, 1.0f);
    } else {
        kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
        kwRotateMatrixY(m, static_cast<Angle>(v->armAngle));
        kwRotateMatrixX(m, static_cast<Angle>(-w->rotation[0]));
        kwScaleCurrentMatrix(v->reach, 1.0f, 1.0f);
    }
    kwDrawGcModel(BrumelModel(k.armModel));
    kwPopMatrixStack();
    kwPushMatrixStack();
    m = kwGetCurrentMatrix();
    // The end piece is placed from rest, the arm's end as it was at the start, so it stays put
    // while the arm swings.
    kwTranslateMatrix(m, v->rest.x, v->rest.y - k.endDrop, v->rest.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawGcModel(BrumelModel(k.endModel));
    kwPopMatrixStack();
}

void SwingVineDestructor(Task* task) {
    MemFree(SwingVineWorkOf(task), __FILE__, __LINE__);
    task->userData.pointer = nullptr;
}

void SwingVineStart(Task* task, bool hanging) {
    TaskWork* w = task->work;
    auto* v = static_cast<SwingVineWork*>(MemCalloc(1, sizeof(SwingVineWork), __FILE__, __LINE__));
    if (!v) {
        task->exec = TaskFree;
        return;
    }
    task->userData.pointer = v;
    task->display = SwingVineDisplay;
    task->destructor = SwingVineDestructor;
    w->mode = 1;
    w->subMode = hanging ? 0x80 : 0;
    // The zeroed record means swing 0, so grab comes out as the arm's resting end. The kind bit
    // must already be set, since Pose picks its row by it.
    Pose(task, v);
    v->rest = v->grab;
    // SwingVineUpdate frees the task when it finds this state at 0, so it is raised here.
    if (task->setStatus) task->setStatus->state = 1;
    // Two capsules across the arm's end that runners bump into.
    for (float side : {13.0f, -13.0f}) {
        Task* child = ComObjColliChildCreate(task, ArmCapsule, 1, 0);
        if (!child || !child->work) continue;
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, v->rest.x, v->rest.y, v->rest.z);
        kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
        const KwVector off = {0.0f, 0.0f, side};
        KwVector p = {};
        kwTransformPoint(&m, &p, &off, 0);
        child->work->position = {p.x, p.y, p.z};
        child->work->rotation[0] = child->work->rotation[1] = child->work->rotation[2] = 0;
    }
}

void Carry(const Task* task, const SwingVineWork* v, int p) {
    const SwingKind& k = KindOf(task);
    const TaskWork* w = task->work;
    if (k.hanging) {
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, v->grab.x, v->grab.y, v->grab.z);
        kwRotateMatrixZ(&m, static_cast<Angle>(-v->tipAngleZ));
        kwRotateMatrixX(&m, static_cast<Angle>(v->tipAngleX + 0x8000));
        // The offset is in the tip's frame. For an arm hanging straight down with no rotation, the
        // half turns about Z and X add up to one about Y: (-2, -9, 0) becomes (2, -9, 0), and the
        // rider hangs 9 below the grab point.
        const KwVector hold = {-2.0f, -9.0f, 0.0f};
        KwVector out = {};
        kwTransformPoint(&m, &out, &hold, 0);
        PlayerSetPosition(p, out.x, out.y, out.z);
        PlayerSetRotation(p, static_cast<Angle>(v->tipAngleX + 0x8000), static_cast<Angle>(0x8000 - w->rotation[1]),
                          static_cast<Angle>(-v->tipAngleZ));
    } else {
        // 9 below the grab point (the hold offset turned about Y keeps its height).
        PlayerSetPosition(p, v->grab.x, v->grab.y - 9.0f, v->grab.z);
        PlayerSetRotation(p, 0, static_cast<Angle>(-w->rotation[1]), 0);
    }
}

void Throw(Task* task, SwingVineWork* v, int p) {
    const SwingKind& k = KindOf(task);
    const TaskWork* w = task->work;
    v->state = 0;
    KwVector dir = {};
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    if (k.hanging) {
        PlayerSetRotation(p, 0, static_cast<Angle>(-w->rotation[1]), 0);
        // 0.8 up to 1 forward, made unit length: n is 1.281, so the throw goes (0, 0.625, 0.781),
        // about 39 degrees above level.
        const float n = std::sqrt(0.8f * 0.8f + 1.0f);
        const KwVector up = {0.0f, 0.8f / n, 1.0f / n};
        kwTransformVector(&up, &dir, &m);
    } else {
        kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
        kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
        kwRotateMatrixY(&m, static_cast<Angle>(0x4000));
        const KwVector z = {0.0f, 0.0f, 1.0f};
        kwTransformVector(&z, &dir, &m);
    }
    VineLetGo(p);
    VibRequest(p, 0, 15, 4);
    const float launch = SwingVineLaunchSpeed(k.hanging, w->scale.z, w->scale.y);
    PlayerSetAccelPerGravity(p, dir.x * launch, dir.y * launch, dir.z * launch);
    if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->controlLockTimer = 60;
    // Reversed and slightly damped, so the empty arm starts back toward rest: 12 becomes -11.4.
    v->speed *= -0.95f;
}

void SwingVineUpdate(Task* task) {
    TaskWork* w = task->work;
    SwingVineWork* v = SwingVineWorkOf(task);
    const SwingKind& k = KindOf(task);
    if (task->setStatus && task->setStatus->state == 0) {
        task->exec = TaskFree;
        return;
    }
    if (!FrozenPlayersMask) v->latch.latch = 0;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!PlayerInSphere(&at, SwingReach)) return;
    const bool carrying = v->state < 0;
    int p = Rider(task);
    if (VineRuns(v->latch)) {
        if (carrying) {
            const CharacterWork* cw = PlayerCharacterWorks[p];
            if (StageCleared == 1 || (cw && (cw->powerFlags & PlayerPowerDead))) {
                // A dead rider or a cleared stage ends the ride without a launch. State 0 then
                // sends this same frame into the empty arm's branch below.
                VineLetGo(p);
                w->timer = 0;
                v->state = 0;
            }
        }
        v->swing += static_cast<std::int32_t>(v->speed * UnitsPerDegree);
        if (v->state < 0) {
            // Speed is in degrees per frame. With scale.z 1 a grab from rest starts it at 10; the
            // first step reaches 1820 units, still under 15 degrees, so the sideways arm goes to
            // 10 * 0.99 + 0.3 = 10.2. The next step passes 2730, and from there the full gain of 1
            // is added.
            v->speed = v->speed * 0.99f + SwingVineGain(k.hanging, w->scale.z, v->swing);
            if (v->swing > SwingVineRelease) {
                Throw(task, v, p);
                w->timer = 0;
            } else if (v->swing < 0) {
                v->swing = 0;
                v->speed = 0.0f;
            }
        } else if (v->swing < 0) {
            v->swing = 0;
            v->speed = 0.0f;
        } else {
            // The product is cut toward zero, so the swing reaches exactly 0 and does not creep: 9
            // goes to 8, 1 goes to 0.
            v->swing = static_cast<std::int16_t>(static_cast<std::int32_t>(static_cast<float>(v->swing) * 0.9f));
            v->speed *= 0.3f;
        }
        Pose(task, v);
    }
    // State is read again, not taken from carrying: a throw or drop above has set it to 0, and
    // that runner must not be pulled back to the arm. A held rider is carried even on frames when
    // the latch stops the arm.
    if (v->state < 0) {
        Carry(task, v, p);
        return;
    }
    // While the arm is empty, state counts frames. The frame of a throw counts as 1, so the arm
    // can catch again 29 frames later at the earliest.
    ++v->state;
    if (v->state < 30) return;
    p = PlayerWithinSquaredRadius(&v->grab, 100.0f);
    if (p < 0) return;
    // The mask keeps the kind bit; writing the bare number would turn a hanging vine into a
    // sideways one.
    w->subMode = static_cast<std::uint8_t>((w->subMode & 0x80) | p);
    v->state = -1;
    v->speed += std::fabs(w->scale.z) * 10.0f;
    PlayerForceAction(p, 9, 185);
    SeRequestTimed(0, w, 1, 120, 80);
    v->latch.latch = FrozenPlayersMask;
    VibRequest(p, 1, 15, 2);
}

void SwingVine(Task* task, bool hanging) {
    switch (task->work->mode) {
    // The hanging flag matters only here; later frames go by the kind bit in subMode.
    case 0: SwingVineStart(task, hanging); break;
    case 1: SwingVineUpdate(task); break;
    default: task->work->mode = 0; break;
    }
}

} // namespace

TexList* const* BrumelSwingTexGroup() {
    static TexList* const group[] = {&YokoTexList, &TateTexList, nullptr};
    return group;
}

SwingVineWork* SwingVineWorkOf(const Task* task) {
    return task ? static_cast<SwingVineWork*>(task->userData.pointer) : nullptr;
}

float SwingVineGain(bool hanging, float scaleZ, std::int32_t swing) {
    const float g = std::fabs(scaleZ);
    return swing <= Swing15 ? g * (hanging ? Tate.lowGain : Yoko.lowGain) : g;
}

float SwingVineLaunchSpeed(bool hanging, float scaleZ, float scaleY) {
    // scale.z 1 and scale.y 0 give 408.55 / 180 * 3 = 6.81 for the sideways arm and 3.44 for the
    // hanging one.
    return std::fabs(scaleZ) / 180.0f * (hanging ? Tate.armLength : Yoko.armLength) * 3.0f + scaleY;
}

void YOKOTUTA(Task* task) { SwingVine(task, false); }
void TATETUTA(Task* task) { SwingVine(task, true); }
