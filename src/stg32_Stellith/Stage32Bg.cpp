// Stage 32's background: the sky and three slowly turning bodies round the
// camera, the scrolled land layer and the valley with its animated texture
// (both through LandTableDraw), and the land pieces that change their model
// every frame.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ValleyFrames = 13;

// The valley's one-texture list, rewritten every frame.
KwTexName ValleyName = {nullptr, 0, nullptr};
// Holds a single texture, so a model drawn with this list finds the current valley frame at index
// 0.
KwTexList ValleyList = {&ValleyName, 1};

// The lift adds to the caller's matrix: under the 3000 raise, -2509.28 leaves a body 490.72 up and
// -3700 puts it 700 below. The x turn comes before the y turn, so the body spins about an axis
// that is already tilted.
void BodyDraw(KwModel* model, float lift, Angle x, Angle y) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, lift, 0.0f);
    if (x) kwRotateMatrixXOrCurrent(x, nullptr);
    if (y) kwRotateMatrixYOrCurrent(y, nullptr);
    kwDrawChunkModel(model);
    kwPopMatrixStack();
}

// One animated group. The record owns its two arrays but not what they point to: the models and
// the nodes behind the copied entries still belong to the land table, which must outlive the task.
struct LandModChgRecord {
    std::int32_t frameCount;
    KwModel** models;
    std::int32_t instanceCount;
    LandEntry* instances;
};

// Only the first `used` records are filled; the array may be longer, because groups that are
// skipped or fail don't take a slot.
struct LandModChgWork {
    LandModChgRecord* records;
    std::int32_t used;
    KwTexList* texList;
};

LandModChgWork* ModChgOf(Task* task) { return task ? static_cast<LandModChgWork*>(task->userData.pointer) : nullptr; }

KwModel* EntryModel(const LandEntry& e) {
    return e.object && e.object->model ? static_cast<KwModel*>(e.object->model) : nullptr;
}

void LandModChgDisplay(Task* task) {
    LandModChgWork* w = ModChgOf(task);
    if (!w) return;
    if (w->texList) kwSetTextureList(w->texList);
    kwPushMatrixStack();
    for (int r = 0; r < w->used; ++r) {
        const LandModChgRecord& rec = w->records[r];
        // The remainder needs a frame count above 0, which LandModChgCreate ensures by counting
        // only groups with at least one frame. With 4 frames, clock 10 shows frame 2, and each
        // instance of the group shows the same one.
        KwModel* model = rec.models[ClockFrameCount % static_cast<std::uint32_t>(rec.frameCount)];
        for (int i = 0; i < rec.instanceCount; ++i) {
            const KwObject* root = rec.instances[i].object;
            if (!root) continue;
            kwTranslateMatrix(kwGetCurrentMatrix(), root->position.x, root->position.y, root->position.z);
            kwRotateMatrixZYX(root->angles[2], root->angles[1], root->angles[0], nullptr);
            kwDrawChunkModel(model);
            // Dropping the changed matrix and pushing again gives the next instance a fresh copy
            // of the entry matrix, so positions don't add up. One pushed level remains throughout,
            // and the pop after the loops removes it.
            kwPopMatrixStack();
            kwPushMatrixStack();
        }
    }
    kwPopMatrixStack();
}

// Frees the arrays of the used records, then the record array, then the work, since each is
// reached through the next. The records may be null when their allocation failed. Clearing the
// pointer makes a second call return early.
void LandModChgDestruct(Task* task) {
    LandModChgWork* w = ModChgOf(task);
    if (!w) return;
    for (int r = 0; r < w->used; ++r) {
        MemFree(w->records[r].models, "ef_landmodchg", 231);
        MemFree(w->records[r].instances, "ef_landmodchg", 235);
    }
    if (w->records) MemFree(w->records, "ef_landmodchg", 237);
    MemFree(w, "ef_landmodchg", 150);
    task->userData.pointer = nullptr;
}

} // namespace

// Each texture stays for two frames, so the full cycle takes 26. Frame 20 gives 10; with a list of
// only 4 textures that becomes 10 mod 4 = 2.
int Stage32ValleyTexture(std::uint32_t frame, int count) {
    if (count <= 0) return 0;
    const int k = static_cast<int>((frame / 2u) % ValleyFrames);
    // A list shorter than the valley's thirteen frames: stay within it.
    return k < count ? k : k % count;
}

// Frame x 512 passes 65536 after 128 frames, and the mask keeps the angle small enough for exact
// float conversion. The blend weight is 0.5 at frame 0, 1 at frame 32 and 0 at frame 96.
std::uint32_t Stage32PulseColour(std::uint32_t frame) {
    const float a = static_cast<float>((frame * 512u) & 0xFFFFu) * 6.2831853f / 65536.0f;
    return ColorLerp(0xFF101010u, 0xFFFFFFFFu, 0.5f + 0.5f * std::sin(a));
}

int Stage32UvStep(std::uint32_t frame) {
    // The library's rows, their count kept within the most a table holds; a
    // count past the table's end finds no rows and skips the step.
    const std::int32_t* stored = DataDllLookupInt32("uvcCount_stg32");
    // A missing count is treated as 0, so no rows are looked up and the step returns 0.
    const std::int32_t count = stored ? std::clamp(*stored, 0, Stage30ScrollMax) : 0;
    DataUvScroll* rows = count > 0 ? DataDllLookupUvScrolls("uvcinfo_stg32", static_cast<std::uint32_t>(count)) : nullptr;
    // The rule is stage 30's: scroll (speed x (frame x 35)) & 0x1FF, or the pulse colour.
    return rows ? Stage30ScrollTableStep(rows, count, frame) : 0;
}

void Stage32BgExec(Task*) { Stage32UvStep(ClockFrameCount); }

void Stage32BgDisplay(Task*) {
    Stage32ModelSet& m = Stage32Models();
    const Angle f = static_cast<Angle>(ClockFrameCount);
    kwPushMatrixStack();
    // The raise applies to the sky and the two bodies only. It is popped before the land layers,
    // which are drawn under the caller's own matrix.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 3000.0f, 0.0f);
    kwDrawChunkModel(m.sky.model());
    BodyDraw(m.body[0].model(), -2509.28f, static_cast<Angle>(f + 0x3000), static_cast<Angle>(f * 2));
    BodyDraw(m.body[1].model(), -3700.0f, 0, static_cast<Angle>(f * 2));
    kwPopMatrixStack();
    if (LandTable* uv = DataDllLookupChunkLandTable("objLandTable0032_uv")) LandTableDraw(uv);
    LandTable* valley = DataDllLookupChunkLandTable("objLandTable0032_tani");
    const KwTexList* frames = DataDllLookupTexList("texlist_landtx32_tani");
    if (valley && frames && frames->count > 0) {
        // Copies the chosen entry into the one-texture list and leaves the library's list
        // unchanged. The table borrows that list just for the draw and is set back to null
        // afterwards, so no pointer to it stays behind in the table.
        ValleyName = frames->textures[Stage32ValleyTexture(ClockFrameCount, static_cast<int>(frames->count))];
        valley->texList = static_cast<TexList*>(&ValleyList);
        LandTableDraw(valley);
        valley->texList = nullptr;
    }
}

// Draws the third body in a separate display, under the same 3000 raise. Its tilt and spin both
// advance twice as fast as those of the first body.
void Stage32BgLateDisplay(Task*) {
    const Angle f = static_cast<Angle>(ClockFrameCount);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 3000.0f, 0.0f);
    BodyDraw(Stage32Models().body[2].model(), -2509.28f, static_cast<Angle>(f * 2 + 0x3000), static_cast<Angle>(f * 4));
    kwPopMatrixStack();
}

void Stage32BgDestruct(Task* task) {
    // The comparison keeps the end of an older task from clearing the pointer to a newer one.
    if (Stage32BgTask == task) Stage32BgTask = nullptr;
}

// The low 16 block bits of an entry are read as group and frame: 0x0302 is group 3, frame 2. Frame
// 0 entries have two roles, giving the group's first model and marking each place where the group
// is drawn. If the record array can't be allocated, the task is still returned but has no groups.
Task* LandModChgCreate(LandTable* table) {
    if (!table || !table->entries || table->entryCount <= 0) return nullptr;
    Task* task = TaskCreateWithWork(1, "LandModChg", EmptyFunc, TaskWithWork);
    if (!task) return nullptr;
    auto* w = static_cast<LandModChgWork*>(MemCalloc(1, sizeof(LandModChgWork), "ef_landmodchg", 150));
    // No destructor is attached yet, so freeing the task here has no half-built work to deal with.
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = w;
    task->display = LandModChgDisplay;
    task->destructor = LandModChgDestruct;
    const int n = table->entryCount;
    int lo = 255, hi = 0;
    for (int i = 0; i < n; ++i) {
        const int g = (table->entries[i].blockBits >> 8) & 0xFF;
        lo = g < lo ? g : lo;
        hi = g > hi ? g : hi;
    }
    if (lo > hi) return task;
    // One slot for each number from the lowest group to the highest, an upper limit: groups 3 and
    // 7 alone reserve 5 slots and fill 2 at most.
    w->records = static_cast<LandModChgRecord*>(MemCalloc(static_cast<std::size_t>(hi - lo + 1), sizeof(LandModChgRecord),
                                                          "ef_landmodchg", 158));
    if (!w->records) return task;
    // The first match in table order wins, so a later entry with the same group and frame adds no
    // model.
    const auto find = [&](int g, int frame) -> const LandEntry* {
        for (int i = 0; i < n; ++i)
            if ((table->entries[i].blockBits & 0xFFFFu) == static_cast<std::uint32_t>(g << 8 | frame)) return &table->entries[i];
        return nullptr;
    };
    for (int g = lo; g <= hi; ++g) {
        int frames = 0;
        // Frames must follow on from 0 without a gap: with 0, 1 and 3 present the group has two
        // frames. The limit is 256 because the frame number has only one byte and a larger one
        // would run into the group's bits.
        while (frames < 256) {
            const LandEntry* e = find(g, frames);
            if (!e || !EntryModel(*e)) break;
            ++frames;
        }
        // A group without its frame 0 is not drawn.
        if (frames == 0) continue;
        LandModChgRecord& rec = w->records[w->used];
        rec.models = static_cast<KwModel**>(MemCalloc(static_cast<std::size_t>(frames), sizeof(KwModel*), "ef_landmodchg", 176));
        int instances = 0;
        for (int i = 0; i < n; ++i)
            if ((table->entries[i].blockBits & 0xFFFFu) == static_cast<std::uint32_t>(g << 8)) ++instances;
        rec.instances = static_cast<LandEntry*>(MemCalloc(static_cast<std::size_t>(instances), sizeof(LandEntry), "ef_landmodchg", 192));
        // If either array is missing, both are released and the slot is cleared. `used` has not
        // moved, so the next group takes the same slot and the destructor won't see this one.
        if (!rec.models || !rec.instances) {
            if (rec.models) MemFree(rec.models, "ef_landmodchg", 231);
            if (rec.instances) MemFree(rec.instances, "ef_landmodchg", 235);
            rec = {};
            continue;
        }
        rec.frameCount = frames;
        // The counting loop already found each of these frames with a model, so the lookup can't
        // give null here.
        for (int k = 0; k < frames; ++k) rec.models[k] = EntryModel(*find(g, k));
        for (int i = 0; i < n; ++i)
            if ((table->entries[i].blockBits & 0xFFFFu) == static_cast<std::uint32_t>(g << 8))
                rec.instances[rec.instanceCount++] = table->entries[i];
        // Raised only once the record is complete, because the display and the destructor trust
        // every record below this count.
        ++w->used;
    }
    w->texList = table->texList;
    return task;
}

int LandModChgGroupCount(Task* task) {
    const LandModChgWork* w = ModChgOf(task);
    return w ? w->used : 0;
}

// Gives 0 for a missing task or a group number outside the filled records. Groups are numbered by
// slot, so with table groups 3 and 7, slot 1 is group 7.
int LandModChgFrameCount(Task* task, int group) {
    const LandModChgWork* w = ModChgOf(task);
    return w && group >= 0 && group < w->used ? w->records[group].frameCount : 0;
}
