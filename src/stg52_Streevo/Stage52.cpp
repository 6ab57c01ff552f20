// Stage 52's module: the two-player city race on stage 13's objects.
#include "src/stg52_Streevo/Stage52.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/texture/TexArchive.h"

// Runs a two-player race stage by reusing stage 13's objects, lights and motions with its own
// land, block map, fog and sky. The start links and loads the textures, places a patched copy of
// stage 13's object list and installs the gameplay hooks; the end takes these down with the same
// arrays and function addresses. The background display draws the sky round the current screen's
// camera, and the per-frame step does nothing.
ModuleRecord Stage52Record = {{'S', 'T', 'G', '5', '2', ' ', ' ', ' '}, 0, Stage52Start, Stage52End, Stage52Exec};

const StageMusicRule Stage52MusicRule = {Stage52Music, 0, 1, 35};

namespace {

// Writable copy of stage 13's rows. Stage52ObjectList refills it on each call, and the list below
// points at it, so a later call rewrites what an earlier caller holds.
ObjectListRow Stage52Rows[Stage13ObjectRows];
ObjectList Stage52List = {Stage13ObjectRows, Stage52Rows};

TexArchivePair Stage52ObjArchives[] = {{"objtex_stg13", nullptr},
                                       {"objtex_stg52", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
constexpr int Stage52LandArchive = 4;
TexArchivePair Stage52BgArchives[] = {{"bgtex52", nullptr}, {nullptr, nullptr}};

TexListEntry Stage52SkyEntries[8] = {};
TexList Stage52SkyList = {{Stage52SkyEntries, 8}};
TexListEntry Stage52ObjEntries[16] = {};
TexList Stage52ObjList = {{Stage52ObjEntries, 16}};

constexpr LightEntry Stage52LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage52LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// No fall zone catches anybody here.
KillZoneRow Stage52Zones[1] = {{0, nullptr}};
// An empty path list.
PathData* Stage52Paths[1] = {nullptr};

// Built on the first call and kept. Stage52BgDisplay moves the matrix to the eye before drawing,
// so the node's -732 is an offset from the camera and not a world height.
LorneckPiece& Stage52Sky() {
    static LorneckPiece sky;
    static bool built = false;
    if (!built) {
        built = true;
        sky.Build(-4000.0f, 900.0f, -4000.0f, 4000.0f, 920.0f, 4000.0f, 0x7098D8FFu);
        sky.node.position = {0.0f, -732.0f, 0.0f};
    }
    return sky;
}

int Stage52Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

} // namespace

const ObjectList& Stage52ObjectList() {
    // Copies the rows before patching, which leaves stage 13's own list unchanged.
    for (int i = 0; i < Stage13ObjectRows; ++i) Stage52Rows[i] = Stage13ObjectList.rows[i];
    Stage52Rows[Stage52SliderRow].clipFlags = 0x1;
    // The distance is stored squared: 640000 is 800 times 800.
    Stage52Rows[Stage52SliderRow].spawnDistSq = 640000.0f;
    // Assigned and not or-ed, so other flag bits copied from stage 13 are dropped.
    Stage52Rows[Stage52CatRow].clipFlags = 0x4;
    Stage52Rows[Stage52CatRow].spawnDistSq = 1000000.0f;
    return Stage52List;
}

void Stage52Register() { ModuleRegister("stg52", &Stage52Record, Stage52Select); }

void Stage52Select() { ModuleRecordSet(&Stage52Record); }

std::int32_t Stage52Exec() { return 0; }

void Stage52Start() {
    // Demo playback gets no cue task; its music comes from the fade-in call further down.
    if (!DemoMode) StageMusicTaskCreate(&Stage52MusicRule);
    // The draw distance comes from the land table. Without a table the land start is skipped and
    // the rest of the stage still comes up.
    if (LandTable* table = LandTableLookup(52))
        StageLandStartAs(52, {table->drawDistance, 1.0f, true, Stage13QueueCapacity});
    else
        RuntimeDiagnostic("Stage 52: the data library holds no land table; the stage runs without land.\n");
    LandBlockMapLoad("short2p_lorneck.BMP", Stage52BlockColours, Stage52BlockRows, &Stage52BlockOrigin,
                     &Stage52BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx52"));
    if (!land) RuntimeDiagnostic("Stage 52: the data library holds no \"texlist_landtx52\".\n");
    Stage52ObjArchives[0].list = static_cast<TexList*>(LorneckObjectTexList());
    Stage52ObjArchives[1].list = &Stage52ObjList;
    Stage52ObjArchives[Stage52LandArchive].list = land;
    Stage52BgArchives[0].list = &Stage52SkyList;
    // Runs after the four lists are linked, since the arrays begin with null in those rows.
    StageTexturesLoad(Stage52ObjArchives, ObjectTexGroups(), Stage52BgArchives, nullptr);
    CarKindRowsBind();
    DecoKindTablesBind();
    StagePlacementStart(&Stage52ObjectList(), nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage52LightA, Stage52LightB, "stg13_light.bin");
    // The start plays music only in demo playback.
    StageMusicFadeInStart(nullptr, nullptr, Stage13DemoShortForm);
    PathManagerInit(Stage52Paths);
    StageBackgroundCreate(Stage52BgDisplay);
    StageFallDeathStart(Stage52Zones);
    LorneckMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    FogtaskManCreate("stg52_fog.bin", &StageFogRecord);
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    // A lock holds the fog as it is, so the new settings are not pushed out while it is set.
    if (!fog.lock) kwRefreshFog();
    EfObjLightCreate();
    StageHintsStart(52, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_stv.mlt", &Stage13SeTable);
}

void Stage52End() {
    StageHintsEnd();
    EfObjLightFree();
    FogtaskManFree();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage52ObjArchives, ObjectTexGroups(), Stage52BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    LorneckMotionsUnregister();
}

void Stage52BgDisplay(Task*) {
    const int screen = Stage52Screen();
    // Screen 0 tests bit 1 and any other screen bit 2: with DisplayHide at 2, screen 0 is drawn
    // and screen 1 returns here.
    if (DisplayHide & (screen == 0 ? 1 : 2)) return;
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    kwPushMatrixStack();
    // Moving the sky with the eye keeps it at a constant distance, however far the player goes.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    kwSetTextureList(&Stage52SkyList);
    kwDrawGcObject(&Stage52Sky().node);
    kwPopMatrixStack();
}
