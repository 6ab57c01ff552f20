// Stage 40's fixtures where they differ from stage 30's: the ring arches with
// their shared hum, the sound trigger for falling players, the bobbing signs
// and the lit and the loose panels.
#include "src/stg40_Pursane/Stage40.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg40_Pursane/Stage40Models.h"

namespace {

// Runs the stage's fixtures, mostly on one pattern: init installs the functions unless the range
// check stops it, and exec repeats that check before touching the work. The bob, pulses and
// texture scrolls are computed from ClockFrameCount at draw time, so fixtures of a kind move in
// step and need no stored phase. The timer field holds the ring's turn and the sign's sound count.
// The ring hum and the tunnel sound use their exec function's address as owner, so every instance
// shares one owner.
const CollisionShape FixtureSignShape = {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 20.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape FixturePicShape = {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 0, 0}, 20.0f, 40.0f, 0, 0, 0, 0x4000, 0};

KwVector FixtureAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// Wraps the scroll at 512 so a growing frame count still fits 16 bits: 600 becomes 88.
std::int16_t FixtureShift(std::uint32_t value) { return static_cast<std::int16_t>(value & 0x1ffu); }

// Maps the sine from -1..1 to a blend weight of 0..1, so angle 0 sits halfway between the two
// colours.
std::uint32_t FixturePulse(std::uint32_t angle) {
    return ColorLerp(0xFFFFFFFFu, 0xFF101010u, (kwGetSine(static_cast<Angle>(angle)) + 1.0f) * 0.5f);
}

// The lift is added to world y before the turn, so a tilted sign still bobs straight up and down.
void FixturePlace(const TaskWork* w, float lift = 0.0f) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + lift, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), kwGetCurrentMatrix());
}

void FixtureRingDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage40ModelSet& models = Stage40Models();
    kwPushMatrixStack();
    FixturePlace(w);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->timer), nullptr);
    EpDrawModel(&models.ringKaz.model);
    EpDrawModelUV(&models.ringGlow.model, FixtureShift(6u * ClockFrameCount), FixtureShift(7u * ClockFrameCount));
    kwPopMatrixStack();
}

void FixtureSignDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage40ModelSet& models = Stage40Models();
    kwPushMatrixStack();
    // The bob of up to 5 units exists only in the drawing; the work position stays put.
    FixturePlace(w, 5.0f * kwGetSine(static_cast<Angle>(384u * ClockFrameCount)));
    EpDrawModel(&models.sign[w->scale.x <= 0.0f ? 0 : 1].model);
    // A step of 4096 per frame makes one full pulse every 16 frames.
    EpDrawModelColor(&models.signLamp.model, FixturePulse(4096u * ClockFrameCount));
    kwPopMatrixStack();
}

void FixturePicDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage40ModelSet& models = Stage40Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // The order here is Z, X, Y, not the Z, Y, X of FixturePlace, so that helper would turn the
    // panel differently.
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    EpDrawModel(&models.picA.model);
    EpDrawModelColor(&models.picB.model, FixturePulse(4096u * ClockFrameCount));
    EpDrawModelUV(&models.picC.model, 0, FixtureShift(5u * ClockFrameCount));
    kwPopMatrixStack();
}

} // namespace

void Stage40RingKazInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = Stage40RingKazExec;
    task->display = FixtureRingDisplay;
    task->destructor = EmptyFunc;
}

void Stage40RingKazExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (!GameFreeze) w->timer = static_cast<std::uint16_t>(w->timer + 0x90);
    const KwVector at = FixtureAt(w);
    // The id field serves as a countdown that keeps the pass sound from repeating. Each unfrozen
    // update with a player inside sets it to 3, and any other update takes one off, so the sound
    // can play again only after it has run down to 0.
    if (PlayerInSphere(&at, 30.0f) && !GameFreeze) {
        if (w->id == 0) SeRequest(8, nullptr, 0, 0);
        w->id = 3;
    } else if (w->id > 0) {
        --w->id;
    }
    if (PlayerInSphere(&at, 300.0f) && !GameFreeze) {
        const float where[3] = {at.x, at.y, at.z};
        const auto owner = reinterpret_cast<SeOwner>(&Stage40RingKazExec);
        SeRequestAtTimed(7, where, owner, 1, 80, 120);
        // With a shared owner, the hum is moved to this ring on each update in range; when several
        // rings are near, the last one updated sets the place.
        SeSetPosition(owner, 7, where);
    }
}

void Stage40SeTunnelInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = Stage40SeTunnelExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void Stage40SeTunnelExec(Task* task) {
    // The range check comes first so that it still runs while the game is frozen.
    if (ObjectRangeCheckDefault(task) || GameFreeze) return;
    const KwVector at = FixtureAt(task->work);
    for (int p = 0; p < 2; ++p) {
        const TaskWork* player = PlayerTaskWorks[p];
        if (!player || !PlayerVelocityWorks[p]) continue;
        const float dx = player->position.x - at.x, dy = player->position.y - at.y, dz = player->position.z - at.z;
        // Compares squares to avoid a root: offsets 9, 9, 6 give 198 and count as inside 225,
        // while 9, 9, 9 give 243 and do not.
        if (dx * dx + dy * dy + dz * dz > 15.0f * 15.0f) continue;
        if (!(PlayerVelocityOf(PlayerVelocityWorks[p])->velocity.y < 0.0f)) continue;
        SeRequestTimed(9, reinterpret_cast<SeOwner>(&Stage40SeTunnelExec), 1, 0, 70);
        // One falling player is enough; leaving here keeps it to one request per update.
        return;
    }
}

void Stage40SignEndInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = Stage40SignEndExec;
    task->display = FixtureSignDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &FixtureSignShape, 1, 4);
}

void Stage40SignEndExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    TaskWork* w = task->work;
    const std::uint16_t before = w->timer;
    w->timer = static_cast<std::uint16_t>(before + 1);
    // The old count is tested, so the sound comes when it reads 31 and then restarts from 0: once
    // every 32 updates, frozen or not. The task itself is the owner, so each sign has its own
    // sound.
    if (before > 30) {
        const float where[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(w->scale.x < 1.0f ? 0xA : 0xB, where, task, 1, 0, 20);
        w->timer = 0;
    }
}

void Stage40PicLitInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The panel has no state of its own to update, so the shared collision exec is enough and all
    // its motion comes from the display.
    task->exec = ObjectRangeColliExec;
    task->display = FixturePicDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &FixturePicShape, 1, 4);
}

// Installs no functions itself; the whole setup is left to ComObjPhysSetup, with the loose panel's
// model and the despawn mode.
void Stage40PicPhysInit(Task* task) {
    ComObjPhysSetup(task, nullptr, &Stage40Models().picLoose.model, 0x200, ComObjModeDespawn);
}
