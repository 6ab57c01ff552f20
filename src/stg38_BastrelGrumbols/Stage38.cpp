// Stage 38's module: start and end, the first update (the fences and slabs,
// the first guide text), the steady update after it (the fog manager, the
// ambience, the second guide text), the block clip and the fog zones.
#include "src/stg38_BastrelGrumbols/Stage38.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/FogTask.h"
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
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgerText.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundBank.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg13_Lorneck/NoControlZone.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelStart.h"
#include "src/stg34_BastrelTavik/Stage34.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

ModuleRecord Stage38Record = {{'S', 'T', 'G', '3', '8', ' ', ' ', ' '}, 0, Stage38Start, Stage38End, Stage38Exec};

// Holds the single block bit chosen by the last clip. It is 0x2 before the first clip and again
// after the stage ends.
std::uint32_t Stage38Mask = 0x2;
// The bit before the last clip; together the two masks tell Stage38Steady which border the camera
// has just crossed.
std::uint32_t Stage38PreviousMask = 0x2;
// 0 is undecided, 1 below the surface and 2 above it. Once decided, Stage38FogZoneStep never
// returns to 0; Stage38Start and Stage38Open set it back.
std::uint8_t Stage38FogZone = 0;
std::uint8_t Stage38GuideShown = 0;
std::int32_t Stage38UnderwaterCounter = 0;
// FogCurrent.a is pointed straight at these two records, so they must keep their addresses while
// the fog is in use.
FogFile Stage38FogUpper = {};
FogFile Stage38FogLower = {};
Task* Stage38Debris = nullptr;
// Only the two addresses are passed on, one for each ambient sound; the request and the volume
// call of a sound must use the same one.
const char Stage38AmbientKeys[2] = {0, 0};

namespace {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;

// The count 84 is written again in Stage38ObjectList, so both change together. With a row too few
// the array would still compile and end in a zeroed row without a function.
constexpr ObjectListRow Stage38Rows[84] = {
    {W, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0000, 0.0f, SpringExec, "SPRA   "},
    {W, 2, 0x0000, 0.0f, SpringBExec, "SPRB   "},
    {W, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {WE, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU "},
    {WEA, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH   "},
    {W, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {WE, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {WE, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W, 2, 0x0000, 0.0f, SearchBoxExec, "SCHBOX"},
    {W, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {WV, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {WV, 2, 0x0000, 0.0f, WeightPresserExec, "SSS"},
    {W, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {WV, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {WE, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {WE, 2, 0x0000, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0x0004, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0x0000, 0.0f, DoorInit, "KDDOOR"},
    {W, 2, 0x0030, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W, 2, 0x0020, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W, 2, 0x0020, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W, 2, 0x0000, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W, 2, 0x0000, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W, 2, 0x0000, 0.0f, MODMOD, "MODMOD "},
    {W, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {WE, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x0001, 360000.0f, GoalDoorInit, "GOAL DOOR"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {WE, 2, 0x0001, 1000000.0f, StepInit, "STEP"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {WE, 2, 0x0000, 0.0f, LazerInit, "LAZER"},
    {WE, 2, 0x0001, 1000000.0f, StepBInit, "STEPB"},
    {W, 2, 0x0000, 0.0f, BlSwitchInit, "BL SWITCH"},
    {WEA, 2, 0x0001, 360000.0f, BlockInit, "BLOCK"},
    {WEA, 2, 0x0001, 360000.0f, Block2Init, "BLOCK2"},
    {W, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x0005, 6250000.0f, OvExec, "E OV"},
    {W, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W, 2, 0x0004, 0.0f, VorraExec, "E VORRA"},
    {W, 2, 0x0004, 0.0f, PathVorraExec, "E PATHVORRA"},
    {W, 2, 0x0000, 0.0f, ObjectBzStream, "STREAM"},
    {W, 2, 0x0000, 0.0f, ObjectBubbleVent, "BUBBLE"},
    {W, 2, 0x0000, 0.0f, ObjectBubbleField, "BUBBLES"},
    {WE, 2, 0x0000, 0.0f, ClearSwInit, "CLEAR SW"},
    {W, 2, 0x0004, 0.0f, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0x0000, 0.0f, ObjectBzUpstream, "UPSTREAM"},
    {W, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
};

constexpr int Stage38ObjArchiveCount = 3;
TexListEntry Stage38ObjEntries[Stage38ObjArchiveCount][64] = {};
// Each list points into its own row of 64 entries, so a count here may not exceed 64 unless the
// storage grows with it.
TexList Stage38ObjLists[Stage38ObjArchiveCount] = {
    {Stage38ObjEntries[0], 64}, {Stage38ObjEntries[1], 14}, {Stage38ObjEntries[2], 13}};
TexArchivePair Stage38ObjArchives[] = {{"objtex_bz_common", &Stage38ObjLists[0]},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"stg38_water", &Stage38ObjLists[1]},
                                       {"bz_poison", &Stage38ObjLists[2]},
                                       // The land's own list, linked and not loaded again.
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// The first four entries are the background's pictures, and entry 4 is handed out separately by
// Stage38ShaftTexList. Changing the order of the pictures means changing that offset too.
TexListEntry Stage38BgEntries[64] = {};
TexList Stage38BgList = {{Stage38BgEntries, 64}};
TexArchivePair Stage38BgArchives[] = {{"bgtex38", &Stage38BgList}, {nullptr, nullptr}, {nullptr, nullptr}};
TexList* const* Stage38ObjGroups[4] = {nullptr, nullptr, nullptr, nullptr};

const LightEntry Stage38LightA = {{0.2f, -1.0f, 0.3f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage38LightB = {{0.2f, -1.0f, 0.3f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// The 5 equals the number of named pairs in Stage38ObjArchives and so is also the index of the
// first empty pair after them. Another archive in that table means raising it. Stage38End passes
// this same record back to undo the start.
const BastrelStageFiles Stage38Files = {38, Stage38ObjArchives, 5, Stage38BgArchives, Stage38ObjGroups,
                                        &Stage38ObjectList, &Stage38LightA, &Stage38LightB, "b_astr_2.adx"};

// Bank 5 cues 0 to 18, then bank 6 cues 0 to 4 played in voice class 2.
const SeDescriptor Stage38SeRows[24] = {
    {5, 0, 1, 0, 0},  {5, 1, 1, 0, 0},  {5, 2, 1, 0, 0},  {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},  {5, 5, 1, 0, 0},
    {5, 6, 1, 0, 0},  {5, 7, 1, 0, 0},  {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},  {5, 10, 1, 0, 0}, {5, 11, 1, 0, 0},
    {5, 12, 1, 0, 0}, {5, 13, 1, 0, 0}, {5, 14, 1, 0, 0}, {5, 15, 1, 0, 0}, {5, 16, 1, 0, 0}, {5, 17, 1, 0, 0},
    {5, 18, 1, 0, 0}, {6, 0, 1, 2, 0},  {6, 1, 1, 2, 0},  {6, 2, 1, 2, 0},  {6, 3, 1, 2, 0},  {6, 4, 1, 2, 0}};
// 24 is the 19 rows of bank 5 plus the 5 of bank 6 and must follow the table's length.
const SeTable Stage38SeTable = {24, Stage38SeRows};

// The stage's six motions for slots 117 to 122 (program data: 62 nodes
// without keys, so a player posed by one holds the pose he has).
struct Stage38MotionNode {
    // The layout matches the node table of Stage 37's machine motion: a key list, its count and a
    // filler word for each node.
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stage38MotionNode Stage38MotionNodes[62] = {};
// The 62 must agree with the length of the node array and with the rows below, otherwise a reader
// of the motion would run past the nodes.
KwMotion Stage38Motion = {Stage38MotionNodes, 60, kKwMotionAngles, 1, 62};
// The six slots share one motion, so a change to it shows in each of them. The row with slot -1
// ends the table.
const StageMotionRow Stage38Motions[] = {{117, 62, &Stage38Motion}, {118, 62, &Stage38Motion},
                                         {119, 62, &Stage38Motion}, {120, 62, &Stage38Motion},
                                         {121, 62, &Stage38Motion}, {122, 62, &Stage38Motion},
                                         {-1, 0, nullptr}};

// The two fall zones: flat zone nodes deep beside the base.
struct Stage38Zones {
    LandBoxModel zones[2];
    // One row more than there are zones: the last stays zero and marks the end, since
    // StageFallDeathStart is given no count. The rows hold addresses inside this same object, so
    // it must not be copied or moved.
    KillZoneRow rows[3] = {};
    Stage38Zones() {
        // The zones' polygons stand where the zones are (the zone test reads them as they are).
        zones[0].Build(-900.0f, -520.0f, -400.0f, -500.0f, -500.0f, 0.0f, 290.0f, {-700.0f, -510.0f, -200.0f});
        // The box runs from 500 to 900 in x, -520 to -500 in y and -1400 to -1000 in z, which puts
        // its centre at (700, -510, -1200). Its half diagonal is the root of 200² + 10² + 200²,
        // about 283, so the radius 290 encloses it. Moving the box means moving the centre with
        // it.
        zones[1].Build(500.0f, -520.0f, -1400.0f, 900.0f, -500.0f, -1000.0f, 290.0f, {700.0f, -510.0f, -1200.0f});
        rows[0] = {0x3FFFFu, &zones[0].node};
        rows[1] = {0x3FFFFu, &zones[1].node};
    }
};
Stage38Zones& Zones() {
    // Built on the first call and kept until the program ends, so the row and node addresses given
    // to the fall check stay valid across visits to the stage.
    static Stage38Zones zones;
    return zones;
}

// Cleared by Stage38Start, so that each new visit runs the opening update again.
bool Stage38Opened = false;
// Non-null while a smoke task is alive. Stage38Start tests it to avoid making a second one, and
// SmokeGone clears it when the task goes.
Task* Stage38SmokeTask = nullptr;

void Stage38Guide(int number) { MsgerCreate(1, nullptr, nullptr, 0, number); }

// The camera of the screen being run: screen 0 in one-player play, where the
// second screen's view is only a leftover.
const CameraView* CurrentView() {
    // The range test also protects the array: a screen number of 0, below it or beyond the last
    // block falls back to view 0. The view returned may still be null, which both callers check.
    const bool second = TwoPlayerMode && CameraCurrentScreen > 0 && CameraCurrentScreen < CameraBlockCount;
    return CameraViews[second ? CameraCurrentScreen : 0];
}

void DebrisMode(std::uint8_t mode) {
    // The debris may not have been created, so a missing task or work block is passed over
    // quietly.
    if (Stage38Debris && Stage38Debris->work) Stage38Debris->work->mode = mode;
}

// The fog zones: the lower record and the debris below the surface, the upper
// record without debris above it. The fog manager exists only from the hook's
// second update: until then the zone changes but no record is written.
void Stage38BgExec(Task*) {
    const CameraView* view = CurrentView();
    if (!view) return;
    // The near plane can dip under the surface while the camera's own position is still above it;
    // that already counts as being below.
    const bool crosses = CameraNearPlaneBelowLevel(Stage38WaterLevel) != 0;
    const std::uint8_t next = Stage38FogZoneStep(Stage38FogZone, view->pos.y, view->pos.z, crosses);
    // Everything after this line runs only on a change of zone, so a fog record set elsewhere is
    // not overwritten on each update.
    if (next == Stage38FogZone) return;
    Stage38FogZone = next;
    if (FogManagerTask) {
        // With no second record and a blend of 0, the fog changes at once and does not fade.
        FogCurrent.a = next == 1 ? &Stage38FogLower : &Stage38FogUpper;
        FogCurrent.b = nullptr;
        FogCurrent.blend = 0.0f;
    }
    // Done even without a fog manager, so the debris follows the zone from the first decision on.
    DebrisMode(next == 1 ? 0 : 1);
}

void SmokeGone(Task* task) {
    // The comparison keeps a late end of some other smoke task from clearing the pointer to the
    // current one.
    if (Stage38SmokeTask == task) Stage38SmokeTask = nullptr;
}

void Stage38Open() {
    Stage38FencesCreate();
    // From 0 the next zone step can go to either side, so the zone is decided afresh from where
    // the camera stands.
    Stage38FogZone = 0;
    Stage38GuideShown = 0;
    Stage38Guide(21);
}

void Stage38Steady() {
    // Runs outside the freeze test, so the fog manager is looked after while the game is frozen as
    // well.
    FogtaskKeepAlive();
    if (!GameFreeze) {
        // The sound is asked for again on each update with a time of 10, and no call here stops
        // the other one when the choice changes. During a freeze neither request is renewed.
        if (Stage38UpperAmbience(Stage38Mask)) {
            SeRequestTimed(19, &Stage38AmbientKeys[0], 1, 0, 10);
            SeSetVolume(&Stage38AmbientKeys[0], 19, -20);
        } else {
            SeRequestTimed(21, &Stage38AmbientKeys[1], 1, 0, 10);
            // Unlike the upper sound's fixed -20, this volume is worked out anew from the frame
            // counter on each update.
            SeSetVolume(&Stage38AmbientKeys[1], 21, Stage34AmbientVolume(ClockFrameCount));
        }
    }
    // Both bits must match at the same moment, so the text needs a direct step from block 0x2 to
    // 0x800. At y 300, a camera going from z -440 to z -460 between two clips makes that step;
    // reaching 0x800 from 0x4 or 0x1000 does not.
    if (!Stage38GuideShown && (Stage38PreviousMask & 0x2u) && (Stage38Mask & 0x800u)) {
        Stage38Guide(22);
        // Set after the first showing, so crossing the border again stays silent until Stage38Open
        // clears it.
        Stage38GuideShown = 1;
    }
}

} // namespace

const ObjectList Stage38ObjectList = {84, Stage38Rows};

KwTexList* Stage38BgTexList() { return &Stage38BgList; }
// The light shafts' atlas: the picture after the four background ones.
KwTexList* Stage38ShaftTexList() {
    // A one-picture window onto the background's storage, not a copy: it shows whatever has been
    // loaded into entry 4. It is static because its address is handed out.
    static KwTexList shafts = {Stage38BgEntries + 4, 1};
    return &shafts;
}
KwTexList* Stage38WaterTexList() { return &Stage38ObjLists[1]; }
KwTexList* Stage38PoisonTexList() { return &Stage38ObjLists[2]; }
// The specks' one texture: the first of the base's common objects.
KwTexList* Stage38DebrisTexList() { return &Stage38ObjLists[0]; }

void Stage38Select() { ModuleRecordSet(&Stage38Record); }
// Registering only makes the stage known by name; the record is put in place when Stage38Select is
// called.
void Stage38Register() { ModuleRegister("stg38", &Stage38Record, Stage38Select); }

std::uint32_t Stage38BlockBits(float y, float z) {
    // The tests run from special to general and the first match wins, so exactly one bit comes
    // back. At y 100 and z -460 the result is 0x4, although z is also below -450. Swapping the
    // lines would change which block is drawn.
    if (z < -1100.0f) return 0x1000;
    if (y < 200.0f && z < -700.0f) return 0x8;
    if (y < 200.0f && z < -350.0f) return 0x4;
    // Points with y below 200 have already been taken above, so this catches z from -1100 up to
    // -450 at heights of 200 and more.
    if (z < -450.0f) return 0x800;
    // From here z is at least -450 and height alone decides: below 400 gives 0x2, 400 up to 560
    // gives 0x200000, and 560 or more gives 0x400000.
    if (y < 400.0f) return 0x2;
    if (y >= 560.0f) return 0x400000;
    return 0x200000;
}

void Stage38BgClip(Task*) {
    // Saved before the new value is chosen, and also when there is no camera; the two masks are
    // then equal and no crossing is seen.
    Stage38PreviousMask = Stage38Mask;
    // Without a camera the blocks stay as they were.
    if (const CameraView* view = CurrentView()) Stage38Mask = Stage38BlockBits(view->pos.y, view->pos.z);
    // Both land masks get the same bits, so the two always show the same block here.
    LandBlockMask[0] = LandBlockMask[1] = Stage38Mask;
}

std::uint8_t Stage38FogZoneStep(std::uint8_t zone, float y, float z, bool crosses) {
    // Going under needs z below 360, but staying under does not: a camera in zone 1 that moves
    // past 360 below the surface keeps zone 1, while one in zone 0 or 2 there keeps its own.
    if ((zone == 2 || zone == 0) && z < 360.0f && (y <= Stage38WaterLevel || crosses)) return 1;
    // Rising needs both the position and the near plane clear of the water. This excludes the
    // condition above, so the zone cannot flip back and forth for a camera that stands still.
    if ((zone == 1 || zone == 0) && y > Stage38WaterLevel && !crosses) return 2;
    return zone;
}

std::int32_t Stage38Exec() {
    // The first update does the opening alone; the steady work begins with the second.
    if (!Stage38Opened) {
        Stage38Opened = true;
        Stage38Open();
        return 0;
    }
    Stage38Steady();
    return 0;
}

void Stage38Start() {
    Stage38Opened = false;
    kwSetBackgroundColor(0xE6AF32u, 0xE6AF32u, 0xE6AF32u);
    Stage38Mask = Stage38PreviousMask = 0x2;
    Stage38FogZone = 0;
    Stage38UnderwaterCounter = 0;
    if (Task* clip = TaskCreate(0, Stage38BgClip, "BgClip")) {
        clip->work = TaskAllocData1();
        // A task that gets no work block is given back at once. Without the clip task, Stage38Mask
        // would stay at 0x2.
        if (!clip->work) TaskFree(clip);
    }
    BastrelStageStart(Stage38Files);
    if (Task* bg = TaskCreateWithWork(1, "BgExec", Stage38BgExec, TaskWithWork)) {
        if (!bg->work) {
            TaskFree(bg);
        } else {
            // The draw functions are attached only once the work block is there: the background in
            // the normal pass, the water in the late one.
            bg->display = Stage38BgDisplay;
            bg->displayLate = Stage38WaterPass;
        }
    }
    StageFallDeathStart(Zones().rows);
    StageMotionsRegister(Stage38Motions);
    // Each of these five hooks has its removal in Stage38End with the same function, so a hook
    // added here needs a partner there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    // The hook makes the fog manager; the two zones' records come first.
    FogFileLoad("stg38_fogB.bin", &Stage38FogUpper);
    FogFileLoad("stg38_fog.bin", &Stage38FogLower);
    StageFogStateAtStart(StageFogAtStart::Off);
    // The late draw is attached only when creation succeeds, and a debris task still held is kept
    // instead of making another.
    if (!Stage38Debris && MizugomiCreate(&Stage38Debris)) Stage38Debris->displayLate = Stage38DebrisDisplay;
    EfObjLightCreate();
    StageHintsStart(38, false);
    if (!Stage38SmokeTask) {
        if (Task* smoke = TaskCreate(1, SmokeExec, "SmokeExec")) {
            smoke->work = TaskAllocData1();
            if (!smoke->work) {
                TaskFree(smoke);
            } else {
                smoke->work->id = 0;
                // The destructor is set before the pointer is stored, so the pointer is cleared
                // whenever the held task is freed.
                smoke->destructor = SmokeGone;
                Stage38SmokeTask = smoke;
            }
        }
    }
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_bl_gb.mlt", &Stage38SeTable);
    // Last: the land draws only the blocks the clip chooses.
    StageBlockMapFlagSet();
}

void Stage38End() {
    MsgerTextFree();
    EfObjLightFree();
    // Takes the address of the pointer, as the creation did, because Stage38Start makes new debris
    // only when it is null.
    StageTaskFreeHeld(&Stage38Debris);
    StageFogEnd();
    // The hook goes before the textures it draws with are released, so no new splash can be
    // started through it without them.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    BastrelStageEnd(Stage38Files);
    StageMotionsRelease(Stage38Motions);
    LandBlocks.present = 0;
    // Opens every block again; otherwise the land drawn after this stage would stay limited to the
    // last block chosen here.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    Stage38Mask = Stage38PreviousMask = 0x2;
}
