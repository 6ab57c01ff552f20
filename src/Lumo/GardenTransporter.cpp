// The transporter machine of each garden: a booth with a floor panel and a
// hatch. Player 1 stepping onto the panel is drawn in and taken, with the pet
// in its arms if any, to the transporter area; coming back, the machine lets
// that pet out again, then the eggs, fruit and rings waiting for the garden.
#include "src/Lumo/PetMindInternal.h"
#include "src/Lumo/LumoServices.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwPcModel.h"
#include "platform/resource/PakTexture.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace petmind;

std::uint32_t OdekakeReturnFlag = 0;
PcModel* OdekakeMachineModel = nullptr;
std::int32_t OdekakeControlEnabled = 1;
OdekakeTransportPet OdekakePet = {};

namespace {

// The mailboxes' pet: the record a port slot received, waiting under request 0.
// The slot's value word cannot carry a record's address, so the record itself
// is copied into the free record the machine hands over; the take then clears
// the request as it does for every other value.
int TakeMailboxPet(std::uint8_t* freeRecord) {
    if (!AL_LinkManager || !freeRecord) return 0;
    for (AL_LinkSlot& s : AL_LinkManager->slots) {
        if (!s.request[0] || s.blocking) continue;
        std::memcpy(freeRecord, s.record, PetRecordSize);
        AL_LinkManagerTake0();
        return 1;
    }
    return 0;
}

} // namespace

// Anything waiting in the mailboxes brings the machine to its arrival, which
// hands out the pets, then the eggs, fruit and rings.
OdekakeLinkCalls OdekakeLink = {AL_LinkManagerAnyRequest, TakeMailboxPet, AL_LinkManagerTake1, AL_LinkManagerTakeItem,
                                AL_LinkManagerTake2};

// Out of the machine: the pet's first motion, then after 60 frames whatever it
// does of itself.
int AL_BehaviorArrival(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, 0);
        m->timer = 0;
        m->step = 1;
    }
    return ++m->timer > 60 ? BehaviorDone : BehaviorGoOn;
}

namespace {

const char MachineSource[] = "Lumo\\alo_odekake";
constexpr float PanelDown = -0.49f, PanelSink = 0.04f, PanelRise = 0.08f, HatchStep = 0.024f;
enum : std::uint32_t { HatchClosing = 0, HatchClosed = 1, HatchOpening = 2, HatchOpen = 3 };

// Shape 0 the floor panel, 1 the pet's way in (only while one is taken in), the
// rest the booth's walls and roof.
const CollisionShape MachineShapes[9] = {
    {0, 1, 112, 0, 4, {-0.4f, 2.0f, 0.0f}, 1.3f, 4.0f, 0.0f, 0, 0, 0, 0},
    {1, 0, 112, 0, 0, {-12.0f, 6.0f, -3.0f}, 15.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, 3, 119, 0, 0, {-11.0f, 1.0f, 0.0f}, 11.0f, 1.0f, 9.0f, 0, 0, 0, 0},
    {0, 1, 119, 0, 0, {-0.5f, 1.0f, 0.0f}, 9.0f, 1.0f, 0.0f, 0, 0, 0, 0},
    {0, 3, 119, 0, 0, {-13.3f, 4.0f, 0.0f}, 8.0f, 2.0f, 7.5f, 0, 0, 0, 0},
    {0, 2, 119, 0, 0, {-13.3f, 6.0f, 0.0f}, 8.0f, 7.2f, 0.0f, 0, 0, 16384, 0},
    {0, 3, 119, 0, 0, {-17.7f, 8.5f, 0.0f}, 4.0f, 7.5f, 12.0f, 0, 0, 0, 0},
    {0, 2, 119, 0, 0, {-17.7f, 16.0f, 0.0f}, 10.4f, 10.0f, 10.0f, 0, 0, 16384, 0},
    {0, 0, 116, 0, 0, {-11.0f, 2.0f, 0.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};
constexpr int MachineCollisionKind = 4;

bool MachineQuiet() { return GardenCurrentArea != GardenNextArea; }

void MachineSound(Task* task, int id, int volume = 0) {
    if (MachineQuiet()) return;
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(id, at, task, 0, volume);
}

void MachineMode(TaskWork* w, int mode) {
    w->mode = static_cast<std::uint8_t>(mode);
    w->timer = 0;
}

// "After n frames": the step acts on the frame in which the count before
// counting exceeds n - 1.
bool MachineAfter(TaskWork* w, int frames) { return w->timer++ > frames - 1; }

void MachineControl(int enabled) {
    OdekakeControlEnabled = enabled;
    if (TaskWork* player = PlayerTaskWorks[0]) {
        if (enabled)
            player->flags &= static_cast<std::uint16_t>(~PlayerStatusNoControl);
        else
            player->flags |= PlayerStatusNoControl;
    }
}

void PlayerStill() {
    if (VelocityWork* v = PlayerVelocityWorks[0]) {
        PlayerVelocityView* view = PlayerVelocityOf(v);
        view->velocity = {0.0f, 0.0f, 0.0f};
        view->push = {0.0f, 0.0f, 0.0f};
    }
}

// Where the machine lets its arrivals out, and their heading.
void SpawnPoint(const TaskWork* w, float at[3], Angle* heading) {
    const Angle h = static_cast<Angle>(w->rotation[1]);
    const Angle side = static_cast<Angle>(h + 16384);
    at[0] = w->position.x - 13.3f * kwGetSine(side);
    at[1] = w->position.y;
    at[2] = w->position.z - 13.3f * kwGetCosine(side);
    *heading = side;
}

void Launch(Task* task, Task* made, Angle heading) {
    if (MoveWork* move = made ? MoveWorkOf(made) : nullptr)
        move->velocity = {0.5f * kwGetSine(heading), 1.5f, 0.5f * kwGetCosine(heading)};
    MachineSound(task, 0x1019);
}

// A free pet record of the active garden, or null.
std::uint8_t* FreePetSlot() {
    for (int i = 0; i < PetRecordCount; ++i)
        if (std::uint8_t* r = AL_PetRecord(AL_SaveActiveIndex(), i); r && r[PetOff::Type] == 0) return r;
    return nullptr;
}

Task* LivingPet(const std::uint8_t* record) {
    for (int n = 0; ALW_GetEntry(ALW_Pet, n); ++n)
        if (Task* pet = ALW_GetTask(ALW_Pet, n); pet && AL_PetRecordOf(pet) == record) return pet;
    return nullptr;
}

void TakeIn(Task* task, OdekakeMachineWork* m) {
    TaskWork* w = task->work;
    MachineSound(task, 0x800E);
    MachineControl(0);
    PauseForbidden = 1;
    CarryObjectCategory = -1;
    CarryObjectValue = 0;
    CarryPetRecord = nullptr;
    MachineMode(w, 5);
    CharacterWork* cw = PlayerCharacterWorks[0];
    Task* held = cw ? cw->heldObject : nullptr;
    const ALW_Entry* e = held ? ALW_EntryOf(held) : nullptr;
    if (!e) return;
    if (e->category == ALW_Pet) {
        // A pet without its record cannot travel: it is treated as no pet.
        std::uint8_t* record = AL_PetRecordOf(held);
        if (!record) return;
        MachineMode(w, 2);
        ColliShapeEnable(task, 1);
        m->hatchState = HatchOpening;
        MachineSound(task, 0, -20);
        OdekakePet = {1, record};
        return;
    }
    CarryObjectCategory = e->category;
    CarryObjectValue = e->value;
}

void MachineStep(Task* task, OdekakeMachineWork* m, bool onPanel) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        ColliShapeDisable(task, 1);
        MachineControl(1);
        PauseForbidden = 0;
        m->hatchState = HatchClosing;
        if (!OdekakePet.inTransporter && !(OdekakeLink.hasPet && OdekakeLink.hasPet())) {
            MachineMode(w, 1);
            ALCAM_FocusOn = 0;
        } else {
            MachineMode(w, 8);
            m->pressed = 0;
            m->hatchState = HatchOpening;
            MachineControl(0);
            ALCAM_FocusOn = 1;
        }
        break;
    case 1:
        if (onPanel && !m->pressed) TakeIn(task, m);
        break;
    case 2:
        if (m->hatchState == HatchOpen) {
            if (TaskWork* player = PlayerTaskWorks[0]) {
                PlayerReleaseHeldObject(0, player);
                player->flags &= static_cast<std::uint16_t>(~(0x100u | 0x400u | 0x2000u));
            }
            MachineMode(w, 3);
        }
        break;
    case 3:
        if (MachineAfter(w, 91)) {
            ColliShapeDisable(task, 1);
            MachineMode(w, 4);
            m->hatchState = HatchClosing;
            MachineSound(task, 0, -20);
        }
        break;
    case 4:
        if (m->hatchState == HatchClosed) MachineMode(w, 5);
        break;
    case 5:
        if (FadeLevel() == 0 && MachineAfter(w, 31)) MachineMode(w, 6);
        break;
    case 6:
        if (FadeToColorStep(255, 255, 255, 255)) {
            AL_ChangeStage(AreaOdekake);
            MachineMode(w, 7);
        }
        break;
    case 7: break;
    case 8:
        MachineControl(0);
        if (m->hatchState == HatchOpen && MachineAfter(w, 31)) MachineMode(w, 9);
        break;
    case 9: {
        float at[3];
        Angle heading;
        SpawnPoint(w, at, &heading);
        Task* pet = nullptr;
        if (OdekakePet.inTransporter) {
            // The garden's start may already have made the pet from its record:
            // then that one steps out, rather than a second of it.
            if (OdekakePet.record) pet = LivingPet(OdekakePet.record);
            if (pet) {
                pet->work->position = {at[0], at[1], at[2]};
                pet->work->rotation[1] = heading;
            } else if (OdekakePet.record) {
                pet = CreateLumo(OdekakePet.record, 0, nullptr, at, heading);
            }
            OdekakePet = {};
        } else if (OdekakeLink.hasPet && OdekakeLink.hasPet() && OdekakeLink.takePet) {
            // A pet from the mailboxes needs a free record; without one it waits.
            if (std::uint8_t* slot = FreePetSlot()) {
                if (OdekakeLink.takePet(slot)) pet = CreateLumo(slot, 0, nullptr, at, heading);
            }
        }
        if (pet) {
            AL_SetBehavior(pet, AL_BehaviorArrival, -1);
            Launch(task, pet, heading);
            MachineMode(w, 10);
        } else {
            MachineMode(w, 11);
        }
        break;
    }
    case 10:
        if (MachineAfter(w, 31)) MachineMode(w, 9);
        break;
    case 11: {
        // An egg needs a free pet record too; without one it stays in the mailbox.
        std::uint8_t* slot = FreePetSlot();
        if (!slot || !OdekakeLink.takeEgg) {
            MachineMode(w, 16);
            break;
        }
        std::int32_t value = OdekakeLink.takeEgg();
        if (value == -1) {
            MachineMode(w, 16);
            break;
        }
        if (value > 0) value += 53;
        // New-born genes whose egg code is the mailbox's value.
        std::uint8_t genes[PetGenesSize] = {};
        AL_ParamInitNew(genes);
        genes[GeneOff::EggCode] = static_cast<std::uint8_t>(value);
        float at[3];
        Angle heading;
        SpawnPoint(w, at, &heading);
        if (Task* egg = AL_CreateEgg(genes, slot, 0, at, 3)) {
            egg->work->rotation[1] = heading;
            Launch(task, egg, heading);
            MachineMode(w, 12);
        } else {
            MachineMode(w, 16);
        }
        break;
    }
    case 12:
        if (MachineAfter(w, 31)) MachineMode(w, 11);
        break;
    case 16: {
        const std::int32_t item = OdekakeLink.takeItem ? OdekakeLink.takeItem() : 0xF0;
        if (item == 0xF0) {
            MachineMode(w, 13);
        } else if (item >= 0 && item <= 6) {
            float at[3];
            Angle heading;
            SpawnPoint(w, at, &heading);
            if (Task* fruit = ALO_FruitCreate(item + 13, at, heading, nullptr, AL_SaveFindFreeSlot(ALW_Fruit))) {
                Launch(task, fruit, heading);
                MachineMode(w, 17);
            }
        }
        // 0xFF and values of 7 and above make nothing this frame.
        break;
    }
    case 17:
        if (MachineAfter(w, 31)) MachineMode(w, 16);
        break;
    case 13:
        m->ringAmount = OdekakeLink.takeRings ? OdekakeLink.takeRings() : -1;
        if (m->ringAmount < 1) {
            MachineMode(w, 19);
        } else {
            FTaskCreate(48.0f, 32.0f);
            MachineMode(w, 14);
        }
        break;
    case 14:
        if (MachineAfter(w, 31)) {
            MachineMode(w, 15);
            AL_SetRingTotal(m->ringAmount + RingCounter.target);
        }
        break;
    case 15:
        if (MachineAfter(w, 181)) {
            FTaskDelete();
            MachineMode(w, 13);
        }
        break;
    case 19:
        if (MachineAfter(w, 91)) MachineMode(w, 20);
        break;
    case 20:
        MachineMode(w, 0);
        ALCAM_FocusOn = 0;
        MachineControl(1);
        break;
    default: MachineMode(w, 0); break;
    }
}

void MachineDisplayer(Task* task) {
    OdekakeMachineWork* m = ALO_OdekakeMachineWorkOf(task);
    if (!m) return;
    const TaskWork* w = task->work;
    // The hologram above the booth, facing the garden's middle.
    if (OdekakeMachineModel) {
        const bool dark = GardenCurrentArea == AreaDark;
        kwDrawPcModel(w->position.x + (dark ? -12.0f : 12.0f), w->position.y + 20.5f,
                      w->position.z + (dark ? -12.0f : 12.0f), 0, static_cast<Angle>(dark ? 41238 : 8470), 0, 9.5f,
                      9.5f, 9.5f, OdekakeMachineModel, kPcModelTriangles);
    }
    static const char* const parts[3] = {"object_al_odekake_body", "object_al_odekake_panel", "object_al_odekake_hatch"};
    kwPushMatrixStack();
    KwMatrix* mx = kwGetCurrentMatrix();
    kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(mx, static_cast<Angle>(w->rotation[1]));
    if (KwObject* body = DataDllLookupBasicObject(parts[0])) kwDrawBasicTree(body);
    if (KwObject* panel = DataDllLookupBasicObject(parts[1])) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, m->panelDepth, 0.0f);
        kwDrawBasicTree(panel);
        kwPopMatrixStack();
    }
    if (KwObject* hatch = DataDllLookupBasicObject(parts[2])) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -12.0f, 6.22f, 0.0f);
        kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(-70.0f * m->hatchOpening * 65536.0f / 360.0f));
        kwDrawBasicTree(hatch);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void MachineDestructor(Task* task) {
    if (ALCAM_FocusTask == task) ALCAM_FocusTask = nullptr;
    kwReleasePcModel(OdekakeMachineModel);
    OdekakeMachineModel = nullptr;
}

} // namespace

OdekakeMachineWork* ALO_OdekakeMachineWorkOf(Task* task) {
    return task && task->exec == ALO_OdekakeMachineExecutor ? reinterpret_cast<OdekakeMachineWork*>(task->auxWork)
                                                            : nullptr;
}

void ALO_OdekakeMachineExecutor(Task* task) {
    OdekakeMachineWork* m = ALO_OdekakeMachineWorkOf(task);
    if (!m) return;
    TaskWork* w = task->work;
    // The panel sinks under player 1 and rises again when left.
    ColliHitCursorReset();
    const bool onPanel = ColliFindPlayerHitOnShape(task, 0) != nullptr;
    if (onPanel) {
        m->panelDepth -= PanelSink;
        if (m->panelDepth < PanelDown) {
            m->panelDepth = PanelDown;
            m->pressed = 1;
        }
    } else {
        m->panelDepth += PanelRise;
        if (m->panelDepth > 0.0f) {
            m->panelDepth = 0.0f;
            m->pressed = 0;
        }
    }
    if (m->hatchState == HatchClosing) {
        m->hatchOpening -= HatchStep;
        if (m->hatchOpening <= 0.0f) {
            m->hatchOpening = 0.0f;
            m->hatchState = HatchClosed;
        }
    } else if (m->hatchState == HatchOpening) {
        m->hatchOpening += HatchStep;
        if (m->hatchOpening > 1.0f) {
            m->hatchOpening = 1.0f;
            m->hatchState = HatchOpen;
        }
    }
    TaskWork* player = PlayerTaskWorks[0];
    if (!OdekakeControlEnabled && w->mode != 1 && player) {
        // The machine draws the player in, facing out of the booth.
        PlayerStill();
        player->position.x += (w->position.x - player->position.x) * 0.2f;
        player->position.z += (w->position.z - player->position.z) * 0.2f;
        const Angle want = static_cast<Angle>(32768 - w->rotation[1]);
        const std::int16_t turn = static_cast<std::int16_t>(static_cast<Angle>(want - player->rotation[1]));
        player->rotation[1] = static_cast<Angle>(player->rotation[1] + std::clamp<int>(turn, -1280, 1280));
        ALCAM_FocusOn = 1;
    }
    if (OdekakeReturnFlag && player) {
        OdekakeReturnFlag = 0;
        PlayerStill();
        PlayerSetPosition(0, w->position.x, w->position.y + 5.0f, w->position.z);
        player->rotation[1] = static_cast<Angle>(32768 - w->rotation[1]);
    }
    MachineStep(task, m, onPanel);
    ColliRegister(task);
}

void ALO_OdekakeMachine(Task* task) {
    task->destructor = MachineDestructor;
    ColliInit(task, MachineShapes, 9, MachineCollisionKind);
    auto* m = static_cast<OdekakeMachineWork*>(MemCalloc(1, sizeof(OdekakeMachineWork), MachineSource, 1));
    if (!m) {
        task->exec = TaskFree;
        return;
    }
    if (task->auxWork) MemFree(task->auxWork, MachineSource, 1);
    task->auxWork = reinterpret_cast<AuxWork*>(m);
    // Standing on the panel when the garden starts does not set it off.
    m->pressed = 1;
    m->panelDepth = PanelDown;
    m->hatchState = HatchClosing;
    task->exec = ALO_OdekakeMachineExecutor;
    task->display = MachineDisplayer;
    task->destructor = MachineDestructor;
    ALCAM_FocusTask = task;
    ALCAM_FocusOn = 0;
}

Task* ALO_OdekakeMachineCreate(const float position[3], std::int32_t heading) {
    if (!OdekakeMachineModel) OdekakeMachineModel = PcModelLoad();
    Task* task = TaskCreateWithWork(2, "ALO_OdekakeMachine", ALO_OdekakeMachine, TaskWithWork);
    if (task && !task->work) {
        TaskFree(task);
        task = nullptr;
    }
    if (!task) {
        kwReleasePcModel(OdekakeMachineModel);
        OdekakeMachineModel = nullptr;
        return nullptr;
    }
    if (position) task->work->position = {position[0], position[1], position[2]};
    task->work->rotation[1] = heading;
    return task;
}
