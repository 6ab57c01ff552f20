// Stage 27's control code: the glow level that blends the two fog records,
// the stage's light-bomb hook, the background task (relighting, the player's
// lamp, the sky, the light fittings and the two extra land layers) and the
// relight-request child the steps hang below themselves.
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/stg55/LightBomb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Explosions raise a glow level that blends two fog records and can start light bombs, while a
// background task relights players and draws the sky and extra land layers. The light-bomb hook
// adds to DriftelGlowAdd, and the glow step drains it once per update into the manager task's
// TaskWork, where a second value follows the glow smoothly and sets the fog blend. Relight
// children only raise request flags. The background's update turns those flags into light entry
// changes and clears them, so a child must ask again every update to keep its player relit.
float DriftelGlowAdd = 0.0f;
std::uint32_t DriftelRelightRequest[2] = {};
DriftelRelightState DriftelRelight = {};
FogFile DriftelFogB = {};

namespace {

// A linear falloff: an explosion of size 10 at 100 units from the camera adds (400 - 100) / 400 x
// 10 x 0.1 = 0.75 glow, and one at 400 units or beyond adds none.
constexpr float GlowReach = 400.0f;
constexpr float BombNear = 150.0f;
constexpr float GlowMost = 2.0f;

float Distance(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Without a screen hook everything counts as drawn for screen 0.
int ScreenDrawn() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// Every vertex colour of a chunk model's first vertex chunk (kind 35: point
// and colour, four words a vertex).
void ChunkColoursSet(KwModel* model, std::uint32_t argb) {
    // The vertex count sits in the upper half of word 1 and the vertices start at word 2, so the
    // colours are words 5, 9, 13 and so on. The second loop test stops at the end of the list even
    // if the header claims more vertices than it holds.
    if (!model || !model->vertexList || model->vertexWords < 2) return;
    std::uint32_t* v = model->vertexList;
    const std::uint32_t n = v[1] >> 16;
    for (std::uint32_t i = 0; i < n && 2 + 4 * i + 3 < model->vertexWords; ++i) v[2 + 4 * i + 3] = argb;
}

// The entries of an extra land layer that the screen shows, each drawn at its
// node's place after `before` had its say.
template <class Before>
void LayerDraw(const LandTable* table, Before before) {
    // The matrix on top of the stack must already be the camera's view, since entry centres are
    // transformed by it to get their depth. `before` runs only for entries that pass the
    // visibility test, just ahead of the draw, so it may recolour the model.
    if (!table || !table->entries) return;
    const std::uint32_t mask = LandVisibleBlocks[ScreenDrawn() == 0 ? 0 : 1];
    for (int i = 0; i < table->entryCount; ++i) {
        const LandEntry& e = table->entries[i];
        KwObject* node = e.object;
        if (!node) continue;
        KwVector view;
        kwTransformPoint(kwGetCurrentMatrix(), &view, &e.centre, 0);
        if (!LandTableEntryShown(e, -view.z, 2000.0f, mask)) continue;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(node));
        if (!model) continue;
        before(e, model);
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
        if (node->angles[2]) kwRotateMatrixZ(m, node->angles[2]);
        if (node->angles[1]) kwRotateMatrixY(m, node->angles[1]);
        if (node->angles[0]) kwRotateMatrixX(m, node->angles[0]);
        kwDrawChunkModel(model);
        kwPopMatrixStack();
    }
}

} // namespace

// ---- Light bombs -----------------------------------------------------------------------------------

void DriftelLightBombHook(const KwVector* position, const KwVector*, float size, float) {
    // The glow is added first, for any explosion in reach of the first screen's camera, even one
    // too weak to earn a light bomb below.
    if (!position) return;
    if (const CameraView* camera = CameraViews[0]) {
        const float t = (GlowReach - Distance(*position, camera->pos)) / GlowReach;
        if (t > 0.0f) DriftelGlowAdd += t * size * 0.1f;
    }
    const float strength = size * 0.1f;
    // Size has to be above 1 to go on to a light bomb.
    if (!(strength > 0.1f)) return;
    // Read before a bomb is started, because starting one takes a slot and would change the
    // answer.
    const bool bothFree = LightBombSlotFree(LightBombFirstSlot) && LightBombSlotFree(LightBombFirstSlot + 1);
    const int slot = LightBombFreeSlot();
    float distance = 0.0f;
    // A bomb closer than 150 is fed instead of using up the second slot. With no slot free the
    // nearest one is fed at any distance, so the explosion still shows.
    if (Task* nearest = LightBombNearest(position, &distance); nearest && (distance < BombNear || slot < 0)) {
        LightBombFeed(nearest, strength);
        return;
    }
    if (slot < 0) return;
    // The first bomb in an otherwise unlit stage is doubled: size 20 gives strength 2 and power 4,
    // with 6 the most. While another bomb burns, the same explosion starts at 2, capped by
    // LightBombMost.
    const float power = bothFree ? 2.0f * std::min(strength, 3.0f) : std::min(strength, LightBombMost);
    LightBombStart(slot, position, power, nullptr);
}

// ---- Glow and fog ----------------------------------------------------------------------------------

// The manager's last word holds the module record it runs, so the glow lives
// beside the smoothed glow in its TaskWork (scale y).
float DriftelGlowLevel(const Task* manager) { return manager && manager->work ? manager->work->scale.y : 0.0f; }

void DriftelGlowSet(Task* manager, float g) {
    if (manager && manager->work) manager->work->scale.y = g;
}

float DriftelBlendAngleFactor(float s) {
    // Negative values count as 0. Further up, s = 1.45 gives 0.8 + 0.2 x 0.5 = 0.9, and s = 2
    // gives 1.
    if (!(s > 0.9f)) return std::max(s, 0.0f);
    // Above 0.9 the factor runs on from 0.8 to 1.0 over the rest of the range.
    return 0.8f + 0.2f * std::min((s - 0.9f) / 1.1f, 1.0f);
}

float DriftelFogFactor(float s) {
    const float x = DriftelBlendAngleFactor(s);
    // A full turn is 65536 units, so x = 1 becomes 16384, a quarter turn, with sine 1. x = 0.5
    // already gives about 0.71, so the fog reacts fastest to small glows.
    return kwGetSine(static_cast<Angle>(static_cast<std::int32_t>(x * 90.0f * 65536.0f / 360.0f)));
}

void DriftelGlowStep(Task* manager) {
    if (!manager || !manager->work) return;
    float g = DriftelGlowLevel(manager);
    float& s = manager->work->scale.x;
    // Uses the glow left by the previous update, so an explosion reaches the fog one update later.
    // With g = 1 and s = 0, s becomes 0.38 and the blend follows from that.
    s += (g - s) * 0.38f;
    FogCurrent.a = &DriftelFogB;
    FogCurrent.b = &StageFogRecord;
    FogCurrent.blend = DriftelFogFactor(s);
    // The glow fades by 10 percent an update, or by only 4 percent while light bombs are busy.
    // Fading comes before the new amounts are added, so fresh glow enters at full strength.
    g *= LightBombState.busy ? 0.96f : 0.9f;
    // Both inputs are cleared right after this, so each explosion counts once. From zero, two
    // counted explosions give 1.6 and three give 2.4, which the cap cuts to 2.
    g += 0.8f * static_cast<float>(ExplosionShakeCount) + DriftelGlowAdd;
    ExplosionShakeCount = 0;
    DriftelGlowAdd = 0.0f;
    if (g > GlowMost) g = GlowMost;
    DriftelGlowSet(manager, g);
}

std::int32_t DriftelModuleExec() {
    DriftelGlowStep(SubProgramTask);
    return 0;
}

// ---- Background ------------------------------------------------------------------------------------

void DriftelRelightStep() {
    for (int p = 0; p < 2; ++p) {
        // A request for an absent player is left standing, not cleared.
        if (!PlayerTaskWorks[p]) continue;
        if (DriftelRelightRequest[p]) {
            // The entry in force when the relight begins is the one to go back to,
            // even when it already was entry 3.
            if (!DriftelRelight.active[p]) DriftelRelight.saved[p] = LightPlayer[p];
            if (LightPlayer[p] != 3) LightSetPlayerLight(p, 3);
            // Cleared here so that one update without a new request ends the relight.
            DriftelRelightRequest[p] = 0;
            DriftelRelight.active[p] = 1;
        } else if (DriftelRelight.active[p]) {
            // The saved entry is put back only if entry 3 is still in force. If something else has
            // changed the player's light meanwhile, that choice stays.
            if (LightPlayer[p] == 3) LightSetPlayerLight(p, static_cast<std::uint8_t>(DriftelRelight.saved[p]));
            DriftelRelight.active[p] = 0;
        }
    }
}

bool DriftelSkyHidden(float x, float z) {
    // Squared distances are compared to spare the root: 250000 is 500 squared, and exactly 500
    // away does not count as hidden.
    const float dx = 2500.0f - x, dz = -2400.0f - z;
    return dx * dx + dz * dz < 250000.0f;
}

float DriftelUvWave(std::uint16_t timer, const KwVector& c) {
    // The entry's place sets its phase, so neighbours pulse out of step. At 600 units an update a
    // cycle takes about 109 updates, and the 16-bit timer's wrap falls on a whole number of turns,
    // so the wave does not jump.
    const auto phase = static_cast<std::int32_t>(15.0f * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z)));
    return 0.5f + 0.5f * kwGetSine(static_cast<Angle>(600 * static_cast<std::int32_t>(timer) + phase));
}

void DriftelBgInit(Task* task) {
    kwLightMode = 1;
    task->exec = DriftelBgExec;
}

std::uint32_t DriftelLampColour(std::uint16_t timer, std::int32_t phase) {
    // The phase counts quarter turns: at timer 0, phase 0 is mid grey and brightening, phase 1
    // white, phase 2 mid grey and darkening, phase 3 black.
    const float t = 0.5f + 0.5f * kwGetSine(static_cast<Angle>(600 * static_cast<std::int32_t>(timer) +
                                                              phase * 16384));
    return ColorLerp(0xFF000000u, 0xFFFFFFFFu, t);
}

int DriftelLampStep(DataLampRow* rows, std::int32_t count, std::uint16_t timer) {
    int lit = 0;
    // A null table lights nothing, and rows without an object or model are passed over and not
    // counted.
    for (std::int32_t i = 0; rows && i < count; ++i) {
        auto* model = rows[i].object ? static_cast<KwModel*>(kwNodeConsoleModel(rows[i].object)) : nullptr;
        if (!model) continue;
        ChunkColoursSet(model, DriftelLampColour(timer, rows[i].phase));
        ++lit;
    }
    return lit;
}

void DriftelBgExec(Task* task) {
    DriftelRelightStep();
    const std::uint16_t timer = task->work ? task->work->timer : 0;
    // The lamp rows: a count the library does not hold, or one beyond reason,
    // leaves the lamps as they are.
    if (const std::int32_t* count = DataDllLookupInt32("ligcCount_stg27"); count && *count > 0 && *count <= 256) {
        if (DataLampRow* rows = DataDllLookupLampRows("ligc_stg27", static_cast<std::uint32_t>(*count)))
            DriftelLampStep(rows, *count, timer);
    }
    // Advanced after the lamps have used it. The sorted display reads the same timer for its wave
    // and its animation.
    if (task->work) ++task->work->timer;
}

void DriftelBgDisplay(Task*) {
    const int screen = ScreenDrawn();
    const KwMatrix* view = kwGetCurrentMatrix();
    // Done before the sky test, so the player's lamp still shines where the sky is hidden.
    if (screen >= 0 && screen < 2 && PlayerTaskWorks[screen]) PlayerLampSpot(view, PlayerTaskWorks[screen], -0.1f);
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    if (!camera || DriftelSkyHidden(camera->pos.x, camera->pos.z)) return;
    // Fog stays off for the sky and the fittings. No path returns between here and the line that
    // turns it back on, and an added early exit would have to restore it.
    kwSetFogEnable(0);
    kwSetTextureList(DriftelObjTexList());
    kwResetChunkDrawState();
    kwPushMatrixStack();
    // The dome travels with the camera, so its walls never come nearer however far the player
    // goes.
    kwTranslateMatrix(kwGetCurrentMatrix(), camera->pos.x, camera->pos.y, camera->pos.z);
    kwWalkObjectTree(DriftelSky(), kwDrawChunkModel);
    kwPopMatrixStack();
    if (KwTexList* list = DataDllLookupTexList("texlist_landtx27_light")) {
        kwSetTextureList(list);
        LayerDraw(DataDllLookupChunkLandTable("objLandTable0027_light"), [](const LandEntry&, KwModel*) {});
    }
    kwSetFogEnable(1);
}

void DriftelBgSortedDisplay(Task* task) {
    const std::uint16_t timer = task->work ? task->work->timer : 0;
    kwSetFogEnable(0);
    if (KwTexList* list = DataDllLookupTexList("texlist_landtx27_uv")) {
        kwSetTextureList(list);
        LayerDraw(DataDllLookupChunkLandTable("objLandTable0027_uv"), [timer](const LandEntry& e, KwModel* model) {
            // Colours are written at draw time from the entry's own centre, so even entries
            // sharing a model each show their own brightness.
            ChunkColoursSet(model, ColorLerp(0xFF202020u, 0xFFFFFFFFu, DriftelUvWave(timer, e.centre)));
        });
    }
    kwSetFogEnable(1);
    if (KwTexList* poison = DataDllLookupTexList("texlist_landtx27_poison"); poison && poison->count > 0) {
        // Every entry shows the same frame, each of the thirteen for two updates.
        static KwTexName frame[1];
        // The last modulo keeps the index inside a list shorter than thirteen. Timer 25 shows
        // frame 12 and timer 26 starts again at frame 0.
        frame[0] = poison->textures[(timer / 2u) % 13u % poison->count];
        // Static, as is the frame it points to, so the pointer handed over stays valid after this
        // function returns.
        static KwTexList one = {frame, 1};
        kwSetTextureList(&one);
        LayerDraw(DataDllLookupChunkLandTable("objLandTable0027_poison"), [](const LandEntry&, KwModel*) {});
    }
}

void DriftelBgDestruct(Task* task) {
    kwLightTable().mask &= ~0x1Eu;  // lights 1 to 4
    kwLightMode = 2;
    // Cleared only if it still names this task, so a background registered since then is not lost.
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

// ---- Relight-request child -------------------------------------------------------------------------

Task* LightRequestChildCreate(Task* parent) {
    Task* child = TaskCreateChild(TaskWithWork | TaskWithExtraWork, LightRequestStart, parent);
    if (!child || !child->work) return child;
    // Sub-mode 1 exempts the child from the range checks in its start and update, which apply to
    // sub-mode 0 only.
    child->work->subMode = 1;
    child->work->rotation[0] = 3;
    return child;
}

void LightRequestStart(Task* task) {
    if (!task->work) return;
    if (task->work->subMode == 0 && ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->exec = LightRequestExec;
    task->destructor = LightRequestDestruct;
}

void LightRequestExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->subMode == 0 && ObjectRangeCheckDefault(task)) return;
    // Scale x of 0 gives a reach of 35 and 1 gives 70. It is read again every update, so the owner
    // may resize or move the child at any time.
    const float reach = (w->scale.x + 1.0f) * 35.0f;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        KwVector centre = {pw->position.x, pw->position.y, pw->position.z};
        // The distance is measured to the centre of the player's first collision shape, added to
        // the position without turning it. A player without shapes is measured at its position.
        if (pw->collision && pw->collision->shapeCount > 0 && pw->collision->shapes) {
            const KwVector& o = pw->collision->shapes[0].centre;
            centre = {centre.x + o.x, centre.y + o.y, centre.z + o.z};
        }
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        // The flag is only ever raised here, so several children can ask for the same player
        // without cancelling each other.
        if (Distance(at, centre) < reach) DriftelRelightRequest[p] = 1;
    }
}

void LightRequestDestruct(Task*) {}
