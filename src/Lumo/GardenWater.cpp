// The garden's water surfaces: ponds, fountains, spouts and rivers are models
// of their own whose texture coordinates scroll (a private copy of each, its
// coordinates the source's moved by a running offset), and the race course's
// water also steps its texture through an animation. One small task per
// surface, made from a table of records.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"

#include <algorithm>
#include <cstring>

namespace {

const char WaterSource[] = "Lumo\\al_water";

// record points into the caller's table and is not freed with the task. scroll belongs to the
// task, and stays null when the surface has no private copy, in which case the source object is
// drawn.
struct WaterTaskRecord {
    AL_WaterRecord* record;
    AL_ScrollRecord* scroll;
};

WaterTaskRecord* WaterOf(Task* task) {
    return task ? static_cast<WaterTaskRecord*>(task->userData.pointer) : nullptr;
}

// A surface that steps backwards starts from the far end of its range. With firstId 10, count 4
// and start 1, a speed of zero or more gives 11 and a negative speed gives 13.
float StartValue(const AL_WaterRecord& r) {
    return r.speed >= 0.0f ? static_cast<float>(r.firstId) + r.start
                           : static_cast<float>(r.firstId + r.count) - r.start;
}

// ---- Console-model copies ----------------------------------------------------------------

std::uint32_t AttributeEntries(const KwGcModel* model) {
    // The result counts the end entry too, so a copy of that many entries is itself terminated. A
    // nonzero attributeEntries bounds the walk, otherwise the general limit does.
    const std::uint32_t limit = model->attributeEntries ? model->attributeEntries : kKwGcAttrWalkLimit;
    for (std::uint32_t i = 0; i < limit; ++i)
        if (model->attributes[i].type == kKwGcAttrEnd) return i + 1;
    // Without an end entry inside the limit the array counts as empty: CopyGcObject then gives the
    // copy no attributes and AL_ScrollBasicUV has nothing to move.
    return 0;
}

// The test for data matters for copies: an entry whose private array could not be allocated holds
// null, and so is passed over when the copy is freed.
bool IsCoordinates(const KwGcVertexAttr& a) { return a.type >= kKwGcAttrTexCoord0 && a.type <= 12 && a.data; }

std::size_t CoordinateBytes(const KwGcVertexAttr& a) {
    // One u, v pair takes four bytes. The smaller of the stated size and count * 4 wins, rounded
    // down to whole pairs: size 64 with count 10 gives 40, and size 30 with count 0 gives 28.
    std::size_t bytes = a.size ? a.size : static_cast<std::size_t>(a.count) * 4;
    if (a.count) bytes = std::min<std::size_t>(bytes, static_cast<std::size_t>(a.count) * 4);
    return bytes & ~std::size_t{3};
}

// Takes only trees made by CopyGcObject. Children are freed by recursion and siblings by the loop,
// which reads the next sibling before its node is released. Meshes and the other attribute arrays
// belong to the source and are left alone.
void FreeGcCopy(KwObject* copy) {
    while (copy) {
        FreeGcCopy(copy->child);
        KwObject* next = copy->sibling;
        if (auto* model = static_cast<KwGcModel*>(copy->model)) {
            if (model->attributes) {
                // The entries are needed to find the end marker and the coordinate arrays, so the
                // attribute array has to be released after what it points to.
                const std::uint32_t n = AttributeEntries(model);
                for (std::uint32_t i = 0; i < n; ++i)
                    if (IsCoordinates(model->attributes[i])) MemFree(model->attributes[i].data, WaterSource, 120);
                MemFree(model->attributes, WaterSource, 122);
            }
            MemFree(model, WaterSource, 124);
        }
        MemFree(copy, WaterSource, 126);
        copy = next;
    }
}

// The copy keeps the source's meshes and every attribute array but the
// texture coordinates, which it owns.
KwObject* CopyGcObject(const KwObject* source) {
    if (!source) return nullptr;
    auto* node = static_cast<KwObject*>(MemCalloc(1, sizeof(KwObject), WaterSource, 140));
    if (!node) return nullptr;
    *node = *source;
    // The structure copy brought over the source's own links. Clearing them means that a copy cut
    // short by a failed allocation never leads FreeGcCopy into the source tree.
    node->child = node->sibling = nullptr;
    node->model = nullptr;
    const auto* from = static_cast<const KwGcModel*>(source->model);
    // A hidden node is still copied, but without a model, so its children and siblings keep their
    // place in the tree.
    if (from && !(source->flags & kKwObjectHidden)) {
        auto* model = static_cast<KwGcModel*>(MemCalloc(1, sizeof(KwGcModel), WaterSource, 148));
        if (model) {
            *model = *from;
            // Cleared before the allocation below can fail, because FreeGcCopy would otherwise
            // release the source's attribute array.
            model->attributes = nullptr;
            node->model = model;
            if (const std::uint32_t n = from->attributes ? AttributeEntries(from) : 0) {
                model->attributes = static_cast<KwGcVertexAttr*>(MemCalloc(n, sizeof(KwGcVertexAttr), WaterSource, 154));
                if (model->attributes) {
                    model->attributeEntries = n;
                    for (std::uint32_t i = 0; i < n; ++i) {
                        KwGcVertexAttr& a = model->attributes[i];
                        a = from->attributes[i];
                        if (!IsCoordinates(a)) continue;
                        const std::size_t bytes = CoordinateBytes(a);
                        // The entry still shares the source's array until this assignment. An
                        // empty or failed allocation leaves null, which the scroll and the free
                        // both skip.
                        a.data = bytes ? MemCalloc(bytes, 1, WaterSource, 162) : nullptr;
                        if (a.data) std::memcpy(a.data, from->attributes[i].data, bytes);
                    }
                }
            }
        }
    }
    if (!(source->flags & kKwObjectSkipChildren)) node->child = CopyGcObject(source->child);
    node->sibling = CopyGcObject(source->sibling);
    return node;
}

// ---- Garden water ---------------------------------------------------------------------------

void WaterDisplay(Task* task) {
    WaterTaskRecord* w = WaterOf(task);
    if (!w || !w->record) return;
    kwSetTextureList(w->record->texList);
    const bool caching = kwDisplayListCaching();
    // AL_ScrollBasicUV rewrites the copy's coordinates in place, so a list cached from earlier
    // values would go stale. The previous setting is put back after the draw, for the models drawn
    // later.
    kwSetDisplayListCaching(false);
    if (w->scroll) {
        const KwTexList* list = w->record->texList;
        // The copy is drawn only once the list's first texture has a memory entry; a surface
        // without a scroll record is drawn without this test.
        if (list && list->count && list->textures && list->textures[0].memEntry) kwDrawGcObject(w->scroll->copy);
    } else {
        kwDrawGcObject(w->record->object);
    }
    kwSetDisplayListCaching(caching);
}

// Frees what the task owns, the scroll copy and the task record. The table entry and the source
// object stay, and the cleared pointer makes WaterOf return null from then on.
void WaterDestructor(Task* task) {
    WaterTaskRecord* w = WaterOf(task);
    if (!w) return;
    AL_FreeBasicObjectCopy(w->scroll);
    MemFree(w, WaterSource, 212);
    task->userData.pointer = nullptr;
}

void WaterManagerExecutor(Task* task) {
    WaterTaskRecord* w = WaterOf(task);
    if (w && w->scroll) AL_ScrollBasicUV(w->scroll);
    // As soon as a change of area is requested the surface gives up its executor, and the task is
    // marked for freeing on its next run.
    if (GardenCurrentArea != GardenNextArea) task->exec = TaskMarkFree;
}

// Material entries of type 8 of the surface's meshes blend source alpha over the destination.
void SetWaterBlending(KwGcModel* model) {
    // Works on the meshes in place. A scroll copy shares them with its source, so one call serves
    // both, whether it comes before or after the copying. Only the given model is changed, not
    // those of child objects.
    if (!model) return;
    for (int list = 0; list < 2; ++list) {
        KwGcMesh* meshes = list ? model->translucentMeshes : model->opaqueMeshes;
        const int count = list ? model->translucentCount : model->opaqueCount;
        for (int m = 0; meshes && m < count; ++m)
            for (std::uint32_t p = 0; meshes[m].params && p < meshes[m].paramCount; ++p) {
                KwGcParam& param = meshes[m].params[p];
                // Sets bits 16 and 18 and clears bits 17 and 19, leaving the rest: 0x000A0000
                // becomes 0x00050000. Applying it again changes nothing, so restarting a garden on
                // the same models is harmless.
                if (param.type == 8) param.value = (param.value | 0x10000u | 0x40000u) & ~(0x20000u | 0x80000u);
            }
    }
}

// ---- Race water ------------------------------------------------------------------------------

void CnkWaterDisplay(Task* task) {
    WaterTaskRecord* w = WaterOf(task);
    if (!w || !w->record) return;
    kwSetTextureList(w->record->texList);
    kwResetChunkDrawState();
    kwWalkObjectTree(w->scroll ? w->scroll->copy : w->record->object, kwDrawChunkModel);
}

void CnkWaterDestructor(Task* task) {
    WaterTaskRecord* w = WaterOf(task);
    if (!w) return;
    // This copy comes from AL_CopyObject and goes back through AL_FreeObjectCopy; FreeGcCopy
    // expects the other model type.
    if (w->scroll) {
        AL_FreeObjectCopy(w->scroll->copy);
        MemFree(w->scroll, WaterSource, 310);
    }
    MemFree(w, WaterSource, 312);
    task->userData.pointer = nullptr;
}

void SetTreeTexId(KwObject* node, int id) {
    for (; node; node = node->sibling) {
        if (node->model) AL_SetModelTexId(static_cast<ShapeModel*>(node->model), id);
        SetTreeTexId(node->child, id);
    }
}

void CnkWaterManagerExecutor(Task* task) {
    WaterTaskRecord* w = WaterOf(task);
    if (!w || !w->record || !w->record->object) return;
    AL_WaterRecord& r = *w->record;
    AL_WaterStep(&r);
    // Every race surface is drawn from its copy, whose models carry the texture-id slots.
    if (w->scroll) {
        // The fraction is cut off, so a texture stays up until the value crosses a whole number:
        // at speed 0.25 each id lasts four frames, 11.0 to 11.75 all giving 11.
        SetTreeTexId(w->scroll->copy, static_cast<std::uint16_t>(r.value));
        if (r.scroll) AL_ScrollChunkUV(w->scroll);
    }
}

Task* MakeWaterTask(AL_WaterRecord* record, int index, int level, const char* name, TaskFunc exec) {
    Task* task = TaskCreateWithWork(level, name, exec, TaskWithWork);
    if (!task) return nullptr;
    auto* w = task->work ? static_cast<WaterTaskRecord*>(MemCalloc(1, sizeof(WaterTaskRecord), WaterSource, 400))
                         : nullptr;
    if (!w) {
        // The task has no destructor of ours yet, so it can be freed here with nothing else to
        // release.
        TaskFree(task);
        return nullptr;
    }
    task->work->id = static_cast<std::uint8_t>(index);
    w->record = record;
    task->userData.pointer = w;
    // The table entry itself holds the running value, so starting the same table again also
    // restarts its animation.
    record->value = StartValue(*record);
    return task;
}

} // namespace

// Keeps value at or above firstId and below firstId + count. With firstId 10 and count 4, 13.75 +
// 0.5 wraps to 10.25, and 10.25 - 0.5 wraps to 13.75. There is one wrap per call, so a step must
// not exceed count.
void AL_WaterStep(AL_WaterRecord* r) {
    r->value += r->speed;
    const float first = static_cast<float>(r->firstId), end = static_cast<float>(r->firstId + r->count);
    if (r->value >= end) r->value -= static_cast<float>(r->count);
    else if (r->value < first) r->value += static_cast<float>(r->count);
}

// The caller owns the result and returns it through AL_FreeBasicObjectCopy. The source is only
// referenced, and is read again at each scroll, so it must outlive the record. The offsets start
// at zero from the cleared allocation.
AL_ScrollRecord* AL_CopyBasicObject(const KwObject* object, float uSpeed, float vSpeed) {
    if (!object) return nullptr;
    auto* record = static_cast<AL_ScrollRecord*>(MemCalloc(1, sizeof(AL_ScrollRecord), WaterSource, 500));
    if (!record) return nullptr;
    record->source = object;
    record->copy = CopyGcObject(object);
    record->uSpeed = uSpeed;
    record->vSpeed = vSpeed;
    if (!record->copy) {
        MemFree(record, WaterSource, 508);
        return nullptr;
    }
    return record;
}

void AL_FreeBasicObjectCopy(AL_ScrollRecord* record) {
    if (!record) return;
    FreeGcCopy(record->copy);
    MemFree(record, WaterSource, 210);
}

void AL_ScrollBasicUV(AL_ScrollRecord* record) {
    if (!record || !record->source || !record->copy) return;
    // The offset is what accumulates; the coordinates are worked out afresh from the source each
    // time, so rounding never builds up. A source v of 100 at offsets -0.8 and -1.6 becomes 99 and
    // then 98.
    record->u = AL_ScrollWrap(record->u + record->uSpeed);
    record->v = AL_ScrollWrap(record->v + record->vSpeed);
    const auto* from = static_cast<const KwGcModel*>(record->source->model);
    auto* to = static_cast<KwGcModel*>(record->copy->model);
    if (!from || !to || !from->attributes || !to->attributes) return;
    const std::uint32_t n = std::min(AttributeEntries(from), to->attributeEntries);
    for (std::uint32_t i = 0; i < n; ++i) {
        const KwGcVertexAttr& a = from->attributes[i];
        const KwGcVertexAttr& b = to->attributes[i];
        // Only the first coordinate set of the root model moves. Other sets were copied too, but
        // keep the source's values.
        if (a.type != kKwGcAttrTexCoord0 || !IsCoordinates(a) || !b.data) continue;
        const std::size_t pairs = CoordinateBytes(a) / 4;
        const auto* src = static_cast<const std::int16_t*>(a.data);
        auto* dst = static_cast<std::int16_t*>(b.data);
        for (std::size_t p = 0; p < pairs; ++p) {
            dst[2 * p] = static_cast<std::int16_t>(static_cast<int>(src[2 * p] + record->u));
            dst[2 * p + 1] = static_cast<std::int16_t>(static_cast<int>(src[2 * p + 1] + record->v));
        }
    }
}

// The table ends at the first entry without an object. Tasks keep pointers to its entries, so it
// must outlive them. A surface whose task cannot be made is skipped, and the result counts those
// that were.
int AL_WaterStart(AL_WaterRecord* table) {
    int made = 0;
    for (int i = 0; table && table[i].object; ++i) {
        AL_WaterRecord& r = table[i];
        Task* task = MakeWaterTask(&r, i, 1, "WaterManagerExecutor", WaterManagerExecutor);
        if (!task) continue;
        WaterTaskRecord* w = WaterOf(task);
        // If the copy fails, scroll stays null and WaterDisplay falls back to the unmoving source
        // object.
        if (r.scroll) w->scroll = AL_CopyBasicObject(r.object, r.u, r.v);
        SetWaterBlending(static_cast<KwGcModel*>(r.object->model));
        task->displaySorted = WaterDisplay;
        task->destructor = WaterDestructor;
        ++made;
    }
    return made;
}

int AL_CnkWaterStart(AL_WaterRecord* table) {
    int made = 0;
    for (int i = 0; table && table[i].object; ++i) {
        AL_WaterRecord& r = table[i];
        Task* task = MakeWaterTask(&r, i, 2, "CnkWaterManagerExecutor", CnkWaterManagerExecutor);
        if (!task) continue;
        WaterTaskRecord* w = WaterOf(task);
        // Made even for a surface that does not scroll, because the executor writes the texture id
        // into the copy's models and the source must stay untouched.
        w->scroll = static_cast<AL_ScrollRecord*>(MemCalloc(1, sizeof(AL_ScrollRecord), WaterSource, 620));
        if (w->scroll) {
            *w->scroll = {r.object, AL_CopyObject(r.object), 0.0f, 0.0f, r.u, r.v};
            if (!w->scroll->copy) {
                MemFree(w->scroll, WaterSource, 624);
                w->scroll = nullptr;
            }
        }
        task->work->position.y = -10000.0f;
        task->display = CnkWaterDisplay;
        task->destructor = CnkWaterDestructor;
        ++made;
    }
    return made;
}

// The gardens' water records: the surfaces of the data library, each with its scroll.
namespace {

struct GardenSurface {
    std::int32_t garden;
    const char* name;
    float v;
};
constexpr GardenSurface GardenSurfaces[] = {
    {AreaNeut, "object_gneut_nc_water_nc_water", -0.8f},
    {AreaNeut, "object_gneut_nc_fwater00_nc_fwater00", -6.0f},
    {AreaNeut, "object_gneut_nc_fwater01_nc_fwater01", -6.0f},
    {AreaHero, "object_ghero_nc_spout00_spout00", -2.0f},
    {AreaHero, "object_ghero_nc_spout01_spout01", -2.0f},
    {AreaHero, "object_ghero_nc_spout02_spout02", -2.0f},
    {AreaHero, "object_ghero_nc_spout03_spout03", -2.0f},
    {AreaHero, "object_ghero_nc_pot_pot", -4.0f},
    {AreaHero, "object_ghero_nc_river00_river00", 1.0f},
    {AreaDark, "object_gdark_nc_hotspring00_hotspring00", -0.6f},
};
// Static because the running tasks point into it. One place is needed for the empty end entry, so
// a garden can have at most seven surfaces; the largest group above has six.
AL_WaterRecord GardenWaterTable[8];

} // namespace

int AL_GardenWaterStart(std::int32_t garden, KwTexList* texList) {
    int n = 0;
    for (const GardenSurface& s : GardenSurfaces) {
        if (s.garden != garden) continue;
        auto* object = static_cast<KwObject*>(DataDllLookupAs(s.name, DataKind::GcObject));
        // A missing surface ends the garden's table.
        if (!object) break;
        GardenWaterTable[n++] = {object, texList, 0, 0, 0.0f, 0.0f, 0.0f, 1, 0.0f, s.v};
    }
    // The table is reused from garden to garden. Ending it here keeps AL_WaterStart from running
    // on into entries left by a garden with more surfaces.
    GardenWaterTable[n] = {};
    return AL_WaterStart(GardenWaterTable);
}
