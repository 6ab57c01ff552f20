// Stage 47's module: the record, the 89-row object list, the start and end in
// the stage frame's order, and the background of sky and flowing sand.
#include "src/stg47_Sandrith/Stage47.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Enemy/uni/Uni.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/Kwutil/KwScreen.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/BgmStart.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg23_Cloakrin/Stage23.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg48/Stage48.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <vector>

// The eight-character name is padded with spaces. The last slot stays null here, where stage 48
// supplies a function that returns 0.
ModuleRecord Stage47Record = {{'S', 'T', 'G', '4', '7', ' ', ' ', ' '}, 0, Stage47Start, Stage47End, nullptr};

namespace stage47 {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// A row is known by its position: the wall is row 74, so a row added or removed in the middle
// shifts those after it. Repeated rows, such as RING at 33, 34 and 85, count like the others. The
// fourth column is a squared distance, so 640000 means 800 units, and it is non-zero just where
// bit 0 of the clip flags is set.
constexpr ObjectListRow Rows[Stage47ObjectRows] = {
    {W, 2, 0x10, 0.0f, Ring, "RING"},
    {W, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0, 0.0f, SpringExec, "SPRA"},
    {W, 2, 0x0, 0.0f, SpringBExec, "SPRB"},
    {W, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {WE, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP"},
    {W, 2, 0x0, 0.0f, DashPanelExec, "KASOKU"},
    {WEA, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH"},
    {W, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},
    {W, 2, 0x4, 0.0f, ObjectGem, "GEM"},
    {W, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W, 2, 0x1, 4410000.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {WE, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {WE, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {WV, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {WV, 2, 0x0, 0.0f, WeightPresserExec, "SSS"},
    {W, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W, 2, 0x0, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {WV, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0x10, 0.0f, Ring, "RING"},
    {W, 2, 0x10, 0.0f, Ring, "RING"},
    {W, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {WE, 2, 0x1, 1440000.0f, PedestalInit, "GRBDAI"},
    {WE, 2, 0x0, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0x1, 1000000.0f, DoorInit, "KDDOOR"},
    {W, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W, 2, 0x0, 0.0f, MODMOD, "MODMOD"},
    {W, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0x2, 0.0f, LensFlareInit, "EFLENSF0"},
    {WE, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x4, 0.0f, YolmExec, "E YOLM"},
    {W, 2, 0x4, 0.0f, UniExec, "E UNI"},
    {W, 2, 0x4, 0.0f, SaruExec, "E SARU"},
    {W, 2, 0x4, 0.0f, E1000Exec, "E 1000"},
    {W, 2, 0x5, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W, 2, 0x0, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x0, 0.0f, ObjectCnTsubo, "TSUBO"},
    {W, 2, 0x1, 640000.0f, ObjectCnHata, "HATA"},
    {W, 2, 0x1, 640000.0f, ObjectCnHata2, "HATA2"},
    {W, 2, 0x1, 640000.0f, ObjectCnDai, "DAI"},
    {W, 2, 0x1, 640000.0f, ObjectCnStaff, "STAFF"},
    {W, 2, 0x1, 1000000.0f, ObjectCnPillar, "PILLAR"},
    {W, 2, 0x1, 1000000.0f, ObjectCnHashira, "HASHIRA"},
    {W, 2, 0x1, 1000000.0f, ObjectCnKoteidai, "KOTEIDAI"},
    {WEA, 2, 0x1, 1000000.0f, ObjectCnUgokidai, "UGOKIDAI"},
    {WEA, 2, 0x1, 1000000.0f, ObjectCnKaiten, "KAITEN"},
    {W, 2, 0x0, 0.0f, ObjectCnWeed, "WEED"},
    {W, 2, 0x1, 640000.0f, SandrithWall, "WALL"},
    {W, 2, 0x1, 640000.0f, ObjectCnBlock, "BLOCK"},
    {W, 2, 0x1, 9000000.0f, ObjectCnOil, "OIL"},
    {W, 2, 0x4, 0.0f, ZuvekExec, "E ZUVEK"},
    {W, 2, 0x4, 0.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x1, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W, 2, 0x1, 360000.0f, ObjectCnFence, "FENCE"},
    {W, 2, 0x1, 360000.0f, ObjectCnCorner, "CORNER"},
    {W, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x1, 360000.0f, ObjectCnMat, "MAT"},
    {W, 2, 0x1, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W, 2, 0x10, 0.0f, Ring, "RING"},
    // Stage 28's containers and solid box.
    {W, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
};

// The archives: stage 23's lists linked by name, the land's list lent to the
// closing row; the background's three sky textures.
TexListEntry OwnEntries[8] = {};
TexList OwnList = {{OwnEntries, 8}};
// Rows with a name and no list are filled in by Stage47Start. Row 7 takes the land's list, and the
// last all-null row ends the table.
TexArchivePair ObjArchives[] = {{"levupdai_tmtex", nullptr}, {"objtex_stg23", nullptr},
                                {"objtex_stg47", &OwnList},   {"efftex_common", &EffectCommonTexList},
                                {"objtex_common", &ObjectCommonTexList}, {"stg21_ryuusa", nullptr},
                                {"vorbconttex", nullptr},    {nullptr, nullptr}, {nullptr, nullptr}};
// Must stay the index of the first nameless row of ObjArchives; an archive added above that row
// moves it.
constexpr int LandArchive = 7;
TexListEntry SkyEntries[3] = {{"sr47_sky0", 0, nullptr}, {"sr47_sky1", 0, nullptr}, {"sr47_sky2", 0, nullptr}};
TexList SkyList = {{SkyEntries, 3}};
TexArchivePair BgArchives[] = {{"bgtex47", &SkyList}, {nullptr, nullptr}, {nullptr, nullptr}};

constexpr LightEntry LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Stage 23's table: sheet 5 cues 0 to 7, then sheet 6 cue 0 in voice class 2.
const SeDescriptor SeRows[9] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0}, {5, 4, 0, 0, 0},
                                {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0}, {6, 0, 0, 2, 0}};
const SeTable SeTableRows = {9, SeRows};

PathData* NoPaths[1] = {nullptr};

// The clip distances in force before the stage. They mean something while held is true, which
// Stage47Start sets and Stage47End clears.
struct Saved {
    float nearClip = 0.0f, farClip = 0.0f;
    bool held = false;
};
Saved State;

// Program data: a sky dome of three panels round the arena and two sand
// sheets, each with a scroll record over its texture coordinates (the first
// at half the frame rate, the second at twice it).
struct SandSheet {
    CnkTexQuadModel quad;
    std::vector<std::int16_t> keys;
    UvAnim uv{};
    // Makes one square sheet centred on the origin at height y. The radius of 1.5 times half
    // covers the corners, which lie about 1.414 times half away: 600 against 566 for the yard's
    // sheet.
    void Build(float half, float y, std::uint16_t repeat, std::uint32_t speed) {
        quad.Build({{{-half, y, -half}, {2 * half, 0, 0}, {0, 0, 2 * half}, repeat, 0}}, {0, y, 0}, half * 1.5f);
        const auto first = static_cast<std::int16_t>(quad.uvWords[0]);
        keys = {1, 1, first, 4, 0, 0, 0, 255, 255, 0, 255, 255};
        // This stores a bare pointer into keys, so the vector must not be resized after Build, and
        // a copied sheet would still point at the first one's keys.
        uv = {2u, speed, 1u, nullptr, keys.data(), nullptr, nullptr};
    }
};

struct Looks {
    CnkTexQuadModel sky;
    SandSheet sand, drift;
    Looks() {
        const float r = 20000.0f, top = 8000.0f;
        // Each panel is a corner, two edge vectors, a repeat count and a texture number in
        // SkyList. The first is the roof at 8000; the walls start at -1500 and rise 9500 to meet
        // it. The radius of 30000 covers the far top corners, about 29394 from the centre.
        sky.Build({{{-r, top, -r}, {2 * r, 0, 0}, {0, 0, 2 * r}, 4, 0},
                   {{-r, -1500.0f, -r}, {2 * r, 0, 0}, {0, top + 1500.0f, 0}, 4, 1},
                   {{r, -1500.0f, r}, {-2 * r, 0, 0}, {0, top + 1500.0f, 0}, 4, 1},
                   {{-r, -1500.0f, r}, {0, 0, -2 * r}, {0, top + 1500.0f, 0}, 4, 2},
                   {{r, -1500.0f, -r}, {0, 0, 2 * r}, {0, top + 1500.0f, 0}, 4, 2}},
                  {0, 0, 0}, 30000.0f);
        // The yard's sand just above its floor; the drifting desert round it below.
        sand.Build(400.0f, 0.3f, 4, 1u);
        // This sheet is 6000 across against the yard's 800 and lies 20 below the origin, so the
        // yard's sheet at 0.3 lies over its middle.
        drift.Build(3000.0f, -20.0f, 12, 2u << 16);
    }
};
// Built on the first call and shared from then on. Stage47Start makes a call of its own, so the
// building need not wait for the first drawn frame.
Looks& Models() {
    static Looks looks;
    return looks;
}

KwTexList* SandList() { return CloakrinArchiveList("stg21_ryuusa"); }
// A one-texture view onto the sand list, rewritten on each draw. It borrows the texture records
// and owns none.
KwTexList DriftList = {nullptr, 0};

void FogEnable(std::uint8_t on) {
    kwFogSettings().enable = on;
    kwRefreshFog();
}

} // namespace stage47

const ObjectList Stage47ObjectList = {Stage47ObjectRows, stage47::Rows};

void Stage47Select() { ModuleRecordSet(&Stage47Record); }

// Registering ties the name "stg47" to the record and to Stage47Select, which makes this record
// the current one; the start and end are then reached through it.
void Stage47Register() { ModuleRegister("stg47", &Stage47Record, Stage47Select); }

void SandrithBgDisplay(Task*) {
    // Without a screen hook the view counts as screen 0. DisplayHide 1 hides screen 0, 2 hides
    // screen 1 and 3 hides both. Leaving here, before the fog is touched, keeps its switch as it
    // was.
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    if (DisplayHide == 3 || DisplayHide == screen + 1) return;
    stage47::Looks& m = stage47::Models();
    // The fog is off for the dome alone. It comes back on before the test for the sand list, so a
    // missing list can't leave it off.
    stage47::FogEnable(0);
    kwPushMatrixStack();
    kwSetTextureList(&stage47::SkyList);
    kwDrawChunkModel(&m.sky.model);
    kwPopMatrixStack();
    stage47::FogEnable(1);
    if (KwTexList* sand = stage47::SandList()) {
        // The texture number sits in the low 14 bits of this polygon word and the top two bits are
        // kept. At frame 130 the number is 130 / 2 = 65, and 65 mod 32 gives texture 1. The model
        // itself is edited, so this must come before the draw.
        std::uint16_t& word = m.sand.quad.polygons[m.sand.quad.textureWord];
        word = static_cast<std::uint16_t>((word & 0xC000u) | static_cast<unsigned>(SandrithSandTexture(ClockFrameCount)));
        kwPushMatrixStack();
        kwSetTextureList(sand);
        ModelUvAnimate(&m.sand.uv, &m.sand.quad.model, ClockFrameCount >> 1);
        kwDrawChunkModel(&m.sand.quad.model);
        kwPopMatrixStack();
        // The second layer: one texture of the same list, twice as fast.
        stage47::DriftList = {sand->textures, sand->count > 0 ? 1u : 0u};
        kwPushMatrixStack();
        kwSetTextureList(&stage47::DriftList);
        // At frame 130 the first layer's clock reads 65 and this one reads 260.
        ModelUvAnimate(&m.drift.uv, &m.drift.quad.model, 2u * ClockFrameCount);
        kwDrawChunkModel(&m.drift.quad.model);
        kwPopMatrixStack();
    }
}

void Stage47Start() {
    stage47::Saved& s = stage47::State;
    // The limits are held with the opposite sign to what kwSetClipDistances takes, so they are
    // negated here to fit the later restore. The held test keeps a second start without an end
    // from saving the stage's own -3 and -50000 over the earlier values.
    if (!s.held) {
        s.nearClip = -kwViewLimits().nearClip;
        s.farClip = -kwViewLimits().farClip;
        s.held = true;
    }
    kwSetBackgroundColor(Stage47ClearColour, Stage47ClearColour, Stage47ClearColour);
    // In every mode: stage 48's start rule.
    StageMusicTaskCreate(&Stage48MusicRule);
    if (LandTable* table = LandTableLookup(47)) {
        LandPointLighting = 1;
        LandManagerInit(table);
    } else {
        RuntimeDiagnostic("Stage 47: the data library holds no land table; the stage runs without land.\n");
    }
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx47"));
    if (!land) RuntimeDiagnostic("Stage 47: the data library holds no \"texlist_landtx47\".\n");
    // Must run before the textures are loaded. Rows already holding a list keep it, also on a
    // later start, since the table lasts as long as the program.
    for (TexArchivePair& row : stage47::ObjArchives)
        if (row.name && !row.list) row.list = static_cast<TexList*>(CloakrinArchiveList(row.name));
    // The same list, possibly null, goes to both tables. With no list the row has neither name nor
    // list, like the closing row.
    stage47::ObjArchives[stage47::LandArchive].list = land;
    stage47::BgArchives[1].list = land;
    StageTexturesLoad(stage47::ObjArchives, ObjectTexGroups(), stage47::BgArchives, nullptr);
    StagePlacementStart(&Stage47ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(stage47::LightA, stage47::LightB, "stg47_light.bin");
    PathManagerInit(stage47::NoPaths);
    StageBackgroundCreate(SandrithBgDisplay);
    stage47::Models();
    CloakrinMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    // The smoke slot takes the fire sphere's drawer.
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    SmokeCreate(0);
    StageFogFileStartOff("stg23_fog.bin");
    BrokenDownSmokeCreate(0);
    StageModuleHooksFill();
    // Set after the earlier distances were saved. The far distance of 50000 leaves room for the
    // sky dome, whose panels stand 20000 out on each side.
    kwSetClipDistances(-3.0f, -50000.0f);
    StageSoundBankLoad("se_ac_cn.mlt", &stage47::SeTableRows);
    CloakrinTintModels();
    ExplosionTexLoad();
}

void Stage47End() {
    StageFogEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same tables as the load, with the lists the start put in them, so those must not
    // be cleared before this.
    StageTexturesRelease(stage47::ObjArchives, ObjectTexGroups(), stage47::BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    CloakrinMotionsUnregister();
    stage47::Saved& s = stage47::State;
    // Without a start there is nothing to restore. Dropping held lets the next start save the
    // distances afresh.
    if (s.held) {
        kwSetClipDistances(s.nearClip, s.farClip);
        s.held = false;
    }
}
