// Stage 35's module: start and end, the first frame (the pens, the first guide
// text), the hum after it, the area clip and the background task's floor-glow
// probe.
#include "src/stg35_BastrelVorbex/Stage35.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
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
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgerText.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundBank.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelStart.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/Camera/CameraArea.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// The name field takes eight characters, padded with spaces and without a closing null.
ModuleRecord Stage35Record = {{'S', 'T', 'G', '3', '5', ' ', ' ', ' '}, 0, Stage35Start, Stage35End, Stage35Exec};

// The area player 1 is in, as a single bit from Stage35AreaBits. Stage35BgClip sets it and passes
// it on to the land code.
std::uint32_t Stage35Mask = 0;
// The area before the latest run of Stage35BgClip. It differs from Stage35Mask only on the run
// that crosses a border, which is how Stage35BgExec notices the step from one area to another.
std::uint32_t Stage35PreviousMask = 0;
// Bit 1 marks guide text 21 as shown and bit 2 marks text 22, so that neither comes up twice.
std::uint8_t Stage35GuideShown = 0;

// Place and yaw of each pen, with 65536 units to a turn; -49152 is therefore the same direction as
// 16384, a quarter turn.
const Stage35Pen Stage35Pens[7] = {{-179.0f, -29.0f, -700.0f, -49152}, {570.0f, -2709.0f, -3120.0f, 0},
                                   {570.0f, -2709.0f, -2770.0f, 32768}, {570.0f, 121.0f, -2284.0f, 0},
                                   {-500.0f, -29.0f, -1021.0f, 32768},  {-500.0f, 579.0f, -879.0f, 0},
                                   {-321.0f, 579.0f, -700.0f, -16384}};

namespace {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;

// The row count is repeated in Stage35ObjectList and must change with it. Flag 0x0001 is set in
// exactly the rows whose float is not zero, so set or clear the two together.
constexpr ObjectListRow Stage35Rows[82] = {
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
    {W, 2, 0x0001, 4410000.0f, ObjectDynamite, "DYNAMITE"},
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
    {WE, 2, 0x0001, 1440000.0f, PedestalInit, "GRBDAI"},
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
    {W, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {WE, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W, 2, 0x0005, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W, 2, 0x0004, 0.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W, 2, 0x0001, 1000000.0f, ShutterInit, "SHUTTER"},
    {WE, 2, 0x0001, 1000000.0f, StepInit, "STEP"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {WE, 2, 0x0001, 1000000.0f, LastStepInit, "LASTSTEP"},
    {W, 2, 0x0001, 1440000.0f, CapsuleBombInit, "CAPSULEBOMB"},
    {WE, 2, 0x0000, 0.0f, LazerInit, "LAZER"},
    {WE, 2, 0x0001, 1000000.0f, StepBInit, "STEPB"},
    {W, 2, 0x0000, 0.0f, BlSwitchInit, "BL SWITCH"},
    {WEA, 2, 0x0001, 360000.0f, BlockInit, "BLOCK"},
    {WEA, 2, 0x0001, 360000.0f, Block2Init, "BLOCK2"},
    {W, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W, 2, 0x0004, 0.0f, VorraExec, "E VORRA"},
    {W, 2, 0x0004, 0.0f, PathVorraExec, "E PATHVORRA"},
    {W, 2, 0x0000, 0.0f, BalkanDoorInit, "GOALDOOR"},
    {W, 2, 0x0004, 0.0f, PlimbExec, "PLIMB THE CAT"},
};

constexpr int Stage35ObjArchiveCount = 6;
// Storage that the lists below point into. A list's count may be smaller than the 64 entries
// reserved, as with the last two, but must not be larger.
TexListEntry Stage35ObjEntries[Stage35ObjArchiveCount][64] = {};
TexList Stage35ObjLists[Stage35ObjArchiveCount] = {{Stage35ObjEntries[0], 64}, {Stage35ObjEntries[1], 64},
                                                  {Stage35ObjEntries[2], 64}, {Stage35ObjEntries[3], 64},
                                                  {Stage35ObjEntries[4], 13}, {Stage35ObjEntries[5], 5}};
TexArchivePair Stage35ObjArchives[] = {{"objtex_bz_common", &Stage35ObjLists[0]},
                                       {"objtex_bz_walker", &Stage35ObjLists[1]},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"bz_poison", &Stage35ObjLists[4]},
                                       {"stg35_machine", &Stage35ObjLists[5]},
                                       // The land's own list, linked and not loaded again.
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the first empty pair in Stage35ObjArchives, the slot for the land's list. An archive
// added before it moves the slot, and this number has to follow.
constexpr int Stage35LandArchive = 6;
TexListEntry Stage35BgEntries[64] = {};
TexList Stage35BgList = {{Stage35BgEntries, 64}};
TexArchivePair Stage35BgArchives[] = {{"bgtex35", &Stage35BgList}, {nullptr, nullptr}, {nullptr, nullptr}};
TexList* const* Stage35ObjGroups[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

const LightEntry Stage35LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage35LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The rows differ only in their second number, which equals the row's index; the count in
// Stage35SeTable must match.
const SeDescriptor Stage35SeRows[24] = {
    {5, 0, 1, 0, 0},  {5, 1, 1, 0, 0},  {5, 2, 1, 0, 0},  {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},  {5, 5, 1, 0, 0},
    {5, 6, 1, 0, 0},  {5, 7, 1, 0, 0},  {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},  {5, 10, 1, 0, 0}, {5, 11, 1, 0, 0},
    {5, 12, 1, 0, 0}, {5, 13, 1, 0, 0}, {5, 14, 1, 0, 0}, {5, 15, 1, 0, 0}, {5, 16, 1, 0, 0}, {5, 17, 1, 0, 0},
    {5, 18, 1, 0, 0}, {5, 19, 1, 0, 0}, {5, 20, 1, 0, 0}, {5, 21, 1, 0, 0}, {5, 22, 1, 0, 0}, {5, 23, 1, 0, 0}};
const SeTable Stage35SeTable = {24, Stage35SeRows};

constexpr const char* Stage35ZoneNames[3] = {"object_stg35_fallzone1", "object_stg35_fallzone2",
                                             "object_stg35_fallzone3"};
// One row more than there are zone names, so that at least one empty row is left at the end.
KillZoneRow Stage35Zones[4] = {};

// The pens: four walls, open at +z with a gap in the -z wall.
const CollisionShape Stage35PenShapes[4] = {
    {0, ColliFormBox, 0x77, 0x0c, 0x2000, {48.0f, 8.5f, -23.0f}, 27.5f, 8.5f, 2.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0x0c, 0x2000, {-48.0f, 8.5f, -23.0f}, 27.5f, 8.5f, 2.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0x0c, 0x2000, {73.5f, 8.5f, 0.0f}, 2.0f, 8.5f, 25.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0x0c, 0x2000, {-73.5f, 8.5f, 0.0f}, 2.0f, 8.5f, 25.0f, 0, 0, 0, 0},
};

// Cleared by Stage35Start and set on the first run of Stage35Exec, so the opening happens once per
// start of the stage.
bool Stage35Opened = false;
// The owner key of the hum.
const char Stage35HumKey = 0;
// The running background task, or null. Stage35GlowRecord and Stage35GlowPulse reach the glow
// through it, and Stage35BgFree clears it.
Task* Stage35Bg = nullptr;
constexpr const char* Stage35Source = "stg35";

// Found zones are packed to the front. If the second object is missing, rows 0 and 1 hold zones 1
// and 3 and the rest are emptied.
void Stage35ZonesFill() {
    int n = 0;
    for (const char* name : Stage35ZoneNames)
        if (KwObject* zone = DataDllLookupBasicObject(name)) Stage35Zones[n++] = {0x3FFFFu, zone};
    // Also wipes rows left over from an earlier start of the stage.
    for (; n < 4; ++n) Stage35Zones[n] = {0, nullptr};
}

void Stage35Guide(int number) { MsgerCreate(1, nullptr, nullptr, 0, number); }

void Stage35PensCreate() {
    for (const Stage35Pen& pen : Stage35Pens) {
        Task* t = TaskCreateWithWork(2, "BgColi", PoisonColi, TaskWithWork);
        if (!t) continue;
        // A task without its work block has nowhere to keep its position, so it is freed and the
        // remaining pens are still made.
        if (!t->work) {
            TaskFree(t);
            continue;
        }
        // The pens share one set of shapes, placed by each task's position and yaw. The two front
        // boxes reach from 20.5 to 75.5 on either side of the middle, which leaves a gap 41 units
        // wide.
        ColliInit(t, Stage35PenShapes, 4, 4);
        t->work->position = {pen.x, pen.y, pen.z};
        t->work->rotation[1] = pen.yaw;
    }
}

Stage35Glow* GlowOf(Task* task) { return Stage35GlowOf(task); }

void Stage35BgFree(Task* task) {
    Stage35GlowFree(task, Stage35Source);
    // Compared first, so that freeing some other task does not clear the pointer to the current
    // one.
    if (Stage35Bg == task) Stage35Bg = nullptr;
}

void Stage35BgExec(Task* task) {
    // The floor is probed only in areas 0x2, 0x100 and 0x400. Elsewhere the record and the pulse
    // keep their last values.
    if (Stage35Mask & 0x502u) Stage35GlowUpdate(task, Stage35Source);
    // Needs a direct step from area 0x40000 to 0x80000 between two clip runs, that is, player 1
    // passing z = -3045. Coming into 0x80000 from another area does not show the text.
    if (!(Stage35GuideShown & 2) && (Stage35PreviousMask & 0x40000u) && (Stage35Mask & 0x80000u)) {
        Stage35Guide(22);
        Stage35GuideShown |= 2;
    }
}

void Stage35Open() {
    Stage35PensCreate();
    // Cleared before the test below, which sets bit 1 again when text 21 is shown.
    Stage35GuideShown = 0;
    // Stage35Start sets this area itself, so the text appears unless the clip has already found
    // player 1 somewhere else.
    if (Stage35Mask & 0x2u) {
        Stage35Guide(21);
        Stage35GuideShown |= 1;
    }
}

void Stage35Hum() {
    if (GameFreeze) return;
    // The request is renewed on each unfrozen frame. The address of Stage35HumKey identifies the
    // hum; its value is not used.
    SeRequestTimed(0x15, &Stage35HumKey, 1, 0, 10);
    SeSetVolume(&Stage35HumKey, 0x15, Stage35HumVolume(ClockFrameCount));
}

} // namespace

// Index 5 is the list that the stg35_machine archive is paired with in Stage35ObjArchives.
KwTexList* Stage35MachineTexList() { return &Stage35ObjLists[5]; }

const ObjectList Stage35ObjectList = {82, Stage35Rows};

void Stage35Select() { ModuleRecordSet(&Stage35Record); }
void Stage35Register() { ModuleRegister("stg35", &Stage35Record, Stage35Select); }

// Gives exactly one bit for any point. Each test relies on the earlier ones having failed, so the
// lines cannot change places. The point (500, 0, -1500) gets past the first four z and x tests and
// lands in 0x1000.
std::uint32_t Stage35AreaBits(float x, float y, float z) {
    if (z > -600.0f) return 0x2;
    if (z > -800.0f) {
        if (x > -150.0f) return 0x4;
        // Height counts only in some areas: in this strip y = 120 separates a lower area, 0x8,
        // from an upper one, 0x10.
        if (x > -350.0f) return y < 120.0f ? 0x8 : 0x10;
        return 0x20;
    }
    if (z > -1100.0f) return y > 120.0f ? 0x40 : 0x80;
    // Comes before the remaining z tests, so the side with x below -230 has just two areas however
    // far back it goes: (-300, 0, -3000) is 0x200.
    if (x < -230.0f) return z > -1300.0f ? 0x100 : 0x200;
    if (z > -1840.0f) return x < 20.0f ? 0x400 : x < 400.0f ? 0x800 : x < 670.0f ? 0x1000 : 0x2000;
    // The borders are exclusive: x = 670 exactly counts as 0x8000 here, while in the line above it
    // counts as 0x2000.
    if (z > -2260.0f) return x > 670.0f ? 0x4000 : 0x8000;
    // From z = -2260 on back, a height above 40 decides the area whatever the depth; only lower
    // points are split further.
    if (y > 40.0f) return 0x10000;
    if (z > -2650.0f) return 0x20000;
    if (z > -3045.0f) return 0x40000;
    return 0x80000;
}

void Stage35BgClip(Task*) {
    // Copied even when there is no player 1, so the two masks then become equal and no area change
    // is seen.
    Stage35PreviousMask = Stage35Mask;
    // Without player 1 the areas stay as they were.
    if (const TaskWork* p = PlayerTaskWorks[0]) Stage35Mask = Stage35AreaBits(p->position.x, p->position.y, p->position.z);
    // Both land masks get the same single area, so they change on the same run as Stage35Mask.
    LandBlockMask[0] = LandBlockMask[1] = Stage35Mask;
}

std::int32_t Stage35HumVolume(std::uint32_t frame) {
    // 136.53333 is 65536 / 480, so the wave repeats every 480 frames. The product can outgrow 32
    // bits at high frame counts, hence the double and the 64-bit step before the mask.
    const Angle a = static_cast<Angle>(static_cast<std::int64_t>(static_cast<double>(frame) * 136.53333) & 0xFFFF);
    // Swings between about -10 and 30: 10 at frame 0, near 30 at frame 120 and near -10 at frame
    // 360.
    return static_cast<std::int32_t>(10.0f + 20.0f * kwGetSine(a));
}

// Works out floor height and tilt under p from four probes at +x, -x, +z and -z. The result is
// written only after the last check has passed, so a false return leaves out untouched.
bool Stage35GlowProbe(const GroundQuery q[4], const KwVector& p, Stage35Glow& out) {
    float floor[4];
    bool has[4];
    for (int i = 0; i < 4; ++i) {
        const LandSurfaceHit& f = q[i].side[GroundMinusY];
        has[i] = f.hit != 0;
        floor[i] = has[i] ? f.coordinate : -1000000.0f;
    }
    // The wall of each probe that faces back toward P, and P's coordinate on its axis.
    constexpr int backWall[4] = {GroundMinusX, GroundPlusX, GroundMinusZ, GroundPlusZ};
    const float axis[4] = {p.x, p.x, p.z, p.z};
    int gaps = 0;
    for (int i = 0; i < 4; ++i) {
        // A floor carrying flag 0x800 gets no glow, even if the other probes are fine.
        if (has[i] && (q[i].side[GroundMinusY].flags & 0x800u)) return false;
        if (has[i]) continue;
        // One missing floor may be filled in; a second one ends the attempt.
        if (++gaps >= 2) return false;
        const LandSurfaceHit& wall = q[i].side[backWall[i]];
        const int a = (i + 1) % 4, b = (i + 3) % 4;
        // A gap is filled only when a wall stands within 30 units of p on that axis and both
        // floors used for the mean were really hit; heights of 10 and 14 then give 12.
        if (wall.hit && std::fabs(wall.coordinate - axis[i]) <= 30.0f && has[a] && has[b]) {
            floor[i] = (floor[a] + floor[b]) * 0.5f;
            continue;
        }
        break;
    }
    const float dx = floor[0] - floor[1], dz = floor[2] - floor[3];
    // The probes of a pair lie 30 units apart, so the limit allows slopes up to about 46 degrees.
    // Written as a negated test, it also turns away values that are not numbers.
    if (!(std::fabs(dx) <= 31.499998f && std::fabs(dz) <= 31.499998f)) return false;
    constexpr float toAngle = 65536.0f / (2.0f * 3.14159265f);
    // Only the steeper direction is kept and the other tilt is set to 0; on a tie the X tilt is
    // used. The height is the mean of the steeper pair.
    if (std::fabs(dz) < std::fabs(dx)) {
        // A difference of 30 over the 30 units is 45 degrees, about 8192 angle units.
        out.tiltZ = static_cast<std::int32_t>(std::atan2(dx, 30.0f) * toAngle);
        out.tiltX = 0;
        out.floor = (floor[0] + floor[1]) * 0.5f;
    } else {
        out.tiltX = static_cast<std::int32_t>(std::atan2(-dz, 30.0f) * toAngle);
        out.tiltZ = 0;
        out.floor = (floor[2] + floor[3]) * 0.5f;
    }
    out.kind = 2;
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    return true;
}

Stage35Glow* Stage35GlowOf(Task* task) { return task ? static_cast<Stage35Glow*>(task->userData.pointer) : nullptr; }

void Stage35GlowFree(Task* task, const char* source) {
    if (Stage35Glow* g = Stage35GlowOf(task)) MemFree(g, source, 1289);
    // Cleared so that Stage35GlowOf gives null afterwards and a second call frees nothing.
    task->userData.pointer = nullptr;
}

void Stage35GlowUpdate(Task* task, const char* source) {
    // The record is made the first time it is needed, and tried again on the next update if the
    // memory could not be had. Stage35BgFree gives it back.
    if (!Stage35GlowOf(task)) task->userData.pointer = MemCalloc(1, sizeof(Stage35Glow), source, 904);
    Stage35Glow* g = Stage35GlowOf(task);
    const TaskWork* p = PlayerTaskWorks[0];
    // Without a record or a player the last glow stays as it was.
    if (!g || !p) return;
    KwVector at = {p->position.x, p->position.y, p->position.z};
    // Prefers the world position of the player's first collision shape; the task's own position is
    // used when there is no shape.
    if (p->collision && p->collision->shapeCount > 0) ColliShapeWorldPos(p, 0, &at);
    const KwVector offsets[4] = {{15.0f, 0.0f, 0.0f}, {-15.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 15.0f}, {0.0f, 0.0f, -15.0f}};
    GroundQuery q[4] = {};
    for (int i = 0; i < 4; ++i) {
        q[i].point = {at.x + offsets[i].x, at.y + offsets[i].y, at.z + offsets[i].z};
        LandRaySixDir(&q[i]);
    }
    // The probe works on a copy, so a failed one leaves the last good floor and the pulse in
    // place.
    Stage35Glow next = *g;
    if (!Stage35GlowProbe(q, at, next)) return;
    *g = next;
    TaskWork* w = task->work;
    // Swings between 0.8 and 1.0. With 640 units a frame, one swing takes 102.4 frames, and frame
    // 0 gives 0.9.
    const float target = 0.8f + 0.1f * (1.0f + kwGetSine(static_cast<Angle>((ClockFrameCount * 640u) & 0xFFFFu)));
    w->scale.y = target;
    // Closes a fifth of the distance on each update, so the pulse follows softly: from 0.8 toward
    // 0.9 the first step is 0.82. Stage35GlowPulse hands out this smoothed value, not the target.
    w->scale.x += (target - w->scale.x) * 0.2f;
}

// Null until the first update has made the record, and again once the background task is gone, so
// callers have to check.
Stage35Glow* Stage35GlowRecord() { return GlowOf(Stage35Bg); }
float Stage35GlowPulse() { return Stage35Bg && Stage35Bg->work ? Stage35Bg->work->scale.x : 0.0f; }

// The first call makes the pens and shows the guide text; the hum starts with the second.
std::int32_t Stage35Exec() {
    if (!Stage35Opened) {
        Stage35Opened = true;
        Stage35Open();
        return 0;
    }
    Stage35Hum();
    return 0;
}

// Handed to both BastrelStageStart and BastrelStageEnd, so what is loaded and what is released
// come from the same description.
const BastrelStageFiles Stage35Files = {35, Stage35ObjArchives, Stage35LandArchive, Stage35BgArchives, Stage35ObjGroups,
                                        &Stage35ObjectList, &Stage35LightA, &Stage35LightB, "b_astr_1.adx"};

void Stage35Start() {
    Stage35Opened = false;
    kwSetBackgroundColor(0, 0, 0);
    // Both masks start in the first area, so no change of area is seen before the first clip run
    // and Stage35Open finds the bit it tests.
    Stage35Mask = Stage35PreviousMask = 0x2;
    if (Task* clip = TaskCreate(0, Stage35BgClip, "BgClip")) {
        clip->work = TaskAllocData1();
        if (!clip->work) TaskFree(clip);
    }
    BastrelStageStart(Stage35Files);
    if (PathData** paths = DataDllLookupPathList("pathList0035")) PathManagerInit(paths);
    if (Task* bg = TaskCreateWithWork(1, "BgExec", Stage35BgExec, TaskWithWork)) {
        if (!bg->work) {
            TaskFree(bg);
        } else {
            bg->display = Stage35BgDisplay;
            bg->destructor = Stage35BgFree;
            // Null tells Stage35GlowUpdate that the record is still to be made.
            bg->userData.pointer = nullptr;
            // Starts at the low end of the pulse, so the glow grows from there instead of from 0.
            bg->work->scale.x = bg->work->scale.y = 0.8f;
            Stage35Bg = bg;
        }
    }
    // Must come before the next line, which hands the table to the fall handling.
    Stage35ZonesFill();
    StageFallDeathStart(Stage35Zones);
    // Stage35End has to remove this hook and the next with the same functions.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    // Skipped when slot 0 already holds a smoke task, so no second one is made.
    if (!BrokenDownSmokeTasks[0]) BrokenDownSmokeCreate(0);
    kwFogSettings().enable = 0;
    // The fog has just been switched off; the refresh applies that unless the settings are locked.
    if (!kwFogSettings().lock) kwRefreshFog();
    EfObjLightCreate();
    StageHintsStart(35, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_bl_v.mlt", &Stage35SeTable);
}

void Stage35End() {
    MsgerTextFree();
    EfObjLightFree();
    StageFogEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    BastrelStageEnd(Stage35Files);
    // All bits are switched back on, so the land is no longer cut down to the last area of this
    // stage.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    // With both masks at 0 the tests in Stage35BgExec fail, so it neither probes the floor nor
    // shows a text if it still runs.
    Stage35Mask = Stage35PreviousMask = 0;
}
