// Stage 41's module: the record, the object list on stage 16's rows, the
// start and end in the order of the stage frame, the clip task's bands, the
// players' lights under the shaft, the wind ambience and the light shaft.
#include "src/stg41_Gorrack2P/Stage41.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg16_Gorrack/Stage16.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Declared ahead because Stage41Record needs its address, while the body further down relies on
// the shaft task's handle and functions.
std::int32_t Stage41Exec();
}

// The name is padded with spaces to eight characters; the three functions are the stage's start,
// end and per-frame entry points.
ModuleRecord Stage41Record = {{'S', 'T', 'G', '4', '1', ' ', ' ', ' '}, 0, Stage41Start, Stage41End, Stage41Exec};

namespace {

// The shaft's axis in the ground plane, and the height that parts the upper area from the lower
// one for both the player lights and the ambience.
constexpr float Stage41ShaftX = 200.0f, Stage41ShaftZ = 0.0f, Stage41Split = 600.0f;

// Stage 16's rows, but rows 33 and 34 are rings and the container and the
// stand keep the common clip values.
struct Stage41Rows {
    ObjectListRow rows[Stage41ObjectRows];
    // Copying row by row leaves stage 16's own table untouched while this copy is patched. Rows
    // that are not patched below follow any change made to stage 16's list.
    Stage41Rows() : rows{} {
        for (int i = 0; i < Stage41ObjectRows; ++i) rows[i] = Stage16ObjectList.rows[i];
        // Both rows become whole copies of row 0, with its function, flags and distance.
        rows[33] = rows[34] = rows[0];
        for (int i : {19, 37}) {
            rows[i].clipFlags = 0;
            rows[i].spawnDistSq = 0.0f;
        }
    }
};
const Stage41Rows Stage41RowData;

// Not const, because Stage41Start fills in the list of slot 0 and of slot 3 before the table is
// loaded. Slot 3 has a list but no archive name; the last row is null in both fields. Stage41End
// passes the same table to the release, so the lists must still be in place then.
TexArchivePair Stage41ObjArchives[] = {{GorrackObjectArchive, nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
constexpr int Stage41LandArchive = 3;
TexListEntry Stage41BgEntries[1] = {{"kd_nde_hikari1", 0, nullptr}};
// Stage41ShaftDisplay binds this list each time it draws, so the list has to stay loaded for as
// long as the shaft task exists.
TexList Stage41BgList = {{Stage41BgEntries, 1}};
TexArchivePair Stage41BgArchives[] = {{"bgtex41", &Stage41BgList}, {nullptr, nullptr}};

constexpr LightEntry Stage41LightA = {{0.2f, -1.0f, 0.3f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
// Differs from the first light in one value, the 0.5 after the direction where the other has 1.0.
constexpr LightEntry Stage41LightB = {{0.2f, -1.0f, 0.3f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// Every character falls to its death off the canyon; the zone's model is
// stage data the sample does not carry.
KillZoneRow Stage41Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Sheet 5 (cues 0 to 8) and sheet 6 (cues 0 and 1); the ambience rows reach 400.
const SeDescriptor Stage41SeRows[11] = {{5, 0, 0, 8, 400}, {5, 1, 0, 8, 400}, {5, 2, 0, 8, 400}, {5, 3, 0, 8, 400},
                                        {5, 4, 0, 8, 400}, {5, 5, 0, 0, 0},   {5, 6, 0, 0, 0},   {5, 7, 0, 0, 0},
                                        {5, 8, 0, 8, 400}, {6, 0, 0, 10, 400}, {6, 1, 0, 10, 400}};
// The 11 must match the number of rows above. Stage41BgExec requests the numbers 0 to 4, 9 and 10.
const SeTable Stage41SeTable = {11, Stage41SeRows};

// Holds nothing but a null entry, so the path manager is given no path to run.
PathData* Stage41NoPaths[1] = {nullptr};

constexpr std::array<HintRow, HuntPlaceRows + 1> Stage41HintTable = HuntPlaceHintTable();
// Carries the hint file from Stage41Start to Stage41End. Its address goes to both the start and
// the end call, so the file held here can be let go on a restart as well.
HintFile* Stage41HuntHints = nullptr;

// Handles of the tasks this stage owns. Each task's destructor clears its handle, so null means
// there is no such task: Stage41Start tests the clip and light handles before creating, and
// Stage41End frees through all three.
Task* Stage41ClipTask = nullptr;
Task* Stage41LightTask = nullptr;
Task* Stage41ShaftTask = nullptr;

// Makes a distinct key for each sound of one task by offsetting the task's address. The result
// serves as an identity and is not read through here, so n just has to differ between sounds that
// should be held apart.
SeOwner Owner(const Task* task, int n) { return reinterpret_cast<const char*>(task) + n; }

// The light shaft: a pale open tube up the shaft from the floor to the
// upper band, drawn additively.
struct ShaftModel {
    CnkColourModel cnk;
    // Builds nine pairs of points, a lower and an upper one per step, so even indices lie on the
    // bottom ring and odd ones on the top ring. Two triangle strips then run over the same 18
    // points.
    ShaftModel() {
        std::vector<KwVector> p;
        constexpr float r0 = 90.0f, r1 = 120.0f, y0 = -320.0f, y1 = 380.0f;
        // Step 8 repeats the angle of step 0, which closes the tube without wrapping the indices.
        // Step 2 is a quarter turn and gives about (0, -320, 90) and (0, 380, 120).
        for (int i = 0; i <= 8; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 8.0f;
            p.push_back({r0 * std::cos(a), y0, r0 * std::sin(a)});
            p.push_back({r1 * std::cos(a), y1, r1 * std::sin(a)});
        }
        std::vector<std::uint16_t> outside, inside;
        for (std::uint16_t i = 0; i < 18; ++i) outside.push_back(i);
        // Walking the pairs backwards (16, 17, 14, 15, down to 0, 1) reverses the winding, so the
        // tube also has faces towards its inside.
        for (int i = 8; i >= 0; --i) {
            inside.push_back(static_cast<std::uint16_t>(2 * i));
            inside.push_back(static_cast<std::uint16_t>(2 * i + 1));
        }
        // The last argument is the distance from the model's origin to the top rim, about 398.5.
        // The bottom rim is nearer, at about 332.4, so the value covers the whole tube.
        cnk.Build(p, 0x40F0E0A0u, {outside, inside}, std::sqrt(y1 * y1 + r1 * r1));
    }
};
// The model is built on the first call and lives until the program ends, so the returned pointer
// outlasts any shaft task.
KwModel* ShaftModelOf() {
    static ShaftModel shaft;
    return &shaft.cnk.model;
}

// Draws at the task's position. With y = 320 from Stage41Exec, the model's -320 to 380 becomes a
// tube from height 0 to 700. The glow state and the matrix are both put back, in reverse order, so
// that later drawing is not affected.
void Stage41ShaftDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(&Stage41BgList);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    const KwGlowSaved saved = kwGlowStateEnter(0xb00u);
    kwDrawChunkModel(ShaftModelOf());
    kwGlowStateLeave(saved);
    kwPopMatrixStack();
}

// The comparison keeps a task that is going away from clearing a handle that already points to
// another one. The clip and light destructors below follow the same rule.
void Stage41ShaftGone(Task* task) {
    if (Stage41ShaftTask == task) Stage41ShaftTask = nullptr;
}
void Stage41ClipGone(Task* task) {
    if (Stage41ClipTask == task) Stage41ClipTask = nullptr;
}
void Stage41LightGone(Task* task) {
    if (Stage41LightTask == task) Stage41LightTask = nullptr;
}

// Cleared by Stage41Start, so each start of the stage gets one attempt at making the shaft.
bool Stage41FrameDone = false;

std::int32_t Stage41Exec() {
    if (Stage41FrameDone) return 0;
    // Once: the light shaft, made or not.
    Stage41FrameDone = true;
    // The task exists for its display function: its exec does nothing, and the position in its
    // work is what the display reads.
    if (Task* task = TaskCreateWithWork(2, "Bg2Exec", EmptyFunc, TaskWithWork)) {
        task->work->position = {220.0f, 320.0f, -30.0f};
        task->displaySorted = Stage41ShaftDisplay;
        task->destructor = Stage41ShaftGone;
        Stage41ShaftTask = task;
    }
    return 0;
}

// Distance from the shaft's axis with height ignored: (500, 400) gives dx = 300 and dz = 400, so
// 500.
float Flat(float x, float z) {
    const float dx = x - Stage41ShaftX, dz = z - Stage41ShaftZ;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

// Points into Stage41RowData and copies nothing, so that object must live as long as the list is
// in use.
const ObjectList Stage41ObjectList = {Stage41ObjectRows, Stage41RowData.rows};

// State kept per player between frames. lightLastY starts at 0, below the split, so a player first
// seen above 600 counts as having just crossed and gets the upper light on the first step.
Stage41PlayerMemory& Stage41Memory() {
    static Stage41PlayerMemory memory = {{0, 0},
                                         {{0, 0, 0}, {0, 0, 0}},
                                         {0.0f, 0.0f},
                                         {{{0.3f, 0.1f, 1.0f}, 1.0f, 0.437f, 139.0f, 97.0f, 98.0f},
                                          {{0.3f, 0.1f, 1.0f}, 1.0f, 0.437f, 98.0f, 97.0f, 139.0f}}};
    return memory;
}

// Wraps stage 16's test for use with a stored byte: the old flag and both heights go in, and the
// new flag comes back as 0 or 1 to be kept for the next frame.
std::uint8_t Stage41Band(std::uint8_t band, float y, float lastY) {
    return GorrackLowFlag(band != 0, y, lastY) ? 1 : 0;
}

std::uint32_t Stage41BlockBits(std::uint8_t band, float x) { return GorrackClipMask(band != 0, x); }

// Full volume 125 up to 75 units, silent from 400, linear in between and cut to a whole number: at
// 237.5 units it is 162.5 / 325 * 125 = 62.5, so 62. The early returns keep the result within 0 to
// 125.
int Stage41AmbienceVolume(float d) {
    if (d <= 75.0f) return 125;
    if (d >= 400.0f) return 0;
    return static_cast<int>((400.0f - d) / 325.0f * 125.0f);
}

// Rebuilds both players' land masks from scratch, so a player without a work keeps mask 0.
void Stage41BgClip(Task*) {
    Stage41PlayerMemory& m = Stage41Memory();
    LandBlockMask[0] = LandBlockMask[1] = 0;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* w = PlayerTaskWorks[p];
        if (!w) continue;
        // Needs the height of the previous frame, so m.last may be overwritten only after this
        // call.
        m.band[p] = Stage41Band(m.band[p], w->position.y, m.last[p].y);
        LandBlockMask[p] = Stage41BlockBits(m.band[p], w->position.x);
        m.last[p] = {w->position.x, w->position.y, w->position.z};
    }
}

// Above the split the player gets light entry p, once, on the way up. Below it, entry 10 + p is
// recomputed and assigned on each step, so the two players do not share a lower light.
void Stage41PlayerLightStep(int player, const KwVector& at) {
    Stage41PlayerMemory& m = Stage41Memory();
    const int p = player & 1;
    if (at.y >= Stage41Split) {
        if (m.lightLastY[p] < Stage41Split) LightSetPlayerLight(p, static_cast<std::uint8_t>(p));
    } else {
        // Runs from 1 on the shaft's axis to 0 at 300 units, and the clamp holds it at 0 beyond.
        // At 150 units t = 0.5, giving ambient 0.275, red and green 0.625 and blue 0.75.
        const float t = std::max((300.0f - Flat(at.x, at.z)) / 300.0f, 0.0f);
        LightSetEntry(10 + p, &m.light[p]);
        LightEntry& l = m.light[p];
        // Points from the shaft's axis at split height to the player: someone at (200, 300, 0)
        // gets (0, -300, 0), which normalises to straight down.
        KwVector dir = {at.x - Stage41ShaftX, at.y - Stage41Split, at.z - Stage41ShaftZ};
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // At the light's point itself the last direction stays.
        if (len > 0.0f) l.direction = {dir.x / len, dir.y / len, dir.z / len};
        l.intensity = 1.0f;
        l.ambient = 0.45f * (1.0f - t) + 0.1f * t;
        l.red = l.green = 0.4f * (1.0f - t) + 0.85f * t;
        l.blue = 0.5f * (1.0f - t) + t;
        LightSetPlayerLight(p, static_cast<std::uint8_t>(10 + p));
    }
    // Stored last and in both branches, since the crossing test above compares against the height
    // of the step before.
    m.lightLastY[p] = at.y;
}

// Player 2's light is touched only in two player mode, whereas Stage41BgClip serves any player
// that has a work.
void Stage41CalcLightForPlayer(Task*) {
    for (int p = 0; p < (TwoPlayerMode ? 2 : 1); ++p)
        if (const TaskWork* w = PlayerTaskWorks[p]) Stage41PlayerLightStep(p, {w->position.x, w->position.y, w->position.z});
}

// Repeats the sound requests on each run. The column sound follows the nearer player, but the
// choice between upper and lower ambience rests on player 1 alone.
void Stage41BgExec(Task* task) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    const TaskWork* p2 = PlayerTaskWorks[1];
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!p1 || !view) return;
    // The height of the player nearer the shaft (player 2 on a tie).
    const TaskWork* nearer = p1;
    if (p2 && Flat(p2->position.x, p2->position.z) <= Flat(p1->position.x, p1->position.z)) nearer = p2;
    // Placing the sound at that player's own height leaves just the sideways distance to the shaft
    // between them.
    const float column[3] = {Stage41ShaftX, nearer->position.y, Stage41ShaftZ};
    SeRequestAtTimed(0, column, Owner(task, 5), 1, 70, 10);
    // Strictly above, unlike the light step: at exactly 600 the light counts as upper and the
    // ambience as lower.
    const bool high = p1->position.y > Stage41Split;
    const KwVector centre = {Stage41ShaftX, high ? 675.0f : 75.0f, Stage41ShaftZ};
    const float dx = view->pos.x - centre.x, dy = view->pos.y - centre.y, dz = view->pos.z - centre.z;
    // Measured from the camera, not from a player, to the centre of the current half of the shaft.
    const int v = Stage41AmbienceVolume(std::sqrt(dx * dx + dy * dy + dz * dz));
    if (high) {
        // Number 4 is used in both halves under different owners (0 here, 2 below), so the volume
        // set next reaches just this half's sound. Numbers 9 and 10 share owner 6.
        SeRequestTimed(4, Owner(task, 0), 1, 0, 10);
        SeSetVolume(Owner(task, 0), -1, v);
        const float top[3] = {Stage41ShaftX, 650.0f, Stage41ShaftZ};
        SeRequestAtTimed(1, top, Owner(task, 1), 1, 70, 10);
        SeRequestTimed(9, Owner(task, 6), 0, 70, 10);
    } else {
        SeRequestTimed(4, Owner(task, 2), 1, 0, 10);
        SeSetVolume(Owner(task, 2), -1, v);
        const float mid[3] = {Stage41ShaftX, 50.0f, Stage41ShaftZ};
        const float floor[3] = {Stage41ShaftX, 0.0f, Stage41ShaftZ};
        SeRequestAtTimed(2, mid, Owner(task, 3), 1, 70, 10);
        SeRequestAtTimed(3, floor, Owner(task, 4), 1, 75, 10);
        SeRequestTimed(10, Owner(task, 6), 0, 70, 10);
    }
}

void Stage41Register() { ModuleRegister("stg41", &Stage41Record, Stage41Select); }

void Stage41Select() { ModuleRecordSet(&Stage41Record); }

// May run again without Stage41End in between, which is why tasks are created only when their
// handle is null.
void Stage41Start() {
    Stage41FrameDone = false;
    kwSetBackgroundColor(Stage41ClearColour, Stage41ClearColour, Stage41ClearColour);
    if (!Stage41ClipTask)
        if (Task* task = TaskCreateWithWork(0, "BgClip", Stage41BgClip, TaskWithWork)) {
            task->destructor = Stage41ClipGone;
            Stage41ClipTask = task;
        }
    if (LandTable* table = DataDllLookupLandTable("objLandTable0041")) {
        // Set before the land manager is started, and left alone when there is no table.
        LandPointLighting = 1;
        LandManagerInit(table);
    } else {
        RuntimeDiagnostic("Stage 41: the data library holds no \"objLandTable0041\"; the stage runs without land.\n");
    }
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx41"));
    if (!land) RuntimeDiagnostic("Stage 41: the data library holds no \"texlist_landtx41\".\n");
    // Both lists have to be in the table before StageTexturesLoad reads it. A missing land list is
    // reported and goes in as null.
    Stage41ObjArchives[0].list = GorrackObjectTexListEntry();
    Stage41ObjArchives[Stage41LandArchive].list = land;
    StageTexturesLoad(Stage41ObjArchives, ObjectTexGroups(), Stage41BgArchives, nullptr);
    StagePlacementStart(&Stage41ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage41LightA, Stage41LightB, nullptr);
    if (!Stage41LightTask)
        if (Task* task = TaskCreateWithWork(1, "CalcLightForPlayer", Stage41CalcLightForPlayer, TaskWithWork)) {
            task->destructor = Stage41LightGone;
            Stage41LightTask = task;
        }
    LightFileLoad("stg41_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(GorrackMusic);
    PathManagerInit(Stage41NoPaths);
    // The task is created with an empty display function; its real work, the ambience, is attached
    // as exec afterwards.
    if (Task* bg = StageBackgroundCreate(EmptyFunc)) bg->exec = Stage41BgExec;
    StageFallDeathStart(Stage41Zones);
    // Each hook installed from here on has a matching removal in Stage41End with the same
    // function; add or drop them in pairs.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.flash, &FlashManagerCreateEx);
    StageObjectHooksInstall();
    SkullHookInstall();
    StageFogFileStartOff("stg41_fog.bin");
    EfObjLightCreate();
    CurrentHintTable = Stage41HintTable.data();
    // A start without an end between (a restart) must not lose the last file.
    StageHuntHintsEnd(&Stage41HuntHints);
    StageHuntHintsStart(41, &Stage41HuntHints);
    GemSetNumber = Stage41GemSet;
    StageHintsStart(41, true);
    // Copied by value, so the changes below stay out of stage 16's own options.
    StageFrameOptions smoke = *StageFrameOptionsOf(16);
    smoke.smoke = true;
    smoke.smokeSecondPlayer = true;
    smoke.brokenDownSmoke = false;
    StageSmokeStart(smoke);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_gr.mlt", &Stage41SeTable);
    // Last: no block map is loaded; the clip task keeps the masks.
    StageBlockMapFlagSet();
}

void Stage41End() {
    StageHintsEnd();
    StageHuntHintsEnd(&Stage41HuntHints);
    GemSetNumber = -1;
    CurrentHintTable = nullptr;
    EfObjLightFree();
    StageFogEnd();
    StageFogStateAtStart(StageFogAtStart::Off);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookRemove(StageHooks.flash, &FlashManagerCreateEx);
    StageObjectHooksRemove();
    SkullHookRemove();
    // The tasks go before the textures and the land: the shaft's display binds a background list,
    // and a surviving clip task would overwrite the masks set at the end.
    StageTaskFreeHeld(&Stage41ClipTask);
    StageTaskFreeHeld(&Stage41LightTask);
    StageTaskFreeHeld(&Stage41ShaftTask);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage41ObjArchives, ObjectTexGroups(), Stage41BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlocks.present = 0;
    // Sets all 32 bits for both players, so no mask of this stage is carried into what follows.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
}
