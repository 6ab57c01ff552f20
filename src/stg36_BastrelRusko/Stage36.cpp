// Stage 36's module: start and end, the first update (the last area's solid
// piece, the start voice), the ambience after it, the area clip and the
// background task's guide texts and floor light.
#include "src/stg36_BastrelRusko/Stage36.h"

#include "graphics/kw/KwLibrary.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Enemy/uni/Uni.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/OBJECT/HintBox.h"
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
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundBank.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg14_Skelvane/LandEntrySize.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelStart.h"
#include "src/stg34_BastrelTavik/Stage34.h"
#include "src/stg35_BastrelVorbex/Stage35.h"
#include "src/texture/TexArchive.h"

// Runs stage 36 from module start to end. Stage36Start resets the area masks, creates the clip and
// background tasks, loads the stage's files and installs the hooks that Stage36End removes.
// Stage36Exec does the opening work on its first call and the ambience on later ones. Meanwhile
// the clip task turns player 1's position into one area bit in Stage36Mask and keeps the bit
// before it; the solid piece, the ambience and the background task all decide by these masks. A
// guide text depends on both masks, so an area change has to be seen before the clip task runs
// again.
ModuleRecord Stage36Record = {{'S', 'T', 'G', '3', '6', ' ', ' ', ' '}, 0, Stage36Start, Stage36End, Stage36Exec};

std::uint32_t Stage36Mask = 0x2;
std::uint32_t Stage36PreviousMask = 0x2;
std::uint8_t Stage36GuideShown = 0;
std::int32_t Stage36StartSound = 0;
Task* Stage36Piece = nullptr;
Task* Stage36Bg = nullptr;

namespace {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;

// The count 84 is repeated in Stage36ObjectList, and a missing row would leave an empty one at the
// end without a compile error. A row's fourth value is nonzero exactly where bit 0 of its flags is
// set, so the two are changed together.
constexpr ObjectListRow Stage36Rows[84] = {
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
    {W, 2, 0x0004, 0.0f, UniExec, "E UNI"},
    {W, 2, 0x0004, 0.0f, SaruExec, "E SARU"},
    {W, 2, 0x0004, 0.0f, E1000Exec, "E 1000"},
    {W, 2, 0x0005, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W, 2, 0x0001, 1000000.0f, ShutterInit, "SHUTTER"},
    {WE, 2, 0x0001, 1000000.0f, StepInit, "STEP"},
    {W, 2, 0x0001, 360000.0f, MujinGunInit, "MUJINGUN"},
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
    {W, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
};

constexpr int Stage36ObjArchiveCount = 7;
TexListEntry Stage36ObjEntries[Stage36ObjArchiveCount][64] = {};
// Lists share their index with the archive that fills them: 4 belongs to archive 4, and so on.
// Archives 2 and 3 fill the common effect and object lists instead. The last list counts 13
// entries, though its storage has room for 64.
TexList Stage36ObjLists[Stage36ObjArchiveCount] = {{Stage36ObjEntries[0], 64}, {Stage36ObjEntries[1], 64},
                                                  {Stage36ObjEntries[2], 64}, {Stage36ObjEntries[3], 64},
                                                  {Stage36ObjEntries[4], 64}, {Stage36ObjEntries[5], 64},
                                                  {Stage36ObjEntries[6], 13}};
TexArchivePair Stage36ObjArchives[] = {{"objtex_bz_common", &Stage36ObjLists[0]},
                                       {"objtex_bz_walker", &Stage36ObjLists[1]},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"stg36_texpattern", &Stage36ObjLists[4]},
                                       {"stg36_texpattern2", &Stage36ObjLists[5]},
                                       {"bz_poison", &Stage36ObjLists[6]},
                                       // The land's own list, linked and not loaded again.
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
TexListEntry Stage36BgEntries[64] = {};
TexList Stage36BgList = {{Stage36BgEntries, 64}};
TexArchivePair Stage36BgArchives[] = {{"bgtex36", &Stage36BgList}, {nullptr, nullptr}, {nullptr, nullptr}};
TexList* const* Stage36ObjGroups[4] = {nullptr, nullptr, nullptr, nullptr};

const LightEntry Stage36LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage36LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Start and end both get this same record, so what is loaded and what is released cannot drift
// apart. The 7 counts the named object archives and leaves out the two null pairs behind them.
const BastrelStageFiles Stage36Files = {36, Stage36ObjArchives, 7, Stage36BgArchives, Stage36ObjGroups,
                                        &Stage36ObjectList, &Stage36LightA, &Stage36LightB, "b_astr_1.adx"};

// Bank 5 cues 0 to 18, bank 6 cues 0 to 4.
const SeDescriptor Stage36SeRows[24] = {
    {5, 0, 1, 0, 0},  {5, 1, 1, 0, 0},  {5, 2, 1, 0, 0},  {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},  {5, 5, 1, 0, 0},
    {5, 6, 1, 0, 0},  {5, 7, 1, 0, 0},  {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},  {5, 10, 1, 0, 0}, {5, 11, 1, 0, 0},
    {5, 12, 1, 0, 0}, {5, 13, 1, 0, 0}, {5, 14, 1, 0, 0}, {5, 15, 1, 0, 0}, {5, 16, 1, 0, 0}, {5, 17, 1, 0, 0},
    {5, 18, 1, 0, 0}, {6, 0, 1, 0, 0},  {6, 1, 1, 0, 0},  {6, 2, 1, 0, 0},  {6, 3, 1, 0, 0},  {6, 4, 1, 0, 0}};
const SeTable Stage36SeTable = {24, Stage36SeRows};

// The three fall zones: flat zone nodes under the deep shafts.
struct Stage36Zone {
    LandBoxModel box;
    // The zone's polygons stand where the zone is (the zone test reads them as they are).
    Stage36Zone(float x, float y, float z) {
        // The point is the middle of the zone's top face: the box reaches 200 to each side and 20
        // down. The 290 has to cover the way from the box's centre to a corner, here sqrt(200² +
        // 10² + 200²), about 283.
        box.Build(x - 200.0f, y - 20.0f, z - 200.0f, x + 200.0f, y, z + 200.0f, 290.0f, {x, y - 10.0f, z});
    }
};
struct Stage36Data {
    Stage36Zone zones[3] = {{-1330.0f, -1490.0f, -1530.0f}, {-720.0f, -791.78f, -920.0f}, {-950.0f, -2681.0f, -1220.0f}};
    // The last area's solid piece: a slab across the shaft's bottom.
    LandBoxModel piece;
    // Built around its own origin, unlike the zones, because PieceCreate gives the node its place.
    // Its top lies at local height 0, so Stage36PieceAt is the height of the surface. From the
    // centre to a corner is exactly 85, which the 86 covers.
    Stage36Data() { piece.Build(-60.0f, -10.0f, -60.0f, 60.0f, 0.0f, 60.0f, 86.0f, {0.0f, -5.0f, 0.0f}); }
};
// Built on the first call and kept until the program ends, so the node pointers in Stage36Zones
// stay valid and a second stage start reuses the same boxes.
Stage36Data& Data() {
    static Stage36Data data;
    return data;
}
KillZoneRow Stage36Zones[4] = {};

// Cleared by Stage36Start and set by the first Stage36Exec, so the opening runs once for each
// start of the stage.
bool Stage36Opened = false;
// The owner keys of the ambience: the loop and the start sound.
const char Stage36AmbientKeys[2] = {0, 0};
constexpr const char* Stage36Source = "stg36";

void Stage36Guide(int number) { MsgerCreate(1, nullptr, nullptr, 0, number); }

// The flag is set or cleared anew on each update, so the piece follows both the area and the
// freeze: it is solid in area 0x200, loses the flag while GameFreeze is nonzero and gets it back
// afterwards.
void PieceExec(Task* task) {
    if (Stage36PieceSolid(Stage36Mask, GameFreeze)) task->work->flags |= 0x100u;
    else task->work->flags &= ~0x100u;
}

void PieceFree(Task* task) {
    // Null when PieceCreate found no free slot, since the pointer is cleared before this
    // destructor is attached.
    auto* slot = reinterpret_cast<MovableLandSlot*>(task->userData.pointer);
    LandObjectTaskRelease(task, slot);
    task->userData.pointer = nullptr;
    // Compared first, so that freeing an older piece cannot wipe the pointer to a newer one.
    if (Stage36Piece == task) Stage36Piece = nullptr;
}

// The task comes first and the slot after it, so that a task that cannot be
// had leaves no slot claimed.
void PieceCreate() {
    Task* t = TaskCreateWithWork(2, "BgColiExec", PieceExec, TaskWithWork);
    if (!t) return;
    if (!t->work) {
        // The destructor is not attached yet, so this free does not go through PieceFree, which
        // expects the user pointer to be set up.
        TaskFree(t);
        return;
    }
    t->work->position = {Stage36PieceAt[0], Stage36PieceAt[1], Stage36PieceAt[2]};
    t->userData.pointer = nullptr;
    t->destructor = PieceFree;
    Stage36Piece = t;
    MovableLandSlot* slot = LandObjectAlloc();
    // The task lives on without a land entry: Stage36Piece is set and PieceExec keeps running, but
    // nothing is added to the dynamic land.
    if (!slot) return;
    // The slot gets its own copy of the node, so the flag and the position set next leave the
    // shared model in Data() as it was built.
    slot->node = Data().piece.node;
    slot->node.flags &= ~1u;
    slot->node.position = {Stage36PieceAt[0], Stage36PieceAt[1], Stage36PieceAt[2]};
    t->userData.pointer = slot;
    // The size has to stay the same 86 the piece was built with. The node is complete by now, and
    // the slot is already in the user pointer for PieceFree to release.
    DynamicLandAdd(1u | LandEntrySizeFlags(86.0f), &slot->node, t);
}

// Called from the first update rather than from Stage36Start. It resets the guide and sound
// counters here, so a restarted stage shows its texts and plays its start sound again.
void Stage36Open() {
    PieceCreate();
    Stage36GuideShown = 0;
    VoiceRequest(0, 1757);
    Stage36StartSound = 0;
}

void Stage36Ambient() {
    // Leaving here also holds Stage36StartSound, so a freeze does not use up the start sound's
    // time.
    if (GameFreeze) return;
    // Bits 0x80 and 0x800 are the upper and lower half of one stretch, x from -1890 up to -1090.
    // Both loops use the same owner key, and the request is repeated on each unfrozen update. Only
    // the second loop's volume changes with the frame counter.
    if (Stage36Mask & 0x880u) {
        SeRequestTimed(20, &Stage36AmbientKeys[0], 1, 0, 10);
        SeSetVolume(&Stage36AmbientKeys[0], 20, 25);
    } else {
        SeRequestTimed(21, &Stage36AmbientKeys[0], 1, 0, 10);
        SeSetVolume(&Stage36AmbientKeys[0], 21, Stage34AmbientVolume(ClockFrameCount));
    }
    // Counts up from 0 and stops at 150, so the sound is requested on the first 150 unfrozen
    // updates after the opening one.
    if (Stage36StartSound < 150) {
        ++Stage36StartSound;
        SeRequestTimed(22, &Stage36AmbientKeys[1], 1, 0, 10);
        SeSetVolume(&Stage36AmbientKeys[1], 22, 25);
    }
}

void Stage36BgExec(Task* task) {
    // The same areas 0x4, 0x10 and 0x40 gate the drawing in FloorLight. Elsewhere the record is
    // neither updated here nor drawn, so the two masks must be changed together.
    if (Stage36Mask & 0x54u) Stage35GlowUpdate(task, Stage36Source);
    if (const int text = Stage36GuideFor(Stage36PreviousMask, Stage36Mask, Stage36GuideShown)) {
        Stage36Guide(text);
        // Marks the text as shown at once: 21 sets bit 0 and 22 sets bit 1, the bits
        // Stage36GuideFor tests. Walking back and crossing the same border again then shows
        // nothing.
        Stage36GuideShown |= text == 21 ? 1 : 2;
    }
}

void Stage36BgFree(Task* task) {
    // The light's data hangs on the task's user pointer, so it is released before the task itself
    // goes.
    Stage35GlowFree(task, Stage36Source);
    if (Stage36Bg == task) Stage36Bg = nullptr;
}

} // namespace

const ObjectList Stage36ObjectList = {84, Stage36Rows};

void Stage36Select() { ModuleRecordSet(&Stage36Record); }
void Stage36Register() { ModuleRegister("stg36", &Stage36Record, Stage36Select); }

// The result is one single bit, and the order of the rules is part of their meaning, since each
// relies on the earlier ones having failed. For (0, 40, -500) the three z rules fail and x is at
// least -450, which gives 0x8. A point exactly on a border belongs to the side named by the >=
// test: z = -100 is still 0x2.
std::uint32_t Stage36AreaBits(float x, float y, float z) {
    // Has to come first: the solid piece's place (-1991, -1229, -2500) would otherwise fall
    // through to 0x100, and the piece would not turn solid there.
    if (z < -2140.0f) return 0x200;
    if (z >= -100.0f) return 0x2;
    if (z >= -400.0f) return 0x4;
    if (x >= -450.0f) return 0x8;
    if (z >= -770.0f) return 0x10;
    // Two areas lie above each other here, so height decides: y = -487 is still the upper one,
    // 0x20.
    if (z >= -1020.0f) return y >= -487.0f ? 0x20 : 0x400;
    if (x >= -1090.0f) return 0x40;
    // The second stack of areas: (-1500, -560, -1200) gives 0x80, while (-1500, -1260, -1200)
    // gives 0x800.
    if (x >= -1890.0f) return y >= -1200.0f ? 0x80 : 0x800;
    return 0x100;
}

void Stage36BgClip(Task*) {
    // Copied before the new area is worked out, so the two masks differ for one run of this task
    // after a border is crossed. Without a player they become equal, which no guide text reacts
    // to.
    Stage36PreviousMask = Stage36Mask;
    // Without player 1 the area stays as it was.
    if (const TaskWork* p = PlayerTaskWorks[0]) Stage36Mask = Stage36AreaBits(p->position.x, p->position.y, p->position.z);
    LandBlockMask[0] = LandBlockMask[1] = Stage36Mask;
}

// Only the direct step between two neighbouring areas counts, in one direction. Going from z =
// -399 to z = -401 at x = 0 turns 0x4 into 0x8 and gives 21. The way back gives 0, and so does a
// jump from 0x4 straight to 0x10.
int Stage36GuideFor(std::uint32_t previous, std::uint32_t current, std::uint8_t shown) {
    if (!(shown & 1) && (previous & 0x4u) && (current & 0x8u)) return 21;
    if (!(shown & 2) && (previous & 0x100u) && (current & 0x200u)) return 22;
    return 0;
}

std::int32_t Stage36Exec() {
    if (!Stage36Opened) {
        Stage36Opened = true;
        Stage36Open();
        return 0;
    }
    Stage36Ambient();
    return 0;
}

void Stage36Start() {
    Stage36Opened = false;
    kwSetBackgroundColor(0, 0, 0);
    // Both masks start equal, so the first comparison sees no crossing left over from an earlier
    // run.
    Stage36Mask = Stage36PreviousMask = 0x2;
    // If this task cannot be had, the stage still starts, but the mask stays at the 0x2 set above,
    // and with it everything that is chosen by area.
    if (Task* clip = TaskCreate(0, Stage36BgClip, "BgClip")) {
        clip->work = TaskAllocData1();
        if (!clip->work) TaskFree(clip);
    }
    BastrelStageStart(Stage36Files);
    PathManagerInit(nullptr);
    if (Task* bg = TaskCreateWithWork(1, "BgExec", Stage36BgExec, TaskWithWork)) {
        if (!bg->work) {
            // Freed before its destructor is attached, so Stage36BgFree does not run for a task
            // that was never set up.
            TaskFree(bg);
        } else {
            bg->display = Stage36BgDisplay;
            bg->destructor = Stage36BgFree;
            bg->userData.pointer = nullptr;
            // FloorLight passes this x scale on to the floor light's drawing and falls back to the
            // same 0.8 without a work block.
            bg->work->scale.x = bg->work->scale.y = 0.8f;
            Stage36Bg = bg;
        }
    }
    for (int i = 0; i < 3; ++i) Stage36Zones[i] = {0x3FFFFu, &Data().zones[i].box.node};
    // The empty row closes the list, which is why the array holds four rows for three zones.
    Stage36Zones[3] = {0, nullptr};
    StageFallDeathStart(Stage36Zones);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    // Created only when slot 0 is empty, so a task that is already there is kept and not doubled.
    if (!BrokenDownSmokeTasks[0]) BrokenDownSmokeCreate(0);
    StageFogStateAtStart(StageFogAtStart::Off);
    StageHintsStart(36, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_bl_r.mlt", &Stage36SeTable);
    // Last: the land draws by the areas' mask.
    StageBlockMapFlagSet();
}

// The hooks are removed with the same functions that installed them. The piece and background
// tasks are not freed by name here; their destructors clear Stage36Piece and Stage36Bg.
void Stage36End() {
    MsgerTextFree();
    StageFogEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    BastrelStageEnd(Stage36Files);
    LandBlocks.present = 0;
    // All bits on, so that this stage's last area does not go on hiding land blocks after it has
    // ended.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    Stage36Mask = Stage36PreviousMask = 0x2;
}
