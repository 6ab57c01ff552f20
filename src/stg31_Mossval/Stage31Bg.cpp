// Stage 31's background: a sky that moves with the camera and turns slowly,
// scrolling water far below, the land's five-picture animated table and its
// scrolling table.
#include "src/stg31_Mossval/Stage31.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwChangedModels.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwModelChunks.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/score/Score.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/texture/TexArchive.h"

Task* Stage31BgTask = nullptr;

namespace {

// Four thin wall boxes and one water slab, built once by the constructor. The water's top at -800
// lies below the walls' lower edge at -600.
struct SkyModels {
    GcColourModel sky[4], water;
    SkyModels() {
        // Four walls of sky round the camera.
        sky[0].Box(-3000.0f, -600.0f, -3000.0f, 3000.0f, 3000.0f, -2900.0f, 0x70A8E0FFu);
        sky[1].Box(-3000.0f, -600.0f, 2900.0f, 3000.0f, 3000.0f, 3000.0f, 0x70A8E0FFu);
        sky[2].Box(-3000.0f, -600.0f, -3000.0f, -2900.0f, 3000.0f, 3000.0f, 0x80B0E8FFu);
        sky[3].Box(2900.0f, -600.0f, -3000.0f, 3000.0f, 3000.0f, 3000.0f, 0x80B0E8FFu);
        water.Box(-3000.0f, -810.0f, -3000.0f, 3000.0f, -800.0f, 3000.0f, 0x2060A0FFu);
    }
};
SkyModels& Sky() {
    static SkyModels models;
    return models;
}

// The one-picture list the animated land draws with.
KwTexName AniName[1] = {};
// Its single entry is overwritten with the chosen picture before each draw, so the land table must
// only point here while it is being drawn.
KwTexList AniList = {AniName, 1};

} // namespace

// Frame 37 gives 37 / 10 = 3, so picture 3; with a count of 3 that is cut to 2. The zero test
// comes first because count - 1 would wrap round for an unsigned 0.
int Stage31AniFrame(std::uint32_t frame, std::uint32_t count) {
    if (count == 0) return 0;
    const std::uint32_t entry = (frame / 10u) % 5u;
    // A list shorter than the five pictures holds its last one.
    return static_cast<int>(entry < count ? entry : count - 1);
}

void Stage31BgDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Bit 1 hides the background on screen 0, bit 2 on any other screen.
    if (DisplayHide & (screen == 0 ? 1 : 2)) return;
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    kwSetFogEnable(0);
    kwPushMatrixStack();
    // Only x and z follow the camera. The height stays at 0, so the sky and water keep their level
    // when the camera climbs or drops.
    if (camera) kwTranslateMatrix(kwGetCurrentMatrix(), camera->pos.x, 0.0f, camera->pos.z);
    kwPushMatrixStack();
    if (const auto turn = static_cast<Angle>(ClockFrameCount * 6u)) kwRotateMatrixYOrCurrent(turn, nullptr);
    for (GcColourModel& wall : Sky().sky) kwDrawGcModel(&wall.model);
    // This drops the turn but keeps the camera's offset: the water travels with the camera without
    // turning with the sky.
    kwPopMatrixStack();
    // The mask keeps the shift within 0 to 511 although it runs backwards: frame 1 gives 507,
    // frame 100 gives -500 & 511 = 12.
    EpDrawModelUV(&Sky().water.model, 0, static_cast<std::int16_t>((-5 * static_cast<std::int32_t>(ClockFrameCount)) & 0x1FF));
    kwPopMatrixStack();
    if (LandTable* ani = DataDllLookupChunkLandTable("objLandTable0031_ani")) {
        if (KwTexList* frames = DataDllLookupTexList("texlist_landtx31_ani"); frames && frames->count > 0) {
            AniName[0] = frames->textures[Stage31AniFrame(ClockFrameCount, frames->count)];
            // The list is lent for this one draw and taken off again below, so the table does not
            // keep a pointer to the shared one-picture list.
            ani->texList = static_cast<TexList*>(&AniList);
            LandTableDraw(ani);
            ani->texList = nullptr;
        }
    }
    kwSetFogEnable(1);
    if (LandTable* uv = DataDllLookupChunkLandTable("objLandTable0031_uv")) {
        // Looked up only while the table has no list. Unlike the animated table's, this list stays
        // set after the draw.
        if (!uv->texList) uv->texList = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx31_uv"));
        Stage31LandDrawUV(uv, static_cast<std::int16_t>((-10 * static_cast<std::int32_t>(ClockFrameCount)) & 0x1FF));
    }
}

namespace {

struct ShiftV {
    std::int32_t dv;
    int strips;
};

// Word 2 of the chunk holds the strip count in its low 14 bits and the number of further words per
// vertex in its top 2, so a vertex takes 3 to 6 words.
void ShiftStripV(const KwChunkPolyChunk& chunk, void* user) {
    // Textured strips: index, u, v (and any further words) per vertex; v in
    // 1/255 of the texture (type 65) or 1/4080 (type 66).
    if (chunk.type != 65 && chunk.type != 66) return;
    auto* shift = static_cast<ShiftV*>(user);
    std::uint16_t* w = chunk.words;
    if (chunk.size < 3) return;
    const std::size_t perVertex = 3 + (w[2] >> 14);
    const std::int32_t dv = chunk.type == 66 ? 16 * shift->dv : shift->dv;
    std::size_t at = 3;
    for (std::uint32_t strip = w[2] & 0x3FFFu; strip > 0 && at < chunk.size; --strip) {
        const auto count = static_cast<std::int16_t>(w[at]);
        // The strip's vertex count may be stored negative; only its size matters for stepping over
        // the vertices.
        const std::size_t n = count < 0 ? static_cast<std::size_t>(-static_cast<int>(count)) : static_cast<std::size_t>(count);
        // A strip that would run past the chunk ends the walk before anything of it is written.
        // Strips already shifted stay shifted and counted.
        if (n * perVertex > chunk.size - at - 1) return;
        ++at;
        // The sum wraps at 16 bits, so adding -dv later restores the exact old value even where v
        // overflowed.
        for (std::size_t v = 0; v < n; ++v) w[at + v * perVertex + 2] = static_cast<std::uint16_t>(w[at + v * perVertex + 2] + dv);
        at += n * perVertex;
        ++shift->strips;
    }
}

} // namespace

int Stage31ShiftV(KwModel* model, std::int16_t dv) {
    if (!model || !model->polygonList) return 0;
    ShiftV shift = {dv, 0};
    KwChunkCacheSlots slots;
    kwWalkChunkPolygonList(model->polygonList, model->polygonWords, &slots, ShiftStripV, &shift);
    // The model is entered as changed only when at least one strip really moved.
    if (shift.strips) kwEnterChangedModel(model);
    return shift.strips;
}

void Stage31LandDrawUV(LandTable* table, std::int16_t dv) {
    if (!table || !table->entries) return;
    // Each model is drawn at once: shifted for the draw and put back after it.
    // (A model two entries share is shifted once.)
    auto modelOf = [&](std::int32_t i) -> KwModel* {
        const KwObject* node = table->entries[i].object;
        return node && node->form != KwModelForm::Basic ? static_cast<KwModel*>(node->model) : nullptr;
    };
    auto each = [&](std::int16_t d) {
        for (std::int32_t i = 0; i < table->entryCount; ++i) {
            KwModel* model = modelOf(i);
            bool seen = false;
            // A model shared by several entries counts at its first entry only. Shifted once per
            // entry, two sharers would show it moved by 2 * dv.
            for (std::int32_t j = 0; j < i && !seen; ++j) seen = modelOf(j) == model;
            if (model && !seen) Stage31ShiftV(model, d);
        }
    };
    each(dv);
    LandTableDraw(table);
    // The shift must be undone after the draw, since dv is counted from the unshifted v. Left in
    // place, the shifts of successive frames would add up.
    each(static_cast<std::int16_t>(-dv));
}

// Each pointer is cleared only if it still names this task, so a background task set since then
// keeps its place.
void Stage31BgFree(Task* task) {
    if (Stage31BgTask == task) Stage31BgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}
