// The pet task "LUMO": made from a pet record of the garden file (or a private
// copy of one, or from nothing), it runs the pet's parts in a fixed order every
// frame and draws the pet's body or the special model its record names. A record
// of an egg becomes the egg's task instead (LumoEgg.cpp). The pet's work and the
// egg's work share their first member, the TaskWork the task system and the registry see.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/land/Land.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"

#include <cstring>

namespace {

const char LumoSource[] = "Lumo\\Lumo";

bool AreaRunsLate(std::int32_t area) { return area == 5 || area == 8 || area == 10 || area == 11 || area == 12; }

// The pet's or egg's work as its own record: allocated zero-filled, its TaskWork
// header handed to the task, freed by the task system with the task.
template <class Work>
Work* AttachWork(Task* task, const char* source, int line) {
    auto* work = static_cast<Work*>(MemCalloc(1, sizeof(Work), source, line));
    if (!work) return nullptr;
    if (task->work) MemFree(task->work, source, line);
    task->work = &work->head;
    return work;
}

// A private copy of a record (or a fresh one, with new genes): 1,244 bytes.
std::uint8_t* OwnedRecord(const std::uint8_t* from, int line) {
    auto* copy = static_cast<std::uint8_t*>(MemCalloc(1, PetRecordUsed, LumoSource, line));
    if (!copy) return nullptr;
    if (from) {
        std::memcpy(copy, from, PetRecordUsed);
    } else {
        AL_ParamInitNew(copy + PetOff::Genes);
    }
    return copy;
}

// The egg and runner bodies: a chunk-model tree of the data library with the
// body textures at the pet's place, turned by its z, x and y rotations (each
// only when nonzero) and posed by its main motion controller. The motion draw
// walks chunk models, so the tree is looked up as one (as the egg task does).
void DrawNamedAt(const char* name, const TaskWork* w, const MotionCtrl* motion) {
    KwObject* object = DataDllLookupObject(name);
    if (!object || !w) return;
    if (KwTexList* body = AL_GardenTexList("AL_BODY")) kwSetTextureList(body);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    AL_DrawMotionObject(motion, object);
    kwPopMatrixStack();
}

} // namespace

const CollisionShape AL_PetShapes[5] = {
    {0x91, 1, 0x70, 0x00, 0x782008u, {0.0f, 2.0f, 0.0f}, 15.0f, 4.0f, 0.0f, 0, 0, 0, 0},
    {0x81, 0, 0x07, 0x00, 0x2400u, {0.0f, 2.0f, 0.0f}, 1.5f, 2.5f, 0.7f, 0, 0, 0, 0},
    {0x92, 1, 0x70, 0x00, 0x782008u, {0.0f, 2.0f, 0.0f}, 5.0f, 4.0f, 0.0f, 0, 0, 0, 0},
    {0x95, 0, 0x70, 0xEE, 0x2410u, {0.0f, 2.0f, 3.7f}, 2.8f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0x00, 0, 0x70, 0x00, 0x2410u, {0.0f, 2.0f, 0.0f}, 1.4f, 0.0f, 0.0f, 0, 0, 0, 0},
};

int AL_PetTaskLevel() { return AreaRunsLate(GardenCurrentArea) ? 4 : 2; }

PetWork* AL_PetWorkOf(Task* task) {
    if (!task || !task->work || task->exec == AL_EggExec) return nullptr;
    // A racer is a pet whose destructor the race replaced.
    if (task->destructor != AL_LumoDestructor && task->destructor != ALR_RacerDestructor) return nullptr;
    return reinterpret_cast<PetWork*>(task->work);
}

EggWork* AL_EggWorkOf(Task* task) {
    if (!task || !task->work || task->destructor != AL_EggDestruct) return nullptr;
    return reinterpret_cast<EggWork*>(task->work);
}

std::uint8_t* AL_PetRecordOf(Task* task) {
    if (PetWork* pet = AL_PetWorkOf(task)) return pet->record;
    if (EggWork* egg = AL_EggWorkOf(task)) return egg->record;
    return nullptr;
}

Task* CreateLumo(std::uint8_t* record, int copy, const PetLook* look, const float position[3],
                 std::int32_t heading) {
    if (record) {
        if (record[PetOff::Type] == PetTypeEgg) return AL_CreateEgg(nullptr, record, copy, position, 0);
        if (record[PetOff::Type] == PetTypeNone) {
            if (record[PetOff::InvalidMark] == 0xFF) {
                RuntimeDiagnostic("CreateLumo Recieved Illegal Data !!!!\n");
                return nullptr;
            }
            record[PetOff::Type] = PetTypeChild;
            AL_ParamInitNew(record + PetOff::Genes);
        }
    }
    Task* task = TaskCreateWithWork(AL_PetTaskLevel(), "LUMO", LUMO, TaskWithExtraWork);
    if (!task) return nullptr;
    PetWork* pet = task->extraWork ? AttachWork<PetWork>(task, LumoSource, 363) : nullptr;
    std::uint8_t* own = nullptr;
    if (pet && (!record || copy)) {
        own = OwnedRecord(record, record ? 435 : 444);
        if (!own) pet = nullptr;
    }
    if (!pet) {
        TaskFree(task);
        return nullptr;
    }
    if (position) pet->head.position = {position[0], position[1], position[2]};
    pet->head.rotation[1] = heading;
    ALW_Register(task, ALW_Pet, 0, copy ? 0 : reinterpret_cast<std::intptr_t>(record));
    task->display = AL_LumoDisplay;
    task->destructor = AL_LumoDestructor;
    if (AreaRunsLate(GardenCurrentArea)) {
        task->displayLate = AL_LumoDisplayMark;
    } else {
        task->displaySorted = AL_LumoDisplayMark;
    }
    ColliInit(task, AL_PetShapes, 5, PetCollisionKind);
    pet->landValue = 0.0f;
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->gravity = PetGravity;
        move->probeHeight = 3.0f;
        move->bottomOffset = -3.0f;
        move->ownerValue0 = 1.5f;
        move->groundBounce = PetBounce;
        move->groundFriction = PetFriction;
        move->owner0 = pet->head.id;
        // Carried by player 1, a pet is held as the character carries a body of size 3.
        move->holdTilt = static_cast<Angle>(AL_GetHoldAngle(3.0f));
        move->flags |= MoveAutoStop;
    }
    if (own) {
        pet->record = own;
        pet->ownsRecord = 1;
    } else {
        pet->record = record;
    }
    std::uint8_t* r = pet->record;
    std::uint8_t* genes = r + PetOff::Genes;
    if (genes[GeneOff::Applied] == 0) {
        r[PetOff::Garden] = static_cast<std::uint8_t>(GardenCurrentArea);
        AL_PartsClear(task);
        AL_GeneApply(r, genes);
    }
    if (GardenCurrentArea <= 3) r[PetOff::Garden] = static_cast<std::uint8_t>(GardenCurrentArea);
    if (look) AL_LookApply(look, r);
    AL_PerceptionInit(task);
    AL_BehaviorInit(task);
    AL_MotionInit(task);
    AL_ShapeInit(task);
    AL_HeadMarkInit(task);
    AL_FaceInit(task);
    AL_PartsApply(task);
    ObjectSetHoldClass(&pet->head, 10);
    pet->flags |= 0x200u | 0x8u | 0x2u | 0x4u | 0x10u | 0x20000u | 0x20u | 0x40u | 0x40000u | 0x80000u | 0x100000u;
    pet->flags &= ~(0x80u | 0x2000u);
    if (r[PetOff::BodyKind] == 3) AL_MinimalMotionInit(task, r[PetOff::MinimalIndex]);
    return task;
}

void LUMO(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    if (pet->frame < 3) AL_EmotionMarkUpdate(task, 1);
    if (!PetRunSwitch) return;
    AL_BehaviorControl(task);
    if (pet->flags & 0x4u) AL_MotionAdvance(task);
    AL_EmotionMarkUpdate(task, 0);
    AL_FaceExec(task);
    AL_ShapeExec(task);
    if (pet->flags & 0x2u) MoveWorkStep(task);
    AL_LandStep(task);
    ++pet->frame;
    if (pet->flags & 0x8u) {
        ColliRegister(task);
    } else {
        ColliResetHits(task);
    }
    if (pet->record[PetOff::BodyKind] == 3) AL_MinimalMotionAdvance(task);
    if (pet->flags & 0x80000u) {
        const float at[3] = {(pet->footPoints[0][0] + pet->footPoints[1][0]) * 0.5f, pet->footPoints[0][1],
                             (pet->footPoints[0][2] + pet->footPoints[1][2]) * 0.5f};
        AL_NoctelTexAdd(at, 0.3f);
    }
}

void AL_LumoDisplay(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    // The pet draws with the lit model programs and its own light whatever the
    // passes before it left selected: in a menu area only sprites (drawn with
    // the plain program) come before it.
    const std::int32_t shaderMode = KwShaderModeCurrent;
    kwSetShaderMode(1);
    LightSelect(AL_PetLight);
    AL_PaletteApply(task, pet->shape.paletteSlot);
    switch (pet->record[PetOff::BodyKind]) {
    case 0:
    case 4: AL_DrawPet(task); break;
    case 1: DrawNamedAt("object_al_egglumo_egglumo", &pet->head, &pet->mind.motion); break;
    case 2: DrawNamedAt("object_al_kibrunner_kibrunner", &pet->head, &pet->mind.motion); break;
    case 3: AL_MinimalModelDraw(task, pet->record[PetOff::MinimalIndex]); break;
    default: break;
    }
    LightSelect(AL_NormalLight);
    kwSetShaderMode(shaderMode);
}

void AL_LumoDisplayMark(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    const int kind = pet->record[PetOff::BodyKind];
    if (kind == 0 || kind == 4) AL_HeadMarkDraw(task);
}

void AL_LumoDestructor(Task* task) {
    PetWork* pet = reinterpret_cast<PetWork*>(task->work);
    AL_ParamFukidasiForget(task);
    AL_ShapeFreeWork(pet);
    ALW_Unregister(task);
    if (pet && pet->ownsRecord && pet->record) {
        MemFree(pet->record, LumoSource, 203);
        pet->record = nullptr;
        pet->ownsRecord = 0;
    }
}

void AL_LumoErase(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    if (pet->record) std::memset(pet->record, 0, PetRecordUsed);
    task->exec = TaskMarkFree;
}

