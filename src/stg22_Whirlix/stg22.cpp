// Stage 22's module: the record, the object list, the fall zones, the sound
// rows, and the start and end in the stage's own order of the shared steps.
#include "src/stg22_Whirlix/Stage22.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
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
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg22_Whirlix/o_wx_lazer.h"
#include "src/stg24_Turbane/o_tb_tbcont.h"
#include "src/stg27_Driftel/Shutter.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

// Runs a stage through one module record: registering names it, selecting installs it, and its
// start and end functions set up and take down the stage. The tables before them are handed to the
// shared loaders; some are constant, while the texture tables have empty slots that the start
// fills once the land and model lists can be asked for. The fall zones and rail paths are built in
// static storage, since the shared code is given pointers into them. The end passes the same
// texture, motion and hook entries back, so what was loaded and what is released stay matched.
// Gravity and the control task pointer are reset at both ends.
ModuleRecord Stage22Record = {{'S', 'T', 'G', '2', '2', ' ', ' ', ' '}, 0, Stage22Start, Stage22End, WhirlixModuleExec};

namespace {

// The four masks fill the first column of the object rows: W asks for the work block alone, the
// others add one or two further blocks to it.
constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array size comes from Stage22ObjectRows, not from the rows written here. A row too many
// fails to compile, but a row too few compiles and leaves a zeroed row with a null function at the
// end, so change the constant together with the list.
constexpr ObjectListRow Stage22Rows[Stage22ObjectRows] = {
    {W, 2, 0x10, 0.0f, Ring, "RING   "},
    {W, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0, 0.0f, SpringExec, "SPRA   "},
    {W, 2, 0x0, 0.0f, SpringBExec, "SPRB   "},
    {W, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {WE, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W, 2, 0x0, 0.0f, DashPanelExec, "KASOKU "},
    {WEA, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH   "},
    {W, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W, 2, 0x1, 1210000.0f, GoalRingInit, "GOALRING"},
    {W, 2, 0x4, 0.0f, ObjectGem, "GEM"},
    {W, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0x1, 1000000.0f, ObjectWxOri, "ORI"},
    {W, 2, 0x1, 1210000.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x1, 4000000.0f, ObjectWxContWood, "CGWOOD"},
    {W, 2, 0x1, 4000000.0f, ObjectWxContIron, "CGIRON"},
    {WE, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {WE, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {WV, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W, 2, 0x1, 4000000.0f, ObjectWxSolidBox, "SGOLID"},
    {W, 2, 0x0, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {WV, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {WE, 2, 0x1, 1000000.0f, PedestalInit, "GRBDAI"},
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
    {W, 2, 0x0, 0.0f, MODMOD, "MODMOD "},
    {W, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0x2, 0.0f, LensFlareInit, "EFLENSF0"},
    {WE, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x4, 0.0f, YolmExec, "E YOLM"},
    {W, 2, 0x4, 0.0f, OvExec, "E OV"},
    {W, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x0, 0.0f, SwRingLineInit, "SWDRNGL"},
    // The common ring of the name, then the stage's own, which turns gravity.
    {W, 2, 0x0, 0.0f, SwRingCircleInit, "SWDRNGC"},
    {W, 2, 0x0, 0.0f, ObjectWxGRing, "SWDRNGC"},
    {W, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W, 2, 0x4, 1000000.0f, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0x5, 1000000.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x4, 0.0f, VorraExec, "E VORRA"},
    {W, 2, 0x1, 1000000.0f, ObjectWxShutter, "SHUTTER"},
    {W, 2, 0x0, 0.0f, ObjectWxGlind, "GLIND"},
    {W, 2, 0x1, 1000000.0f, ObjectWxKaz3, "KAZ3"},
    {WE, 2, 0x0, 0.0f, ObjectWxGSwitch, "GSWITCH2"},
    {W, 2, 0x1, 1000000.0f, ObjectWxPoison, "POISON"},
    {W, 2, 0x0, 0.0f, ObjectWxLightA, "LIGHT_A"},
    {W, 2, 0x0, 0.0f, ObjectWxLightBcde, "LIGHT_BCDE"},
    {W, 2, 0x0, 0.0f, ObjectWxDitch, "DITCH"},
    {W, 2, 0x0, 0.0f, ObjectWxMecha, "MECHA"},
    {W, 2, 0x0, 0.0f, ObjectWxCapsule, "CAPSULE"},
    {WE, 2, 0x0, 0.0f, ObjectWxLazer, "LAZER"},
    {WV, 2, 0x0, 0.0f, ObjectWxPic, "PIC"},
    {W, 2, 0x0, 0.0f, ObjectWxArrow, "ARROW"},
    {W, 2, 0x1, 1000000.0f, ObjectTbCont, "TBCONT"},
};

// The background archive's list: the thirteen poison frames, the land's
// floor, the ping-pong layer's five frames and the pulsing layer's picture,
// named so that the pools' list and the land layers' lists link to them.
TexListEntry Stage22BgEntries[20] = {
    {"tx_poison001", 0, nullptr}, {"tx_poison002", 0, nullptr}, {"tx_poison003", 0, nullptr},
    {"tx_poison004", 0, nullptr}, {"tx_poison005", 0, nullptr}, {"tx_poison006", 0, nullptr},
    {"tx_poison007", 0, nullptr}, {"tx_poison008", 0, nullptr}, {"tx_poison009", 0, nullptr},
    {"tx_poison010", 0, nullptr}, {"tx_poison011", 0, nullptr}, {"tx_poison012", 0, nullptr},
    {"tx_poison013", 0, nullptr}, {"wx_floor", 0, nullptr},     {"wx_uv0", 0, nullptr},
    {"wx_uv1", 0, nullptr},       {"wx_uv2", 0, nullptr},       {"wx_uv3", 0, nullptr},
    {"wx_uv4", 0, nullptr},       {"wx_pulse", 0, nullptr}};
// The count must follow the entries: 13 poison frames, 1 floor, 5 ping-pong frames and 1 pulsing
// picture make 20.
TexList Stage22BgList = {{Stage22BgEntries, 20}};
TexArchivePair Stage22BgArchives[] = {{"bgtex22", &Stage22BgList}, {nullptr, nullptr}};
// Ten slots, empty until the start fills 0, 7 and 8. The table is static and keeps its pointers
// after the stage ends, so each start clears it first.
TexList* Stage22BgGroup[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// Points at the group table itself, so lists written into that table at the start are seen here
// without rebuilding anything. The null entry closes the list.
TexList* const* Stage22BgGroups[] = {Stage22BgGroup, nullptr};
// The first entry has its file name but gets its list at the start. The fourth never gets a name,
// only the land's list, and the fifth stays null in both fields to close the table.
TexArchivePair Stage22ObjArchives[] = {{"objtex_stg22", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the nameless fourth entry above. Inserting an archive before that entry means raising
// this too, or the land's list overwrites another archive's.
constexpr int Stage22LandArchive = 3;
// The object archives' groups: the common effect and ring lists, and the floor
// spot's own pair.
TexList* Stage22SpotGroup[] = {nullptr, nullptr};
// The lists come from functions, so the table is filled on each call instead of being initialised.
// It is static because callers keep using it after the return; the start and the end both call
// this and get the same array, with its fourth slot left null.
TexList* const* const* Stage22ObjGroups() {
    static TexList* const* groups[4] = {};
    Stage22SpotGroup[0] = static_cast<TexList*>(WhirlixSpotTexList());
    groups[0] = EffectTexGroup();
    groups[1] = RingTexGroup();
    groups[2] = Stage22SpotGroup;
    return groups;
}

// Rows 0-22 on sheet 5 (21 heard to 900), 23-27 on sheet 6; four of those
// play as positioned loops and one more loops in place.
const SeDescriptor Stage22SeRows[28] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},  {5, 4, 0, 0, 0},  {5, 5, 0, 0, 0},
    {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},  {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},  {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
    {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0}, {5, 14, 0, 0, 0}, {5, 15, 0, 0, 0}, {5, 16, 0, 0, 0}, {5, 17, 0, 0, 0},
    {5, 18, 0, 0, 0}, {5, 19, 0, 0, 0}, {5, 20, 0, 0, 0}, {5, 21, 0, 0, 900}, {5, 22, 0, 0, 0}, {6, 0, 2, 2, 0},
    {6, 1, 2, 2, 0},  {6, 2, 2, 2, 0},  {6, 3, 0, 2, 0},  {6, 4, 2, 2, 0}};

// The fall zones: quads (flat, or tilted from y0 on the near z edge to y1 on the far one).
struct WxZone {
    // Corners relative to the node's position, not world coordinates.
    KwVector points[4];
    std::uint16_t indices[4];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel model{};
    KwObject node{};
    // The sizes are half extents. For the fourth zone, at y -934 and z -4855 with halfZ 170, y0 86
    // and y1 -84, the near edge lies at z -5025 and y -848, the far edge at z -4685 and y -1018.
    WxZone(KwVector at, float halfX, float halfZ, float y0 = 0.0f, float y1 = 0.0f) {
        // Bit 0 of a corner's index picks the x side and bit 1 the z side, so corners 0 and 1
        // share the near edge and 2 and 3 the far one.
        points[0] = {-halfX, y0, -halfZ};
        points[1] = {halfX, y0, -halfZ};
        points[2] = {-halfX, y1, halfZ};
        points[3] = {halfX, y1, halfZ};
        for (std::uint16_t i = 0; i < 4; ++i) indices[i] = i;
        meshSet = {kKwBasicQuads, 1, indices, nullptr, nullptr, nullptr, nullptr, 4};
        material = {0, 0, 0, 0, kKwBasicDoubleSided};
        // The radius is the flat half diagonal plus 90, which covers any tilt with y0 and y1
        // within 90 of zero. With half extents 151.5 and 170 the diagonal is about 227.7 and the
        // radius 317.7, while a corner raised by 86 is only about 243.4 away. A steeper zone needs
        // a larger margin.
        model = {points, nullptr, 4, &meshSet, &material, 1, 1, {0, 0, 0}, std::sqrt(halfX * halfX + halfZ * halfZ) + 90.0f};
        node.flags = 0x16u;
        // The node points at this object's own model, which points at its own corners and mesh
        // set. A copied or moved WxZone would still point into the source, so zones are built in
        // place and stay there.
        node.model = &model;
        node.form = KwModelForm::Basic;
        node.position = at;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};
// The fourth and fifth zones are the same tilted quad at two heights, -934 and -648, and the
// seventh and eighth repeat this at 417 and 131: both pairs are 286 apart.
WxZone Zones[9] = {{{-9891, -1380, -6284}, 1350, 975},          {{-5455, -1353, -3205}, 300, 195},
                   {{-3010, 50, -550}, 227.25f, 195},          {{-9710, -934, -4855}, 170.4375f, 170, 86, -84},
                   {{-9710, -648, -4855}, 170.4375f, 170, 86, -84}, {{-1050, -245, -400}, 675, 195},
                   {{-3830, 417, -1030}, 151.5f, 170, 86, -84}, {{-3830, 131, -1030}, 151.5f, 170, 86, -84},
                   {{-8655, -1165, -3805}, 151.5f, 195}};

// The stage's seven grind rails: kind-1 paths of points 100 or less apart
// between their corners. Four run over floors and take a player whose gravity
// points down; three hang under the ceilings of the rooms that are walked
// upside down (their points' up vector turned over) and take a player whose
// gravity points up.
struct WxRail {
    KwVector from, to;
    // Decides both the up vector of the points and the control function of the path, so the two
    // cannot disagree.
    bool underside;
};
// Sized by Stage22PathCount: a missing row would become a rail of zero length at the origin, not
// an error.
constexpr WxRail WxRails[Stage22PathCount] = {
    {{-5955.0f, -1150.0f, -3205.0f}, {-4955.0f, -1150.0f, -3205.0f}, false},
    {{-1550.0f, -60.0f, -400.0f}, {-550.0f, -60.0f, -400.0f}, false},
    {{-3600.0f, 300.0f, -1500.0f}, {-3000.0f, 200.0f, -1100.0f}, false},
    {{-9000.0f, -1300.0f, -4200.0f}, {-7600.0f, -1200.0f, -4000.0f}, false},
    {{-10300.0f, -500.0f, -2600.0f}, {-8700.0f, -500.0f, -2600.0f}, true},
    {{-10300.0f, -500.0f, -3200.0f}, {-8700.0f, -500.0f, -3200.0f}, true},
    {{-10600.0f, -1000.0f, -2400.0f}, {-10600.0f, -1000.0f, -1400.0f}, true},
};

// Owns the points, the path records that point into them and the list that points at the records.
// These inner pointers hold only while the object stays where it was built.
struct WxRailPaths {
    std::vector<PathPoint1> points[Stage22PathCount];
    PathData paths[Stage22PathCount]{};
    // One slot longer than the rails and zeroed, so the last entry remains null and ends the list.
    PathData* list[Stage22PathCount + 1]{};
    WxRailPaths() {
        for (int r = 0; r < Stage22PathCount; ++r) {
            const WxRail& rail = WxRails[r];
            const KwVector d = {rail.to.x - rail.from.x, rail.to.y - rail.from.y, rail.to.z - rail.from.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Rounding up keeps each step at 100 or less. The first rail is 1000 long and gets 10
            // steps of 100; the third is about 728 long and gets 8 steps of about 91. The minimum
            // of 1 keeps a rail of zero length from dividing by zero below.
            const int segments = std::max(1, static_cast<int>(std::ceil(length / 100.0f)));
            const float step = length / static_cast<float>(segments);
            // Level up vectors: (0, 1, 0), or (0, -1, 0) under a ceiling.
            const std::int16_t turn = rail.underside ? static_cast<std::int16_t>(-32768) : 0;
            // The loop includes the end value, so a rail has one point more than it has steps and
            // both corners are points: 11 for the first rail.
            for (int i = 0; i <= segments; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(segments);
                // Each point stores the distance to the next one, and the last stores 0 because
                // nothing follows, so the distances add up to the rail's length. A turn of -32768
                // is half a circle in 16-bit angles, which points the up vector down.
                points[r].push_back({0, turn, i < segments ? step : 0.0f, rail.from.x + d.x * t,
                                     rail.from.y + d.y * t, rail.from.z + d.z * t});
            }
            // The address of the points is taken only after the last one is added, because a
            // growing vector can move its storage and leave the path with a dead pointer.
            paths[r] = {1, static_cast<std::int16_t>(points[r].size()), length, points[r].data(),
                        rail.underside ? PathCtrlOrientedDown : PathCtrlOrientedUp};
            list[r] = &paths[r];
        }
    }
};

// Built on the first call and kept for the whole program, so restarting the stage reuses the same
// paths. Take the result by reference: a copy's records would still point into the original.
WxRailPaths& Rails() {
    static WxRailPaths rails;
    return rails;
}

// Pairs opaque colours with bit words. The row count is passed separately as 13 in Stage22Start,
// so a new row has to be counted there as well.
const LandColourRow Stage22BlockColours[13] = {
    {0xFF000000u, 0x0},     {0xFFFFFF00u, 0x8C2},   {0xFFFF0000u, 0x1886}, {0xFFFF00FFu, 0x1180}, {0xFF00FFFFu, 0x18004},
    {0xFFFF7D00u, 0x210C},  {0xFF0000FFu, 0x16300}, {0xFF007D00u, 0x20010}, {0xFF7D007Du, 0x4200}, {0xFF7D0000u, 0xC620},
    {0xFF007D7Du, 0x460},   {0xFF00FF00u, 0x30040}, {0xFF00007Du, 0x60000}};

// Makes the background task in steps that can fail, and publishes it only when complete. On either
// failure it returns quietly and the stage starts without a new background.
void Stage22BackgroundCreate() {
    Task* bg = TaskCreate(1, WhirlixBgInit, "BgExec");
    if (!bg) return;
    bg->work = TaskAllocData1();
    // A task without its work block is freed at once, before the draw functions are attached to
    // it.
    if (!bg->work) {
        TaskFree(bg);
        return;
    }
    bg->display = WhirlixBgDisplay;
    bg->displaySorted = WhirlixBgSortedDisplay;
    bg->destructor = WhirlixBgDestruct;
    // Set last, so this function never stores a task that has no work block. After a failure the
    // field keeps its earlier value.
    CurrentStageState.background = bg;
}

} // namespace

const ObjectList Stage22ObjectList = {Stage22ObjectRows, Stage22Rows};
const SeTable Stage22SeTable = {28, Stage22SeRows};
// Nine zone nodes and a closing row with a null node. A new zone needs a place in Zones and a row
// here, before the closing one.
const KillZoneRow Stage22Zones[10] = {{0x3FFFFu, &Zones[0].node}, {0x3FFFFu, &Zones[1].node}, {0x3FFFFu, &Zones[2].node},
                                      {0x3FFFFu, &Zones[3].node}, {0x3FFFFu, &Zones[4].node}, {0x3FFFFu, &Zones[5].node},
                                      {0x3FFFFu, &Zones[6].node}, {0x3FFFFu, &Zones[7].node}, {0x3FFFFu, &Zones[8].node},
                                      {0, nullptr}};

// The first call builds the paths; the list returned ends with a null entry and belongs to the
// static storage.
PathData** Stage22Paths() { return Rails().list; }

void Stage22Register() { ModuleRegister("stg22", &Stage22Record, Stage22Select); }

// Only installs the record; the stage's own setup waits until the record's start function is run.
void Stage22Select() { ModuleRecordSet(&Stage22Record); }

void Stage22Start() {
    // The pointer and gravity outlive a run of the stage, so both are put back before anything
    // else here can use them.
    WhirlixControlTask = nullptr;
    GravityReset();
    // The land starts before the StageLandTexList calls below, which ask for lists of the same
    // stage 22 by name.
    StageLandStartAs(22, {0.0f, 1.0f, true, 256});
    const KwVector origin = {-11300.0f, 0.0f, 703.1494f}, cell = {26.59091f, 0.0f, 26.5748f};
    LandBlockMapLoad("WHIRLIX.BMP", Stage22BlockColours, 13, &origin, &cell);
    // The background group: the pools' poison frames among the stage's own
    // lists, the two land layers' lists in entries 7 and 8.
    std::fill(std::begin(Stage22BgGroup), std::end(Stage22BgGroup), nullptr);
    // Slots 1 to 6 and 9 stay null here. A further list has to be set before the group is closed
    // below.
    Stage22BgGroup[0] = static_cast<TexList*>(WhirlixPoisonTexList());
    Stage22BgGroup[7] = StageLandTexList(22, "texlist_landtx22_uv");
    Stage22BgGroup[8] = StageLandTexList(22, "texlist_landtx22_x");
    StageTexGroupClose(Stage22BgGroup);
    Stage22ObjArchives[0].list = static_cast<TexList*>(WhirlixObjTexList());
    Stage22ObjArchives[Stage22LandArchive].list = StageLandTexList(22, "texlist_landtx22");
    // Two calls fill the two halves of the same four arguments, background first and objects
    // second, with null for the half not loaded. Stage22End releases both halves in a single call.
    StageTexturesLoad(nullptr, nullptr, Stage22BgArchives, Stage22BgGroups);
    StageTexturesLoad(Stage22ObjArchives, Stage22ObjGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage22ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StageELightA, StageELightB, "stg22_light.bin");
    StageMusicFadeInStart(Stage22Music, nullptr, nullptr);
    PathManagerInit(Stage22Paths());
    Stage22BackgroundCreate();
    StageFallDeathStart(Stage22Zones);
    // The motion rows are stage 12's table, used here as it is; the end must release this same
    // table.
    StageMotionsRegister(Stage12MotionRows);
    // Each hook installed here is removed in Stage22End with the same function, so a changed
    // function has to be changed in both places.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    FogtaskManCreate("stg22_fog.bin", &StageFogRecord);
    kwSetFogEnable(1);
    EfObjLightCreate();
    StageHintsStart(22, true);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_wx.mlt", &Stage22SeTable);
    StageBlockMapFlagSet();
}

void Stage22End() {
    EfObjLightFree();
    FogtaskManFree();
    StageHintsEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // These tables still hold lists obtained from the land, so they are released before
    // StageLandEnd. Stage22ObjGroups refills its static array with a fresh call, which gives the
    // release the same table layout as the load.
    StageTexturesRelease(Stage22ObjArchives, Stage22ObjGroups(), Stage22BgArchives, Stage22BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(Stage12MotionRows);
    GravityReset();
    // Clears the pointer once the placement has ended, so that it does not stay set after the
    // stage.
    WhirlixControlTask = nullptr;
}
