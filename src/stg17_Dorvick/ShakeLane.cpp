// Shaking lanes: the wave, the shared controller table, the controllers and
// the lanes (object file o_dv_shakelane).
#include "src/stg17_Dorvick/ShakeLane.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

// Runs a shaking road section: a controller task senses players and keeps a shake clock, and lane
// tasks act on that clock. SCOL puts the controller in a slot table, and a lane looks its
// controller up there on each update, so a lane without one stays solid but still. Lanes that want
// shaking set the controller's user word; the controller's next run turns it into clock time,
// camera offset and rumble, then clears it. ShakeLaneStep moves a lane through its modes, and
// ShakeLaneExec then copies the result to the land node and collision shapes. The wave tables feed
// CalcWaveSum, which shapes both the camera shake and the lanes' bob.
const WaveRow ShakeWaveCameraX[WaveRowCount] = {{11261, 0.4f}, {2048, 0.19f}, {408, 0.3f}, {105, 0.2f}};
const WaveRow ShakeWaveCameraY[WaveRowCount] = {{11261, 0.3f}, {3728, 0.19f}, {485, 0.3f}, {137, 0.2f}};
const WaveRow ShakeWaveCameraZ[WaveRowCount] = {{4674, 0.31f}, {3728, 0.3f}, {306, 0.3f}, {121, 0.1f}};
const WaveRow ShakeWaveLaneBob[WaveRowCount] = {{11261, 0.2f}, {3712, 0.19f}, {526, 0.3f}, {137, 0.2f}};

Task** ShakeColliderTable = nullptr;
const ShakeLaneLooks* ShakeLaneLookSet = nullptr;

namespace {
// Gives slots 0 to 16: a rotation x with low byte 37 names slot 3.
int DorvickSlotOf(std::int32_t rotationX) { return ShakeSlotOf(rotationX); }
} // namespace

// The landing sounds are given as the mode values themselves, 4 for fading and 5 for resting, so
// renumbering ShakeLaneMode would also change which sounds play.
const ShakeLaneRules ShakeLaneRulesDorvick = {"o_dv_shakelane", &ShakeColliderTable, ShakeColliderSlots, DorvickSlotOf,
                                              false, ShakeLaneSeRumble, true, LaneFading, LaneResting, ShakeLaneSeSwing};
const ShakeLaneRules* ShakeLaneRuleSet = nullptr;

const ShakeLaneRules& ShakeLaneRulesNow() { return ShakeLaneRuleSet ? *ShakeLaneRuleSet : ShakeLaneRulesDorvick; }

namespace {
constexpr float LaneRangeDefault = 168100.0f;
// 65536 angle units to 360 degrees.
constexpr float LaneDegToAngle = 182.04444f;
constexpr float LaneDeckRadius = 75.07f;

// Rumble owners: five keys of their own, so they never match a task's sounds.
const char RumbleKeys[5] = {};
// Picks the next of the five key addresses for each rumble. RumbleKeys serves by address alone;
// its contents are not read.
std::uint32_t RumbleCounter = 0;

float LaneRand() { return static_cast<float>(GameRand()) / 32768.0f; }

KwVector LaneAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

const CollisionShape LaneShapes[2] = {
    {0, ColliFormBox, 0x77, 0xE2, 0x400, {0.0f, -15.0f, 0.0f}, 48.0f, 10.0f, 48.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0x00, 0x000, {0.0f, -13.0f, 0.0f}, 48.0f, 10.0f, 48.0f, 0, 0, 0, 0},
};

// Wipes the displacement left from the previous update. Without this a lane that has stopped
// moving would keep handing players its last step.
void ClearCarry(Task* task) {
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (int p = 0; p < 2; ++p)
            if (PlayerTaskWorks[p]) carry->player[p] = {};
}

void CarryY(Task* task, float dy) {
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (int p = 0; p < 2; ++p)
            if (PlayerTaskWorks[p]) carry->player[p].displacement.y = dy;
}

// The same task word has two uses: state bits on a lane, and the "a lane is shaking" report on a
// controller.
std::intptr_t& LaneBits(Task* task) { return task->userData.word; }

// The lane's frame: its position, heading, SLANE2's tilt, then the swing.
KwMatrix LaneFrame(const TaskWork* w, const LaneWork* l, float y) {
    // The order matters: the swing is applied in the lane's own turned and tilted frame, about z
    // for kind 3 and about x for the other kinds. LaneDrawBegin repeats this order, so a change
    // here must be made there too, or bursts would leave the drawn deck.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(l->heading));
    if (l->tilt) kwRotateMatrixX(&m, static_cast<Angle>(l->tilt));
    if (l->kind == 3) kwRotateMatrixZ(&m, static_cast<Angle>(l->swing));
    else kwRotateMatrixX(&m, static_cast<Angle>(l->swing));
    return m;
}

void LaneBurst(const TaskWork* w, const LaneWork* l, int marker) {
    const KwObject* node = ShakeLaneMarker(marker);
    // A number past the end of the marker chain gives null and simply makes no burst.
    if (!node) return;
    const KwMatrix m = LaneFrame(w, l, w->position.y);
    KwVector at;
    // Marker positions are in the lane's own space, so they go through its frame to reach the
    // world.
    kwTransformPoint(&m, &at, &node->position, 0);
    const KwVector v = {0.0f, 0.1f, 0.0f};
    BombPtclCreateDepth(&at, &v, 2.0f + 2.0f * LaneRand(), 8.5f);
}

// Players turned with the swing about the lane's pivot.
void CarrySwing(Task* task, const TaskWork* w, const LaneWork* l, std::int32_t change) {
    CarryRecords* carry = CarryRecordsOf(task);
    if (!carry || change == 0) return;
    // Builds a turn about the pivot in world space: move the pivot to the origin, undo the
    // heading, turn by the change in swing, restore the heading and move back. Calls are written
    // in the reverse of the order in which a point meets them. Only this update's change is used,
    // since players have already been carried through the earlier swing.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(l->heading));
    if (l->kind == 3) kwRotateMatrixZ(&m, static_cast<Angle>(change));
    else kwRotateMatrixX(&m, static_cast<Angle>(change));
    kwRotateMatrixY(&m, static_cast<Angle>(-l->heading));
    kwTranslateMatrix(&m, -w->position.x, -w->position.y, -w->position.z);
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const KwVector now = {pw->position.x, pw->position.y, pw->position.z};
        KwVector moved;
        kwTransformPoint(&m, &moved, &now, 0);
        carry->player[p].displacement = {moved.x - now.x, moved.y - now.y, moved.z - now.z};
    }
}

void LaneLand(Task* task, TaskWork* w, LaneWork* l, Task* controller) {
    const ShakeLaneRules& rules = ShakeLaneRulesNow();
    // The sign of the remaining fall decides the lane's fate, so this has to run before the caller
    // reduces depth to 0.
    w->mode = l->depth > 0.0f ? LaneResting : LaneFading;
    if (!l->second) {
        SeRequest(w->mode == LaneResting ? rules.seLandRest : rules.seLandFade, nullptr, 0, 0);
        if (const int p = ShakeVibPlayer(controller->work); p >= 0) VibRequest(p, 15, 0, 5);
    }
    // Marks the placement as fallen; LaneSetup reads this when the object is placed again and
    // starts the lane at the bottom.
    if (task->setStatus) task->setStatus->state = 1;
    const KwVector at = LaneAt(w);
    const Angle angles[3] = {0, static_cast<Angle>(l->heading), 0};
    DustPtclBoxRing(&at, 55.0f, 50.0f, angles, 5.0f, 0.11f, 0.3f);
}

} // namespace

float CalcWaveSum(std::int32_t angle, const WaveRow* table) {
    const std::uint32_t a = static_cast<std::uint32_t>(angle) & 0xFFFFu;
    float sum = 0.0f;
    for (int i = 0; i < WaveRowCount; ++i) {
        // Unsigned arithmetic keeps the wrap well defined. With multiplier 2048, angle 8 gives
        // 16384, a quarter turn and full amplitude, and the row repeats every 32 counts.
        const std::uint32_t product = static_cast<std::uint32_t>(table[i].multiplier) * a;
        sum += kwGetSine(static_cast<Angle>(product & 0xFFFFu)) * table[i].amplitude;
    }
    return sum;
}

// ---- Controllers ------------------------------------------------------------------------------

void ShakeColliderRegister(Task* task, int slot) {
    const ShakeLaneRules& rules = ShakeLaneRulesNow();
    Task**& table = *rules.table;
    if (!task || slot < 0 || slot >= rules.slots) return;
    if (!table) {
        // The first controller to register creates the table. Register and unregister both go
        // through the rules in force, so these must not change while controllers are alive.
        table = static_cast<Task**>(MemCalloc(static_cast<std::size_t>(rules.slots), sizeof(Task*), rules.source, 1));
        if (!table) return;
    }
    if (!table[slot]) table[slot] = task;
}

void ShakeColliderUnregister(Task* task) {
    const ShakeLaneRules& rules = ShakeLaneRulesNow();
    Task**& table = *rules.table;
    if (!table) return;
    bool empty = true;
    // The loop has to visit every slot even after finding the task, because it also decides
    // whether the table is empty and can be freed.
    for (int i = 0; i < rules.slots; ++i) {
        if (table[i] == task) table[i] = nullptr;
        if (table[i]) empty = false;
    }
    if (empty) {
        MemFree(table, rules.source, 2);
        table = nullptr;
    }
}

Task* ShakeColliderAt(int slot) {
    const ShakeLaneRules& rules = ShakeLaneRulesNow();
    Task** table = *rules.table;
    if (!table || slot < 0 || slot >= rules.slots) return nullptr;
    return table[slot];
}

Task* ShakeColliderOf(std::int32_t rotationX) { return ShakeColliderAt(ShakeLaneRulesNow().slotOf(rotationX)); }

int ShakeVibPlayer(const TaskWork* controller) {
    if (!controller || !controller->subMode) return -1;
    // With player sub-modes, 1 maps to player index 0 and any higher value to index 1; otherwise
    // index 0 gets the vibration.
    return ShakeLaneRulesNow().subModeIsPlayer ? (controller->subMode - 1 != 0 ? 1 : 0) : 0;
}

void SCOL(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = ShakeColliderExec;
    task->display = EmptyFunc;
    task->destructor = ShakeColliderDestructor;
    // If the slot is already taken the controller still runs its own update, but no lane can find
    // it through the table.
    ShakeColliderRegister(task, ShakeLaneRulesNow().slotOf(task->work->rotation[0]));
}

void ShakeColliderDestructor(Task* task) { ShakeColliderUnregister(task); }

// A single report sets id to 60, so that call returns 1.0, the next 59/60, and so on down to 1/60.
// The timer climbs by one in each of those calls and returns to 0 on the first inactive call after
// id runs out. Steady reports hold the factor at 1.0 while the timer keeps counting, which lets
// lanes use it as a clock.
float ShakeClockStep(TaskWork* w, bool active) {
    if (active) w->id = 60;
    else if (w->id == 0) w->timer = 0;
    if (w->id == 0) return 0.0f;
    const float f = static_cast<float>(w->id) / 60.0f;
    ++w->timer;
    --w->id;
    return f;
}

void ShakeColliderExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (GameFreeze) return;
    TaskWork* w = task->work;
    const ShakeLaneRules& rules = ShakeLaneRulesNow();
    const KwVector at = LaneAt(w);
    // Scale x is the sphere's radius, widened by 10.
    const float reach = w->scale.x + 10.0f;
    int inside = 0;  // the last player found inside + 1
    for (int p = 0; p < 2; ++p) {
        // Measured from the body shape's centre, as PlayerInSphere does.
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw || !pw->collision || !pw->collision->shapes || pw->collision->shapeCount == 0) continue;
        KwVector c;
        ColliShapeWorldPos(pw, &pw->collision->shapes[0], &c);
        const float dx = c.x - at.x, dy = c.y - at.y, dz = c.z - at.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) - reach < 0.0f) inside = p + 1;
    }
    if (inside) {
        w->mode = 1;
        w->subMode = static_cast<std::uint8_t>(rules.subModeIsPlayer ? inside : 1);
    } else {
        // Only mode follows the player out; subMode keeps its last value, so vibrations still have
        // a target after the player has left.
        w->mode = 0;
    }
    const bool active = task->userData.word != 0;
    // Has to come before ShakeClockStep, which sets id: an id of 0 here means a new shake is
    // starting, so the pad is asked once per shake.
    if (active && w->id == 0)
        if (const int p = ShakeVibPlayer(w); p >= 0) VibRequest(p, 15, 60, 3);
    // Read before the step, which may zero the timer. On the call that ends a shake, phase is
    // still nonzero while f is 0, and that pair is what triggers the single camera reset below.
    const std::uint16_t phase = w->timer;
    const float f = ShakeClockStep(w, active);
    if (f > 0.0f) {
        // The wave drives the camera directly unless a shake the camera runs
        // itself (a quake) is under way.
        CameraBlock& camera = CameraBlocks[0];
        if (camera.shakeMode == 0)
            camera.shakeOffset = {CalcWaveSum(phase, ShakeWaveCameraX) * f, CalcWaveSum(phase, ShakeWaveCameraY) * f,
                                  CalcWaveSum(phase, ShakeWaveCameraZ) * f};
        // Passes for raw draws up to 2621, since 2621 / 32768 is just under 0.08.
        if (LaneRand() < 0.08f) {
            // These results are dropped, but the draws advance the shared random sequence;
            // removing them would change the numbers later callers get.
            GameRand();
            GameRand();
            GameRand();
            SeRequest(rules.seRumble, rules.rumbleOwnerKeys ? &RumbleKeys[RumbleCounter++ % 5] : nullptr, 0, 0);
        }
    } else if (phase != 0 && CameraBlocks[0].shakeMode == 0) {
        // The shake has just died out: the camera comes back to rest.
        CameraBlocks[0].shakeOffset = {0.0f, 0.0f, 0.0f};
    }
    // Lanes must report again before the next run, or the clock starts to run down.
    task->userData.word = 0;
}

// ---- Lanes ------------------------------------------------------------------------------------

LaneWork* LaneWorkOf(Task* task) { return task ? reinterpret_cast<LaneWork*>(task->velocityWork) : nullptr; }

const KwObject* ShakeLaneMarker(int number) {
    const ShakeLaneLooks* looks = ShakeLaneLookSet;
    const KwObject* node = looks && looks->markers ? looks->markers->child : nullptr;
    // Number 0 is the first child, and each further number is one sibling along.
    for (int i = 0; node && i < number; ++i) node = node->sibling;
    return node;
}

int ShakeLaneBurstMarker(int count) {
    // Count 57 gives marker 1, 59 gives 2 and 77 gives 11. Even counts give none, so bursts come
    // on every second count.
    return (count & 1) && count > 55 && count < 78 ? (count - 55) / 2 : -1;
}

bool LaneLit(int mode, std::uint32_t bits) {
    if (mode >= LaneFalling && mode <= LaneResting) return true;
    // Shaking and swinging lanes show the lit look only once their bit is set. Rocking is left out
    // on purpose of the mode list: there the same bit tracks the easing back.
    if (mode == LaneShaking || mode == LaneSwinging) return (bits & LaneBitLit) != 0;
    return false;
}

namespace {

void LaneSetup(Task* task, bool second) {
    if (ObjectRangeCheckDefault(task)) return;
    const ShakeLaneLooks* looks = ShakeLaneLookSet;
    if (!looks || !looks->deck || !looks->deckTurned) {
        // Without looks the task frees itself on its next update.
        task->exec = TaskFree;
        return;
    }
    auto* l = static_cast<LaneWork*>(MemCalloc(1, sizeof(LaneWork), ShakeLaneRulesNow().source, 3));
    if (!l) return;  // the init runs again next update
    task->velocityWork = reinterpret_cast<VelocityWork*>(l);
    TaskWork* w = task->work;
    task->exec = ShakeLaneExec;
    task->display = ShakeLaneDisplay;
    task->displaySorted = ShakeLaneFadeDisplay;
    task->destructor = ShakeLaneDestructor;
    l->second = second ? 1 : 0;
    l->kind = second ? Lane2KindOf(w->rotation[0]) : LaneKindOf(w->rotation[2]);
    l->tilt = second ? static_cast<std::int16_t>(w->rotation[2]) : 0;
    // Kind 3 uses the deck model turned a quarter, so its heading is turned back a quarter
    // (0x4000) to match.
    l->heading = w->rotation[1] - (l->kind == 3 ? 0x4000 : 0);
    l->depth = w->scale.y;
    l->startY = w->position.y;
    l->alpha = 1.0f;
    // A private copy, because the land system keeps a pointer to this node while the lane moves
    // it. The links are cut below so that the copy stands alone.
    l->node = l->kind == 3 ? *looks->deckTurned : *looks->deck;
    l->node.flags &= ~0x3u;
    l->node.position = LaneAt(w);
    l->node.angles[0] = l->tilt;
    l->node.angles[1] = l->heading;
    l->node.angles[2] = 0;
    l->node.child = l->node.sibling = nullptr;
    const float radius = LaneDeckRadius + 15.0f;
    DynamicLandAdd(0x08000001u | LandSizeClass(radius, LandSizeWide), &l->node, task);
    if (ColliInit(task, LaneShapes, 2, 4) && w->collision)
        for (int i = 0; i < w->collision->shapeCount; ++i) w->collision->shapes[i].flags |= 0x10u;
    // The lane fell on an earlier visit: start it at the bottom with no fall left. The mode is
    // picked first, while depth still has its sign.
    if (task->setStatus && task->setStatus->state) {
        w->mode = l->depth > 0.0f ? LaneResting : LaneFading;
        w->position.y -= std::fabs(l->depth);
        l->depth = 0.0f;
        l->node.position.y = w->position.y;
    }
}

} // namespace

void SLANE(Task* task) { LaneSetup(task, false); }
void SLANE2(Task* task) { LaneSetup(task, true); }

void ShakeLaneDestructor(Task* task) {
    if (LaneWork* l = LaneWorkOf(task)) {
        // The land entry points into this work block, so it must be removed before the block is
        // freed.
        if (l->node.model) DynamicLandRemove(task, &l->node);
        MemFree(l, ShakeLaneRulesNow().source, 4);
        task->velocityWork = nullptr;
    }
}

void ShakeLaneStep(Task* task, Task* controller) {
    TaskWork* w = task->work;
    LaneWork* l = LaneWorkOf(task);
    TaskWork* cw = controller->work;
    std::intptr_t& bits = LaneBits(task);
    const std::int32_t c = cw->timer;
    // Kept from before the switch so that the carry below gets only this step's change.
    const std::int32_t oldSwing = l->swing;
    switch (w->mode) {
    case LaneIdle:
        if (cw->mode == 1) {
            const float dx = w->position.x - cw->position.x, dy = w->position.y - cw->position.y,
                        dz = w->position.z - cw->position.z;
            // One count of phase for each 10 units from the controller, 25 at a distance of 250,
            // so lanes at different distances bob out of step.
            l->wavePhase = static_cast<std::uint16_t>(static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy + dz * dz) / 10.0f));
            if (l->kind == 0 || l->kind == 1 || l->kind == 4) w->mode = LaneShaking;
            else if (l->kind == 2) w->mode = LaneSwinging;
            else if (l->kind == 3) w->mode = LaneRocking;
        }
        break;
    case LaneShaking:
        controller->userData.word = 1;
        // A lane that starts shaking when the shared clock is already at 120 or beyond falls on
        // its next step, with no bursts.
        if (c >= 120) {
            w->mode = LaneFalling;
        } else {
            if (c == 70) bits |= LaneBitLit;
            if (const int marker = ShakeLaneBurstMarker(c); marker > 0) LaneBurst(w, l, marker);
        }
        break;
    case LaneFalling: {
        controller->userData.word = 1;
        const float d = std::fabs(l->depth);
        float step = l->fallSpeed;
        // The next step would pass the landing height, so it is cut to exactly what remains.
        if (l->fallSpeed < -d) {
            step = -d;
            LaneLand(task, w, l, controller);
        }
        // The landing step puts the lane exactly its fall below its start.
        w->position.y = w->mode == LaneFalling ? w->position.y + step : l->startY - std::fabs(w->scale.y);
        l->depth = l->depth > 0.0f ? std::max(0.0f, l->depth - std::fabs(step)) : std::min(0.0f, l->depth + std::fabs(step));
        CarryY(task, step);
        // The speed starts at 0, then becomes -0.0693 and about -0.138, and tends toward -6.93 a
        // frame.
        l->fallSpeed = (l->fallSpeed - 0.07f) * 0.99f;
        break;
    }
    case LaneSettled:
    case LaneResting:
        break;
    case LaneFading:
        // A full fade takes about 70 updates.
        l->alpha -= 1.0f / 70.0f;
        if (l->alpha < 0.0f) {
            l->alpha = 0.0f;
            ObjectDeletePermanent(task);
        }
        break;
    case LaneSwinging:
        if (!l->second && ShakeLaneRulesNow().seSwing >= 0) SeRequestTimed(ShakeLaneRulesNow().seSwing, w, 0, 0, 30);
        // The lane asks for shaking only until it first hits its stop; after that the clock runs
        // on by itself for its remaining counts.
        if (!(bits & LaneBitLit)) controller->userData.word = 1;
        if (c > 150) w->mode = LaneSettled;
        l->swingDegrees += l->swingSpeed;
        l->swingSpeed = l->swingSpeed * 0.998f + 0.035f;
        if (l->swingDegrees > 15.0f) {
            // At the 15 degree stop the lane bounces back with 60% of its speed, so an impact at
            // 1.0 degree a frame returns at 0.6. The steady 0.035 gain then pulls it down again.
            l->swingSpeed = -l->swingSpeed * 0.6f;
            l->swingDegrees = 15.0f;
            bits |= LaneBitLit;
        }
        break;
    case LaneRocking:
        controller->userData.word = 1;
        // In this mode the lit bit means "done bouncing, easing back", and LaneBitBack selects the
        // side being swung to.
        if (!(bits & LaneBitLit)) {
            const float s = (bits & LaneBitBack) ? -1.0f : 1.0f;
            l->swingDegrees += s * l->swingSpeed;
            l->swingSpeed = l->swingSpeed * 0.998f + 0.08f;
            if (l->swingDegrees * s > 30.0f) {
                l->swingSpeed = -l->swingSpeed * 0.6f;
                l->swingDegrees = s * 30.0f;
                // The bounce has already cut the speed to 60%, so the bouncing ends after an
                // impact slower than 0.5 degrees a frame.
                if (std::fabs(l->swingSpeed) < 0.3f) bits |= LaneBitLit;
            }
        } else {
            // From 30 degrees this takes 22 updates to get below 10.
            l->swingDegrees *= 0.95f;
            if (std::fabs(l->swingDegrees) < 10.0f) {
                if (cw->mode != 1) {
                    // The bits and angle are left as they are, so when a player returns the first
                    // rocking step comes straight back here and starts toward the other side.
                    w->mode = LaneIdle;
                } else {
                    bits ^= LaneBitBack;
                    bits &= ~LaneBitLit;
                    l->swingSpeed = 0.0f;
                }
            }
        }
        break;
    default:
        break;
    }
    if (w->mode == LaneSwinging || w->mode == LaneRocking) {
        // 15 degrees becomes 2730 units. Bit 8 of rotation x, just above the byte that names the
        // slot, mirrors the swing.
        std::int32_t a = static_cast<std::int32_t>(l->swingDegrees * LaneDegToAngle);
        if (w->rotation[0] & 0x100) a = -a;
        l->swing = a;
        CarrySwing(task, w, l, l->swing - oldSwing);
    }
    // Tail: the node follows, the bob rides the controller's wave.
    if (cw->id > 50) l->shake = 30;
    // The count is refilled while the controller's id is above 50, so the bob holds full strength
    // during the shake and then fades over 30 updates. The row amplitudes add up to 0.89, which
    // bounds the bob at 2.67 units.
    if (l->shake) {
        const float before = l->bob;
        l->bob = CalcWaveSum(static_cast<std::int32_t>(c + l->wavePhase), ShakeWaveLaneBob) * 3.0f *
                 (static_cast<float>(l->shake) / 30.0f);
        // Players get the change in bob, not the bob itself, because displacement is a movement
        // per update.
        CarryY(task, l->bob - before);
        --l->shake;
    } else {
        l->bob *= 0.99f;
    }
}

void ShakeLaneExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LaneWork* l = LaneWorkOf(task);
    TaskWork* w = task->work;
    if (!l) return;
    Task* controller = ShakeColliderOf(w->rotation[0]);
    // Without a controller no mode step runs, but the node and collision below are still kept up
    // to date.
    if (controller && controller->work) {
        ClearCarry(task);
        ShakeLaneStep(task, controller);
        if (task->exec != ShakeLaneExec) return;  // ended for good
    }
    l->node.angles[0] = l->swing + l->tilt;
    l->node.angles[1] = l->heading;
    if (l->kind == 3) {
        l->node.angles[0] = l->tilt;
        l->node.angles[2] = l->swing;
    }
    // Bob is added here and when drawing, never to the work position, so it cannot build up in the
    // fall.
    l->node.position = {w->position.x, w->position.y + l->bob, w->position.z};
    if (CollisionRecord* rec = w->collision) {
        const bool falling = w->mode == LaneFalling;
        for (int i = 0; i < rec->shapeCount; ++i) {
            if (falling) rec->shapes[i].flags &= ~0x10u;
            else rec->shapes[i].flags |= 0x10u;
        }
        if (falling && rec->shapeCount > 1) {
            // Shape 1 waits at the landing height while the lane drops toward it. With 40 to fall
            // from y 100 its centre is at 100 - 13 - 40 = 47; after falling 30 it is 70 - 13 - 10,
            // still 47. The radius is recalculated because the centre moved within the lane.
            rec->shapes[1].centre.y = -13.0f - std::fabs(l->depth);
            ColliCalcRadius(task);
        }
    }
    ColliRegister(task);
}

namespace {

// Leaves a matrix pushed; the caller must pop it. Both display functions therefore do all their
// early returns before calling this.
void LaneDrawBegin(const Task* task, const LaneWork* l) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + l->bob, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(l->heading));
    if (l->tilt) kwRotateMatrixX(m, static_cast<Angle>(l->tilt));
    if (l->kind == 3) kwRotateMatrixZ(m, static_cast<Angle>(l->swing));
    else kwRotateMatrixX(m, static_cast<Angle>(l->swing));
}

const ShakeLaneLook* LaneLook(Task* task) {
    const ShakeLaneLooks* looks = ShakeLaneLookSet;
    if (!looks) return nullptr;
    return LaneLit(task->work->mode, static_cast<std::uint32_t>(LaneBits(task))) ? &looks->lit : &looks->plain;
}

} // namespace

void ShakeLaneDisplay(Task* task) {
    const LaneWork* l = LaneWorkOf(task);
    // The exact comparison works because alpha is set to 1.0 and changes only in the fading mode.
    // The fade display tests the opposite, so a lane is drawn by one of the two, not both.
    const ShakeLaneLook* look = l && l->alpha == 1.0f ? LaneLook(task) : nullptr;
    if (!look || !look->opaque) return;
    LaneDrawBegin(task, l);
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(look->texList);
    EpDrawModel(look->opaque);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void ShakeLaneFadeDisplay(Task* task) {
    const LaneWork* l = LaneWorkOf(task);
    const ShakeLaneLook* look = l && l->alpha != 1.0f ? LaneLook(task) : nullptr;
    if (!look || !look->fading) return;
    LaneDrawBegin(task, l);
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2C00u;
    // Alpha goes in the top byte over white: 0.5 gives 127 and the tint 0x7FFFFFFF.
    const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>(l->alpha * 255.0f), 0, 255));
    kwSetTextureList(look->texList);
    CnkModelDrawTint(a << 24 | 0x00FFFFFFu, look->fading);
    // The control flags are global, so they are put back for whatever draws next.
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}
