// Stage 30's background task: the scrolling and pulsing land pieces, burning
// fallers, the meteors, the gate burst and the debris field with its fog blend;
// and the space sky with the scrolling second land table.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/misc/Diagnostic.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/StageModule/StageModule.h"
#include "src/stg30_Orbitane/Stage30Models.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Set by Stage30Start and cleared by the task's own destructor, so it does not outlive the task it
// points to.
Task* Stage30BgTask = nullptr;

namespace {

// Scales the random number by 32768, so 16384 gives 0.5. The code below uses the result as a
// fraction from 0 up to 1.
float BgRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

KwVector BgPlayerAt(const TaskWork* p) { return {p->position.x, p->position.y, p->position.z}; }

float BgDistance(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every vertex colour of a chunk model's first vertex list (position and colour
// vertices only), never past the list the loader measured.
void BgVertexColours(KwModel* model, std::uint32_t colour) {
    if (!model || !model->vertexList) return;
    std::uint32_t* v = model->vertexList;
    // A vertexWords of 0 means the list was not measured, and then the count in its header is used
    // as it stands. A measured list shorter than the two header words is left alone.
    if (model->vertexWords && model->vertexWords < 2) return;
    if ((v[0] & 0xFFu) != 35u) return;
    // The vertex count is in the upper half of the second word. Behind the two header words each
    // vertex takes four: three for the position, then the colour. A measured list of 402 words
    // therefore holds at most (402 - 2) / 4 = 100 vertices, and the first colour is word 5.
    std::uint32_t count = v[1] >> 16;
    if (model->vertexWords) count = std::min(count, (model->vertexWords - 2) / 4);
    for (std::uint32_t i = 0; i < count; ++i) v[2 + i * 4 + 3] = colour;
}

// A new burst at a point: the task, its set-up and its first velocity; null when
// either the task or its set-up could not be had.
Task* BgBurstCreate(const KwVector& at, float kind, std::uint16_t life, float scaleZ) {
    // The kind travels in scale x and the lifetime in the timer, so both are written before
    // BurstInit runs. The velocity lives in the burst record, which callers fill only after this
    // returns a task.
    Task* task = TaskCreateWithWork(2, "ObjectBurst", ObjectBurst, TaskWithWork);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->position = {at.x, at.y, at.z};
    w->scale = {kind, 0.0f, scaleZ};
    w->timer = life;
    if (!BurstInit(task)) return nullptr;
    return task;
}

void BgMeteor() {
    if (!CameraViews[0] || GameFreeze) return;
    // A chance of 5 in 100 per frame. With a second camera, about half of the meteors are placed
    // around that one instead.
    if (!(BgRandom() < 0.05f)) return;
    const CameraView* view = CameraViews[0];
    if (CameraViews[1] && BgRandom() > 0.5f) view = CameraViews[1];
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, view->pos.x, view->pos.y, view->pos.z);
    // A random heading of up to two full turns: a draw of 0.25 gives 180 degrees, or 32768 units.
    // Turning about the vertical axis keeps the start point 2500 above the camera and 3000 to 3500
    // away from it on the level.
    const Angle turn = AngleFromUnits(BgRandom() * 720.0f * 65536.0f / 360.0f);
    if (turn) kwRotateMatrixY(&m, turn);
    const KwVector local = {0.0f, 2500.0f, 3000.0f + BgRandom() * 500.0f};
    KwVector at;
    kwTransformPoint(&m, &at, &local, 0);
    Task* task = TaskCreateWithWork(2, "ObjectMeteoFall_stg30", MeteorFallInit, TaskWithWork);
    if (!task) return;
    TaskWork* w = task->work;
    w->position = {at.x, at.y, at.z};
    const float vx = (2.0f * BgRandom() - 1.0f) * 40.0f;
    const float vz = (2.0f * BgRandom() - 1.0f) * 40.0f;
    // The scale field carries the meteor's velocity here: 50 downward, and between -40 and 40
    // sideways on x and z.
    w->scale = {vx, -50.0f, vz};
    w->rotation[2] = 100;
}

void BgBurningFallers() {
    Task* watcher = KillZoneWatcherTask;
    // Without a child under the fall-death watcher nobody is falling to a miss, so the frame ends
    // here early.
    if (!watcher || !watcher->child) return;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* player = PlayerTaskWorks[p];
        const CharacterWork* cw = PlayerCharacterWorks[p];
        // Leaves the loop instead of going on, so in one-player play it stops at the empty second
        // slot.
        if (!player || !cw) return;
        if (!(cw->powerFlags & PlayerPowerDead)) continue;
        const KwVector at = BgPlayerAt(player);
        KwVector velocity = {0.0f, 0.0f, 0.0f};
        if (PlayerVelocityWorks[p]) velocity = PlayerVelocityOf(PlayerVelocityWorks[p])->velocity;
        BombPtclCreate(&at, &velocity, 3.0f + BgRandom() * 3.5f);
    }
}

void BgGate(Task* task) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1 || GameFreeze) return;
    const KwVector at = BgPlayerAt(p1);
    const float d = BgDistance(at, Stage30GateP1);
    std::intptr_t& timer = task->userData.word;
    // Springs only when player 1 is within 400 of the gate point and already below it.
    if ((d * d < 0.025f || d < 400.0f) && at.y < Stage30GateP1.y) {
        if (timer == 0) {
            SeRequest(9, nullptr, 0, 0);
            const KwVector from = {Stage30GateP1.x, Stage30GateP1.y + 50.0f, Stage30GateP1.z};
            if (Task* burst = BgBurstCreate(from, 0.0f, 0, 80.0f)) {
                BurstRecord* b = BurstRecordOf(burst);
                b->velocity = {0.0f, 0.0f, -1.0f};
                burst->work->mode = 1;
            }
        }
        // Set again on each frame inside, so staying there gives one burst only. The last inside
        // frame leaves 79 after the count-down, and it takes 79 frames outside to reach 0 and arm
        // the gate again. A frozen game does not count, since the function returns before this.
        timer = Stage30GateRearm;
    }
    if (timer != 0) --timer;
}

void BgField(Task* task) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1 || GameFreeze) return;
    TaskWork* w = task->work;
    const KwVector at = BgPlayerAt(p1);
    // Outside these bounds the fog step drops to 0 at once. The id byte of the background's work
    // is that step, from 0 to Stage30FogSteps.
    if (!(at.y < -21022.0f) || !(at.z < 11350.0f)) {
        w->id = 0;
        return;
    }
    const KwVector& a = Stage30GateP1;
    const KwVector& b = Stage30FieldP2;
    // The line is given as a point and a direction: the middle between gate and field end, and the
    // difference of the two.
    const KwLine line = {{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}, {a.x - b.x, a.y - b.y, a.z - b.z}};
    KwVector nearest;
    // Too far to the side of the line only stops the effects; the fog step keeps its value.
    if (kwGetPointLineDistance(&line, &at, &nearest) >= 500.0f) return;
    const float span = BgDistance(a, b);
    // The nearest point lies on the line, so it is between the two ends exactly when it is closer
    // to each than they are to each other, about 6038. Past an end, the fog fades by one step a
    // frame.
    if (!(BgDistance(nearest, a) < span) || !(BgDistance(nearest, b) < span)) {
        if (w->id > 0) --w->id;
        return;
    }
    float r = BgRandom();
    if (r < 0.03f) {
        static const int effects[3] = {4, 5, 6};
        static const int levels[3] = {25, 15, -15};
        // The draw that passed the test also picks the sound: below 0.03, r * 100 is 0, 1 or 2
        // when cut. For example 0.015 gives 1, so effect 5 at level 15, within 100 of the camera
        // on each axis.
        const int k = static_cast<int>(r * 100.0f) % 3;
        const KwVector eye = CameraViews[0] ? CameraViews[0]->pos : at;
        const float where[3] = {eye.x + (BgRandom() - 0.5f) * 200.0f, eye.y + (BgRandom() - 0.5f) * 200.0f,
                                eye.z + (BgRandom() - 0.5f) * 200.0f};
        SeRequestAt(effects[k], where, nullptr, 0, levels[k]);
    }
    if (ClockFrameCount % 13 == 0) VibRequest(0, 1, 20 + static_cast<int>(BgRandom() * 5.0f), 1);
    // Thirty frames inside bring the full blend. This comes before the burst cap, so the fog goes
    // on rising when no more bursts may be made.
    if (w->id < Stage30FogSteps) ++w->id;
    if (Stage30BurstCount >= Stage30BurstCap) return;
    const KwVector ahead = {at.x, at.y, at.z + 250.0f + BgRandom() * 500.0f};
    KwVector onLine;
    // The point is first put on the field's line and scattered afterwards, which keeps bursts near
    // the course however far off it the player flies: up to 75 either way on x and z, and 20 to 50
    // above.
    kwGetPointLineDistance(&line, &ahead, &onLine);
    onLine.y += 20.0f;
    onLine.x += (BgRandom() - 0.5f) * 150.0f;
    onLine.y += BgRandom() * 30.0f;
    onLine.z += (BgRandom() - 0.5f) * 150.0f;
    // Kinds 1 to 3, since 0 is the gate's burst: a draw of 0.5 gives 50 % 3 + 1 = 3. The lifetime
    // below runs from 300 to 449.
    const float kind = static_cast<float>(static_cast<int>(BgRandom() * 100.0f) % 3 + 1);
    const auto life = static_cast<std::uint16_t>(300 + static_cast<int>(BgRandom() * 150.0f));
    Task* burst = BgBurstCreate(onLine, kind, life, 0.0f);
    if (!burst) return;
    KwVector v = {0.0f, 0.0f, 0.0f};
    if (PlayerVelocityWorks[0]) v = PlayerVelocityOf(PlayerVelocityWorks[0])->velocity;
    BurstRecord* record = BurstRecordOf(burst);
    // Three tenths of the player's velocity plus up to 1.5 either way on each axis, so the debris
    // drifts along with the player but is overtaken.
    record->velocity = {v.x * 0.3f + (BgRandom() - 0.5f) * 3.0f, v.y * 0.3f + (BgRandom() - 0.5f) * 3.0f,
                        v.z * 0.3f + (BgRandom() - 0.5f) * 3.0f};
    burst->work->mode = 1;
}

void BgFogBlend(const TaskWork* w) {
    FogCurrent.a = &Stage30FogA;
    FogCurrent.b = &Stage30FogB;
    // Both sides are cast, as a whole-number division would give 0 until the last step. Step 15 of
    // 30 gives 0.5.
    FogCurrent.blend = static_cast<float>(w->id) / static_cast<float>(Stage30FogSteps);
}

} // namespace

std::uint32_t Stage30PulseColour(std::uint32_t frame) {
    // One pulse takes 65536 / 512 = 128 frames. The blend weight is 0.5 at frame 0, 1 at frame 32
    // and 0 at frame 96.
    const float s = kwGetSine(static_cast<Angle>(frame * 512u));
    return ColorLerp(0xff101010u, 0xffffffffu, 0.5f + 0.5f * s);
}

int Stage30ScrollTableStep(Stage30ScrollEntry* entries, std::int32_t count, std::uint32_t frame, std::uint32_t rate) {
    if (!entries || count <= 0) return 0;
    if (count > Stage30ScrollMax) {
        static bool told = false;
        if (!told) RuntimeDiagnostic("Stage 30: the scroll table's count %d is cut to %d.\n", count, Stage30ScrollMax);
        told = true;
        count = Stage30ScrollMax;
    }
    // The time wraps at 16 bits without a visible jump, because only the low 9 bits of the
    // products are kept and 512 divides 65536. At frame 10 the default rate gives 350; a step of 3
    // then makes 1050, which is cut to 26.
    const auto t = static_cast<std::uint16_t>(frame * rate);
    const std::uint32_t pulse = Stage30PulseColour(frame);
    for (std::int32_t i = 0; i < count; ++i) {
        Stage30ScrollEntry& e = entries[i];
        // Entries without an object or model are passed over but still counted in the return
        // value.
        if (!e.object) continue;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(e.object));
        if (!model) continue;
        if (e.kind == 0) {
            const auto u = static_cast<std::uint16_t>(static_cast<std::uint16_t>(e.uStep) * t) & 0x1ff;
            const auto v = static_cast<std::uint16_t>(static_cast<std::uint16_t>(e.vStep) * t) & 0x1ff;
            ModelUvScroll(static_cast<const UvAnim*>(e.uvKeys), model, u, v);
        } else {
            BgVertexColours(model, pulse);
        }
    }
    return count;
}

void BgExec(Task* task) {
    const std::int32_t* count = DataDllLookupInt32("uvcCount_stg30");
    // Clamped before the cast to unsigned, since a negative count would turn into a huge one. A
    // missing count is taken as 0.
    const std::int32_t entryCount = count ? std::min(std::max(*count, 0), Stage30ScrollMax) : 0;
    if (Stage30ScrollEntry* entries = DataDllLookupUvScrolls("uvcinfo_stg30", static_cast<std::uint32_t>(entryCount)))
        Stage30ScrollTableStep(entries, entryCount, ClockFrameCount);
    BgBurningFallers();
    BgMeteor();
    BgGate(task);
    // Must run before BgFogBlend, which turns the step this call has just set into the frame's
    // blend.
    BgField(task);
    BgFogBlend(task->work);
}

void Stage30BgExecFree(Task* task) {
    // Each pointer is cleared only if it still names this task, so a background that has taken its
    // place is kept.
    if (Stage30BgTask == task) Stage30BgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

namespace {

bool BgScreenHidden() {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Bit 1 hides screen 0 and bit 2 any other screen.
    return (DisplayHide & (screen == 0 ? 1 : 2)) != 0;
}

void BgNebula(KwGcModel* model, const KwVector& pivot, Angle x, Angle y) {
    // The calls act on the model in reverse: the pivot is moved to the origin, the model is
    // doubled in size, turned about y and x, put back and then lowered. The nebula so spins about
    // its pivot instead of swinging around the model's origin.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -2509.281f, 0.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), pivot.x, pivot.y, pivot.z);
    kwRotateMatrixXOrCurrent(x, nullptr);
    kwRotateMatrixYOrCurrent(y, nullptr);
    kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), -pivot.x, -pivot.y, -pivot.z);
    kwDrawGcModel(model);
    kwPopMatrixStack();
}

} // namespace

void Stage30SkyDraw() {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A screen number out of range uses the first camera; with no camera at all the sky is centred
    // on the origin.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    // Centring on the eye keeps the sky at a constant distance, however far the player travels.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    kwDrawGcModel(&models.skySphere.model);
    KwFogSettings& fog = kwFogSettings();
    // The sphere is drawn with the fog as it was; the planet and the nebulas after it are drawn
    // without.
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    kwPushMatrixStack();
    kwScaleCurrentMatrix(2.0f, 1.0f, 2.0f);
    kwDrawGcModel(&models.earth.model);
    kwPopMatrixStack();
    const auto frame = static_cast<Angle>(ClockFrameCount);
    BgNebula(&models.nebula[0].model, {0.0f, 313.865f, 0.0f}, static_cast<Angle>(frame + 0x3000),
             static_cast<Angle>(frame * 2));
    BgNebula(&models.nebula[1].model, {0.0f, 288.756f, 0.0f}, static_cast<Angle>(frame * 2 + 0x3000),
             static_cast<Angle>(frame * 4));
    kwPopMatrixStack();
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

void Stage30BgDisplay(Task*) {
    if (BgScreenHidden()) return;
    // The sky's opaque meshes here; its translucent ones in the sorted pass.
    kwGcDrawParts = kKwGcPartsOpaque;
    Stage30SkyDraw();
    // Both kinds of mesh are allowed again before other models are drawn, as the setting is
    // global.
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    KwFogSettings& fog = kwFogSettings();
    // Stage30SkyDraw ends by turning the fog on, so it has to be turned off again for the
    // scrolling land.
    fog.enable = 0;
    kwRefreshFog();
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const std::uint32_t blocks = LandVisibleBlocks[screen == 1 ? 1 : 0];
    LandTable* table = DataDllLookupChunkLandTable("objLandTable0030_uv");
    if (!table || !table->entries) return;
    if (KwTexList* list = DataDllLookupTexList(Stage30UvTexListName)) kwSetTextureList(list);
    kwPushMatrixStack();
    for (int i = 0; i < table->entryCount; ++i) {
        const LandEntry& e = table->entries[i];
        // An entry without block bits belongs to no block and is not culled by block; others need
        // at least one bit in common with this screen's visible blocks.
        if (e.blockBits != 0 && (e.blockBits & blocks) == 0) continue;
        if (!e.object) continue;
        KwVector centre;
        kwApplyCurrentMatrixToPoint(&e.centre, &centre);
        // In view space what lies ahead has a negative z, so the sign is turned. A piece is drawn
        // nearer than 4500 unless its whole sphere is behind the eye: with a radius of 100, a
        // depth of -99 still draws and -100 does not.
        const float depth = -centre.z;
        if (!(depth < 4500.0f && depth > -e.radius)) continue;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(e.object));
        if (!model) continue;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), e.object->position.x, e.object->position.y, e.object->position.z);
        kwRotateMatrixZYX(e.object->angles[2], e.object->angles[1], e.object->angles[0], kwGetCurrentMatrix());
        kwDrawChunkModel(model);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void Stage30SkySortedDisplay(Task*) {
    if (BgScreenHidden()) return;
    Stage30SkyDraw();
}
