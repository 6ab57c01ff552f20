// Stage 28's module: the record, the 95-row object list, the zone clip, the
// background with its far hall and flashing lamps, the fall zones, the motion
// pair (stage 54 calls it too), and the start and end in the stage's order.
#include "src/stg28_Tombrel/Stage28.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/saru/Saru.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

namespace {
// The stage has nothing to do per frame.
std::int32_t TombrelFrame() { return 0; }
} // namespace

// The name is five characters padded with three spaces. The record carries the three entry points,
// so TombrelStart, TombrelEnd and TombrelFrame are reached through it once TombrelSelect has set
// it.
ModuleRecord Stage28Record = {{'S', 'T', 'G', '2', '8', ' ', ' ', ' '}, 0, TombrelStart, TombrelEnd, TombrelFrame};

namespace {

// Each combination includes TaskWithWork, and the rest add further work blocks. A row must ask for
// the blocks its handler uses: W14 serves only SavePointExec, and W7 only KEYDOOR, SANDGLASS and
// DOOR.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W7 = TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array has a fixed size, so a row too many fails to compile, while a row too few leaves a
// zeroed row with no handler at the end. Change Stage28ObjectRows together with the rows. The
// float is non-zero exactly in the rows whose third value has bit 0x1 set, so edit those two
// columns as a pair. The plain Ring row recurs between other objects, and taking out a repeat
// would shift the index of every row after it.
constexpr ObjectListRow Stage28Rows[Stage28ObjectRows] = {
    {W2, 2, 0x10, 0.0f, Ring, "RING   "},
    {W2, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0, 0.0f, SpringExec, "SPRA   "},
    {W2, 2, 0x0, 0.0f, SpringBExec, "SPRB   "},
    {W2, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x1, 640000.0f, BigJumpExec, "BIGJUMP   "},
    {W2, 2, 0x1, 640000.0f, DashPanelExec, "KASOKU "},
    {W14, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH   "},
    {W2, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W2, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W2, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x10, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W6, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x10, 0.0f, Ring, "RING   "},
    {W2, 2, 0x10, 0.0f, Ring, "RING   "},
    {W3, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x10, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x2, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x1, 1000000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0, 0.0f, MODMOD, "MODMOD "},
    {W2, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x2, 0.0f, LensFlareInit, "EFLENSF0"},
    {W6, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x4, 0.0f, GhostExec, "E GHOST"},
    {W2, 2, 0x4, 0.0f, SaruExec, "E SARU"},
    {W2, 2, 0x5, 640000.0f, E1000Exec, "E 1000"},
    {W2, 2, 0x5, 1000000.0f, Ring, "E PATH"},
    {W2, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x4, 0.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0, 0.0f, SwRingLineInit, "SWDRNGL"},
    {W2, 2, 0x0, 0.0f, SwRingCircleInit, "SWDRNGC"},
    {W2, 2, 0x1, 1000000.0f, TombrelIronBar, "IRONBAR"},
    {W2, 2, 0x1, 1000000.0f, WALL, "WALL"},
    {W3, 2, 0x4, 0.0f, KEY, "KEY"},
    {W6, 2, 0x1, 1000000.0f, KEYHOLE, "KEYHOLE"},
    {W7, 2, 0x1, 1000000.0f, KEYDOOR, "KEYDOOR"},
    {W7, 2, 0x1, 99980000.0f, SANDGLASS, "SANDGLASS"},
    {W7, 2, 0x1, 99980000.0f, DOOR, "DOOR"},
    {W2, 2, 0x1, 25000000.0f, CHIMNEY, "CHIMNEY"},
    {W2, 2, 0x1, 1000000.0f, NEON, "NEON"},
    {W2, 2, 0x1, 1000000.0f, FIREPOT, "FIREPOT"},
    {W2, 2, 0x1, 1000000.0f, TORCHCUP, "TORCHCUP"},
    {W2, 2, 0x1, 1000000.0f, SNEAKHEAD, "SNEAKHEAD"},
    {W2, 2, 0x1, 1000000.0f, SNEAKRAIL, "SNEAKRAIL"},
    {W2, 2, 0x1, 1000000.0f, BLOCK, "BLOCK"},
    {W2, 2, 0x1, 1000000.0f, AWNING, "AWNING"},
    {W2, 2, 0x1, 2250000.0f, EYE, "EYE"},
    {W2, 2, 0x0, 0.0f, LIGHT, "LIGHT"},
    {W2, 2, 0x1, 1000000.0f, WINDMILL, "WINDMILL"},
    {W2, 2, 0x1, 1000000.0f, WEED, "WEED"},
    {W2, 2, 0x1, 1000000.0f, SNAKEDISH, "SNAKEDISH"},
    {W2, 2, 0x0, 0.0f, TombrelWarpInit, "WARP"},
    {W3, 2, 0x0, 0.0f, PYRAMID, "PYRAMID"},
    {W2, 2, 0x1, 2250000.0f, SNAKESTATUE, "SNAKESTATUE"},
    {W2, 2, 0x1, 25000000.0f, SHIP, "SHIP"},
    {W2, 2, 0x1, 1000000.0f, HANGRING, "HANGRING"},
    {W2, 2, 0x1, 1000000.0f, SPIDERWEB, "SPIDERWEB"},
    {W2, 2, 0x1, 1000000.0f, TombrelBoard, "BOARD"},
    {W2, 2, 0x1, 1000000.0f, SNAKEDISH2, "SNAKEDISH2"},
    {W2, 2, 0x1, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W2, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
};

// The object archives: the common effects and objects, the stage's own, the
// sixteen red flame frames, the containers, then the land's list lent at the end.
TexListEntry Stage28ObjEntries[1] = {{"dz_kankyou128", 0, nullptr}};
TexList Stage28ObjList = {{Stage28ObjEntries, 1}};
TexListEntry Stage28FireEntries[16] = {};
TexList Stage28FireList = {{Stage28FireEntries, 16}};
// Not const, because TombrelStart writes the land's list into one of the pairs before loading.
// TombrelEnd passes the same array to the release.
TexArchivePair Stage28ObjArchives[] = {{"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"objtex_stg28", &Stage28ObjList},
                                       {"stg28_fire_red", &Stage28FireList},
                                       {"vorbconttex", nullptr},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the first empty pair, counted from zero. TombrelStart fills only its list and leaves
// its name null, and pair 6 stays wholly null behind it. An archive added before this pair moves
// the slot, so the constant has to move too.
constexpr int Stage28LandArchive = 5;
// The background's: the far hall's three and the lamp's one.
TexListEntry Stage28FarEntries[3] = {{"kd_tr_back1", 0, nullptr}, {"kd_tr_back2", 0, nullptr}, {"kd_tr_back3", 0, nullptr}};
TexList Stage28FarList = {{Stage28FarEntries, 3}};
TexListEntry Stage28LampEntries[1] = {{"kd_tr_mon3", 0, nullptr}};
TexList Stage28LampList = {{Stage28LampEntries, 1}};
TexArchivePair Stage28BgArchives[] = {{"bgtex28", &Stage28FarList}, {nullptr, nullptr}};
// The lamp's list appears here but not among the archive pairs above, so this group is the only
// way it reaches StageTexturesLoad and StageTexturesRelease. A null closes the group, and another
// closes the list of groups.
TexList* Stage28BgGroup[] = {&Stage28FarList, &Stage28LampList, nullptr};
TexList* const* Stage28BgGroups[] = {Stage28BgGroup, nullptr};

// The two lights share their vector and their last three values. They differ only in the two
// numbers between: 1.0 and 0.45 here, 0.5 and 0.43 in the second.
constexpr LightEntry Stage28LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage28LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Bank 5 rows 0 to 14.
const SeDescriptor Stage28SeRows[15] = {{5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0},  {5, 5, 0, 0, 0},  {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},  {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
                                        {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0}, {5, 14, 0, 0, 0}};
// The count is written by hand and must match the length of Stage28SeRows.
const SeTable Stage28SeTable = {15, Stage28SeRows};

// The stage's eight player motions (value 0x3E) come with the stage's files.
StageMotionRow Stage28MotionRows[9] = {{192, 0x3E, nullptr}, {193, 0x3E, nullptr}, {194, 0x3E, nullptr},
                                       {195, 0x3E, nullptr}, {196, 0x3E, nullptr}, {197, 0x3E, nullptr},
                                       {198, 0x3E, nullptr}, {86, 0x3E, nullptr},  {-1, 0, nullptr}};

// A list with no paths in it, just a null, so that PathManagerInit still gets a valid array.
PathData* Stage28NoPaths[1] = {nullptr};

// The eight fall zones: flat quads under the playfield's pits.
struct TrZone {
    // The mesh set, model and node below point into this same object. A copied or moved TrZone
    // would still point at the arrays of the old one, so zones are built in place in TrZones and
    // must stay there.
    KwVector points[4];
    std::uint16_t indices[4];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel model{};
    KwObject node{};
    TrZone(KwVector at, float halfX, float halfZ) {
        // The corners are laid out round the origin, row by row rather than round the rim, and the
        // indices keep that order. The node's position carries them to their place in the stage.
        points[0] = {-halfX, 0, -halfZ};
        points[1] = {halfX, 0, -halfZ};
        points[2] = {-halfX, 0, halfZ};
        points[3] = {halfX, 0, halfZ};
        for (std::uint16_t i = 0; i < 4; ++i) indices[i] = i;
        meshSet = {kKwBasicQuads, 1, indices, nullptr, nullptr, nullptr, nullptr, 4};
        material = {0, 0, 0, 0, kKwBasicDoubleSided};
        // The last value is the distance from the centre to a corner, so the sphere encloses the
        // whole quad. For half sizes 500 and 2000 it is the square root of 4,250,000, about 2062.
        model = {points, nullptr, 4, &meshSet, &material, 1, 1, {0, 0, 0}, std::sqrt(halfX * halfX + halfZ * halfZ)};
        node.flags = 0x16u;
        node.model = &model;
        node.form = KwModelForm::Basic;
        // With a scale of one, the half sizes are stage units. The first zone spans x 500 to 1500
        // and z -4000 to 0 at height -400, and the next starts at z -4000, so the first six join
        // without gaps down to z -24000.
        node.position = at;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};
// The sample playfield's pits lie east of the corridor, one per stretch.
TrZone TrZones[8] = {{{1000, -400, -2000}, 500, 2000},  {{1000, -400, -6000}, 500, 2000},
                     {{1000, -400, -10000}, 500, 2000}, {{1000, -400, -14000}, 500, 2000},
                     {{1000, -400, -18000}, 500, 2000}, {{1000, -400, -22000}, 500, 2000},
                     {{-3200, -400, -6300}, 400, 2400}, {{-1900, -400, -19300}, 400, 800}};
// Rows keep the addresses of the nodes inside TrZones, which live as long as the program. The last
// row, with no node, closes the table, so new zones go before it.
const KillZoneRow Stage28Zones[9] = {{0x3FFFFu, &TrZones[0].node}, {0x3FFFFu, &TrZones[1].node}, {0x3FFFFu, &TrZones[2].node},
                                     {0x3FFFFu, &TrZones[3].node}, {0x3FFFFu, &TrZones[4].node}, {0x3FFFFu, &TrZones[5].node},
                                     {0x3FFFFu, &TrZones[6].node}, {0x3FFFFu, &TrZones[7].node}, {0, nullptr}};

// All eight points lie where TombrelZoneOf gives 0x400, the bit TombrelBgDisplay tests before
// drawing them. A lamp moved to another zone would still show only while the player is in that
// one.
constexpr KwVector TrLampPoints[8] = {{-685, -4200, -19700}, {-685, -4230, -19840}, {-685, -4260, -19980},
                                    {-685, -4290, -20130}, {-685, -4240, -21070}, {-685, -4230, -21220},
                                    {-685, -4140, -21410}, {-685, -4040, -21600}};

} // namespace

// The list is private to this unit, and this is how other code gets it. Its entries start empty
// and are handed to the texture load in TombrelStart and to the release in TombrelEnd, so use the
// textures only between the two.
KwTexList* TombrelFireTexList() { return &Stage28FireList; }

const ObjectList Stage28ObjectList = {Stage28ObjectRows, Stage28Rows};

void Stage28Register() { ModuleRegister("stg28", &Stage28Record, TombrelSelect); }

void TombrelSelect() { ModuleRecordSet(&Stage28Record); }

// Takes the same table as TombrelMotionsUnregister, so each register needs its matching
// unregister. The row with -1 closes the table.
void TombrelMotionsRegister() { StageMotionsRegister(Stage28MotionRows); }

void TombrelMotionsUnregister() { StageMotionsRelease(Stage28MotionRows); }

// Returns exactly one bit, from 0x2 to 0x800. The tests run from high z to low, and each relies on
// the earlier ones having failed, so their order matters. A limit belongs to the zone above it: z
// -4000 gives 0x2, and z -9000 falls through to 0x10.
std::uint32_t TombrelZoneOf(float x, float z) {
    if (z >= -4000.0f) return 0x2;
    // Here x splits the stretch in two. At z -5000, x -2150 gives 0x4 and x -2151 gives 0x8.
    if (z >= -8650.0f) return x >= -2150.0f ? 0x4 : 0x8;
    if (z >= -9600.0f) return 0x10;
    if (z >= -11600.0f) return 0x20;
    if (z >= -13600.0f) return 0x40;
    if (z >= -15900.0f) return 0x80;
    if (z >= -18550.0f) return 0x100;
    // A side area cut out of the next zone, so it must be tested first. At z -19000, x -900 gives
    // 0x200 but x -700 gives 0x400; at z -20500 both give 0x400.
    if (x < -850.0f && z >= -20000.0f) return 0x200;
    if (z >= -21790.0f) return 0x400;
    return 0x800;
}

void tombrel::BgClip(Task*) {
    // The whole word is replaced, so only the zone of the first player stays set. With no player
    // the mask keeps its last value.
    if (const TaskWork* p = PlayerTaskWorks[0]) LandBlockMask[0] = TombrelZoneOf(p->position.x, p->position.z);
}

// Gives white with a changing alpha on a cycle of 60 frames: a quick rise over frames 0 to 4, then
// a slow fade from frame 5 to 59.
std::uint32_t TombrelLampColour(std::uint32_t frame) {
    const std::uint32_t c = frame % 60;
    // The rise gives 0, 63, 127, 191 and 255, with fractions cut off. The fade starts at 54/54,
    // again 255, and reaches 0 at frame 59, so it meets the next cycle's 0 without a jump.
    const std::uint32_t alpha = c < 5 ? static_cast<std::uint32_t>(static_cast<float>(c) * 0.25f * 255.0f)
                                      : static_cast<std::uint32_t>(static_cast<float>(59 - c) / 54.0f * 255.0f);
    // Moves alpha to the top byte over white. Alpha is at most 255, so the sum cannot overflow: 63
    // gives 0x3FFFFFFF and 255 gives 0xFFFFFFFF.
    return alpha * 0x1000000u + 0xFFFFFFu;
}

void TombrelBgDisplay(Task*) {
    // Drawing follows the mask BgClip wrote, not the player's position, so the backdrop and the
    // land agree on the zone.
    const std::uint32_t mask = LandBlockMask[0];
    kwSetFogEnable(0);
    // Bits 0x20 and 0x40 together cover z from -9600 down to -13600, the only stretch where the
    // far hall is drawn.
    if (mask & 0x60u) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -2600.0f, -2480.0f, -11000.0f);
        kwSetTextureList(&Stage28FarList);
        kwDrawChunkModel(TombrelModel(TrFar));
        kwPopMatrixStack();
    }
    // Must come before the early return below, or fog would stay off for whatever is drawn next.
    // The lamps are therefore drawn with fog on.
    kwSetFogEnable(1);
    if (!(mask & 0x400u)) return;
    // Worked out once for all eight lamps, so they flash in step.
    const std::uint32_t colour = TombrelLampColour(GameFrameCount);
    kwSetTextureList(&Stage28LampList);
    KwModel* lamp = TombrelModel(TrLamp);
    for (const KwVector& at : TrLampPoints) {
        // Each lamp gets its own push and pop. Without them the offsets would add up from one lamp
        // to the next.
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
        // Full white needs no tint, so the plain draw serves frames 4 and 5 of each cycle.
        if (colour != 0xFFFFFFFFu) CnkModelDrawTint(colour, lamp);
        else kwDrawChunkModel(lamp);
        kwPopMatrixStack();
    }
}

void TombrelStart() {
    if (Task* clip = TaskCreate(0, tombrel::BgClip, "BgClip")) {
        // If the work block can't be had, the task is freed and the stage starts without it.
        // Nothing here then narrows the land mask to the player's zone.
        clip->work = TaskAllocData1();
        if (!clip->work) TaskFree(clip);
    }
    LandDrawSwitch = 1;
    StageLandStartAs(28, {4000.0f, 1.0f, false, 0});
    // Has to come before the load on the next line, which would otherwise see a null list in this
    // slot.
    Stage28ObjArchives[Stage28LandArchive].list = StageLandTexList(28, "texlist_landtx28");
    StageTexturesLoad(Stage28ObjArchives, ObjectTexGroups(), Stage28BgArchives, Stage28BgGroups);
    StagePlacementStart(&Stage28ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage28LightA, Stage28LightB, "stg28_light.bin");
    StageMusicFadeInStart(Stage28Music, nullptr, nullptr);
    PathManagerInit(Stage28NoPaths);
    StageBackgroundCreate(TombrelBgDisplay);
    StageFallDeathStart(Stage28Zones);
    TombrelMotionsRegister();
    // TombrelEnd removes both hooks by naming the same functions, so a handler changed here must
    // be changed there too.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageFogFileStart("stg28_fog.bin");
    EfObjLightCreate();
    StageHintsStart(28, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_tr.mlt", &Stage28SeTable);
    StageBlockMapFlagSet();
}

void TombrelEnd() {
    StageHintsEnd();
    EfObjLightFree();
    StageFogEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same four arguments as the load in TombrelStart, so what was loaded is what gets
    // released.
    StageTexturesRelease(Stage28ObjArchives, ObjectTexGroups(), Stage28BgArchives, Stage28BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    TombrelMotionsUnregister();
    LandBlocks.present = 0;
    // BgClip leaves a single zone bit in the first word. Setting every bit in both words keeps
    // that clip from outliving the stage.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
}
