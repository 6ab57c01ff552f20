// The entrance's objects: the elevator that brings the race's entrants up in
// front of the counter, the four lamps whose light cycles, the race gate that
// opens and leads to the race, and the intro camera that flies in to the
// counter and then opens the menus.
#include "src/Lumo/Entrance.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Lumo/PetMind.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"

#include <algorithm>
#include <cmath>

// Runs the scene objects as tasks whose executors step through small numbered modes kept in their
// task work. The menu manager calls EntranceElevatorLoadPets and then EntranceElevatorStart; the
// elevator rises, settles, sends the pets walking and after a wait sets the gate's mode, and the
// gate requests the race area once it has stood open for a while. The task pointers below are how
// these pieces find each other, so a destructor clears a pointer that still names its own task.
// The camera works apart from them on EntranceCameraState and creates the menu manager when it
// reaches its final view.
Task* EntranceElevatorTask = nullptr;
Task* EntranceElevatorPets[8] = {};
Task* EntranceLampManagerTask = nullptr;
Task* EntranceGateTask = nullptr;
EntranceCameraStatics EntranceCameraState = {};

namespace {

float ElevUnit() { return static_cast<float>(GameRand()) / 32768.0f; }
// Guards the sounds: once a start has set GardenNextArea to another area, the executors keep
// running but request no more sounds.
bool ElevNoAreaChange() { return GardenCurrentArea == GardenNextArea; }

// Indexed by entrant slot. The points form an arc mirrored about x = 0, and all of them lie beyond
// the gate, which stands at z -101.5.
constexpr float ElevArrival[8][3] = {{-30, 0, -105}, {-26, 0, -117}, {-18, 0, -126}, {-6, 0, -132},
                                 {6, 0, -132},   {18, 0, -126},  {26, 0, -117},  {30, 0, -105}};

// The platform's land: a 24 x 24 square at its top, which the collision sees
// as moving land, so the pets and the player stand on it as it rises.
KwVector ElevPlatformPoints[4] = {{-12, 0, -12}, {-12, 0, 12}, {12, 0, -12}, {12, 0, 12}};
std::uint16_t ElevPlatformIndices[4] = {0, 1, 2, 3};
KwBasicMeshSet ElevPlatformMeshSet = {kKwBasicQuads, 1, ElevPlatformIndices, nullptr, nullptr, nullptr, nullptr, 4};
KwBasicMaterial ElevPlatformMaterial = {0xFF808080u, 0, 0, 0, kKwBasicDoubleSided};
// The radius of 17 just covers the corners of the square, which lie 12 * sqrt(2) = 16.97 from its
// centre.
KwBasicModel ElevPlatformModel = {ElevPlatformPoints, nullptr, 4, &ElevPlatformMeshSet, &ElevPlatformMaterial, 1, 1, {0, 0, 0}, 17.0f};

MovableLandSlot* ElevLandOf(Task* task) { return static_cast<MovableLandSlot*>(task->userData.pointer); }

// The land takes its height from the platform offset in scale.y, so this has to run after each
// change of that offset, or pets would stand on last frame's height.
void ElevLandFollow(Task* task) {
    if (MovableLandSlot* slot = ElevLandOf(task))
        slot->node.position = {task->work->position.x, task->work->position.y + task->work->scale.y, task->work->position.z};
}

// The elevator: door opening in scale.x, platform offset in scale.y.
void ElevElevatorPetsHold(float floor, bool mark) {
    // Only pets below the floor are lifted, and their fall speed is cleared with the height so
    // that it does not carry them under again next frame. Empty and dying entries are passed over.
    for (Task* pet : EntranceElevatorPets) {
        if (!pet || TaskIsDying(pet) || !pet->work) continue;
        if (pet->work->position.y < floor) {
            pet->work->position.y = floor;
            if (MoveWork* move = MoveWorkOf(pet)) move->velocity.y = 0.0f;
            if (mark) pet->work->flags |= 1;
        }
    }
}

// Mode 0 does nothing, so the platform rests at its start offset until EntranceElevatorStart sets
// mode 1. From there the modes only move forward, and mode 4 is the end.
void ALO_EntranceElevatorExecutor(Task* task) {
    TaskWork* w = task->work;
    float& door = w->scale.x;
    float& platform = w->scale.y;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    switch (w->mode) {
    case 1:
        // From -20 at 0.06 a frame the rise takes about 334 frames, while the doors go from 12 to
        // their limit of 24 in about 100. The overshoot past 0 is cut off on landing.
        platform += 0.06f;
        door = std::min(door + 0.12f, 24.0f);
        if (ElevNoAreaChange()) SeRequestAtTimed(0, at, task, 1, 30, 10);
        if (platform > 0.0f) {
            platform = 0.0f;
            w->timer = 0;
            w->mode = 2;
            if (ElevNoAreaChange()) SeRequestAt(1, at, task, 0, 0);
        }
        break;
    case 2:
        // The timer is tested before it is raised, so values 0 to 6 give seven shaking frames and
        // the eighth settles the platform at exactly 0 and releases the pets.
        if (w->timer++ > 6) {
            platform = 0.0f;
            EntranceElevatorPetsArrive();
            w->timer = 0;
            w->mode = 3;
        } else {
            // Centres the random value on zero: a draw of 0 gives -0.05 and a draw of 0.5 gives no
            // offset.
            platform = (ElevUnit() - 0.5f) * 0.1f;
        }
        break;
    case 3:
        // The gate opens on the 601st frame after the pets set off. Without a gate the mode still
        // advances, so this is tried a single time.
        if (++w->timer > 600) {
            if (EntranceGateTask && EntranceGateTask->work) {
                EntranceGateTask->work->mode = 1;
                JinglePlay("lumo_r_gate_open.adx");
            }
            w->mode = 4;
        }
        break;
    default: break;
    }
    // Placed after the switch so that the land gets the offset set in this same frame, including
    // the shake.
    ElevLandFollow(task);
    // Once landed, no pet sinks below the entrance floor.
    if (w->mode >= 3) ElevElevatorPetsHold(-0.1f, true);
}

// A name that finds no model draws nothing. The matrix push and pop keep the translation from
// leaking into the next piece.
void ElevDrawModel(const char* name, float x, float y, float z) {
    KwObject* model = DataDllLookupBasicObject(name);
    if (!model) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    kwDrawBasicTree(model);
    kwPopMatrixStack();
}

// The frame stays fixed while the two doors are drawn scale.x to either side of the centre and the
// floor is shifted by scale.y.
void ALO_EntranceElevatorDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float x = w->position.x, y = w->position.y, z = w->position.z;
    ElevDrawModel("object_al_ent_elevator_frame", x, y, z);
    ElevDrawModel("object_al_ent_elevator_door_l", x - w->scale.x, y, z);
    ElevDrawModel("object_al_ent_elevator_door_r", x + w->scale.x, y, z);
    ElevDrawModel("object_al_ent_elevator_floor", x, y + w->scale.y, z);
}

// The land is taken out of the dynamic land before its slot is freed, since the registered node
// lies inside that slot. The pets are only forgotten here, not freed.
void ALO_EntranceElevatorDestructor(Task* task) {
    if (MovableLandSlot* slot = ElevLandOf(task)) {
        DynamicLandRemove(task, &slot->node);
        LandObjectFree(slot);
        task->userData.pointer = nullptr;
    }
    if (EntranceElevatorTask == task) EntranceElevatorTask = nullptr;
    for (Task*& pet : EntranceElevatorPets) pet = nullptr;
}

// ---- Lamps and gate --------------------------------------------------------------------------------

void ALO_EntranceLampExecutor(Task*) {}

void ALO_EntranceLampManagerDestructor(Task* task) {
    if (EntranceLampManagerTask == task) EntranceLampManagerTask = nullptr;
}

// Takes the same steps as EntEntranceRaceStart in the menu manager, the other way to the race, so
// a change to one belongs in both. The area test keeps GardenPreviousArea from being overwritten
// with the race itself.
void ElevEntranceGateStart() {
    SeStopAll();
    if (MusicWork) MusicWork->queuedState = 3;
    VoiceStopAll();
    CarryPetRecord = nullptr;
    AL_SaveDataFinish();
    if (GardenCurrentArea != AreaRace) {
        GardenPreviousArea = GardenCurrentArea;
        GardenNextArea = AreaRace;
    }
    StageEndRequest = EndRestartFade;
    ParticleFreeAll();
}

void ALO_EntranceGateExecutor(Task* task) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case 1: {
        // Opening from 0 to 7 at 0.1 a frame takes about 70 frames. The clamp leaves exactly 7,
        // the value the displayer compares with.
        w->scale.x += 0.1f;
        if (w->scale.x >= 7.0f) {
            w->scale.x = 7.0f;
            w->mode = 2;
            w->timer = 0;
        }
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        if (ElevNoAreaChange()) SeRequestAtTimed(3, at, task, 0, 0, 10);
        break;
    }
    case 2:
        // Testing for equality keeps the request from being repeated on the following frames while
        // the timer runs on.
        if (++w->timer == 241) ElevEntranceGateStart();
        break;
    default: break;
    }
}

void ALO_EntranceGateDisplayer(Task* task) {
    const TaskWork* w = task->work;
    // The closed model is drawn through the whole opening count and is swapped for the open one
    // when scale.x reaches its limit.
    ElevDrawModel(w->scale.x >= 7.0f ? "object_al_ent_gate_open" : "object_al_ent_gate", w->position.x, w->position.y,
              w->position.z);
}

void ALO_EntranceGateDestructor(Task* task) {
    if (EntranceGateTask == task) EntranceGateTask = nullptr;
}

// ---- Intro camera ----------------------------------------------------------------------------------

std::int32_t ElevStepAngle(std::int32_t from, std::int32_t to, std::int32_t step) {
    const auto d = static_cast<std::int16_t>(to - from);
    if (d > step) return from + step;
    if (d < -step) return from - step;
    return to;
}

// Goes to state 4 rather than 5 because state 4 is what opens the menus. With the eye already on
// its target, the next step gets z = -33.01 and y = 11.48, both past their thresholds, and
// finishes at once.
void ElevCameraSkipToEnd(EntranceCameraStatics& c) {
    c.state = 4;
    c.eye[1] = 11.5f;
    c.eye[2] = -33.0f;
    c.angle[0] = -14;
    c.vertical = c.depth = 0.0f;
}

} // namespace

// There is one elevator at a time: a second call returns the existing task. Each failure on the
// way frees the task and returns null.
Task* ALO_EntranceElevatorCreate() {
    if (EntranceElevatorTask) return EntranceElevatorTask;
    Task* task = TaskCreateWithWork(2, "ALO_EntranceElevatorExecutor", ALO_EntranceElevatorExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = ALO_EntranceElevatorDisplay;
    task->destructor = ALO_EntranceElevatorDestructor;
    task->work->position = {0.0f, 0.0f, -75.5f};
    // The doors start 12 to either side and the platform 20 below the floor, the values the
    // executor counts up from.
    task->work->scale = {12.0f, -20.0f, 0.0f};
    // Without its land the platform could not carry anyone: no elevator then.
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) {
        RuntimeDiagnostic("entrance: no moving land left for the elevator\n");
        TaskFree(task);
        return nullptr;
    }
    slot->node = KwObject{};
    slot->node.flags = 0x17u & ~3u;
    slot->node.model = &ElevPlatformModel;
    slot->node.form = KwModelForm::Basic;
    slot->node.scale = {1, 1, 1};
    task->userData.pointer = slot;
    // The node is placed before it is registered, so the collision first meets it at the
    // platform's height and not at the origin.
    ElevLandFollow(task);
    DynamicLandAdd(LandFlagSolid | LandFlagMoving | 0x40000000u, &slot->node, task);
    EntranceElevatorTask = task;
    for (Task*& pet : EntranceElevatorPets) pet = nullptr;
    return task;
}

EntranceElevatorView EntranceElevatorViewOf(Task* task) {
    if (!task || !task->work) return {};
    return {task->work->scale.x, task->work->scale.y};
}

// Outside the party race the opponents fill slots 1 to 7 here and slot 0 keeps the player's pet; a
// party race comes with its slots already filled. Call it before the elevator starts, as the pets
// are placed for the lowered platform.
void EntranceElevatorLoadPets() {
    if (RaceChoice.kind != RaceParty) {
        RaceOpponentsLoad();
        for (int k = 0; k < OpponentSlots; ++k)
            RaceChoice.entrants[1 + k] = RaceOpponentRecords[k][PetOff::Type] > 1 ? RaceOpponentRecords[k] : nullptr;
    }
    for (int slot = 0; slot < 8; ++slot) {
        EntranceElevatorPets[slot] = nullptr;
        std::uint8_t* record = RaceChoice.entrants[slot];
        if (!record) continue;
        // Radius 1 to 9 around z -75 stays well inside the platform's half width of 12, whose
        // centre is at z -75.5. Height -16 is 4 above the platform's start at -20.
        const float r = 1.0f + 8.0f * ElevUnit(), a = ElevUnit() * 6.2831853f;
        const float at[3] = {std::sin(a) * r, -16.0f, std::cos(a) * r - 75.0f};
        Task* pet = CreateLumo(record, 0, nullptr, at, static_cast<std::int32_t>(ElevUnit() * 65536.0f));
        PetWork* w = AL_PetWorkOf(pet);
        // The slot's entry was set to null above, so a pet that could not be made leaves a gap
        // that the later loops pass over.
        if (!w) continue;
        AL_SetBehavior(pet, EntranceElevatorPetStand, -1);
        // The walking target is stored now but waits: the standing behavior ignores it until
        // EntranceElevatorPetsArrive replaces that behavior.
        if (MoveWork* move = MoveWorkOf(pet)) move->target = {ElevArrival[slot][0], ElevArrival[slot][1], ElevArrival[slot][2]};
        w->flags = (w->flags | 0x2000u) & ~0x20u;
        EntranceElevatorPets[slot] = pet;
    }
}

void EntranceElevatorStart() {
    if (!EntranceElevatorTask || !EntranceElevatorTask->work) return;
    EntranceElevatorTask->work->mode = 1;
    if (ElevNoAreaChange()) SeRequest(2, EntranceElevatorTask, 0, 0);
}

// Replaces the standing behavior with facing the target, then adds the walk and the half turn. A
// push is left out when the pet's behavior count has already reached 15.
void EntranceElevatorPetsArrive() {
    for (Task* pet : EntranceElevatorPets) {
        PetWork* w = AL_PetWorkOf(pet);
        if (!w) continue;
        AL_SetBehavior(pet, AL_BehaviorFaceTarget, -1);
        if (w->mind.count < 15) AL_PushBehavior(pet, AL_BehaviorWalkToTarget);
        if (w->mind.count < 15) AL_PushBehavior(pet, AL_BehaviorTurnHalf);
    }
}

int EntranceElevatorPetStand(Task* pet) {
    PetWork* w = AL_PetWorkOf(pet);
    // The step marks the motion as requested, so it is asked for once and not restarted each
    // frame. Returning 0 every time leaves the ending to EntranceElevatorPetsArrive.
    if (w && w->mind.step == 0) {
        AL_MotionRequest(pet, 1);
        w->mind.step = 1;
    }
    return 0;
}

Task* ALO_EntranceLampCreate(float x, float y, float z) {
    Task* task = TaskCreateWithWork(2, "ALO_EntranceLampExecutor", ALO_EntranceLampExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {x, y, z};
    task->displayLate = ALO_EntranceLampDisplayer;
    // The first lamp also makes the manager the lamps share. If that fails, the lamp is still
    // returned and the next lamp tries again.
    if (!EntranceLampManagerTask) {
        Task* manager = TaskCreateWithWork(2, "ALO_EntranceLampManager", ALO_EntranceLampManager, TaskWithWork);
        if (manager && !manager->work) {
            TaskFree(manager);
            manager = nullptr;
        }
        if (manager) manager->destructor = ALO_EntranceLampManagerDestructor;
        EntranceLampManagerTask = manager;
    }
    return task;
}

// The first frame only sets texture 16. After that the number rises every second frame and 31 goes
// back to 16, so a cycle of 16 textures lasts 32 frames.
void ALO_EntranceLampManager(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0) {
        w->id = 16;
        w->mode = 1;
        return;
    }
    if (++w->timer >= 2) {
        w->timer = 0;
        w->id = static_cast<std::uint8_t>(w->id >= 31 ? 16 : w->id + 1);
    }
}

int ALO_EntranceLampTexture() {
    // Without a manager the lamps keep the first texture of the cycle.
    return EntranceLampManagerTask && EntranceLampManagerTask->work ? EntranceLampManagerTask->work->id : 16;
}

Task* ALO_EntranceGateCreate() {
    Task* task = TaskCreateWithWork(2, "ALO_EntranceGateExecutor", ALO_EntranceGateExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = ALO_EntranceGateDisplayer;
    task->destructor = ALO_EntranceGateDestructor;
    task->work->position = {0.0f, 0.0f, -101.5f};
    task->work->scale.x = 0.0f;
    // A later gate takes over this pointer; the destructor compares tasks, so freeing an older
    // gate does not clear it.
    EntranceGateTask = task;
    return task;
}

// State 1 rises, 2 flies in, 3 brakes and sinks, 4 closes in on the final view and 5 holds it.
// State 0 sets the start values and, unless the flight is skipped, runs state 1 in the same call.
void AL_EntranceCameraStep(bool confirm) {
    EntranceCameraStatics& c = EntranceCameraState;
    bool skipped = false;
    if (c.state == 0) {
        c.eye[0] = 0.0f;
        c.eye[1] = 8.0f;
        c.eye[2] = 124.0f;
        c.angle[0] = 728;
        c.angle[1] = c.angle[2] = 0;
        c.vertical = c.depth = 0.0f;
        c.frames = 0;
        c.depthFactor = c.heightFactor = 0.1f;
        c.state = 1;
        // Straight from the main menu, or back from the race: the final view at once.
        if (GardenEntrySelector != 0 || GardenPreviousArea == AreaRace) skipped = true;
    } else if (c.state <= 3 && c.frames > 61 && confirm) {
        // The press counts from the 63rd step on, when frames reads 62. States 4 and 5 are left
        // out because the final view is already being reached or held.
        skipped = true;
    }
    if (skipped) {
        // The final view at once; the menus open in the next frame.
        ElevCameraSkipToEnd(c);
        ++c.frames;
        return;
    }
    float& y = c.eye[1];
    float& z = c.eye[2];
    switch (c.state) {
    case 1:
        // Climbing from 8 to 24 takes about 160 frames, while the pitch needs 182 to go from 728
        // to 0, so state 2 finishes the turn at half the rate.
        y += 0.1f;
        if (y > 24.0f) c.state = 2;
        c.angle[0] = ElevStepAngle(c.angle[0], 0, 4);
        break;
    case 2:
        c.depth = std::max(c.depth - 0.033f, -1.0f);
        if (z >= -15.0f) z += c.depth;
        if (z < -15.0f) {
            c.state = 3;
            // Chosen so that the speed does not jump between states: at z = -15.5 and depth -1 the
            // factor is 1 / 17.5, and state 3 computes -17.5 times that, again -1. The divisor
            // stays near 17 or above here.
            c.depthFactor = -c.depth / (z + 33.0f);
        }
        c.angle[0] = ElevStepAngle(c.angle[0], 0, 2);
        break;
    case 3:
        c.depth = (-33.0f - z) * c.depthFactor;
        z += c.depth - 0.01f;
        if (z < -32.9f) z = -33.0f;
        c.vertical -= 0.01f;
        if (c.vertical <= -0.4f) {
            c.vertical = -0.4f;
            c.state = 4;
            // Matches state 4's first sinking speed to the 0.4 reached here: at y = 15.5 the
            // factor is 0.1, and -4 * 0.1 is -0.4. The lower limit of 0.01 avoids a division by
            // zero when y is already at 11.5.
            c.heightFactor = 0.4f / std::max(y - 11.5f, 0.01f);
        }
        y = std::max(y + c.vertical - 0.02f, 11.5f);
        c.angle[0] = ElevStepAngle(c.angle[0], 546, 10);
        break;
    case 4: {
        c.depth = (-33.0f - z) * c.depthFactor;
        // The easing alone would only creep toward -33; the constant 0.01 carries it over the
        // threshold. An axis that arrives first stays held, since each later step goes from -33 to
        // -33.01 and is pinned again.
        z += c.depth - 0.01f;
        const bool zHeld = z < -32.99f;
        if (zHeld) z = -33.0f;
        c.vertical = (11.5f - y) * c.heightFactor;
        y += c.vertical - 0.02f;
        const bool yHeld = y < 11.51f;
        if (yHeld) y = 11.5f;
        // The pitch turns toward the skip's pitch (not away from 546).
        c.angle[0] = ElevStepAngle(c.angle[0], -14, 14);
        // Both axes have to be held in the same frame. Moving to state 5 at once makes this the
        // only frame that asks for the menus.
        if (zHeld && yHeld) {
            AL_EntranceMenuManagerCreate();
            c.state = 5;
        }
        break;
    }
    case 5:
        // The pitch settles on the skip's, so both ways end on one view.
        c.angle[0] = ElevStepAngle(c.angle[0], -14, 14);
        break;
    default: break;
    }
    ++c.frames;
}

void AL_EntranceCameraFunc(CameraBlock*, CameraEntry*) {
    const bool confirm = (PadStates[0].pressed & PadA) != 0;
    AL_EntranceCameraStep(confirm);
    const EntranceCameraStatics& c = EntranceCameraState;
    CameraWorking.calc = 1;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
    CameraWorking.pos = {c.eye[0], c.eye[1], c.eye[2]};
    // The angles are kept signed for the stepping and cut to 16 bits here: -14 becomes 65522.
    CameraWorking.ang[0] = static_cast<std::uint32_t>(c.angle[0]) & 0xFFFF;
    CameraWorking.ang[1] = static_cast<std::uint32_t>(c.angle[1]) & 0xFFFF;
    CameraWorking.ang[2] = static_cast<std::uint32_t>(c.angle[2]) & 0xFFFF;
    CameraWorking.dist = 5.0f;
}

void AL_EntrancePiecesCreate() {
    // Cleared before the lamps are made, so that the first of them creates a manager instead of
    // relying on an old pointer.
    EntranceLampManagerTask = nullptr;
    for (float x : {-41.0f, -23.0f, 23.0f, 41.0f}) ALO_EntranceLampCreate(x, 24.0f, -101.5f);
    ALO_EntranceGateCreate();
    ALO_EntranceElevatorCreate();
}

std::int32_t EntranceCameraLevel = -1;

int AL_EntranceCameraInstall() {
    // Back to state 0, so each install starts the flight or the skip from its beginning.
    EntranceCameraState = {};
    const int level = CameraTopLevel(0) + 1;
    EntranceCameraLevel = CameraSetUserFunc(0, level, AL_EntranceCameraFunc) ? level : -1;
    return EntranceCameraLevel;
}

void AL_EntranceCameraRelease() {
    // The level is reset afterwards, so a second release, or one after a refused install, does
    // nothing.
    if (EntranceCameraLevel > 0) CameraReleaseMode(0, EntranceCameraLevel);
    EntranceCameraLevel = -1;
}
