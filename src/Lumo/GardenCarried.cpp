// The garden's carried objects: fruit, seeds and hats. Each settles, rolls
// (fruit and hats float), rests once it lies still, is carried by the player
// and held by a pet. A fruit is eaten in four bites that feed the pet's body
// and abilities; a seed is planted and a hat worn by the garden core.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace petmind;

namespace {

const char FruitSource[] = "Lumo\\alo_fruit";

// What sets a family member apart.
struct CarriedTraits {
    int settleAfter;       // settle frames counted before moving
    int stillAfter;        // still frames on the ground counted before resting
    float floatHeight;     // buoyancy height, 0 for none
    bool watchesEntry;     // rest and move go to mode 4 when a pet takes it
    bool stillResets;      // moving frames reset the still count; rest stops it dead
    bool physicsFirst;     // the physics step runs before the moving checks
};
// Both counts are compared before they are raised, so a fruit's 20 settle frames end on its 22nd
// run: the timer then reads 21, the first value above 20.
constexpr CarriedTraits FruitTraits{20, 30, 2.5f, true, true, false};
constexpr CarriedTraits SeedTraits{30, 30, 0.0f, false, true, true};
constexpr CarriedTraits HatTraits{10, 10, 1.5f, true, false, false};

bool IsFruit(Task* task);
const CarriedTraits& TraitsOf(Task* task);
GardenCarriedWork* CarriedOf(Task* task);
constexpr int FruitKinds = 24;
constexpr int WholeBites = 4;

// Shape 0 the pick-up range, 1 the body while lying or rolling, 2 the body in
// the player's hands.
const CollisionShape FruitShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x06, 0x0C, 0x0000u, {0.0f, 1.2f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {131, ColliFormCylinder, 0x70, 0x0C, 0x0000u, {0.0f, -4.0f, 0.0f}, 4.2f, 8.0f, 0.0f, 0, 0, 0, 0},
};
// CarriedCreate uses this kind for seeds and hats as well.
constexpr int FruitCollisionKind = 5;

// Turns one shape on or off through its disabled flag. A task without a collision record, or a
// number past the record's last shape, is passed over; a negative number is not checked for.
void Shape(Task* task, int n, bool on) {
    CollisionRecord* record = task->work ? task->work->collision : nullptr;
    if (!record || n >= record->shapeCount) return;
    if (on)
        record->shapes[n].flags &= ~ColliShapeDisabled;
    else
        record->shapes[n].flags |= ColliShapeDisabled;
}

// Each mode calls this once on entry, so the shapes follow the mode: none while settling, 0 and 1
// at rest or moving, 2 in the player's hands, 0 alone with a pet.
void Shapes(Task* task, bool s0, bool s1, bool s2) {
    Shape(task, 0, s0);
    Shape(task, 1, s1);
    Shape(task, 2, s2);
}

// Clearing the sub-mode makes First answer true on the new mode's first run, which comes on the
// next frame. The timer is left as it is, so a mode that counts must see to its own start value.
void Enter(GardenCarriedWork* f, int mode) {
    f->head.mode = static_cast<std::uint8_t>(mode);
    f->head.subMode = 0;
}

// True once after each Enter; the modes hang their entry work on it. Calling it twice in one run
// would lose that work for the second caller.
bool First(GardenCarriedWork* f) {
    if (f->head.subMode) return false;
    f->head.subMode = 1;
    return true;
}

// The modes only read this bit and follow it: rest, move and pet-held go to mode 3 when it is set,
// and mode 3 ends when it is clear.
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

// Overwrites whatever message the partner still had. It needs the link, so it must come before any
// ALW_Unlink.
void TellPartner(Task* task, std::uint16_t message) {
    ALW_Entry* entry = ALW_EntryOf(task);
    if (entry && entry->partner) entry->partner->message = message;
}

void Physics(Task* task, GardenCarriedWork* f) {
    MoveWorkStep(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move || (move->flags & MoveStopped)) return;
    // The ground bit and the contact are cleared before the ground and wall calls, so an old
    // contact does not linger. A stopped object returns above this line and keeps its last ground
    // bit, which Move goes on reading.
    f->head.flags &= static_cast<std::uint16_t>(~1u);
    move->contact = 0;
    MoveLandQuery(task);
    MoveHitGround(task);
    MoveHitWall(task);
}

// The rotation slots do not all hold angles here: slot 0 is the kind, slot 1 the heading and slot
// 2 the bites left. Code that treats all three as a rotation would turn a fruit by its kind.
int Bites(const GardenCarriedWork* f) { return f->head.rotation[2]; }

// Physics runs with every shape off, so the object can fall and come to lie before it can be
// picked up or pushed.
void Settle(Task* task, GardenCarriedWork* f) {
    if (First(f)) Shapes(task, false, false, false);
    Physics(task, f);
    if (f->head.timer++ > TraitsOf(task).settleAfter) Enter(f, 2);
}

// Clears the timer as well as the mode. Hats need this, since Move does not clear it for them on
// entry.
void ToMove(GardenCarriedWork* f) {
    Enter(f, 2);
    f->head.timer = 0;
}

// No physics runs here, so the object stays put until something takes or pushes it. The player's
// hold is tested first and wins over a push, and a push wins over a pet. Seeds skip the pet test
// altogether.
void Rest(Task* task, GardenCarriedWork* f) {
    if (First(f)) Shapes(task, true, true, false);
    if (Held(f))
        Enter(f, 3);
    else if (task->work->collision && (task->work->collision->flags & ColliRecMoved))
        ToMove(f);
    else if (TraitsOf(task).watchesEntry && PetHolds(task))
        Enter(f, 4);
}

void Move(Task* task, GardenCarriedWork* f) {
    const CarriedTraits& t = TraitsOf(task);
    if (First(f)) {
        Shapes(task, true, true, false);
        // Hats go on from what the timer holds. Coming from Settle that is 12, already above their
        // limit of 10, so their first slow frame on the ground puts them to rest.
        if (t.stillResets) f->head.timer = 0;
    }
    if (t.floatHeight > 0.0f) ALO_WaterFloat(task, t.floatHeight, f->previous);
    // Seeds test the ground bit of this frame's step. Fruit and hats step at the end, so they test
    // the bit of the frame before and take no step on the frame in which they change mode.
    if (t.physicsFirst) Physics(task, f);
    MoveWork* move = MoveWorkOf(task);
    if (move && (f->head.flags & 1u)) {
        // Only level speed counts, and only on the ground; frames in the air neither raise nor
        // clear the count. A fruit that starts at 0 and lies still rests on the 32nd such frame,
        // when the timer reads 31.
        if (std::hypot(move->velocity.x, move->velocity.z) >= 0.01f) {
            if (t.stillResets) f->head.timer = 0;
        } else if (f->head.timer++ > t.stillAfter) {
            // Fruit and seeds lose all speed here, so none is left over when something wakes them.
            // Hats keep theirs and only clear the timer, which gives them a full count after the
            // next wake.
            if (t.stillResets)
                move->velocity = move->acceleration = {0.0f, 0.0f, 0.0f};
            else
                f->head.timer = 0;
            Enter(f, 1);
            return;
        }
    }
    if (Held(f)) {
        Enter(f, 3);
        return;
    }
    if (t.watchesEntry && PetHolds(task)) {
        Enter(f, 4);
        return;
    }
    if (!t.physicsFirst) Physics(task, f);
}

void PlayerHeld(Task* task, GardenCarriedWork* f) {
    const TaskWork* player = PlayerTaskWorkAt(0);
    const std::int32_t heading = player ? player->rotation[1] : 0;
    if (First(f)) {
        Shapes(task, false, false, true);
        // Holds the sum of the player's heading and the object's own, from which the player's
        // current heading is taken each frame. With the player at 1000 and the object at 200 the
        // sum is 1200; when the player turns to 1500 the object's value becomes -300.
        f->holdHeading = heading + f->head.rotation[1];
        if (MoveWork* move = MoveWorkOf(task)) move->wantedYaw = static_cast<Angle>(f->holdHeading);
        // A fruit's carry angle depends on the bites left, so it is worked out at each pick-up.
        // Seeds and hats got theirs once, in CarriedRegister.
        if (IsFruit(task)) TaskSetCarryAngle(task, static_cast<std::int32_t>(AL_GetHoldAngle(static_cast<float>(Bites(f)))));
        if (IsFruit(task)) ALW_Unlink(task);
    }
    f->head.rotation[1] = f->holdHeading - heading;
    if (Held(f)) return;
    // The player has let go. Without a pet on the other end the object goes back to moving; this
    // is also the one way a seed gets to mode 4, as its own rest and move do not look for a pet.
    if (!PetHolds(task)) {
        ToMove(f);
        return;
    }
    // Handed to a pet whole: it likes the player for it.
    Enter(f, 4);
    // Only a whole fruit earns this: one with 3 bites left adds nothing. A pet without a record
    // counts as grown and is given the smaller last value.
    if (Task* pet = PetPartner(task); pet && IsFruit(task) && Bites(f) == WholeBites) {
        const std::uint8_t* r = AL_PetRecordOf(pet);
        AL_ParamAddLike(pet, 0.01f, r && r[PetOff::Type] == PetTypeChild ? 0.025f : 0.01f);
    }
}

// Counts the frames on which message 2 is waiting, not time as such. The timer starts at 0 and the
// test passes on the 182nd message, so a whole fruit takes 4 times 182, or 728. Frames without the
// message pause the count but do not clear it.
void Bite(Task* task, GardenCarriedWork* f) {
    if (ALW_TakeMessage(task) != 2) return;
    if (f->head.timer++ <= 180) return;
    f->head.timer = 0;
    Task* pet = PetPartner(task);
    // A fruit restored with no bites left stays at 0 here and does not go negative, so its next
    // bite counts as the last.
    const int bites = std::max(0, Bites(f) - 1);
    f->head.rotation[2] = bites;
    if (pet) ALO_FruitBite(pet, f->head.rotation[0], bites == 0);
    // The body shape and the world entry shrink together: 4 bites stand for size 2.0, 3 for 1.5
    // and 1 for 0.5.
    const float size = static_cast<float>(bites) * 0.5f;
    if (CollisionRecord* c = task->work->collision; c && c->shapeCount > 1) c->shapes[1].a = size;
    ALW_Entry* entry = ALW_EntryOf(task);
    if (entry) entry->size[0] = size;
    if (bites > 0) return;
    // The end of the fruit. The pet is told while the link still stands, and the saved record is
    // emptied so that the fruit does not come back from it. Freeing is left to the executor's next
    // run, because the callers still use the task after this returns.
    TellPartner(task, 4);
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
    if (IsFruit(task)) {
        Bite(task, f);
    } else if (ALW_Entry* entry = ALW_EntryOf(task)) {
        // Seeds and hats have no use for messages and drop them each frame.
        entry->message = 0;
    }
    // Set by Bite in this same run; an eaten fruit must not follow its holder or change mode any
    // more.
    if (f->finished) return;
    if (Held(f)) {
        // The player took it out of the pet's hold. Message 6 has to go out before the link is
        // cut, or there would be no partner to receive it.
        TellPartner(task, 6);
        ALW_Unlink(task);
        Enter(f, 3);
        return;
    }
    // When there is no holder left to follow, the object goes back to moving with a fresh timer.
    if (!ALO_FollowHolder(task)) ToMove(f);
}

// Runs one mode per frame; a change made inside takes effect on the next. An unknown mode number
// falls back to moving.
void RunMode(Task* task, GardenCarriedWork* f) {
    switch (f->head.mode) {
    case 0: Settle(task, f); break;
    case 1: Rest(task, f); break;
    case 2: Move(task, f); break;
    case 3: PlayerHeld(task, f); break;
    case 4: PetHeld(task, f); break;
    default: ToMove(f); break;
    }
    // Stored after the mode has run, so on the next frame Move can hand ALO_WaterFloat the place
    // where this frame ended.
    f->previous[0] = f->head.position.x;
    f->previous[1] = f->head.position.y;
    f->previous[2] = f->head.position.z;
    ColliRegister(task);
}

void FruitDisplay(Task* task) {
    GardenCarriedWork* f = ALO_FruitWorkOf(task);
    if (!f || f->finished || !ALO_IsOnScreen(task, 2.5f, 2.5f, 2.0f)) return;
    const int bites = Bites(f);
    const float s = ALO_FruitScale(f->head.rotation[0], bites);
    // The fruits' skins are pictures of the garden objects' list.
    if (KwTexList* list = AL_GardenTexList("AL_OBJECT")) kwSetTextureList(list);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The lift follows the size: a whole fruit has scale 1.2 and is drawn 0.55 * 1.2 + 0.8 = 1.46
    // above its position, a smaller one lower. In the player's hands the lift is a fixed 0.4.
    kwTranslateMatrix(m, f->head.position.x, f->head.position.y + (Held(f) ? 0.4f : 0.55f * s + 0.8f),
                      f->head.position.z);
    if (bites > 0) {
        if (KwObject* model = ALO_FruitModel(f->head.rotation[0])) {
            kwRotateMatrixY(m, static_cast<Angle>(f->head.rotation[1]));
            kwScaleCurrentMatrix(s, s, s);
            // The draw flags are shared by all drawing, so they are put back once the model is
            // done.
            const std::uint32_t saved = kwDrawControlFlags;
            kwDrawControlFlags |= ALO_CrownShadeBits(task);
            kwDrawChunkObject(model);
            kwDrawControlFlags = saved;
        }
    }
    kwPopMatrixStack();
}

// The ability rows of the 24 kinds are the fruit table of the pets' skill gains
// (table 3); what a bite adds besides.
void LastBiteExtra(Task* pet, int kind) {
    // Reached with the last bite only, so a fruit left half eaten gives none of this. Kinds 5 and
    // 6 push the alignment by equal amounts in opposite directions.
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

GardenCarriedWork* ALO_FruitWorkOf(Task* task) { return CarriedOf(task); }

float ALO_FruitScale(int kind, int bites) {
    // Gives 1.2 for 4 bites, 0.96 for 3, 0.72 for 2 and 0.48 for 1. Kind 9 is drawn a fifth
    // smaller, so 0.96 when whole.
    const float s = 0.8f * (0.3f * static_cast<float>(bites) + 0.3f);
    return kind == 9 ? s * 0.8f : s;
}

void ALO_FruitBite(Task* pet, int kind, bool last) {
    std::uint8_t* r = AL_PetRecordOf(pet);
    if (!r) return;
    const bool child = r[PetOff::Type] == PetTypeChild;
    // A whole fruit adds up to 0.02 for a child and 0.005 for other pets, over its four bites.
    AL_ParamAddGrowth(pet, child ? 0.005f : 0.00125f);
    // The life value (138) up to its ceiling (140); a child's ceiling rises too.
    const int ceiling = PetGet16(r, PetOff::Life);
    // The value raised is the field LifeMax, and the field Life is its ceiling: 98 under a ceiling
    // of 100 becomes 100, not 101. The ceiling was read before AL_ParamAddLife, so a child's gain
    // there counts from the next bite on.
    PetPut16(r, PetOff::LifeMax, static_cast<std::uint16_t>(std::clamp(PetGet16(r, PetOff::LifeMax) + 3, 0, ceiling)));
    if (child) AL_ParamAddLife(pet, 5);
    AL_SkillGain(pet, kind, 3, last ? 1 : 0);
    if (last) LastBiteExtra(pet, kind);
}

void ALO_FruitExecutor(Task* task) {
    GardenCarriedWork* f = ALO_FruitWorkOf(task);
    if (!f) return;
    if (f->finished) {
        // Hands the task to TaskFree for its next run. From here on CarriedOf no longer knows the
        // task, since it goes by the executor.
        task->exec = TaskFree;
        return;
    }
    RunMode(task, f);
    const float at[3] = {f->head.position.x, f->head.position.y, f->head.position.z};
    AL_NoctelTexAdd(at, 0.24f);
}

namespace {

const CollisionShape SeedShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x06, 0x0C, 0x0000u, {0.0f, 1.2f, 0.0f}, 0.8f, 0.0f, 0.0f, 0, 0, 0, 0},
    {133, ColliFormCylinder, 0x70, 0x0C, 0x0000u, {0.0f, -4.0f, 0.0f}, 4.2f, 8.0f, 0.0f, 0, 0, 0, 0},
};
const CollisionShape HatShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x06, 0x0C, 0x0000u, {0.0f, 1.2f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {147, ColliFormCylinder, 0x70, 0x0C, 0x0000u, {0.0f, -2.0f, 0.0f}, 4.2f, 5.0f, 0.0f, 0, 0, 0, 0},
};

bool IsFruit(Task* task) { return task && task->exec == ALO_FruitExecutor; }

// The executor tells the family, and a null or unknown task gets the fruit's traits.
const CarriedTraits& TraitsOf(Task* task) {
    if (task && task->exec == ALO_SeedExecutor) return SeedTraits;
    if (task && task->exec == ALO_ObakeHeadExecutor) return HatTraits;
    return FruitTraits;
}

// The cast is valid only for tasks made by CarriedCreate, which puts a GardenCarriedWork with its
// head first in place of the plain work. A new family must be added to this test, or its executor
// will find no work and do nothing.
GardenCarriedWork* CarriedOf(Task* task) {
    if (!task || !task->work) return nullptr;
    if (task->exec != ALO_FruitExecutor && task->exec != ALO_SeedExecutor && task->exec != ALO_ObakeHeadExecutor)
        return nullptr;
    return reinterpret_cast<GardenCarriedWork*>(task->work);
}

// A saved kind outside the family's table: the record is emptied and nothing is made.
bool KindOutside(const char* what, int kind, int last, std::uint8_t* record) {
    // The last kind is included: with last = 6, kind 6 passes and 7 is refused. Emptying the
    // record keeps the bad kind from being met again at the next load.
    if (kind >= 0 && kind <= last) return false;
    std::fprintf(stderr, "garden: %s kind %d is outside 0..%d; none made\n", what, kind, last);
    if (record) AL_SaveClearRecord(record);
    return true;
}

struct CarriedMake {
    const char* name;
    int level;
    TaskFunc exec, display;
    const CollisionShape* shapes;
    float bounce;
};

// Makes the task and its work for all three families, but does not register it with the garden
// world; each caller does that through CarriedRegister. On failure the task is freed again, and
// both the result and *out are null.
GardenCarriedWork* CarriedCreate(const CarriedMake& make, Task** out, int kind, const float position[3],
                                 std::int32_t heading, const float velocity[3]) {
    *out = nullptr;
    Task* task = TaskCreateWithWork(make.level, make.name, make.exec, TaskWithExtraWork);
    if (!task) return nullptr;
    auto* f = task->extraWork ? static_cast<GardenCarriedWork*>(MemCalloc(1, sizeof(GardenCarriedWork), FruitSource, 2))
                              : nullptr;
    if (!f) {
        TaskFree(task);
        return nullptr;
    }
    // The plain work that came with the task is freed and the larger block takes its place. This
    // has to happen before ColliInit, as the collision record is reached through task->work.
    if (task->work) MemFree(task->work, FruitSource, 2);
    task->work = &f->head;
    task->display = make.display;
    // Takes the world entry away with the task, so that no partner is left pointing at a freed
    // object.
    task->destructor = [](Task* t) { ALW_Unregister(t); };
    ColliInit(task, make.shapes, 3, FruitCollisionKind);
    MoveWork* move = MoveWorkAlloc(task);
    ObjectSetHoldClass(&f->head, 10);
    if (position) f->head.position = {position[0], position[1], position[2]};
    f->head.rotation[1] = heading;
    if (move) {
        if (velocity) move->velocity = {velocity[0], velocity[1], velocity[2]};
        move->gravity = -0.05f;
        move->probeHeight = 3.0f;
        move->groundBounce = make.bounce;
        move->groundFriction = 0.7f;
    }
    f->head.rotation[0] = kind;
    // Starts equal to the position, so the first float step does not see a jump from the origin.
    f->previous[0] = f->head.position.x;
    f->previous[1] = f->head.position.y;
    f->previous[2] = f->head.position.z;
    Enter(f, 0);
    *out = task;
    return f;
}

void CarriedRegister(Task* task, GardenCarriedWork* f, int category, std::uint16_t value, std::uint8_t* record,
                     float size0, float size1, float holdSize) {
    f->record = record;
    ALW_Register(task, category, value, reinterpret_cast<std::intptr_t>(record));
    // Registration can fail. The object then lives on without an entry, and the pet code finds
    // none and leaves it alone.
    if (ALW_Entry* entry = ALW_EntryOf(task)) {
        entry->size[0] = size0;
        entry->size[1] = size1;
    }
    // Fruit passes 0 here, since its carry angle is set at each pick-up.
    if (holdSize > 0.0f) TaskSetCarryAngle(task, static_cast<std::int32_t>(AL_GetHoldAngle(holdSize)));
}

void WriteKind(std::uint8_t* record, int kind) {
    if (!record) return;
    // Reads the record and writes it back, so its other fields survive.
    ObjectRecord r = ObjectRecordRead(record);
    r.kind = static_cast<std::int16_t>(kind);
    ObjectRecordWrite(record, r);
}

} // namespace

// Kind 7 looks up object_al_fruit_07. If that is not loaded kind 0's model stands in, and if that
// is absent too the result is null, which the display tests for.
KwObject* ALO_FruitModel(int kind) {
    char name[32];
    std::snprintf(name, sizeof name, "object_al_fruit_%02d", kind);
    if (KwObject* model = DataDllLookupObject(name)) return model;
    return DataDllLookupObject("object_al_fruit_00");
}

KwObject* ALO_SeedModel(int kind) {
    char name[32];
    std::snprintf(name, sizeof name, "object_al_seed_%02d", kind);
    if (KwObject* model = DataDllLookupObject(name)) return model;
    return DataDllLookupObject("object_al_seed_00");
}

namespace {

void SeedDisplay(Task* task) {
    GardenCarriedWork* f = CarriedOf(task);
    if (!f || !ALO_IsOnScreen(task, 1.5f, 1.5f, 1.0f)) return;
    KwObject* model = ALO_SeedModel(f->head.rotation[0]);
    if (!model) return;
    if (KwTexList* list = AL_GardenTexList("AL_OBJECT")) kwSetTextureList(list);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Done before the scaling, so the seed drops by 0.25 in world units and not by 1.5 times that.
    if (Held(f)) kwTranslateMatrix(m, 0.0f, -0.25f, 0.0f);
    kwTranslateMatrix(m, f->head.position.x, f->head.position.y, f->head.position.z);
    kwRotateMatrixY(m, static_cast<Angle>(f->head.rotation[1]));
    kwScaleCurrentMatrix(1.5f, 1.5f, 1.5f);
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    AL_DrawObject(model);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

// The fifteen head models, chunk-model trees all: kinds 4, 5, 7 and 9 are
// drawn with the library's own chunk-object draw, the others with the
// garden's (which the crown's shade bits and the garden colours reach).
const char* const HatModels[16] = {
    nullptr,
    "object_al_pumpkin_pumpkin",
    "object_al_skullhead_skullhead",
    "object_alo_mask_apple_mask_apple",
    "object_alo_mask_bucket_mask_bucket",
    "object_alo_mask_can_mask_can",
    "object_alo_mask_cdbox_mask_cdbox",
    "object_alo_mask_flowerpot_mask_flowerpot",
    "object_alo_mask_paperbag_mask_paperbag",
    "object_alo_mask_stewpan_mask_stewpan",
    "object_alo_mask_stump_mask_stump",
    "object_alo_mask_wmelon_mask_wmelon",
    "object_al_mask_wool_a_mask_wool_a",
    "object_al_mask_wool_b_mask_wool_b",
    "object_al_mask_wool_c_mask_wool_c",
    "object_alo_mask_teethingring_mask_teethingring",
};
// Kinds 16 to 68 are shells, which gives the colours 0 to 52.
constexpr int LastHatKind = 68;

void HatDisplay(Task* task) {
    GardenCarriedWork* f = CarriedOf(task);
    if (!f || !ALO_IsOnScreen(task, 2.5f, 2.5f, 2.0f)) return;
    const int kind = f->head.rotation[0];
    // Hats and shells wear the pets' body textures.
    if (KwTexList* body = AL_GardenTexList("AL_BODY")) kwSetTextureList(body);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, f->head.position.x, f->head.position.y - (Held(f) ? 0.35f : 0.0f), f->head.position.z);
    kwRotateMatrixY(m, static_cast<Angle>(f->head.rotation[1]));
    kwPushMatrixStack();
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= ALO_CrownShadeBits(task);
    // Kind 0 and kinds from 16 up are taken by the shell branch, so only 1 to 15 reach HatModels.
    // That keeps the index inside the table and off its null first entry.
    const int drawn = ALO_HatDrawKind(kind);
    if (drawn == HatDrawShell) {
        // An egg's shell, in the egg's colour from kind 16.
        if (KwObject* shell = DataDllLookupObject("object_al_egglumo_eggshell")) {
            kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.4f, 0.0f);
            AL_DrawModelColor(shell, ALO_HatShellColour(kind));
        }
    } else if (KwObject* model = DataDllLookupObject(HatModels[kind])) {
        if (drawn == HatDrawLibrary)
            kwDrawChunkObject(model);
        else
            AL_DrawObject(model);
    }
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
    kwPopMatrixStack();
}

} // namespace

int ALO_HatDrawKind(int kind) {
    if (kind == 0 || kind >= 16) return HatDrawShell;
    return kind == 4 || kind == 5 || kind == 7 || kind == 9 ? HatDrawLibrary : HatDrawGarden;
}

// Kind 20 gives colour 4. Kind 0 is a shell as well and shares colour 0 with kind 16.
int ALO_HatShellColour(int kind) { return kind >= 16 ? kind - 16 : 0; }

void ALO_SeedExecutor(Task* task) {
    GardenCarriedWork* f = CarriedOf(task);
    if (!f) return;
    // There is no test for finished as in the fruit's executor: only Bite sets it, and Bite runs
    // for fruit alone.
    RunMode(task, f);
    const float at[3] = {f->head.position.x, f->head.position.y, f->head.position.z};
    AL_NoctelTexAdd(at, 0.08f);
}

void ALO_ObakeHeadExecutor(Task* task) {
    GardenCarriedWork* f = CarriedOf(task);
    if (!f) return;
    RunMode(task, f);
    const float at[3] = {f->head.position.x, f->head.position.y, f->head.position.z};
    AL_NoctelTexAdd(at, 0.24f);
}

Task* ALO_SeedCreate(int kind, const float position[3], const float velocity[3], std::uint8_t* record) {
    if (KindOutside("seed", kind, 6, record)) return nullptr;
    Task* task = nullptr;
    GardenCarriedWork* f = CarriedCreate({"ALO_SeedExecutor", 2, ALO_SeedExecutor, SeedDisplay, SeedShapes, 0.7f}, &task,
                                         kind, position, 0, velocity);
    if (!f) return nullptr;
    WriteKind(record, kind);
    // The world entry's value is 0 for seeds and hats, while a fruit stores its kind there.
    CarriedRegister(task, f, ALW_Seed, 0, record, 0.35f, 0.2f, 0.5f);
    return task;
}

Task* ALO_ObakeHeadCreate(int kind, const float position[3], std::int32_t heading, const float velocity[3],
                          std::uint8_t* record) {
    if (KindOutside("hat", kind, LastHatKind, record)) return nullptr;
    Task* task = nullptr;
    GardenCarriedWork* f = CarriedCreate(
        {"ALO_ObakeHeadExecutor", 4, ALO_ObakeHeadExecutor, HatDisplay, HatShapes, 0.8f}, &task, kind, position,
        heading, velocity);
    if (!f) return nullptr;
    if (record) {
        // A fresh record belongs to this garden from the start, so that the
        // next start of the area finds the hat even before a save.
        ObjectRecord r = ObjectRecordRead(record);
        // A negative kind marks a fresh record. One already in use keeps its area and position and
        // has only its kind written again.
        if (r.kind < 0 && position)
            r = {static_cast<std::int16_t>(kind), static_cast<std::int16_t>(GardenCurrentArea), 0, 0,
                 {position[0], position[1], position[2]}};
        r.kind = static_cast<std::int16_t>(kind);
        ObjectRecordWrite(record, r);
    }
    CarriedRegister(task, f, ALW_Hat, 0, record, 1.4f, 0.0f, 4.0f);
    return task;
}

Task* ALO_FruitCreate(int kind, const float position[3], std::int32_t heading, const float velocity[3],
                      std::uint8_t* record) {
    if (KindOutside("fruit", kind, FruitKinds - 1, record)) return nullptr;
    Task* task = nullptr;
    GardenCarriedWork* f = CarriedCreate(
        {"ALO_FruitExecutor", 4, ALO_FruitExecutor, FruitDisplay, FruitShapes, 0.65f}, &task, kind, position,
        heading, velocity);
    if (!f) return nullptr;
    int bites = WholeBites;
    if (record) {
        ObjectRecord r = ObjectRecordRead(record);
        // A fresh record starts with 4 bites. A used one keeps its count, so a fruit saved with 2
        // bites comes back with 2, and a value outside 0 to 4 is clamped for the object.
        if (r.kind == -1) r.value = WholeBites;
        r.kind = static_cast<std::int16_t>(kind);
        ObjectRecordWrite(record, r);
        bites = std::clamp<int>(r.value, 0, WholeBites);
    }
    // The new work is zeroed, and 0 bites would draw nothing, so the count has to be set for a
    // fruit without a record too.
    f->head.rotation[2] = bites;
    CarriedRegister(task, f, ALW_Fruit, static_cast<std::uint16_t>(kind), record, 2.0f, 1.0f, 0.0f);
    return task;
}
