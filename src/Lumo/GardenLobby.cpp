// The lobby's gates and its exit. Walking into a gate's passage changes the area
// at once; the exit asks in the warning window whether to leave the garden and
// leaves on a yes. The dark gate cannot be entered in its first 11 frames.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

namespace {

// Creates the lobby's four gates and its exit as tasks and runs them each frame. MakeGate builds
// all five from a shape list, a place, a heading and a draw function. The gates share GateStep,
// which looks for a player hit on shape 0, requests the area change once and then registers the
// shapes again. The exit runs a small state machine instead: it waits, asks, reads the answer and
// either leaves the garden or hands control back. Both depend on the order of the shape lists,
// since the executors name shapes by index.
constexpr std::uint32_t GateWord = 0x80000;

CollisionShape GateShape(std::uint8_t form, std::uint8_t flag, std::uint8_t mask, std::uint32_t word, KwVector centre,
                     float a, float b, float c, std::int32_t angY = 0) {
    return {0, form, flag, mask, word, centre, a, b, c, 0, 0, angY, 0};
}

// The passage (shape 0), the lintel and the two posts with their feet.
const CollisionShape GateSetA[9] = {
    GateShape(ColliFormBox, 112, 3, GateWord, {0, 15, -20}, 15, 15, 10),
    GateShape(ColliFormBox, 119, 0, GateWord, {0, 52, -10}, 20.5f, 28, 20),
    GateShape(ColliFormCylinder, 119, 0, GateWord, {16, 20, 6}, 4.5f, 21, 0),
    GateShape(ColliFormBox, 119, 0, GateWord, {16, 20, -4}, 4.5f, 21, 10),
    GateShape(ColliFormCapsule, 119, 0, GateWord, {19, 0, -4}, 4, 7, 0, 16384),
    GateShape(ColliFormCylinder, 119, 0, GateWord, {-16, 20, 6}, 4.5f, 21, 0),
    GateShape(ColliFormBox, 119, 0, GateWord, {-16, 20, -4}, 4.5f, 21, 10),
    GateShape(ColliFormCapsule, 119, 0, GateWord, {-19, 0, -4}, 4, 7, 0, 16384),
    GateShape(ColliFormBox, 119, 0, GateWord, {0, 15, -30}, 15, 15, 5),
};
// Shares the passage, posts and feet with GateSetA, so a change there moves the dark gate's shapes
// too. Two other boxes replace the lintel, and the box behind the passage is left out. The passage
// has to stay first, because GateStep tests shape 0.
const CollisionShape GateSetB[9] = {
    GateSetA[0],
    GateShape(ColliFormBox, 119, 0, GateWord, {0, 36, -10}, 20.5f, 12, 20),
    GateShape(ColliFormBox, 119, 0, GateWord, {0, 45, 24}, 20.5f, 3, 20),
    GateSetA[2], GateSetA[3], GateSetA[4], GateSetA[5], GateSetA[6], GateSetA[7],
};
// The passage, lintel and posts of GateSetA moved by 6 along z (the passage from -20 to -14, for
// example), without the feet and the box behind.
const CollisionShape GateSetC[6] = {
    GateShape(ColliFormBox, 112, 3, GateWord, {0, 15, -14}, 15, 15, 10),
    GateShape(ColliFormBox, 119, 0, GateWord, {0, 52, -4}, 20.5f, 28, 20),
    GateShape(ColliFormCylinder, 119, 0, GateWord, {16, 20, 12}, 4.5f, 21, 0),
    GateShape(ColliFormBox, 119, 0, GateWord, {16, 20, 2}, 4.5f, 21, 10),
    GateShape(ColliFormCylinder, 119, 0, GateWord, {-16, 20, 12}, 4.5f, 21, 0),
    GateShape(ColliFormBox, 119, 0, GateWord, {-16, 20, 2}, 4.5f, 21, 10),
};
// The executor uses the first two by index: touching the small sphere 0 brings up the question,
// and leaving the wide sphere 1 around the same centre makes the exit ready to ask again. The gap
// between 1.8 and 14.3 keeps a player on the edge from being asked over and over.
const CollisionShape ExitShapes[10] = {
    GateShape(ColliFormSphere, 112, 0, 0x188004, {0, 4, 0}, 1.8f, 15, 0),
    GateShape(ColliFormSphere, 112, 0, 0x188004, {0, 4, 0}, 14.3f, 15, 0),
    GateShape(ColliFormCylinder, 119, 0, 0x188000, {0, -5, 0}, 19, 6.5f, 0),
    GateShape(ColliFormCylinder, 119, 0, 0x188000, {0, 0.1f, 0}, 16.5f, 3, 0),
    GateShape(ColliFormCylinder, 119, 0, 0x188000, {0, 35, 0}, 19, 10, 0),
    GateShape(ColliFormSphere, 119, 0, 0x188000, {0, 45, 0}, 19, 0, 0),
    GateShape(ColliFormCylinder, 119, 0, 0x188000, {18.5f, 15, 0}, 1.5f, 15, 0),
    GateShape(ColliFormCylinder, 119, 0, 0x188000, {-18.5f, 15, 0}, 1.5f, 15, 0),
    GateShape(ColliFormCylinder, 119, 0, 0x188000, {0, 15, 18.5f}, 1.5f, 15, 0),
    GateShape(ColliFormCylinder, 119, 0, 0x188000, {0, 15, -18.5f}, 1.5f, 15, 0),
};

// The hit cursor is shared between searches, so it is reset first; each test then stands on its
// own, whatever was searched before.
bool PlayerTouches(Task* task, int shape) {
    ColliHitCursorReset();
    return ColliFindPlayerHitOnShape(task, shape) != nullptr;
}

bool PlayerTouchesAny(Task* task) {
    ColliHitCursorReset();
    return ColliFindPlayerHit(task) != nullptr;
}

// The gate's target area, kept in the TaskWork id byte; subMode 1 once it asked.
void GateStep(Task* task) {
    TaskWork* w = task->work;
    // subMode is a latch: without it a player standing in the passage would request the area
    // change on every frame. The shapes are registered either way, so the gate stays solid after
    // the request.
    if (w->subMode == 0 && PlayerTouches(task, 0)) {
        w->subMode = 1;
        AL_ChangeStage(w->id);
    }
    ColliRegister(task);
}

void ALO_LobbyGateNeutExecutor(Task* task) { GateStep(task); }
void ALO_LobbyGateKinderExecutor(Task* task) { GateStep(task); }

void ALO_LobbyGateHeroExecutor(Task* task) {
    // The timer serves as the wheel's angle here, read by GateHeroDisplay. It is 16 bits wide and
    // wraps from 0 to 65280, so the value repeats every 256 frames.
    task->work->timer = static_cast<std::uint16_t>(task->work->timer - 256);
    GateStep(task);
}

void ALO_LobbyGateDarkExecutor(Task* task) {
    TaskWork* w = task->work;
    // scale is used as a counter, not as a size: x gathers 0.4 a frame, and each time it passes 1,
    // y steps on through 0..15. The first step comes on the third frame (0.4, 0.8, 1.2), leaving
    // 0.2 over.
    w->scale.x += 0.4f;
    if (w->scale.x > 1.0f) {
        w->scale.y = w->scale.y >= 15.0f ? 0.0f : w->scale.y + 1.0f;
        w->scale.x -= 1.0f;
    }
    // Here the timer counts the opening frames and stops at 11. The early return also skips the
    // registration in GateStep, so the gate has no registered shapes of its own from these calls.
    if (w->timer < 11) {
        // Not enterable right after the lobby starts, even with the player inside.
        ColliResetHits(task);
        ++w->timer;
        return;
    }
    GateStep(task);
}

// Draws a model by name at the task's place; an unknown name draws nothing and returns before the
// matrix push, which keeps push and pop paired. Heading and spin both turn about Y after the move,
// so they add up and the model turns about its own origin.
void LobbyDrawNamed(const char* name, const TaskWork* w, float lift = 0.0f, Angle spin = 0) {
    KwObject* object = DataDllLookupBasicObject(name);
    if (!object) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + lift, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    if (spin) kwRotateMatrixY(m, spin);
    kwDrawBasicTree(object);
    kwPopMatrixStack();
}

void GateNeutDisplay(Task* task) {
    LobbyDrawNamed("object_al_lobby_gate_neut", task->work);
    LobbyDrawNamed("object_al_lobby_plate", task->work, 0.01f);
}
void GateHeroDisplay(Task* task) {
    LobbyDrawNamed("object_al_lobby_gate_hero", task->work);
    LobbyDrawNamed("object_al_lobby_gate_hero_wheel", task->work, 0.0f, static_cast<Angle>(task->work->timer));
}
void GateHeroPlate(Task* task) { LobbyDrawNamed("object_al_lobby_plate", task->work, 0.01f); }
void GateDarkDisplay(Task* task) { LobbyDrawNamed("object_al_lobby_gate_dark", task->work); }
void GateKinderDisplay(Task* task) {
    LobbyDrawNamed("object_al_lobby_gate_kinder", task->work);
    LobbyDrawNamed("object_al_lobby_plate", task->work, 0.01f);
}
void ExitDisplay(Task* task) {
    LobbyDrawNamed("object_al_lobby_exit", task->work);
    // The ring's spin is kept in rotation[0], which the executor lowers by 192 each frame.
    // LobbyDrawNamed takes the heading from rotation[1], so the exit itself does not turn.
    LobbyDrawNamed("object_al_lobby_exit_ring", task->work, 0.0f, task->work->rotation[0]);
}
void ExitSparkle(Task* task) {
    if (ALO_IsOnScreen(task, 200.0f, 20.0f, 0.0f)) LobbyDrawNamed("object_al_lobby_exit_light", task->work);
}

void GateNoDestructor(Task*) {}

// Returns null when the position is null or a step fails, so the callers check before they touch
// the task. count has to match the length of the shape list, as the list comes in as a bare
// pointer.
Task* MakeGate(TaskFunc exec, const char* name, const CollisionShape* shapes, int count, const float position[3],
               std::int32_t heading, std::int32_t area, TaskFunc display) {
    if (!position) return nullptr;
    Task* task = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!task) return nullptr;
    // The task already exists at this point, so it is freed here and no half-built gate stays
    // behind to run.
    if (!task->work || !ColliInit(task, shapes, count, 4)) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    w->position = {position[0], position[1], position[2]};
    w->rotation[1] = heading;
    // One byte holds the area, so its number has to fit 0..255. The exit passes AreaNone and does
    // not read it back.
    w->id = static_cast<std::uint8_t>(area);
    task->display = display;
    task->destructor = GateNoDestructor;
    return task;
}

// Modes: 0 waits, 1 watches for the player, 4 waits for the message, 5 waits for the answer, and 6
// means leaving, where no case applies any more. The pull towards the centre and the animation
// below run in every mode.
void ALO_LobbyExitExecutor(Task* task) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        // The sixth call moves on to mode 1.
        if (++w->timer >= 6) w->mode = 1;
        break;
    case 1:
        if (!(w->flags & LobbyExitAskedFlag)) {
            if (PlayerTouches(task, 0)) {
                w->flags |= LobbyExitAskedFlag;
                // Input and pause are locked until the question is answered. A no undoes both in
                // mode 5; a yes leaves them locked while the garden closes.
                GameInputActive = 0;
                PauseForbidden = 1;
                AL_MsgWarnOpen(120.0f, 120.0f, 400.0f, 98.0f);
                AL_MsgWarnShow();
                AL_MsgWarnPut(49);
                w->mode = 4;
            }
        } else if (!PlayerTouches(task, 1)) {
            w->flags &= static_cast<std::uint16_t>(~LobbyExitAskedFlag);
        }
        break;
    case 4:
        // The yes/no box opens only when the warning text has nothing pending, so the player
        // cannot answer before the question is out.
        if (AL_MsgWarnPending() == 0) {
            FExecOpen(120.0f, 240.0f, 120.0f);
            w->mode = 5;
        }
        break;
    case 5:
        if (!YesNoBoxes[0].active) {
            // Cursor 0 is the yes. On a no the asked flag stays set, so the player, still standing
            // in the exit, must first get clear of shape 1 before the question can come again.
            if (YesNoBoxes[0].cursor == 0) {
                AL_ExitGarden();
                w->mode = 6;
            } else {
                PauseForbidden = 0;
                GameInputActive = 1;
                w->mode = 1;
            }
            // Cleared after the cursor was read, so the next question does not start from this
            // answer.
            YesNoBoxes[0] = {};
            AL_MsgWarnClose();
        }
        break;
    default: break;
    }
    if (GameInputActive == 0 && PlayerTouchesAny(task)) {
        // While asked, the player is drawn to the exit's centre and stands still.
        if (TaskWork* player = PlayerTaskWorks[0]) {
            if (CharacterWork* c = PlayerCharacterWorks[0]) c->localVelocity = {0.0f, 0.0f, 0.0f};
            // Covers a fifth of the remaining distance each frame: 10 units away becomes 8, then
            // 6.4. The height is left as it is, and the velocity is zeroed first so that old
            // motion does not work against the pull.
            PlayerSetPosition(0, player->position.x + (w->position.x - player->position.x) * 0.2f, player->position.y,
                              player->position.z + (w->position.z - player->position.z) * 0.2f);
        }
    }
    w->scale.x += 0.8f;
    while (w->scale.x > 1.0f) {
        w->scale.x -= 1.0f;
        w->scale.y = w->scale.y >= 7.0f ? 0.0f : w->scale.y + 1.0f;
    }
    w->rotation[0] -= 192;
    // Comes after all hit tests of this frame, which would find nothing if the hits were dropped
    // earlier.
    ColliResetHits(task);
    // While waiting in mode 0 the shapes are registered only if GardenPreviousArea is above 0;
    // from mode 1 on they are registered each frame.
    if (!(w->mode == 0 && GardenPreviousArea <= 0)) ColliRegister(task);
}

} // namespace

Task* ALO_LobbyGateNeutCreate(const float position[3]) {
    return MakeGate(ALO_LobbyGateNeutExecutor, "ALO_LobbyGateNeutExecutor", GateSetA, 9, position, -24576, AreaNeut,
                    GateNeutDisplay);
}

Task* ALO_LobbyGateHeroCreate(const float position[3]) {
    Task* task = MakeGate(ALO_LobbyGateHeroExecutor, "ALO_LobbyGateHeroExecutor", GateSetA, 9, position, 16384,
                          AreaHero, GateHeroDisplay);
    // MakeGate may return null, hence the check before the plate is hung on as a late draw.
    if (task) task->displayLate = GateHeroPlate;
    return task;
}

Task* ALO_LobbyGateDarkCreate(const float position[3]) {
    return MakeGate(ALO_LobbyGateDarkExecutor, "ALO_LobbyGateDarkExecutor", GateSetB, 9, position, -16384, AreaDark,
                    GateDarkDisplay);
}

Task* ALO_LobbyGateKinderCreate(const float position[3]) {
    return MakeGate(ALO_LobbyGateKinderExecutor, "ALO_LobbyGateKinderExecutor", GateSetC, 6, position, 8192,
                    AreaKinder, GateKinderDisplay);
}

Task* ALO_LobbyExitCreate(const float position[3]) {
    Task* task = MakeGate(ALO_LobbyExitExecutor, "ALO_LobbyExitExecutor", ExitShapes, 10, position, 0, AreaNone,
                          ExitDisplay);
    if (!task) return nullptr;
    // Asked already: a player who arrives standing in it is asked only after stepping away.
    task->work->flags |= LobbyExitAskedFlag;
    task->displayLate = ExitSparkle;
    return task;
}
