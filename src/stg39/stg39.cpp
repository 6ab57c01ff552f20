// Stage 39's module: the record, its object list on stage 17's kinds, the
// start and end in the stage's own order of the shared steps, and the sky.
#include "src/stg39/Stage39.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/stg17_Dorvick/Stage17.h"
#include "src/texture/TexArchive.h"

namespace {
// The record still needs something to call, but there is no work here: the sky and the choice of
// land blocks hang on the background task that Stage39Start creates.
std::int32_t Stage39Exec() { return 0; }
} // namespace

// The name is spelled out as eight characters padded with spaces rather than as a string, so it
// must not be read as zero-terminated text.
ModuleRecord Stage39Record = {{'S', 'T', 'G', '3', '9', ' ', ' ', ' '}, 0, Stage39Start, Stage39End, Stage39Exec};

const StageMusicRule Stage39MusicRule = {Stage39Music, 0, 0, 74};

namespace {

// Each set adds one block to the set before it: W6 adds the extra work, W14 the aux work and W15
// the velocity work, which only the HAMMER3 row asks for.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr std::uint8_t W15 = W14 | TaskWithVelocityWork;

// The array has a fixed size of 51. A surplus row fails to compile, but a dropped one leaves a
// zeroed row at the end, with a null function and name, so change Stage39ObjectRows together with
// the rows.
constexpr ObjectListRow Stage39Rows[Stage39ObjectRows] = {
    {W2, 2, 0x0000, 0.0f, Ring, "RING"},
    {W2, 2, 0x0000, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0000, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP"},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0000, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0000, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0000, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, ObjectBalloonGenerator, "ITEMBOXBAL GEN"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD "},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W14, 2, 0x0001, 1000000.0f, HAMMER17, "HAMMER"},
    {W15, 2, 0x0001, 1000000.0f, HAMMER3, "HAMMER3"},
    {W2, 2, 0x0001, 1000000.0f, CARKAZ17, "CARKAZ"},
    {W2, 2, 0x0002, 0.0f, SCOL, "SCOL"},
    {W6, 2, 0x0001, 1000000.0f, SLANE, "SLANE"},
    {W6, 2, 0x0001, 1000000.0f, SLANE2, "SLANE2"},
    {W2, 2, 0x0001, 640000.0f, BUFFER, "BUFFER"},
    {W2, 2, 0x0001, 640000.0f, ROBJ, "ROBJ"},
    {W2, 2, 0x0001, 640000.0f, FUN, "FUN"},
    {W2, 2, 0x0001, 640000.0f, PANEL, "PANEL"},
    {W2, 2, 0x0001, 640000.0f, SB_S, "SB_S"},
    {W2, 2, 0x0001, 640000.0f, SB_L, "SB_L"},
    {W2, 2, 0x0001, 810000.0f, POLEOBJ, "POLEOBJ"},
    {W2, 2, 0x0001, 640000.0f, RLIGHT, "RLIGHT"},
    {W2, 2, 0x0001, 640000.0f, GLIGHT, "GLIGHT"},
    {W2, 2, 0x0001, 810000.0f, GLIGHT2, "GLIGHT2"},
};

// The objects keep stage 17's texture list, here filled from stage 39's own
// archive; the sky is stage 17's on its archive.
TexArchivePair Stage39ObjArchives[] = {{"objtex_stg39", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Row 3 of the object archives has no name because there is no file to load for it; Stage39Start
// puts the land's list there. Row 4 must stay null to end the table. An archive added in front of
// row 3 moves this index.
constexpr int Stage39LandArchive = 3;
// The list is null here because the sky's list is only known through a function; Stage39Start
// fills it in before the load.
TexArchivePair Stage39BgArchives[] = {{"bgtex17", nullptr}, {nullptr, nullptr}};

// Bank 5 rows 0-12, bank 6 rows 0-3.
const SeDescriptor Stage39SeRows[17] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0}, {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0},
    {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},  {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0}, {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
    {5, 12, 0, 0, 0}, {6, 0, 0, 0, 0},  {6, 1, 0, 0, 0},  {6, 2, 0, 0, 0}, {6, 3, 0, 0, 0}};

// Builds the zone's box on the first call and returns the same node afterwards. Both objects are
// function statics, so they are ready even though Stage39Zones calls this during static
// initialisation, and the returned pointer stays good for the whole run.
KwObject* Stage39Zone() {
    static LandBoxModel zone;
    static bool built = false;
    if (!built) {
        built = true;
        // The box is flat, with y 0 on both sides, and the node's position lowers it to y -200.
        // The last value is its bounding radius: a corner lies 2500 x 1.41421 = 3535.53 from the
        // centre, so 3535.6 just encloses it.
        zone.Build(-2500.0f, 0.0f, -2500.0f, 2500.0f, 0.0f, 2500.0f, 3535.6f);
        zone.node.flags = 0x16u;
        zone.node.position = {0.0f, Stage39FallZoneHeight, 0.0f};
    }
    return &zone.node;
}

// Without a screen hook installed, everything counts as the first screen.
int Stage39Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

} // namespace

const ObjectList Stage39ObjectList = {Stage39ObjectRows, Stage39Rows};
// The count is written by hand and has to match the size of Stage39SeRows.
const SeTable Stage39SeTable = {17, Stage39SeRows};
// The row with a null node ends the table.
const KillZoneRow Stage39Zones[2] = {{0x3FFFFu, Stage39Zone()}, {0, nullptr}};

void Stage39Register() { ModuleRegister("stg39", &Stage39Record, Stage39Select); }

void Stage39Select() { ModuleRecordSet(&Stage39Record); }

// Each result sets three neighbouring bits, and bit 3 is in all of them. The z test comes first
// and overrides x: a camera at (150, 99) gives 0xE (bits 1 to 3), at (150, 100) it gives 0x38
// (bits 3 to 5), and at (99, 100) 0x1C (bits 2 to 4).
std::uint32_t Stage39BlockMask(float x, float z) {
    if (z < 100.0f) return 0xEu;
    return x < 100.0f ? 0x1Cu : 0x38u;
}

void Stage39SkyDisplay(Task*) {
    const int screen = Stage39Screen();
    // Bit 0 hides the first screen's background and bit 1 that of any other screen. Leaving here
    // also skips the block choice below, so LandBlockMask[0] keeps its last value while the first
    // screen is hidden.
    if (DisplayHide & (screen == 0 ? 1 : 2)) return;
    // A screen number outside the camera table falls back to camera 0 instead of reading past the
    // array.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    // Fog would tint the dome by its distance, so it is off for this draw. It is then set to on
    // rather than put back to its former state.
    kwSetFogEnable(0);
    kwPushMatrixStack();
    // Moving the dome with the eye keeps it from ever coming nearer. With the eye at y 100 its
    // origin sits at y 986.525.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y + Stage39SkyLift, eye.z);
    kwSetTextureList(DorvickSkyTexList());
    kwDrawGcObject(DorvickSky());
    kwPopMatrixStack();
    kwSetFogEnable(1);
    if (screen == 0 && camera) LandBlockMask[0] = Stage39BlockMask(eye.x, eye.z);
}

// Brings the stage up in dependency order: the texture lists are filled in before they are loaded,
// and stage 17's models are bound before the placement starts creating objects that read them.
// What is installed here has its counterpart in Stage39End.
void Stage39Start() {
    StageMusicTaskCreate(&Stage39MusicRule);
    StageBackgroundCreate(Stage39SkyDisplay);
    StageLandStartUnlit(39, 128);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx39"));
    // A missing list is only reported. Row 3 then stays entirely null and ends the archive table
    // early.
    if (!land) RuntimeDiagnostic("Stage 39: the data library holds no \"texlist_landtx39\".\n");
    // These slots are written on every start, before StageTexturesLoad reads the tables.
    Stage39ObjArchives[0].list = static_cast<TexList*>(DorvickObjectTexList());
    Stage39ObjArchives[Stage39LandArchive].list = land;
    Stage39BgArchives[0].list = static_cast<TexList*>(DorvickSkyTexList());
    StageTexturesLoad(Stage39ObjArchives, ObjectTexGroups(), Stage39BgArchives, nullptr);
    // Stage 17's kinds read their models and looks from here.
    DorvickModelsBind();
    StagePlacementStart(&Stage39ObjectList, "set0039_s.bin", "set0039_u.bin", 1024);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsSelectorStart("stg39_light.bin");
    StageFallDeathStart(Stage39Zones);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    FogtaskManCreate("stg39_fog.bin", &StageFogRecord);
    kwSetFogEnable(0);
    StageModuleHooksFill();
    BrokenDownSmokeCreate(0);
    // The first player's smoke is created without a test; the second needs his task to exist
    // already.
    if (PlayerTasks[1]) BrokenDownSmokeCreate(1);
    StageSoundBankLoad("se_ac_dv.mlt", &Stage39SeTable);
}

// The three hooks installed at the start are removed with the same functions, so no later stage
// calls them through this one.
void Stage39End() {
    StageHintsEnd();
    FogtaskManFree();
    kwSetFogEnable(0);
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same tables as the load. Row 3 still points at the land's list, and the land is
    // ended only afterwards.
    StageTexturesRelease(Stage39ObjArchives, ObjectTexGroups(), Stage39BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    // Stage 17's lane code shares this pointer, so it is cleared once the placed objects have
    // ended.
    ShakeLaneLookSet = nullptr;
}
