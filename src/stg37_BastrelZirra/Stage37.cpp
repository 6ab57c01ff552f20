// Stage 37's module: start and end, the first frame (the fixed colliders, the
// end sequence's watcher, the cover, the first guide text), the ambient loops
// after it, the band clip, the pillar hum and the bubbles' spawns, the cover's
// opening scene and the end sequence.
#include "src/stg37_BastrelZirra/Stage37.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/vorra/Vorra.h"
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
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundBank.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg13_Lorneck/NoControlZone.h"
#include "src/stg14_Skelvane/LandEntrySize.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelStart.h"
#include "src/stg34_BastrelTavik/Stage34.h"
#include "src/texture/TexArchive.h"

#include <cmath>

ModuleRecord Stage37Record = {{'S', 'T', 'G', '3', '7', ' ', ' ', ' '}, 0, Stage37Start, Stage37End, Stage37Exec};

// Holds one band bit, 0x2, 0x4 or 0x8. Stage37BgClip sets it from a z position, and the bubble
// spawns and the ambient loop choose by it; Stage37Start and Stage37End put it back to 0x2.
std::uint32_t Stage37Mask = 0x2;
// CoverCreate sets this once the cover is complete, and CoverFree clears it, so a null means there
// is no cover to ask about.
Task* Stage37Cover = nullptr;
Task* Stage37Ending = nullptr;

// The display side (Stage37Bg.cpp).
void Stage37BgDisplay(Task* task);
void Stage37BgLate(Task* task);
void Stage37CoverDisplay(Task* task);
void Stage37EndingDisplay(Task* task);
LandBoxModel* Stage37CoverLand(bool open);

namespace {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;

// The row count of 80 is written again in Stage37ObjectList, so adding or removing a row means
// changing both. The fourth value is nonzero exactly in the rows whose flags contain bit 0x1; keep
// the two in step when editing a row.
constexpr ObjectListRow Stage37Rows[80] = {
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
    {WE, 2, 0x0001, 640000.0f, PedestalInit, "GRBDAI"},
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
    {W, 2, 0x0004, 0.0f, VorraExec, "E VORRA"},
    {W, 2, 0x0004, 0.0f, PathVorraExec, "E PATHVORRA"},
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
    {W, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {WE, 2, 0x0000, 0.0f, ClearSwInit, "CLEAR SW"},
    {W, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x0004, 0.0f, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W, 2, 0x0005, 6250000.0f, OvExec, "E OV"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0001, 360000.0f, GoalDoorInit, "GOAL DOOR"},
    {W, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
    {W, 2, 0x0001, 1000000.0f, NOINPCOL, "NOINPCOL"},
};

constexpr int Stage37ObjArchiveCount = 6;
// Each list has storage for 64 entries, while the lists below may announce fewer, such as 16, 14
// and 13 for the last three.
TexListEntry Stage37ObjEntries[Stage37ObjArchiveCount][64] = {};
TexList Stage37ObjLists[Stage37ObjArchiveCount] = {{Stage37ObjEntries[0], 64}, {Stage37ObjEntries[1], 64},
                                                  {Stage37ObjEntries[2], 64}, {Stage37ObjEntries[3], 16},
                                                  {Stage37ObjEntries[4], 14}, {Stage37ObjEntries[5], 13}};
// The row order matters: the texture list getters further down pick Stage37ObjLists 3, 4 and 5 by
// the same index as the rows here. Rows 1 and 2 load into the lists shared with other code instead
// of the stage's own.
TexArchivePair Stage37ObjArchives[] = {{"objtex_bz_common", &Stage37ObjLists[0]},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"stg37_suimenanim", &Stage37ObjLists[3]},
                                       {"stg37_suimenanim2", &Stage37ObjLists[4]},
                                       {"bz_poison", &Stage37ObjLists[5]},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// This is the index of the first empty row in Stage37ObjArchives, after the six named ones. A new
// archive row moves that empty row, and this number has to move with it.
constexpr int Stage37LandArchive = 6;
TexListEntry Stage37BgEntries[64] = {};
TexList Stage37BgList = {{Stage37BgEntries, 64}};
TexArchivePair Stage37BgArchives[] = {{"bgtex37", &Stage37BgList}, {nullptr, nullptr}, {nullptr, nullptr}};
TexList* const* Stage37ObjGroups[4] = {nullptr, nullptr, nullptr, nullptr};

const LightEntry Stage37LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage37LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The row count of 24 is repeated in Stage37SeTable.
const SeDescriptor Stage37SeRows[24] = {
    {5, 0, 1, 0, 0},  {5, 1, 1, 0, 0},  {5, 2, 1, 0, 0},  {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},  {5, 5, 1, 0, 0},
    {5, 6, 1, 0, 0},  {5, 7, 1, 0, 0},  {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},  {5, 10, 1, 0, 0}, {5, 11, 1, 0, 0},
    {5, 12, 1, 0, 0}, {5, 13, 1, 0, 0}, {5, 14, 1, 0, 0}, {5, 15, 1, 0, 0}, {5, 16, 1, 0, 0}, {5, 17, 1, 0, 0},
    {5, 18, 1, 0, 0}, {5, 19, 1, 0, 0}, {5, 20, 1, 0, 0}, {5, 21, 1, 0, 0}, {5, 22, 1, 0, 0}, {5, 23, 1, 0, 0}};
const SeTable Stage37SeTable = {24, Stage37SeRows};

// Stage37Start fills this on each start. It looks up two zones at most, so the third row stays
// empty and ends the list.
KillZoneRow Stage37Zones[3] = {};

// The stage's six motions for slots 182 to 187 (program data: 62 nodes
// without keys, so a player posed by one holds the pose he has).
struct Stage37MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stage37MotionNode Stage37MotionNodes[62] = {};
// One motion serves all six slots. Its nodes are zero-initialised, with null keys and a count of
// 0; the node count of 62 appears here, in the node array and in each row below, and has to agree.
KwMotion Stage37Motion = {Stage37MotionNodes, 60, kKwMotionAngles, 1, 62};
const StageMotionRow Stage37Motions[] = {{182, 62, &Stage37Motion}, {183, 62, &Stage37Motion},
                                         {184, 62, &Stage37Motion}, {185, 62, &Stage37Motion},
                                         {186, 62, &Stage37Motion}, {187, 62, &Stage37Motion},
                                         {-1, 0, nullptr}};

const CollisionShape PoisonShape = {0, ColliFormBox, 0x77, 0x22, 0x2000, {0, 0, 0}, 100.0f, 5.0f, 100.0f, 0, 0, 0, 0};
const CollisionShape FallShape = {0, ColliFormBox, 0x77, 0x0c, 0x2000, {0, 0, 0}, 30.0f, 240.0f, 7.5f, 0, 0, 0, 0};

// Stage37Start clears this, so the first Stage37Exec call after each start runs Stage37Open once.
bool Stage37Opened = false;
// Only the addresses of these two bytes are used, as distinct keys for the two ambient sounds; the
// values are not read.
const char Stage37AmbientKeys[2] = {0, 0};
constexpr const char* BubbleSource = "ef_bz2_background";

void Stage37Guide(int number) { MsgerCreate(1, nullptr, nullptr, 0, number); }

// The fixed camera of screen 0 (the record the fixed-camera mode copies).
void FixedCamera(const KwVector& at, const KwVector& look) {
    // This fills the record only and does not change the camera mode. The callers set or push
    // CamEasySet before the first shot, and later shots just rewrite the record.
    CameraWork& e = CameraEasySet[0];
    e.calc = 0;
    e.pos = at;
    e.target = look;
}

// This tells that the top level is a fixed camera, not who put it there. That is why the cover and
// the end sequence each also keep a note of whether the level is theirs before releasing it.
bool TopIsFixed() { return CameraGetMode(0, CameraTopLevel(0)) == static_cast<std::uint32_t>(CamEasySet); }

void FallColiExec(Task* task) {
    if (!GameFreeze) ColliRegister(task);
}

// A task can be created without its work block, so both are checked, and a half-made task is freed
// before null is returned. The position is set before ColliInit attaches the single shape.
Task* FixedCollider(const char* name, TaskFunc exec, const KwVector& at, const CollisionShape* shape) {
    Task* t = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!t) return nullptr;
    if (!t->work) {
        TaskFree(t);
        return nullptr;
    }
    t->work->position = {at.x, at.y, at.z};
    ColliInit(t, shape, 1, 4);
    return t;
}

// ---- The cover --------------------------------------------------------------------------------

struct CoverWork {
    // pieceA lives on and is given the open cover's land later, while pieceB is freed when the
    // cover opens. Either may be null if its creation failed, and CoverExec checks both.
    Task* pieceA;
    Task* pieceB;
    KwVector savedView, savedLook;
    // True only if CoverExec added a camera level for the scene; it decides whether one is
    // released at the end.
    bool ownsLevel;
};
CoverWork* CoverOf(Task* task) { return reinterpret_cast<CoverWork*>(task->auxWork); }

// The work pointer needs no test here, because CoverPiece frees a task without one before it can
// run.
void BgColiExec(Task* task) { task->work->flags |= 0x100; }

void BgColiFree(Task* task) {
    // For these tasks velocityWork holds the land slot, not velocity data. The node is taken off
    // the land list before the slot that contains it is freed. Clearing the pointer makes a second
    // call harmless, which matters because CoverExec calls this directly and it is also the task's
    // destructor.
    if (auto* slot = reinterpret_cast<MovableLandSlot*>(task->velocityWork)) {
        DynamicLandRemove(task, &slot->node);
        LandObjectFree(slot);
    }
    task->velocityWork = nullptr;
}

// A solid piece: a movable-land slot over the piece's land box; null when no
// slot is free (the cover then stays without that piece).
MovableLandSlot* CoverSlot(Task* owner, LandBoxModel* box, float radius) {
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return nullptr;
    // The node is reset first, and the scale must then be set by hand, since a cleared node would
    // have scale 0. The flags come to 0x17 without its low two bits, which is 0x14. The position
    // is left at the origin.
    slot->node = KwObject{};
    slot->node.flags = 0x17u & ~3u;
    slot->node.model = &box->model;
    slot->node.form = KwModelForm::Basic;
    slot->node.scale = {1.0f, 1.0f, 1.0f};
    DynamicLandAdd(1u | LandEntrySizeFlags(radius), &slot->node, owner);
    // The fraction is dropped, so 54.1 is stored as 54.
    owner->userData.word = static_cast<std::intptr_t>(radius);
    // The slot is not attached to the owner here. The caller must store it in velocityWork, or
    // BgColiFree will not find it.
    return slot;
}

Task* CoverPiece(float radius, bool open) {
    Task* t = TaskCreateWithWork(2, "BgColiExec", BgColiExec, TaskWithWork);
    if (!t) return nullptr;
    if (!t->work) {
        TaskFree(t);
        return nullptr;
    }
    // The destructor is set before a slot exists; BgColiFree skips an empty velocityWork, so the
    // failure path below can free the task as it is.
    t->destructor = BgColiFree;
    MovableLandSlot* slot = CoverSlot(t, Stage37CoverLand(open), radius);
    if (!slot) {
        TaskFree(t);
        return nullptr;
    }
    t->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    return t;
}

// The pieces are forgotten, not freed: they go with the stage's tasks.
void CoverFree(Task* task) {
    if (CoverWork* c = CoverOf(task)) MemFree(c, "stg37", 1);
    task->auxWork = nullptr;
    // The global is cleared only if it still names this task, so freeing a cover that was never
    // published leaves another one alone.
    if (Stage37Cover == task) Stage37Cover = nullptr;
}

// Runs the cover through four states, CoverClosed, CoverOpening, CoverReleasing and CoverOpen,
// each entered once and in that order. The switch starts the scene, a frame timer ends it, and the
// camera level is given back one call later. In CoverOpen nothing more happens.
void CoverExec(Task* task) {
    TaskWork* w = task->work;
    CoverWork* c = CoverOf(task);
    if (!c) return;
    switch (w->subMode) {
    case CoverClosed:
        // Bit 0 of switch 4 starts the scene; until it is set the cover stays closed.
        if (!(SwitchTable[4] & 1)) break;
        PlayerControl[0] = 0;
        if (PlayerTaskWorks[0]) PlayerTaskWorks[0]->timer = 1;
        w->timer = 0;
        w->subMode = CoverOpening;
        // The view is saved before the camera mode changes, so that the scene can end on the
        // picture it started from.
        if (const CameraView* v = CameraViews[0]) {
            c->savedView = v->pos;
            c->savedLook = v->target;
        }
        c->ownsLevel = false;
        // A level is added only while its number stays below 16. With the top already at 15 the
        // scene reuses that level, and ownsLevel stays false so that it is not released later.
        if (CameraTopLevel(0) + 1 < 16) {
            CameraSetMode(0, CameraTopLevel(0) + 1, CamEasySet);
            c->ownsLevel = true;
        }
        CameraSetAdjust(0, CameraTopLevel(0), 0);
        FixedCamera({60.0f, 130.0f, 180.0f}, {10.0f, 60.0f, 0.0f});
        Stage37Guide(22);
        break;
    case CoverOpening:
        // The player's timer is set back to 1 on every call of the scene, and control stays off
        // until it ends.
        if (PlayerTaskWorks[0]) PlayerTaskWorks[0]->timer = 1;
        // The timer is raised before the test, so the scene ends on the 480th call in this state.
        if (++w->timer > 479) {
            PlayerControl[0] = 1;
            if (PlayerTaskWorks[0]) PlayerTaskWorks[0]->timer = 0;
            // The record gets the saved view one call before CoverReleasing gives the level back,
            // so the camera is back at its starting place when the fixed mode ends.
            FixedCamera(c->savedView, c->savedLook);
            w->subMode = CoverReleasing;
            // The closed pieces give way to the open cover's one piece.
            if (c->pieceB) TaskFree(c->pieceB);
            c->pieceB = nullptr;
            if (Task* a = c->pieceA) {
                // The old slot is returned before a new one is asked for, so the swap works even
                // when all slots are taken. If none is found, the task stays without land, because
                // BgColiFree has already cleared velocityWork.
                BgColiFree(a);
                if (MovableLandSlot* slot = CoverSlot(a, Stage37CoverLand(true), 80.0f))
                    a->velocityWork = reinterpret_cast<VelocityWork*>(slot);
            }
        }
        break;
    case CoverReleasing:
        // Only a level the scene set itself is given back.
        if (c->ownsLevel && TopIsFixed()) CameraReleaseMode(0, CameraTopLevel(0));
        // The state moves on whether or not a level was released, so the release is tried once
        // only.
        w->subMode = CoverOpen;
        break;
    default:
        break;
    }
}

void CoverCreate() {
    Task* t = TaskCreateWithWork(2, "BgCoverOpenExec", CoverExec, TaskWithWork);
    if (!t) return;
    auto* c = static_cast<CoverWork*>(MemCalloc(1, sizeof(CoverWork), "stg37", 1));
    // The destructor is not set yet at this point, so the block has to be freed here by hand along
    // with the task.
    if (!t->work || !c) {
        if (c) MemFree(c, "stg37", 1);
        TaskFree(t);
        return;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(c);
    t->display = Stage37CoverDisplay;
    t->destructor = CoverFree;
    c->pieceA = CoverPiece(54.1f, false);
    c->pieceB = CoverPiece(80.0f, false);
    Stage37Cover = t;
}

// ---- The end sequence -------------------------------------------------------------------------

void EndingFree(Task* task) {
    if (Stage37Ending == task) Stage37Ending = nullptr;
}

// Waits for the clear switch, shows two fixed shots, then clears the stage. The timer starts from
// 0 for each shot, and w->id remembers whether the camera push succeeded.
void EndingExec(Task* task) {
    TaskWork* w = task->work;
    // The comparison relies on the states being numbered in the order they are passed. On the call
    // that sees the switch the state is still EndingWaiting, so the two sounds start with the next
    // call.
    if (w->subMode >= EndingFirstShot) {
        const char* base = reinterpret_cast<const char*>(task);
        // The addresses task + 2 and task + 1 serve only as separate keys for the two sounds and
        // are not read through.
        SeRequestTimed(5, base + 2, 1, 0, 10);
        SeSetVolume(base + 2, 5, 50);
        SeRequestTimed(0x16, base + 1, 1, 0, 10);
        SeSetVolume(base + 1, 0x16, 25);
    }
    switch (w->subMode) {
    case EndingWaiting:
        if (ClearSwState() != ClearSwThrown) break;
        w->timer = 0;
        w->subMode = EndingFirstShot;
        PlayerControl[0] = 0;
        // The level is remembered only when the push made one.
        w->id = CameraPushMode(0, CamEasySet) ? 1 : 0;
        CameraSetAdjust(0, CameraTopLevel(0), 0);
        FixedCamera({-205.0f, 385.0f, -30.0f}, {-270.0f, 215.0f, 25.0f});
        VoiceRequest(0, 1758);
        break;
    case EndingFirstShot:
        // The timer has to pass 120, so the first shot lasts 121 calls. The second shot tests with
        // >= and lasts exactly 600.
        if (++w->timer > 120) {
            w->timer = 0;
            w->subMode = EndingSecondShot;
            FixedCamera({-25.0f, 35.0f, 170.0f}, {80.0f, 110.0f, -5.0f});
        }
        break;
    case EndingSecondShot:
        if (++w->timer >= 600) {
            // StageClear runs once, because the state changes to EndingDone in the same call.
            StageClear(0);
            // Only the level the sequence pushed is released.
            if (w->id && TopIsFixed()) CameraReleaseMode(0, CameraTopLevel(0));
            w->subMode = EndingDone;
        }
        break;
    default:
        break;
    }
}

// ---- Background exec: the bubbles' spawns and the pillar hum ----------------------------------

void Stage37BgExec(Task* task) {
    if (GameFreeze) return;
    // 0xe covers all three band bits, so near bubbles can appear in every band. 0xc leaves out
    // 0x2, so far bubbles start only once the band is 0x4 or 0x8.
    if (Stage37Mask & 0xe) BubbleCreateNear();
    if (Stage37Mask & 0xc) BubbleCreateFar();
    const CameraView* v = CameraViews[0];
    if (!v) return;
    std::int32_t volume = 0;
    // The volume is written only when the function returns true, so the hum is requested only
    // within its range.
    if (Stage37PillarVolume(Stage37PillarDistance(v->pos), volume)) {
        SeRequestTimed(5, task, 1, 0, 10);
        SeSetVolume(task, 5, volume);
    }
}

struct Bubble {
    // The block comes zeroed from MemCalloc, so frame and age start at 0 without being set in
    // BubbleCreate.
    std::uint32_t lastFrame;
    std::int32_t frame;
    std::int32_t age;
    float top;
    float zero0;
    float rise;
    float zero1;
    float size;
};
Bubble* BubbleOf(Task* task) { return reinterpret_cast<Bubble*>(task->auxWork); }

void BubbleExec(Task* task) {
    Bubble* b = BubbleOf(task);
    // A second call within the same clock frame does nothing, so a bubble rises and ages once per
    // frame at most.
    if (!b || b->lastFrame == ClockFrameCount) return;
    // The picture advances on odd frames only, so the 60 pictures, 0 to 59, take 120 frames to go
    // round.
    if (ClockFrameCount & 1) b->frame = b->frame >= 59 ? 0 : b->frame + 1;
    task->work->position.y += b->rise;
    b->lastFrame = ClockFrameCount;
    ++b->age;
    // The task is not freed in the middle of its own exec; replacing the exec leaves that to its
    // next call.
    if (task->work->position.y > b->top) task->exec = TaskFree;
}

void BubbleFree(Task* task) {
    if (Bubble* b = BubbleOf(task)) MemFree(b, BubbleSource, 1273);
    task->auxWork = nullptr;
}

void BubbleDisplayHook(Task* task);

void BubbleCreate(float side, float y, float zBase, float zSpan, float top, float rise) {
    // The results stay below 1 as long as GameRand stays below 32768. The order of the calls, for
    // chance, side, depth and size, decides which number goes where, so reordering them changes
    // the outcome.
    const auto random = [] { return static_cast<float>(GameRand()) * (1.0f / 32768.0f); };
    // Each call has a chance of about 5 percent. Near bubbles rise 340 units at 0.3541667 per
    // frame and so live about 960 frames, which gives around 48 alive at a time with one call per
    // frame.
    if (!(random() < 0.05f)) return;
    Task* t = TaskCreateWithWork(2, "BubbleExec", BubbleExec, TaskWithWork);
    if (!t) return;
    auto* b = static_cast<Bubble*>(MemCalloc(1, sizeof(Bubble), BubbleSource, 1213));
    if (!t->work || !b) {
        if (b) MemFree(b, BubbleSource, 1273);
        TaskFree(t);
        return;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(b);
    t->display = BubbleDisplayHook;
    t->destructor = BubbleFree;
    // A bubble starts at exactly one of the two sides, not anywhere between them.
    const float x = random() >= 0.5f ? -side : side;
    // The depth runs from zBase toward smaller z: near bubbles start between -495 and -605, far
    // ones between -800 and -950.
    t->work->position = {x, y, zBase - random() * zSpan};
    b->top = top;
    b->rise = rise;
    // Storing the current frame keeps the new bubble still until the clock advances.
    b->lastFrame = ClockFrameCount;
    // The size lies between 0.5 and 1.
    b->size = 0.5f + random() * 0.5f;
}

// Runs once per stage start, from the first Stage37Exec call. Each part is optional: if a task
// cannot be made, the others are still created and the guide text is still requested.
void Stage37Open() {
    FixedCollider("PoisonColi", PoisonColi, {0.0f, 133.0f, -550.0f}, &PoisonShape);
    FixedCollider("FallColi", FallColiExec, {0.0f, 250.0f, -243.0f}, &FallShape);
    if (Task* t = TaskCreateWithWork(2, "BgAnimeExec", EndingExec, TaskWithWork)) {
        if (!t->work) {
            TaskFree(t);
        } else {
            t->display = Stage37EndingDisplay;
            t->destructor = EndingFree;
            Stage37Ending = t;
        }
    }
    CoverCreate();
    Stage37Guide(21);
}

void Stage37Ambient() {
    if (GameFreeze) return;
    // Just one of the two loops is requested per call. Band 0x2 has a fixed volume of -20, and the
    // deeper bands take a volume that changes with the frame counter.
    if (Stage37Mask & 0x2) {
        SeRequestTimed(0x13, &Stage37AmbientKeys[0], 1, 0, 10);
        SeSetVolume(&Stage37AmbientKeys[0], 0x13, -20);
    } else {
        SeRequestTimed(0x15, &Stage37AmbientKeys[1], 1, 0, 10);
        // The same swell as stage 34's deep sections.
        SeSetVolume(&Stage37AmbientKeys[1], 0x15, Stage34AmbientVolume(ClockFrameCount));
    }
}

} // namespace

void Stage37BubbleDraw(Task* task, std::int32_t frame, std::int32_t age, float size);

namespace {
// BubbleCreate needs this name before Stage37BubbleDraw is declared, so it is declared early and
// defined here. A task that has lost its block draws nothing.
void BubbleDisplayHook(Task* task) {
    if (const Bubble* b = BubbleOf(task)) Stage37BubbleDraw(task, b->frame, b->age, b->size);
}
} // namespace

const ObjectList Stage37ObjectList = {80, Stage37Rows};

// The index must match the archive's row in Stage37ObjArchives, here row 3; the two getters below
// use rows 5 and 4 in the same way.
KwTexList* Stage37WaterTexList() { return &Stage37ObjLists[3]; }
KwTexList* Stage37PoisonTexList() { return &Stage37ObjLists[5]; }
KwTexList* Stage37SurfaceTexList() { return &Stage37ObjLists[4]; }
KwTexList* Stage37BgTexList() { return &Stage37BgList; }

void Stage37Select() { ModuleRecordSet(&Stage37Record); }
void Stage37Register() { ModuleRegister("stg37", &Stage37Record, Stage37Select); }

// The limits belong to the nearer band: z = -330 still gives 0x2 and z = -700 still gives 0x4,
// while -701 gives 0x8.
std::uint32_t Stage37BandBits(float z) {
    if (z >= -330.0f) return 0x2;
    if (z >= -700.0f) return 0x4;
    return 0x8;
}

bool Stage37ClipPoint(KwVector& at) {
    // A fixed camera takes precedence over the player, so the band follows what is being looked
    // at. The first end shot stands at z = -30 and so selects 0x2 even if the player is far
    // deeper. If there is no view, the player's position is used after all.
    if (TopIsFixed()) {
        if (const CameraView* v = CameraViews[0]) {
            at = v->pos;
            return true;
        }
    }
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        at = {p->position.x, p->position.y, p->position.z};
        return true;
    }
    return false;
}

void Stage37BgClip(Task*) {
    KwVector at{};
    // Without player 1 (or a camera) the band stays as it was.
    if (Stage37ClipPoint(at)) Stage37Mask = Stage37BandBits(at.z);
    // The masks are written on every call, even when the band has not changed.
    // DrawChildrenAnimTexture tests its mask against the first of them.
    LandBlockMask[0] = LandBlockMask[1] = Stage37Mask;
}

float Stage37PillarDistance(const KwVector& view) {
    // Clamping y finds the nearest point on a vertical line at x = 0, z = -240, from y = 0 to 280.
    // Taking off 25 turns the distance to that line into a distance to a surface around it, which
    // is negative inside.
    const float y = view.y < 0.0f ? 0.0f : view.y > 280.0f ? 280.0f : view.y;
    const float dx = view.x, dy = view.y - y, dz = view.z + 240.0f;
    return std::sqrt(dx * dx + dy * dy + dz * dz) - 25.0f;
}

bool Stage37PillarVolume(float d, std::int32_t& volume) {
    if (d > 300.0f) return false;
    // The volume falls with distance: d = -25 gives 132, d = 275 gives -12 and d = 300 gives -25.
    // The cast cuts toward zero, and past 300 the argument is left untouched.
    volume = static_cast<std::int32_t>((300.0f - d) * 0.4833333f - 25.0f);
    return true;
}

void BubbleCreateNear() { BubbleCreate(115.0f, -190.0f, -495.0f, 110.0f, 150.0f, 0.3541667f); }
// This rise covers 175 units at 0.1822917 per frame, again about 960 frames, so far bubbles live
// as long as near ones.
void BubbleCreateFar() { BubbleCreate(135.0f, -150.0f, -800.0f, 150.0f, 25.0f, 0.1822917f); }

std::int32_t Stage37Exec() {
    if (!Stage37Opened) {
        // The flag is set before the work is done, and this call returns without the ambient loop,
        // which begins with the next one.
        Stage37Opened = true;
        Stage37Open();
        return 0;
    }
    Stage37Ambient();
    return 0;
}

// Stage37Start and Stage37End pass this same record, so what is loaded and what is released are
// described in one place.
const BastrelStageFiles Stage37Files = {37, Stage37ObjArchives, Stage37LandArchive, Stage37BgArchives, Stage37ObjGroups,
                                        &Stage37ObjectList, &Stage37LightA, &Stage37LightB, "b_astr_2.adx"};

void Stage37Start() {
    Stage37Opened = false;
    Stage37Mask = 0x2;
    if (Task* clip = TaskCreate(0, Stage37BgClip, "BgClip")) {
        // TaskCreate is used here without a work block, so one is added by hand. If that fails the
        // clip task is dropped, and the band stays at the 0x2 set above.
        clip->work = TaskAllocData1();
        if (!clip->work) TaskFree(clip);
    }
    BastrelStageStart(Stage37Files);
    if (PathData** paths = DataDllLookupPathList("pathList0037")) PathManagerInit(paths);
    if (Task* bg = TaskCreateWithWork(1, "BgExec", Stage37BgExec, TaskWithWork)) {
        if (!bg->work) {
            TaskFree(bg);
        } else {
            bg->display = Stage37BgDisplay;
            bg->displayLate = Stage37BgLate;
        }
    }
    // Zones that are found are packed to the front: if only the second name exists, it takes row
    // 0. The loop after this clears the remaining rows, which also wipes entries left from an
    // earlier start.
    int n = 0;
    for (const char* name : {"object_stg37_fallzone1", "object_stg37_fallzone2"})
        if (KwObject* zone = DataDllLookupBasicObject(name)) Stage37Zones[n++] = {0x3FFFFu, zone};
    for (; n < 3; ++n) Stage37Zones[n] = {0, nullptr};
    StageFallDeathStart(Stage37Zones);
    StageMotionsRegister(Stage37Motions);
    // Each of these five hooks has its matching removal in Stage37End; a hook added here needs one
    // there too.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    kwFogSettings().enable = 0;
    // A locked fog setting is left unrefreshed, though enable is already 0.
    if (!kwFogSettings().lock) kwRefreshFog();
    SandyCreate(0);
    StageHintsStart(37, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_bl_zr.mlt", &Stage37SeTable);
}

void Stage37End() {
    MsgerTextFree();
    StageFogEnd();
    // The splash hook is removed before its textures are released, so that no splash can be
    // requested through it once they are gone.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    BastrelStageEnd(Stage37Files);
    StageMotionsRelease(Stage37Motions);
    // The clip left only one band bit in these masks. Setting all bits lets any nonzero mask pass
    // the block test again after the stage.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    Stage37Mask = 0x2;
}
