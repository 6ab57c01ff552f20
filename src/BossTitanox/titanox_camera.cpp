// The Titanox fights' camera machine: nine modes of player 1's camera, each
// with a start run on entry and a step run every frame that also picks the
// next mode from where player 1 is. The modes hand their settings to the
// fly-around camera, the boss point camera or the set-up record that the
// EASYSET camera mode copies every frame.
#include "src/BossTitanox/TitanoxInternal.h"

#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr std::uint32_t AdjRelative4 = 11, AdjRelative5 = 12;

// The boss point and fly-around cameras read these while they run.
KwVector TitanoxIntroPoint;
// File-scope storage because PushPoint hands out this address: the boss point camera follows
// whatever PointFromAngle writes here on later frames, with no new push.
KwVector TitanoxPointCamera;

// Where player 1 stands, measured from the world's origin rather than from the boss: heading h,
// flat distance d, height, and a, the signed angle between that heading and the boss's facing.
// Angles run 65536 to a turn.
struct CamTerms {
    std::int32_t h;
    float d, height;
    bool low, near, veryNear, action51;
    std::int32_t a;
};

// Taken afresh by each step. Without a player every term stays zero or false, so low and near
// never fire and modes such as near and floor fall back to the follow mode.
CamTerms Terms(const TitanoxWork* w) {
    CamTerms t{};
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return t;
    t.h = TitanoxHeadingOf(p->position.x, p->position.z);
    t.d = std::sqrt(p->position.x * p->position.x + p->position.z * p->position.z);
    t.height = p->position.y;
    // The height that counts as the floor is 20 units higher when fight is set.
    t.low = t.height < (w->fight ? 180.0f : 160.0f);
    t.near = t.d < 165.0f;
    t.veryNear = t.d < 82.5f;
    t.action51 = p->mode == 51;
    // The difference has to be folded to a signed half turn before its size is compared: heading
    // 0x0100 against facing 0xFF00 is 512 apart, not 65024.
    t.a = TitanoxSigned16(t.h - w->facing);
    return t;
}

// Rewrites the record in place, so a step that uses it must call this every frame for the view to
// move. Headings may come in negative; the mask brings them into 0 to 0xFFFF.
void EasySet(const KwVector& target, std::uint32_t pitch, std::uint32_t yaw, float distance) {
    CameraWork& c = CameraEasySet[0];
    c.calc = 3;
    c.target = target;
    c.ang[0] = pitch & 0xFFFFu;
    c.ang[1] = yaw & 0xFFFFu;
    c.ang[2] = 0;
    c.dist = distance;
}

// The mode goes in first, since the adjustment is applied to whichever level is on top after it.
void EasySetMode(std::uint32_t adjust) {
    CameraSetMode(0, 2, CamEasySet);
    CameraSetAdjust(0, CameraTopLevel(0), adjust);
}

// Puts the point 100 units from the origin on the side opposite cameraAngle, so angle 0 gives z =
// -100. Both the work's copy and the one the camera reads are updated.
void PointFromAngle(TitanoxWork* w, float height) {
    w->cameraPoint = {kwGetSine(static_cast<Angle>(w->cameraAngle)) * -100.0f, height,
                      kwGetCosine(static_cast<Angle>(w->cameraAngle)) * -100.0f};
    TitanoxPointCamera = w->cameraPoint;
}

// Callers run PointFromAngle first, so that cameraPoint is already current when the camera gets
// its record.
void PushPoint(TitanoxWork* w, float distance, std::uint32_t adjust) {
    BossPointRecord r{};
    r.point = &TitanoxPointCamera;
    TitanoxPointCamera = w->cameraPoint;
    r.distance = distance;
    r.height = 0.0f;
    r.adjust = adjust;
    r.approach = 1.0f;
    r.raise = 0.0f;
    CameraPushBossPoint(0, r);
}

// The player's reference height is its start height less 10 (the boss puts
// player 1 on the ring at 200): above 100 it becomes the work's.
void References(TitanoxWork* w) {
    // This comes to 190, so the test below holds and the reference is 190 on every call.
    constexpr float playerReference = 200.0f - 10.0f;
    if (playerReference > 100.0f) w->referenceHeight = playerReference;
    // Closes one ninth of the gap per call: from 100 towards 190 the first result is 110. Only the
    // modes that call this advance the smoothing.
    w->smoothedHeight = (w->smoothedHeight * 8.0f + w->referenceHeight) / 9.0f;
}

// ---- Starts ---------------------------------------------------------------------------------

void CamIntroStart(Task* boss) {
    BossWork* b = BossWorkOf(boss);
    const TaskVector& p = boss->work->position;
    TitanoxIntroPoint = {p.x, p.y + 280.0f, p.z};
    if (b) b->lookPoint = TitanoxIntroPoint;
    BossInitRecord r{0.8f, boss->work->rotation[1] + 0x5800, &TitanoxIntroPoint, 375.0f, 300.0f, 0x6800};
    CameraPushBossInit(0, r);
    // Control stays off through the intro; the follow, near, throw and floor starts each turn it
    // back on.
    PlayerControl[0] = 0;
}
void CamFollowStart(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    PlayerControl[0] = 1;
    CameraSetMode(0, 2, CamEasySet);
    // With followView clear the adjustment is skipped; the flag is then set, so later entries do
    // get it.
    if (w->followView) CameraSetAdjust(0, CameraTopLevel(0), AdjRelative3);
    w->followView = 1;
}
void CamWeakPointStart(Task*) { EasySetMode(AdjRelative5); }
void CamBehindStart(Task*) { EasySetMode(AdjRelative3); }
void CamWeakCloseStart(Task*) { EasySetMode(AdjNone); }
void CamFloorStart(Task*) {
    EasySetMode(AdjRelative3);
    PlayerControl[0] = 1;
}
// The angle and point are set before the push so the camera has a valid place from its first
// frame. Half the player's height is used here, the full height in the throw mode.
void CamNearStart(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    const CamTerms t = Terms(w);
    w->cameraAngle = t.h;
    PointFromAngle(w, t.height * 0.5f);
    PlayerControl[0] = 1;
    PushPoint(w, 120.0f, AdjRelative5);
}
void CamThrowStart(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    const CamTerms t = Terms(w);
    w->cameraAngle = t.h;
    PointFromAngle(w, t.height);
    PlayerControl[0] = 1;
    PushPoint(w, 50.0f, AdjRelative4);
}

// ---- Steps ----------------------------------------------------------------------------------

void Next(TitanoxWork* w, std::int32_t mode) { w->requestedCameraMode = mode; }

// Looks across the boss from the player's heading. The tests run in order of priority: floor, then
// near, then behind. Player mode 51 holds off only the floor test.
void CamFollowStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    References(w);
    const TaskVector& b = boss->work->position;
    const CamTerms t = Terms(w);
    EasySet({b.x, w->smoothedHeight + 40.0f, b.z}, 0xFF00, static_cast<std::uint32_t>(t.h), 330.0f);
    if (!t.action51 && t.low) Next(w, 7);
    else if (t.near) Next(w, 3);
    else if (!w->fight && std::abs(t.a) > 26624) Next(w, 4);
}

void CamWeakPointStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const KwVector pp = {p->position.x, p->position.y, p->position.z};
    // A weighted mean, two thirds player and one third weak point: with the player at x = 90 and
    // the weak point at 0, the target is 60.
    const KwVector target = {(w->weakPoint.x * 0.5f + pp.x) / 1.5f, (w->weakPoint.y * 0.5f + pp.y) / 1.5f,
                             (w->weakPoint.z * 0.5f + pp.z) / 1.5f};
    const float dx = pp.x - w->weakPoint.x, dy = pp.y - w->weakPoint.y, dz = pp.z - w->weakPoint.z;
    const float away = std::sqrt(dx * dx + dy * dy + dz * dz);
    CameraWork& c = CameraEasySet[0];
    std::uint32_t pitch = c.ang[0], yaw = c.ang[1];
    // Within 35 units a small move would swing the heading widely, so the last pitch and yaw are
    // kept.
    if (away > 35.0f) {
        pitch = 0xEC00;
        yaw = static_cast<std::uint32_t>(TitanoxHeadingOf(pp.x - target.x, pp.z - target.z));
    }
    // The view backs off as the player does, but never closer than 75: 100 away gives 150, 10 away
    // gives 75.
    EasySet(target, pitch, yaw, std::max(away + 50.0f, 75.0f));
    const CamTerms t = Terms(w);
    if (w->hitActive) Next(w, 5);
    else if (t.low) Next(w, 7);
    else if (!t.veryNear) Next(w, 3);
}

void CamNearStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    const CamTerms t = Terms(w);
    // Close to the origin the heading is unstable, so the angle freezes inside 35 units.
    if (t.d > 35.0f) w->cameraAngle = t.h;
    PointFromAngle(w, t.height * 0.5f);
    if (t.low) Next(w, 7);
    else if (t.near) {
        // The empty branch that follows is deliberate in effect: while hitActive is set the mode
        // holds, even with the player out of near range.
        if (!w->fight && t.veryNear) Next(w, 2);
    } else if (w->hitActive) {
    } else if (w->fight) Next(w, 1);
    else Next(w, std::abs(t.a) > 26624 ? 4 : 1);
}

void CamBehindStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    References(w);
    const TaskVector& b = boss->work->position;
    const CamTerms t = Terms(w);
    EasySet({b.x, w->smoothedHeight - 70.0f, b.z}, 0xEC00, static_cast<std::uint32_t>(t.h), 350.0f);
    // The follow mode comes here above 26624 (about 146 degrees) and this one goes back below
    // 24576 (135 degrees). The gap between stops the two from flickering at the border.
    if (t.low) Next(w, 7);
    else if (t.near) Next(w, 3);
    else if (std::abs(t.a) < 24576) Next(w, 1);
}

// Same rules as the near step, except that it has no way into the weak point mode and holds for as
// long as the player is near or hitActive is set.
void CamThrowStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    const CamTerms t = Terms(w);
    if (t.d > 35.0f) w->cameraAngle = t.h;
    PointFromAngle(w, t.height);
    if (t.low) Next(w, 7);
    else if (t.near || w->hitActive) {
    } else if (w->fight) Next(w, 1);
    else Next(w, std::abs(t.a) > 26624 ? 4 : 1);
}

// Requests no next mode, so this view lasts until a request comes from elsewhere.
void CamWeakCloseStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    EasySet({w->weakPoint.x, w->weakPoint.y - 25.0f, w->weakPoint.z}, 0xFE00, 0xFC00, 100.0f);
}

void CamFloorStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    const CamTerms t = Terms(w);
    // The target's ring widens with the player's distance: 125 at 50 units, 140 at 175, 155 at
    // 300. It is not clamped outside that span.
    const float r = 125.0f + (t.d - 50.0f) / 250.0f * 30.0f;
    EasySet({kwGetSine(static_cast<Angle>(t.h)) * r, t.height - 30.0f, kwGetCosine(static_cast<Angle>(t.h)) * r},
            0xF000, static_cast<std::uint32_t>(t.h), 225.0f);
    if (t.action51) Next(w, 8);
    else if (!t.low) Next(w, 1);
}

// Mode 8 holds only while the player is both low and in mode 51. Losing either returns to mode 1,
// which sends a low player on to the floor mode a frame later.
void CamFloorActionStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    const TaskVector& b = boss->work->position;
    const CamTerms t = Terms(w);
    EasySet({b.x, t.height, b.z}, 0xFF00, static_cast<std::uint32_t>(t.h), 310.0f);
    if (!t.action51 || !t.low) Next(w, 1);
}

using CamFunc = void (*)(Task*);
// Indexed by mode number, as is CamSteps; both must keep the same order and the nine entries that
// TitanoxCameraStep checks against.
constexpr CamFunc CamStarts[9] = {CamIntroStart,  CamFollowStart,    CamWeakPointStart, CamNearStart, CamBehindStart,
                                  CamThrowStart,  CamWeakCloseStart, CamFloorStart,     CamBehindStart};
constexpr CamFunc CamSteps[9] = {nullptr,      CamFollowStep,    CamWeakPointStep, CamNearStep,       CamBehindStep,
                                 CamThrowStep, CamWeakCloseStep, CamFloorStep,     CamFloorActionStep};

// Modes 3 and 5 push a level of their own. It is dropped before the next start runs, or point
// levels would pile up; the adjustment then goes to the level uncovered.
void ReleasePointLevel() {
    const int top = CameraTopLevel(0);
    if (top >= 0 && CameraGetMode(0, top) == CamBossPoint) {
        CameraReleaseMode(0, top);
        CameraSetAdjust(0, CameraTopLevel(0), AdjRelative3);
    }
}

} // namespace

void TitanoxCameraStart(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    if (!w) return;
    w->cameraMode = 0;
    // No request is -1, because 0 is itself a mode.
    w->requestedCameraMode = -1;
    w->previousCameraMode = 0;
    w->cameraTimer = 0;
    CamStarts[0](boss);
}

void TitanoxCameraStep(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    if (!w) return;
    if (w->requestedCameraMode >= 0 && w->requestedCameraMode < 9) {
        w->previousCameraMode = w->cameraMode;
        w->cameraMode = w->requestedCameraMode;
        w->requestedCameraMode = -1;
        w->cameraTimer = 0;
        ReleasePointLevel();
        CamStarts[w->cameraMode](boss);
    }
    // Cleared before the step, so what the step asks for survives until the next call and is acted
    // on there. This also drops a request outside 0 to 8.
    w->requestedCameraMode = -1;
    // The intro has no step, so mode 0 stays until it is asked to leave from outside.
    if (w->cameraMode >= 0 && w->cameraMode < 9 && CamSteps[w->cameraMode]) CamSteps[w->cameraMode](boss);
    ++w->cameraTimer;
}

// Removes the top level only if it is one of the two boss cameras pushed here; an EASYSET level is
// left in place.
void TitanoxCameraRelease() {
    const int top = CameraTopLevel(0);
    if (top < 0) return;
    const std::uint32_t mode = CameraGetMode(0, top);
    if (mode == CamBossPoint || mode == CamBossInit) CameraReleaseMode(0, top);
}
