// What dresses a bout without changing it: the hall's camera (fly-in, the
// fighters' introductions, the bout and follow views, the result and champion
// glides), the judge who follows the fighters and signals the verdict, and
// four drummers who drum through the menus and roll when a bout is set up.
#include "src/Lumo/Karate.h"
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwStateWords.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// ---- Camera -----------------------------------------------------------------------------------------

KarateCameraWork* KarateCameraOf(Task* task) {
    return task ? static_cast<KarateCameraWork*>(task->userData.pointer) : nullptr;
}
// The work whose eye and look KarateCameraUserFunc publishes. KarateCameraUse sets it and
// KarateCameraRelease clears it. The destructor releases it before deleting the work, so the
// callback does not read freed memory.
KarateCameraWork* KarateLiveCamera = nullptr;
// Level held on the camera stack, or -1 when none is held.
int KarateCameraLevel = -1;

// Hands the eye and look kept by KarateCameraExec to the camera system as they stand, with
// calculation, collision and manual control turned off. Without a live camera it leaves
// CameraWorking untouched.
void KarateCameraUserFunc(CameraBlock*, CameraEntry*) {
    const KarateCameraWork* c = KarateLiveCamera;
    if (!c) return;
    CameraWorking.calc = 0;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
    CameraWorking.pos = {c->eye[0], c->eye[1], c->eye[2]};
    CameraWorking.ang[0] = CameraWorking.ang[1] = CameraWorking.ang[2] = 0;
    CameraWorking.target = {c->look[0], c->look[1], c->look[2]};
    CameraWorking.dist = 15.0f;
}

void KarateSet3(float d[3], float x, float y, float z) { d[0] = x, d[1] = y, d[2] = z; }

// Fixes direction and length of both steps once, from the present points to the goals. KarateGlide
// then adds the same step each frame without aiming again, so the goals must be set before this
// call, and a goal changed later needs a new call.
void KarateSteps(KarateCameraWork* c, float eyeLength, float lookLength) {
    KarateVectorBetween(c->eye, c->eyeGoal, c->eyeStep);
    SetVectorLength(c->eyeStep, eyeLength);
    KarateVectorBetween(c->look, c->lookGoal, c->lookStep);
    SetVectorLength(c->lookStep, lookLength);
}

// Moves p by its step while it is more than `near` from its goal; true when it has arrived.
bool KarateGlide(float p[3], const float goal[3], const float step[3], float near) {
    // Near must not be much smaller than the step, or p could jump across the goal and keep going.
    // The callers here pass at least the step length, such as 1.0 for steps of 0.8.
    if (KarateVectorBetween(p, goal, nullptr) <= near) return true;
    for (int i = 0; i < 3; ++i) p[i] += step[i];
    return false;
}

// Unlike KarateGlide this aims afresh at each call, so the goal may move between frames. Landing
// on the goal once it is closer than rate also keeps the division below away from a zero length.
void KarateApproach(float p[3], const float goal[3], float rate) {
    float d[3];
    const float n = KarateVectorBetween(p, goal, d);
    if (n < rate) {
        std::memcpy(p, goal, sizeof d);
        return;
    }
    for (int i = 0; i < 3; ++i) p[i] += d[i] / n * rate;
}

// The fighters' close-ups: a fixed view from an eye onto a point beside the
// fighter, one level above the karate camera.
int KarateCloseUpLevel = -1;
// Kept at file scope because the camera entry holds a pointer to it for as long as the close-up is
// on the stack.
CameraSetRow KarateCloseUpRow{};

// May be called with no close-up held. Resetting the level keeps a second call from releasing a
// level that now belongs to something else.
void KarateCloseUpRelease() {
    if (KarateCloseUpLevel >= 0) CameraReleaseMode(0, KarateCloseUpLevel);
    KarateCloseUpLevel = -1;
}

void KarateCloseUp(int side) {
    static constexpr float Views[2][6] = {{4.0f, 11.0f, 22.5f, -24.0f, 7.0f, 12.0f},
                                          {-3.8f, 11.0f, 22.2f, 24.0f, 7.0f, 12.0f}};
    // The second fighter's close-up follows the first directly, so the old level is given back
    // first instead of stacking another on top.
    KarateCloseUpRelease();
    const float* v = Views[side & 1];
    KarateCloseUpRow = {};
    KarateCloseUpRow.SetV(13, {v[0], v[1], v[2]});
    KarateCloseUpRow.SetV(19, {v[3], v[4], v[5]});
    CameraEntry* entry = CameraPushMode(0, CamFix);
    if (!entry) return;
    entry->param = &KarateCloseUpRow;
    // Read after the push, when the top is the new entry. If the push failed the level stays -1
    // and a later release does nothing.
    KarateCloseUpLevel = CameraBlocks[0].top;
    CameraSetAdjust(0, KarateCloseUpLevel, AdjNone);
}

void KarateCameraUse(Task* task) {
    KarateLiveCamera = KarateCameraOf(task);
    KarateCameraLevel = CameraTopLevel(0) + 1;
    CameraSetUserFunc(0, KarateCameraLevel, KarateCameraUserFunc);
}

// Follows the fighters with two different motions: the look gathers and loses speed, while the eye
// moves at a steady 0.03 a frame. The id serves as a countdown to the next goal update; it starts
// at 0 and is put back to 1, so the goals are worked out at every call. While a fighter is absent
// the last goals stay in force.
void KarateFollow(KarateCameraWork* c, TaskWork* t) {
    if (t->id == 0 || --t->id == 0) {
        t->id = 1;
        float l[3] = {}, r[3] = {};
        if (KarateMain && KarateMain->fighter[0] && KarateMain->fighter[1]) {
            const TaskVector& a = KarateMain->fighter[0]->work->position;
            const TaskVector& b = KarateMain->fighter[1]->work->position;
            KarateSet3(l, a.x, a.y, a.z);
            KarateSet3(r, b.x, b.y, b.z);
            KarateFollowGoals(l, r, c->eyeGoal, c->lookGoal);
        }
    }
    // Beyond 3 units the look gains 0.05 a frame up to about 0.2. Nearer, it drops from 0.2
    // through 0.15, 0.1 and 0.05 to about 0, then holds at 0.03. Within 0.03 it lands on the goal.
    const float d = KarateVectorBetween(c->look, c->lookGoal, nullptr);
    if (d > 3.0f) {
        c->followSpeed = c->followSpeed < 0.2f ? c->followSpeed + 0.05f : 0.2f;
    } else if (d > 0.03f) {
        c->followSpeed = c->followSpeed > 0.03f ? c->followSpeed - 0.05f : 0.03f;
    }
    if (d <= 0.03f) {
        std::memcpy(c->look, c->lookGoal, sizeof c->look);
    } else {
        float step[3];
        KarateVectorBetween(c->look, c->lookGoal, step);
        // The subtraction above can end slightly below zero; the floor keeps such a speed from
        // turning the step backwards.
        SetVectorLength(step, std::max(c->followSpeed, 0.0f));
        for (int i = 0; i < 3; ++i) c->look[i] += step[i];
    }
    KarateApproach(c->eye, c->eyeGoal, 0.03f);
}

void KarateCameraDestructor(Task* task) {
    KarateCameraWork* c = KarateCameraOf(task);
    // Only the work that is live gives up the camera levels, so deleting another camera task
    // leaves the view alone. This has to come before the delete.
    if (KarateLiveCamera == c) KarateCameraRelease();
    delete c;
    task->userData.pointer = nullptr;
}

} // namespace

// Places the eye to the side of the line between the fighters, looking at their midpoint at height
// 11. The distance is half their separation plus 12, at most 35: fighters 10 apart give 5 + 12 =
// 17, and from 46 apart on it stays at 35.
void KarateFollowGoals(const float left[3], const float right[3], float eyeGoal[3], float lookGoal[3]) {
    const float m[3] = {(left[0] + right[0]) * 0.5f, (left[1] + right[1]) * 0.5f, (left[2] + right[2]) * 0.5f};
    const float dx = right[0] - left[0], dz = right[2] - left[2];
    const std::int32_t a = AngleFromVector(dx, dz);
    const float lx = left[0] - m[0], lz = left[2] - m[2];
    const float d = std::min(std::sqrt(lx * lx + lz * lz) + 12.0f, 35.0f);
    const float z1 = m[2] + d * kwGetCosine(a - 0x4000), z2 = m[2] + d * kwGetCosine(a + 0x4000);
    // Of the two points on either side of the pair, the one with the larger z wins, so the view
    // does not flip to the far side when the fighters change places.
    const bool first = z1 > z2;
    const float x = m[0] + d * kwGetSine(first ? a - 0x4000 : a + 0x4000);
    const float z = first ? z1 : z2;
    // The limits apply after the distance is chosen, so near the edges the eye can stand nearer or
    // farther than that distance.
    KarateSet3(eyeGoal, std::clamp(x, -20.0f, 20.0f), 13.0f, std::max(z, 10.0f));
    KarateSet3(lookGoal, m[0], 11.0f, m[2]);
}

Task* KarateCameraCreate() {
    Task* task = TaskCreateWithWork(2, "KarateCameraExec", KarateCameraExec, TaskWithWork);
    if (!task) return nullptr;
    auto* c = new (std::nothrow) KarateCameraWork{};
    if (!task->work || !c) {
        // The destructor is not yet attached here, so the work must be deleted by hand; deleting
        // null does no harm.
        delete c;
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = c;
    task->destructor = KarateCameraDestructor;
    return task;
}

void KarateCameraRelease() {
    // The close-up lies above the karate camera and goes first, so the levels are released from
    // the top down.
    KarateCloseUpRelease();
    if (KarateCameraLevel >= 0) CameraReleaseMode(0, KarateCameraLevel);
    KarateCameraLevel = -1;
    KarateLiveCamera = nullptr;
}

// Cuts straight to the result view without a glide. Mode 8 then holds it until signal 8 starts the
// champion glide.
void KarateCameraResultView(Task* task) {
    KarateCameraWork* c = KarateCameraOf(task);
    if (!c) return;
    KarateSet3(c->eye, 0.0f, 13.0f, 37.0f);
    KarateSet3(c->look, 0.0f, 6.0f, -20.0f);
    task->work->mode = 8;
}

// Modes 0 to 7 run in order from the opening view to the follow view. Modes 8 to 10 are entered
// only through KarateCameraResultView. Signal 7 returns the camera to mode 0 from the follow view
// or from any of the result modes; the modes before the follow view do not react to it.
void KarateCameraExec(Task* task) {
    KarateCameraWork* c = KarateCameraOf(task);
    TaskWork* t = task->work;
    if (!c) return;
    const int flow = KarateMainState();
    const int signal = KarateMain ? KarateMain->signal : 0;
    switch (t->mode) {
    case 0:
        KarateSet3(c->eye, 0.0f, 20.0f, 127.0f);
        KarateSet3(c->look, 0.0f, 11.5f, 0.0f);
        t->position = {c->eye[0], c->eye[1], c->eye[2]};
        // Mode 0 is entered again for later bouts, and a camera already in use must not take a
        // second level.
        if (!KarateLiveCamera) KarateCameraUse(task);
        t->mode = 1;
        break;
    case 1:
        if (flow == KarateStateBoutSetup) {
            t->timer = 170;
            t->mode = 2;
        }
        break;
    case 2:
        // Waits while the count runs and falls through on the frame it reaches zero, or at once if
        // it was zero already.
        if (t->timer && --t->timer) break;
        KarateSet3(c->eyeGoal, 0.0f, 15.0f, 35.0f);
        KarateSet3(c->lookGoal, 0.0f, 0.0f, -20.0f);
        KarateSteps(c, 0.8f, 0.8f);
        t->timer = 300;
        t->mode = 3;
        break;
    case 3:
        KarateGlide(c->eye, c->eyeGoal, c->eyeStep, 1.0f);
        KarateGlide(c->look, c->lookGoal, c->lookStep, 1.0f);
        if (t->timer) --t->timer;
        // Counted down from 300, the close-ups begin on frames 106 and 203 and last 97 frames
        // each. The eye has about 92 units to cover at 0.8 a frame, some 114 frames, so it
        // finishes its glide beneath the first close-up.
        if (t->timer == 194 || t->timer == 97) {
            const int side = t->timer == 194 ? 0 : 1;
            KarateCloseUp(side);
            KarateLumoIntroVoice(side);
        }
        if (t->timer == 0) {
            KarateCloseUpRelease();
            t->mode = 4;
        }
        break;
    case 4:
        if (flow != KarateStateBout) break;
        KarateSet3(c->eyeGoal, 0.0f, 13.0f, 36.0f);
        KarateSet3(c->lookGoal, 0.0f, 11.0f, 19.0f);
        KarateSteps(c, 0.05f, 0.05f);
        t->timer = 120;
        t->mode = 6;
        break;
    case 6:
        KarateGlide(c->eye, c->eyeGoal, c->eyeStep, 0.05f);
        KarateGlide(c->look, c->lookGoal, c->lookStep, 0.05f);
        // Time ends this glide, not arrival: 120 frames at 0.05 cover at most 6 units. The follow
        // view takes over from wherever the eye and look then are.
        if (t->timer && --t->timer) break;
        c->followSpeed = 0.0f;
        t->id = 0;
        t->mode = 7;
        break;
    case 7:
        KarateFollow(c, t);
        if (signal == 7) t->mode = 0;
        break;
    case 8:
        if (signal == 8) {
            KarateSet3(c->eyeGoal, -7.0f, 13.0f, 28.0f);
            KarateSet3(c->lookGoal, -7.0f, 9.0f, 15.0f);
            KarateSteps(c, 0.13f, 0.13f);
            t->timer = 240;
            t->mode = 9;
        }
        break;
    case 9: {
        const bool look = KarateGlide(c->look, c->lookGoal, c->lookStep, 0.13f);
        const bool eye = KarateGlide(c->eye, c->eyeGoal, c->eyeStep, 0.13f);
        if (t->timer) --t->timer;
        // The eye covers its 11.4 units in about 87 frames, but the look has 35.8 units to go and
        // has done only 31.2 after 240 frames, so the timer normally ends this part. The next
        // steps are worked out from the points reached.
        if ((look && eye) || t->timer == 0) {
            KarateSet3(c->eyeGoal, -7.0f, 14.5f, 28.0f);
            KarateSet3(c->lookGoal, -7.0f, 10.0f, 15.0f);
            KarateSteps(c, 0.02f, 0.1f);
            t->mode = 10;
        }
        break;
    }
    case 10:
        KarateGlide(c->look, c->lookGoal, c->lookStep, 0.1f);
        KarateGlide(c->eye, c->eyeGoal, c->eyeStep, 0.02f);
        break;
    default: break;
    }
    // Tested after the switch so that it overrides a mode set in the same frame.
    if (t->mode >= 8 && signal == 7) t->mode = 0;
    t->position = {c->eye[0], c->eye[1], c->eye[2]};
}

// ---- Judge -----------------------------------------------------------------------------------------

namespace {

KwMotion KarateJudgeStill = {nullptr, 60, 0, 0, 0};
const MotionTableRow KarateJudgeRows[7] = {
    {&KarateJudgeStill, 3, 0, -1, -15, 0.0f, 59.0f, 1.0f}, {&KarateJudgeStill, 3, 0, -1, -15, 0.0f, 59.0f, 1.0f},
    {&KarateJudgeStill, 0, 0, -1, -15, 0.0f, 59.0f, 1.0f}, {&KarateJudgeStill, 3, 0, -1, -15, 0.0f, 59.0f, 1.0f},
    {&KarateJudgeStill, 3, 0, -1, -15, 0.0f, 59.0f, 1.0f}, {&KarateJudgeStill, 3, 0, -1, -15, 0.0f, 59.0f, 1.0f},
    {&KarateJudgeStill, 3, 0, -1, -15, 0.0f, 59.0f, 1.0f},
};

struct KarateJudgeWork {
    MotionCtrl motion;
    // The fighters' midpoint in x, and the judge's own x trailing behind it before the sway is
    // added.
    float followed, current;
    std::int32_t sway;
};

KarateJudgeWork* KarateJudgeOf(Task* task) { return static_cast<KarateJudgeWork*>(task->userData.pointer); }

void KarateJudgeHome(Task* task) { task->work->position = {0.0f, 7.5f, 4.0f}; }

// Goes through round call, bout start, following, verdict and rest, requesting a motion row at
// each change. The motion control is advanced after the switch in every mode.
void KarateJudgeExec(Task* task) {
    KarateJudgeWork* j = KarateJudgeOf(task);
    TaskWork* t = task->work;
    if (!j || !KarateMain) return;
    const int flow = KarateMainState();
    switch (t->mode) {
    case 0:
        j->followed = j->current = 0.0f;
        j->sway = 0;
        SetMotionCtrlRow(&j->motion, 2);
        KarateJudgeHome(task);
        t->mode = 1;
        break;
    case 1:
        if (flow == KarateStateRoundCall) {
            RequestMotionCtrlChangeOver(&j->motion, 0, 15);
            t->mode = 2;
        }
        break;
    case 2:
        if (flow == KarateStateBout) {
            RequestMotionCtrlChangeOver(&j->motion, 1, 15);
            t->timer = 120;
            t->mode = 3;
        }
        break;
    case 3:
        if (t->timer && --t->timer) break;
        RequestMotionCtrlChangeOver(&j->motion, 2, 15);
        t->mode = 4;
        break;
    case 4: {
        float m[3];
        KarateFighterMidpoint(m);
        j->followed = m[0];
        // Moves at most 0.5 a frame and lands exactly when closer, so it does not tremble about
        // the goal: from 0 towards 1.2 it goes 0.5, 1.0, 1.2.
        if (std::fabs(j->current - j->followed) >= 0.5f)
            j->current += j->current < j->followed ? 0.5f : -0.5f;
        else
            j->current = j->followed;
        // A full turn is 0x10000, so one sway of 2 units to either side takes 128 frames.
        j->sway += 0x200;
        t->position.x = j->current + 2.0f * kwGetSine(j->sway);
        // In phase 3 the judge signals where he stands and goes home only at the result state. In
        // phase 4 he goes home at once and gives the final signal.
        if (KarateMain->boutPhase == 3) {
            RequestMotionCtrlChangeOver(&j->motion, KarateJudgeWinner() == 0 ? 3 : 4, 15);
            t->mode = 5;
        } else if (KarateMain->boutPhase == 4) {
            const int winner = KarateJudgeWinner();
            RequestMotionCtrlChangeOver(&j->motion, winner == 0 ? 5 : winner == 1 ? 6 : 1, 15);
            if (winner == 2) j->motion.frame = std::min(j->motion.frame, 10.9f);
            KarateJudgeHome(task);
            t->mode = 6;
        }
        break;
    }
    case 5:
        if (flow == KarateStateResult) {
            RequestMotionCtrlChangeOver(&j->motion, KarateJudgeWinner() == 0 ? 5 : 6, 15);
            KarateJudgeHome(task);
            t->mode = 6;
        }
        break;
    case 6:
        if (KarateMain->signal == 7) t->mode = 0;
        break;
    default: break;
    }
    UpdateMotionCtrl(&j->motion);
    // Has to follow the update, which may have carried the frame past 10.9. In mode 6, row 1 comes
    // only from a phase 4 verdict for neither side 0 nor side 1.
    if (t->mode == 6 && j->motion.currentRow == 1) j->motion.frame = std::min(j->motion.frame, 10.9f);
}

void KarateDrawAt(const char* name, const TaskVector& at, std::int32_t angle) {
    KwObject* object = DataDllLookupBasicObject(name);
    if (!object) return;
    LightSelect(LightMode);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Translating before rotating turns the object about its own place and not about the hall's
    // origin.
    kwTranslateMatrix(m, at.x, at.y, at.z);
    if (angle) kwRotateMatrixY(m, angle);
    kwDrawBasicTree(object);
    kwPopMatrixStack();
    LightSelect(LightMode);
}

void KarateJudgeDisplay(Task* task) { KarateDrawAt("object_al_karate_judge", task->work->position, 0); }

void KarateJudgeDestructor(Task* task) {
    delete KarateJudgeOf(task);
    task->userData.pointer = nullptr;
}

// ---- KarateDrummers ---------------------------------------------------------------------------------------

struct KarateDrummerRow {
    float position[3];
    // Chooses id 2 and motion 1 at creation; the others get id 1 and motion 0.
    bool second;
};
constexpr KarateDrummerRow KarateDrummers[4] = {{{-6.4f, 10.4f, 108.4f}, true},
                                    {{6.4f, 10.4f, 108.4f}, true},
                                    {{4.997f, 14.7822f, 94.5035f}, false},
                                    {{-5.0043f, 14.7822f, 94.5035f}, false}};

struct KarateDrummerWork {
    float frame, speed;
    int motion; // 0 first, 1 second
};

KarateDrummerWork* KarateDrummerOf(Task* task) { return static_cast<KarateDrummerWork*>(task->userData.pointer); }

// Loops frames 0 to 10 until signal 3, finishes the loop faster, then waits at frame 0 for the
// set-up of a bout. The roll runs once to frame 49 and holds there until signal 7, which leads
// back to the wait and not to the menu loop.
void KarateDrummerExec(Task* task) {
    KarateDrummerWork* d = KarateDrummerOf(task);
    TaskWork* t = task->work;
    if (!d) return;
    const int signal = KarateMain ? KarateMain->signal : 0;
    switch (t->subMode) {
    case 0:
        d->speed = 0.14f;
        d->frame = 0.0f;
        t->subMode = 1;
        break;
    case 1:
        d->frame += d->speed;
        // Subtracting keeps the part beyond the end, so the beat stays even: 10.08 continues at
        // 0.08.
        if (d->frame >= 10.0f) d->frame -= 10.0f;
        if (signal == 3) {
            d->speed = 0.3f;
            t->subMode = 2;
        }
        break;
    case 2:
        d->frame += d->speed;
        if (d->frame >= 10.0f) {
            d->frame = 0.0f;
            d->speed = 0.3f;
            if (t->id == 2) d->motion = 0;
            t->subMode = 3;
        }
        break;
    case 3:
        if (KarateMainState() == KarateStateBoutSetup) t->subMode = 4;
        break;
    case 4: {
        // The frame advances in steps of 0.3 and may never equal 29 or 31. Comparing the values
        // before and after the step sounds each stroke once, on the frame that crosses it, such as
        // 28.8 to 29.1.
        const float before = d->frame;
        d->frame = std::min(d->frame + d->speed, 49.0f);
        if (t->id == 1) {
            // Two strokes under two owners, so the second does not cut the first.
            if (before < 29.0f && d->frame >= 29.0f) SeRequestTimed(3, task, 0, 127, 120);
            if (before < 31.0f && d->frame >= 31.0f) SeRequestTimed(3, &d->speed, 0, 127, 120);
        }
        if (d->frame >= 49.0f) t->subMode = 5;
        break;
    }
    case 5:
        if (signal == 7) {
            d->frame = 0.0f;
            d->speed = 0.3f;
            t->subMode = 3;
        }
        break;
    default: break;
    }
}

void KarateDrummerDisplay(Task* task) { KarateDrawAt("object_al_karate_drummer", task->work->position, task->work->rotation[1]); }

void KarateDrummerDestructor(Task* task) {
    delete KarateDrummerOf(task);
    task->userData.pointer = nullptr;
}

} // namespace

Task* KarateJudgeCreate(Task* flow) {
    if (!flow) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, KarateJudgeExec, flow);
    if (!task) return nullptr;
    auto* j = new (std::nothrow) KarateJudgeWork{};
    if (!task->work || !j) {
        delete j;
        // The task is left to free itself when it next runs. With no destructor attached, the work
        // is deleted here.
        task->exec = TaskFree;
        return nullptr;
    }
    task->userData.pointer = j;
    task->display = KarateJudgeDisplay;
    task->destructor = KarateJudgeDestructor;
    InitMotionCtrl(&j->motion, KarateJudgeRows, 7);
    KarateJudgeHome(task);
    return task;
}

// The manager does nothing itself and serves as the drummers' parent. A drummer that cannot be
// made is skipped, so the manager may be returned with fewer than four.
Task* KarateDrummerMgrCreate() {
    Task* mgr = TaskCreate(3, EmptyFunc, "KarateDrummerMgrExec");
    if (!mgr) return nullptr;
    for (int i = 0; i < 4; ++i) {
        Task* task = TaskCreateChild(TaskWithWork, KarateDrummerExec, mgr);
        if (!task) continue;
        auto* d = new (std::nothrow) KarateDrummerWork{};
        if (!task->work || !d) {
            delete d;
            task->exec = TaskFree;
            continue;
        }
        task->userData.pointer = d;
        task->display = KarateDrummerDisplay;
        task->destructor = KarateDrummerDestructor;
        task->work->id = KarateDrummers[i].second ? 2 : 1;
        task->work->position = {KarateDrummers[i].position[0], KarateDrummers[i].position[1], KarateDrummers[i].position[2]};
        task->work->rotation[1] = 0;
        d->motion = KarateDrummers[i].second ? 1 : 0;
    }
    return mgr;
}
