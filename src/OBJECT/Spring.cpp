// The two common springs. "SPRA" sets the player's velocity along its up axis;
// "SPRB" launches with a control lock and turns the player to its angles. Both
// wobble after a launch, and a player who stays on one is launched once: the
// next launch needs three frames without contact.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs both springs through shared helpers, with the flag b choosing between them. SpringRun steps
// by mode: 0 sets up, 1 idles until a player touches, 2 launches and 3 deletes. SpringIdle leaves
// the player's index in subMode and primes the wobble; SpringLaunchAs then reads that index, aims
// along the spring's rotated up axis and returns the mode to 1. The SpringWork record carries the
// wobble, which SpringDraw turns into the stretch of the coil and the height of the top.
const char SpringSourceFile[] = "Spring";

// Collision list kind 4; not solid, ignoring every push.
const CollisionShape SpringAShape = {0, ColliFormCylinder, 0xF0, 0xE0, 0, {0, 0, 0}, 6.0f, 10.0f, 0, 0, 0, 0, 0};
const CollisionShape SpringBShape = {0, ColliFormSphere, 0xF0, 0xE0, 0, {0, 0, 0}, 14.0f, 0, 0, 0, 0, 0, 0};

float SpringSin(float degrees) { return std::sin(degrees * 3.14159265f / 180.0f); }
float SpringCos(float degrees) { return std::cos(degrees * 3.14159265f / 180.0f); }

void SpringDestruct(Task* task) { StageRecordFree(task, SpringSourceFile); }

void SpringSetUp(Task* task, bool b) {
    SpringWork* s = StageRecordMake<SpringWork>(task, SpringSourceFile);
    if (!s) return;  // tried again next frame
    task->destructor = SpringDestruct;
    task->display = b ? SpringBDisplay : SpringDisplay;
    // The collision is made only when there is none yet, and the flag is set only when that
    // succeeds.
    if (!task->work->collision && ColliInit(task, b ? &SpringBShape : &SpringAShape, 1, 4))
        task->work->collision->flags |= ColliRecTarget;
    // This is the rest state: the sine of 180 degrees is 0 and a step of 0 keeps the phase there.
    s->phase = 180.0f;
    s->step = 0.0f;
    s->amplitude = 0.5f;
    if (b) task->work->id = 0;
    task->work->mode = 1;
}

void SpringIdle(Task* task, bool b) {
    TaskWork* w = task->work;
    SpringWork* s = SpringWorkOf(task);
    SpringWobble(w, s, b);
    // Here id counts passes without contact. After a launch clears it, two free passes bring it to
    // 2 and a contact on the third launches; a contact before that starts the count again.
    ++w->id;
    if (w->id > 2) {
        Task* hit = ColliGetPlayerHitTask(task);
        const int p = hit ? StagePlayerOfTask(hit) : -1;
        if (p >= 0) {
            // SpringLaunchAs tests for exactly this value, so both places must use the same
            // literal. It has to follow SpringWobble, which overwrites the compression.
            s->compression = 0.1f;
            w->subMode = static_cast<std::uint8_t>(p);
            s->step = 20.0f;
            w->id = 0;
            s->phase = 270.0f;
            w->mode = 2;
        }
    } else if (ColliGetPlayerHitTask(task)) {
        w->id = 0;
    }
    // A spring about to launch stays out of the collision list for this frame.
    if (w->mode != 2) ColliRegister(task);
    // Capped because id is a byte: wrapping from 255 to 0 would block launches again for a few
    // frames.
    w->id = std::min<std::uint8_t>(w->id, 50);
}

void SpringRun(Task* task, bool b) {
    // When the range check answers true, no mode runs this frame.
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0: SpringSetUp(task, b); return;
    case 1: SpringIdle(task, b); return;
    case 2:
        if (!b) SeRequest(0x1000, nullptr, 0, 0);
        w->id = 0;
        SpringLaunch(task, b);
        if (b) SeRequest(0x1000, nullptr, 0, 0);
        return;
    case 3: ObjectDeletePermanent(task); return;
    default: return;
    }
}

void SpringDraw(Task* task, bool b, float coilWidth) {
    const TaskWork* w = task->work;
    const SpringWork* s = SpringWorkOf(task);
    const float c = s ? s->compression : 0.0f;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    // A running timer shows the spring at 1/timer of its size, so 4 draws a quarter and counting
    // down grows it to full size. Zero skips the division.
    if (w->timer) kwScaleCurrentMatrix(1.0f / w->timer, 1.0f / w->timer, 1.0f / w->timer);
    StageModelDraw(StageModel::SpringBase);
    if (!b) {
        kwTranslateMatrix(m, 0.0f, 3.5f, 0.0f);
        kwScaleCurrentMatrix(coilWidth, 1.0f + c, coilWidth);
        StageModelDraw(StageModel::SpringCoil);
        // These moves happen inside the coil's scale, so the top rides on the coil: it sits at 7.9
        // when c is 0 and at about 4.7 when c is -0.5.
        kwTranslateMatrix(m, 0.0f, 4.4025f, 0.0f);
        kwTranslateMatrix(m, 0.0f, 4.0f * c, 0.0f);
        StageModelDraw(StageModel::SpringTop);
    } else {
        kwPushMatrixStack();
        m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, 0.0f, 8.6f, 0.0f);
        kwPushMatrixStack();
        // The current matrix changes with each push, so the pointer is fetched again. The top gets
        // its own matrix here and stays unscaled, at 13.6 + 4c, while the coil alone stretches.
        m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, 0.0f, 5.0f, 0.0f);
        kwTranslateMatrix(m, 0.0f, 4.0f * c, 0.0f);
        StageModelDraw(StageModel::SpringTop);
        kwPopMatrixStack();
        kwScaleCurrentMatrix(coilWidth, 1.0f + c, coilWidth);
        StageModelDraw(StageModel::SpringCoil);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

} // namespace

SpringWork* SpringWorkOf(Task* task) { return StageRecordOf<SpringWork>(task); }

void SpringExec(Task* task) { SpringRun(task, false); }
void SpringBExec(Task* task) { SpringRun(task, true); }
void SpringDisplay(Task* task) { SpringDraw(task, false, 0.98f); }
void SpringBDisplay(Task* task) { SpringDraw(task, true, 0.98f); }
void SpringDisplayWide(Task* task, bool b) { SpringDraw(task, b, 1.0f); }

// Compression comes from the old phase and is never positive, so the wobble only squeezes. A
// launch sets phase 270 and step 20; the next call reaches 290, where the step slows to 18, or 15
// for b. The amplitude shrinks as the phase climbs and turns negative past 1080, which puts the
// spring back to rest.
void SpringWobble(TaskWork* w, SpringWork* s, bool b) {
    if (w->timer) --w->timer;
    s->compression = -std::fabs(SpringSin(s->phase) * s->amplitude);
    s->phase += s->step;
    if (s->phase >= 290.0f && s->phase < 290.0f + s->step) s->step = b ? 15.0f : 18.0f;
    s->amplitude = 0.6f * SpringCos((s->phase - 180.0f) * 0.1f);
    if (s->amplitude < 0.0f) {
        s->phase = 180.0f;
        s->step = 0.0f;
    }
}

void SpringLaunch(Task* task, bool locked) { SpringLaunchAs(task, locked, true); }

// Expects the player's index in subMode. With common false, the dead check and the event flag are
// skipped.
void SpringLaunchAs(Task* task, bool locked, bool common) {
    TaskWork* w = task->work;
    SpringWork* s = SpringWorkOf(task);
    const float speed = w->scale.y + 5.0f;
    KwMatrix m;
    const KwVector origin = {0, 0, 0};
    StageMatrixZXY(&m, &origin, w->rotation);
    const KwVector up = {0.0f, speed, 0.0f};
    KwVector d;
    // The vector d serves twice, as launch velocity and as offset to the target. An upright spring
    // with scale.y 1 has speed 6, so the target lies 6 above it.
    kwTransformVector(&up, &d, &m);
    const KwVector target = {w->position.x + d.x, w->position.y + d.y, w->position.z + d.z};
    const int p = w->subMode;
    TaskWork* pw = PlayerTaskWorkAt(p);
    // The mode stays 2 and the compression stays 0.1, so the retry takes the same path.
    if (!pw) return;  // tried again next frame
    const CharacterWork* cw = PlayerCharacterWorks[p];
    const float dx = target.x - pw->position.x, dz = target.z - pw->position.z;
    const float h = std::sqrt(dx * dx + dz * dz);
    float v = h;
    // With either of the two low flags set, the player's own forward speed replaces the distance
    // in the test below.
    if ((pw->flags & 3) && cw) v = cw->localVelocity.x;
    // The common springs leave a dead player where it is.
    const bool dead = common && StagePlayerDead(p);
    const Angle angles[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
    const auto lock = static_cast<std::uint16_t>(std::max(0.0f, w->scale.x));
    const bool compressed = s && s->compression == 0.1f;
    auto lockedAt = [&](float y) {
        PlayerSetPosition(p, target.x, y, target.z);
        PlayerSpringLaunch(p, angles, speed, lock);
    };
    if (v >= 1.0f && compressed) {
        if (!dead) {
            PlayerForceAction(p, PlayerForceRevive, 0);
            PlayerSetPosition(p, target.x, target.y, target.z);
            PlayerForceAction(p, PlayerForceHurt, 0);
        }
        if (!locked) PlayerLaunch(p, d.x, d.y, d.z);
        else PlayerSpringLaunch(p, angles, speed, lock);
    } else if (h >= 2.0f && h < 14.0f) {
        if (!dead) {
            PlayerForceAction(p, PlayerForceRevive, 0);
            // Moves the player 2 units towards the target horizontally: with dx 6 and dz 8, h is
            // 10 and the move is 1.2 and 1.6. The lower bound on h also keeps the division away
            // from zero.
            PlayerSetPosition(p, pw->position.x + 2.0f * dx / h, pw->position.y, pw->position.z + 2.0f * dz / h);
            PlayerForceAction(p, PlayerForceHurt, 0);
        }
        if (!locked) PlayerLaunch(p, d.x, d.y, d.z);
        else lockedAt(w->position.y + 0.8f * d.y);
    } else {
        if (!locked) PlayerLaunch(p, d.x, d.y, d.z);
        else lockedAt(w->position.y + 0.8f * d.y);
    }
    // Shows the coil slightly stretched until the next SpringWobble.
    if (s) s->compression = 0.1f;
    w->mode = 1;
    VibRequest(p, 0, 15, 4);
    if (common && p < 2) MsgerEvent[p] = 1;
}
