// The egg: task "EGG", made from a pet record (a saved egg, a newborn, a reborn
// pet or the egg a courtship lays). It rolls until it lies still, waits out its
// hatch countdown at rest (or hatches early once it was shaken while carried),
// shakes two or three times and breaks open, and the pet comes out on the same
// record. An egg thrown hard against a wall breaks at once and the pet flies
// out. The carry tilt of every holdable garden object is here too.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"

#include <cmath>
#include <cstring>

using namespace petmind;

namespace {

const char EggSource[] = "Lumo\\al_egg";

// Shape 0 the pick-up range, 1 the body while resting or rolling, 2 the body
// while shaking (switched off by its 0x10 flag until then).
const CollisionShape EggShapes[3] = {
    {0x00, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0x00, ColliFormSphere, 0x06, 0x0C, 0x0000u, {0.0f, 2.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0x00, ColliFormSphere, 0x77, 0x0C, 0x0010u, {0.0f, 2.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};
constexpr int EggCollisionKind = 5;
constexpr float EggShakeFrames = 16.0f, EggMotionStep = 0.16f;
// The cocoon's open and hold times: a reborn egg keeps out of collisions while
// the cocoon it came from finishes.
constexpr std::int32_t RebornCollisionDelay = 900 + 35 + 900;

void ShapeSwitch(Task* task, int n, bool on) {
    CollisionRecord* record = task->work ? task->work->collision : nullptr;
    if (!record || n >= record->shapeCount) return;
    if (on) {
        record->shapes[n].flags &= ~ColliShapeDisabled;
    } else {
        record->shapes[n].flags |= ColliShapeDisabled;
    }
}

void SetState(EggWork* egg, int state) {
    egg->head.mode = static_cast<std::uint8_t>(state);
    egg->head.subMode = 0;
}

// The first frame of a state: true once (the sub-state marks it done).
bool FirstFrame(EggWork* egg) {
    if (egg->head.subMode) return false;
    egg->head.subMode = 1;
    return true;
}

bool EggHeld(const EggWork* egg) { return (egg->head.flags & 0x8000u) != 0; }

float Speed(Task* task) {
    const MoveWork* move = MoveWorkOf(task);
    return move ? std::sqrt(move->velocity.x * move->velocity.x + move->velocity.y * move->velocity.y +
                            move->velocity.z * move->velocity.z)
                : 0.0f;
}

void KeepPrevious(EggWork* egg) {
    egg->previous[0] = egg->head.position.x;
    egg->previous[1] = egg->head.position.y;
    egg->previous[2] = egg->head.position.z;
}

void MoveStep(Task* task, EggWork* egg) {
    if (egg->petFlags & PetFlagPhysics) MoveWorkStep(task);
    KeepPrevious(egg);
    AL_MoveLandCollide(task);
}

void EggSound(Task* task, int id) { PetSound(task, id, 0); }

// Both alleles of a personality pair (1 or 2) up or down by one, kept in 0..4.
void PairStep(std::uint8_t* record, int pair, int step) {
    std::uint8_t* alleles = record + PetOff::Genes + GeneOff::Personality + 2 * pair;
    for (int a = 0; a < 2; ++a) alleles[a] = static_cast<std::uint8_t>(std::clamp(alleles[a] + step, 0, 4));
}

// The shell top flies off as a hat of the egg's colour, kept in a free hat record.
void ShellTop(EggWork* egg, float vx, float vy, float vz) {
    const Angle r = static_cast<Angle>(GameRand() * 2);
    const float at[3] = {egg->head.position.x, egg->head.position.y + 1.5f, egg->head.position.z};
    const float velocity[3] = {vx + 0.15f * kwGetSine(r), vy + 1.0f, vz + 0.15f * kwGetCosine(r)};
    const int colour = egg->record ? egg->record[PetOff::EggCode] : 0;
    ALO_ObakeHeadCreate(colour + 16, at, static_cast<std::int32_t>(GameRand() * 2), velocity,
                        AL_SaveFindFreeSlot(ALW_Hat));
}

// The pet comes out on the egg's record: a record the egg allocated goes to the
// pet with it, so that the pet frees it (and the egg no longer does).
Task* Hatch(Task* task, EggWork* egg) {
    ALW_Unregister(task);
    std::uint8_t* record = egg->record;
    if (!record) return nullptr;
    record[PetOff::Type] = PetTypeChild;
    record[0x084] = 0xFF;
    const float at[3] = {egg->head.position.x, egg->head.position.y, egg->head.position.z};
    Task* pet = CreateLumo(record, 0, nullptr, at, egg->head.rotation[1]);
    if (PetWork* work = AL_PetWorkOf(pet); work && egg->ownsRecord) {
        work->ownsRecord = 1;
        egg->ownsRecord = 0;
    }
    return pet;
}

void AL_EggRest(Task* task, EggWork* egg) {
    if (FirstFrame(egg)) {
        ShapeSwitch(task, 0, true);
        ShapeSwitch(task, 1, true);
        ShapeSwitch(task, 2, false);
        egg->counter = static_cast<std::uint16_t>(60 + static_cast<int>(PetRand() * 120.0f));
    }
    if (EggHeld(egg)) {
        SetState(egg, 2);
        return;
    }
    if (egg->shakesNeeded == 0) {
        if (egg->counter == 0) {
            PairStep(egg->record, 1, 1);
            PairStep(egg->record, 2, -1);
            SetState(egg, 3);
            return;
        }
        --egg->counter;
    }
    if (egg->hatchCountdown-- < 0) {
        SetState(egg, 3);
        return;
    }
    if (task->work->collision && (task->work->collision->flags & ColliRecMoved)) SetState(egg, 1);
}

void AL_EggRoll(Task* task, EggWork* egg) {
    if (FirstFrame(egg)) {
        ShapeSwitch(task, 0, true);
        ShapeSwitch(task, 1, true);
        ShapeSwitch(task, 2, false);
        egg->counter = 0;
    }
    ALO_WaterFloat(task, 2.5f, egg->previous);
    MoveStep(task, egg);
    MoveWork* move = MoveWorkOf(task);
    if (move && (move->flags & MoveAtWall) && Speed(task) > 0.8f) {
        SetState(egg, 8);
        return;
    }
    if (move && (move->flags & MoveOnGround)) {
        if (Speed(task) < 0.05f) {
            if (egg->counter++ > 30) {
                move->velocity = move->acceleration = {0.0f, 0.0f, 0.0f};
                SetState(egg, 0);
                return;
            }
        } else {
            egg->counter = 0;
        }
    }
    if (EggHeld(egg)) SetState(egg, 2);
}

void AL_EggHeld(Task* task, EggWork* egg) {
    const TaskWork* player = PlayerTaskWorkAt(0);
    const std::int32_t playerHeading = player ? player->rotation[1] : 0;
    if (FirstFrame(egg)) {
        ShapeSwitch(task, 0, false);
        ShapeSwitch(task, 1, false);
        egg->headingSum = playerHeading + egg->head.rotation[1];
    }
    AL_EggCountMoves(task);
    egg->head.rotation[1] = egg->headingSum - playerHeading;
    if (EggHeld(egg)) return;
    if (MoveWork* move = MoveWorkOf(task)) {
        move->velocity.x *= 0.7f;
        move->velocity.z *= 0.7f;
        move->acceleration = {0.0f, 0.0f, 0.0f};
    }
    KeepPrevious(egg);
    SetState(egg, 1);
}

void AL_EggShake(Task* task, EggWork* egg) {
    if (FirstFrame(egg)) {
        ShapeSwitch(task, 0, false);
        ShapeSwitch(task, 1, false);
        egg->head.flags &= static_cast<std::uint16_t>(~0x240u);
        ShapeSwitch(task, 2, true);
        egg->head.id = PetRand() >= 0.6f ? 3 : 2;
    }
    egg->animFrame += EggMotionStep;
    if (egg->animFrame > EggShakeFrames) {
        egg->animFrame -= EggShakeFrames;
        if (egg->head.id > 0) --egg->head.id;
    }
    if (egg->head.id == 0) {
        EggSound(task, 0x1010);
        SetState(egg, PetRand() >= 0.5f ? 6 : 4);
    }
    if (egg->counter++ % 30 == 0 && PetRand() < 0.5f && egg->shown) EggSound(task, 0x100F);
    MoveStep(task, egg);
}

void AL_EggHatch(Task* task, EggWork* egg, PetBehavior first) {
    if (FirstFrame(egg)) {
        for (int n = 0; n < 3; ++n) ShapeSwitch(task, n, false);
        if (Task* pet = Hatch(task, egg)) AL_SetBehavior(pet, first, -1);
        egg->animFrame = 0.0f;
        egg->head.id = 0;
    }
    egg->animFrame += EggMotionStep;
    if (egg->animFrame > 15.0f) {
        ShellTop(egg, 0.0f, 0.0f, 0.0f);
        SetState(egg, 9);
    }
}

void AL_EggBreak(Task* task, EggWork* egg) {
    if (FirstFrame(egg)) {
        for (int n = 0; n < 3; ++n) ShapeSwitch(task, n, false);
        PairStep(egg->record, 1, -1);
        PairStep(egg->record, 2, 1);
        MoveWork* move = MoveWorkOf(task);
        const KwVector v = move ? move->velocity : KwVector{0.0f, 0.0f, 0.0f};
        if (Task* pet = Hatch(task, egg)) {
            if (MoveWork* pm = MoveWorkOf(pet)) pm->velocity = {v.x, v.y + 1.0f, v.z};
            AL_SetBehavior(pet, AL_BehaviorFlownOut, -1);
        }
        ShellTop(egg, v.x, v.y, v.z);
        if (egg->shown) EggSound(task, 0x1011);
        if (move) move->velocity.y += 0.7f;
    }
    MoveStep(task, egg);
    const MoveWork* move = MoveWorkOf(task);
    if (move && (move->flags & MoveOnGround) && Speed(task) < 0.3f) SetState(egg, 9);
}

void AL_EggShell(Task* task, EggWork* egg) {
    if (FirstFrame(egg))
        for (int n = 0; n < 3; ++n) ShapeSwitch(task, n, false);
}

// The egg's motions: shaking (16 frames, the whole egg) and the two ways of
// hatching (27 and 20 frames, the egg with its top off); none in other states.
const KwMotion* EggMotion(int state) {
    switch (state) {
    case 3: return DataDllLookupMotion("motion_al_egglumo_shake", 1);
    case 4: return DataDllLookupMotion("motion_al_egglumo_hatch1", 1);
    case 6: return DataDllLookupMotion("motion_al_egglumo_hatch2", 1);
    default: return nullptr;
    }
}

// The egg's colour kind: the record's egg code, or, before the egg is born,
// the code still pending in its genes.
int EggColour(const EggWork* egg) {
    const std::uint8_t* r = egg->record;
    if (!r) return 0;
    const int code = r[PetOff::EggCode] ? r[PetOff::EggCode] : r[PetOff::Genes + GeneOff::EggCode];
    return code <= 68 ? code : 0;
}

// The egg's models: the whole egg, the egg with its top off, the bottom shell.
KwObject* EggModel(int state) {
    switch (state) {
    case 4:
    case 6: return DataDllLookupObject("object_al_egglumo_eggbroken");
    case 8:
    case 9: return DataDllLookupObject("object_al_egglumo_eggshell");
    default: return DataDllLookupObject("object_al_egglumo_egglumo");
    }
}

} // namespace

float AL_GetHoldAngle(float size) {
    if (!PlayerTaskWorkAt(0)) return 0.0f;
    switch (PlayerCharacter[0]) {
    case 0:
    case 1:
    case 4:
    case 5: return (size * 0.5f - 3.5f) * -2304.0f;
    case 2: return (size * 0.5f - 3.0f) * -3072.0f;
    case 3: return (size * 0.5f - 3.2f) * 1792.0f;
    default: return 0.0f;
    }
}

void AL_EggCountMoves(Task* task) {
    EggWork* egg = AL_EggWorkOf(task);
    const MoveWork* move = MoveWorkOf(task);
    if (!egg || !move) return;
    const KwVector& a = move->acceleration;
    const float m = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (m < 0.1f && egg->moving == 1) {
        --egg->shakesNeeded;
        egg->moving = 0;
    } else if (m > 0.2f && egg->moving == 0) {
        --egg->shakesNeeded;
        egg->moving = 1;
    }
    if (egg->shakesNeeded < 0) egg->shakesNeeded = 0;
}

void AL_EggExec(Task* task) {
    EggWork* egg = AL_EggWorkOf(task);
    if (!egg) return;
    const float at[3] = {egg->head.position.x, egg->head.position.y, egg->head.position.z};
    if (GardenCurrentArea != AreaKinder && PetRunSwitch) {
        switch (egg->head.mode) {
        case 0: AL_EggRest(task, egg); break;
        case 1: AL_EggRoll(task, egg); break;
        case 2: AL_EggHeld(task, egg); break;
        case 3: AL_EggShake(task, egg); break;
        case 4: AL_EggHatch(task, egg, AL_BehaviorHatchFirst); break;
        case 6: AL_EggHatch(task, egg, AL_BehaviorHatchSecond); break;
        case 8: AL_EggBreak(task, egg); break;
        case 9: AL_EggShell(task, egg); break;
        default: break;
        }
        if (egg->appear < 1.0f) egg->appear += 0.06f;
        egg->wobbleSpeed = (1.0f - egg->wobble) * 0.15f + egg->wobbleSpeed;
        egg->wobble += egg->wobbleSpeed;
        egg->wobbleSpeed *= 0.9f;
        if (egg->collisionDelay > 0) {
            --egg->collisionDelay;
        } else if (egg->appear > 0.8f) {
            ColliRegister(task);
        }
    }
    AL_NoctelTexAdd(at, 0.3f);
}

void AL_EggDisplay(Task* task) {
    EggWork* egg = AL_EggWorkOf(task);
    if (!egg) return;
    float sxz = egg->wobble * egg->appear, sy = (2.0f - egg->wobble) * egg->appear;
    if (GardenCurrentArea == AreaOdekake) {
        sxz *= 0.68f;
        sy *= 0.68f;
    }
    egg->shown = ALO_IsOnScreen(task, 3.5f, 3.5f, 3.0f) ? 1 : 0;
    if (!egg->shown) return;
    KwObject* model = EggModel(egg->head.mode);
    if (!model) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, egg->head.position.x, egg->head.position.y - (EggHeld(egg) ? 2.2f : 0.0f),
                      egg->head.position.z);
    kwRotateMatrixY(m, static_cast<Angle>(egg->head.rotation[1]));
    kwScaleCurrentMatrix(sxz, sy, sxz);
    // The garden's drawer under the garden's light, in the egg's colour;
    // shaking and hatching play the egg's motions at the animation frame.
    LightSelect(AL_NormalLight);
    if (KwTexList* list = AL_GardenTexList("AL_OBJECT")) kwSetTextureList(list);
    if (const KwMotion* motion = EggMotion(egg->head.mode))
        AL_DrawMotionColor(model, EggColour(egg), motion, egg->animFrame);
    else
        AL_DrawModelColor(model, EggColour(egg));
    LightSelect(AL_NormalLight);
    kwPopMatrixStack();
}

// The egg frees only a record it still owns: one that never hatched.
void AL_EggDestruct(Task* task) {
    EggWork* egg = reinterpret_cast<EggWork*>(task->work);
    ALW_Unregister(task);
    if (egg && egg->ownsRecord && egg->record) {
        MemFree(egg->record, EggSource, 203);
        egg->record = nullptr;
        egg->ownsRecord = 0;
    }
}

Task* AL_CreateEgg(const std::uint8_t* genes, std::uint8_t* record, int copy, const float position[3], int kind) {
    Task* task = TaskCreateWithWork(2, "EGG", AL_EggExec, TaskWithExtraWork);
    if (!task) return nullptr;
    auto* egg = task->extraWork ? static_cast<EggWork*>(MemCalloc(1, sizeof(EggWork), EggSource, 881)) : nullptr;
    std::uint8_t* own = nullptr;
    if (egg && (!record || copy)) {
        own = static_cast<std::uint8_t*>(MemCalloc(1, PetRecordUsed, EggSource, record ? 900 : 890));
        if (!own) {
            MemFree(egg, EggSource, 881);
            egg = nullptr;
        } else if (record) {
            std::memcpy(own, record, PetRecordUsed);
        } else {
            AL_ParamInitNew(own + PetOff::Genes);
        }
    }
    if (!egg) {
        TaskFree(task);
        return nullptr;
    }
    if (task->work) MemFree(task->work, EggSource, 881);
    task->work = &egg->head;
    task->display = AL_EggDisplay;
    task->destructor = AL_EggDestruct;
    egg->record = own ? own : record;
    egg->ownsRecord = own ? 1 : 0;
    ColliInit(task, EggShapes, 3, EggCollisionKind);
    if (position) egg->head.position = {position[0], position[1], position[2]};
    egg->head.rotation[1] = static_cast<std::int32_t>(PetRand() * 360.0f * 182.04444f);
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->gravity = -0.07f;
        move->probeHeight = 3.0f;
        move->ownerValue0 = 1.5f;
        move->bottomOffset = -3.0f;
        move->groundBounce = 0.7f;
        move->groundFriction = 0.85f;
        move->flags |= MoveAutoStop;
    }
    KeepPrevious(egg);
    ObjectSetHoldClass(&egg->head, 10);
    SetState(egg, 1);
    ALW_Register(task, ALW_Egg, 0, copy ? 0 : reinterpret_cast<std::intptr_t>(record));
    TaskSetCarryAngle(task, static_cast<std::int32_t>(AL_GetHoldAngle(7.0f)));
    egg->kind = kind;
    egg->shakesNeeded = 8;
    egg->hatchCountdown = (100 - static_cast<int>(PetRand() * -90.0f)) * 60;
    switch (kind) {
    case 0: egg->appear = egg->wobble = 1.0f; break;
    case 1:
        egg->appear = 0.1f;
        egg->wobble = 0.2f;
        break;
    case 2:
        egg->collisionDelay = RebornCollisionDelay;
        egg->appear = egg->wobble = 1.0f;
        break;
    case 3:
        egg->collisionDelay = 60;
        egg->appear = egg->wobble = 1.0f;
        break;
    default: break;
    }
    std::uint8_t* r = egg->record;
    if (genes) std::memcpy(r + PetOff::Genes, genes, PetGenesSize);
    if (r[PetOff::Genes + GeneOff::Applied] == 0) {
        r[PetOff::Garden] = static_cast<std::uint8_t>(GardenCurrentArea);
        std::memset(r + PetOff::Parts, 255, PetPartSlots);
        AL_GeneApply(r, r + PetOff::Genes);
    }
    r[PetOff::Type] = PetTypeEgg;
    if (GardenCurrentArea >= AreaNeut && GardenCurrentArea <= AreaDark)
        r[PetOff::Garden] = static_cast<std::uint8_t>(GardenCurrentArea);
    egg->petFlags = GardenCurrentArea == AreaKinder ? 0u : PetFlagPhysics;
    egg->shown = 1;
    return task;
}

// ---- The hatched pet's first behaviours ------------------------------------------------------------

namespace {

int HatchBehavior(Task* task, int row) {
    PetMindBlock* m = Mind(task);
    if (!m) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequestOver(task, row, 15);
        m->step = 1;
        return BehaviorGoOn;
    }
    return AL_MotionEnded(task) ? BehaviorDone : BehaviorGoOn;
}

} // namespace

int AL_BehaviorHatchFirst(Task* task) { return HatchBehavior(task, 206); }
int AL_BehaviorHatchSecond(Task* task) { return HatchBehavior(task, 205); }
