// "BL SWITCH": the time switch, a post with a springy lever and a lamp head; a
// hit on the head or a push on the lever starts the stage's one countdown, and
// the countdown manager holds time stopped while time remains.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

// One countdown serves all switches. A lever or head writes the remaining time and the running
// flag; the manager counts down, times the ticks and sets the freeze.
CountDownState CountDown = {0, 0, 1, 0, 0, 255, nullptr};

namespace {

constexpr const char* SwitchSource = "o_bz_switch";
constexpr float SwitchTipHeight = 8.34f;
// 400 units squared. Beyond that from player one, the switch is not drawn and its lever stands
// still.
constexpr float SwitchNearSq = 160000.0f;

struct SwitchWork {
    Angle leverX, leverZ;
    // How far the tip is from its rest place, in the switch's own frame. The two lever angles are
    // worked out from it.
    KwVector tip;
    KwVector velocity;
};
// Takes a null task, since the head passes its parent straight in.
SwitchWork* SwitchWorkOf(Task* task) { return task ? reinterpret_cast<SwitchWork*>(task->velocityWork) : nullptr; }

KwVector Add(const KwVector& a, const KwVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
KwVector Sub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KwVector Mul(const KwVector& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool SwitchNearPlayer1(const TaskWork* w) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return false;
    const float dx = p1->position.x - w->position.x, dy = p1->position.y - w->position.y,
                dz = p1->position.z - w->position.z;
    return dx * dx + dy * dy + dz * dz <= SwitchNearSq;
}

// Moves between 0 and 3 units. At 512 angle units a frame, a full wave of 65536 takes 128 frames.
float SwitchBob() { return (kwGetCosine(static_cast<Angle>((ClockFrameCount * 512u) & 0xFFFFu)) + 1.0f) * 1.5f; }

// The head's place in the world: up the post by the tip's height and the bob,
// then along the lever by the tip height.
KwVector SwitchHeadPlace(const TaskWork* w, const SwitchWork* s, float lift) {
    // X is turned before Z, which matches the matrix order in SwitchHeadFrame, so the head's
    // collider stays on the drawn head.
    const KwVector lever = BzTurnZ(BzTurnX({0.0f, lift, 0.0f}, s->leverX), s->leverZ);
    const KwVector local = {lever.x, s->tip.y + SwitchBob() + lever.y, lever.z};
    return Add(BzPosition(w), BzLocalToWorld(local, w->rotation));
}

// Puts the head child at its place on the lever; false without the switch's work.
bool SwitchHeadFollow(Task* head, KwVector& at) {
    Task* parent = head->parent;
    SwitchWork* s = SwitchWorkOf(parent);
    if (!s || !parent->work) return false;
    at = SwitchHeadPlace(parent->work, s, SwitchTipHeight);
    head->work->position = {at.x, at.y, at.z};
    return true;
}

// One frame of the lever: move and spring the tip, start or hold the countdown by how far it
// leans, let the players push it, then store the new tip, velocity and angles. The head child and
// the drawing read these results.
void SwitchLever(Task* task, SwitchWork* s) {
    const TaskWork* w = task->work;
    // Spring toward the rest position.
    KwVector p = Add(s->tip, s->velocity);
    KwVector v = s->velocity;
    float d = std::sqrt(Dot(p, p));
    // The pull back is a fixed share of the displacement; closer than 0.001 there is none.
    if (d > 0.001f) v = Sub(v, Mul(p, 0.01875f));
    // The task's id counts the frames the lever still has to settle. It goes down while the tip is
    // near rest and slower than 0.5 a frame, and at 0 the countdown starts to run.
    if (d < 1.0f && Dot(v, v) < 0.25f && task->work->id > 0) {
        if (--task->work->id == 0) CountDown.running = 1;
    }
    // Leaning past 0.8 refills the time and holds it, so the clock waits as long as the lever is
    // pushed. Remaining time above 0 still freezes the game, even while held.
    if (d > 0.8f) {
        task->work->id = 10;
        CountDown.remaining = static_cast<std::int32_t>(w->scale.z);
        CountDown.running = 0;
    }
    if (d > 8.0f) p = Mul(p, 8.0f / d);
    if (p.y < -0.04f) p.y = -0.04f;
    // Pushes by the players.
    const KwVector rest = {p.x, p.y + SwitchTipHeight, p.z};
    KwVector sum = {0.0f, 0.0f, 0.0f};
    int taken = 0;
    for (int i = 0; i < 2; ++i) {
        const TaskWork* pw = PlayerTaskWorks[i];
        const CharacterWork* cw = PlayerCharacterWorks[i];
        if (!pw || !cw) break;
        const KwVector P = BzWorldToLocal(Sub({pw->position.x, pw->position.y + 7.5f, pw->position.z}, BzPosition(w)),
                                          w->rotation);
        // With a collision radius of 4 the lever is kept 4 - 1.5 + 5 = 7.5 from the player's
        // centre.
        const float r = cw->physics.collisionRadius - 1.5f + 5.0f;
        const KwVector D = Sub(P, rest);
        KwVector pushed = rest;
        // Player above the tip: the tip is pushed straight away from the player until it is r from
        // the centre. At distance 3 with r = 6 the offset doubles.
        if (D.y > 0.0f) {
            const float len = std::sqrt(Dot(D, D));
            // A player exactly at the tip gives no direction: no push.
            if (len * len < r * r && len > 0.0f) pushed = Sub(P, Mul(D, r / len));
        } else {
            // Player level with the tip or lower: the first 20 units of height do not count, so a
            // height gap of 25 adds 5 to the distance. The push is sideways and leaves the height
            // alone.
            const float below = -D.y < 20.0f ? 0.0f : -D.y - 20.0f;
            const float dist = std::sqrt(D.x * D.x + below * below + D.z * D.z);
            if (dist * dist < r * r && dist > 0.0f) pushed = {P.x - D.x * r / dist, rest.y, P.z - D.z * r / dist};
        }
        // A player who does not touch the lever adds the unpushed place, so with two players
        // present one player's push counts half.
        sum = Add(sum, pushed);
        ++taken;
    }
    const KwVector average = taken ? Mul(sum, 1.0f / static_cast<float>(taken)) : rest;
    KwVector tip = {average.x, average.y - SwitchTipHeight, average.z};
    // Velocity loses 5 percent a frame and gains a fifth of the distance the players pushed the
    // tip; this is what makes the lever swing on after a push.
    v = Add(Mul(v, 0.95f), Mul(Sub(average, rest), 0.2f));
    const float speed = std::sqrt(Dot(v, v));
    if (speed > 25.0f) v = Mul(v, 25.0f / speed);
    if (tip.y < -0.04f) tip.y = -0.04f;
    s->tip = tip;
    s->velocity = v;
    // The vector from the lever's foot to its head. With the tip at rest it points straight up,
    // and shortening it does not change the angles taken from it.
    KwVector dir = {tip.x, tip.y + SwitchTipHeight, tip.z};
    const float len = std::sqrt(Dot(dir, dir));
    if (len >= 8.0f) dir = Mul(dir, 8.0f / len);
    VectorToAnglesZX(dir.x, dir.y, dir.z, &s->leverZ, &s->leverX);
}

// The switch's body frame on the current matrix.
void SwitchBodyFrame(const TaskWork* w) {
    // The head child's place is computed separately in SwitchHeadPlace, so a change to this frame
    // must be made there too.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    kwRotateMatrixX(kwGetCurrentMatrix(), w->rotation[0]);
    kwRotateMatrixZ(kwGetCurrentMatrix(), w->rotation[2]);
}

// From the body up the tilted lever to its head (spun by `spin` about the lever).
void SwitchHeadFrame(const SwitchWork* s, Angle spin) {
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, s->tip.y + SwitchBob(), 0.0f);
    kwRotateMatrixZ(kwGetCurrentMatrix(), s->leverZ);
    kwRotateMatrixX(kwGetCurrentMatrix(), s->leverX);
    if (spin) kwRotateMatrixY(kwGetCurrentMatrix(), spin);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, SwitchTipHeight, 0.0f);
}

void SwitchDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SwitchWork* s = SwitchWorkOf(task);
    if (!s || !SwitchNearPlayer1(w)) return;
    kwPushMatrixStack();
    SwitchBodyFrame(w);
    BzModelDraw(BzModel::SwitchBase);
    SwitchHeadFrame(s, static_cast<Angle>((ClockFrameCount * 256u) & 0xFFFFu));
    // A fresh tick flashes the lamp dark; it fades back as L climbs.
    const std::uint32_t lamp = ColorLerp(0xFFEEEEDDu, 0xFF30304Fu, static_cast<float>(CountDown.lamp) / 255.0f);
    BzModelDrawTint(BzModel::SwitchHead, lamp);
    kwPopMatrixStack();
}

// The late pass: the circle effect turning at the head, unfogged.
void SwitchGlowDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SwitchWork* s = SwitchWorkOf(task);
    if (!s || !SwitchNearPlayer1(w)) return;
    kwPushMatrixStack();
    SwitchBodyFrame(w);
    SwitchHeadFrame(s, 0);
    const std::uint32_t controls = kwDrawControlFlags;
    SetDrawControlFlags(0x8000u);
    kwGlowState().materialAttribute = 0x2100u;
    EffFogSwitch(false);
    kwSetTextureList(BzCircleTexList());
    kwDrawMotion(BzCircleMotion(), BzCircleObject(), static_cast<float>(ClockFrameCount % 240u));
    EffFogSwitch(true);
    kwGlowRestMaterialBlend();
    kwDrawControlFlags = controls;
    kwPopMatrixStack();
}

void SwitchRun(Task* task) {
    TaskWork* w = task->work;
    SwitchWork* s = SwitchWorkOf(task);
    if (!s) return;
    // The spring is skipped when player one is far, but the body below stays solid, provided the
    // switch stands without tilt.
    if (SwitchNearPlayer1(w)) SwitchLever(task, s);
    if (w->rotation[0] == 0 && w->rotation[2] == 0) ColliRegister(task);
}

} // namespace

// Frames to wait before the lamp next changes. The wait shortens as time runs out: at 300 left it
// is 1 + 15 = 16 lit and 1 + 10 = 11 unlit, and from 40 down it is 1.
std::int32_t CountDownTicks(std::int32_t remaining, std::uint8_t lit) {
    const std::int32_t x = remaining - 40;
    if (x <= 0) return 1;
    return 1 + static_cast<std::int32_t>((lit ? 0.06 : 0.04) * x);
}

// Advances the countdown by one frame and returns how many sounds it wrote. At most three can be
// written, so the array must hold three.
int CountDownStep(CountDownState& s, std::uint8_t& freeze, int sounds[3]) {
    int n = 0;
    // The previous value is brought level at the end of each step, so a difference here means a
    // switch has set a new time since. That restarts the lamp and ticks at once.
    if (s.remaining != s.previous) {
        sounds[n++] = CountDownTickSound;
        s.lit = 1;
        s.lamp = 255;
        s.ticks = CountDownTicks(s.remaining, s.lit);
    } else if (s.remaining > 0 && s.running == 1) {
        if (s.ticks > 0) {
            // The change comes on the frame after the wait reaches 0, so a wait of 1 lasts two
            // frames.
            --s.ticks;
        } else {
            if (s.lit == 0) {
                s.lit = 1;
                s.lamp = 255;
            } else {
                // The tick sounds when the lamp goes from lit to unlit; relighting is silent.
                sounds[n++] = CountDownTickSound;
                s.lit = 0;
            }
            s.ticks = CountDownTicks(s.remaining, s.lit);
        }
    }
    if (s.remaining > 0) {
        // A held countdown keeps its time but still freezes. On the frame it reaches 0 the freeze
        // is written once more, and the next step clears it.
        if (s.running == 1 && --s.remaining == 0) {
            sounds[n++] = CountDownTimeUpSound;
            if (s.lit == 1 && n < 3) sounds[n++] = CountDownTickSound;
            s.lit = 0;
        }
        freeze = 2;
    } else {
        s.ticks = 0;
        freeze = 0;
    }
    s.previous = s.remaining;
    // Unlit, the level drops by 30 a frame: 255, 225 and so on to 75, 45, then 20. Testing against
    // 50 keeps it from falling below 20.
    if (s.lit == 0) s.lamp = s.lamp >= 50 ? static_cast<std::uint8_t>(s.lamp - 30) : 20;
    return n;
}

void CountDownTimerManagerTaskExec(Task* task) {
    int sounds[3];
    // The game's freeze value is passed in to be written, so the manager sets it anew on each run.
    const int n = CountDownStep(CountDown, GameFreeze, sounds);
    for (int i = 0; i < n; ++i) {
        SeRequest(sounds[i], task, 0, 127);
        SeSetVolume(task, sounds[i], 127);
    }
}

void CountDownTimerFree(Task* task) {
    // The check keeps the pointer intact if it already names a different manager.
    if (CountDown.manager == task) CountDown.manager = nullptr;
}

void CountDownTimerCreate() {
    if (CountDown.manager) return;
    Task* task = TaskCreateWithWork(2, "CountDownTimerManagerTaskExec", CountDownTimerManagerTaskExec, TaskWithWork);
    if (!task) return;
    task->destructor = CountDownTimerFree;
    CountDown.manager = task;
    CountDown.remaining = 0;
    CountDown.previous = 0;
    CountDown.ticks = 0;
    CountDown.lamp = 255;
    CountDown.lit = 0;
}

void BlSwitchHeadExec(Task* task) {
    KwVector at;
    if (!SwitchHeadFollow(task, at)) return;
    TaskWork* w = task->work;
    // The flag is cleared as it is used, so one hit counts once. Unlike a push on the lever, a hit
    // starts the clock running at once.
    if (w->flags & 0x4) {
        w->flags &= static_cast<std::uint16_t>(~0x4u);
        FlashManagerCreateEx(at.x, at.y, at.z, 20.0f, 3, 30.0f);
        CountDown.remaining = static_cast<std::int32_t>(task->parent->work->scale.z);
        CountDown.running = 1;
        return;
    }
    ColliRegister(task);
}

void BlSwitchHeadInit(Task* task) {
    KwVector at;
    if (!SwitchHeadFollow(task, at)) return;
    const CollisionShape head = BzShape(0, 0x70, 0x00, 0x800000u, {0, 0, 0}, 3.0f, 0.0f, 0.0f);
    if (!ColliInit(task, &head, 1, 2)) return;  // tried again next frame
    if (!EnemyWorkInit(task)) return;
    // The exec changes after both set-ups have succeeded; until then this init runs again.
    task->exec = BlSwitchHeadExec;
    task->destructor = EnemyDestructor;
}

void BlSwitchInit(Task* task) {
    TaskWork* w = task->work;
    // This function stays the task's exec after set-up: mode 1 sends every later frame to
    // SwitchRun.
    if (w->mode == 1) {
        SwitchRun(task);
        return;
    }
    if (BzOutOfRange(task)) return;
    if (!CountDown.manager) CountDownTimerCreate();
    // Without its work the switch has nothing to move: it waits for a block.
    auto* s = static_cast<SwitchWork*>(MemCalloc(1, sizeof(SwitchWork), SwitchSource, 1));
    if (!s) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(s);
    task->destructor = BlSwitchFree;
    task->display = SwitchDisplay;
    task->displayLate = SwitchGlowDisplay;
    // The zeroed block leaves the lever upright and still, and with this count at 0 a lever at
    // rest does not start the clock.
    w->id = 0;
    w->mode = 1;
    const CollisionShape body = BzShape(2, 0x77, 0x0c, 0x2000u, {0.0f, 1.0f, 0.0f}, 5.0f, 1.0f, 0.0f);
    ColliInit(task, &body, 1, 4);
    TaskCreateChild(TaskWithWork, BlSwitchHeadInit, task);
}

void BlSwitchFree(Task* task) {
    if (SwitchWork* s = SwitchWorkOf(task)) {
        MemFree(s, SwitchSource, 2);
        task->velocityWork = nullptr;
    }
    // Lets time go when the switch goes; the manager writes its own value again on its next run.
    GameFreeze = 0;
}
