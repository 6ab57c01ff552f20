/*
 * Builds a race out of stage 10's assets: the object table is copied and altered once, during
 * static initialisation, and the textures, fog and motions are reached through stage 10's
 * functions and globals. The start makes the background task, then the land, textures, placement,
 * lights, rails, hooks and fog. On each update the background's exec reads the state of stage 10's
 * missile and leaves the result in its own subMode and in FenquayWaveCap; the sky's display reads
 * that subMode to decide whether to draw. The end also zeroes the stage 10 globals that the
 * background has been using.
 */
#include "src/stg57/Stage57.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg10_Fenquay/Stage10.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

#include <cstring>

namespace {
// The start loads the fog files but creates no fog manager; that is left to this call, which is
// why the record's last slot is filled.
std::int32_t Stage57Frame() {
    FogtaskKeepAlive();
    return 0;
}
} // namespace

ModuleRecord Stage57Record = {{'S', 'T', 'G', '5', '7', ' ', ' ', ' '}, 0, Stage57Start, Stage57End, Stage57Frame};

const StageMusicRule Stage57MusicRule = {Stage57Music, 0, 0, 0, 0, 185};

namespace {

// Stage 10's rows with this stage's clip flags and distances; the small
// animals and the path enemy only check their range.
struct RowChange {
    // Compared as exact text, so case and spaces count.
    const char* name;
    std::uint16_t clip;
    // A squared distance, copied to spawnDistSq: 490000 stands for 700 units, 1000000 for 1000.
    float distance;
    // Swaps the row's init routine but keeps the row, so the rows after it keep their numbers.
    bool rangeOnly;
};
// A row whose name is not listed here keeps stage 10's values, and a name that matches no row has
// no effect and gives no warning.
constexpr RowChange Stage57Changes[] = {
    {"MINIMAL", 0x0000, 0.0f, true},          {"E PATH", 0x0005, 1000000.0f, true},
    {"GRBDAI", 0x0001, 1000000.0f, false},    {"FQMISSILE", 0x0001, 1000000.0f, false},
    {"MSBRILONG", 0x0001, 490000.0f, false},  {"MSBRISHORT", 0x0001, 250000.0f, false},
    {"MSBRIMINI", 0x0001, 360000.0f, false},  {"MSBRISLOPE", 0x0001, 360000.0f, false},
    {"COVER", 0x0001, 640000.0f, false},      {"RADER", 0x0001, 2250000.0f, false},
    {"CBRI", 0x0001, 1000000.0f, false},      {"DAMMY", 0x0001, 2250000.0f, false},
    {"BOAB", 0x0001, 1000000.0f, false},      {"STOPPER", 0x0001, 360000.0f, false},
    {"KAMOME", 0x0001, 810000.0f, false},     {"FQCONT_F", 0x0001, 490000.0f, false},
    {"SIGNAL_F", 0x0001, 490000.0f, false},   {"FQCONT0_F", 0x0001, 490000.0f, false},
    {"ISLAND", 0x0001, 4000000.0f, false},    {"TANK", 0x0001, 490000.0f, false},
    {"PLIMB THE CAT", 0x0004, 490000.0f, false}, {"BOARD", 0x0001, 640000.0f, false},
    {"G LIGHT SW", 0x0001, 1000000.0f, false},
};

// The constructor reads Stage10ObjectList during static initialisation, so that list must already
// hold its values by then.
struct Stage57Rows {
    ObjectListRow rows[Stage57ObjectRows];
    Stage57Rows() : rows{} {
        // Both bounds matter. If stage 10's list had 90 rows, rows 90 to 92 would stay zeroed
        // while the list's count stayed 93; rows past 93 would be dropped.
        for (int i = 0; i < Stage57ObjectRows && i < static_cast<int>(Stage10ObjectList.count); ++i) {
            // The changes go into a copy, so stage 10's own table is left as it is for its own
            // stage.
            ObjectListRow r = Stage10ObjectList.rows[i];
            for (const RowChange& c : Stage57Changes)
                if (r.name && std::strcmp(r.name, c.name) == 0) {
                    r.clipFlags = c.clip;
                    r.spawnDistSq = c.distance;
                    if (c.rangeOnly) r.init = RangeCheckOnlyObject;
                }
            rows[i] = r;
        }
    }
};
const Stage57Rows Stage57RowData;

TexArchivePair Stage57ObjArchives[] = {{"objtex_stg10", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the row that has no archive name, just a list stored at the start. If the lookup fails,
// the row stays all null and looks the same as the end mark after it. Adding an archive above it
// means changing this number.
constexpr int Stage57LandArchive = 3;
TexArchivePair Stage57BgArchives[] = {{"bgtex10", nullptr}, {nullptr, nullptr}};
TexList* Stage57BgGroup[] = {nullptr, nullptr, nullptr};
TexList* const* Stage57BgGroups[] = {Stage57BgGroup, nullptr};

constexpr LightEntry Stage57LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage57LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The row count is passed again by hand to LandBlockMapLoad, so both must change together.
constexpr LandColourRow Stage57BlockColours[14] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFF00FFFFu, 0x182u}, {0xFFFF0000u, 0x106u}, {0xFF0000FFu, 0x304u},
    {0xFFFF00FFu, 0x20Cu},      {0xFFFFFF00u, 0x8u},   {0xFF00FF00u, 0x18u},  {0xFFFF7D00u, 0x10u},
    {0xFFFF7DFFu, 0x30u},       {0xFF7D007Du, 0x20u},  {0xFF7D0000u, 0x60u},  {0xFF007D00u, 0x40u},
    {0xFFFFFFFFu, 0xC0u},       {0xFF00007Du, 0x80u}};
constexpr KwVector Stage57BlockOrigin = {-254.0f, 0.0f, 720.8096f};
constexpr KwVector Stage57BlockCell = {22.17742f, 0.0f, 22.267206f};


PathData* Stage57NoPaths[1] = {nullptr};

constexpr float Stage57SeaHeight = -0.1f;
constexpr float Stage57SheetHeight = -0.6f;
// Added to the sheet height when drawing: -0.6 - 329.0582 puts the sheet's matrix at y =
// -329.6582.
constexpr float Stage57SheetOffset = -329.0582f;

// DisplayHide is read as bits: 1 hides screen 0, 2 hides screen 1 and 3 hides both.
bool Stage57Skipped(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }

int Stage57Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// A screen number out of range falls back to camera 0, and a missing camera gives the world's
// origin, so callers need no check.
KwVector Stage57CameraAt(int screen) {
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

// The flag is stored in either case, but the renderer is refreshed just when the settings are not
// locked.
void Stage57FogEnable(std::uint8_t on) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = static_cast<std::int8_t>(on);
    if (!fog.lock) kwRefreshFog();
}

} // namespace

const ObjectList Stage57ObjectList = {Stage57ObjectRows, Stage57RowData.rows};

int Stage57PathsControlled(PathData** paths) {
    // The library holds no code: the first four rails take the near-point
    // control, the four short ones the fast one.
    int n = 0;
    // A null list ends the loop at once and returns 0, so the start can call this before it swaps
    // in the empty list. The count goes up after the body, so index 3 is the last rail with the
    // near-point control.
    for (PathData** p = paths; p && *p; ++p, ++n) (*p)->control = n < 4 ? PathCtrlNearPoint : PathCtrlNearPointFast;
    return n;
}

void Stage57Select() { ModuleRecordSet(&Stage57Record); }

void Stage57Register() { ModuleRegister("stg57", &Stage57Record, Stage57Select); }

// Follows the missile's mode. Absent or waiting means no flags and a wave cap of 0; launched gives
// a cap of 800 and a request to freeze; rising for more than 240 counts gives a cap of 2000 and
// the flag that hides the sky.
void Fenquay2PBgExec(Task* task) {
    FenquayRippleMove(0.0f, 0.0f);
    TaskWork* w = task->work;
    const TaskWork* missile = FenquayMissile ? FenquayMissile->work : nullptr;
    if (missile && missile->mode != FqWaiting) {
        FenquayWaveCap = 800.0f;
        // Asked for just when neither flag is up, so a freeze already asked for or in force is not
        // requested again.
        if (!(w->subMode & (FqBgFrozen | FqBgFreezeAsked))) w->subMode |= FqBgFreezeAsked;
        if ((missile->mode == FqRising || missile->mode == FqFreeRise) && missile->timer > 240) {
            // Clearing both freeze flags lets the check above raise the request again on the next
            // update, but this line clears it in the same pass, so the sky sees a steady state.
            // The above-clouds flag itself stays up until the missile is waiting or gone.
            w->subMode = static_cast<std::uint8_t>((w->subMode & ~(FqBgFrozen | FqBgFreezeAsked)) | FqBgAboveClouds);
            FenquayWaveCap = 2000.0f;
        }
    } else {
        w->subMode = 0;
        FenquayWaveCap = 0.0f;
    }
    // Stage 10's track is named until the battle track replaces it.
    if (ClockFrameCount < 57) BgmSetName(FenquayMusic1);
}

void Fenquay2PBgDisplay(Task* task) {
    const int screen = Stage57Screen();
    // Returning here also skips the fog changes below, so a hidden sky leaves the current fog
    // settings as they were.
    if (Stage57Skipped(screen) || (task->work->subMode & FqBgAboveClouds)) return;
    const KwVector eye = Stage57CameraAt(screen);
    Stage57FogEnable(0);
    kwPushMatrixStack();
    // Follows the camera in x and z but keeps a fixed height, so a player cannot run up to the
    // sea's edge yet still sees the height change.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, Stage57SeaHeight, eye.z);
    kwSetTextureList(FenquayBgTexList());
    kwResetChunkDrawState();
    kwWalkObjectTree(FenquaySeaTree(), kwDrawChunkModel);
    kwPopMatrixStack();
    // Selects a single fog with nothing to blend towards, before fog is switched back on for what
    // is drawn next.
    FogCurrent.a = &FenquayFogNormal;
    FogCurrent.b = nullptr;
    FogCurrent.blend = 0.0f;
    Stage57FogEnable(1);
}

void Fenquay2PBgDisplaySorted(Task*) {
    const int screen = Stage57Screen();
    // The above-clouds flag is not tested here, so the sheet is still drawn when the sky is
    // hidden.
    if (Stage57Skipped(screen)) return;
    const KwVector eye = Stage57CameraAt(screen);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, Stage57SheetHeight + Stage57SheetOffset, eye.z);
    FenquaySeaSheetDraw();
    kwPopMatrixStack();
}

void Stage57Start() {
    StageMusicTaskCreate(&Stage57MusicRule);
    // If the task cannot be made, the stage goes on without the wake's ageing, the sky, the sea
    // sheet and the footstep child.
    if (Task* bg = StageBackgroundCreate(Fenquay2PBgDisplay)) {
        bg->exec = Fenquay2PBgExec;
        bg->displaySorted = Fenquay2PBgDisplaySorted;
        StageFootstepChildCreate(bg, 0, 4, 3);
    }
    if (LandTable* table = LandTableLookup(57)) {
        LandPointLighting = 1;
        LandManagerInit(table);
    } else {
        RuntimeDiagnostic("Stage 57: the data library holds no land table; the stage runs without land.\n");
    }
    EpTaskCreate(128, nullptr);
    LandBlockMapLoad("FENQUAY_2P.BMP", Stage57BlockColours, 14, &Stage57BlockOrigin, &Stage57BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx57"));
    if (!land) RuntimeDiagnostic("Stage 57: the data library holds no \"texlist_landtx57\".\n");
    Stage57ObjArchives[0].list = static_cast<TexList*>(FenquayObjTexList());
    Stage57ObjArchives[Stage57LandArchive].list = land;
    Stage57BgArchives[0].list = static_cast<TexList*>(FenquayBgTexList());
    Stage57BgGroup[0] = static_cast<TexList*>(FenquaySeaTexList());
    StageTexturesLoad(Stage57ObjArchives, ObjectTexGroups(), Stage57BgArchives, Stage57BgGroups);
    StagePlacementStart(&Stage57ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage57LightA, Stage57LightB, "stg10_light.bin");
    PathData** paths = DataDllLookupPathList("pathList0057");
    if (!paths) RuntimeDiagnostic("Stage 57: the data library holds no \"pathList0057\"; the stage runs without rails.\n");
    // Writes the controls into the library's own path data, so it must come before the path
    // manager is given the list.
    Stage57PathsControlled(paths);
    PathManagerInit(paths ? paths : Stage57NoPaths);
    // Stage 10's sea zone under the harbour (every character, the zone flag).
    StageFallDeathStart(Stage10Zones);
    FenquayMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    // The fog manager comes with the first update (the per-frame function).
    FogFileLoad("stg10_fog.bin", &FenquayFogNormal);
    // Both files land in stage 10's fog globals; the sky's display points the current fog at the
    // first of them.
    FogFileLoad("stg10_fogB.bin", &FenquayFogB);
    StageFogStateAtStart(StageFogAtStart::Off);
    StageHintsStart(10, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_fq.mlt", &Stage10SeTable);
}

void Stage57End() {
    StageHintsEnd();
    StageFogEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageParticleCoreEnd();
    StageTexturesRelease(Stage57ObjArchives, ObjectTexGroups(), Stage57BgArchives, Stage57BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    FenquayMotionsUnregister();
    // These two are shared with stage 10, so they are zeroed to keep this race's wake and waves
    // out of the next stage that uses the sea.
    FenquayRippleCount = 0;
    FenquayWaveCap = 0.0f;
}
