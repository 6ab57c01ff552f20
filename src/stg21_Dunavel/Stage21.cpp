// Stage 21's module: the record, the object list, the area rectangles of the
// clip task, the background, and the start and end in the stage's order.
#include "src/stg21_Dunavel/Stage21.h"
#include "src/stg21_Dunavel/DunavelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/Kwutil/KwScreen.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/texture/TexArchive.h"

#include <cstdio>
#include <cstring>

// Starts, runs and ends stage 21 through one module record, which Stage21Register hands over by
// name and Stage21Select makes current. The start loads land, textures, placements, lights, sound
// and effects in a fixed order, filling the tables below with pointers just before the calls that
// read them. While the stage runs, the camera's position is turned into an area bit, and the
// background display turns area bits into the set of sand falls, dust layers and pyramids to draw.
// The end undoes the start with the same arrays and hook functions, then puts back the renderer
// values kept in Stage21Saved.
ModuleRecord Stage21Record = {{'S', 'T', 'G', '2', '1', ' ', ' ', ' '}, 0, Stage21Start, Stage21End, nullptr};

namespace {

// These shorthands name the work blocks a row asks for; each one includes the basic work.
constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// In this table a nonzero fourth value goes together with bit 0x1 in the third column, and rows
// without that bit hold 0 there. The array has a fixed size: a row too many does not compile,
// while a missing one leaves a zeroed row with a null function at the end.
constexpr ObjectListRow Stage21Rows[Stage21ObjectRows] = {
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
    {W, 2, 0x1, 4410000.0f, ObjectDnDynamite, "DYNAMITE"},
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
    {W, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {WE, 2, 0x1, 1440000.0f, PedestalInit, "GRBDAI"},
    {WE, 2, 0x0, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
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
    {W, 2, 0x4, 0.0f, QevExec, "E QEV"},
    {W, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x4, 0.0f, ZuvekExec, "E ZUVEK"},
    {W, 2, 0x5, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W, 2, 0x0, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {WE, 2, 0x1, 4000000.0f, ObjectDnPillar, "PILLAR"},
    {W, 2, 0x1, 360000.0f, ObjectDnFence, "FENCE"},
    {W, 2, 0x1, 360000.0f, ObjectDnCorner, "CORNER"},
    {WEA, 2, 0x1, 360000.0f, ObjectDnAshiba, "ASHIBA"},
    {WE, 2, 0x1, 1000000.0f, ObjectDnKaiten, "KAITEN"},
    {W, 2, 0x0, 0.0f, ObjectDnWallFire, "WALL FIRE"},
    {W, 2, 0x1, 1000000.0f, ObjectDnFire2, "FIRE2"},
    {W, 2, 0x1, 1000000.0f, ObjectDnFire3, "FIRE3"},
    {W, 2, 0x1, 1000000.0f, ObjectDnFire4, "FIRE4"},
    {W, 2, 0x1, 25000000.0f, ObjectDnChimney, "CHIMNEY"},
    {W, 2, 0x1, 640000.0f, ObjectDnGrave, "GRAVE"},
    {W, 2, 0x0, 0.0f, ObjectDnTsubo, "TSUBO"},
    {W, 2, 0x1, 640000.0f, ObjectDnHako, "HAKO"},
    {W, 2, 0x1, 640000.0f, ObjectDnDai, "DAI"},
    {W, 2, 0x1, 640000.0f, ObjectDnHata, "HATA"},
    {W, 2, 0x1, 640000.0f, ObjectDnHata2, "HATA2"},
    {W, 2, 0x1, 1000000.0f, ObjectDnHatadai, "HATADAI"},
    {W, 2, 0x1, 9000000.0f, ObjectDnPillar2, "PILLAR2"},
    {W, 2, 0x1, 9000000.0f, ObjectDnPillar3, "PILLAR3"},
    {W, 2, 0x1, 9000000.0f, ObjectDnPillar4, "PILLAR4"},
    {W, 2, 0x1, 1000000.0f, ObjectDnLight, "LIGHT"},
    {W, 2, 0x0, 0.0f, ObjectDnRusmatsu, "RUSMATSU"},
    {W, 2, 0x4, 0.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x1, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W, 2, 0x1, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W, 2, 0x4, 0.0f, PlimbExec, "PLIMB THE CAT"},
};

// The texture lists of the archives: the level-up pedestal's, the stage's
// objects', the 16 flames, the 32 sand-fall frames with the floor texture,
// and the background's eight.
TexListEntry LevelUpTmEntries[1] = {{"levupdai_tm", 0, nullptr}};
TexList LevelUpTmList = {{LevelUpTmEntries, 1}};
TexListEntry ObjEntries[4] = {
    {"kd_dn_asiba1", 0, nullptr}, {"kd_dn_hasira5", 0, nullptr}, {"kd_dn_kage3", 0, nullptr}, {"kd_dn_sekihi4", 0, nullptr}};
TexList ObjList = {{ObjEntries, 4}};
// A name such as kd_dn_hi_01 has 11 characters, so with its terminator it fills the 12 bytes
// exactly. A longer pattern would be cut by snprintf.
char FireNames[16][12];
TexListEntry FireEntries[16] = {};
TexList FireList = {{FireEntries, 16}};
char SandNames[32][20];
// Entries 0 to 31 are the sand-fall frames and entry 32 is the floor texture, so the floor's index
// moves if the number of frames changes.
TexListEntry SandEntries[33] = {};
TexList SandList = {{SandEntries, 33}};
TexListEntry BgEntries[8] = {{"kd_dn_gc01", 0, nullptr},     {"kd_dn_gc02", 0, nullptr},     {"kd_dn_gc03", 0, nullptr},
                             {"kd_dn_hosi1", 0, nullptr},    {"kd_dn_hosi3", 0, nullptr},    {"kd_dn_pyramid1", 0, nullptr},
                             {"kd_dn_pyramid2", 0, nullptr}, {"kd_dn_tuki1", 0, nullptr}};
TexList BgList = {{BgEntries, 8}};

// The entries point into the static name arrays instead of owning text, so those arrays must live
// as long as the lists. Each call also resets the other two fields of every entry it writes.
void NamesFill() {
    for (int i = 0; i < 16; ++i) {
        std::snprintf(FireNames[i], sizeof FireNames[i], "kd_dn_hi_%02d", i + 1);
        FireEntries[i] = {FireNames[i], 0, nullptr};
    }
    for (int i = 0; i < 32; ++i) {
        std::snprintf(SandNames[i], sizeof SandNames[i], "dz_dn_ryuusa_%04d", i + 1);
        SandEntries[i] = {SandNames[i], 0, nullptr};
    }
    SandEntries[32] = {"kd_dn_yuka1", 0, nullptr};
}

bool NamesFilled = false;
void NamesFillOnce() {
    if (NamesFilled) return;
    NamesFilled = true;
    NamesFillOnce();
}

// The first pair: the pedestal's, the stage's objects, the common lists, the
// flames and the sand falls, then the land's own list (linked, not loaded);
// the second pair the background's archive.
TexArchivePair Stage21Archives[] = {{"levupdai_tmtex", &LevelUpTmList},
                                    {"objtex_stg21", &ObjList},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"stg21_fire", &FireList},
                                    {"stg21_ryuusa", &SandList},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
// Index of the first null pair in Stage21Archives, which the start fills with the land's list. It
// has to follow if a pair is added or removed before it; the last null pair must stay as the end
// mark.
constexpr int Stage21LandArchive = 6;
TexArchivePair Stage21BgArchives[] = {{"bgtex21", &BgList}, {nullptr, nullptr}};

constexpr LightEntry Stage21LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage21LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Bank 5 cues 0 to 7; bank 6 cue 0.
const SeDescriptor Stage21SeRows[9] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0},
                                       {5, 3, 1, 0, 0}, {5, 4, 1, 0, 0}, {5, 5, 1, 0, 0},
                                       {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0}, {6, 0, 1, 2, 0}};
// The 9 must match the number of rows in Stage21SeRows.
const SeTable Stage21SeTable = {9, Stage21SeRows};

// The only entry is null, so the stage hands the path manager a list without paths.
PathData* Stage21Paths[1] = {nullptr};

// The first four rows get their model at the start; the zero row ends the table and must stay
// last.
KillZoneRow Stage21Zones[5] = {{0x0903FFFFu, nullptr}, {0x0903FFFFu, nullptr}, {0x0903FFFFu, nullptr},
                               {0x0903FFFFu, nullptr}, {0, nullptr}};

// The second value, 33, matches the node count of the motions from DunavelMotion. The pointers are
// filled in by the start, and the row with -1 ends the table.
StageMotionRow Stage21MotionRows[3] = {{138, 33, nullptr}, {86, 33, nullptr}, {-1, 0, nullptr}};

// What the start changes beyond its own records, put back by the end.
struct Saved {
    // This is the stage's working copy of the land table rather than a value to put back. It is
    // static, so the address given to LandManagerInit stays valid after the start returns.
    LandTable land;
    float ambient[4];
    // Kept with the sign reversed, because kwSetClipDistances is given negative distances here;
    // the end can pass them on as they are.
    float nearClip, farClip;
    // True from the first save until the end has put the values back.
    bool held;
};
Saved Stage21Saved = {};
Task* Stage21ObjLight = nullptr;

// Fields not named here stay zero or false through the empty initialiser.
StageFrameOptions SmokeOptions() {
    StageFrameOptions o = {};
    o.stage = 21;
    o.smoke = true;
    o.brokenDownSmoke = true;
    o.smokeSecondPlayer = true;
    return o;
}

// Draws a model moved by the given offset, or at the current matrix when the pointer is null. The
// push and pop keep the move from reaching the next piece.
void Draw(DnCnkId id, const KwVector* at) {
    kwPushMatrixStack();
    if (at) kwTranslateMatrix(kwGetCurrentMatrix(), at->x, at->y, at->z);
    kwDrawChunkModel(DunavelCnk(id));
    kwPopMatrixStack();
}

// The mask holds the areas in which the piece is drawn: 0xE0 means areas 0x20, 0x40 and 0x80. When
// moved is false the position is ignored and the model stands at its own coordinates.
struct BgPiece {
    std::uint32_t mask;
    bool moved;
    KwVector at;
};
constexpr BgPiece SandFalls[7] = {{0x6, true, {0, 0.1f, 0}},        {0x8, true, {450, 0.1f, -2200}},
                                  {0x20, true, {2585, 0.1f, -3970}}, {0x100, true, {2895, 0.1f, -6830}},
                                  {0xE0, true, {3450, 0.1f, -4250}}, {0x18, true, {1000, 0.1f, -3500}},
                                  {0x1C0, false, {0, 0, 0}}};
// Entry i here is piece bit 8 + i, while entry i of SandFalls is bit i, so reordering either table
// changes what the bits mean.
constexpr BgPiece DustLayers[6] = {{0x6, true, {0, 0.1f, 0}}, {0xE0, false, {}}, {0x18, false, {}},
                                   {0x6, false, {}},          {0x18, false, {}}, {0xE0, false, {}}};

} // namespace

TexList* DunavelFireTexListEntry() {
    NamesFillOnce();
    return &FireList;
}

const ObjectList Stage21ObjectList = {Stage21ObjectRows, Stage21Rows};

void Stage21Register() { ModuleRegister("stg21", &Stage21Record, Stage21Select); }

void Stage21Select() { ModuleRecordSet(&Stage21Record); }

// Returns exactly one area bit, and the order of the tests decides it. The 0x100 test must come
// before x < 2510: (2000, -6000) belongs to 0x100 and would otherwise become 0x10. With x = 3100
// at the same z every earlier test fails and the result is 0x80. The limits themselves fall to a
// later test, so z = -1250 gives 0x4.
std::uint32_t DunavelAreaMask(float x, float z) {
    if (z > -1250.0f) return 0x2;
    if (z > -1925.0f) return 0x4;
    if (z > -2275.0f) return 0x8;
    if (z < -5930.0f && x < 3060.0f) return 0x100;
    if (x < 2510.0f) return 0x10;
    if (z > -4600.0f && x < 2860.0f) return 0x20;
    if (z > -4600.0f) return 0x40;
    return 0x80;
}

std::uint32_t DunavelBgClipRule(int screen, const KwVector& camera) {
    // Only screen 0's mask is chosen; the second screen sees what the first does.
    (void)screen;
    return DunavelAreaMask(camera.x, camera.z);
}

// Bits 0 to 6 are sand falls, 8 to 13 dust layers, 14 and 15 the two pyramids; bit 7 stays clear.
// For area 0x20, sand falls 2 and 4, dust layers 1 and 5 and the first pyramid match, which gives
// 0x6214. Area 0x100 shows neither pyramid. A mask with several area bits gives the union of their
// pieces.
std::uint32_t DunavelBgPieces(std::uint32_t m) {
    std::uint32_t pieces = 0;
    for (int i = 0; i < 7; ++i)
        if (m & SandFalls[i].mask) pieces |= 1u << i;
    for (int i = 0; i < 6; ++i)
        if (m & DustLayers[i].mask) pieces |= 1u << (8 + i);
    if (m & 0x3E) pieces |= 1u << 14;
    if (m & 0xC0) pieces |= 1u << 15;
    return pieces;
}

void DunavelBgExec(Task* task) { SeSustainOnTask(task, 8, 25); }

void DunavelBgDisplay(Task*) {
    const std::uint32_t pieces = DunavelBgPieces(LandBlockMask[0]);
    // Fog is off for the sky, the pyramids and the moon, so these distant pieces keep their own
    // colours. It must be on again before the sand falls and dust, and it is left on when the
    // display returns.
    EffFogSwitch(false);
    Draw(DnCnkSky, nullptr);
    if (pieces & (1u << 14)) {
        const KwVector at = {1500.0f, -50.0f, -9000.0f};
        Draw(DnCnkPyramid1, &at);
    }
    if (pieces & (1u << 15)) {
        const KwVector at = {6000.0f, -50.0f, -9000.0f};
        Draw(DnCnkPyramid2, &at);
    }
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, -3500.0f, 4500.0f, -20000.0f);
    // The order matters: the matrix is first moved to the moon's place, then turned to the camera,
    // and only then given the half turn (0x8000) about its own x axis.
    DnFaceCamera(m);
    kwRotateMatrixX(m, static_cast<Angle>(0x8000));
    kwDrawChunkModel(DunavelCnk(DnCnkMoon));
    kwPopMatrixStack();
    EffFogSwitch(true);
    for (int i = 0; i < 7; ++i)
        if (pieces & (1u << i)) Draw(DnCnkSandFall, SandFalls[i].moved ? &SandFalls[i].at : nullptr);
    for (int i = 0; i < 6; ++i)
        if (pieces & (1u << (8 + i))) Draw(DnCnkDust, DustLayers[i].moved ? &DustLayers[i].at : nullptr);
}

void Stage21Start() {
    Saved& s = Stage21Saved;
    // If the stage starts again without an end in between, the values from before the first start
    // are kept instead of being overwritten by the stage's own.
    if (!s.held) {
        if (KwRendererInstance) std::memcpy(s.ambient, KwRendererInstance->ambientColour, sizeof s.ambient);
        s.nearClip = -kwViewLimits().nearClip;
        s.farClip = -kwViewLimits().farClip;
        s.held = true;
    }
    // Before this runs the flame and sand lists hold null names, so it must come before the
    // texture load.
    NamesFill();
    StageClearColourAndClip(Stage21ClearColour, Stage21ClearColour, Stage21ClearColour, DunavelBgClipRule);
    // The data library's table stays as it is: the land manager gets a copy
    // with the stage's draw distance.
    if (LandTable* table = LandTableLookup(21)) {
        s.land = *table;
        s.land.drawDistance = 5000.0f;
        // Point lighting and the land manager are set up only when the table was found; without it
        // the rest of the start still runs.
        LandPointLighting = 1;
        LandManagerInit(&s.land);
    } else {
        RuntimeDiagnostic("Stage 21: the data library holds no land table; the stage runs without land.\n");
    }
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx21"));
    if (!land) RuntimeDiagnostic("Stage 21: the data library holds no \"texlist_landtx21\".\n");
    // Stored before the load below reads the array. A failed lookup leaves the pair wholly null,
    // the same as the end mark after it.
    Stage21Archives[Stage21LandArchive].list = land;
    StageTexturesLoad(Stage21Archives, ObjectTexGroups(), Stage21BgArchives, nullptr);
    StagePlacementStart(&Stage21ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    kwSetAmbientColor(0.3f, 0.1f, 0.1f);
    StageLightsStart(Stage21LightA, Stage21LightB, "stg21_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(DemoMode ? Stage21DemoMusic : Stage21Music);
    PathManagerInit(Stage21Paths);
    // The per-frame function is attached only if the background task could be made.
    if (Task* bg = StageBackgroundCreate(DunavelBgDisplay)) bg->exec = DunavelBgExec;
    // The four zones share one box whose top lies at y = -590, far below the ruin. DunavelLand
    // returns a const node while the row takes a plain pointer, hence the cast. This call also
    // builds the stage's whole model set if nothing has asked for a model yet.
    for (int i = 0; i < 4; ++i) Stage21Zones[i].model = const_cast<KwObject*>(DunavelLand(DnLandFallZone));
    StageFallDeathStart(Stage21Zones);
    // Both pointers must be set before the rows are registered.
    Stage21MotionRows[0].motion = DunavelMotion(0);
    Stage21MotionRows[1].motion = DunavelMotion(1);
    StageMotionsRegister(Stage21MotionRows);
    // Each hook installed here is removed in Stage21End with the same function, so a new hook
    // needs a line in both places.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    StageSmokeStart(SmokeOptions());
    StageFogFileStartOff("stg21_fog.bin");
    Stage21ObjLight = EfObjLightCreate();
    StageHintsStart(21, false);
    StageModuleHooksFill();
    // The far distance has to take in the sky box, whose corners lie about 29700 units from its
    // centre, and the moon at z = -20000.
    kwSetClipDistances(-3.0f, -50000.0f);
    StageSoundBankLoad("se_ac_dn.mlt", &Stage21SeTable);
    StageBlockMapFlagSet();
    DunavelModelsTint();
    ExplosionTexLoad();
}

void Stage21End() {
    StageHintsEnd();
    // The free call takes no argument, so the pointer serves only to tell whether the light was
    // made. Clearing it keeps a second end from freeing again.
    if (Stage21ObjLight) EfObjLightFree();
    Stage21ObjLight = nullptr;
    StageFogEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // The release gets the same arrays as the load, with the land's list still in its slot, so the
    // pairs must not be changed while the stage runs.
    StageTexturesRelease(Stage21Archives, ObjectTexGroups(), Stage21BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(Stage21MotionRows);
    // The ambient colour and the clip distances the start changed go back.
    Saved& s = Stage21Saved;
    // An end without a start, or a second end, finds held false and leaves the renderer's values
    // alone. Clearing it lets the next start save fresh ones.
    if (s.held) {
        kwSetAmbientColor(s.ambient[2], s.ambient[1], s.ambient[0]);
        kwSetClipDistances(s.nearClip, s.farClip);
        s.held = false;
    }
}
