// Stage 23's module: the record, the object list, the clip task's areas, the
// ambience and the area scenery with its sand falls, the set-up that stages 47
// and 48 share, and the start and end in the stage's order.
#include "src/stg23_Cloakrin/Stage23.h"
#include "src/stg23_Cloakrin/CloakrinInternal.h"

#include <cstring>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Kwutil/KwScreen.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Enemy/uni/Uni.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/HintBox.h"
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
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"
#include "src/texture/TexArchive.h"

#include <cstdio>
#include <cstring>

// Feeds the engine this stage's static tables and runs its background task. The start fills the
// table slots that can't be known at compile time (sand texture names, land texture list,
// fall-zone models, motions) before handing each table over, and the end passes many of the same
// tables back for release. In between, the clip rule turns each camera position into an area mask
// and keeps screen 0's in a shared variable. The background display picks far models and sand
// falls from that mask, while the background exec decides on the ambience from player 1's
// position, not the camera's.
ModuleRecord Stage23Record = {{'S', 'T', 'G', '2', '3', ' ', ' ', ' '}, 0, Stage23Start, Stage23End, nullptr};
// Holds a single bit from CloakrinAreaMask. The clip rule writes it for screen 0 only, so the
// background follows that camera whichever screen is being drawn.
std::uint32_t CloakrinArea = 0x2;

namespace {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array size is fixed by Stage23ObjectRows, so a new row needs that constant raised in the
// header; too low a count fails to compile, while too high a one pads the table with zeroed rows.
// The last three rows repeat CONTWOOD, CONTIRON and SOLIDBOX, so a name does not identify one row.
constexpr ObjectListRow Stage23Rows[Stage23ObjectRows] = {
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
    {W, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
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
    {W, 2, 0x1, 640000.0f, ObjectCnWall, "WALL"},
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
    {W, 2, 0x4, 1000000.0f, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
};

// The texture lists of the archives: the pedestal's, the stage's objects',
// the 32 sand frames with the floor texture, the walker parts', then the
// land's own list (linked, not loaded); the background's.
TexListEntry LevelUpTmEntries[1] = {{"levupdai_tm", 0, nullptr}};
TexList LevelUpTmList = {{LevelUpTmEntries, 1}};
// The veils' texture first: they draw with this list as their one-texture list.
// The charges' glow sprite last, lent to its own one-picture list.
TexListEntry ObjEntries[7] = {{"kd_cn_gckemuri01", 0, nullptr}, {"kd_cn_hasira5", 0, nullptr},
                              {"kd_cn_kage1", 0, nullptr},   {"kd_cn_sekihi1", 0, nullptr},
                              {"kd_cn_hasira3", 0, nullptr}, {"dz_cn_asiba128", 0, nullptr},
                              {"sikake_52_32", 0, nullptr}};
TexList ObjList = {{ObjEntries, 7}};
// Points into ObjEntries instead of owning an entry, so the glow picture is loaded and released
// with ObjList. The offset 6 must follow that entry if the array is reordered or grows in front of
// it.
KwTexList GlowList = {ObjEntries + 6, 1};
// The entries keep pointers to these buffers, so they need static storage. A name such as
// "dz_dn_ryuusa_0001" takes 17 characters and its terminator, which fits the 20 bytes.
char SandNames[32][20];
TexListEntry SandEntries[33] = {};
TexList SandList = {{SandEntries, 33}};
TexListEntry VorbEntries[1] = {{"vorbcont", 0, nullptr}};
TexList VorbList = {{VorbEntries, 1}};
TexListEntry BgEntries[5] = {{"kd_cn_back1", 0, nullptr},
                             {"kd_cn_back2", 0, nullptr},
                             {"kd_cn_pyramid1", 0, nullptr},
                             {"kd_cn_pyramid2", 0, nullptr},
                             {"kd_cn_pyramid3", 0, nullptr}};
TexList BgList = {{BgEntries, 5}};

// Has to run before the archives are loaded, since the sand entries have null names until then.
// Entry i gets number i + 1: entry 0 is "dz_dn_ryuusa_0001" and entry 31 is "dz_dn_ryuusa_0032".
// The floor texture sits at 32, just past the 0 to 31 that CloakrinSandTexture can return, so the
// sand never shows it.
void NamesFill() {
    for (int i = 0; i < 32; ++i) {
        std::snprintf(SandNames[i], sizeof SandNames[i], "dz_dn_ryuusa_%04d", i + 1);
        SandEntries[i] = {SandNames[i], 0, nullptr};
    }
    SandEntries[32] = {"kd_dn_yuka1", 0, nullptr};
}

TexArchivePair Stage23Archives[] = {{"levupdai_tmtex", &LevelUpTmList},
                                    {"objtex_stg23", &ObjList},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"stg21_ryuusa", &SandList},
                                    {"vorbconttex", &VorbList},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
// Index of the first of the two null rows above, which the start fills with the land's texture
// list. An archive added before it moves the slot, and this number must move too; otherwise the
// start would overwrite a named archive's list or the closing row.
constexpr int Stage23LandArchive = 6;
TexArchivePair Stage23BgArchives[] = {{"bgtex23", &BgList}, {nullptr, nullptr}};

constexpr LightEntry Stage23LightA = {{0.3f, -1.0f, 0.4f}, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage23LightB = {{0.3f, -1.0f, 0.4f}, 0.5f, 0.55f, 1.0f, 1.0f, 1.0f};

// Sheet 5 cues 0 to 8: the thud, the pot, the hits, the wall, two spares,
// the stand, the segment's landing and the ambience.
const SeDescriptor Stage23SeRows[9] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0},
                                       {5, 3, 1, 0, 0}, {5, 4, 1, 0, 0}, {5, 5, 1, 0, 0},
                                       {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0}, {5, 8, 1, 0, 0}};
// The 9 must match the row count. The background exec requests the ambience by its index here, 8,
// so the order of the rows matters as well.
const SeTable Stage23SeTable = {9, Stage23SeRows};

// Holds nothing but a null entry: the path manager is started without any path of this stage.
PathData* Stage23Paths[1] = {nullptr};

// The models are null until the start puts the fall zone's land model in the first seven rows. The
// eighth stays zero and null.
KillZoneRow Stage23Zones[8] = {{0x0103FFFFu, nullptr}, {0x0103FFFFu, nullptr}, {0x0103FFFFu, nullptr},
                               {0x0103FFFFu, nullptr}, {0x0103FFFFu, nullptr}, {0x0103FFFFu, nullptr},
                               {0x0103FFFFu, nullptr}, {0, nullptr}};

// The motion pointers come from function calls, so CloakrinMotionsRegister fills them at run time.
// The row with -1 carries no motion and must stay last.
StageMotionRow Stage23MotionRows[3] = {{86, 33, nullptr}, {189, 33, nullptr}, {-1, 0, nullptr}};

// What the start changes beyond its own records, put back by the end.
struct Saved {
    // The land manager is given this member's address, so the copy must outlive the start
    // function; that is why it sits in a static struct.
    LandTable land;
    // Stored negated, in the sign kwSetClipDistances takes, so the end can pass them on unchanged.
    float nearClip, farClip;
    // True from the first start until the end has restored the distances.
    bool held;
};
Saved Stage23Saved = {};

// One far model at a point, with fog off around it.
void DrawAt(CnCnkId id, float x, float y, float z) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    CnDraw(id);
    kwPopMatrixStack();
}

// The sand-fall table: which areas draw which set, where, turned how, and
// whether its times run backward.
struct SandRow {
    // Any of these bits selects the row: 0x70 matches areas 0x10, 0x20 and 0x40.
    std::uint32_t areas;
    int sand;       // S1..S5 as 0..4
    int after;      // the further veil (X1 5, X2 6), or -1
    KwVector at[2];
    // How many entries of the position array are used, at most its two.
    int copies;
    Angle turn;
    bool backward;
};
// A row's index is its bit number in the result of CloakrinSandSets, so reordering rows changes
// the meaning of those bits. Four rows share sand 2, but their area masks don't overlap, so one
// area never draws that model from two rows.
const SandRow SandRows[8] = {
    {0x400, 0, -1, {{-3830, 900, -5310}, {}}, 1, 0, true},
    {0xC00, 1, -1, {{-3580, 900, -5785}, {}}, 1, 0, false},
    {0x70, 2, -1, {{-4095, 220, -3085}, {}}, 1, 0, false},
    {0x380, 2, -1, {{-4085, 580, -4745}, {}}, 1, static_cast<Angle>(-0x4000), false},
    {0x1C00, 2, -1, {{-3025, 940, -5785}, {}}, 1, static_cast<Angle>(0x8000), false},
    {0x2000, 2, -1, {{-3625, 580, -4640}, {-3625, 580, -4940}}, 2, static_cast<Angle>(-0x4000), false},
    {0x2, 3, 5, {{0, 0.1f, -1000}, {}}, 1, 0, false},
    {0x3C, 4, 6, {{-2000, 0.1f, -1500}, {}}, 1, 0, false},
};

// The models are shared between rows, so the texture and the texture-coordinate times are set
// again on every call before drawing. The frame texture changes every second frame and repeats
// after 64: f = 65 gives (65 / 2) % 32 = 0.
void SandSetDraw(const SandRow& row, std::uint32_t f) {
    KwModel* sand = CloakrinSand(row.sand);
    KwModel* veil = CloakrinVeil(row.sand);
    // The sand flows through its 32 frames; both copies of a doubled set show
    // the same frame.
    ChunkModelSetTexture(sand, static_cast<int>(CloakrinSandTexture(f)));
    // Unsigned times: the backward set runs on the halved two's complement.
    const std::uint32_t t1 = row.backward ? (0u - f) / 2u : f / 2u;
    // The veil's time runs at twice the sand's. At f = 10 a forward row gets t1 = 5 and t2 = 10; a
    // backward one gets t1 = 2147483643 and t2 = 4294967286, each counting down as f grows.
    const std::uint32_t t2 = row.backward ? 0u - f : f;
    for (int c = 0; c < row.copies; ++c) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, row.at[c].x, row.at[c].y, row.at[c].z);
        if (row.turn) kwRotateMatrixY(m, row.turn);
        ModelUvAnimate(CloakrinSandUv(row.sand), sand, t1);
        // Needed inside the loop, because the veil below switches to ObjList and a second copy's
        // sand would otherwise be drawn with the wrong textures.
        kwSetTextureList(&SandList);
        kwDrawChunkModel(sand);
        ModelUvAnimate(CloakrinVeilUv(row.sand), veil, t2);
        kwSetTextureList(&ObjList);
        kwDrawChunkModel(veil);
        kwPopMatrixStack();
    }
    // Drawn once per row, after the pop: the further veil gets neither the row's position nor its
    // turn, and its texture coordinates are not animated here.
    if (row.after >= 0) {
        kwSetTextureList(&ObjList);
        kwDrawChunkModel(CloakrinVeil(row.after));
    }
}

// Each screen gets its own mask back for clipping, but only screen 0 publishes its mask to the
// background.
std::uint32_t CloakrinClipRule(int screen, const KwVector& camera) {
    const std::uint32_t mask = CloakrinAreaMask(camera.x, camera.y, camera.z);
    if (screen == 0) CloakrinArea = mask;
    return mask;
}

} // namespace

const ObjectList Stage23ObjectList = {Stage23ObjectRows, Stage23Rows};

void Stage23Register() { ModuleRegister("stg23", &Stage23Record, Stage23Select); }

void Stage23Select() { ModuleRecordSet(&Stage23Record); }

// Returns exactly one bit. Height picks the band first; the lowest band then splits by x and z,
// the second by z alone, the third by x alone, and the top one not at all. The point (-3800, 900,
// -5310) lies in the third band with x between -3950 and -3180, which gives 0x400.
std::uint32_t CloakrinAreaMask(float x, float y, float z) {
    std::uint32_t m;
    if (y < 500.0f) {
        if (x > -1050.0f) m = z > -2050.0f ? 0x2 : (z > -3400.0f ? 0x4 : 0x8);
        else if (x > -1640.0f) m = 0x8;
        else if (x > -3940.0f) m = 0x10;
        else m = 0x20;
    } else if (y < 850.0f) {
        m = z > -3820.0f ? 0x40 : (z > -4620.0f ? 0x80 : 0x100);
    } else if (y < 1230.0f) {
        m = x < -3950.0f ? 0x200 : (x < -3180.0f ? 0x400 : 0x800);
    } else {
        m = 0x1000;
    }
    // Overrides the band result from y = 550 upward with no ceiling, so it can replace 0x1000 too.
    // The last condition leaves out a notch at low x and low z: (-3750, 900, -5000) becomes
    // 0x2000, while (-3750, 900, -5200) keeps 0x400.
    if (y >= 550.0f && x >= -3770.0f && x < -3180.0f && z >= -5220.0f && z < -4450.0f && (x >= -3710.0f || z >= -5120.0f))
        m = 0x2000;
    return m;
}

// Below y = 500 or in front of z = -3230 there is no ambience. Past that, the point falls into one
// of five strips by x, each with its own z limit. For (-3750, 600, -5200) the strip up to -3725
// applies, and -5200 < -5105 makes it true; at z = -5000 it would be false.
bool CloakrinAmbienceAt(float x, float y, float z) {
    if (y < 500.0f || z > -3230.0f) return false;
    if (x <= -3940.0f) return z > -4600.0f;
    if (x < -3770.0f) return true;
    if (x < -3725.0f) return z < -5105.0f;
    if (x < -3170.0f) return z < -5195.0f;
    return z > -5750.0f && z < -5195.0f;
}

// Several rows can match one area. For 0x400, rows 0, 1 and 4 match, giving 0x13; for 0x10, rows 2
// and 7 match, giving 0x84.
std::uint32_t CloakrinSandSets(std::uint32_t area) {
    std::uint32_t sets = 0;
    for (int i = 0; i < 8; ++i)
        if (area & SandRows[i].areas) sets |= 1u << i;
    return sets;
}

// Makes its request again on each run while player 1 is inside the ambience region. On leaving, or
// without a player, it only stops asking; there is no explicit stop here.
void CloakrinBgExec(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p || !CloakrinAmbienceAt(p->position.x, p->position.y, p->position.z)) return;
    SeRequestTimed(8, task, 1, 0, 10);
    SeSetVolume(task, -1, CloakrinAmbienceVolume);
}

void CloakrinBgDisplay(Task*) {
    const std::uint32_t area = CloakrinArea;
    CnFogSwitch(false);
    kwSetTextureList(&BgList);
    if (area & 0x2) DrawAt(CnCnkBack1, 0.0f, 0.0f, -4700.0f);
    // This mask and the next split the areas 0x2 to 0x2000 between them, so every area draws
    // either Back2 or Back3. Area 0x2 adds Back1 to Back2.
    if (area & 0x3E) DrawAt(CnCnkBack2, 0.0f, 0.0f, -2250.0f);
    if (area & 0x3FC0) DrawAt(CnCnkBack3, -3000.0f, 0.0f, -5000.0f);
    // Fog returns before the sand falls, which are drawn with it, unlike the far models.
    CnFogSwitch(true);
    const std::uint32_t sets = CloakrinSandSets(area);
    for (int i = 0; i < 8; ++i)
        if (sets & (1u << i)) SandSetDraw(SandRows[i], GameFrameCount);
}

void CloakrinTintModels() { CloakrinFragmentsRetint(); }

const KwObject* CloakrinFallZone() { return CloakrinLand(CnLandFallZone); }

KwTexList* CloakrinGlowTexList() { return &GlowList; }

// Returns the stage's own static list, not a copy, so a caller shares its texture entries. Rows
// without a name are skipped, which means the linked land list can't be found this way. Unknown
// names give null.
KwTexList* CloakrinArchiveList(const char* archive) {
    if (!archive) return nullptr;
    for (const TexArchivePair& row : Stage23Archives)
        if (row.name && std::strcmp(row.name, archive) == 0) return row.list;
    for (const TexArchivePair& row : Stage23BgArchives)
        if (row.name && std::strcmp(row.name, archive) == 0) return row.list;
    return nullptr;
}

// The rows must be filled before they are registered. The unregister call passes the same array.
void CloakrinMotionsRegister() {
    Stage23MotionRows[0].motion = CloakrinPlayerMotion(0);
    Stage23MotionRows[1].motion = CloakrinPlayerMotion(1);
    StageMotionsRegister(Stage23MotionRows);
}

void CloakrinMotionsUnregister() { StageMotionsRelease(Stage23MotionRows); }

void Stage23Start() {
    Saved& s = Stage23Saved;
    // A second start without an end in between must not save the stage's own clip distances as the
    // originals, so only the first one records them. The reading has to come before
    // kwSetClipDistances further down.
    if (!s.held) {
        s.nearClip = -kwViewLimits().nearClip;
        s.farClip = -kwViewLimits().farClip;
        s.held = true;
    }
    NamesFill();
    // Gives the background a valid area until the clip rule first runs, instead of one left from
    // an earlier visit.
    CloakrinArea = 0x2;
    StageClearColourAndClip(Stage23ClearColour, Stage23ClearColour, Stage23ClearColour, CloakrinClipRule);
    // The data library's table stays as it is: the land manager gets a copy
    // of its header with the stage's draw distance; a library without the
    // table leaves the stage without land.
    if (LandTable* table = LandTableLookup(23)) {
        s.land = *table;
        s.land.drawDistance = 5000.0f;
        LandPointLighting = 1;
        LandManagerInit(&s.land);
    } else {
        RuntimeDiagnostic("Stage 23: the data library holds no \"objLandTable0023\"; the stage runs without land.\n");
    }
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx23"));
    if (!land) RuntimeDiagnostic("Stage 23: the data library holds no \"texlist_landtx23\".\n");
    // Written on every start, even with null, so no pointer from an earlier run stays in the row.
    // It must precede the texture load, which receives this array.
    Stage23Archives[Stage23LandArchive].list = land;
    StageTexturesLoad(Stage23Archives, ObjectTexGroups(), Stage23BgArchives, nullptr);
    StagePlacementStart(&Stage23ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage23LightA, Stage23LightB, "stg23_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(Stage23Music);
    PathManagerInit(Stage23Paths);
    // If no task is created, the stage goes on without background drawing and ambience.
    if (Task* bg = StageBackgroundCreate(CloakrinBgDisplay)) bg->exec = CloakrinBgExec;
    // Must finish before StageFallDeathStart receives the rows. The bound 7 leaves the last row
    // empty.
    for (int i = 0; i < 7; ++i) Stage23Zones[i].model = const_cast<KwObject*>(CloakrinLand(CnLandFallZone));
    StageFallDeathStart(Stage23Zones);
    CloakrinMotionsRegister();
    // The end removes each of these three hooks by the same slot and function, so a change here
    // needs its match there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    if (const StageFrameOptions* options = StageFrameOptionsOf(23)) StageSmokeStart(*options);
    StageFogFileStartOff("stg23_fog.bin");
    StageHintsStart(23, false);
    StageModuleHooksFill();
    kwSetClipDistances(-3.0f, -50000.0f);
    StageSoundBankLoad("se_ac_cn.mlt", &Stage23SeTable);
    StageBlockMapFlagSet();
    CloakrinTintModels();
    ExplosionTexLoad();
}

void Stage23End() {
    StageHintsEnd();
    StageFogEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same arrays as the load, with the land row still linked from the start.
    StageTexturesRelease(Stage23Archives, ObjectTexGroups(), Stage23BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    CloakrinMotionsUnregister();
    // The clip distances the start changed go back.
    Saved& s = Stage23Saved;
    // The flag makes an end without a start leave the clip distances alone, and clearing it lets
    // the next start record fresh ones. A near limit read as 1 was saved as -1 and goes back as
    // -1.
    if (s.held) {
        kwSetClipDistances(s.nearClip, s.farClip);
        s.held = false;
    }
}
