// Skulls of the treasure-hunting stages: a pop-up skull hops when touched and
// then lies loose (players carry it), a lying skull starts loose, digging
// turns skulls up through the stage hook. The first pick-up may free an
// animal; a skull left alone long enough fades once nobody is near. The
// static skull is scenery.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"

#include <cstring>

namespace {

// Steps a loose skull may lie uncarried before it can fade. SkullLooseStep does the counting;
// being carried puts the count back to zero, and once full the count stays there, so the fade test
// then runs on each step.
constexpr std::uint16_t SkullLonely = 2880;

// The order matters, because SkullLooseShapes switches these by index: the two cylinders (0 and 1)
// work together while the skull is loose, the sphere (2) works alone before that.
const CollisionShape SkullShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0, 0x2400, {0, 2, 0}, 15.0f, 4.0f, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x27, 0, 0x2000, {0, 2, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {0, 2, 0}, 2.0f, 0, 0, 0, 0, 0, 0},
};
const CollisionShape SkullStaticShape = {0, ColliFormSphere, 0x77, 0, 0, {0, 2, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

// The second work record: velocity, then the carry word the holding players read.
struct SkullMotion {
    KwVector velocity;
    std::uint32_t carryWord;
};
// Gives null when the task has no velocity record, so callers test the result. SkullSpawn can skip
// the test because it has just checked that allocation.
SkullMotion* SkullMotionOf(Task* task) {
    return task->velocityWork ? TaskWorkView<SkullMotion>(task->velocityWork) : nullptr;
}

// Alpha is kept in the task's owner word as float bits.
void SkullAlphaSet(Task* task, float alpha) {
    std::int32_t bits;
    // memcpy moves the bit pattern unchanged, so 1.0f is stored as 0x3F800000 and not as the
    // integer 1. SkullAlpha does the reverse.
    std::memcpy(&bits, &alpha, sizeof bits);
    task->userData.word = bits;
}

void SkullLooseShapes(Task* task, bool loose) {
    for (int n = 0; n < 2; ++n) {
        if (loose) ColliShapeEnable(task, n);
        else ColliShapeDisable(task, n);
    }
    if (loose) ColliShapeDisable(task, 2);
    else ColliShapeEnable(task, 2);
}

// Shared by the placed, lying and spawned skulls. It replaces the task's exec, so the start
// function does not run again, and it leaves the skull waiting with its sphere on. A caller
// wanting another mode must set it after this call.
void SkullCommonSetUp(Task* task) {
    TaskWork* w = task->work;
    GimmickModelsBuild();
    task->exec = SkullExec;
    task->display = SkullDisplay;
    task->destructor = SkullDestruct;
    w->subMode = SkullLoose;
    // The low byte of the placement's z rotation holds two nibbles that SkullLooseStep reads at
    // the first pick-up. With 0x35 the high nibble 3 sets the chance and the low nibble 5 picks
    // animal 5 % 3 = 2.
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
    ColliInit(task, SkullShapes, 3, 4);
    SkullLooseShapes(task, false);
    if (task->velocityWork) ObjectSetHoldClass(w, 10);
    ComObjWorkAttach(task);
    if (ComObjWork* W = ComObjWorkOf(task)) {
        W->groundBounce = 0.1f;
        W->flags |= ComObjMayRest;
    }
    w->subMode = SkullWaiting;
    // The alpha must be set before the first draw, since a zero word reads back as 0.0 and would
    // draw the skull fully transparent.
    SkullAlphaSet(task, 1.0f);
    if (SkullMotion* m = SkullMotionOf(task)) m->carryWord = 0x1300;
}

// Finds the carrier by comparing each player's held object with this task; -1 means neither of the
// two slots holds it.
int SkullHolder(const Task* task) {
    for (int p = 0; p < 2; ++p) {
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (cw && cw->heldObject == task) return p;
    }
    return -1;
}

// Runs one of three cases: carried, still counting, or old enough to fade. All but the deletion go
// on to the physics move at the end.
void SkullLooseStep(Task* task) {
    TaskWork* w = task->work;
    if (w->flags & ComObjCarried) {
        SkullAlphaSet(task, 1.0f);
        if (const int p = SkullHolder(task); p >= 0) {
            if (const TaskWork* pw = PlayerTaskWorkAt(p)) w->rotation[1] = 0x4000 - pw->rotation[1];
            SetStatus* status = task->setStatus;
            if (status && status->state == 0) {
                // The set status works as a once-only latch. It is raised before the random roll,
                // so a failed roll uses up the chance too, and later pick-ups release nothing.
                status->state = 1;
                const int h = w->id >> 4;
                // A high nibble of 0 means no animal at all. Otherwise the chance grows by a tenth
                // per unit from 0.05, so 3 gives 0.35.
                if (h != 0 && GimRandom() < 0.1f * static_cast<float>(h) + 0.05f)
                    MinimalPopOut((w->id & 15) % 3, w->position.x, w->position.y + 3.0f, w->position.z);
            }
        }
        w->timer = 0;
    } else if (w->timer < SkullLonely) {
        ++w->timer;
        SkullAlphaSet(task, 1.0f);
    } else {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        // A player within 50 units brings the skull back to full alpha but does not reset the
        // timer, so the fade starts again as soon as everybody has left.
        if (PlayerInSphere(&at, 50.0f)) {
            SkullAlphaSet(task, 1.0f);
        } else if (SkullAlpha(task) <= 0.01f) {
            ObjectDeletePermanent(task);
            // Leaves before the physics move, as the object has just been deleted.
            return;
        } else {
            // Takes 1/60 per step, so a full fade lasts about 60 steps; the clamp keeps the alpha
            // from going negative.
            SkullAlphaSet(task, std::fmax(SkullAlpha(task) - 1.0f / 60.0f, 0.0f));
        }
    }
    ComObjPhysMove(task);
}

void SkullFlyStep(Task* task) {
    TaskWork* w = task->work;
    SkullMotion* m = SkullMotionOf(task);
    if (!m) return;
    // Two ways to end the flight. With a zero timer it ends once the skull starts to fall; with a
    // timer set, the second half counts it down and ends at zero. A hop at 2.0 loses speed as v *
    // 0.99 - 0.1, turns negative on the 19th move and is handed over on the 20th call.
    const bool ends = (w->timer == 0 && m->velocity.y < 0.0f) || (w->timer != 0 && --w->timer == 0);
    if (ends) {
        w->timer = 0;
        w->subMode = SkullLoose;
        // The modes and shapes must change together: from here on ComObjPhysMove moves the skull,
        // using the two cylinders.
        SkullLooseShapes(task, true);
        return;
    }
    m->velocity.x *= 0.99f;
    m->velocity.z *= 0.99f;
    m->velocity.y = m->velocity.y * 0.99f - 0.1f;
    w->position.x += m->velocity.x;
    w->position.y += m->velocity.y;
    w->position.z += m->velocity.z;
    ColliRegister(task);
}

} // namespace

float SkullAlpha(Task* skull) {
    float alpha;
    const auto bits = static_cast<std::int32_t>(skull->userData.word);
    std::memcpy(&alpha, &bits, sizeof alpha);
    return alpha;
}

void ObjectSkullObj(Task* task) {
    if (!task->work || ObjectRangeCheckDefault(task)) return;
    SkullCommonSetUp(task);
}

void ObjectSkullLying(Task* task) {
    if (!task->work || ObjectRangeCheckDefault(task)) return;
    SkullCommonSetUp(task);
    task->work->subMode = SkullLoose;
    SkullLooseShapes(task, true);
}

// Builds the skull at once instead of waiting for ObjectSkullObj to run, so position, spin and
// speed can be set on return from the setup. Returns null if the task or either record cannot be
// had.
Task* SkullSpawn(const KwVector* position, float upwardSpeed) {
    Task* task = TaskCreate(2, ObjectSkullObj, "ObjectSkullObj");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    task->velocityWork = TaskAllocData2();
    if (!task->work || !task->velocityWork) {
        TaskFree(task);
        return nullptr;
    }
    SkullCommonSetUp(task);
    TaskWork* w = task->work;
    w->position = {position->x, position->y, position->z};
    // 182.044 angle units make one degree, so 360 of them come to about 65536, a full turn.
    w->rotation[1] = static_cast<std::int32_t>(GimRandom() * 360.0f * 182.044f);
    SkullMotionOf(task)->velocity = {0.0f, upwardSpeed, 0.0f};
    // Overrides the waiting mode left by the setup, so this skull flies without needing a touch.
    w->subMode = SkullFlying;
    return task;
}

void SkullExec(Task* task) {
    TaskWork* w = task->work;
    if (ObjectRangeCheckDefault(task)) return;
    switch (w->subMode) {
    case SkullWaiting:
        // A touch only sets the speed and mode here; the movement begins with the next step's
        // SkullFlyStep.
        if (ColliWasHit(task)) {
            if (SkullMotion* m = SkullMotionOf(task)) m->velocity.y = 2.0f;
            w->subMode = SkullFlying;
        }
        ColliShapeEnable(task, 2);
        ColliRegister(task);
        break;
    case SkullFlying: SkullFlyStep(task); break;
    default: SkullLooseStep(task); break;
    }
}

void SkullDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    const float alpha = SkullAlpha(task);
    GimTexSet(GimTex::Skull);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (alpha >= 1.0f) {
        GimDraw(GimCnk::Skull);
    } else {
        // Fading: white at its alpha, blended.
        GimOverride fade(std::fmax(alpha, 0.0f), 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0x800);
        GimDraw(GimCnk::Skull);
    }
    kwPopMatrixStack();
}

void SkullDestruct(Task* task) {
    ComObjWorkFree(task);
    task->userData.word = 0;
}

void ObjectSkullStatic(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    GimmickModelsBuild();
    task->display = SkullDisplay;
    // SkullDisplay is shared with the live skulls and reads the alpha, so scenery needs it set
    // once too.
    SkullAlphaSet(task, 1.0f);
    task->exec = SkullStaticExec;
    task->destructor = SkullDestruct;
    // A placement x scale below 1 asks for a solid skull. SkullStaticExec repeats the same test,
    // and the two must agree, or shapes would be registered that were never set up.
    if (w->scale.x < 1.0f) ColliInit(task, &SkullStaticShape, 1, 4);
}

void SkullStaticExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (task->work->scale.x < 1.0f) ColliRegister(task);
}
