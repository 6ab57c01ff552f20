// The propeller pad (PNP): a player dropping onto it is thrown back up and
// away; the pad is pushed down and springs back, and its propeller spins from
// the pad's own up-and-down motion.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a springing pad that throws a falling player back up. PNP allocates the pad's work, raises
// the pad above its placed height and hands over to PropellerPadExec, which looks for a touch,
// lets PadBounceThrow set new speeds, then moves the pad between a floor and a ceiling and turns
// the blades. The two draw functions only read the result. Task and callbacks share the work
// block: base is the fixed height everything is measured from, and w->id counts down the frames of
// the current bounce.
constexpr const char* PadSource = "o_cy_propeller";
constexpr float PadRise = 19.0f;      // the pad's top above its base
constexpr float PadCeiling = 50.0f;   // the highest it springs, plus scale x
// Despite the name, this collision flag is set while the pad rests and cleared only for the first
// five moving frames of a bounce.
constexpr std::uint16_t PadBouncing = 0x40;
constexpr std::uint8_t PadCountdown = 23;

// Sphere on top, the capsule of the stem and the three blades.
const CollisionShape PadShapes[5] = {
    {0x0B, ColliFormSphere, 0x70, 0x00, 0, {0, -8.0f, 0}, 8.0f, 0, 0, 0, 0, 0, 0},
    {0x0B, ColliFormCapsule, 0x77, 0x00, 0, {0, -16.44f, 0}, 6.0f, 10.0f, 0, 0, 0, 0, 0},
    {0x0B, ColliFormBox, 0x77, 0x00, 0, {0, -16.0f, 0}, 7.0f, 6.5f, 1.0f, 0, 0, 0, 0},
    {0x0B, ColliFormBox, 0x77, 0x00, 0, {0, -16.0f, 0}, 7.0f, 6.5f, 1.0f, 0, 0, 0, 0},
    {0x0B, ColliFormBox, 0x77, 0x00, 0, {0, -16.0f, 0}, 7.0f, 6.5f, 1.0f, 0, 0, 0, 0},
};

// A freeze normally stops the pad, but one touched during the freeze has haltLatch set and keeps
// moving until PropellerPadExec sees the freeze end and clears the latch.
bool PadMoves(const PropellerPadWork* p) { return p->haltLatch != 0 || GameFreeze == 0; }

void PadBounceThrow(Task* task, PropellerPadWork* p, int player) {
    TaskWork* w = task->work;
    SeRequest(0, task, 0, 0);
    p->haltLatch = GameFreeze;
    const PlayerVelocityView* view = PlayerVelocityOf(PlayerVelocityWorks[player]);
    // Without a velocity view the speed counts as zero, so nobody is thrown, yet the countdown,
    // dust and vibration still start.
    const KwVector v = view ? view->velocity : KwVector{0.0f, 0.0f, 0.0f};
    const PadBounce b = PropellerPadBounce(v);
    p->spinSpeed = b.spin;
    float s = b.spin;
    if (b.thrown) {
        TaskWork* pw = PlayerTaskWorks[player];
        // Takes off the 0.1 that PropellerPadBounce added, leaving the plain bounce strength, at
        // least 1, to drive the pad.
        s = b.velocity.y - 0.1f;
        PlayerSetPosition(player, pw->position.x, pw->position.y + 0.1f, pw->position.z);
        PlayerSetVelocity(player, b.velocity.x, b.velocity.y, b.velocity.z);
        if (b.turned) {
            const float dx = pw->position.x - w->position.x, dz = pw->position.z - w->position.z;
            const auto heading = static_cast<std::int32_t>(std::atan2(dx, dz) * 65536.0f / 6.2831853f);
            // The 16-bit cast wraps the angle into one turn. A player straight along +x from the
            // pad has a heading of about 0x4000 and is turned to about 0x8000.
            pw->rotation[1] = static_cast<std::int32_t>(static_cast<std::uint16_t>(0xC000 - heading));
        }
        if (CharacterWork* cw = PlayerCharacterWorks[player]) cw->controlLockTimer = 13;
    }
    p->verticalSpeed = -0.33f * std::fabs(s);
    w->id = PadCountdown;
    // The step is spread over the 23 counted frames, so together they add 1.75 times the strength.
    // For a strength of 3.5 the pad starts at -1.155 and gains about 0.266 a frame, before the
    // pull of 0.1.
    p->verticalStep = std::fabs(1.75f * s) / 23.0f;
    const KwVector dust = {w->position.x, w->position.y - 9.0f, w->position.z};
    DustPtclCircle(&dust, 5.0f, 2.8f, 7);
    VibRequest(player, 0, 15, 4);
}

void PadContact(Task* task, PropellerPadWork* p) {
    TaskWork* w = task->work;
    CollisionRecord* record = w->collision;
    if (!record || !(record->flags & ColliRecTouched)) return;
    const CollisionHit* hit = ColliFindPlayerHit(task);
    const int player = hit && hit->other ? PlayerIndexOfTask(hit->other) : -1;
    if (player < 0) return;
    // A touch below the top sphere bounces only a player right over the pad.
    if (hit->myShape != 0) {
        const KwVector top = {w->position.x, w->position.y - 8.0f, w->position.z};
        // The result is a player index plus one, with 0 for nobody. The player thrown is therefore
        // the one found in this sphere, who need not be the one named by the hit.
        const int near = PlayerInSphere(&top, 8.0f);
        if (!near) {
            p->haltLatch = GameFreeze;
            if (record->flags & ColliRecStoodOn) p->spinSpeed += 0.05f;
            return;
        }
        PadBounceThrow(task, p, near - 1);
        return;
    }
    PadBounceThrow(task, p, player);
}

void PadBlades(Task* task, const PropellerPadWork* p) {
    CollisionRecord* record = task->work->collision;
    if (!record || record->shapeCount < 5) return;
    // Starts from the same negated spin that the display gives the propeller, so the boxes turn
    // with the drawn blades. Steps of 0x5555 are a third of a turn: with spin 0 the second blade
    // gets 0x4000 and lies at x 0, z -9.
    Angle a = static_cast<Angle>(-0x1555 - p->spin);
    for (int i = 2; i < 5; ++i) {
        CollisionShape& blade = record->shapes[i];
        const float s = kwGetSine(static_cast<Angle>(a & 0xFFFF)), c = kwGetCosine(static_cast<Angle>(a & 0xFFFF));
        blade.centre.x = 9.0f * c;
        blade.centre.z = -9.0f * s;
        blade.angY = a;  // the box's turn about the vertical
        a += 0x5555;
    }
}

} // namespace

PropellerPadWork* PropellerPadWorkOf(Task* task) {
    return task ? static_cast<PropellerPadWork*>(task->userData.pointer) : nullptr;
}

// Works out a bounce from the player's velocity alone and changes nothing itself. For {3, -4, 0}
// the length is 5, the sideways part is cut to 0.4 and the spin is 3.5, giving a throw of {-0.4,
// 3.6, 0} with a turn.
PadBounce PropellerPadBounce(const KwVector& v) {
    PadBounce b{};
    KwVector h = {v.x, 0.0f, v.z};
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float hl = std::sqrt(h.x * h.x + h.z * h.z);
    if (l > 2.0f) {
        // Above a total speed of 2 the sideways speed becomes one of two fixed values: 0.9 gives
        // 0.4, while 0.05 is raised to 0.2. Below 0.01 it is left alone, which also keeps the
        // division away from zero.
        const float to = hl > 0.4f ? 0.4f : hl > 0.01f ? 0.2f : hl;
        if (hl > 0.01f) h = {h.x * to / hl, 0.0f, h.z * to / hl};
    }
    b.spin = 0.7f * l;
    // Only a falling player is thrown; one moving level or upward still spins the pad.
    if (v.y < 0.0f) {
        const float s = std::max(b.spin, 1.0f);
        b.thrown = true;
        b.velocity = {-h.x, s + 0.1f, -h.z};
        b.turned = l > 2.0f;
    }
    return b;
}

void PNP(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Without its work the init stays the exec and tries again next update.
    auto* p = static_cast<PropellerPadWork*>(MemCalloc(1, sizeof(PropellerPadWork), PadSource, 1));
    if (!p) return;
    TaskWork* w = task->work;
    task->userData.pointer = p;
    w->subMode = 0;
    if (ColliInit(task, PadShapes, 5, 4)) w->collision->flags |= PadBouncing;
    CravenyModelsBind();
    task->display = PropellerPadDisplay;
    task->displaySorted = PropellerPadSortedDisplay;
    task->exec = PropellerPadExec;
    task->destructor = PropellerPadDestruct;
    // Must be read before the next line raises the pad, because floor, ceiling and ground plate
    // are all reckoned from the placed height.
    p->base = w->position.y;
    w->position.y += PadRise;
    w->objectClass = 9;
}

void PropellerPadExec(Task* task) {
    TaskWork* w = task->work;
    PropellerPadWork* p = PropellerPadWorkOf(task);
    if (!p) return;
    // Cleared before the contact test, so a touch in this same update can set it again.
    if (GameFreeze == 0) p->haltLatch = 0;
    PadContact(task, p);
    // The count is lowered before it is tested, so 22 to 18 are the five frames without the flag
    // and 10 is the thirteenth frame. A new bounce restarts it at 23.
    if (PadMoves(p) && w->id) {
        --w->id;
        p->verticalSpeed += p->verticalStep;
        if (w->collision) {
            // The first five frames of a bounce the pad lets go of what it carries.
            if (w->id >= 18) w->collision->flags &= static_cast<std::uint16_t>(~PadBouncing);
            else w->collision->flags |= PadBouncing;
        }
        if (w->id == 10) SeRequest(1, task, 0, 0);
    }
    if (PadMoves(p)) {
        const float old = w->position.y;
        p->spinSpeed *= 0.98f;
        if (w->id == 0) p->verticalSpeed *= 0.99f;
        p->verticalSpeed -= 0.1f;
        w->position.y += p->verticalSpeed;
        // At the floor the pull just added is taken back, so a resting pad keeps speed 0. Dust and
        // sound come only from a landing faster than 1.
        if (w->position.y < p->base + PadRise) {
            p->verticalSpeed += 0.1f;
            if (std::fabs(p->verticalSpeed) > 1.0f) {
                const KwVector at = {w->position.x, w->position.y - 22.0f, w->position.z};
                DustPtclCircle(&at, 8.0f, 2.5f, 8);
                DustPtclCircle6(&at, 5.0f, 1.5f);
                SeRequest(2, task, 0, 0);
            }
            p->verticalSpeed = std::clamp(p->verticalSpeed, -1.0f, 1.0f) * 0.97f;
            w->position.y = p->base + PadRise;
        }
        // Only the position is held here; the speed stays and the pull wears it down. With base
        // 100 and scale x 20 the pad moves between 119 and 170.
        w->position.y = std::min(w->position.y, p->base + PadCeiling + w->scale.x);
        // Uses the distance really covered after both limits, so a pad held at either end stops
        // feeding the spin.
        p->spinSpeed = 0.98f * p->spinSpeed + 0.02f * (w->position.y - old);
        // Kept to one turn, so that a long run cannot overflow it.
        p->spin = (p->spin + static_cast<Angle>(p->spinSpeed * 65536.0f / 31.4f)) & 0xFFFF;
        PadBlades(task, p);
    }
    ColliCalcRadius(task);
    ColliRegister(task);
}

void PropellerPadDisplay(Task* task) {
    const TaskWork* w = task->work;
    const PropellerPadWork* p = PropellerPadWorkOf(task);
    if (!p) return;
    CravenyModelSet& m = CravenyModels();
    kwSetTextureList(CravenyObjectTexList());
    kwPushMatrixStack();
    // Undoes the rise given at the start, so the body of a resting pad is drawn at base.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y - PadRise, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    EpDrawModel(&m.padBody.model);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), m.padPropellerNode.x, m.padPropellerNode.y, m.padPropellerNode.z);
    kwRotateMatrixYOrCurrent(-p->spin, nullptr);
    EpDrawModel(&m.padPropeller.model);
    kwPopMatrixStack();
    // The spring is drawn 5 units low when the count is 23 and returns evenly to its place at 0,
    // even while the pad itself stays on its floor.
    const float down = w->id ? -static_cast<float>(w->id) * 5.0f / 23.0f : 0.0f;
    kwTranslateMatrix(kwGetCurrentMatrix(), m.padSpringNode.x, m.padSpringNode.y + down, m.padSpringNode.z);
    EpDrawModel(&m.padSpring.model);
    kwPopMatrixStack();
}

void PropellerPadSortedDisplay(Task* task) {
    const TaskWork* w = task->work;
    const PropellerPadWork* p = PropellerPadWorkOf(task);
    if (!p) return;
    CravenyModelSet& m = CravenyModels();
    kwSetFogEnable(0);
    kwPushMatrixStack();
    // Plate and ceiling are placed from base, not from the moving height, so they stay still while
    // the pad springs.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, p->base + 0.01f, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    kwDrawGcModel(&m.padBase.model);
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, p->base + PadCeiling + w->scale.x, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    kwDrawGcModel(&m.padCeiling.model);
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

void PropellerPadDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, PadSource, 2);
    // With the pointer cleared, PropellerPadWorkOf gives null, and the exec and both draws return
    // early.
    task->userData.pointer = nullptr;
}
