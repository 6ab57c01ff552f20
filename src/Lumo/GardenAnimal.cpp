// The small animals in the gardens: each wanders by itself, can be carried by
// the player and handed to a pet, which absorbs it. And the delivery at a
// garden's start: the creatures and drive items brought from the stages, then
// the items bought at the black market, thrown one by one in front of the player.
#include "src/Lumo/GardenItem.h"

#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"

#include <cmath>
#include <cstdio>

namespace {

const char GiMinimalSource[] = "al_minimal";
constexpr int GiMinimalCollisionKind = 5, GiDeliveryPace = 16;

// GiShapes switches these by their index: the player's hold leaves shape 2 alone on, a pet's hold
// turns the three off. The order of the rows is therefore part of the code, not just of the data.
const CollisionShape GiMinimalShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x06, 0x0C, 0x8000u, {0.0f, 1.2f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {135, ColliFormCylinder, 0x70, 0x0C, 0x8000u, {0.0f, -4.0f, 0.0f}, 4.2f, 8.0f, 0.0f, 0, 0, 0, 0},
};

// Dividing by 32768 maps a 15-bit draw to 0 up to just under 1, so 16384 gives 0.5.
float GiRand01() { return static_cast<float>(GameRand()) / 32768.0f; }

// The animals' models: the kind's model file, its one motion serving all four rows.
const char* const GiMinimalModelNames[MinimalKindCountGarden] = {
    "PEN", "GOMA", "RAKO", "USA", "CHIT", "INO", "KUMA", "TORA", "GORI", "KUJA", "OUM",
    "KON", "SKA",  "SHEP", "ARA", "HAN",  "BONE", "BATMAN", "DRA", "UNI", "PHEN"};
MinimalSlot AL_MinimalModelTable[MinimalKindCountGarden];
// Kept apart from the model pointer so that a file that is missing or does not decode is tried
// once, and not again at each draw.
bool GiMinimalModelTried[MinimalKindCountGarden];

// Loads a kind's model on first use and hands out the shared slot afterwards. A kind outside the
// table, or one whose load failed, gives nullptr, which callers must expect.
const MinimalSlot* GiMinimalModel(int kind) {
    if (kind < 0 || kind >= MinimalKindCountGarden) return nullptr;
    if (!GiMinimalModelTried[kind]) {
        GiMinimalModelTried[kind] = true;
        // The longest name, MINIMAL_BATMAN.PRS, takes 18 characters and the end mark, well within
        // 32.
        char name[32];
        std::snprintf(name, sizeof name, "MINIMAL_%s.PRS", GiMinimalModelNames[kind]);
        std::size_t size = 0;
        if (void* data = PrsFileLoad(name, &size)) {
            MinimalDecode(static_cast<const std::uint8_t*>(data), size, &AL_MinimalModelTable[kind]);
            // The file's bytes live just for the decoding; the slot owns what remains.
            FileFree(data);
        }
    }
    return AL_MinimalModelTable[kind].model ? &AL_MinimalModelTable[kind] : nullptr;
}

// The executor pointer serves as the type mark. Once an animal's exec is set to TaskFree it no
// longer counts as one, so GiMinimalDisplay draws nothing for it.
MinimalAnimalWork* GiAnimalOf(Task* task) {
    return task && task->exec == AL_MinimalExecutor ? AL_MinimalWorkOf(task) : nullptr;
}

void GiShapes(Task* task, bool s0, bool s1, bool s2) {
    const bool on[3] = {s0, s1, s2};
    for (int n = 0; n < 3; ++n) {
        if (on[n]) ColliShapeEnable(task, n);
        else ColliShapeDisable(task, n);
    }
}

std::int32_t GiPlayerHeading() {
    const TaskWork* p = PlayerTaskWorkAt(0);
    return p ? p->rotation[1] : 0;
}

// Runs while mode is 1. subMode 0 marks the first frame, which sets shapes, heading and motion
// once; it is put back to 0 on letting go, so that the next holder does its own first-frame setup.
void GiHeldByPlayer(Task* task, MinimalAnimalWork* a) {
    TaskWork* w = &a->head;
    if (w->subMode == 0) {
        w->subMode = 1;
        GiShapes(task, false, false, true);
        // The sum of both headings is kept, so taking the player's heading off again below gives
        // the animal's old rotation on the first frame: the pick-up causes no jump.
        a->holdHeading = GiPlayerHeading() + w->rotation[1];
        ALW_Unlink(task);
        RequestMotionCtrlChangeOver(&a->motion, 2, 15);
    }
    w->rotation[1] = a->holdHeading - GiPlayerHeading();
    // The 16-bit cast picks the shorter way round. From 0 the heading goes 0xC00, 0x1800, 0x2400,
    // 0x3000, 0x3C00, and then, with 0x400 left, straight to 0x4000. From 0xF000 the difference
    // reads as +0x5000, so it turns upward through the wrap.
    const std::int32_t to = 0x4000, d = static_cast<std::int16_t>(to - a->holdHeading);
    if (d > 0xC00) a->holdHeading += 0xC00;
    else if (d < -0xC00) a->holdHeading -= 0xC00;
    else a->holdHeading = to;
    // Bit 0x8000 is up as long as the player holds the animal; what follows is the letting go.
    if (w->flags & 0x8000u) return;
    ALW_Entry* entry = ALW_EntryOf(task);
    w->subMode = 0;
    // An attached entry means a pet has taken the animal over, so it goes to mode 2 instead of
    // being thrown.
    if (entry && (entry->flags & ALW_AttachedFlag)) {
        w->mode = 2;
        return;
    }
    w->mode = 0;
    a->state = 0;
    if (MoveWork* move = MoveWorkOf(task)) {
        // The throw is damped: a velocity of (5, 2, 0) becomes (2, 1, 0). The acceleration is
        // zeroed so that none from before the hold carries on.
        move->velocity.x *= 0.4f;
        move->velocity.y *= 0.5f;
        move->velocity.z *= 0.4f;
        move->acceleration = {0.0f, 0.0f, 0.0f};
    }
}

// Runs while mode is 2. The pet moves the animal through ALO_FollowHolder; when that returns false
// the hold is over, and the rest of the method turns the animal back to free movement.
void GiHeldByPet(Task* task, MinimalAnimalWork* a) {
    TaskWork* w = &a->head;
    // The message is taken and its result dropped, so none from the time of the hold is left
    // waiting.
    ALW_TakeMessage(task);
    if (w->subMode == 0) {
        w->subMode = 1;
        GiShapes(task, false, false, false);
        w->timer = 0;
        RequestMotionCtrlChangeOver(&a->motion, 2, 15);
    }
    ALW_TurnToLinked(task, 0x200);
    if (ALO_FollowHolder(task)) return;
    // Let go by the pet: it walks free, unsaved and no longer holdable.
    a->releasedByPet = 1;
    // The entry's value is the address of the save record. Freeing the record and zeroing the
    // value go together: AL_SaveStoreObjects skips an entry without a value, so the animal cannot
    // write into a record that a new object has since taken.
    if (ALW_Entry* entry = ALW_EntryOf(task); entry && entry->value) {
        AL_SaveClearRecord(reinterpret_cast<std::uint8_t*>(entry->value));
        entry->value = 0;
    }
    w->flags &= static_cast<std::uint16_t>(~0x0240u);
    ColliShapeDisable(task, 0);
    ColliShapeDisable(task, 2);
    a->keepShape0Off = 1;
    w->mode = 0;
    w->subMode = 0;
    a->state = 0;
}

// Being on screen refills visibleTimer even if the model is missing, since the refill comes before
// the model is looked up.
void GiMinimalDisplay(Task* task) {
    MinimalAnimalWork* a = GiAnimalOf(task);
    if (!a || !ALO_IsOnScreen(task, 3.0f, 3.0f, 2.0f)) return;
    a->visibleTimer = 200;
    const MinimalSlot* model = GiMinimalModel(a->head.id);
    if (!model) return;
    const TaskWork& w = a->head;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The model is drawn below the work's position: at height 10 it stands at 9, or at 8.8 while
    // the player holds it.
    kwTranslateMatrix(m, w.position.x, w.position.y - ((w.flags & 0x8000u) ? 1.2f : 1.0f), w.position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w.rotation[1]));
    kwSetTextureList(model->texList);
    // The draw flags are global, so the shade bits added for this animal are taken back after the
    // draw; otherwise they would colour whatever is drawn next.
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= ALO_CrownShadeBits(task);
    if (model->motion) kwDrawMotion(model->motion, model->model, a->motion.frame);
    else kwDrawChunkObject(model->model);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void GiMinimalDestructor(Task* task) { ALW_Unregister(task); }

} // namespace

// Fills four rows that share one motion and differ in end frame and speed. Kind 17 uses row 1's
// pair, 15 and 0.4, for row 0 too, where the others have 3 and 0.07. Without a model the motion is
// null but the numbers are still set.
void AL_MinimalMakeMotionTable(MotionTableRow* table, int kind) {
    static constexpr float Rows[4][2] = {{3.0f, 0.07f}, {15.0f, 0.4f}, {14.0f, 0.25f}, {16.0f, 0.4f}};
    const MinimalSlot* model = GiMinimalModel(kind);
    for (int r = 0; r < 4; ++r) {
        const int from = (kind == 17 && r == 0) ? 1 : r;
        table[r] = {model ? model->motion : nullptr, 1, 0, -1, 10, 0.0f, Rows[from][0], Rows[from][1]};
    }
}

// Motion tables made from a slot hold its motion pointer, so animals using them must be gone
// before the slots are released. Resetting the tried marks lets the next use load the files again.
void AL_MinimalModelRelease() {
    for (int k = 0; k < MinimalKindCountGarden; ++k) {
        MinimalSlotRelease(&AL_MinimalModelTable[k]);
        GiMinimalModelTried[k] = false;
    }
}

// Mode drives the frame: 0 free, 1 held by the player, 2 held by a pet, 3 leaving. The handlers
// change mode themselves, so the tests after the switch see the new value in the same frame.
void AL_MinimalExecutor(Task* task) {
    MinimalAnimalWork* a = GiAnimalOf(task);
    if (!a) return;
    // A rotation[2] of 1 is the mark of absorption. Waiting for the detachment keeps the task
    // alive while the pet is still linked to it.
    TaskWork* w = &a->head;
    // An animal a pet has absorbed goes once the pet has let go of it.
    if (w->rotation[2] == 1 && !ALW_IsAttached(task)) w->mode = 3;
    switch (w->mode) {
    case 0:
        AL_MinimalFreeMove(task);
        // Comparing with the row last shown requests a change once per switch, instead of
        // restarting it in each frame.
        if (a->motionRow != a->shownRow) {
            a->shownRow = a->motionRow;
            RequestMotionCtrlChange(&a->motion, a->motionRow ? 1 : 0);
        }
        break;
    case 1: GiHeldByPlayer(task, a); break;
    case 2: GiHeldByPet(task, a); break;
    default: break;
    }
    UpdateMotionCtrl(&a->motion);
    if (w->mode == 3) {
        // The record is freed while the entry still leads to it. Setting exec to TaskFree puts the
        // freeing off to the task's next run, so nothing may use the record address after this
        // point.
        if (ALW_Entry* entry = ALW_EntryOf(task); entry && entry->value) {
            AL_SaveClearRecord(reinterpret_cast<std::uint8_t*>(entry->value));
            entry->value = 0;
        }
        task->exec = TaskFree;
        return;
    }
    // When the player's hold ends in a pet's, mode is already 2 here but the shapes go off on the
    // next run; skipping the registration covers that frame as well.
    if (w->mode == 2) ColliResetHits(task);
    else ColliRegister(task);
    // Counts down from the 200 set by the display, so 0 means the animal has gone about 200 runs
    // without being on screen.
    if (a->visibleTimer) --a->visibleTimer;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    AL_NoctelTexAdd(at, 0.24f);
}

// Builds the task, its work, movement, collision and registry entry. The record may be null for an
// animal that is not saved. A kind out of range frees the record; a failed allocation returns
// nullptr and leaves the record as it was.
Task* AL_MinimalCreate(int kind, const float position[3], std::int32_t heading, const float velocity[3],
                       std::uint8_t* record) {
    if (kind < 0 || kind >= MinimalKindCountGarden) {
        std::fprintf(stderr, "garden: small animal kind %d is outside 0..20; none made\n", kind);
        if (record) AL_SaveClearRecord(record);
        return nullptr;
    }
    Task* task = TaskCreateWithWork(2, "AL_MinimalExecutor", AL_MinimalExecutor, TaskWithExtraWork);
    if (!task) return nullptr;
    auto* a = task->extraWork
                  ? static_cast<MinimalAnimalWork*>(MemCalloc(1, sizeof(MinimalAnimalWork), GiMinimalSource, 1))
                  : nullptr;
    if (!a) {
        TaskFree(task);
        return nullptr;
    }
    // The plain work that came with the task is replaced by the head of the larger animal work, so
    // general code using task->work and the code here share the same position, flags and mode.
    if (task->work) MemFree(task->work, GiMinimalSource, 1);
    task->work = &a->head;
    AL_MinimalMakeMotionTable(a->motionTable, kind);
    InitMotionCtrl(&a->motion, a->motionTable, 4);
    SetMotionCtrlRow(&a->motion, 1);
    a->motionRow = a->shownRow = 1;
    MoveWork* move = MoveWorkAlloc(task);
    if (position) {
        a->head.position = {position[0], position[1], position[2]};
        // Starting previous at the spawn point makes the first comparison with the position show
        // no movement; left at zero it would show a leap from the origin.
        for (int i = 0; i < 3; ++i) a->previous[i] = position[i];
    }
    a->head.rotation[1] = heading;
    a->head.id = static_cast<std::uint8_t>(kind);
    a->visibleTimer = 200;
    ColliInit(task, GiMinimalShapes, 3, GiMinimalCollisionKind);
    ObjectSetHoldClass(&a->head, 10);
    task->destructor = GiMinimalDestructor;
    task->display = GiMinimalDisplay;
    a->head.mode = 0;
    if (move) {
        if (velocity) move->velocity = {velocity[0], velocity[1], velocity[2]};
        move->gravity = -0.05f;
        move->ownerValue0 = 0.5f;
        move->bottomOffset = -1.5f;
        move->probeHeight = 1.5f;
        move->groundBounce = 0.65f;
        move->groundFriction = 0.85f;
    }
    if (record) {
        ObjectRecord r = ObjectRecordRead(record);
        // A free record has kind -1, so writing the kind is what takes it and keeps
        // AL_SaveFindFreeSlot from handing it out again. Garden and position stay as read until
        // AL_SaveStoreObjects fills them.
        r.kind = static_cast<std::int16_t>(kind);
        ObjectRecordWrite(record, r);
    }
    ALW_Register(task, ALW_Minimal, static_cast<std::uint16_t>(kind), reinterpret_cast<std::intptr_t>(record));
    if (ALW_Entry* entry = ALW_EntryOf(task)) {
        entry->size[0] = 1.3f;
        entry->size[1] = -0.5f;
    }
    TaskSetCarryAngle(task, static_cast<std::int32_t>(AL_GetHoldAngle(2.5f)));
    return task;
}

// ---- Delivery ---------------------------------------------------------------------------------

namespace {

enum : std::int32_t { GiPhaseCreatures = 0, GiPhasePurchases = 1 };

// Without a player the point falls back to the origin, raised by the same 4.5.
void GiThrowPoint(float out[3]) {
    const TaskWork* p = PlayerTaskWorkAt(0);
    out[0] = p ? p->position.x : 0.0f;
    out[1] = (p ? p->position.y : 0.0f) + 4.5f;
    out[2] = p ? p->position.z : 0.0f;
}

// One creature off the end of the list: false when none is left or no record
// is free for it (it then stays on the list for a later visit).
bool GiDeliverCreature() {
    ExtraRecord* list = ExtraRecordOfPlayer(0);
    if (!list || list->count == 0) return false;
    // Bounds the index used below.
    if (list->count > 10) list->count = 10;
    std::uint8_t* record = AL_SaveFindFreeSlot(ALW_Minimal);
    if (!record || ALW_Counts[ALW_Minimal] >= ALW_Limit[ALW_Minimal]) return false;
    float at[3], v[3];
    GiThrowPoint(at);
    AL_DeliveryThrowVelocity(GiPlayerHeading(), v);
    // The creatures sit in the second ten entries and are taken from the back: with a count of 3
    // the entry is number 12, and with 10 it is 19.
    const std::int32_t kind = list->entries[10 + list->count - 1].value;
    --list->count;
    // Kinds 0 to 20 are animals and 21 to 24 drive items 0 to 3. Another value makes nothing, but
    // its entry is used up, so it cannot block those before it.
    if (kind >= 0 && kind < MinimalKindCountGarden) AL_MinimalCreate(kind, at, GiPlayerHeading(), v, record);
    else if (kind >= 21 && kind <= 24) ALO_VorraDriveCreate(kind - 21, at, v, record);
    return true;
}

// Returns false, with the purchase still queued, if eight eggs are live, no pet record is free or
// the egg is not made. The velocity is set afterwards because AL_CreateEgg takes none.
bool GiDeliverEgg(int index, const float at[3], const float v[3]) {
    if (ALW_Counts[ALW_Egg] >= 8) return false;
    std::uint8_t* slot = AL_NewPetRecord();
    if (!slot) return false;
    std::uint8_t genes[PetGenesSize] = {};
    AL_ParamInitNew(genes);
    genes[GeneOff::EggCode] = static_cast<std::uint8_t>(index);
    Task* egg = AL_CreateEgg(genes, slot, 0, at, 3);
    if (!egg) return false;
    if (MoveWork* move = MoveWorkOf(egg)) move->velocity = {v[0], v[1], v[2]};
    return true;
}

void GiDeliverPurchase(Task* task) {
    TaskWork* w = task->work;
    float at[3], v[3];
    GiThrowPoint(at);
    AL_DeliveryThrowVelocity(GiPlayerHeading(), v);
    const int n = w->rotation[0] - 1;
    // rotation[0] counts the entries still to try and drops before the code can return, so a
    // refused egg is not tried again. Going from the back, a removal leaves the lower indices
    // alone: with three entries, 2, 1 and 0 are tried even if 2 stays.
    --w->rotation[0];
    if (n < 0 || n >= AL_PurchaseQueue.count) return;
    const ItemRef item = AL_PurchaseQueue.entries[n];
    const std::int32_t heading = GiPlayerHeading();
    switch (item.kind) {
    case ItemKindEgg:
        // An egg without room waits in the queue for a later garden start; the
        // entries before it come now.
        if (!GiDeliverEgg(item.index, at, v)) return;
        break;
    case ItemKindFruit: ALO_FruitCreate(item.index, at, heading, v, AL_SaveFindFreeSlot(ALW_Fruit)); break;
    case ItemKindSeed: ALO_SeedCreate(item.index, at, v, AL_SaveFindFreeSlot(ALW_Seed)); break;
    case ItemKindHat: ALO_ObakeHeadCreate(item.index, at, heading, v, AL_SaveFindFreeSlot(ALW_Hat)); break;
    default: break;
    }
    AL_PurchaseQueueRemove(n);
}

} // namespace

// Gives an upward speed of 0.80 to 1.12 and a forward speed of 0.36 to 0.76, spread up to 30
// degrees to either side. 182.04444 is 65536 / 360, angle units per degree. With heading 0 and
// middle draws the result is (0.56, 0.96, 0).
void AL_DeliveryThrowVelocity(std::int32_t heading, float out[3]) {
    const float y = 0.96f + (0.5f - GiRand01()) * 0.32f;
    const float z = 0.56f + (0.5f - GiRand01()) * 0.4f;
    const auto turn = static_cast<Angle>(0x4000 + static_cast<std::int32_t>((0.5f - GiRand01()) * 60.0f * 182.04444f) -
                                         heading);
    out[0] = z * kwGetSine(turn);
    out[1] = y;
    out[2] = z * kwGetCosine(turn);
}

void AL_MinimalCreateManagerExecutor(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // Sixteen runs only count and the seventeenth delivers, which spaces the throws out.
    if (w->timer < GiDeliveryPace) {
        ++w->timer;
        return;
    }
    w->timer = 0;
    if (w->mode == GiPhaseCreatures) {
        // The first false ends the creature phase for good; the same run then goes on to the
        // purchases without another wait.
        if (GiDeliverCreature()) return;
        w->mode = GiPhasePurchases;
    }
    if (w->rotation[0] <= 0) {
        task->exec = TaskFree;
        return;
    }
    GiDeliverPurchase(task);
}

Task* AL_MinimalCreateManagerCreate() {
    Task* task = TaskCreateWithWork(2, "AL_MinimalCreateManagerExecutor", AL_MinimalCreateManagerExecutor,
                                    TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->mode = GiPhaseCreatures;
    // The queue's length is taken once, here, and sets how many entries this task will try.
    task->work->rotation[0] = AL_PurchaseQueue.count;
    return task;
}

// ---- A pet whose body is a small animal -------------------------------------------------------

// Such a pet walks on its animal's walking row (row 1 of the kind's table);
// its frame, in 1/256 frames, is kept in the pet's ninth scratch word.
void AL_MinimalMotionInit(Task* task, int minimalIndex) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    // The result is ignored: the call loads the model now instead of at the first draw.
    GiMinimalModel(minimalIndex);
    pet->scratch[8] = 0;
}

// Row 1 ends at 15 frames, or 3840 in 1/256 units, and moves 0.4, cut to 102, per call. After 38
// calls the sum is 3876, which wraps to 36; keeping the rest avoids a hitch at the loop.
void AL_MinimalMotionAdvance(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    MotionTableRow rows[4];
    AL_MinimalMakeMotionTable(rows, pet->record[PetOff::MinimalIndex]);
    const std::intptr_t end = static_cast<std::intptr_t>(rows[1].end * 256.0f);
    pet->scratch[8] += static_cast<std::intptr_t>(rows[1].speed * 256.0f);
    if (end > 0 && pet->scratch[8] > end) pet->scratch[8] -= end;
}

// Unlike the free animals, the pet's body is drawn at the work's exact height. The scratch word is
// turned back into frames here, so 102 shows frame 0.398.
void AL_MinimalModelDraw(Task* task, int minimalIndex) {
    PetWork* pet = AL_PetWorkOf(task);
    const MinimalSlot* model = GiMinimalModel(minimalIndex);
    if (!pet || !model) return;
    const TaskWork& w = pet->head;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w.position.x, w.position.y, w.position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w.rotation[1]));
    kwSetTextureList(model->texList);
    if (model->motion) kwDrawMotion(model->motion, model->model, static_cast<float>(pet->scratch[8]) / 256.0f);
    else kwDrawChunkObject(model->model);
    kwPopMatrixStack();
}
