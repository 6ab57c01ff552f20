// The garden's world registry: every pet, egg, fruit, seed, tree, toy, hat, drive
// item and small animal of an area, by category and slot, with partner links,
// targets and small messages; and the world task "ALW_Control" that clears it at
// each area start and carries the garden's per-frame chores (the pets' periodic
// update, hats found by digging, the frame parity of the tree counters).
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"

#include <cmath>
#include <cstring>

// Keeps a fixed block of slots for each category and ties a registered task to its slot by a
// pointer in the task's extra work, so going from task to entry is direct while a lookup by number
// walks the slots. Links, targets and messages are then kept on the entries, not on the tasks, and
// unregistering breaks the link before it frees the slot. ALW_ControlCreate empties the table and
// starts the task; its update steps through small modes, its display pass saves the view matrices,
// and its destructor empties the table again.
ALW_Entry ALW_Entries[ALW_CategoryCount][ALW_SlotStorage];
// The number of taken slots in each category, raised by ALW_Register and lowered by
// ALW_Unregister; the hat count also sets the odds of a dig.
std::int32_t ALW_Counts[ALW_CategoryCount];
// The link counter runs for the whole program: a cleared registry keeps counting.
std::uint16_t ALW_LinkCounter = 0;
Task* ALW_ControlTask = nullptr;
std::int32_t ALW_PetUpdateFrame = 0, ALW_PetUpdateSlot = 0, ALW_Parity = 0;
// ALW_Control zeroes these in turn: when parity becomes 0 it wipes counter 1, when it becomes 1 it
// wipes counter 0, so a count stands for two updates.
std::int32_t GrowTreeCounters[2] = {};
std::int32_t PetRunSwitch = 0;
float GardenViewMatrix[12], GardenViewInverse[12];

namespace {

// The entry pointer lives in the registered task's ExtraWork.
struct ALW_TaskLink {
    ALW_Entry* entry;
};

ALW_TaskLink* LinkOf(Task* task) {
    // Gives null for a null task or one without extra work, which lets the functions below take
    // either and simply report failure.
    return task && task->extraWork ? TaskWorkView<ALW_TaskLink>(task->extraWork) : nullptr;
}

std::int32_t NextLinkId() {
    // Ids run from 0 to 255 and then start at 0 again, so -1 stays free to mark an entry without a
    // link.
    const std::int32_t id = ALW_LinkCounter;
    ALW_LinkCounter = static_cast<std::uint16_t>(ALW_LinkCounter + 1 >= 256 ? 0 : ALW_LinkCounter + 1);
    return id;
}

// The entry loses its flags, partner and link id; a partner that pointed back
// loses its flags and partner too, and the partner's link id goes in any case.
void BreakLink(ALW_Entry* e) {
    // The partner is read first because the next lines wipe the pointer that leads to it.
    ALW_Entry* partner = e->partner;
    e->flags = 0;
    e->partner = nullptr;
    e->linkId = -1;
    if (!partner) return;
    if (partner->partner == e) {
        partner->flags = 0;
        partner->partner = nullptr;
    }
    partner->linkId = -1;
}

// A one-way link fails this test unless the other entry happens to point back.
bool Mutual(const ALW_Entry* e) { return e && e->partner && e->partner->partner == e; }

// The pets' periodic update period (the pet parameter table's value).
int DigPreviousAction = -1;
// Holds the save call in ALW_ControlDisp to one per pause; the first display outside the pause
// lowers it again.
bool DisplayFinishedThisPause = false;

} // namespace

ALW_Entry* ALW_EntryOf(Task* task) {
    ALW_TaskLink* link = LinkOf(task);
    return link ? link->entry : nullptr;
}

// Category and slot are left alone: they belong to the place in the table, and ALW_Unregister
// still reads the category after this call.
void ALW_EntryReset(ALW_Entry* e) {
    if (!e) return;
    e->kind = 0;
    e->flags = 0;
    e->message = 0;
    e->word1 = 0;
    e->word0 = -1;
    e->task = nullptr;
    e->partner = nullptr;
    e->value = 0;
    e->linkId = -1;
}

void ALW_Clear() {
    for (int c = 0; c < ALW_CategoryCount; ++c) {
        ALW_Counts[c] = 0;
        // Goes over the whole storage, not just the category's limit, so every entry knows its own
        // category and slot before anything registers.
        for (int s = 0; s < ALW_SlotStorage; ++s) {
            ALW_Entry& e = ALW_Entries[c][s];
            e = ALW_Entry{};
            e.category = static_cast<std::uint16_t>(c);
            e.slot = static_cast<std::uint16_t>(s);
            ALW_EntryReset(&e);
        }
    }
}

// Takes the lowest free slot and returns 1. A task without extra work, a category out of range or
// a full category gives 0, and only the full category also clears the task's entry pointer.
int ALW_Register(Task* task, int category, std::uint16_t kind, std::intptr_t value) {
    ALW_TaskLink* link = LinkOf(task);
    if (!link || category < 0 || category >= ALW_CategoryCount) return 0;
    for (int s = 0; s < ALW_Limit[category]; ++s) {
        ALW_Entry& e = ALW_Entries[category][s];
        if (e.task) continue;
        ++ALW_Counts[category];
        e.kind = kind;
        e.value = value;
        e.task = task;
        link->entry = &e;
        // Pets and eggs carry their slot number in their work as well, cut to eight bits.
        if ((category == ALW_Pet || category == ALW_Egg) && task->work) task->work->id = static_cast<std::uint8_t>(s);
        return 1;
    }
    link->entry = nullptr;
    return 0;
}

int ALW_Unregister(Task* task) {
    ALW_TaskLink* link = LinkOf(task);
    ALW_Entry* e = link ? link->entry : nullptr;
    if (e) {
        // The link goes first, while the partner pointer is still there; after the reset the
        // partner could no longer be found and would keep pointing at a freed slot.
        BreakLink(e);
        // After ALW_Clear the task may still point at an entry that no longer names it; the count
        // must not be lowered for such an entry.
        if (e->task == task) {
            ALW_EntryReset(e);
            --ALW_Counts[e->category];
        }
    }
    if (link) link->entry = nullptr;
    return 1;
}

// Every occupied slot up to the category's limit is walked: objects registered
// after an earlier one left stay reachable (a walk of only the first `count`
// slots lost them while a free slot lay before them).
ALW_Entry* ALW_GetEntry(int category, int n) {
    if (category < 0 || category >= ALW_CategoryCount || n < 0 || n >= ALW_Limit[category]) return nullptr;
    int seen = 0;
    for (int s = 0; s < ALW_Limit[category]; ++s) {
        ALW_Entry& e = ALW_Entries[category][s];
        if (!e.task) continue;
        // Compares before counting up. With slots 0 and 2 taken, n = 0 gives slot 0, n = 1 gives
        // slot 2 and n = 2 runs out of slots and gives null.
        if (seen++ == n) return &e;
    }
    return nullptr;
}

Task* ALW_GetTask(int category, int n) {
    ALW_Entry* e = ALW_GetEntry(category, n);
    return e ? e->task : nullptr;
}

// Both entries get the same id. Earlier partners are overwritten without being told: one that
// still points here no longer passes Mutual, so ALW_GetPartner gives it null.
int ALW_Link(Task* a, Task* b) {
    ALW_Entry* ea = ALW_EntryOf(a);
    ALW_Entry* eb = ALW_EntryOf(b);
    if (!ea || !eb) return 0;
    const std::int32_t id = NextLinkId();
    ea->partner = eb;
    eb->partner = ea;
    ea->linkId = eb->linkId = id;
    return 1;
}

// Changes only a's entry. Unless b already points back, ALW_GetPartner on a stays null and
// ALW_SendMessage from a fails.
int ALW_LinkOneWay(Task* a, Task* b) {
    ALW_Entry* ea = ALW_EntryOf(a);
    ALW_Entry* eb = ALW_EntryOf(b);
    if (!ea || !eb) return 0;
    ea->partner = eb;
    ea->linkId = NextLinkId();
    return 1;
}

int ALW_Unlink(Task* task) {
    ALW_Entry* e = ALW_EntryOf(task);
    if (e) BreakLink(e);
    return 1;
}

ALW_Entry* ALW_GetPartner(Task* task) {
    ALW_Entry* e = ALW_EntryOf(task);
    return Mutual(e) ? e->partner : nullptr;
}

ALW_Entry* ALW_GetPartnerOfCategory(Task* task, int category) {
    ALW_Entry* p = ALW_GetPartner(task);
    return p && p->category == category ? p : nullptr;
}

// Looks at the plain partner pointer, so one-way links count too. If b has no entry, whatever
// partner a has counts as elsewhere.
int ALW_IsLinkedElsewhere(Task* a, Task* b) {
    ALW_Entry* ea = ALW_EntryOf(a);
    return ea && ea->partner && ea->partner != ALW_EntryOf(b) ? 1 : 0;
}

int ALW_IsAttached(Task* task) {
    ALW_Entry* e = ALW_EntryOf(task);
    return e && (e->flags & ALW_AttachedFlag) ? 1 : 0;
}

// The message is put into the partner's entry, and only across a mutual link. There is room for
// one: a second message replaces one not yet taken.
int ALW_SendMessage(Task* task, std::uint16_t message) {
    ALW_Entry* p = ALW_GetPartner(task);
    if (!p) return 0;
    p->message = message;
    return 1;
}

// Reading empties the box, so a message is seen once and 0 means there was none.
std::uint16_t ALW_TakeMessage(Task* task) {
    ALW_Entry* e = ALW_EntryOf(task);
    if (!e) return 0;
    const std::uint16_t m = e->message;
    e->message = 0;
    return m;
}

// The target is kept apart from the partner, so aiming at b leaves b's entry and both links as
// they were.
int ALW_SetTarget(Task* a, Task* b) {
    ALW_Entry* ea = ALW_EntryOf(a);
    ALW_Entry* eb = ALW_EntryOf(b);
    if (!ea || !eb) return 0;
    ea->target = eb;
    return 1;
}

// Turns the task about its vertical axis by at most one step and returns the angle still to go. It
// also returns 0 when there is no target or no work, so 0 alone does not prove that the task faces
// something.
std::int32_t ALW_TurnToLinked(Task* task, std::int32_t step) {
    ALW_Entry* e = ALW_EntryOf(task);
    if (!e || !e->target || !e->target->task || !task->work || !e->target->task->work) return 0;
    const TaskVector& from = task->work->position;
    const TaskVector& to = e->target->task->work->position;
    // Angles have 65536 units to a turn, and 10430.38 is 65536 / 2 pi. A target straight along +x
    // gives pi / 2, or 16384; one along -x gives -16384, which the mask turns into 49152.
    const std::int32_t want =
        static_cast<std::int32_t>(std::atan2(to.x - from.x, to.z - from.z) * 10430.38f) & 0xFFFF;
    task->work->rotation[1] = StepAngleToward(want, step, task->work->rotation[1]);
    // Cutting to 16 bits measures the short way round: heading 256 and goal 65280 differ by
    // -65024, which becomes 512.
    const std::int16_t left = static_cast<std::int16_t>(task->work->rotation[1] - want);
    return left < 0 ? -left : left;
}

float ALW_DistanceToTarget(Task* task) {
    ALW_Entry* e = ALW_EntryOf(task);
    // -1 stands for no target, as a real distance is 0 or more.
    if (!e || !e->target || !e->target->task || !task->work || !e->target->task->work) return -1.0f;
    const TaskVector& a = task->work->position;
    const TaskVector& b = e->target->task->work->position;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- The world task ---------------------------------------------------------------------------------

int ALW_ControlCreate() {
    if (ALW_ControlTask) TaskFree(ALW_ControlTask);
    ALW_ControlTask = nullptr;
    Task* task = TaskCreateWithWork(1, "ALW_Control", ALW_Control, TaskWithWork);
    // ALW_Control uses its work without a test, so a task that came without one is given up here.
    if (task && !task->work) {
        TaskFree(task);
        task = nullptr;
    }
    if (task) {
        task->display = ALW_ControlDisp;
        task->destructor = ALW_ControlDest;
        ALW_ControlTask = task;
    }
    // Runs even if no task could be made, and the function returns 1 in that case too.
    ALW_Clear();
    ALW_PetUpdateFrame = ALW_PetUpdateSlot = 0;
    PetRunSwitch = 1;
    return 1;
}

float ALW_DigChance(int hatsInWorld) {
    // Falls with the square: 0.2 with no hat in the world, 0.05 with one, about 0.022 with two.
    const float n1 = static_cast<float>(hatsInWorld + 1);
    return 0.2f / (n1 * n1);
}

bool ALW_DigCheck(int previousAction, int action) {
    const std::uint8_t* hats = AL_SaveGetActive() + GardenOff::Hats;
    int used = 0;
    // A record whose first 16 bits are 0xFFFF is free. With all 24 in use there is nowhere to save
    // a new hat, so no dig can succeed.
    for (int i = 0; i < 24; ++i) used += GardenGet16(hats + i * ObjectRecordSize) != 0xFFFFu;
    if (used >= 24) return false;
    // Only the update in which the action passes from 61 to 62 gets this far, which makes it one
    // roll for each dig.
    if (previousAction != 61 || action != 62) return false;
    const float r = GameRand() * (1.0f / 32768.0f);
    if (r >= ALW_DigChance(ALW_Counts[ALW_Hat])) return false;
    std::uint8_t* record = AL_SaveFindFreeSlot(ALW_Hat);
    TaskWork* player = PlayerTaskWorks[0];
    if (!record || !player) return false;
    const float at[3] = {player->position.x, player->position.y + 2.0f, player->position.z};
    const float velocity[3] = {0.0f, 1.5f, 0.0f};
    // A random part of 360 degrees, times 65536 / 360, gives the heading in 16-bit angle units: 90
    // degrees becomes 16384.
    const std::int32_t heading = static_cast<std::int32_t>(GameRand() * (1.0f / 32768.0f) * 360.0f * 182.044444f);
    ALO_ObakeHeadCreate(GardenCurrentArea == AreaDark ? 2 : 1, at, heading, velocity, record);
    return true;
}

// The sun: a point far above and behind the garden, turned into the view by the
// current matrix's rotation, becomes light 0's place.
void ALW_SunLight() {
    KwLightRecord* record = kwLightTable().records[0];
    const KwMatrix* m = kwGetCurrentMatrix();
    if (!record || !m) return;
    const KwVector sun{100000.0f, 1000000.0f, -100000.0f};
    KwVector turned{};
    kwTransformVector(&sun, &turned, m);
    float* at = record->f + KwLightRecord::kPosition;
    at[0] = turned.x;
    at[1] = turned.y;
    at[2] = turned.z;
    kwUploadLight(record, kwLightTable().kinds[0], 0);
}

void ALW_Control(Task* task) {
    TaskWork* work = task->work;
    ALW_SunLight();
    switch (work->mode) {
    case 0:
        DigPreviousAction = -1;
        work->mode = 1;
        break;
    // Mode 3 has no case below, so outside the garden areas only the sunlight and the parity go
    // on.
    case 1: work->mode = GardenCurrentArea >= AreaNeut && GardenCurrentArea <= AreaDark ? 2 : 3; break;
    case 2: {
        AL_ParamScheduler();
        TaskWork* player = PlayerTaskWorks[0];
        const int character = PlayerCharacter[0];
        if (player && (character == 4 || character == 5)) {
            ALW_DigCheck(DigPreviousAction, player->mode);
            // Stored after the check, so that the next update can compare against this one's
            // action.
            DigPreviousAction = player->mode;
        }
        break;
    }
    default: break;
    }
    if (ALW_Parity == 1) {
        ALW_Parity = 0;
        GrowTreeCounters[1] = 0;
    } else {
        ALW_Parity = 1;
        GrowTreeCounters[0] = 0;
    }
}

void ALW_ControlDisp(Task*) {
    const KwMatrix* m = kwGetCurrentMatrix();
    // Without a current matrix both copies keep the values of the last display.
    if (m) {
        std::memcpy(GardenViewMatrix, m, sizeof GardenViewMatrix);
        KwMatrix inverse{};
        kwInvertMatrix(m, &inverse);
        std::memcpy(GardenViewInverse, &inverse, sizeof GardenViewInverse);
    }
    if (GameState == StatePause) {
        if (!DisplayFinishedThisPause) AL_SaveDataFinish();
        DisplayFinishedThisPause = true;
    } else {
        DisplayFinishedThisPause = false;
    }
}

void ALW_ControlDest(Task* task) {
    // Cleared only if it still names this task, so that a newer control task keeps its pointer.
    if (ALW_ControlTask == task) ALW_ControlTask = nullptr;
    ALW_Clear();
}
