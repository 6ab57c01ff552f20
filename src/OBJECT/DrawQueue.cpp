// The depth-sorted draw queue: translucent meshes, draw functions and the
// sorted displays of the game levels are collected during the frame and drawn
// from far to near in one go. Without a queue everything draws at once.
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/DrawQueueLand.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Models, callbacks and task displays are appended to a fixed array with a view-space depth key,
// then sorted and drawn in rising key order. EpTaskCreate sets up the storage, EpTaskDisplay
// stores the inverse view and draws the land, and EpQueueDraw, hooked in as the task's late
// display, plays the queue back and empties it. Everything shares the single Ep state, and the
// inverse view must be current before a point-lit draw. When there is no room, models draw at once
// while callbacks and tasks are dropped. Recoloured and UV-shifted draws read temporary copies
// from a scratch ring.
const char EpSourceFile[] = "epTaskExec";

constexpr std::uint32_t EpPointLightFlag = 0x400;  // drawing-control word: objects lit by point lights
constexpr std::uint32_t EpLandLightFlag = 0x2000;   // drawing-control word: land lighting
// In a model's entry this means "not recoloured", so multiplying by white is the same as a plain
// draw. In function entries the colour field has another use: 1 says that the entry carries its
// own matrix.
constexpr std::uint32_t EpNoColour = 0xFFFFFFFFu;

struct EpQueueState {
    // Storage for the entries; they stay in place while the sort swaps only the pointers in
    // `order`. Both arrays are valid up to `count`.
    DrawQueueEntry* entries = nullptr;
    DrawQueueEntry** order = nullptr;
    std::int32_t count = 0;
    // 0 means there is no queue. EpDrawModel tests this to draw directly.
    std::int32_t capacity = 0;
    std::uint8_t* ring = nullptr;
    std::uint32_t ringSize = 0;
    // Offset of the next free byte in the ring.
    std::uint32_t ringFill = 0;
    // Takes view space back to world space; refreshed by EpTaskDisplay.
    KwMatrix inverseView = {};
    // The two land tables are copies of the caller's table head, but their entry pointers still
    // lead into the caller's array, which has to outlive them.
    LandTable queuedLand = {};
    LandTable restLand = {};
    // One record per entry of queuedLand, by the same index. Null makes the land draw read the
    // table itself.
    EpLandRecord* landRecords = nullptr;
    std::int32_t landRecordCount = 0;
};
EpQueueState Ep;

// Reads the stored setting, which EpFogSwitch doesn't change. A fog switched off for one entry
// therefore has to be remembered separately.
bool EpFogOn() { return kwFogSettings().enable > 0; }

// Fog switched through the library directly (the stored settings stay), unless
// fog changes are locked.
void EpFogSwitch(bool on) {
    KwFogSettings& fog = kwFogSettings();
    if (fog.lock) return;
    kwSetFog(on ? fog.mode : 0, fog.nearZ, fog.farZ, fog.colour);
}

bool EpPointLighting() { return (kwDrawControlFlags & EpPointLightFlag) != 0; }

// The sphere against the view under the current matrix; the view z goes back
// for the key. True when some of it is inside.
bool EpViewTest(const KwVector* centre, float radius, float* z) {
    // The centre is moved to view space first and then tested with no further matrix. The radius
    // is used as given, without the matrix's scale.
    KwChunkViewValues view;
    kwGetChunkViewValues(&view);
    KwVector c;
    kwTransformPoint(kwGetCurrentMatrix(), &c, centre, 0);
    *z = c.z;
    return kwIsSphereOutsideView(nullptr, &c, radius, view) == 0;
}

// A task whose exec is already TaskFree is on its way out, so nothing more may be queued for it.
// With no task at all this is false, and the capacity decides.
bool EpTaskDead() { return EpTask && EpTask->exec == TaskFree; }

// Null when the queue is full or its task is going. Callers that use the result without a check
// have made the same test just before. The slot is cleared because slots are reused every frame,
// and an old du, dv or flag would otherwise leak into the new draw.
DrawQueueEntry* EpNextEntry() {
    if (EpTaskDead() || Ep.count >= Ep.capacity) return nullptr;
    DrawQueueEntry* e = &Ep.entries[Ep.count];
    Ep.order[Ep.count] = e;
    ++Ep.count;
    *e = DrawQueueEntry{};
    return e;
}

// The attribute list of a model, up to its end entry.
std::uint32_t EpAttrLimit(const KwGcModel* model) {
    return model->attributeEntries ? model->attributeEntries : kKwGcAttrWalkLimit;
}

// One draw's use of the scratch ring: its blocks follow each other round the
// ring and never come back over the first block of the same draw.
struct EpScratchDraw {
    // Where this draw's first block begins; after a wrap, later blocks must end at or before it.
    std::uint32_t start = 0;
    bool any = false;
    bool wrapped = false;
};

// In a ring of 1024 bytes filled to 896, a first block of 96 takes 896 to 992. A second of 96
// doesn't fit behind it and wraps to 0 to 96, and blocks after that may reach up to 896. Null
// means no room, and the fill mark then stays where it was. Data of earlier draws may be
// overwritten.
std::uint8_t* EpScratchTake(EpScratchDraw& d, std::uint32_t bytes) {
    if (!Ep.ring || bytes > Ep.ringSize) return nullptr;
    std::uint32_t at = Ep.ringFill;
    if (!d.any) {
        // Going to the front for the first block is not a wrap: nothing of this draw lies ahead of
        // it yet.
        if (at + bytes > Ep.ringSize) at = 0;
        d.start = at;
        d.any = true;
    } else {
        if (at + bytes > Ep.ringSize) {
            // A second wrap would run over this draw's own blocks.
            if (d.wrapped) return nullptr;
            at = 0;
            d.wrapped = true;
        }
        if (d.wrapped && at + bytes > d.start) return nullptr;
    }
    Ep.ringFill = at + bytes;
    return Ep.ring + at;
}

// The changed data pointers of the draw being made, put back after it.
struct EpRestore {
    KwGcVertexAttr* attr;
    void* data;
};
// Used as a stack: each draw puts back only what it pushed itself.
std::vector<EpRestore> EpRestoreList;

using EpRewrite = void (*)(const void* source, void* target, std::uint32_t elements, const void* context);

// Draws the model from rewritten copies of its attributes of one kind and
// format; an attribute without room keeps its own data.
int EpDrawRewritten(KwGcModel* model, std::uint8_t kind, std::uint8_t format, std::uint32_t elementSize,
                    EpRewrite rewrite, const void* context) {
    // Returns how many matching attributes found no room and were drawn with their own data. 0
    // means all were rewritten, or there were none.
    if (!model) return 0;
    int unmodified = 0;
    // Entries below this index belong to a draw still in progress further out.
    const std::size_t restoreBase = EpRestoreList.size();
    EpScratchDraw draw;
    if (KwGcVertexAttr* attrs = model->attributes) {
        const std::uint32_t limit = EpAttrLimit(model);
        for (std::uint32_t i = 0; i < limit && attrs[i].type != kKwGcAttrEnd; ++i) {
            KwGcVertexAttr& a = attrs[i];
            if (a.type != kind || (a.flags & 0xFF) != format || !a.data) continue;
            // The byte size gives the element count, a smaller non-zero count wins, and with size
            // 0 the count alone is used.
            std::uint32_t elements = a.size / elementSize;
            if (a.count && a.count < elements) elements = a.count;
            if (!a.size) elements = a.count;
            // Rounds down to 32 and adds 32, so the block is always larger than the data and the
            // fill mark stays a multiple of 32: 100 bytes take 128, and 64 take 96.
            const std::uint32_t bytes = ((a.size ? a.size : elements * elementSize) & ~31u) + 32u;
            std::uint8_t* block = EpScratchTake(draw, bytes);
            if (!block) {
                ++unmodified;
                continue;
            }
            rewrite(a.data, block, elements, context);
            EpRestoreList.push_back({&a, a.data});
            a.data = block;
        }
    }
    const bool caching = kwDisplayListCaching();
    // The swapped pointers hold for this one draw, so nothing built from them may be kept in a
    // cached display list. The former setting comes back right after.
    kwSetDisplayListCaching(false);
    kwDrawGcModel(model);
    kwSetDisplayListCaching(caching);
    // Without this the model would go on pointing into the ring, which later draws overwrite.
    for (std::size_t i = EpRestoreList.size(); i > restoreBase; --i) EpRestoreList[i - 1].attr->data = EpRestoreList[i - 1].data;
    EpRestoreList.resize(restoreBase);
    return unmodified;
}

// `context` points to one ARGB colour. With 0x80FF4020, a vertex word of 0xFF8040C0 becomes
// 0xFE200860: alpha C0 * 80 gives 60, blue 40 * 20 gives 08, green 80 * 40 gives 20 and red FF *
// FF gives FE.
void EpColourRewrite(const void* source, void* target, std::uint32_t elements, const void* context) {
    const std::uint32_t c = *static_cast<const std::uint32_t*>(context);
    // From the lowest byte of each RGBA word: alpha, blue, green, red of the ARGB colour.
    const std::uint32_t factors[4] = {c >> 24, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
    const auto* in = static_cast<const std::uint32_t*>(source);
    auto* out = static_cast<std::uint32_t*>(target);
    for (std::uint32_t v = 0; v < elements; ++v) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) word |= TintByte((in[v] >> (8 * b)) & 0xFF, factors[b]) << (8 * b);
        out[v] = word;
    }
}

// `context` points to the u and v offsets. The sums wrap round in 16 bits, so 32767 + 1 becomes
// -32768 and a steadily growing scroll offset needs no limit.
void EpUvRewrite(const void* source, void* target, std::uint32_t elements, const void* context) {
    const auto* d = static_cast<const std::int16_t*>(context);
    const auto* in = static_cast<const std::int16_t*>(source);
    auto* out = static_cast<std::int16_t*>(target);
    for (std::uint32_t v = 0; v < elements; ++v) {
        out[2 * v] = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[2 * v]) + static_cast<std::uint16_t>(d[0]));
        out[2 * v + 1] =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(in[2 * v + 1]) + static_cast<std::uint16_t>(d[1]));
    }
}

enum class EpForm { Plain, Uv, Colour };

// Which meshes come out depends on kwGcDrawParts, which the caller sets beforehand.
void EpDrawForm(KwGcModel* model, EpForm form, std::int16_t du, std::int16_t dv, std::uint32_t colour) {
    switch (form) {
    case EpForm::Plain: kwDrawGcModel(model); break;
    case EpForm::Uv: GcModelDrawUVOffset(model, du, dv); break;
    case EpForm::Colour: GcModelDrawColorMul(model, colour); break;
    }
}

// World matrix of a model drawn under `m`: the inverse view times m.
void EpPointLightsFor(const KwGcModel* model, const KwMatrix* m) {
    // `m` takes the model to view space, and the inverse view carries it on to the world, where
    // the lights are picked around the model's centre. Each call needs a PointLightEnd after the
    // draw.
    KwMatrix world;
    kwMultiplyMatrix(&Ep.inverseView, &world, m);
    KwVector centre;
    kwTransformPoint(&world, &centre, &model->centre, 0);
    PointLightPick(&centre, model->radius);
    PointLightApplyMatrix(&world);
}

// Models without translucent meshes draw at once, with no view test here. The others are tested,
// get an entry for later and draw their opaque meshes now.
void EpQueueModel(KwGcModel* model, EpForm form, std::int16_t du, std::int16_t dv, std::uint32_t colour) {
    if (!model) return;
    const bool full = EpTaskDead() || Ep.count >= Ep.capacity;
    if (!model->translucentMeshes || full) {
        // Without room in the queue the whole model draws at once, its
        // translucent meshes too.
        const bool lit = EpPointLighting();
        if (lit) EpPointLightsFor(model, kwGetCurrentMatrix());
        EpDrawForm(model, form, du, dv, colour);
        if (lit) PointLightEnd();
        return;
    }
    float z = 0;
    // Outside the view nothing is drawn, the opaque meshes included.
    if (!EpViewTest(&model->centre, model->radius, &z)) return;
    // Can't be null: `full` was false above and nothing has been queued since.
    DrawQueueEntry* e = EpNextEntry();
    // The far edge of the sphere. View z is negative ahead, so a centre at -100 with radius 10
    // gives -110 and is drawn before one at -105 with radius 2, which gives -107.
    e->key = z - model->radius;
    e->draw.model = model;
    e->task = nullptr;
    // Matrix, texture list, fog and lighting are recorded now, because by the time the queue is
    // drawn other values will be current.
    kwCopyCurrentMatrix(&e->matrix);
    e->texList = kwCurrentTextureList();
    e->colour = form == EpForm::Colour ? colour : EpNoColour;
    if (form == EpForm::Uv) e->du = du, e->dv = dv;
    e->flags = (EpFogOn() ? 0 : EpEntryFogOff) | (EpPointLighting() ? EpEntryPointLit : 0);
    if (model->opaqueMeshes) {
        kwGcDrawParts = kKwGcPartsOpaque;
        const bool lit = EpPointLighting();
        if (lit) EpPointLightsFor(model, kwGetCurrentMatrix());
        EpDrawForm(model, form, du, dv, colour);
        if (lit) PointLightEnd();
        // Set to both parts, whatever the value was before.
        kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    }
}

// Walks the siblings in a loop and the children by recursion, so the siblings of the node passed
// in are drawn too. The push and pop let children inherit a node's matrix but keep it from the
// next sibling.
void EpDrawNode(KwObject* node, bool uv, std::int16_t du, std::int16_t dv) {
    for (; node; node = node->sibling) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
        kwRotateMatrixZ(m, node->angles[2]);
        kwRotateMatrixY(m, node->angles[1]);
        kwRotateMatrixX(m, node->angles[0]);
        // Node scale is applied in the UV walk only.
        if (uv) kwScaleCurrentMatrix(node->scale.x, node->scale.y, node->scale.z);
        auto* model = static_cast<KwGcModel*>(kwNodeConsoleModel(node));
        if (uv) EpQueueModel(model, EpForm::Uv, du, dv, EpNoColour);
        else if (model) EpDrawModel(model);
        EpDrawNode(node->child, uv, du, dv);
        kwPopMatrixStack();
    }
}

// A task's sorted display and those of its children, depth first in sibling order.
void EpDrawSortedTree(Task* task) {
    // The task's own display runs before those of its children.
    if (task->displaySorted) task->displaySorted(task);
    if (Task* first = task->child) {
        Task* c = first;
        do {
            // Read before the call, because a display may free its own task.
            Task* next = c->next;
            EpDrawSortedTree(c);
            // The sibling list is taken as a ring that ends on coming back to the first child,
            // though a null link also ends it. The check on task->child stops the loop once no
            // children are left.
            c = next;
        } while (c && c != first && task->child);
    }
}

// A bubble sort in alternating directions: keys -5, -20, -10 become -20, -10, -5, the farthest
// first. Only a strictly greater key swaps, so entries with equal keys keep the order they were
// queued in.
void EpSort() {
    std::int32_t low = 0, high = Ep.count - 1;
    DrawQueueEntry** o = Ep.order;
    while (low < high) {
        // Remembers the last swap. Everything past it is in place already, so the next pass can
        // stop there, and a pass without a swap ends the sort.
        std::int32_t last = low;
        for (std::int32_t i = low; i < high; ++i) {
            if (o[i]->key > o[i + 1]->key) {
                std::swap(o[i], o[i + 1]);
                last = i;
            }
        }
        high = last;
        last = high;
        for (std::int32_t i = high; i > low; --i) {
            if (o[i - 1]->key > o[i]->key) {
                std::swap(o[i - 1], o[i]);
                last = i;
            }
        }
        low = last;
    }
}

// Screen 0 when no hook is installed.
std::int32_t EpCurrentScreen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// The queued land draw: plain from the table, prepared from the land records, or
// the scrolling form (every opaque draw and queued entry moved by dv, no fog switching).
enum class EpLandForm { Plain, Prepared, ScrollV };

// Each entry passes the flag, block, view and distance tests, then gets its matrix, an entry in
// the queue if it has translucent meshes, and an immediate draw of its opaque ones. The prepared
// form reads records by table index, so it must be given the table they were built from.
void EpLandDraw(LandTable* t, EpLandForm form, std::int16_t dv) {
    if (!t || TaskLevelsHidden()) return;
    const bool scroll = form == EpLandForm::ScrollV;
    const bool prepared = form == EpLandForm::Prepared;
    if (prepared) EpFogSwitch(true);
    const std::uint32_t savedFlags = kwDrawControlFlags;
    kwDrawControlFlags |= EpPointLightFlag | EpLandLightFlag;
    // The immediate draws in the loop are limited to the opaque meshes.
    kwGcDrawParts = kKwGcPartsOpaque;
    const std::uint32_t mask = LandBlockMask[EpCurrentScreen() & 1];
    kwSetTextureList(t->texList);
    kwPushMatrixStack();
    // The loop resets the matrix from this copy after each entry it draws. Entries that are
    // skipped leave the loop body before the matrix or the fog is touched, so new tests belong
    // above those steps.
    KwMatrix saved;
    kwCopyCurrentMatrix(&saved);
    for (std::int32_t i = 0; i < t->entryCount && t->entries; ++i) {
        const LandEntry& le = t->entries[i];
        const EpLandRecord* rec = prepared ? &Ep.landRecords[i] : nullptr;
        const std::uint32_t flags = rec ? rec->flags : le.flags;
        const std::uint32_t blocks = rec ? rec->blockBits : le.blockBits;
        KwObject* root = rec ? rec->object : le.object;
        const KwVector centre = rec ? rec->centre : le.centre;
        const float r = rec ? rec->radius : le.radius;
        if (!(flags & LandFlagDrawn) || !root) continue;
        // Block bits of 0 mean the entry belongs to no block and passes whatever the mask is.
        if (blocks && !(blocks & mask)) continue;
        float z = 0;
        if (!EpViewTest(&centre, r, &z)) continue;
        // Entries flagged as far have no distance limit. For the others, radius 50 and draw
        // distance 1000 set the limit at z = -1050 in the prepared form and -1100 in the other
        // two.
        if (!(flags & LandFlagFar)) {
            const float limit = prepared ? -(r + t->drawDistance) : -(2.0f * r + t->drawDistance);
            if (!(z > limit)) continue;
        }
        auto* model = static_cast<KwGcModel*>(kwNodeConsoleModel(root));
        KwMatrix* m = kwGetCurrentMatrix();
        // The record's matrix already holds position, turn and scale. Without a record the matrix
        // is built here from position and angles.
        if (rec) {
            kwMultiplyMatrix(m, m, &rec->matrix);
        } else {
            kwTranslateMatrix(m, root->position.x, root->position.y, root->position.z);
            kwRotateMatrixZ(m, root->angles[2]);
            kwRotateMatrixY(m, root->angles[1]);
            kwRotateMatrixX(m, root->angles[0]);
        }
        // Fog goes off around this entry's immediate draw; its queued part gets the same through
        // the entry's flag below.
        const bool fogOff = !scroll && (flags & LandFlagNoFog);
        if (fogOff) EpFogSwitch(false);
        if (model && model->translucentMeshes && Ep.count < Ep.capacity) {
            if (DrawQueueEntry* e = EpNextEntry()) {
                e->key = z - r;
                e->draw.model = model;
                kwCopyCurrentMatrix(&e->matrix);
                e->texList = kwCurrentTextureList();
                e->colour = EpNoColour;
                if (scroll) e->dv = dv;
                // The flags are read from the current state, except that fogOff must be tested on
                // its own, as EpFogOn still reports the stored setting.
                e->flags = (EpPointLighting() && !(flags & LandFlagNoPointLight) ? EpEntryPointLit : 0) |
                           (fogOff || !EpFogOn() ? EpEntryFogOff : 0);
            }
        }
        // Basic land models (the collision's form, which some tables also
        // draw) have no opaque/translucent split: they draw whole, now.
        const bool basic = root->form == KwModelForm::Basic && root->model;
        if (basic || (model && model->opaqueMeshes)) {
            const bool lit = !(flags & LandFlagNoPointLight);
            if (lit) {
                // With band lighting on, lights are picked within the entry's own height range,
                // from its raised bottom to its top. That needs the heights in the record.
                if (rec && EpBandLight) PointLightPickInHeight(&centre, r, rec->bottomY + EpBandLightRaise, rec->topY);
                else PointLightPick(&centre, r);
                if (rec) {
                    KwMatrix world;
                    kwMultiplyMatrix(&Ep.inverseView, &world, m);
                    PointLightApplyMatrix(&world);
                } else {
                    const KwAngles angles = {root->angles[0], root->angles[1], root->angles[2]};
                    PointLightApply(&root->position, &angles);
                }
            }
            if (basic) kwDrawBasicModel(static_cast<KwBasicModel*>(root->model));
            else if (scroll) GcModelDrawUVOffset(model, 0, dv);
            else kwDrawGcModel(model);
            if (lit) PointLightEnd();
        }
        // Fog back on for the next entry.
        if (fogOff) EpFogSwitch(true);
        *m = saved;
    }
    kwPopMatrixStack();
    // Both light flags end up cleared, even if they were set on entry; the other bits return as
    // saved.
    kwDrawControlFlags = savedFlags & ~(EpPointLightFlag | EpLandLightFlag);
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    if (!scroll) EpFogSwitch(true);
}

// Highest and lowest world y of a basic model's points under m.
void EpLandHeightsBasic(const KwBasicModel* model, const KwMatrix* m, EpLandRecord* rec) {
    // A model without points leaves the record's heights as they are.
    if (!model || !model->points) return;
    for (std::int32_t v = 0; v < model->pointCount; ++v) {
        KwVector w;
        kwTransformPoint(m, &w, &model->points[v], 0);
        // The first point sets both heights. Starting from 0 instead, points at 30 and 50 would
        // give a bottom of 0 rather than 30.
        if (v == 0) rec->topY = rec->bottomY = w.y;
        rec->topY = std::max(rec->topY, w.y);
        rec->bottomY = std::min(rec->bottomY, w.y);
    }
}

// Highest and lowest world y of the float positions of a model under m.
void EpLandHeights(const KwGcModel* model, const KwMatrix* m, EpLandRecord* rec) {
    if (!model || !model->attributes) return;
    // Carries over from one position attribute to the next, so only the very first vertex sets the
    // heights and the rest widen them.
    bool found = false;
    const std::uint32_t limit = EpAttrLimit(model);
    for (std::uint32_t i = 0; i < limit && model->attributes[i].type != kKwGcAttrEnd; ++i) {
        const KwGcVertexAttr& a = model->attributes[i];
        if (a.type != kKwGcAttrPosition || (a.flags & 0xFF) != 0x41 || !a.data) continue;
        // Three floats make 12 bytes a vertex. A smaller non-zero count wins, and with size 0 the
        // count is used alone.
        std::uint32_t n = a.size / 12;
        if (a.count && a.count < n) n = a.count;
        if (!a.size) n = a.count;
        const auto* p = static_cast<const float*>(a.data);
        for (std::uint32_t v = 0; v < n; ++v) {
            const KwVector in = {p[3 * v], p[3 * v + 1], p[3 * v + 2]};
            KwVector w;
            kwTransformPoint(m, &w, &in, 0);
            if (!found) rec->topY = rec->bottomY = w.y, found = true;
            rec->topY = std::max(rec->topY, w.y);
            rec->bottomY = std::min(rec->bottomY, w.y);
        }
    }
}

// Gives EpQueueDraw the signature of a task callback.
void EpQueueDrawLate(Task*) { EpQueueDraw(); }

} // namespace

// The one queue task, or null. EpTaskCreate refuses to make a second while this is set.
Task* EpTask = nullptr;
// Non-zero turns on picking lights by height for prepared land. EpLandTableSet clears it, so it
// has to be set after that call.
std::int32_t EpBandLight = 0;
float EpBandLightRaise = EpBandLightRaiseDefault;

std::int32_t EpQueueCount() { return Ep.count; }
const std::uint8_t* EpScratchRingData() { return Ep.ring; }
std::int32_t EpQueueCapacity() { return Ep.capacity; }
// Follows the current order: as queued before the sort, far to near after it. Null outside the
// range.
const DrawQueueEntry* EpQueueEntryAt(std::int32_t i) { return i >= 0 && i < Ep.count ? Ep.order[i] : nullptr; }
// The array stays the queue's own and is gone after EpQueueFree or the next EpLandTableSet.
const EpLandRecord* EpLandRecords(std::int32_t* count) {
    if (count) *count = Ep.landRecords ? Ep.landRecordCount : 0;
    return Ep.landRecords;
}

// Prepared land reads flags from the records, so a change in the table shows only after this call.
// The entry pointer identifies the table, since queuedLand is a copy with its own address.
void EpLandRecordFlagsRefresh(const LandTable* table) {
    if (!table || !Ep.landRecords || !table->entries || table->entries != Ep.queuedLand.entries) return;
    const std::int32_t n = std::min<std::int32_t>(Ep.landRecordCount, table->entryCount);
    for (std::int32_t i = 0; i < n; ++i) Ep.landRecords[i].flags = table->entries[i].flags;
}

// All or nothing: if one block fails, the others are freed and the capacity stays 0, so models
// draw directly. The old pointers are overwritten, so an earlier queue must be freed first.
void EpQueueAlloc(std::int32_t capacity) {
    if (capacity <= 0) return;
    auto* entries = static_cast<DrawQueueEntry*>(MemCalloc(capacity, sizeof(DrawQueueEntry), EpSourceFile, 1));
    auto* order = static_cast<DrawQueueEntry**>(MemCalloc(capacity, sizeof(DrawQueueEntry*), EpSourceFile, 2));
    auto* ring = static_cast<std::uint8_t*>(MemAlloc(EpScratchRingSize, EpSourceFile, 3));
    if (!entries || !order || !ring) {
        if (entries) MemFree(entries, EpSourceFile, 4);
        if (order) MemFree(order, EpSourceFile, 5);
        if (ring) MemFree(ring, EpSourceFile, 6);
        Ep.capacity = 0;
        return;
    }
    Ep.entries = entries;
    Ep.order = order;
    Ep.ring = ring;
    Ep.capacity = capacity;
    Ep.count = 0;
    Ep.ringFill = 0;
    Ep.ringSize = EpScratchRingSize;
}

// Frees the land records too. Clearing pointers and capacity sends later model draws down the
// direct path and leaves a second call nothing to free.
void EpQueueFree() {
    if (Ep.entries) MemFree(Ep.entries, EpSourceFile, 7);
    if (Ep.order) MemFree(Ep.order, EpSourceFile, 8);
    if (Ep.ring) MemFree(Ep.ring, EpSourceFile, 9);
    if (Ep.landRecords) MemFree(Ep.landRecords, EpSourceFile, 10);
    Ep.entries = nullptr;
    Ep.order = nullptr;
    Ep.ring = nullptr;
    Ep.landRecords = nullptr;
    Ep.landRecordCount = 0;
    Ep.count = Ep.capacity = 0;
    Ep.ringSize = Ep.ringFill = 0;
}

// EpTask is cleared only when it is this very task.
void EpTaskDestruct(Task* task) {
    EpQueueFree();
    if (EpTask == task) EpTask = nullptr;
}

Task* EpTaskCreate(std::int32_t capacity, LandTable* queuedLand) {
    // An existing task stays as it is, with its capacity; the null returned here doesn't mean the
    // queue is missing.
    if (EpTask) return nullptr;
    EpQueueAlloc(capacity);
    // Covers both a failed allocation and a capacity of 0 or less.
    if (Ep.capacity == 0) return nullptr;
    Task* task = TaskCreate(1, EmptyFunc, "epTaskExec");
    if (!task) {
        EpQueueFree();
        return nullptr;
    }
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        // The destructor isn't attached yet, so freeing the task wouldn't free the queue.
        EpQueueFree();
        return nullptr;
    }
    // Only the pointer is kept, so the table must outlive the task.
    task->userData.pointer = queuedLand;
    task->display = EpTaskDisplay;
    task->destructor = EpTaskDestruct;
    task->displayLate = EpQueueDrawLate;
    EpTask = task;
    return task;
}

// Splits the table in two: the first visibleCount entries go to the queue's land draw, the rest to
// the land manager. Of 50 entries with 30 visible, 30 are queued and 20 start at entries + 30. A
// visible count of 60 is cut to 50, and a negative one queues none.
void EpLandTableSet(std::int32_t capacity, LandTable* table) {
    if (!table) return;
    // A negative draw count means every entry drawn and collidable: nothing is
    // queued apart, the land manager keeps the whole table with that count.
    const bool whole = table->visibleCount < 0;
    const std::int16_t drawn = whole ? std::int16_t{0} : std::min(table->visibleCount, table->entryCount);
    Ep.queuedLand = *table;
    Ep.queuedLand.entryCount = drawn;
    Ep.restLand = *table;
    Ep.restLand.entryCount = static_cast<std::int16_t>(table->entryCount - drawn);
    if (!whole) Ep.restLand.visibleCount = 0;
    Ep.restLand.entries = table->entries ? table->entries + drawn : nullptr;
    // Comes before the records are built, because a failed creation frees the queue's storage,
    // records included. If the task already exists, it picks up the new land through the same
    // &Ep.queuedLand.
    EpTaskCreate(capacity, &Ep.queuedLand);
    LandManagerInitLit(&Ep.restLand);
    if (Ep.landRecords) MemFree(Ep.landRecords, EpSourceFile, 11);
    Ep.landRecords = nullptr;
    Ep.landRecordCount = 0;
    if (drawn > 0 && Ep.queuedLand.entries) {
        Ep.landRecords = static_cast<EpLandRecord*>(MemCalloc(drawn, sizeof(EpLandRecord), EpSourceFile, 12));
        // Without records the land still draws, in the plain form.
        if (!Ep.landRecords) {
            EpBandLight = 0;
            return;
        }
        Ep.landRecordCount = drawn;
        for (std::int32_t i = 0; i < drawn; ++i) {
            const LandEntry& le = Ep.queuedLand.entries[i];
            EpLandRecord& rec = Ep.landRecords[i];
            // An entry without an object keeps the identity; the land draw skips it.
            rec.matrix = kwIdentityMatrix();
            if (KwObject* root = le.object) {
                kwTranslateMatrix(&rec.matrix, root->position.x, root->position.y, root->position.z);
                kwRotateMatrixZ(&rec.matrix, root->angles[2]);
                kwRotateMatrixY(&rec.matrix, root->angles[1]);
                kwRotateMatrixX(&rec.matrix, root->angles[0]);
                // Scale goes in last, so it acts on the model before the turns and the move. The
                // heights below are measured with it included.
                KwMatrix scale = kwIdentityMatrix();
                scale.m[0] = root->scale.x, scale.m[5] = root->scale.y, scale.m[10] = root->scale.z;
                kwMultiplyMatrix(&rec.matrix, &rec.matrix, &scale);
                if (root->form == KwModelForm::Basic) {
                    EpLandHeightsBasic(static_cast<const KwBasicModel*>(root->model), &rec.matrix, &rec);
                } else {
                    EpLandHeights(static_cast<const KwGcModel*>(kwNodeConsoleModel(root)), &rec.matrix, &rec);
                }
            }
            rec.object = le.object;
            rec.centre = le.centre;
            rec.radius = le.radius;
            rec.blockBits = le.blockBits;
            rec.flags = le.flags;
        }
    }
    EpBandLight = 0;
}

// Must run while the current matrix is still the bare view. The inverse is stored before the land
// check, since point-lit models need it even when there is no land.
void EpTaskDisplay(Task* task) {
    KwMatrix view;
    kwCopyCurrentMatrix(&view);
    kwInvertMatrix(&view, &Ep.inverseView);
    auto* land = static_cast<LandTable*>(task->userData.pointer);
    if (!land) return;
    EpLandDraw(land, Ep.landRecords ? EpLandForm::Prepared : EpLandForm::Plain, 0);
}

// Reads the given table directly, not the records, so it works for tables other than the queued
// one.
void EpLandDrawScrollV(LandTable* table, std::int16_t dv) { EpLandDraw(table, EpLandForm::ScrollV, dv); }

namespace {

// A task entry keyed on the task's position (radius below 0: never culled) or
// on the sphere (position, radius).
void EpQueueTaskEntry(Task* task, const KwVector* position, TaskFunc draw, float radius) {
    if (!task || EpTaskDead() || Ep.count >= Ep.capacity) return;
    float z = 0;
    // The key is the plain depth of the task's own position here; the position argument isn't
    // used. No radius is subtracted, as there is no sphere.
    if (radius < 0.0f) {
        if (!task->work) return;
        const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
        KwVector v;
        kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
        z = v.z;
    } else {
        if (!position || !EpViewTest(position, radius, &z)) return;
        z -= radius;
    }
    // Unlike EpQueueDrawFunc, this stores neither matrix nor texture list, so the draw must set up
    // its own.
    DrawQueueEntry* e = EpNextEntry();
    e->key = z;
    e->task = task;
    e->draw.function = draw;
    e->flags = EpEntryFunction;
}

} // namespace

// The null function makes EpQueueDraw run the sorted displays of the task and its children
// instead.
void EpQueueTask(Task* task, float radius) {
    if (!task || !task->work) return;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    EpQueueTaskEntry(task, &at, nullptr, radius);
}

void EpQueueTaskDrawFunc(Task* task, const KwVector* position, TaskFunc draw, float radius) {
    EpQueueTaskEntry(task, position, draw, radius);
}

// The draw later runs under the matrix and texture list current now. The task is only handed on to
// it.
void EpQueueDrawFunc(const KwVector* position, Task* task, TaskFunc draw, float radius) {
    if (!position || EpTaskDead() || Ep.count >= Ep.capacity) return;
    float z = 0;
    if (!EpViewTest(position, radius, &z)) return;
    DrawQueueEntry* e = EpNextEntry();
    e->key = z - radius;
    e->task = task;
    e->draw.function = draw;
    e->flags = EpEntryFunction;
    kwCopyCurrentMatrix(&e->matrix);
    e->texList = kwCurrentTextureList();
    // Marks the stored matrix as the one to draw under.
    e->colour = 1;
}

// For callers whose matrix is already moved to the object: its translation is the object's origin
// in view space.
void EpQueueDrawFuncAtMatrix(Task* task, TaskFunc draw, float radius) {
    const KwMatrix* m = kwGetCurrentMatrix();
    // The matrix's own translation, tested under the identity of its space.
    const KwVector centre = {m->m[3], m->m[7], m->m[11]};
    if (EpTaskDead() || Ep.count >= Ep.capacity) return;
    KwChunkViewValues view;
    kwGetChunkViewValues(&view);
    if (kwIsSphereOutsideView(nullptr, &centre, radius, view)) return;
    DrawQueueEntry* e = EpNextEntry();
    e->key = centre.z - radius;
    e->task = task;
    e->draw.function = draw;
    e->flags = EpEntryFunction;
    e->matrix = *m;
    e->texList = kwCurrentTextureList();
    e->colour = 1;
}

// Without a queue this is a plain draw that skips the point light step of EpQueueModel.
void EpDrawModel(KwGcModel* model) {
    if (!model) return;
    if (Ep.capacity == 0) {
        kwDrawGcModel(model);
        return;
    }
    EpQueueModel(model, EpForm::Plain, 0, 0, EpNoColour);
}

// Needs no test for a missing queue: with capacity 0, EpQueueModel finds it full and draws at
// once.
void EpDrawModelUV(KwGcModel* model, std::int16_t du, std::int16_t dv) { EpQueueModel(model, EpForm::Uv, du, dv, EpNoColour); }

void EpDrawModelColor(KwGcModel* model, std::uint32_t colour) { EpQueueModel(model, EpForm::Colour, 0, 0, colour); }

void EpDrawObject(KwObject* object) { EpDrawNode(object, false, 0, 0); }

void EpDrawObjectUV(KwObject* object, std::int16_t du, std::int16_t dv) { EpDrawNode(object, true, du, dv); }

// Every entry sets its own texture list and fog, as neighbours in depth order may come from
// unrelated draws.
void EpQueueDraw() {
    if (Ep.count <= 0) return;
    EpSort();
    LightSelect(2);
    // A draw that queues more appends it; it is drawn after the sorted entries.
    for (std::int32_t i = 0; i < Ep.count; ++i) {
        // A copy, so it stays valid if the draw frees the queue; the count is then 0 and the loop
        // ends.
        const DrawQueueEntry entry = *Ep.order[i];
        kwSetTextureList(entry.texList);
        EpFogSwitch(!(entry.flags & EpEntryFogOff));
        if (entry.flags & EpEntryFunction) {
            if (entry.colour == 1) {
                kwPushMatrixStack();
                *kwGetCurrentMatrix() = entry.matrix;
                if (entry.draw.function) entry.draw.function(entry.task);
                kwPopMatrixStack();
            } else if (entry.draw.function) {
                // Runs under whatever matrix is current here, not one saved with the entry.
                entry.draw.function(entry.task);
            } else if (entry.task) {
                EpDrawSortedTree(entry.task);
            }
            continue;
        }
        KwGcModel* model = entry.draw.model;
        kwPushMatrixStack();
        *kwGetCurrentMatrix() = entry.matrix;
        const bool lit = (entry.flags & EpEntryPointLit) != 0;
        // Lights are picked afresh, since those chosen while queueing were ended back then.
        if (lit) EpPointLightsFor(model, &entry.matrix);
        if (entry.colour != EpNoColour) GcModelDrawColorMul(model, entry.colour);
        else if (entry.du == 0 && entry.dv == 0) kwDrawGcModel(model);
        else GcModelDrawUVOffset(model, entry.du, entry.dv);
        if (lit) PointLightEnd();
        kwPopMatrixStack();
    }
    EpFogSwitch(true);
    // Empties the queue for the next frame while keeping its storage.
    Ep.count = 0;
}

// Multiplies four-byte colour arrays of one format; arrays in other formats draw as they are.
// Returns the number left unchanged for lack of scratch space.
int GcModelDrawColorMul(KwGcModel* model, std::uint32_t colour) {
    return EpDrawRewritten(model, kKwGcAttrColour0, 0xA6, 4, EpColourRewrite, &colour);
}

// Shifts texture coordinates stored as pairs of 16-bit values, with the same return value. The
// offsets can live on the stack because the rewriting is finished before this returns.
int GcModelDrawUVOffset(KwGcModel* model, std::int16_t du, std::int16_t dv) {
    const std::int16_t d[2] = {du, dv};
    return EpDrawRewritten(model, kKwGcAttrTexCoord0, 0x38, 4, EpUvRewrite, d);
}
