// The BATABATA swooping flyer.
#include "src/Enemy/batabata/Batabata.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/EnemyModels.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>

// Flies an enemy along a parabola through its placed point. BatabataExec waits unseen until the
// rest time is over and a player is in range, then swoops in, changes its motion near the lowest
// point, swoops out and waits again. One progress value, running from minus to plus the swoop
// length, drives position and pitch through BatabataSwoopStep. Home has to stay the placed point
// through all of this, because each step is measured from it.
Task* BatabataTexKeeper = nullptr;

namespace {

KwTexName BatabataTexNames[4] = {
    {"bata_body", 0, nullptr}, {"bata_wing", 0, nullptr}, {"bata_eye", 0, nullptr}, {"bata_belly", 0, nullptr}};
} // namespace

KwTexList BatabataTexList = {BatabataTexNames, 4};

namespace {

const CollisionShape BatabataShapes[1] = {
    {0, ColliFormSphere, 0x77, 0x21, 0x8400u, {0.0f, 0.0f, 0.0f}, 12.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

struct BatabataModels {
    EnemyChunkModel body, wing, parts[2];
    KwObject root{}, wings[2]{};
    KwModel* pieces[3] = {};
    KwMotion motions[2]{};
    EnemyMotionEntry table[2]{};
};

// Built on the first call, with the body's vertex list as the mark. The root's child is the first
// wing, which links to the second as its sibling, so one walk reaches both.
BatabataModels& BatabataModel() {
    static BatabataModels m;
    if (m.body.model.vertexList) return m;
    EnemyBoxModelBuild(m.body, {5.0f, 4.0f, 7.0f});
    EnemyBoxModelBuild(m.wing, {6.0f, 0.5f, 3.0f});
    for (int i = 0; i < 2; ++i) EnemyBoxModelBuild(m.parts[i], {2.0f + i, 1.0f, 1.5f});
    m.root.model = &m.body.model;
    m.root.scale = {1.0f, 1.0f, 1.0f};
    m.root.child = &m.wings[0];
    for (int i = 0; i < 2; ++i) {
        m.wings[i].model = &m.wing.model;
        m.wings[i].scale = {1.0f, 1.0f, 1.0f};
        m.wings[i].position = {i ? -10.0f : 10.0f, 2.0f, 0.0f};
        m.wings[i].sibling = i == 0 ? &m.wings[1] : nullptr;
    }
    m.pieces[0] = &m.parts[0].model;
    m.pieces[1] = &m.parts[1].model;
    m.motions[0] = EnemyStillMotion(4);
    m.motions[1] = EnemyStillMotion(4);
    m.table[0] = {&m.motions[0], EnemyMotionLoop, 0, 0.125f, 0.2f};
    m.table[1] = {&m.motions[1], EnemyMotionLoop, 1, 0.125f, 0.2f};
    return m;
}

bool BatabataFrozen() { return GameFreeze != 0; }

bool BatabataDamageCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return false;
    // Comes after the swoop step in BatabataExec, so a defeat overrides a change to swooping out
    // or waiting made in the same run.
    w->mode = BatabataDefeated;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    // Home can be overwritten now, since no swoop step follows a defeat.
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    BatabataModels& m = BatabataModel();
    EnemyBreakApart(w, m.pieces, &BatabataTexList);
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? 200 : 100);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.17f, 0.17f, 0.17f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.root, &BatabataTexList, &scale, &offset);
    }
    return true;
}

void BatabataSetUp(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    ColliInit(task, BatabataShapes, 1, 3);
    BatabataProgress(e) = -w->scale.x;
    // The low byte of rotation Y is dropped and rotation Z added as the fine part: 0x4080 with
    // 0x20 gives a heading of 0x4020.
    BatabataHeading(e) = (w->rotation[1] & ~0xFF) + w->rotation[2];
    w->rotation[0] = 0;
    EnemySetCentreFromParam(w, e);
    e->sightRangeSq = 3600.0f;
    e->viewHalfAngle = 0x71C7;
    // The fraction is dropped, so scale Z 40.5 gives a range of 100.
    const float near = std::floor(w->scale.z) + 60.0f;
    e->nearRangeSq = near * near;
    e->velocity[0] = 0.0f;
    e->flags |= EW_EXPLODE | EW_FREE_ANIMAL;
    e->shadeSize = 6.0f;
    e->shadeAspect = 1.5f;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    BatabataModels& m = BatabataModel();
    EnemyMotionSetup(&e->motion, m.table, 2, &m.root, 0);
    w->mode = BatabataWait;
    e->motion.request = 0;
    // One step is taken here so that the motion is under way before the first draw.
    EnemyMotionStep(&e->motion);
    task->display = BatabataDisplay;
    task->destructor = EnemyDestructor;
    EnemyTexKeep(&BatabataTexKeeper, &BatabataTexList, "E_BATATEX");
}

} // namespace

void BatabataSwoopStep(TaskWork* w, EnemyWork* e) {
    if (!w || !e || BatabataFrozen()) return;
    float& p = BatabataProgress(e);
    p += 2.0f;
    // A swoop without a length has no parabola: it passes level through its
    // placed point, so it turns at once and the next step ends it (at its
    // ends' height it would never come within reach of the turn and fly on).
    const float length = std::fabs(w->scale.x);
    // With length 100 and scale Y 50, p = -50 gives s = -0.5: the height is 12.5 above home and
    // the pitch -4096. At p = 0 both are 0.
    const float s = length > 0.0f ? p / length : 0.0f;
    const Angle heading = BatabataHeading(e);
    w->position.x = e->home[0] + kwGetCosine(heading) * p;
    w->position.y = e->home[1] + s * s * w->scale.y;
    w->position.z = e->home[2] - kwGetSine(heading) * p;
    // Multiplying by the absolute value keeps the sign, so the pitch tips one way coming in and
    // the other going out, up to a quarter turn at the ends.
    BatabataPitch(e) = static_cast<Angle>(s * std::fabs(s) * 16384.0f);
}

void BatabataExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == BatabataInit) {
        BatabataSetUp(task);
        return;
    }
    // The range check is left out while swooping in, a stretch that starts a full swoop length
    // away from the placed point.
    if (w->mode != BatabataSwoopIn && ObjectRangeCheckDefault(task)) return;
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || w->mode >= BatabataDefeated) {
        if (e && w->mode == BatabataDefeated) {
            // A defeated flyer lasts for one more run in the remove mode and is deleted on the
            // next.
            w->mode = BatabataRemove;
        } else {
            ObjectDeletePermanent(task);
            return;
        }
    }
    switch (w->mode) {
    case BatabataWait:
        if (EnemyPlayerInRangeOfCentre(e))
            w->flags |= BatabataPlayerNear;
        else
            w->flags &= static_cast<std::uint16_t>(~BatabataPlayerNear);
        // The count stops at the rest time, so a long wait for a player cannot overflow the timer.
        if (!BatabataFrozen() && w->timer < static_cast<std::uint16_t>(e->kindWord)) ++w->timer;
        if (w->timer >= static_cast<std::uint16_t>(e->kindWord) && (w->flags & BatabataPlayerNear)) {
            w->mode = BatabataSwoopIn;
            w->timer = 0;
            const float length = w->scale.x;
            // Puts the flyer where BatabataSwoopStep would have it at p = -length, where s squared
            // is 1 and the full scale Y applies. The first step then moves on without a jump.
            BatabataProgress(e) = -length;
            const Angle heading = BatabataHeading(e);
            w->position.x = e->home[0] - kwGetCosine(heading) * length;
            w->position.y = e->home[1] + w->scale.y;
            w->position.z = e->home[2] + kwGetSine(heading) * length;
        }
        break;
    case BatabataSwoopIn: {
        if (!BatabataFrozen()) {
            ++w->timer;
            BatabataSwoopStep(w, e);
            const float dx = w->position.x - e->home[0], dy = w->position.y - e->home[1], dz = w->position.z - e->home[2];
            // With length 100 and scale Y 50, p = -30 is 30.3 away and still too far; p = -28 is
            // 28.3 away and turns the swoop.
            if (dx * dx + dy * dy + dz * dz < 30.0f * 30.0f) {
                e->motion.request = 1;
                w->mode = BatabataSwoopOut;
                w->timer = 0;
            }
        }
        BatabataDamageCheck(task, e);
        break;
    }
    case BatabataSwoopOut:
        if (!BatabataFrozen()) {
            ++w->timer;
            BatabataSwoopStep(w, e);
            // Progress goes up by 2, so a swoop of length 100 ends at 102, just past its far end.
            if (BatabataProgress(e) > w->scale.x) {
                w->mode = BatabataWait;
                e->motion.request = 0;
                // Sets how long the next wait has to count before another swoop may start.
                e->kindWord = BatabataRest;
                w->timer = 0;
            }
        }
        BatabataDamageCheck(task, e);
        break;
    default:
        break;
    }
    if (!BatabataFrozen()) {
        EnemyStorePosition(e, w);
        EnemyMotionStep(&e->motion);
    }
    // Collision is registered for the swoops alone, so the flyer cannot be hit while it waits or
    // after its defeat.
    if (w->mode == BatabataSwoopIn || w->mode == BatabataSwoopOut) ColliRegister(task);
}

void BatabataDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    LightSelect(8);
    // The waiting flyer is hidden, which also hides its jump back to the start of the swoop.
    if (w->mode != BatabataWait && kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(mx, BatabataHeading(e) + 0x4000);
        kwRotateMatrixX(mx, BatabataPitch(e));
        kwSetTextureList(&BatabataTexList);
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
        EnemyDrawShade(e, w);
    }
    LightSelect(LightObject);
}
