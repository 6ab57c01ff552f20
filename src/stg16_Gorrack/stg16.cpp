// Stage 16's module: the record, the 85-row object list, the start and end in
// the order of the stage frame with the canyon's values, the background task
// (wind ambience, sky and the two wind columns), the clip task's rule of the
// halves, the player light under the shaft and the one-shot far sheet.
#include "src/stg16_Gorrack/Stage16Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/qev/Qev.h"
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
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/texture/TexArchive.h"

#include <array>
#include <cmath>

namespace {
// Declared ahead because the module record below needs its address before the function is defined.
std::int32_t Stage16Exec();
}

// The name is padded with spaces to eight characters and has no terminating zero, so it must not
// be read as a C string. The three functions are the stage's start, end and per-frame entry.
ModuleRecord Stage16Record = {{'S', 'T', 'G', '1', '6', ' ', ' ', ' '}, 0, Stage16Start, Stage16End, Stage16Exec};

// These three handles are set when the task is created and cleared by that task's destructor, so a
// null handle means there is no such task at the moment.
Task* GorrackBgTask = nullptr;
Task* GorrackBg2Task = nullptr;
Task* GorrackLightTask = nullptr;

namespace {

// Short names for the combinations of work blocks a row's object is created with. An object that
// uses velocity, extra or auxiliary work needs the matching one in its row.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WA = TaskWithWork | TaskWithAuxWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array has a fixed size, so a missing row would go unnoticed as a zeroed entry at the end,
// while one too many fails to compile. The fourth value is nonzero exactly where bit 0 of the
// third is set; keep that pairing when changing a row. Several rows share one function, as WARP
// and WARP_N do.
constexpr ObjectListRow Stage16Rows[Stage16ObjectRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA   "},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB   "},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU "},
    {W14, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH   "},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0084, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0001, 1000000.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0000, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W3, 2, 0x0000, 0.0f, WeightPresserExec, "SSS"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0000, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x0004, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0000, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x0030, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0020, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x0020, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD "},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0002, 0.0f, ObjectGrLensFlare, "EFLENSF0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {WA, 2, 0x0001, 2250000.0f, ObjectGrWind, "WIND"},
    {W2, 2, 0x0005, 360000.0f, ObjectGrRock, "ROCK"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0001, 360000.0f, ObjectGrFlag, "FLAG"},
    {W2, 2, 0x0001, 360000.0f, ObjectGrBoard, "BOARD"},
    {W2, 2, 0x0000, 0.0f, ObjectGrBox, "BOX"},
    {W2, 2, 0x0000, 0.0f, ObjectGrStoneHead, "STONEHEAD"},
    {W2, 2, 0x0001, 360000.0f, ObjectGrFan, "FAN"},
    {W2, 2, 0x0001, 360000.0f, ObjectGrBoard2, "BOARD2"},
    {W2, 2, 0x0001, 360000.0f, ObjectGrPole, "POLE"},
    {W3, 2, 0x0001, 360000.0f, ObjectGrBone, "BONE"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 1000000.0f, ObjectGrWarp, "WARP"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0001, 360000.0f, ObjectGrFlagLow, "FLAGLOW"},
    {W2, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W2, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
    {W2, 2, 0x0001, 90000.0f, SgSpringExec, "SG_SPRA"},
    {W2, 2, 0x0001, 90000.0f, SgSpringBExec, "SG_SPRB"},
    {W2, 2, 0x0001, 90000.0f, SgSearchBoxInit, "SG_SEARCHBOX"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX2_B"},
    {W2, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W2, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0000, 0.0f, ObjectGrWarp, "WARP_N"},
    {W2, 2, 0x0085, 16000000.0f, ObjectGem, "GEM_F"},
};

// The object archives: the level-up stand's, the stage's objects, the common
// effects and objects, then the land's own list; the background's after.
TexArchivePair Stage16ObjArchives[] = {{"levupdai_tmtex", nullptr},
                                       {GorrackObjectArchive, nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the empty pair that Stage16Start fills with the land's texture list. Putting another
// archive in front of it means changing this number as well; the pair after it ends the list.
constexpr int Stage16LandArchive = 4;
TexArchivePair Stage16BgArchives[] = {{"bgtex16", nullptr}, {nullptr, nullptr}};

// The two stage lights share direction and colour and differ only in the value after the
// direction, 1.0 here and 0.5 below.
constexpr LightEntry Stage16LightA = {{0.2f, -1.0f, 0.3f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage16LightB = {{0.2f, -1.0f, 0.3f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};
// An untouched copy of the player light. GorrackLightExec overwrites the working copy every frame
// in the lower half, so the stage start needs this one to restore it.
constexpr LightEntry GorrackPlayerLightStart = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.437f, 139.0f, 97.0f, 98.0f};
LightEntry GorrackPlayerLight = GorrackPlayerLightStart;
// Player 1's height on the previous light frame, kept to notice the moment of crossing into the
// upper half.
float GorrackLightLastY = 0.0f;

// The fall-death zone: the stage's zone model is stage data the sample does not
// carry, so the row keeps its mask and no model.
KillZoneRow Stage16Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Sheet 5: the ambience (0 to 4, 9, 10) and the objects' sounds (5 to 8).
const SeDescriptor Stage16SeRows[11] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}, {5, 10, 0, 0, 0}};
// The count must match the rows. Sounds are requested by row number, 0 to 4, 9 and 10 by the
// background and 5 and 7 by the stone head and the rock, so the rows must keep their order.
const SeTable Stage16SeTable = {11, Stage16SeRows};

// The stage's player motion (62 nodes) comes with the stage's files.
StageMotionRow GorrackMotionTable[2] = {{86, 62, nullptr}, {-1, 0, nullptr}};

// The stage has no paths; the list holds just its null end mark, so the path manager still gets a
// valid table.
PathData* Stage16NoPaths[1] = {nullptr};

// Built at compile time and alive for the whole program, so CurrentHintTable can point into it for
// as long as the stage runs.
constexpr std::array<HintRow, HuntPlaceRows + 1> GorrackHintTable = HuntPlaceHintTable();
// The loaded hint file, null when there is none. Start and end hand over the address of this
// pointer, not its value, so both work on the same one.
HintFile* GorrackHuntHints = nullptr;

// The clip state: per player the low flag and the last position.
struct GorrackClipState {
    bool low[2];
    // The whole position is stored, but only the height is read back, for the low flag.
    KwVector previous[2];
};
GorrackClipState GorrackClip = {};

// Makes the one-shot part of Stage16Exec run once per stage start; Stage16Start clears it so that
// a restart gets its far sheet again.
bool GorrackFrameStarted = false;

// Makes several distinct sound owners out of one task by offsetting its address. The result serves
// as a key and is not text to be read; the same n must be used to reach the same sound again.
SeOwner Owner(const Task* task, int n) { return reinterpret_cast<const char*>(task) + n; }

// ---- Background -----------------------------------------------------------------------------------

int WindVolume(float d) {
    // Full volume up to 75 units and silence from 400, with a straight line between that meets
    // both ends. At 237.5 the formula gives 62.5, which is cut to 62.
    if (d <= 75.0f) return 125;
    if (d >= 400.0f) return 0;
    return static_cast<int>((400.0f - d) / 325.0f * 125.0f);
}

// Requests the ambience again on every frame. The shaft sound plays in both halves, while the
// others depend on which half player 1 is in.
void GorrackBgExec(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // A screen index outside the camera blocks falls back to 0, so the view table is never read
    // out of bounds.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!p || !view) return;
    // The source sits in the shaft at the player's own height, so only the horizontal distance to
    // the shaft can make it fainter.
    const float shaft[3] = {GorrackShaftX, p->position.y, GorrackShaftZ};
    SeRequestAtTimed(0, shaft, Owner(task, 5), 0, 70, 10);
    const bool high = p->position.y > GorrackHalfHeight;
    const KwVector centre = {GorrackShaftX, high ? 675.0f : 75.0f, GorrackShaftZ};
    // The wind's volume depends on the distance of the camera, not of the player, from the centre
    // of the current half.
    const float dx = view->pos.x - centre.x, dy = view->pos.y - centre.y, dz = view->pos.z - centre.z;
    const int v = WindVolume(std::sqrt(dx * dx + dy * dy + dz * dz));
    if (high) {
        // Requested at volume 0 and then set to v through the same owner. The lower half does the
        // same under owner 2, so each half has its own wind sound.
        SeRequestTimed(4, Owner(task, 0), 0, 0, 10);
        SeSetVolume(Owner(task, 0), -1, v);
        const float top[3] = {GorrackShaftX, 650.0f, GorrackShaftZ};
        SeRequestAtTimed(1, top, Owner(task, 1), 0, 75, 10);
        SeRequestTimed(9, Owner(task, 6), 0, 70, 10);
    } else {
        SeRequestTimed(4, Owner(task, 2), 0, 0, 10);
        SeSetVolume(Owner(task, 2), -1, v);
        const float mid[3] = {GorrackShaftX, 50.0f, GorrackShaftZ};
        const float floor[3] = {GorrackShaftX, 0.0f, GorrackShaftZ};
        SeRequestAtTimed(2, mid, Owner(task, 3), 0, 75, 10);
        SeRequestAtTimed(3, floor, Owner(task, 4), 0, 75, 10);
        // Owner 6 is shared by the two halves, for sound 9 above and sound 10 below.
        SeRequestTimed(10, Owner(task, 6), 0, 70, 10);
    }
}

void GorrackBgDisp(Task*) {
    kwSetTextureList(GorrackBgTexList());
    kwDrawChunkModel(GorrackModels().sky.model());
}

void GorrackBgDispLate(Task*) {
    KwModel* column = GorrackModels().column.model();
    // Additive and unlit, the two columns turning the same way.
    const KwGlowSaved saved = kwGlowStateEnter(0xb00u);
    // Read once, so both columns turn by the same angle.
    const std::uint32_t frame = ClockFrameCount;
    // At 384 units a frame a full turn takes about 171 frames. When the product wraps at 32 bits
    // the angle does not jump, because 65536 divides that range evenly.
    const Angle turn = static_cast<Angle>((frame * 384u) & 0xFFFFu);
    for (const float y : {250.0f, 902.02f}) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), GorrackShaftX, y, -4.0f);
        if (turn != 0) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
        kwSetTextureList(GorrackBgTexList());
        kwDrawChunkModel(column);
        kwPopMatrixStack();
    }
    // Puts back the draw state saved above; without it the additive, unlit settings would carry
    // over to whatever is drawn next.
    kwGlowStateLeave(saved);
}

void GorrackBgDestruct(Task* task) {
    // Clears the handle only if it still points to this task, so a late destructor cannot wipe the
    // handle of a newer background.
    if (GorrackBgTask == task) GorrackBgTask = nullptr;
}

void GorrackBg2Disp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwSetTextureList(GorrackBgTexList());
    kwDrawChunkModel(GorrackModels().bg2.model());
    kwPopMatrixStack();
}

void GorrackBg2Destruct(Task* task) {
    if (GorrackBg2Task == task) GorrackBg2Task = nullptr;
}

// The module's frame function. It works on the first call after a start and returns at once on
// later ones.
std::int32_t Stage16Exec() {
    if (GorrackFrameStarted) return 0;
    // One shot: the far sheet, then the per-frame function has nothing left to do.
    GorrackFrameStarted = true;
    // The flag is already set here, so if the task cannot be created there is no second try and
    // the stage runs without the far sheet.
    if (Task* task = TaskCreateWithWork(2, "Bg2Exec", EmptyFunc, TaskWithWork)) {
        task->work->position = {220.0f, 320.0f, -30.0f};
        // Drawn in the sorted pass, at the position kept in the task's work, which GorrackBg2Disp
        // reads.
        task->displaySorted = GorrackBg2Disp;
        task->destructor = GorrackBg2Destruct;
        GorrackBg2Task = task;
    }
    return 0;
}

// ---- Clip and light ---------------------------------------------------------------------------------

std::uint32_t GorrackClipRule(int screen, const KwVector& camera) {
    // Even screens follow player 1 and odd screens player 2.
    const int p = screen & 1;
    // Without a second player in play its entry stays 0.
    if (p == 0 && !(TwoPlayerMode && PlayerTaskWorks[1])) LandBlockMask[1] = 0;
    const TaskWork* w = PlayerTaskWorks[p];
    // With no player to follow, the mask is empty.
    if (!w) return 0;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The new flag depends on the old flag and on the previous height as well as the present one,
    // so the stored position may be replaced only after this call.
    GorrackClip.low[p] = GorrackLowFlag(GorrackClip.low[p], at.y, GorrackClip.previous[p].y);
    const bool near = GorrackNearShaft(at, camera);
    GorrackClip.previous[p] = at;
    // A place near the shaft counts as low even when the player is high, since both halves can be
    // seen from there; the x position then settles the rest of the mask.
    return GorrackClipMask(GorrackClip.low[p] || near, at.x);
}

// Lights player 1 from a template that follows its position in the lower half and returns to light
// 0 in the upper half.
void GorrackLightExec(Task*) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const KwVector at = {p->position.x, p->position.y, p->position.z};
    if (at.y >= GorrackHalfHeight) {
        // Light 0 is set once, on the frame the player crosses upward, and not on every frame
        // spent in the upper half.
        if (GorrackLightLastY < GorrackHalfHeight) LightSetPlayerLight(0, 0);
    } else {
        // Slot 10 shows the template of the frame before.
        LightSetEntry(10, &GorrackPlayerLight);
        // Prepares the template that the next frame will put into slot 10.
        GorrackLightFill(&GorrackPlayerLight, at);
        LightSetPlayerLight(0, 10);
    }
    // Must stay behind the comparison above. Without a player the function returns early and the
    // old height is kept.
    GorrackLightLastY = at.y;
}

void GorrackLightDestruct(Task* task) {
    if (GorrackLightTask == task) GorrackLightTask = nullptr;
}

} // namespace

// The public view of the table, with the row count beside it, as the placement code takes it in
// Stage16Start.
const ObjectList Stage16ObjectList = {Stage16ObjectRows, Stage16Rows};

// Makes the stage known by name; choosing it later calls Stage16Select, which installs the record.
void Stage16Register() { ModuleRegister("stg16", &Stage16Record, Stage16Select); }

void Stage16Select() { ModuleRecordSet(&Stage16Record); }

// Paired with GorrackMotionsUnregister, which must be given the same table.
void GorrackMotionsRegister() { StageMotionsRegister(GorrackMotionTable); }

void GorrackMotionsUnregister() { StageMotionsRelease(GorrackMotionTable); }

// Brings the stage up step by step: per-run state, land and textures, placements, lights,
// background, hooks, hints and sounds. State that outlives a run is reset here and not in the end
// function, so a restart works too.
void Stage16Start() {
    const StageFrameOptions& options = *StageFrameOptionsOf(16);
    GorrackFrameStarted = false;
    // Cleared for both players first, so a player who is absent keeps a false flag and a zero
    // position.
    GorrackClip = {};
    for (int p = 0; p < 2; ++p)
        if (const TaskWork* w = PlayerTaskWorks[p]) {
            // Starting from the real position makes the first clip frame see no sudden move. A
            // player at height 0 starts low, one exactly at the half height does not.
            GorrackClip.previous[p] = {w->position.x, w->position.y, w->position.z};
            GorrackClip.low[p] = w->position.y < GorrackHalfHeight;
        }
    // Hands over the clip rule after its state has been filled in above.
    StageClearColourAndClip(0x32u, 0x32u, 0xAAu, GorrackClipRule);
    StageLandStartAs(16, {4000.0f, 1.0f, false, 0});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx16"));
    // A missing list is only reported; the start goes on with a null list in the land's row.
    if (!land) RuntimeDiagnostic("Stage 16: the data library holds no \"texlist_landtx16\".\n");
    // The lists are known only at run time, so the empty rows are filled here, and this has to
    // happen before StageTexturesLoad reads them.
    Stage16ObjArchives[0].list = GorrackLevelUpTexListEntry();
    Stage16ObjArchives[1].list = GorrackObjectTexListEntry();
    Stage16ObjArchives[Stage16LandArchive].list = land;
    Stage16BgArchives[0].list = GorrackBgTexListEntry();
    StageTexturesLoad(Stage16ObjArchives, ObjectTexGroups(), Stage16BgArchives, nullptr);
    StagePlacementStart(&Stage16ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage16LightA, Stage16LightB, "stg16_light.bin");
    GorrackPlayerLight = GorrackPlayerLightStart;
    // With the player's own height as the start value, a start in the upper half does not count as
    // a crossing.
    GorrackLightLastY = PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.y : 0.0f;
    // After a restart the task may still be there; a second one would run the light twice a frame
    // and leave the first without a handle.
    if (!GorrackLightTask) {
        if (Task* task = TaskCreateWithWork(1, "CalcLightForPlayer", GorrackLightExec, TaskWithWork)) {
            task->destructor = GorrackLightDestruct;
            GorrackLightTask = task;
        }
    }
    StageMusicFadeInStart(DemoMode ? GorrackDemoMusic : GorrackMusic, nullptr, nullptr);
    PathManagerInit(Stage16NoPaths);
    // Creation takes only the plain draw function; the rest is attached afterwards, and if
    // creation fails the stage goes on without background and ambience.
    if (Task* bg = StageBackgroundCreate(GorrackBgDisp)) {
        bg->exec = GorrackBgExec;
        bg->displayLate = GorrackBgDispLate;
        bg->destructor = GorrackBgDestruct;
        GorrackBgTask = bg;
    }
    StageFallDeathStart(Stage16Zones);
    GorrackMotionsRegister();
    // Lets shared code reach effects through function pointers. Each hook installed here has its
    // removal in Stage16End under the same function, so a new one needs a line in both places.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.flash, &FlashManagerCreateEx);
    StageObjectHooksInstall();
    SkullHookInstall();
    StageFogStateAtStart(StageFogAtStart::Off);
    EfObjLightCreate();
    // Points into the static table and is set back to null when the stage ends.
    CurrentHintTable = GorrackHintTable.data();
    // A start without an end between (a restart) must not lose the last file.
    StageHuntHintsEnd(&GorrackHuntHints);
    StageHuntHintsStart(16, &GorrackHuntHints);
    StageHintsStart(16, true);
    StageSmokeStart(options);
    StageModuleHooksFill();
    // Loads the bank together with the table that turns the stage's sound numbers into entries of
    // that bank.
    StageSoundBankLoad("se_ac_gr.mlt", &Stage16SeTable);
    // Last: no block map is loaded; the clip task keeps the masks.
    StageBlockMapFlagSet();
}

// Takes down what Stage16Start put up. Tasks that draw or light are released before the textures,
// and the placements before the land.
void Stage16End() {
    StageHintsEnd();
    StageHuntHintsEnd(&GorrackHuntHints);
    // The pointer is shared with other stages, so it must not go on offering this one's hints.
    CurrentHintTable = nullptr;
    EfObjLightFree();
    StageFogStateAtStart(StageFogAtStart::Off);
    // Names the function as well as the hook, matching the pair that was installed.
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookRemove(StageHooks.flash, &FlashManagerCreateEx);
    StageObjectHooksRemove();
    SkullHookRemove();
    // Takes the address of the handle; the task's destructor clears the same handle, so the next
    // start finds it null and creates a new light task.
    StageTaskFreeHeld(&GorrackLightTask);
    // The far sheet draws from the background's texture list, so it has to go before that list is
    // released below.
    StageTaskFreeHeld(&GorrackBg2Task);
    StageParticleCoreEnd();
    // Given the same archive tables as the load, so what was loaded from them is what gets
    // released.
    StageTexturesRelease(Stage16ObjArchives, ObjectTexGroups(), Stage16BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    GorrackMotionsUnregister();
    // Cleared last, so the land no longer counts as having block data once the stage is over.
    LandBlocks.present = 0;
}
