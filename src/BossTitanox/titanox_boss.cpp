// The Titanox boss of the first fight: its record, creation and per-frame
// order, the display with the node callback that turns its nine body parts
// into moving land, the hands, the head ring, the weak point with the throw
// after a hit, and the queries the state table asks.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Enemy/Enemy.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// Runs the boss from creation to release. Each step applies a requested state, calls that state's
// function and then advances timers, bobbing and motion. Drawing does more than show the body: the
// node hook removes the view from the current matrix and stores world matrices and the head and
// hand points, which move the land parts and place the child tasks' collisions. TitanoxCurrentWork
// is the shared record that the queries, the hook and the weak point read, so step and display
// both set it first. A weak point hit lowers the health there and starts a throw that runs over
// several frames.
Task* TitanoxBossTask = nullptr;
TitanoxWork* TitanoxCurrentWork = nullptr;
KwMatrix TitanoxPartMatrix[TitanoxBodyParts];
KwMatrix TitanoxPartMatrixLast[TitanoxBodyParts];
KwVector TitanoxHeadPoint, TitanoxRightHandPoint, TitanoxLeftHandPoint;
KwMatrix TitanoxInverseView;

namespace {

// Each radius serves twice: it picks the size flags when the land is added, and with a margin of
// 15 it decides whether the player is close enough to be carried.
constexpr float TitanoxPartRadii[TitanoxBodyParts] = {1000.0f, 400.0f, 500.0f, 500.0f, 400.0f,
                                                      500.0f,  500.0f, 400.0f, 1000.0f};
Task* TitanoxPartTasks[TitanoxBodyParts] = {};
TitanoxBodyRecord FirstBody;
Task* TitanoxWeakPointTask = nullptr;
Task* TitanoxHeadRingTask = nullptr;
// Index 0 is the right hand and 1 the left, the same numbers the two hand functions pass on.
Task* TitanoxHands[2] = {};

// The hands' and the head ring's shapes (the same flags as the shock wave).
const CollisionShape TitanoxHandShape = {0x00, ColliFormOrientedCylinder, 0x70, 0x22, 0x400,
                                         {0, 0, 0},    45.0f,          30.0f, 0, 0, 0x4000, 0, 0};
const CollisionShape TitanoxHeadRingShape = {0x00, ColliFormSphere, 0x70, 0x22, 0x400, {0, 0, 0}, 45.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape TitanoxWeakShapes[2] = {
    {0x00, ColliFormOrientedCylinder, 0x77, 0x00, 0x2400, {0, -5.0f, 0}, 10.0f, 10.0f, 0, 0, 0, 0, 0},
    {0x00, ColliFormSphere, 0x70, 0x00, 0x2000, {0, 5.0f, 0}, 15.0f, 0, 0, 0, 0, 0, 0},
};

const std::int32_t* const RightStrikeRows = TitanoxRightStrikeRows;
const std::int32_t* const LeftStrikeRows = TitanoxLeftStrikeRows;

bool RowIn(std::int32_t row, const std::int32_t* rows, int n) { return TitanoxRowIn(row, rows, n); }

// Without a player the height is 0, which counts as low, so TitanoxAttackReady refuses an attack.
float PlayerHeight() { return PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.y : 0.0f; }
float HeightLimit(const TitanoxWork* w) { return w && w->fight ? 180.0f : 160.0f; }
// A weak point hit takes exactly 1.0 from the health, so the difference is a number of hits. The
// record must not be null.
float HitsTaken(const TitanoxWork* w) { return w->startHealth - w->health; }

MotionCtrl* MotionOf(Task* boss) { return TitanoxMotionOf(boss); }

KwVector MatrixPosition(const KwMatrix& m) { return {m.m[3], m.m[7], m.m[11]}; }


void TitanoxHandExec(Task* task, int hand);
// A task function receives only its task, so these two wrappers supply the hand number.
void TitanoxRightHandExec(Task* task) { TitanoxHandExec(task, 0); }
void TitanoxLeftHandExec(Task* task) { TitanoxHandExec(task, 1); }
void TitanoxHeadRingExec(Task* task);
void TitanoxWeakPointExec(Task* task);

Task* Child(Task* boss, TaskFunc exec, const CollisionShape* shapes, int count, int kind) {
    return TitanoxChildCreate(boss, exec, shapes, count, kind);
}

// The task is recorded even when its model or slot is missing; the part then has no land, and its
// landSlots entry stays unset. The slot holds a copy of the model with a neutral place and scale,
// because TitanoxLandPartUpdate writes the real position and angles during drawing.
void TitanoxLandPartCreate(Task* boss, int i, const KwObject* model, TitanoxWork* w) {
    Task* t = TaskCreateChild(TaskWithWork | TaskWithExtraWork, EmptyFunc, boss);
    if (!t) return;
    t->work->objectClass = 33;
    TitanoxPartTasks[i] = t;
    if (!model) return;
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return;
    slot->node = *model;
    slot->node.flags &= ~3u;
    slot->node.scale = {1.0f, 1.0f, 1.0f};
    slot->node.position = {0, 0, 0};
    for (auto& a : slot->node.angles) a = 0;
    w->landSlots[i] = slot;
    std::uint32_t flags = 0x18000001u | TitanoxSizeFlags(TitanoxPartRadii[i]);
    if (i == 1 || i == 2) flags |= 0x400000u;
    DynamicLandAdd(flags, &slot->node, t);
}

} // namespace

// Rows 33, 37 and 41 stand in both tables, so in them both hands strike at once.
const std::int32_t TitanoxRightStrikeRows[9] = {3, 8, 13, 20, 25, 30, 33, 37, 41};
const std::int32_t TitanoxLeftStrikeRows[9] = {5, 10, 15, 18, 23, 28, 33, 37, 41};

bool TitanoxRowIn(std::int32_t row, const std::int32_t* rows, int n) {
    for (int i = 0; i < n; ++i)
        if (rows[i] == row) return true;
    return false;
}

MotionCtrl* TitanoxMotionOf(Task* boss) {
    BossWork* b = BossWorkOf(boss);
    return b ? b->motion : nullptr;
}

// Preorder index of every node: the correspondence table names nodes by it.
void TitanoxNodesByIndex(KwObject* node, KwObject** out, int count, int& index) {
    // Siblings are walked by the loop and children by recursion, with one index shared by all
    // levels as both next slot and stop. A node A with child B and sibling C gives A 0, B 1 and C
    // 2.
    for (; node && index < count; node = node->sibling) {
        out[index++] = node;
        TitanoxNodesByIndex(node->child, out, count, index);
    }
}

Task* TitanoxChildCreate(Task* boss, TaskFunc exec, const CollisionShape* shapes, int count, int kind) {
    Task* t = TaskCreateChild(TaskWithWork, exec, boss);
    if (!t) return nullptr;
    t->work->position = boss->work->position;
    // A failed collision is only reported and the child is still returned, which is why the hand,
    // head ring and weak point steps test work->collision before using it.
    if (shapes && !ColliInit(t, shapes, count, kind)) RuntimeDiagnostic("Titanox: a child has no collision.\n");
    return t;
}

TitanoxWork* TitanoxWorkOf(Task* boss) {
    BossWork* b = BossWorkOf(boss);
    return b ? static_cast<TitanoxWork*>(b->extra) : nullptr;
}

std::uint32_t TitanoxSizeFlags(float radius) { return LandSizeClass(radius, LandSizeWide); }

void TitanoxSound(Task* owner, int effect, int volume, int key) {
    // The owner's address plus key serves as the sound's identity, so one owner can hold several
    // sounds apart by using different keys.
    SeRequest(effect, reinterpret_cast<const char*>(owner) + key, 1, volume);
}

// ---- Queries -----------------------------------------------------------------------------

std::int32_t TitanoxHeadingOf(float x, float z) {
    // 10430.38 is 65536 / (2 * pi), which turns radians into angle units. Subtracting from a
    // quarter turn puts heading 0 on +z and 0x4000 on +x, matching the sine for x and cosine for z
    // used to place a landing point.
    return TitanoxSigned16(0x4000 - static_cast<std::int32_t>(std::atan2(z, x) * 10430.38f));
}

// The distance is measured flat from the arena's origin, not from the boss's position, and height
// plays no part.
int TitanoxPlayerNear() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p && std::sqrt(p->position.x * p->position.x + p->position.z * p->position.z) < 165.0f;
}

int TitanoxPlayerVeryNear() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p && std::sqrt(p->position.x * p->position.x + p->position.z * p->position.z) < 82.5f;
}

int TitanoxPlayerLow() { return PlayerHeight() < HeightLimit(TitanoxCurrentWork); }

// Wrapping to signed 16 bits gives the shorter way round: facing 28672 and heading -28672 differ
// by -57344, which becomes 8192.
std::int32_t TitanoxAngleToPlayer() {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return 0;
    const std::int32_t facing = TitanoxCurrentWork ? TitanoxCurrentWork->facing : 0;
    return TitanoxSigned16(TitanoxHeadingOf(p->position.x, p->position.z) - facing);
}

std::int32_t TitanoxSectorOf(std::int32_t heading) {
    // Headings from 62806 on would give 12: the sector wraps to platform 0.
    const auto h = static_cast<std::uint16_t>(heading);
    // 5461 is about a twelfth of a turn and 2730 half of that, so the heading rounds to the
    // nearest platform: 2730 gives 0, 2731 gives 1, and -5461, read as 60075, gives 11.
    return ((h + 2730) / 5461) % TitanoxPlatformCount;
}

std::int32_t TitanoxPlayerSector() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p ? TitanoxSectorOf(TitanoxHeadingOf(p->position.x, p->position.z)) : 0;
}

// The sign tells on which side of the outward heading the player's facing lies, within half a
// turn: facing 0x2000 at heading 0x4000 gives -0x2000 and returns 1.
int TitanoxPlayerFacesAway() {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return 0;
    return TitanoxSigned16(p->rotation[1] - TitanoxHeadingOf(p->position.x, p->position.z)) < 0;
}

std::int32_t TitanoxTargetAngleRelative(int direction) {
    std::int32_t p = TitanoxPlayerSector();
    // Adding 11 steps one platform back without a negative remainder: sector 0 goes to 11. A
    // nonzero direction steps forward, and 11 goes to 0.
    p = direction ? (p + 1) % 12 : (p + 11) % 12;
    const TaskWork* pw = PlayerTaskWorks[0];
    const std::int32_t heading = pw ? TitanoxHeadingOf(pw->position.x, pw->position.z) : 0;
    return TitanoxPlatformAngle(p) - heading;
}

void TitanoxPickPlatform(int direction) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (!w) return;
    std::int32_t p = TitanoxPlayerSector();
    // Above the threshold the platform beside the player's is picked, otherwise the player's own.
    // With health 5 and threshold 2 the change comes with the third hit.
    if (w->health > w->threshold) {
        w->targetAngle = TitanoxTargetAngleRelative(direction);
        p = direction ? (p + 1) % 12 : (p + 11) % 12;
        w->targetIndex = p;
    } else {
        w->targetIndex = p;
        w->targetAngle = TitanoxPlatformAngle(p);
    }
}

// Modes 1 and 3 pick the platform before the player's and mode 2 the one after; other values leave
// the stored target as it was.
void TitanoxSetTurnMode(std::int32_t k) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (!w) return;
    w->turnMode = k;
    if (k == 1 || k == 3) TitanoxPickPlatform(0);
    else if (k == 2) TitanoxPickPlatform(1);
}

// Mode 0 follows the player's present heading at each call, while modes 1 to 3 turn to the angle
// stored when the mode was set. Any other mode leaves the facing alone.
void TitanoxTurnStep() {
    TitanoxWork* w = TitanoxCurrentWork;
    if (!w) return;
    const TaskWork* p = PlayerTaskWorks[0];
    switch (w->turnMode) {
    case 0:
        if (p) TurnAngleLimited(&w->facing, TitanoxHeadingOf(p->position.x, p->position.z));
        break;
    case 1:
    case 2:
    case 3: TurnAngleLimited(&w->facing, w->targetAngle); break;
    default: break;
    }
}

// The wait in frames for highCount: 150 with no restart and no hit, 30 more per restart and 15
// fewer per hit.
std::int32_t TitanoxHighWait() {
    const TitanoxWork* w = TitanoxCurrentWork;
    if (!w) return 0;
    return static_cast<std::int32_t>((RestartCount * 0.5f + 2.5f - HitsTaken(w) * 0.25f) * 60.0f);
}

// The player must be high, and in the first fight must have stayed high for TitanoxHighWait
// frames. Near the centre the limit is then 720 frames, less 60 per hit and plus 90 per restart;
// further out it is the shorter attackWait formula that counts.
int TitanoxAttackReady() {
    const TitanoxWork* w = TitanoxCurrentWork;
    if (!w || TitanoxPlayerLow()) return 0;
    if (!w->fight && w->highCount < TitanoxHighWait()) return 0;
    if (TitanoxPlayerNear())
        return w->frameCounter > static_cast<std::int32_t>((RestartCount * 1.5f + 12.0f - HitsTaken(w)) * 60.0f);
    return w->frameCounter > w->attackWait;
}

// Health 5 without retries gives 75 + 90 = 165 frames, and one retry makes it 255. A nonzero fight
// halves that in integers, to 127.
std::int32_t TitanoxAttackWaitFor(float health, std::int32_t retries, int fight) {
    const std::int32_t wait = static_cast<std::int32_t>(health * 15.0f + 90.0f) + retries * 90;
    return fight ? wait / 2 : wait;
}

int TitanoxMotionInWindow(Task* task) {
    const MotionCtrl* m = MotionOf(task);
    return m && m->frame > 25.0f && m->frame < 125.0f;
}

TitanoxThrowPlan TitanoxPlanThrowFrom(const KwVector& from, float g) {
    TitanoxThrowPlan plan{};
    plan.landing = {0.0f, TitanoxPlatformTop, 0.0f};
    int found = -1;
    // Platforms in state 0 are preferred to those in state 1, and the lowest number wins within a
    // state. If neither is found, the landing point stays at the centre.
    for (int wanted = 0; wanted < 2 && found < 0; ++wanted)
        for (int k = 0; k < TitanoxPlatformCount; ++k)
            if (TitanoxPlatforms[k] && TitanoxPlatformState(k) == wanted) {
                found = k;
                break;
            }
    if (found >= 0) {
        const Angle a = TitanoxPlatformAngle(found);
        plan.landing = {kwGetSine(a) * 240.0f, TitanoxPlatformTop, kwGetCosine(a) * 240.0f};
    }
    const float dx = plan.landing.x - from.x, dz = plan.landing.z - from.z;
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    // The apex is measured from the higher end, so both the climb and the fall have a positive
    // height to cover.
    const float apex = std::max(plan.landing.y, from.y) + 0.3f * horizontal + 20.0f;
    // Without gravity the player would never come down: one frame up, one down.
    const float gg = std::fabs(g) > 1e-6f ? std::fabs(g) : 1.0f;
    // Time to cover a height h is sqrt(2h / g), cut to whole frames. Between equal heights 100
    // apart the climb is 50, and with gravity 0.08 sqrt(1250) gives 35 frames up and 35 down.
    const auto up = static_cast<std::int32_t>(std::sqrt(std::fabs(2.0f * (apex - from.y) / gg)));
    const auto down = static_cast<std::int32_t>(std::sqrt(std::fabs(2.0f * (apex - plan.landing.y) / gg)));
    plan.total = up + down;
    plan.apex = up;
    // A throw of no frames (the player already at the landing point) moves it nowhere.
    if (plan.total <= 0) {
        plan.velocity = {0.0f, 0.0f, 0.0f};
        return plan;
    }
    // The upward speed is the one gravity uses up in exactly the rising frames: 35 * 0.08 = 2.8.
    // The sideways speed stays constant over the whole flight.
    plan.velocity = {dx / static_cast<float>(plan.total), static_cast<float>(up) * gg,
                     dz / static_cast<float>(plan.total)};
    return plan;
}

// ---- Creation ----------------------------------------------------------------------------

Task* TitanoxBossCreate(const KwVector* position) {
    LandTable* colli = DataDllLookupLandTable("sTitanoxColiTbl_titanox");
    if (!colli) RuntimeDiagnostic("Titanox: the data library holds no \"sTitanoxColiTbl_titanox\".\n");
    Task* boss = TaskCreateWithWork(2, "BossTitanoxExec", BossTitanoxExec, TaskWithWork | TaskWithExtraWork);
    if (!boss) return nullptr;
    BossWork* bw = BossWorkAlloc(boss, 1);
    auto* w = bw ? static_cast<TitanoxWork*>(BossWorkAllocExtra(bw, sizeof(TitanoxWork))) : nullptr;
    if (!w) {
        TaskMarkFree(boss);
        return nullptr;
    }
    TitanoxBossTask = boss;
    TitanoxCurrentWork = w;
    // Set only after both globals name this boss, since the destructor clears them by comparing
    // against it.
    boss->destructor = TitanoxBossDestroy;
    TitanoxStairsCreate(boss);
    TitanoxHeadPiecesCreate(boss);
    TitanoxHands[0] = Child(boss, TitanoxRightHandExec, &TitanoxHandShape, 1, 4);
    TitanoxHands[1] = Child(boss, TitanoxLeftHandExec, &TitanoxHandShape, 1, 4);
    TitanoxHeadRingTask = Child(boss, TitanoxHeadRingExec, &TitanoxHeadRingShape, 1, 4);
    TitanoxWeakPointTask = Child(boss, TitanoxWeakPointExec, TitanoxWeakShapes, 2, 2);
    // One missing child gives up the whole boss, so later code can use the four pointers without
    // testing them.
    if (!TitanoxHands[0] || !TitanoxHands[1] || !TitanoxHeadRingTask || !TitanoxWeakPointTask) {
        TaskMarkFree(boss);
        return nullptr;
    }
    TitanoxWeakPointTask->destructor = EmptyFunc;
    // The body, its nodes and its motion.
    static const TitanoxBodyNames names = {"object_kihon2_titanox_titanox", "texlist_kihon2_titanox",
                                           "sTitanoxColiCorrespondenceTbl_titanox", "object_kihon2_titanox_head",
                                           "object_kihon2_titanox_rhand", "object_kihon2_titanox_lhand",
                                           "motion_kihon2_titanox"};
    TitanoxBodyFind(names, &FirstBody);
    TitanoxBossPlace(boss, bw, TitanoxMotionTable(FirstBody.motion), position);
    for (int i = 0; i < TitanoxBodyParts; ++i) {
        const KwObject* model = nullptr;
        // A missing or short land table leaves the model null, and that part is created without
        // land.
        if (colli && i < colli->entryCount && colli->entries) model = colli->entries[i].object;
        TitanoxLandPartCreate(boss, i, model, w);
    }
    boss->display = TitanoxBossDisplay;
    w->fight = 0;
    TitanoxCameraStart(boss);
    // The fight works on w->health; bw->health is a copy that TitanoxStatesStep refreshes each
    // frame. startHealth must match it here, or HitsTaken would not begin at 0.
    w->health = 5.0f;
    bw->health = 5.0f;
    w->startHealth = 5.0f;
    w->threshold = 2.0f;
    w->state = 0;
    // -1 means no request is waiting; 0 would already be a valid state.
    w->requestedState = -1;
    w->referenceHeight = w->smoothedHeight = 200.0f;
    bw->gauge = CreateBossPowerGuage(boss, &w->health);
    TitanoxTitleCreate(boss);
    return boss;
}

void TitanoxBossDestroy(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    if (w) {
        for (int i = 0; i < TitanoxBodyParts; ++i) {
            if (w->landSlots[i]) {
                // The node lies inside the slot, so it must leave the dynamic land before the slot
                // is freed. The part tasks are needed for this, so their pointers are cleared only
                // after the loop.
                DynamicLandRemove(TitanoxPartTasks[i], &w->landSlots[i]->node);
                LandObjectFree(w->landSlots[i]);
                w->landSlots[i] = nullptr;
            }
        }
    }
    // The boss point and fly-around cameras read the record: they go with it.
    if (!TaskLevelsFreeing) TitanoxCameraRelease();
    for (Task*& t : TitanoxPartTasks) t = nullptr;
    TitanoxWeakPointTask = TitanoxHeadRingTask = nullptr;
    TitanoxHands[0] = TitanoxHands[1] = nullptr;
    // The record w was allocated through the boss work, so nothing may read it after this call.
    BossWorkFree(boss);
    if (TitanoxBossTask == boss) {
        TitanoxBossTask = nullptr;
        TitanoxCurrentWork = nullptr;
    }
}

// ---- Per frame ---------------------------------------------------------------------------

void TitanoxBob(TitanoxWork* w) {
    if (w->state == 1) {
        if (TitanoxPlayerNear()) {
            const float limit =
                -300.0f - std::trunc((RestartCount * 1.5f + 12.0f - HitsTaken(w)) * -60.0f);
            // The shaking doubles for the last 300 frames before the near limit of
            // TitanoxAttackReady: with no restart and no hit the limit is -300 + 720 = 420 frames.
            // A step of 8192 makes one shake last 8 frames.
            const float amplitude = static_cast<float>(w->stateTimer) > limit ? 0.3f : 0.15f;
            w->verticalOffset = kwGetSine(static_cast<Angle>(static_cast<std::uint32_t>(w->stateTimer) * 8192u)) * amplitude;
        } else {
            w->verticalOffset = 0.0f;
        }
    } else if (w->state >= 2 && w->state <= 4) {
        if (w->bobCounter == 0) w->bobSpeed = 0.25f;
        // Nineteen calls of rest come before a hop. The speed then falls from 0.25 by 0.025 a
        // call, so the offset rises to about 1.375 and comes back to 0 after some 21 calls.
        if (w->bobCounter >= 19) {
            w->verticalOffset += w->bobSpeed;
            w->bobSpeed -= 0.025f;
            if (w->verticalOffset < 0.0f) {
                w->verticalOffset = 0.0f;
                w->bobCounter = 0;
                w->bobSpeed = 0.25f;
                // Returning before the increment leaves the counter at 0, so the next call begins
                // a full rest.
                return;
            }
        }
        ++w->bobCounter;
    } else {
        w->verticalOffset = 0.0f;
    }
}

// Counts frames in a row at or above the height limit; a single frame below it starts the count
// again.
void TitanoxHighPlayerCount(TitanoxWork* w) {
    if (PlayerHeight() >= HeightLimit(w)) ++w->highCount;
    else w->highCount = 0;
}

TitanoxWork* TitanoxStatesStep(Task* task, const TitanoxStateFunc* table) {
    TitanoxWork* w = TitanoxWorkOf(task);
    if (!w) {
        TaskMarkFree(task);
        return nullptr;
    }
    TitanoxCurrentWork = w;
    // Cleared for each step, so a state that wants the motion to stand still must set it again
    // every frame.
    w->motionHold = 0;
    TitanoxCameraStep(task);
    // A request made by a state function is taken up at the start of the next step. Timer and
    // sub-state are reset here, so the new state's first call sees both at 0.
    if (w->requestedState >= 0) {
        w->state = w->requestedState;
        w->requestedState = -1;
        w->subState = 0;
        w->stateTimer = 0;
    }
    // The table must hold 11 functions; a state outside 0 to 10 calls none, though the timers
    // still run.
    if (w->state >= 0 && w->state < 11) table[w->state](task);
    ++w->stateTimer;
    TitanoxBob(w);
    ++w->frameCounter;
    w->attackWait = TitanoxAttackWaitFor(w->health, RestartCount, w->fight);
    if (BossWork* b = BossWorkOf(task)) {
        b->health = w->health;
        if (!w->motionHold && b->motion) UpdateMotionCtrl(b->motion);
    }
    return w;
}

void BossTitanoxExec(Task* task) {
    TitanoxWork* w = TitanoxStatesStep(task, TitanoxStateTable);
    if (!w) return;
    if (w->cameraMode != 0)
        for (int part : {4, 7, 3, 6}) TitanoxBodyDebris(part, task);
    // Counted after the state function has run, so the states see the count of the frame before.
    TitanoxHighPlayerCount(w);
}

// ---- Display -----------------------------------------------------------------------------

bool TitanoxMatrixFinite(const KwMatrix& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

void TitanoxLandPartUpdate(Task* owner, MovableLandSlot* slot, KwMatrix* now, KwMatrix* last, float radius) {
    const KwMatrix* current = kwGetCurrentMatrix();
    if (!current || !now || !last) return;
    KwMatrix world;
    // The current matrix holds view and model together; the inverse view cancels the first part
    // and leaves the place in the world.
    kwMultiplyMatrix(&TitanoxInverseView, &world, current);
    if (!TitanoxMatrixFinite(world)) return;
    *last = *now;
    *now = world;
    // The matrices are stored before this test because the weak point reads part 1's matrix even
    // if that part has no land.
    if (!owner || !slot) return;
    Angle ax = 0, ay = 0, az = 0;
    MatrixToAnglesZYX(now, &ax, &ay, &az);
    const KwVector position = MatrixPosition(*now);
    // Saved before the new angles are written, since the rotation handed to the carried player is
    // the difference between the two.
    const std::int32_t previous[3] = {slot->node.angles[0], slot->node.angles[1], slot->node.angles[2]};
    slot->node.position = position;
    slot->node.angles[0] = ax;
    slot->node.angles[1] = ay;
    slot->node.angles[2] = az;
    if (!owner->work) return;
    if (PlayerInSphere(&position, radius + 15.0f) && PlayerTaskWorks[0]) {
        owner->work->flags |= 0x100u;
        CarryRecord* carry = CarryRecordFor(owner, 0);
        if (!carry) return;
        KwMatrix inverseLast;
        kwInvertMatrix(last, &inverseLast);
        const TaskVector& p = PlayerTaskWorks[0]->position;
        const KwVector player = {p.x, p.y, p.z};
        KwVector local, moved;
        // The player's point is taken into the part's previous frame and brought out through the
        // present one, so turning carries the player as well as sliding does: the further from the
        // pivot, the larger the displacement.
        kwTransformPoint(&inverseLast, &local, &player, 0);
        kwTransformPoint(now, &moved, &local, 0);
        carry->displacement = {moved.x - p.x, moved.y - p.y, moved.z - p.z};
        for (int i = 0; i < 3; ++i)
            carry->rotationDelta[i] = static_cast<Angle>(TitanoxSigned16(slot->node.angles[i] - previous[i]));
    } else {
        owner->work->flags &= static_cast<std::uint16_t>(~0x100u);
    }
}

void TitanoxNodeCallback(KwObject* node) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (!node || !w) return;
    for (int i = 0; i < TitanoxBodyParts; ++i) {
        if (node != FirstBody.parts[i]) continue;
        TitanoxLandPartUpdate(TitanoxPartTasks[i], w->landSlots[i], &TitanoxPartMatrix[i], &TitanoxPartMatrixLast[i],
                              TitanoxPartRadii[i]);
        // The stairs and the head pieces are updated right after parts 0 and 1, when those
        // matrices are fresh for this frame.
        if (i == 0) TitanoxStairsUpdate();
        if (i == 1) TitanoxHeadPiecesUpdate();
    }
    TitanoxPointsRecord(node, FirstBody, -35.0f);
}

void TitanoxPointsRecord(KwObject* node, const TitanoxBodyRecord& body, float headHeight) {
    const KwMatrix* current = kwGetCurrentMatrix();
    if (!current) return;
    KwMatrix world;
    kwMultiplyMatrix(&TitanoxInverseView, &world, current);
    // The offsets are applied in the node's own axes, so the points follow the limb as it turns;
    // the two hands mirror each other in x.
    if (node == body.head) {
        kwTranslateMatrix(&world, 0.0f, headHeight, 10.0f);
        TitanoxHeadPoint = MatrixPosition(world);
    } else if (node == body.rightHand) {
        kwTranslateMatrix(&world, 10.0f, -35.0f, 0.0f);
        TitanoxRightHandPoint = MatrixPosition(world);
    } else if (node == body.leftHand) {
        kwTranslateMatrix(&world, -10.0f, -35.0f, 0.0f);
        TitanoxLeftHandPoint = MatrixPosition(world);
    }
}

void TitanoxBodyFind(const TitanoxBodyNames& names, TitanoxBodyRecord* out) {
    *out = {};
    out->body = DataDllLookupObject(names.body);
    out->texList = DataDllLookupTexList(names.texList);
    KwObject* nodes[64] = {};
    int count = 0;
    TitanoxNodesByIndex(out->body, nodes, 64, count);
    const auto* table =
        static_cast<const std::int32_t*>(DataDllLookupAs(names.table, DataKind::Words32, TitanoxBodyParts));
    for (int i = 0; i < TitanoxBodyParts; ++i) {
        const std::int32_t n = table ? table[i] : -1;
        // An index outside the collected nodes, of which there are at most 64, becomes null. The
        // node callback never matches a null part, so it simply gets no updates.
        out->parts[i] = n >= 0 && n < count ? nodes[n] : nullptr;
    }
    // A library whose head and hand nodes are not those of the body's tree
    // takes them from the body parts that carry them (1, 3 and 6).
    out->head = DataDllLookupObject(names.head);
    out->rightHand = DataDllLookupObject(names.rightHand);
    out->leftHand = DataDllLookupObject(names.leftHand);
    if (!out->head) out->head = out->parts[1];
    if (!out->rightHand) out->rightHand = out->parts[3];
    if (!out->leftHand) out->leftHand = out->parts[6];
    out->motion = DataDllLookupMotion(names.motion, static_cast<std::uint32_t>(count > 0 ? count : 1));
}

void TitanoxBossPlace(Task* boss, BossWork* bw, const MotionTableRow* rows, const KwVector* position) {
    InitMotionCtrl(bw->motion, rows, TitanoxMotionRowCount);
    SetMotionCtrlRow(bw->motion, 0);
    boss->work->position = {position->x, position->y, position->z};
    boss->work->rotation[1] = 0;
    boss->work->scale = {1.0f, 1.0f, 1.0f};
    // At 210 from the centre and height 200 the player starts neither near nor low, by the limits
    // of 165 and 160.
    PlayerSetPosition(0, 0.0f, 200.0f, 210.0f);
}

void TitanoxBodyDraw(Task* task, TitanoxWork* w, MotionCtrl* motion, const TitanoxBodyRecord& body, KwNodeHook hook) {
    kwPushMatrixStack();
    // A view without an inverse (or with non-finite values) keeps the last
    // inverse: the body parts must never take a non-finite place.
    if (const KwMatrix* view = kwGetCurrentMatrix()) {
        // Taken before the translations below, while the current matrix is still the view alone;
        // later it would also cancel the boss's own place.
        KwMatrix inverse;
        if (kwInvertMatrix(view, &inverse) && TitanoxMatrixFinite(inverse)) TitanoxInverseView = inverse;
    }
    // The previous hook is put back after the body, so models drawn later do not run this one.
    const KwNodeHook saved = kwNodeHook;
    kwSetNodeHook(hook);
    const TaskVector& p = task->work->position;
    kwTranslateCurrentMatrixByVector(reinterpret_cast<const KwVector*>(&p));
    if (w->verticalOffset != 0.0f) {
        const KwVector up = {0.0f, w->verticalOffset, 0.0f};
        kwTranslateCurrentMatrixByVector(&up);
    }
    if (w->facing) kwRotateMatrixYOrCurrent(static_cast<Angle>(w->facing), nullptr);
    if (body.texList) kwSetTextureList(body.texList);
    if (body.body) DrawMotionCtrl(motion, body.body);
    kwSetNodeHook(saved);
    kwPopMatrixStack();
}

void TitanoxBossDisplay(Task* task) {
    TitanoxWork* w = TitanoxWorkOf(task);
    MotionCtrl* motion = MotionOf(task);
    if (!w || !motion || !task->work) return;
    // The node callback receives only a node, so it finds its record through this global.
    TitanoxCurrentWork = w;
    TitanoxBodyDraw(task, w, motion, FirstBody, TitanoxNodeCallback);
}

// ---- Children ----------------------------------------------------------------------------

namespace {

void TitanoxHandExec(Task* task, int hand) {
    TaskWork* work = task->work;
    const MotionCtrl* m = MotionOf(TitanoxBossTask);
    if (!work || !work->collision || !m) return;
    const KwVector& point = hand ? TitanoxLeftHandPoint : TitanoxRightHandPoint;
    work->position = {point.x, point.y, point.z};
    CollisionShape& shape = work->collision->shapes[0];
    // On a strike row the shape's second size is 30 and its flags 0x400; on other rows it shrinks
    // to 10 and gains bit 0x10. The radius is recalculated after these changes and before the
    // shape is registered.
    const bool strike = hand ? RowIn(m->currentRow, LeftStrikeRows, 9) : RowIn(m->currentRow, RightStrikeRows, 9);
    shape.a = 45.0f;
    shape.b = strike ? 30.0f : 10.0f;
    shape.flags = strike ? 0x400u : 0x410u;
    ColliCalcRadius(task);
    ColliRegister(task);
}

void TitanoxHeadRingExec(Task* task) {
    TaskWork* work = task->work;
    const MotionCtrl* m = MotionOf(TitanoxBossTask);
    if (!work || !m) return;
    work->position = {TitanoxHeadPoint.x, TitanoxHeadPoint.y, TitanoxHeadPoint.z};
    // The ring follows the head every frame but is registered only in these rows, each the one
    // after a row in which both hands strike.
    if (m->currentRow == 34 || m->currentRow == 38 || m->currentRow == 42) {
        if (work->collision) work->collision->shapes[0].a = 45.0f;
        ColliRegister(task);
    }
}

void TitanoxWeakPointExec(Task* task) {
    TitanoxWork* w = TitanoxCurrentWork;
    TaskWork* work = task->work;
    if (!w || !work) return;
    KwMatrix m = TitanoxPartMatrix[1];
    // The offset is applied in part 1's axes, so the weak point leans and turns with that part.
    kwTranslateMatrix(&m, 0.0f, 105.0f, 10.0f);
    w->weakPoint = MatrixPosition(m);
    work->position = {w->weakPoint.x, w->weakPoint.y, w->weakPoint.z};
    if (work->collision) work->collision->flags |= ColliRecTarget;
    TaskWork* p1 = PlayerTaskWorks[0];
    CharacterWork* cw = PlayerCharacterWorks[0];
    // A missing or non-positive weight falls back to 0.08, so the throw is planned and flown with
    // a positive gravity.
    const float g = cw && cw->physics.weight > 0.0f ? cw->physics.weight : 0.08f;
    if (!w->hitActive) {
        if (work->collision && (work->collision->flags & ColliRecDamaged) && ColliFindPlayerHit(task) && p1) {
            PlayerForceAction(0, 15, 0);
            work->flags &= static_cast<std::uint16_t>(~4u);
            const TitanoxThrowPlan plan =
                TitanoxPlanThrowFrom({p1->position.x, p1->position.y, p1->position.z}, g);
            w->hitTotal = plan.total;
            w->hitApex = plan.apex;
            w->hitCounter = 0;
            w->throwVelocity = plan.velocity;
            // The start is kept because the flight computes its place from it each frame instead
            // of adding up steps.
            w->throwStart = {p1->position.x, p1->position.y, p1->position.z};
            p1->rotation[1] = TitanoxHeadingOf(plan.landing.x - p1->position.x, plan.landing.z - p1->position.z);
            PlayerLaunch(0, plan.velocity.x, plan.velocity.y, plan.velocity.z);
            VibRequest(0, 4, 0, 15);
            w->health -= 1.0f;
            w->hitActive = 1;
            w->hitSecond = 0;
            // Control stays off until the frame counter reaches hitTotal, where it is given back.
            PlayerControl[0] = 0;
            const KwVector at = {p1->position.x, p1->position.y, p1->position.z};
            ExplosionCreate(&at, 0);
            TitanoxSound(task, 0, 125);
        }
        SeRequestTimed(12, task, 1, 75, 10);
        // Registered only while no throw is running, so a throw cannot be joined by a second hit.
        ColliRegister(task);
        return;
    }
    if (w->hitCounter == w->hitApex) PlayerForceAction(0, 15, 0);
    const float t = static_cast<float>(w->hitCounter);
    // Gravity is taken off by frame number: with 2.8 and 0.08 the rise ends at frame 35, the
    // planned apex.
    const KwVector v = {w->throwVelocity.x, w->throwVelocity.y - g * t, w->throwVelocity.z};
    if (w->hitCounter < w->hitApex) PlayerLaunch(0, v.x, v.y, v.z);
    else PlayerSetVelocity(0, v.x, v.y, v.z);
    if (p1) {
        // Using t + 1 brings the last frame exactly to the landing point: in a throw of 70 frames,
        // counter 69 gives 70 full steps.
        p1->position.x = w->throwStart.x + w->throwVelocity.x * (t + 1.0f);
        p1->position.z = w->throwStart.z + w->throwVelocity.z * (t + 1.0f);
    }
    // Cleared throughout the throw, so an old damage mark does not count as a new hit when it
    // ends.
    if (work->collision) work->collision->flags &= static_cast<std::uint16_t>(~ColliRecDamaged);
    ++w->hitCounter;
    // A plan of 0 frames also ends here after one pass, since the counter is already 1.
    if (w->hitCounter >= w->hitTotal) {
        w->hitActive = 0;
        PlayerControl[0] = 1;
    }
}

} // namespace
