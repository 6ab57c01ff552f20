// The garden's fruit: it settles, rolls and floats, rests once it lies still,
// is carried by the player and eaten by a pet in four bites. Each bite feeds
// the pet's body and abilities; some kinds do more on the last one.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace petmind;

namespace {

// Runs a fruit as a five-mode state machine and feeds the pet that eats it. ALO_FruitExecutor
// dispatches on head.mode: 0 settles, 1 rests, 2 moves, 3 is in the player's hands, 4 is held by a
// pet. Enter changes the mode and First lets the new mode do its setup once. A fresh fruit goes
// from 0 to 2 and reaches 1 when it has lain still; being held leads to 3 or 4, and letting go
// leads back to 2. The kind, heading and bites left live in head.rotation, which the steps, the
// display and the bite code share.
const char FruitSource[] = "Lumo\\alo_fruit";
constexpr int FruitKinds = 24;
constexpr int WholeBites = 4;

// Shape 0 the pick-up range, 1 the body while lying or rolling, 2 the body in
// the player's hands.
const CollisionShape FruitShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x06, 0x0C, 0x0000u, {0.0f, 1.2f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {131, ColliFormCylinder, 0x70, 0x0C, 0x0000u, {0.0f, -4.0f, 0.0f}, 4.2f, 8.0f, 0.0f, 0, 0, 0, 0},
};
constexpr int FruitCollisionKind = 5;

// Switches one collision shape on or off. Without a collision record, or with an index past its
// shapes, nothing happens.
void Shape(Task* task, int n, bool on) {
    CollisionRecord* record = task->work ? task->work->collision : nullptr;
    if (!record || n >= record->shapeCount) return;
    if (on)
        record->shapes[n].flags &= ~ColliShapeDisabled;
    else
        record->shapes[n].flags |= ColliShapeDisabled;
}

void Shapes(Task* task, bool s0, bool s1, bool s2) {
    Shape(task, 0, s0);
    Shape(task, 1, s1);
    Shape(task, 2, s2);
}

// Clearing subMode is what arms First for the new mode. The timer is left alone, so a mode that
// counts from zero must reset it itself.
void Enter(GardenCarriedWork* f, int mode) {
    f->head.mode = static_cast<std::uint8_t>(mode);
    f->head.subMode = 0;
}

// True once per Enter: the first call sets subMode, and later calls see it set.
bool First(GardenCarriedWork* f) {
    if (f->head.subMode) return false;
    f->head.subMode = 1;
    return true;
}

bool Held(const GardenCarriedWork* f) { return (f->head.flags & 0x8000u) != 0; }

// The world entry's pet-holds flag; a fruit that could not register is never pet-held.
bool PetHolds(Task* task) {
    const ALW_Entry* entry = ALW_EntryOf(task);
    return entry && (entry->flags & ALW_AttachedFlag);
}

// The pet holding the fruit: the partner that links back and is a pet.
Task* PetPartner(Task* task) {
    ALW_Entry* entry = ALW_EntryOf(task);
    if (!entry || !entry->partner || entry->partner->partner != entry || entry->partner->category != ALW_Pet)
        return nullptr;
    return entry->partner->task;
}

// The message is written into the partner's entry, so this works only while the link stands; call
// it before ALW_Unlink.
void TellPartner(Task* task, std::uint16_t message) {
    ALW_Entry* entry = ALW_EntryOf(task);
    if (entry && entry->partner) entry->partner->message = message;
}

void Physics(Task* task, GardenCarriedWork* f) {
    MoveWorkStep(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move || (move->flags & MoveStopped)) return;
    // The ground bit and contact from the last step are dropped before the new queries, or Move
    // would go on treating a fruit that has left the ground as lying on it.
    f->head.flags &= static_cast<std::uint16_t>(~1u);
    move->contact = 0;
    MoveLandQuery(task);
    MoveHitGround(task);
    MoveHitWall(task);
}

// rotation[2] is no angle here: it holds the bites left, 4 for a whole fruit, just as rotation[0]
// holds the kind.
int Bites(const GardenCarriedWork* f) { return f->head.rotation[2]; }

void Settle(Task* task, GardenCarriedWork* f) {
    if (First(f)) Shapes(task, false, false, false);
    Physics(task, f);
    // The old count is compared, so 0 to 20 stay here and the 22nd step moves on. The collision
    // shapes are off until then.
    if (f->head.timer++ > 20) Enter(f, 2);
}

void Rest(Task* task, GardenCarriedWork* f) {
    if (First(f)) Shapes(task, true, true, false);
    // The player's hold is tested first, so it wins over a push or a pet in the same step. No
    // physics runs in this mode; a push is answered by going back to Move.
    if (Held(f))
        Enter(f, 3);
    else if (task->work->collision && (task->work->collision->flags & ColliRecMoved))
        Enter(f, 2);
    else if (PetHolds(task))
        Enter(f, 4);
}

void Move(Task* task, GardenCarriedWork* f) {
    if (First(f)) {
        Shapes(task, true, true, false);
        f->head.timer = 0;
    }
    ALO_WaterFloat(task, 2.5f, f->previous);
    MoveWork* move = MoveWorkOf(task);
    if (move && (f->head.flags & 1u)) {
        // Only level speed counts. Slow steps on the ground add up and the 32nd brings rest; one
        // fast ground step starts the count again, while steps off the ground neither count nor
        // reset it.
        if (std::hypot(move->velocity.x, move->velocity.z) >= 0.01f) {
            f->head.timer = 0;
        } else if (f->head.timer++ > 30) {
            // Leftover speed would otherwise carry on when the fruit next enters Move.
            move->velocity = move->acceleration = {0.0f, 0.0f, 0.0f};
            Enter(f, 1);
            return;
        }
    }
    if (Held(f)) {
        Enter(f, 3);
        return;
    }
    if (PetHolds(task)) {
        Enter(f, 4);
        return;
    }
    // Physics comes last because a fruit that has just been picked up must not be moved by its own
    // velocity as well.
    Physics(task, f);
}

void PlayerHeld(Task* task, GardenCarriedWork* f) {
    const TaskWork* player = PlayerTaskWorkAt(0);
    const std::int32_t heading = player ? player->rotation[1] : 0;
    if (First(f)) {
        Shapes(task, false, false, true);
        // The sum of both headings is kept fixed during the hold. With the player at 0x1000 and
        // the fruit at 0x2000 it is 0x3000; when the player turns to 0x1800, the fruit's own value
        // becomes 0x1800.
        f->holdHeading = heading + f->head.rotation[1];
        if (MoveWork* move = MoveWorkOf(task)) move->wantedYaw = static_cast<Angle>(f->holdHeading);
        if (ALW_Entry* entry = ALW_EntryOf(task))
            entry->holdAngle = static_cast<std::int32_t>(AL_GetHoldAngle(static_cast<float>(Bites(f))));
        ALW_Unlink(task);
    }
    f->head.rotation[1] = f->holdHeading - heading;
    if (Held(f)) return;
    if (!PetHolds(task)) {
        Enter(f, 2);
        return;
    }
    // Handed to a pet whole: it likes the player for it.
    Enter(f, 4);
    // Mode 4 is already set here, so the liking is given once per hand-over, and a fruit with a
    // bite missing earns none.
    if (Task* pet = PetPartner(task); pet && Bites(f) == WholeBites) {
        const std::uint8_t* r = AL_PetRecordOf(pet);
        AL_ParamAddLike(pet, 0.01f, r && r[PetOff::Type] == PetTypeChild ? 0.025f : 0.01f);
    }
}

void Bite(Task* task, GardenCarriedWork* f) {
    // Only steps on which message 2 arrives count towards a bite; others neither advance nor reset
    // the timer. Of those, 181 pass and the 182nd takes the bite.
    if (ALW_TakeMessage(task) != 2) return;
    if (f->head.timer++ <= 180) return;
    f->head.timer = 0;
    Task* pet = PetPartner(task);
    const int bites = std::max(0, Bites(f) - 1);
    f->head.rotation[2] = bites;
    if (pet) ALO_FruitBite(pet, f->head.rotation[0], bites == 0);
    // Half a unit per bite left: 3 bites give 1.5, 1 gives 0.5. A whole fruit's 2.0 fits the same
    // rule, and the body shape and the world entry are kept equal.
    const float size = static_cast<float>(bites) * 0.5f;
    if (CollisionRecord* c = task->work->collision; c && c->shapeCount > 1) c->shapes[1].a = size;
    ALW_Entry* entry = ALW_EntryOf(task);
    if (entry) entry->size[0] = size;
    if (bites > 0) return;
    TellPartner(task, 4);
    // The eaten fruit is erased from the save, and both pointers to the record are dropped so that
    // nothing reaches it through this fruit again.
    if (f->record) {
        AL_SaveClearRecord(f->record);
        f->record = nullptr;
    }
    if (entry) entry->value = 0;
    f->finished = 1;
}

void PetHeld(Task* task, GardenCarriedWork* f) {
    if (First(f)) {
        Shapes(task, true, false, false);
        f->head.timer = 0;
    }
    // The bite comes before the test for the player's hold, so a last bite finishes the fruit even
    // if the player grabs it in the same step.
    Bite(task, f);
    if (f->finished) return;
    if (Held(f)) {
        // The partner has to be told before the unlink, which ends the link the message travels
        // over.
        TellPartner(task, 6);
        ALW_Unlink(task);
        Enter(f, 3);
        return;
    }
    if (!ALO_FollowHolder(task)) Enter(f, 2);
}

KwObject* FruitModel(int kind) {
    char name[32];
    std::snprintf(name, sizeof name, "object_al_fruit_%02d", kind);
    // Kind 7 looks up object_al_fruit_07; a kind without a model of its own falls back to 00, and
    // if that is absent too the display draws nothing.
    if (KwObject* model = DataDllLookupBasicObject(name)) return model;
    return DataDllLookupBasicObject("object_al_fruit_00");
}

void FruitDisplay(Task* task) {
    GardenCarriedWork* f = ALO_FruitWorkOf(task);
    if (!f || f->finished || !ALO_IsOnScreen(task, 2.5f, 2.5f, 2.0f)) return;
    const int bites = Bites(f);
    const float s = ALO_FruitScale(f->head.rotation[0], bites);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The lift follows the scale, so an eaten fruit sits lower: a whole one at scale 1.2 is raised
    // 1.46, one with a single bite left at 0.48 about 1.06.
    kwTranslateMatrix(m, f->head.position.x, f->head.position.y + (Held(f) ? 0.4f : 0.55f * s + 0.8f),
                      f->head.position.z);
    if (bites > 0) {
        if (KwObject* model = FruitModel(f->head.rotation[0])) {
            kwRotateMatrixY(m, static_cast<Angle>(f->head.rotation[1]));
            kwScaleCurrentMatrix(s, s, s);
            kwDrawBasicTree(model);
        }
    }
    kwPopMatrixStack();
}

// The ability rows of the 24 kinds are the fruit table of the pets' skill gains
// (table 3); what a bite adds besides.
void LastBiteExtra(Task* pet, int kind) {
    switch (kind) {
    case 5: AL_ParamAddAlignment(pet, 0.15f); break;
    case 6: AL_ParamAddAlignment(pet, -0.15f); break;
    case 10:
        if (std::uint8_t* r = AL_PetRecordOf(pet)) PetPut16(r, 314, 10000);
        break;
    default: break;
    }
}

} // namespace

GardenCarriedWork* ALO_FruitWorkOf(Task* task) {
    return task && task->work && task->exec == ALO_FruitExecutor ? reinterpret_cast<GardenCarriedWork*>(task->work)
                                                                 : nullptr;
}

// Four bites give 0.8 * 1.5 = 1.2 and one gives 0.48. Kind 9 is a fifth smaller, 0.96 when whole.
float ALO_FruitScale(int kind, int bites) {
    const float s = 0.8f * (0.3f * static_cast<float>(bites) + 0.3f);
    return kind == 9 ? s * 0.8f : s;
}

void ALO_FruitBite(Task* pet, int kind, bool last) {
    std::uint8_t* r = AL_PetRecordOf(pet);
    if (!r) return;
    const bool child = r[PetOff::Type] == PetTypeChild;
    // Over four bites a child gains 0.02 and any other pet 0.005.
    AL_ParamAddGrowth(pet, child ? 0.005f : 0.00125f);
    // The life value (138) up to its ceiling (140); a child's ceiling rises too.
    const int ceiling = PetGet16(r, PetOff::Life);
    PetPut16(r, PetOff::LifeMax, static_cast<std::uint16_t>(std::clamp(PetGet16(r, PetOff::LifeMax) + 3, 0, ceiling)));
    if (child) AL_ParamAddLife(pet, 5);
    AL_SkillGain(pet, kind, 3, last ? 1 : 0);
    if (last) LastBiteExtra(pet, kind);
}

void ALO_FruitExecutor(Task* task) {
    GardenCarriedWork* f = ALO_FruitWorkOf(task);
    if (!f) return;
    // Bite only sets finished; the task is handed to TaskFree on the next run, so the step that
    // took the last bite can still complete with valid work.
    if (f->finished) {
        task->exec = TaskFree;
        return;
    }
    switch (f->head.mode) {
    case 0: Settle(task, f); break;
    case 1: Rest(task, f); break;
    case 2: Move(task, f); break;
    case 3: PlayerHeld(task, f); break;
    case 4: PetHeld(task, f); break;
    default: Enter(f, 2); break;
    }
    // Saved after the step, so the next Move gives ALO_WaterFloat the place where this step ended.
    f->previous[0] = f->head.position.x;
    f->previous[1] = f->head.position.y;
    f->previous[2] = f->head.position.z;
    ColliRegister(task);
    const float at[3] = {f->head.position.x, f->head.position.y, f->head.position.z};
    AL_NoctelTexAdd(at, 0.24f);
}

Task* ALO_FruitCreate(int kind, const float position[3], std::int32_t heading, const float velocity[3],
                      std::uint8_t* record) {
    if (kind < 0 || kind >= FruitKinds) {
        std::fprintf(stderr, "garden: fruit kind %d is not one of the %d kinds; none made\n", kind, FruitKinds);
        if (record) AL_SaveClearRecord(record);
        return nullptr;
    }
    Task* task = TaskCreateWithWork(4, "ALO_FruitExecutor", ALO_FruitExecutor, TaskWithExtraWork);
    if (!task) return nullptr;
    auto* f = task->extraWork ? static_cast<GardenCarriedWork*>(MemCalloc(1, sizeof(GardenCarriedWork), FruitSource, 1))
                              : nullptr;
    if (!f) {
        TaskFree(task);
        return nullptr;
    }
    if (task->work) MemFree(task->work, FruitSource, 1);
    // ALO_FruitWorkOf casts this pointer straight back to GardenCarriedWork, so head must stay its
    // first member.
    task->work = &f->head;
    task->display = FruitDisplay;
    task->destructor = [](Task* t) { ALW_Unregister(t); };
    ColliInit(task, FruitShapes, 3, FruitCollisionKind);
    MoveWork* move = MoveWorkAlloc(task);
    ObjectSetHoldClass(&f->head, 10);
    if (position) f->head.position = {position[0], position[1], position[2]};
    f->head.rotation[1] = heading;
    if (move) {
        if (velocity) move->velocity = {velocity[0], velocity[1], velocity[2]};
        move->gravity = -0.05f;
        move->probeHeight = 3.0f;
        move->groundBounce = 0.65f;
        move->groundFriction = 0.7f;
    }
    f->head.rotation[0] = kind;
    Enter(f, 0);
    int bites = WholeBites;
    if (record) {
        ObjectRecord r = ObjectRecordRead(record);
        // A kind of -1 marks an unused record, which starts whole; otherwise the saved value is
        // kept, so a half-eaten fruit comes back with its bites missing.
        if (r.kind == -1) r.value = WholeBites;
        r.kind = static_cast<std::int16_t>(kind);
        ObjectRecordWrite(record, r);
        // A saved count outside 0 to 4 is brought into range for the fruit: 9 becomes 4.
        bites = std::clamp<int>(r.value, 0, WholeBites);
    }
    f->head.rotation[2] = bites;
    f->record = record;
    f->previous[0] = f->head.position.x;
    f->previous[1] = f->head.position.y;
    f->previous[2] = f->head.position.z;
    ALW_Register(task, ALW_Fruit, static_cast<std::uint16_t>(kind), reinterpret_cast<std::intptr_t>(record));
    if (ALW_Entry* entry = ALW_EntryOf(task)) {
        entry->size[0] = 2.0f;
        entry->size[1] = 1.0f;
    }
    return task;
}
