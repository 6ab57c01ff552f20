// Freed small animals: the five animal kinds of a stage loaded into five slots
// at the stage start, the animals that hop out of broken containers, drift,
// wait hidden, circle or follow the nearest player, their capture into the
// bonus queue, and the animal counter on screen (a full counter gives a life).
#include "src/OBJECT/ObjectPhysics.h"

#include "platform/runix/base/ByteOrder.h"
#include "platform/texlist/TexList.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwMotion.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char MinimalSourceFile[] = "Minimal";

// Sizes at bytes 4 and 8 of this header are big-endian and place everything after it, so the
// header must be present before either is read.
constexpr std::size_t MinimalHeaderSize = 32;

// One row per stage, one column per slot, each value an index into MinimalKinds.
// MinimalSlotOfGroup splits the columns into the pairs 0-1 and 2-3 and the single column 4, so
// moving a column changes which containers free which animal.
const std::int32_t MinimalStageKindRows[46][5] = {
    {0, 0, 0, 0, 0},       {0, 0, 0, 0, 0},      {0, 0, 0, 0, 0},      {3, 4, 10, 14, 15},  {9, 10, 6, 12, 18},
    {4, 5, 17, 16, 15},    {6, 7, 11, 13, 20},   {0, 1, 11, 12, 18},   {10, 11, 7, 14, 20}, {7, 8, 2, 13, 19},
    {1, 0, 9, 14, 20},     {8, 7, 3, 12, 18},    {1, 2, 4, 13, 20},    {14, 3, 12, 13, 19}, {4, 5, 1, 14, 19},
    {0, 0, 0, 0, 0},       {9, 11, 4, 13, 18},   {5, 3, 8, 13, 20},    {2, 0, 9, 13, 19},   {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},       {10, 9, 17, 14, 16},  {6, 7, 1, 12, 20},    {0, 2, 7, 12, 15},   {11, 10, 5, 14, 18},
    {7, 8, 3, 12, 16},     {8, 6, 10, 12, 15},   {3, 5, 17, 14, 16},   {11, 9, 17, 13, 16}, {0, 0, 0, 0, 0},
    {9, 11, 0, 13, 18},    {3, 0, 8, 14, 19},    {0, 1, 3, 13, 20},    {0, 0, 0, 0, 0},     {4, 3, 10, 12, 18},
    {1, 2, 6, 14, 20},     {6, 8, 1, 12, 19},    {5, 4, 11, 12, 18},   {1, 2, 4, 14, 19},   {0, 0, 0, 0, 0},
    {2, 0, 7, 12, 20},     {0, 0, 0, 0, 0},      {0, 0, 0, 0, 0},      {3, 4, 2, 13, 19},   {10, 9, 8, 14, 20},
    {0, 0, 0, 0, 0},
};

// A slot's texture list and its sixteen unnamed entries, one allocation.
struct MinimalTexBlock {
    // The list has to stay the first member: slots keep only its address, and MinimalSlotRelease
    // passes that address to MemFree to give back the whole block, entries included.
    KwTexList list;
    KwTexName entries[MinimalTextureMax];
};

CollisionShape MinimalShape = {12, ColliFormSphere, 0x92, 0x0C, 0x8000, {0, 2, 0}, 2.5f, 0, 0, 0, 0, 0, 0};

// Callers scale the result by 4 to pick a slot from 0 to 3, so they depend on it staying below 1.
float MinimalRandom() { return GameRand() / 32768.0f; }

// Adds up the counts of all channels. MinimalDecode compares the sum before and after its work to
// learn whether a reader it called has already reported a problem.
unsigned MinimalDiagnosticsSoFar() {
    unsigned n = 0;
    for (int c = 0; c < kDiagnosticChannelCount; ++c) n += DiagnosticCount(static_cast<DiagnosticChannel>(c));
    return n;
}

// Axis 3 is the case where animals fall towards lower y. Every other axis value takes the mirrored
// branch, where they fall towards higher y and are drawn upside down.
bool MinimalGravityDown() { return CollisionUpAxis == 3; }

void MinimalSe(const TaskWork* w) {
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x8010, at, nullptr, 0, 120);
}

// Must come after extraWork has been set, because the destructor installed here is what frees it.
// For MinimalObjectInit it also replaces the task's exec, so later updates go to Minimal_Exec.
void MinimalInstall(Task* task) {
    task->exec = Minimal_Exec;
    task->display = MinimalDisplay;
    task->displaySorted = MinimalDisplaySorted;
    task->destructor = MinimalDestructor;
}

int MinimalRandomPair(int first) { return MinimalRandom() < 0.5f ? first : first + 1; }

} // namespace

// The name completes the model's file name and the number is how many motion frames pass per
// update. Kind 0, for example, loads MINIMAL_PEN.PRS and plays 0.75 of a frame each update.
const MinimalKindRow MinimalKinds[MinimalKindCount] = {
    {"PEN", 0.75f},  {"GOMA", 0.45f}, {"RAKO", 0.45f}, {"USA", 0.42f},    {"CHIT", 0.45f}, {"INO", 0.45f},
    {"KUMA", 0.45f}, {"TORA", 0.45f}, {"GORI", 0.45f}, {"KUJA", 0.45f},   {"OUM", 0.45f},  {"KON", 0.45f},
    {"SKA", 0.45f},  {"SHEP", 0.38f}, {"ARA", 0.45f},  {"HAN", 0.45f},    {"BONE", 0.45f}, {"BATMAN", 0.45f},
    {"DRA", 0.45f},  {"UNI", 0.45f},  {"PHEN", 0.45f},
};

MinimalSlot MinimalSlots[MinimalSlotCount] = {};
Task* MinimalCounterTasks[2] = {};
// Written by the counter's destructor when a stage was cleared and read by the next
// MinimalCounterCreate, which is how the count survives a stage change.
std::uint8_t MinimalCarriedCount = 0;

const std::int32_t* MinimalStageRow(int stage) {
    // Stages outside the table share row 0, where all five slots hold kind 0, so callers can index
    // the result without a check of their own.
    if (stage < 0 || stage >= 46) stage = 0;
    return MinimalStageKindRows[stage];
}

// ---- Model files -----------------------------------------------------------------------------

void MinimalSlotRelease(MinimalSlot* slot) {
    if (!slot) return;
    if (slot->texList) {
        // The textures are released while the list still exists; the MemFree after it takes the
        // list and its entries together.
        kwReleaseTextureList(slot->texList);
        MemFree(slot->texList, MinimalSourceFile, 2);
    }
    // A slot from a refused file may hold a model without a motion, or neither. Clearing the slot
    // afterwards drops the dead pointers and lets MinimalLoad fill it again.
    kwFreeChunk(slot->model);
    kwFreeChunk(slot->motion);
    *slot = {};
}

// Lays the file out as header, model, texture archive and an optional motion up to the end. With a
// model of 256 bytes and an archive of 512, the archive starts at 288 and the motion at 800; a
// file of exactly 800 bytes has no motion. Returns 1 with a filled slot or 0 with an empty one.
// The slot is wiped without being released, so the caller must pass one that owns nothing.
int MinimalDecode(const std::uint8_t* data, std::size_t size, MinimalSlot* slot) {
    if (!slot) return 0;
    *slot = {};
    const unsigned diagnosticsBefore = MinimalDiagnosticsSoFar();
    const char* fault = nullptr;
    if (!data || size < MinimalHeaderSize) {
        fault = "shorter than its 32-byte header";
    } else {
        // The sums are made in 64 bits: two large 32-bit sizes could otherwise wrap round to a
        // small offset and pass the check against the file size.
        const std::uint64_t modelSize = ReadBe32(data + 4), archiveSize = ReadBe32(data + 8);
        const std::uint64_t archiveAt = MinimalHeaderSize + modelSize, motionAt = archiveAt + archiveSize;
        if (motionAt > size) {
            fault = "model and texture sizes reach past the file";
        } else {
            std::size_t offset = 0;
            char tag[4];
            void* model = kwReadChunk(data + MinimalHeaderSize, modelSize, &offset, tag);
            if (!model || kwChunkKindOfTag(tag) != KwChunkKind::ObjectTree) {
                // A chunk of the wrong kind is not yet owned by the slot, so the release at the
                // end would miss it; it is freed here.
                kwFreeChunk(model);
                fault = "no object tree at the model's place";
            } else {
                // From here the slot owns the model, and a later fault frees it through
                // MinimalSlotRelease.
                slot->model = static_cast<KwObject*>(model);
                GvmHeader header;
                const std::uint8_t* archive = data + archiveAt;
                // The archive's first chunk is its header; a list holds at most sixteen textures.
                if (!GvmHeaderDecode(archive, archiveSize, header)) {
                    fault = "no texture archive header";
                } else if (header.count > MinimalTextureMax) {
                    fault = "more than 16 textures";
                } else {
                    auto* block =
                        static_cast<MinimalTexBlock*>(MemCalloc(1, sizeof(MinimalTexBlock), MinimalSourceFile, 1));
                    if (!block) {
                        fault = "no memory for the texture list";
                    } else {
                        for (KwTexName& e : block->entries) e.name = "";
                        block->list = {block->entries, 0};
                        // Handed to the slot before the archive is loaded, so that a load that
                        // fails halfway still has its list and textures released.
                        slot->texList = &block->list;
                        if (GvmArchiveLoad(slot->texList, MinimalTextureMax, archive, archiveSize) != 1)
                            fault = "texture archive cut short";
                    }
                }
                // The motion is optional: without one the slot stays valid and MinimalModelDraw
                // shows the still model.
                if (!fault && motionAt < size) {
                    offset = 0;
                    void* motion = kwReadChunk(data + motionAt, size - motionAt, &offset, tag);
                    if (!motion || kwChunkKindOfTag(tag) != KwChunkKind::Motion) {
                        kwFreeChunk(motion);
                        fault = "no motion after the textures";
                    } else {
                        slot->motion = static_cast<KwMotion*>(motion);
                    }
                }
            }
        }
    }
    if (!fault) return 1;
    MinimalSlotRelease(slot);
    // One line per refused file: the chunk and archive readers may have said it already.
    if (MinimalDiagnosticsSoFar() == diagnosticsBefore) RuntimeDiagnostic("small animal model: %s", fault);
    return 0;
}

void MinimalLoad() {
    MinimalCounterCreate(0);
    if (TwoPlayerMode) MinimalCounterCreate(1);
    // Stages above 60 load no animal models, but the counter has been set up by then. Stages 46 to
    // 60 do load, using row 0.
    if (StageNumber > 60) return;
    const std::int32_t* row = MinimalStageRow(StageNumber);
    for (int i = 0; i < MinimalSlotCount; ++i) {
        MinimalSlot& slot = MinimalSlots[i];
        // A slot that still has a model is kept as it is, so a new stage gets its own animals only
        // if MinimalFree ran first.
        if (slot.model) continue;
        const int kind = (row[i] >= 0 && row[i] < MinimalKindCount) ? row[i] : 0;
        char name[32];
        std::snprintf(name, sizeof name, "MINIMAL_%s.PRS", MinimalKinds[kind].name);
        std::size_t size = 0;
        void* data = PrsFileLoad(name, &size);
        // A missing file leaves the slot empty. Its animals still move and can be caught, but
        // nothing is drawn for them.
        if (!data) continue;
        // The speed is stored after decoding because MinimalDecode clears the whole slot first.
        if (MinimalDecode(static_cast<const std::uint8_t*>(data), size, &slot)) slot.motionSpeed = MinimalKinds[kind].speed;
        FileFree(data);
    }
}

void MinimalFree() {
    for (MinimalSlot& slot : MinimalSlots) MinimalSlotRelease(&slot);
}

// ---- Animals ---------------------------------------------------------------------------------

Task* MinimalCreate(float x, float y, float z, int slot, int mode) {
    Task* task = TaskCreateWithWork(3, "Minimal_Exec", Minimal_Exec, TaskWithWork);
    if (!task) return nullptr;
    auto* m = static_cast<MinimalWork*>(MemCalloc(1, sizeof(MinimalWork), MinimalSourceFile, 3));
    // Nothing is attached to the task yet, so the extra work has to be freed by hand here; after
    // MinimalInstall that job belongs to the destructor.
    if (!task->work || !m) {
        if (m) MemFree(m, MinimalSourceFile, 4);
        TaskFree(task);
        return nullptr;
    }
    task->extraWork = reinterpret_cast<ExtraWork*>(m);
    m->mode = mode;
    // The slot later indexes MinimalSlots and the stage row without another check, so it is forced
    // into range once here.
    m->slot = std::clamp(slot, 0, MinimalSlotCount - 1);
    m->kind = MinimalStageRow(StageNumber)[m->slot];
    // Starting from the current axis keeps the first MinimalFollow from taking the animal's
    // creation for a turn of gravity.
    m->gravitySeen = CollisionUpAxis;
    TaskWork* w = task->work;
    w->position = {x, y, z};
    w->timer = 0;
    // A full turn is 65536 units, so this gives a random heading.
    w->rotation[1] = static_cast<std::int32_t>(MinimalRandom() * 65536.0f);
    w->scale.z = 1.0f;
    MinimalInstall(task);
    if (!ColliInitShared(task, &MinimalShape, 1, 3)) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

// Group 1 picks slot 2 or 3, group 2 picks slot 0 or 1, and any other group gets slot 4.
int MinimalSlotOfGroup(int group) {
    if (group == 1) return MinimalRandomPair(2);
    if (group == 2) return MinimalRandomPair(0);
    return 4;
}

Task* MinimalPopOut(int group, float x, float y, float z) {
    Task* task = MinimalCreate(x, y, z, MinimalSlotOfGroup(group), 4);
    if (!task) return nullptr;
    MinimalWork* m = MinimalWorkOf(task);
    // The start speed points against gravity. MinimalHop takes 0.1 off it per update, so under a
    // free sky the animal rises for about 25 updates and about 30 units before it starts to
    // follow.
    m->verticalSpeed = MinimalGravityDown() ? 2.5f : -2.5f;
    // While this runs down the animal blinks and cannot be caught, so it is not collected at the
    // moment it appears.
    m->timer = 60;
    MinimalSe(task->work);
    return task;
}

Task* MinimalPopOutUncounted(int group, float x, float y, float z) {
    Task* task = MinimalPopOut(group, x, y, z);
    // MinimalCaptureTest reads this flag: the animal still enters the bonus queue but does not
    // advance the counter.
    if (task) task->work->flags |= 0x100;
    return task;
}

Task* MinimalRelease(float x, float y, float z) {
    // Mode 3 drifts first. The random slot is 0 to 3, so slot 4 is not used for these.
    Task* task = MinimalCreate(x, y, z, static_cast<int>(MinimalRandom() * 4.0f), 3);
    if (task) MinimalSe(task->work);
    return task;
}

Task* MinimalReleaseUncounted(float x, float y, float z) {
    Task* task = MinimalRelease(x, y, z);
    if (task) task->work->flags |= 0x100;
    return task;
}

void MinimalObjectInit(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    auto* m = static_cast<MinimalWork*>(MemCalloc(1, sizeof(MinimalWork), MinimalSourceFile, 5));
    if (!m) {
        TaskMarkFree(task);
        return;
    }
    task->extraWork = reinterpret_cast<ExtraWork*>(m);
    MinimalInstall(task);
    // The first rotation value is not an angle but packed settings: mode in bits 8 to 11, group in
    // bits 4 to 7, choice within the group in bits 0 to 3. For example 0x211 gives mode 2, group
    // 1, choice 1, and so slot 3. Other mode values fall back to circling.
    const int bits = w->rotation[0];
    const int modeBits = (bits >> 8) & 15;
    m->mode = modeBits == 1 ? 1 : modeBits == 2 ? 2 : 0;
    const int group = (bits >> 4) & 15, sub = bits & 15;
    if (group == 0) m->slot = 4;
    else if (group == 1) m->slot = sub == 0 ? 2 : sub == 1 ? 3 : MinimalRandomPair(2);
    else if (group == 2) m->slot = sub == 0 ? 0 : sub == 1 ? 1 : MinimalRandomPair(0);
    else m->slot = static_cast<int>(MinimalRandom() * 4.0f);
    m->kind = MinimalStageRow(StageNumber)[m->slot];
    // The second rotation value is the starting place on the circle in mode 0 and the drawn
    // heading in the other modes.
    m->circleAngle = w->rotation[1];
    m->gravitySeen = CollisionUpAxis;
    w->timer = 0;
}

namespace {

// In mode 0 the stored position is the centre of the circle and scale.x its radius. Capture and
// drawing both take the point from here, so the animal is caught where it is seen.
KwVector MinimalTestPoint(const TaskWork* w, const MinimalWork* m) {
    if (m->mode != 0) return {w->position.x, w->position.y, w->position.z};
    return {w->position.x + kwGetSine(m->circleAngle) * w->scale.x, w->position.y,
            w->position.z + kwGetCosine(m->circleAngle) * w->scale.x};
}

// The value h is a squared horizontal distance, so the limits 49, 121 and 144 are radii of 7, 11
// and 12. The height dy is the animal's minus the player's: the reach extends 5 below the player's
// position and 10, 15 or 18 above it.
bool MinimalInReach(int character, float h, float dy) {
    if (character == 6) return h < 121.0f && dy > -5.0f && dy < 15.0f;
    if (character == 7) return h < 144.0f && dy > -5.0f && dy < 18.0f;
    return h < 49.0f && dy > -5.0f && dy < 10.0f;
}

void MinimalCounted(int player) {
    Task* counter = (player == 0 || player == 1) ? MinimalCounterTasks[player] : nullptr;
    MinimalCounter* c = MinimalCounterOf(counter);
    if (!c) return;
    ++c->count;
    // The capture that reaches the maximum starts the red sequence at state 5, which ends in an
    // extra life; with a maximum of 20 that is the twentieth. A smaller count starts the ordinary
    // display at state 1. Either one restarts a display already running.
    if (c->count >= c->maximum) {
        c->count = c->maximum;
        c->state = 5;
    } else {
        c->state = 1;
    }
}

// True when the animal was captured (the update ends).
bool MinimalCaptureTest(Task* task, MinimalWork* m) {
    TaskWork* w = task->work;
    const KwVector point = MinimalTestPoint(w, m);
    // With one player there is no search. The index from PlayerNearest is still range-checked
    // before it is used on the player arrays.
    const int player = TwoPlayerMode ? PlayerNearest(&point) : 0;
    const TaskWork* pw = (player >= 0 && player < PlayerArraySize) ? PlayerTaskWorks[player] : nullptr;
    if (pw) {
        const float dx = point.x - pw->position.x, dy = point.y - pw->position.y, dz = point.z - pw->position.z;
        const CharacterWork* cw = PlayerCharacterWorks[player];
        if (MinimalInReach(cw ? cw->characterId : 0, dx * dx + dz * dz, dy)) {
            ExtraAdd(static_cast<std::uint32_t>(player), m->kind);
            if (SetStatus* s = task->setStatus) {
                s->flags |= SetStatusNoRearm;
                s->flags &= static_cast<std::uint16_t>(~(SetStatusActive | SetStatusAlive));
            }
            MinimalCaptureEffectCreate(&point);
            if (!(w->flags & 0x100)) MinimalCounted(player);
            // Minimal_Exec sees this mode on the next update, skips the capture test and hands the
            // task to TaskFree, so one animal is not captured twice.
            w->mode = 2;
            return true;
        }
    }
    if (m->mode != 0 && m->mode != 1) ColliRegister(task);
    return false;
}

// The two branches mirror each other for the two directions of gravity, and a change to one needs
// the same change in the other.
void MinimalHop(TaskWork* w, MinimalWork* m) {
    KwVector at = {w->position.x, w->position.y, w->position.z};
    if (MinimalGravityDown()) {
        m->verticalSpeed = std::max(m->verticalSpeed - 0.1f, -2.5f);
        w->position.y += m->verticalSpeed;
        at.y = w->position.y;
        const float c = MinimalLandAbove(&at);
        // Keeps the animal 2 units clear of the surface it jumps towards. With no land there
        // MinimalLandAbove gives 1e10 and the limit has no effect.
        if (w->position.y + 2.0f > c) w->position.y = c - 2.0f;
        // The speed changing sign marks the top of the hop; from then on MinimalFollow handles the
        // fall.
        if (m->verticalSpeed < 0) m->mode = 5;
    } else {
        m->verticalSpeed = std::min(m->verticalSpeed + 0.1f, 2.5f);
        w->position.y += m->verticalSpeed;
        at.y = w->position.y;
        const float f = MinimalLandBelow(&at);
        if (w->position.y - 2.0f < f) w->position.y = f + 2.0f;
        if (m->verticalSpeed > 0) m->mode = 5;
    }
}

void MinimalFollow(TaskWork* w, MinimalWork* m) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int player = PlayerNearest(&at);
    const TaskWork* pw = (player >= 0 && player < PlayerArraySize) ? PlayerTaskWorks[player] : nullptr;
    if (!pw) return;
    const bool down = MinimalGravityDown();
    // These three kinds fly: they move 0.2 per update straight towards a point 5 units beyond the
    // player on the side away from gravity, with no land test.
    if (m->kind >= 9 && m->kind <= 11) {
        const float dx = pw->position.x - w->position.x, dz = pw->position.z - w->position.z;
        const float dy = pw->position.y - (down ? w->position.y - 5.0f : w->position.y + 5.0f);
        const float L = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The factor is 65536 divided by two pi and turns radians into angle units, so a quarter
        // turn becomes 16384.
        w->rotation[1] = static_cast<std::int32_t>(std::atan2(dx, dz) * 10430.38f);
        if (L == 0.0f) return;
        w->position.x += 0.2f / L * dx;
        w->position.y += 0.2f / L * dy;
        w->position.z += 0.2f / L * dz;
        return;
    }
    // The other kinds walk 0.2 per update across the ground. For a player 3 away in x and 4 in z
    // the distance is 5, and the step is 0.12 in x and 0.16 in z.
    const float dx = pw->position.x - w->position.x, dz = pw->position.z - w->position.z;
    const float L = std::sqrt(dx * dx + dz * dz);
    w->rotation[1] = static_cast<std::int32_t>(std::atan2(dx, dz) * 10430.38f);
    // Right under (or over) the player there is no direction to walk: the animal stays put.
    const float nx = L == 0.0f ? w->position.x : w->position.x + 0.2f * dx / L;
    const float nz = L == 0.0f ? w->position.z : w->position.z + 0.2f * dz / L;
    if (down) {
        // Gravity turned since the last update, so the animal may be resting on what was a
        // ceiling. Moving it off that surface keeps the probe below from finding it as the floor.
        if (m->gravitySeen != 3) w->position.y -= 2.0f;
        m->verticalSpeed = std::max(m->verticalSpeed - 0.1f, -2.5f);
        // The probe starts slightly above the feet, so a floor exactly at foot height still counts
        // as below.
        const KwVector probe = {nx, w->position.y + 0.2f, nz};
        const float f = MinimalLandBelow(&probe);
        // The floor at the end of the step is higher than the feet, so the whole step is dropped:
        // the animal neither walks nor falls in this update.
        if (w->position.y < f) return;
        w->position.x = nx;
        w->position.z = nz;
        w->position.y += m->verticalSpeed;
        // The fall went through the floor, so the animal is set on it and starts the next fall
        // from rest. With no land found the floor is -1e10 and the fall goes on.
        if (w->position.y < f) {
            m->verticalSpeed = 0;
            w->position.y = f;
        }
    } else {
        if (m->gravitySeen != CollisionUpAxis) w->position.y += 2.0f;
        m->verticalSpeed = std::min(m->verticalSpeed + 0.1f, 2.5f);
        const KwVector probe = {nx, w->position.y - 0.2f, nz};
        const float c = MinimalLandAbove(&probe);
        if (w->position.y > c) return;
        w->position.x = nx;
        w->position.z = nz;
        w->position.y += m->verticalSpeed;
        if (w->position.y > c) {
            m->verticalSpeed = 0;
            w->position.y = c;
        }
    }
}

void MinimalCalled(Task* task, TaskWork* w, MinimalWork* m) {
    // The loop does not stop at the first match, so each player within scale.x of the hidden
    // animal gets the action icon.
    for (int p = 0; p < PlayerArraySize; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!PlayerTasks[p] || !pw) continue;
        const float dx = w->position.x - pw->position.x, dy = w->position.y - pw->position.y,
                    dz = w->position.z - pw->position.z;
        if (!(dx * dx + dy * dy + dz * dz < w->scale.x * w->scale.x)) continue;
        if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->actionIcon = 42;
        // A player in mode 42 within range brings the animal out. It goes straight to following
        // with an upward speed, which makes walking kinds jump, and the timer gives the same
        // blinking, uncatchable second start as a container's animal.
        if (pw->mode == 42) {
            m->mode = 5;
            m->timer = 60;
            m->verticalSpeed = MinimalGravityDown() ? 2.5f : -2.5f;
        }
    }
    (void)task;
}

void MinimalMove(Task* task, TaskWork* w, MinimalWork* m) {
    switch (m->mode) {
    case 0: m->circleAngle += w->rotation[2]; break;
    case 2: MinimalCalled(task, w, m); break;
    case 3:
        // After 600 updates the drift ends. The vertical speed is still zero, so MinimalHop passes
        // the animal on to following after a single update.
        if (++w->timer >= 600) {
            w->timer = 0;
            m->mode = 4;
            break;
        }
        // A step of 546 makes one bob last about 120 updates. The small constant lets the animal
        // sink, about 4.8 units over the whole drift.
        w->position.y += 0.1f * kwGetSine(static_cast<Angle>(w->timer) * 546) - 0.008f;
        w->position.z += 0.1f * kwGetCosine(w->rotation[1]);
        w->position.x += 0.1f * kwGetSine(w->rotation[1]);
        // Turning 218 units per update closes a circle in about 300 updates, so a full drift makes
        // about two.
        w->rotation[1] += 218;
        break;
    case 4: MinimalHop(w, m); break;
    case 5: MinimalFollow(w, m); break;
    default: break;
    }
}

} // namespace

void Minimal_Exec(Task* task) {
    TaskWork* w = task->work;
    MinimalWork* m = MinimalWorkOf(task);
    if (!w || !m) return;
    if (ObjectRangeCheckDefault(task)) return;
    // Counted before the freeze test, so the uncatchable time also runs out while the game is
    // frozen.
    if (m->timer > 0) --m->timer;
    if (w->mode == 0) {
        w->scale.z = 1.0f;
        w->mode = 1;
    }
    if (w->mode == 2) {
        task->exec = TaskFree;
    } else if (m->mode != 2 && m->timer == 0 && !(m->mode == 3 && w->timer < 10)) {
        // Hidden animals, those whose timer is running and drifters in their first 10 updates do
        // not get here. The test comes before the freeze check, so a capture can happen during a
        // freeze.
        if (MinimalCaptureTest(task, m)) return;
    }
    if (GameFreeze) return;
    MinimalMove(task, w, m);
    const MinimalSlot& slot = MinimalSlots[m->slot];
    if (slot.motion && slot.motion->frameCount) {
        m->motionFrame += slot.motionSpeed;
        // Subtracting the length keeps the fraction: with 30 frames, 29.7 plus 0.45 becomes 0.15.
        // One subtraction is enough because the speeds are below one frame.
        if (m->motionFrame >= static_cast<float>(slot.motion->frameCount))
            m->motionFrame -= static_cast<float>(slot.motion->frameCount);
    }
    // Stored last so that MinimalMove can compare the axis with the previous update's. A freeze
    // returns earlier, so a turn of gravity during it is still noticed afterwards.
    m->gravitySeen = CollisionUpAxis;
}

namespace {

void MinimalModelDraw(const MinimalWork* m) {
    const MinimalSlot& slot = MinimalSlots[m->slot];
    if (!slot.model) return;
    kwSetTextureList(slot.texList);
    kwScaleCurrentMatrix(1.4f, 1.4f, 1.4f);
    if (!MinimalGravityDown()) kwRotateMatrixZ(kwGetCurrentMatrix(), 0x8000);
    if (slot.motion) kwDrawMotion(slot.motion, slot.model, m->motionFrame);
    else kwDrawChunkObject(slot.model);
}

void MinimalDraw(Task* task) {
    TaskWork* w = task->work;
    MinimalWork* m = MinimalWorkOf(task);
    if (!w || !m || m->mode == 2) return;
    kwPushMatrixStack();
    KwMatrix* mat = kwGetCurrentMatrix();
    if (m->mode == 0) {
        const KwVector p = MinimalTestPoint(w, m);
        kwTranslateMatrix(mat, p.x, p.y, p.z);
        // The added quarter turn makes the animal face along the circle instead of outwards from
        // its centre.
        kwRotateMatrixY(mat, m->circleAngle + 0x4000);
        MinimalModelDraw(m);
    } else if (!(m->timer & 1)) {
        kwTranslateMatrix(mat, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(mat, w->rotation[1]);
        MinimalModelDraw(m);
    }
    kwPopMatrixStack();
}

} // namespace

void MinimalDisplay(Task* task) { MinimalDraw(task); }
void MinimalDisplaySorted(Task* task) { MinimalDraw(task); }

void MinimalDestructor(Task* task) {
    if (MinimalWork* m = MinimalWorkOf(task)) MemFree(m, MinimalSourceFile, 6);
    task->extraWork = nullptr;
}

// Returns the lowest surface above the point among the land gathered around it, or 1e10 if there
// is none, so callers can compare without a separate test for a miss.
float MinimalLandAbove(const KwVector* point) {
    LandGatherNear(point->x, point->y, point->z, 10.0f);
    float best = 1e10f;
    for (int i = 0; i < LandCandidateCount(); ++i) {
        // A fresh query for each model keeps a hit on one from being counted again for the next.
        LandRayDownQuery q = {};
        q.point = *point;
        LandModelRayDown(LandCandidateList()[i].root, &q);
        if (q.above.hit) best = std::min(best, q.above.coordinate);
    }
    return best;
}

// The counterpart of MinimalLandAbove: the highest surface below the point, or -1e10 if there is
// none.
float MinimalLandBelow(const KwVector* point) {
    LandGatherNear(point->x, point->y, point->z, 10.0f);
    float best = -1e10f;
    for (int i = 0; i < LandCandidateCount(); ++i) {
        LandRayDownQuery q = {};
        q.point = *point;
        LandModelRayDown(LandCandidateList()[i].root, &q);
        if (q.below.hit) best = std::max(best, q.below.coordinate);
    }
    return best;
}

// ---- Capture effect and the counter --------------------------------------------------------

void MinimalCaptureEffectCreate(const KwVector* position) {
    Task* task = TaskCreateWithWork(3, "MinimalCaptureEffect_Exec",
                                    [](Task* self) {
                                        self->display = EmptyFunc;
                                        self->destructor = EmptyFunc;
                                        TaskFree(self);
                                    },
                                    TaskWithWork);
    if (task && task->work) task->work->position = {position->x, position->y, position->z};
}

int MinimalCounterMaximum(int characterId) {
    if (characterId == 0 || characterId == 1) return 20;
    if (characterId == 4 || characterId == 5) return 10;
    if (characterId == 6 || characterId == 7) return 15;
    return 0;
}

void MinimalCounterCreate(int player) {
    if (TwoPlayerMode || StageNumber == 31 || player < 0 || player > 1) return;
    // An existing counter is kept, so a repeated call does not lose its count.
    if (MinimalCounterTasks[player]) return;
    Task* task = TaskCreateWithWork(1, "MinimalCounterExecutor", MinimalCounterExecutor, TaskWithWork);
    if (!task) return;
    if (!task->work) {
        TaskFree(task);
        return;
    }
    MinimalCounter* c = MinimalCounterOf(task);
    *c = {};
    c->player = static_cast<std::uint8_t>(player);
    // The cleared counter has zero opacity, so the carried count stays invisible until the first
    // capture.
    c->count = MinimalCarriedCount;
    c->maximum = MinimalCounterMaximum(GetPlayerCharacter(player));
    task->displayOverFade = MinimalCounterDisplay;
    task->destructor = MinimalCounterDestructor;
    MinimalCounterTasks[player] = task;
}

// State 0 is idle. States 1 to 4 show an ordinary capture: enlarge, shrink for about 20 updates,
// hold for about 200, fade over about 40. States 5 to 8 do the same for a full counter, with a
// blink during the hold. MinimalCounted starts both chains by setting the state.
void MinimalCounterExecutor(Task* task) {
    MinimalCounter* c = MinimalCounterOf(task);
    if (!c) return;
    switch (c->state) {
    case 1:
        c->scale = 1.5f;
        c->opacity = 1.0f;
        c->state = 2;
        [[fallthrough]];
    case 2:
        c->scale -= 0.025f;
        if (c->scale < 1.0f) {
            c->scale = 1.0f;
            c->frameCount = 0;
            c->state = 3;
        }
        break;
    case 3:
        if (c->frameCount++ > 200) {
            c->state = 4;
            c->blinkAngle = 0;
        }
        break;
    case 4:
        c->opacity -= 0.025f;
        if (c->opacity < 0) {
            // Opacity must not stay negative, because the display converts it to an unsigned
            // alpha.
            c->opacity = 0;
            c->state = 0;
        }
        break;
    case 5:
        c->scale = 1.5f;
        c->opacity = 1.0f;
        c->state = 6;
        [[fallthrough]];
    case 6:
        c->scale -= 0.035f;
        if (c->scale < 1.0f) {
            c->scale = 1.0f;
            c->frameCount = 0;
            c->state = 7;
            // Given in the same update that leaves state 6, so a completed sequence adds one life.
            LivesAdd(c->player, 1);
        }
        break;
    case 7:
        // A step of 0x800 goes round in 32 updates; the display hides the number in the upper
        // half, so it shows for 16 updates and vanishes for 16.
        c->blinkAngle = (c->blinkAngle + 0x800) & 0xFFFF;
        if (c->frameCount++ > 300) {
            c->state = 8;
            // Without this reset the blink could stop in its hidden half and the fade would not be
            // seen.
            c->blinkAngle = 0;
        }
        break;
    case 8:
        c->opacity -= 0.045f;
        if (c->opacity < 0) {
            c->opacity = 0;
            c->state = 0;
        }
        break;
    default: break;
    }
}

void MinimalCounterDisplay(Task* task) {
    const MinimalCounter* c = MinimalCounterOf(task);
    if (!c || c->blinkAngle >= 0x8000) return;
    // Alpha takes the top byte of the colour: an opacity of 0.5 gives 127 there, and a white
    // number becomes 0x7FFFFFFF.
    const std::uint32_t alpha = static_cast<std::uint32_t>(c->opacity * 255.0f) << 24;
    NumberDesc d = {};
    d.flags = 0x09;
    d.layout = 0x40;
    d.max = 99;
    d.value = static_cast<std::uint32_t>(std::max(c->count, 0));
    d.x = 560;
    d.y = 392;
    d.scale = 0.8f * c->scale;
    // The full-counter states, 5 and up, show the number in red.
    d.colour = alpha | (c->state >= 5 ? 0xFF0000u : 0xFFFFFFu);
    DispNumber(d);
}

void MinimalCounterDestructor(Task* task) {
    const MinimalCounter* c = MinimalCounterOf(task);
    if (!c) return;
    // The entry is cleared only if it still points to this task, so a newer counter is not
    // forgotten and MinimalCounterCreate can make one again.
    if (c->player < 2 && MinimalCounterTasks[c->player] == task) MinimalCounterTasks[c->player] = nullptr;
    // Without a cleared stage the carried count stays as it was, so the next counter starts from
    // the last value saved.
    if (StageCleared == 1) MinimalCarriedCount = static_cast<std::uint8_t>(c->count);
}
