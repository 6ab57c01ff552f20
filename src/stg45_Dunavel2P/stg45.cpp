// Stage 45's module: the record, the 45-row object list (the common objects
// without clip flags, stage 21's props and its turning platform), the start
// and end in the order of the stage frame, and the arena's background.
#include "src/stg45_Dunavel2P/Stage45.h"

#include "graphics/kw/KwChangedModels.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Kwutil/KwScreen.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg21_Dunavel/Stage21.h"
#include "src/texture/TexArchive.h"

#include <cstdio>
#include <vector>

// The name field is exactly eight characters padded with spaces and has no terminating zero, so it
// must not be read as an ordinary C string.
ModuleRecord Stage45Record = {{'S', 'T', 'G', '4', '5', ' ', ' ', ' '}, 0, Stage45Start, Stage45End, nullptr};

const StageMusicRule Stage45MusicRule = {"btl_dn.adx", 0, 0, 2};

namespace {

// W, WE and WEA name the work blocks a row's task is made with, so a row's value has to cover the
// blocks its routine uses. ASHIBA is the only row that takes all three.
constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The ring and item-box rows carry no clip flags here.
constexpr ObjectListRow Stage45Rows[Stage45ObjectRows] = {
    {W, 2, 0x0, 0.0f, Ring, "RING"},
    {W, 2, 0x0, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x0, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0, 0.0f, SpringExec, "SPRA"},
    {W, 2, 0x0, 0.0f, SpringBExec, "SPRB"},
    {W, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {WE, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP"},
    {W, 2, 0x0, 0.0f, DashPanelExec, "KASOKU"},
    {W, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH"},
    {W, 2, 0x0, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W, 2, 0x0, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W, 2, 0x0, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0, 0.0f, ObjectBalloonGenerator, "ITEMBOXBAL GEN"},
    {W, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0x0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {WE, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {WE, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {WE, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W, 2, 0x0, 0.0f, MODMOD, "MODMOD"},
    {W, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x1, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W, 2, 0x2, 0.0f, LensFlareInit, "EFLENSF0"},
    {W, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0x0, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x10, 0.0f, Ring, "RING"},
    {WE, 2, 0x1, 1000000.0f, ObjectDnKaiten, "KAITEN"},
    {W, 2, 0x1, 360000.0f, ObjectDnFence, "FENCE"},
    {WEA, 2, 0x1, 360000.0f, ObjectDnAshiba, "ASHIBA"},
    {W, 2, 0x1, 25000000.0f, ObjectDnChimney, "CHIMNEY"},
    {W, 2, 0x0, 0.0f, ObjectDnTsubo, "TSUBO"},
    {W, 2, 0x1, 9000000.0f, ObjectDnPillar2, "PILLAR2"},
    {W, 2, 0x1, 9000000.0f, ObjectDnPillar3, "PILLAR3"},
    {W, 2, 0x1, 9000000.0f, ObjectDnPillar4, "PILLAR4"},
    {W, 2, 0x1, 1000000.0f, ObjectDnFire4, "FIRE4"},
    // The torch is stage 21's invisible flickering torch light.
    {W, 2, 0x0, 0.0f, ObjectDnRusmatsu, "TAIMATSU"},
};

// The arena's archive: the flowing sand's 32 frames, the sky's five stars
// and the moon, in one list.
constexpr int SandFrames = 32, SkyTextures = 5;
// The texture entries keep pointers into this array, so it has to live as long as they do. The
// longest name, "dz_dn_ryuusa_0032", takes 18 of the 20 bytes with its terminator.
char ArenaNames[SandFrames + SkyTextures + 1][20];
TexListEntry ArenaEntries[SandFrames + SkyTextures + 1] = {};
// One list of 38 entries serves for loading, while the three lists below are windows on the same
// array: 0 to 31 sand, 32 to 36 sky, 37 moon. Texture numbers in the models count from the start
// of their own window, so the sky's panels use 0 to 4 and the moon uses 0.
TexList ArenaList = {{ArenaEntries, SandFrames + SkyTextures + 1}};
KwTexList SandList = {ArenaEntries, SandFrames};
KwTexList SkyList = {ArenaEntries + SandFrames, SkyTextures};
KwTexList MoonList = {ArenaEntries + SandFrames + SkyTextures, 1};

// Stage45Start fills the lists of rows 3 and 4 by index, so moving a row means changing those
// indexes too.
TexArchivePair Stage45Archives[] = {{"objtex_stg45", &ArenaList},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"stg21_fire", nullptr},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
constexpr int Stage45LandArchive = 4;

// One zone for every character and the robots (bit 24); its model is stage
// data the sample does not carry (the arena's floor catches every fall).
KillZoneRow Stage45Zones[2] = {{0x103FFFFu, nullptr}, {0, nullptr}};

// The two motions (33 nodes) come with the stage's files.
StageMotionRow Stage45Motions[3] = {{138, 33, nullptr}, {189, 33, nullptr}, {-1, 0, nullptr}};

// Sheet 5 cues 0 to 7, then sheet 6 cue 0 in voice class 2.
const SeDescriptor Stage45SeRows[9] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0}, {5, 4, 0, 0, 0},
                                       {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0}, {6, 0, 0, 2, 0}};
// The count has to match the length of Stage45SeRows.
const SeTable Stage45SeTable = {9, Stage45SeRows};

// Program data: the sand sheet over the arena, the sky dome's five panels
// and the moon's disc.
struct ArenaModels {
    CnkTexQuadModel sand, sky, moon;
    bool built = false;
    // Runs once. A second pass would put every texture entry back to a bare name with zero and
    // null, undoing whatever loading had stored there.
    void Build() {
        if (built) return;
        built = true;
        // File numbers start at 1 while entries start at 0, so texture number 0 is
        // "dz_dn_ryuusa_0001" and 31 is "dz_dn_ryuusa_0032".
        for (int i = 0; i < SandFrames; ++i) {
            std::snprintf(ArenaNames[i], sizeof ArenaNames[i], "dz_dn_ryuusa_%04d", i + 1);
            ArenaEntries[i] = {ArenaNames[i], 0, nullptr};
        }
        for (int i = 0; i < SkyTextures; ++i) {
            std::snprintf(ArenaNames[SandFrames + i], sizeof ArenaNames[0], "kd_dn_hosi%d", i + 1);
            ArenaEntries[SandFrames + i] = {ArenaNames[SandFrames + i], 0, nullptr};
        }
        std::snprintf(ArenaNames[SandFrames + SkyTextures], sizeof ArenaNames[0], "kd_dn_tuki1");
        ArenaEntries[SandFrames + SkyTextures] = {ArenaNames[SandFrames + SkyTextures], 0, nullptr};
        // The sheet runs from -1500 to 1500 in x and z. Its farthest corner is about 2121 from the
        // centre, so the radius of 2200 encloses it; enlarging the sheet means raising the radius
        // as well.
        sand.Build({{{-1500.0f, 0.0f, -1500.0f}, {3000.0f, 0, 0}, {0, 0, 3000.0f}, 8, 0}}, {0, 0, 0}, 2200.0f);
        std::vector<CnkTexQuadModel::Quad> panels;
        const float r = 20000.0f, top = 9000.0f;
        // Each panel is a corner and two edges. The corners and edge directions are chosen so that
        // the cross product of the two edges points into the box for the ceiling and all four
        // walls; swapping an edge's direction would turn that panel outward.
        panels.push_back({{-r, top, -r}, {2 * r, 0, 0}, {0, 0, 2 * r}, 4, 0});
        panels.push_back({{-r, -2000.0f, -r}, {2 * r, 0, 0}, {0, top + 2000.0f, 0}, 4, 1});
        panels.push_back({{r, -2000.0f, r}, {-2 * r, 0, 0}, {0, top + 2000.0f, 0}, 4, 2});
        panels.push_back({{-r, -2000.0f, r}, {0, 0, -2 * r}, {0, top + 2000.0f, 0}, 4, 3});
        panels.push_back({{r, -2000.0f, -r}, {0, 0, 2 * r}, {0, top + 2000.0f, 0}, 4, 4});
        // The upper corners lie at (20000, 9000, 20000), about 29700 from the centre, just inside
        // this radius.
        sky.Build(panels, {0, 0, 0}, 30000.0f);
        moon.Build({{{-600.0f, -600.0f, 0.0f}, {1200.0f, 0, 0}, {0, 1200.0f, 0}, 1, 0}}, {0, 0, 0}, 850.0f);
    }
};
// The models are built on the first call and shared by the stage start and the display. The start
// makes that call before loading textures, because the loader's list has no names until then.
ArenaModels& Models() {
    static ArenaModels models;
    models.Build();
    return models;
}

// The sand creeps one way: its u coordinates move one texture unit a step
// (wrapping every 256 steps).
void SandScroll(CnkTexQuadModel& sand, std::uint32_t time) {
    // Only the low 8 bits count: time 255 gives 255 and time 256 gives 0 again.
    const auto shift = static_cast<std::uint16_t>(time & 0xFFu);
    // The 8 is the repeat count given to the sand's quad in Build; the two must change together.
    const std::uint16_t span = static_cast<std::uint16_t>(255 * 8);
    for (std::uint16_t first : sand.uvWords) {
        // Four vertices of (index, u, v): u at first, first + 3, ...
        const std::uint16_t base[4] = {0, 0, span, span};
        // The coordinates are written afresh from the base values, not added to what is there, so
        // drawing twice in a frame for two screens does not double the speed. With a shift of 5
        // the four u values become 5, 5, 2045 and 2045; v is left alone.
        for (int i = 0; i < 4; ++i) sand.polygons[first + 3 * i] = static_cast<std::uint16_t>(base[i] + shift);
    }
}

} // namespace

const ObjectList Stage45ObjectList = {Stage45ObjectRows, Stage45Rows};

void Stage45Select() { ModuleRecordSet(&Stage45Record); }

void Stage45Register() { ModuleRegister("stg45", &Stage45Record, Stage45Select); }

void StageMotionsRegister45() { StageMotionsRegister(Stage45Motions); }

void StageMotionsRelease45() { StageMotionsRelease(Stage45Motions); }

// Frames 0 and 1 give 0, frame 63 gives 31 and frame 64 starts again at 0, so the result always
// fits the 32 entries of SandList.
int Dunavel2PSandTexture(std::uint32_t frame) { return static_cast<int>((frame >> 1) & 0x1Fu); }

// Bits 0 to 13 are replaced as a whole: word 0x4005 at frame 7 becomes 0x4003.
std::uint16_t Dunavel2PSandTextureWord(std::uint16_t word, std::uint32_t frame) {
    return static_cast<std::uint16_t>((word & 0xC000u) | static_cast<unsigned>(Dunavel2PSandTexture(frame)));
}

// Runs for the screen being drawn. The sand goes first, under whatever fog is set; the sky and
// moon follow with fog off, and it is still off on return.
void Dunavel2PBgDisplay(Task*) {
    // The screen-suppression setting: 1 hides screen 0, 2 screen 1, 3 both.
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Leaving before the sand is stepped loses nothing, since its texture and scroll are both
    // worked out from ClockFrameCount and not accumulated.
    if (DisplayHide == 3 || DisplayHide == screen + 1) return;
    ArenaModels& m = Models();
    // A reference into the model's own data, so the assignment below changes what gets drawn.
    std::uint16_t& word = m.sand.polygons[m.sand.textureWord];
    word = Dunavel2PSandTextureWord(word, ClockFrameCount);
    kwEnterChangedModel(&m.sand.model);
    kwSetTextureList(&SandList);
    kwPushMatrixStack();
    // The sheet's vertices lie at y 0; this lifts them by 0.1, and the push and pop keep the lift
    // away from the sky.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.1f, 0.0f);
    // Halving the clock moves the sand one unit every two frames, in step with the texture change,
    // so the scroll repeats after 512 frames.
    SandScroll(m.sand, ClockFrameCount >> 1);
    kwDrawChunkModel(&m.sand.model);
    kwPopMatrixStack();
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    // The changed setting has to be applied before the sky is drawn.
    kwRefreshFog();
    kwSetTextureList(&SkyList);
    kwDrawChunkModel(&m.sky.model);
    // The moon always faces the screen: only its place is taken from the matrix.
    kwPushMatrixStack();
    KwMatrix* mat = kwGetCurrentMatrix();
    // The translation must come first: the next line keeps only m[3], m[7] and m[11], the moon's
    // place after the current matrix, and replaces the rotation with identity. The disc lies in
    // the x-y plane, so it ends up parallel to the screen.
    kwTranslateMatrix(mat, -3500.0f, 4500.0f, -11000.0f);
    *mat = {{1, 0, 0, mat->m[3], 0, 1, 0, mat->m[7], 0, 0, 1, mat->m[11]}};
    kwSetTextureList(&MoonList);
    kwDrawChunkModel(&m.moon.model);
    kwPopMatrixStack();
}

void Stage45Start() {
    // In every mode, demo playback too.
    StageMusicTaskCreate(&Stage45MusicRule);
    StageLandStartAs(45, {3000.0f, 1.0f, false, 0});
    Models();
    Stage45Archives[3].list = DunavelFireTexListEntry();
    Stage45Archives[Stage45LandArchive].list = StageLandTexList(45, "texlist_landtx45");
    // Needs the arena's names from Models and the lists of rows 3 and 4, so it has to stay after
    // those steps.
    StageTexturesLoad(Stage45Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage45ObjectList, "set0045_s.bin", "set0045_u.bin", 1024);
    CameraDataLoad();
    StageParticleCoreStart();
    // Only the light file: no entries copied, no selectors reset.
    LightFileLoad("stg45_light.bin");
    // The background only draws, so its per-frame routine is replaced by an empty one. If no task
    // could be made, the stage starts without a background.
    if (Task* bg = StageBackgroundCreate(Dunavel2PBgDisplay)) bg->exec = EmptyFunc;
    StageFallDeathStart(Stage45Zones);
    StageMotionsRegister45();
    // Each hook installed here is removed in Stage45End with the same function, so the two lists
    // must be kept in step.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    StageFogStateAtStart(StageFogAtStart::Off);
    EfObjLightCreate();
    StageSoundBankLoad("se_ac_dn.mlt", &Stage45SeTable);
    StageModuleHooksFill();
    SmokeCreate(0);
    if (TwoPlayerMode) SmokeCreate(1);
    // The sky's corners are about 29700 out and the moon about 12400, both far beyond the -3000
    // that Stage45End sets.
    kwSetClipDistances(-3.0f, -50000.0f);
    BrokenDownSmokeCreate(0);
    // The second smoke here depends on player 1 having a work block, not on TwoPlayerMode as
    // above.
    if (PlayerTaskWorks[1]) BrokenDownSmokeCreate(1);
}

// Undoes the start, with the same archive table and hook functions. The textures are released
// before the land ends, as row 4 of that table points to a list obtained from the land.
void Stage45End() {
    EfObjLightFree();
    StageFogEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage45Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease45();
    // The clip distances every other stage starts with.
    kwSetClipDistances(-3.0f, -3000.0f);
}
