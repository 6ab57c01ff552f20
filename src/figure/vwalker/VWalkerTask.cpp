// The walkers' per-frame task, the body shapes, the destructor and the small
// rules the family's steps share (buttons, sounds, values by kind).
#include "src/figure/vwalker/VWalkerInternal.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

// ---- Shared rules --------------------------------------------------------------------------

namespace {
// Guards the button arrays below: any slot other than 0 or 1 would index past what these helpers
// mean to read, so the tests check this first and report nothing pressed.
bool WalkerHasPad(const CharacterWork* cw) { return cw->playerNumber == 0 || cw->playerNumber == 1; }
} // namespace

bool WalkerJumpPressed(const CharacterWork* cw) { return WalkerHasPad(cw) && JumpPressed[cw->playerNumber]; }
bool WalkerJumpHeld(const CharacterWork* cw) { return WalkerHasPad(cw) && JumpHeld[cw->playerNumber]; }
bool WalkerActionPressed(const CharacterWork* cw) { return WalkerHasPad(cw) && ActionPressed[cw->playerNumber]; }
bool WalkerActionHeld(const CharacterWork* cw) { return WalkerHasPad(cw) && ActionHeld[cw->playerNumber]; }
std::uint32_t WalkerPadPressed(const CharacterWork* cw) {
    // Returning 0 lets callers test button bits without checking the slot themselves.
    return WalkerHasPad(cw) ? PadStates[cw->playerNumber].pressed : 0;
}
std::uint32_t WalkerPadHeld(const CharacterWork* cw) { return WalkerHasPad(cw) ? PadStates[cw->playerNumber].held : 0; }

void WalkerSound(const TaskWork* work, int id) {
    // Id 0 stands for silence, which matches WalkerByKind returning 0 for a kind it does not list.
    if (id) SeRequest(id, work, 1, 0);
}

void WalkerSoundAt(const TaskWork* work, int id) {
    if (!id) return;
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAt(id, at, work, 2, 127);
}

int WalkerByKind(const CharacterWork* cw, int rusko, int vorbex, int lumo, int dark) {
    switch (cw->modelKind) {
    case WalkerKindRusko: return rusko;
    case WalkerKindVorbex: return vorbex;
    case WalkerKindLumo: return lumo;
    case WalkerKindDark: return dark;
    default: return 0;
    }
}

// A class 3 object in slot 1 counts as a rival even in a one-player game; an empty slot does not.
bool WalkerRivalBattle() {
    const TaskWork* second = PlayerTaskWorkAt(1);
    return TwoPlayerMode || (second && second->objectClass == 3);
}

// ---- Body shapes ---------------------------------------------------------------------------

void WalkerShapeUpdate(TaskWork* work, WalkerWork* ww) {
    CollisionRecord* record = work->collision;
    // Indices up to 4 are written below, so a record with fewer than five shapes is left entirely
    // alone.
    if (!record || record->shapeCount < 5) return;
    CollisionShape* s = record->shapes;
    // Shapes 2 to 4 are switched off first and the needed ones back on below. That way shape 3
    // cannot stay active after modes 61 and 62 end, and shape 4 stays off.
    for (int n : {2, 3, 4}) s[n].flags |= ColliShapeDisabled;
    const std::uint8_t level = (ww->powerFlags & PlayerPowerInvincible) ? 3 * 4 + 3 : 0;
    // Only the low four bits change. An attack byte of 0x52 becomes 0x5F while invincible and 0x50
    // otherwise, so the high half must hold whatever has to survive.
    for (int n : {0, 1}) s[n].attack = static_cast<std::uint8_t>((s[n].attack & 0xF0) | level);
    const KwVector& hip = WalkerPoint(ww, 4);
    // Shape 1 sits halfway up to the hip point: with the position at height 10 and the hip at 16,
    // its centre is at 13.
    s[1].centre = {work->position.x, (work->position.y + hip.y) * 0.5f, work->position.z};
    s[2].flags &= ~ColliShapeDisabled;
    // Written on each update, so code 13 disappears as soon as mode 65 ends.
    s[0].code = work->mode == 65 && work->objectClass == 3 ? 13 : 0;
    if (work->mode == 61 || work->mode == 62) {
        s[3].flags &= ~ColliShapeDisabled;
        s[3].centre = WalkerPoint(ww, 0);
    }
    record->radius = 50.0f;
}

// ---- The per-frame task ----------------------------------------------------------------------

void VorbWalker(Task* task) {
    // Runs one frame in a fixed order: common actions, the walker's own action check, guns and
    // timers, movement, motion, then the collision shapes. Later steps read the mode, rows and
    // position that earlier ones leave, so moving a call shifts its effect by a frame.
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    WalkerWork* ww = WalkerWorkOf(task);
    if (!work || !velocity || !ww) return;

    PlayerCommonActions(task, work, velocity, ww);
    // These three hold for one frame only. They are cleared after the common actions and before
    // the action check and gun step, so anything set from there on is fresh.
    ww->lockOnActive = 0;
    ww->fireMarkerNow = 0;
    ww->markersAlive = 0;
    if (work->mode == 55 || work->mode == 57) {
        // A miss state: only a forced stand brings the walker back, full again.
        if ((work->flags & PlayerStatusForced) && work->subMode == PlayerForceStand) {
            // Clears status bits 2 to 5 and keeps the rest.
            work->flags &= static_cast<std::uint16_t>(~0x3Cu);
            ww->powerFlags &= static_cast<std::uint16_t>(~(PlayerPowerInvincible | PlayerPowerDead |
                                                           PlayerPowerBarrier | PlayerPowerBarrier2));
            WalkerUpgradeParamSet(ww);
            PlayerStand(work, velocity, ww);
        }
    } else {
        WalkerActionCheck(work, velocity, ww);
    }
    WalkerGunStep(task, work, ww);
    WalkerSpecialTimers(work, ww);
    WalkerMoveStep(work, velocity, ww);
    PlayerMotionUpdate(&ww->motion);
    if (work->collision && work->collision->shapeCount >= 3) {
        // The centre offset is turned with the body before the position is added, so on a tilted
        // walker the shapes lean with it instead of staying straight above the position.
        KwVector o = {0.0f, ww->physics.centerHeight, 0.0f};
        CalcVectorLocalToWorld(work, &o);
        const KwVector centre = VecAdd(WalkerPos(work), o);
        work->collision->shapes[0].centre = centre;
        work->collision->shapes[2].centre = centre;
    }
    PlayerGroundProbe(work, ww);
    WalkerShapeUpdate(work, ww);
    const int row = ww->motion.requestedRow;
    // Registration comes after the shapes are final for this frame. In rows 54 and 85 and in mode
    // 54 it is skipped, so this task does not offer its shapes for collision.
    if (row != 54 && row != 85 && work->mode != 54 && work->collision) ColliRegister(task);
    PlayerBeginFrame(work, velocity, ww);
}

// ---- The destructor --------------------------------------------------------------------------

namespace {
// The pointer is taken by reference so the owner's field itself becomes null; a second call then
// does nothing instead of freeing twice.
void WalkerReleaseList(TexList*& list) {
    if (!list) return;
    // The textures must go before the list's memory, since the release still needs the list.
    TexListRelease(list);
    MemFree(list, WalkerSourceFile, 700);
    list = nullptr;
}
} // namespace

void WalkerDestructor(Task* task) {
    WalkerWork* ww = WalkerWorkOf(task);
    if (!ww) return;
    // Another walker's marker on this one loses its target.
    if (WalkerMarker* m = WalkerMarkerOf(ww->lockedBy); m && m->target == task) m->target = nullptr;
    ww->lockedBy = nullptr;
    PlayerTeardownWork(ww);
    // Sounds are tied to the work as their owner, so they are stopped while that pointer is still
    // at hand.
    if (task->work) SeStopByOwner(task->work);
    WalkerReleaseList(ww->bodyTextures);
    WalkerReleaseList(ww->sharedTextures);
    PlayerModelFileFree(ww->modelFile);
    PlayerMotionFileFree(ww->motionFile);
    // Cleared after the frees so that the work keeps no pointers to released files.
    ww->modelFile = nullptr;
    ww->motionFile = nullptr;
}
