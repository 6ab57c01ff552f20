// The bare player: a test character made of the player core alone. It plays
// the player core's records, set-up and motion machine on the lead's sample
// files, a handful of motion-link rows and a per-frame task that runs the
// families' steps in their order (steering, the run and gravity accelerations,
// the velocity integration, the move, the motion machine, the collision
// registration and the frame reset). It stands, runs under the stick through
// its running rows, brakes and stops; it takes hits through the common damage
// step, falls, catches edges, hangs on and climbs ledges, picks up and puts
// down what it is offered, and dies. The tests of the player core and of the
// code that only needs a player to stand on the land play it, so that no
// family's own steps and rows change what they check.
#include "tests/support/BarePlayer.h"

#include "src/player/Player.h"
#include "src/player/BodyPoints.h"
#include "src/player/PlayerInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/a_window/ActionWindow.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/PadRecords.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

struct BareRowTable {
    MotionLinkRow rows[BareLinkRowCount];
};

// Stand, walk, jog and run on the same cycle (the run under its second
// number), jump, fall, landing, brake and the scale motion; past them the
// common rows, each on the motion nearest to it (the stand where none fits).
constexpr BareRowTable BareBuildRows() {
    BareRowTable t{};
    for (int r = 0; r < BareLinkRowCount; ++r) t.rows[r] = {0, 0, 3, static_cast<std::uint8_t>(r), 0, 0.25f, 0.5f};
    t.rows[BareRowWalk] = {1, 0, 11, BareRowWalk, 0, 0.2f, 0.5f};
    t.rows[BareRowJog] = {1, 0, 11, BareRowJog, 0, 0.2f, 0.75f};
    t.rows[BareRowRun] = {7, 0, 11, BareRowRun, 0, 0.2f, 1.0f};
    t.rows[BareRowJump] = {2, 0, 6, BareRowJump, 0, 0.5f, 1.0f};
    t.rows[BareRowFall] = {3, 0, 3, BareRowFall, 0, 0.25f, 1.0f};
    t.rows[BareRowLanding] = {4, 0, 4, BareRowStand, 0, 1.0f, 1.0f};
    t.rows[BareRowBrake] = {5, 0, 6, BareRowBrake, 0, 0.5f, 1.0f};
    t.rows[BareRowScale] = {6, 0, 3, BareRowScale, 0, 0.25f, 0.5f};
    t.rows[15] = {3, 0, 3, 15, 0, 0.25f, 1.0f};   // fall
    t.rows[21] = {5, 0, 6, 21, 0, 0.5f, 1.0f};    // hurt
    t.rows[24] = {5, 0, 6, 24, 0, 0.5f, 1.0f};    // blown away
    t.rows[43] = {4, 0, 6, 43, 0, 0.5f, 1.0f};    // pick-up
    t.rows[47] = {3, 0, 3, 47, 0, 0.25f, 1.0f};   // falling with a carried object
    t.rows[59] = {4, 0, 6, 59, 0, 0.5f, 1.0f};    // death
    t.rows[61] = {5, 0, 6, 61, 0, 0.5f, 1.0f};    // edge catch
    t.rows[62] = {3, 0, 3, 62, 0, 0.25f, 0.5f};   // hang
    t.rows[63] = {2, 0, 6, 63, 0, 0.5f, 1.0f};    // climb over
    t.rows[64] = {2, 0, 6, 64, 0, 0.5f, 1.0f};    // jump up from the ledge
    return t;
}
constexpr BareRowTable BareRows = BareBuildRows();

} // namespace

const MotionLinkRow* const BarePlayerLinkRows = BareRows.rows;

namespace {

struct BarePlayerWork : CharacterWork {
    TexList* modelTextures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
};

// One body shape, centred a unit above the feet.
// Enemies' attacks hurt it.
const CollisionShape BarePlayerShape = {0, ColliFormBody, 0x07, 0, ColliShapeDamageable, {0.0f, 1.0f, 0.0f},
                                        4.0f, 4.0f, 0.65f, 0, 0, 0, 0};

// Actions of the bare player, numbered as the families number the shared ones.
enum : std::uint8_t {
    BareActionStand = 0,
    BareActionRun = 1,
    BareActionFall = 10,
    BareActionEdge = 11,
    BareActionBrake = 12,
    BareActionHurt = 15,
    BareActionHoldStand = 21,
    BareActionPickUp = 22,
    BareActionHang = 39,
    BareActionClimb = 40,
    BareActionDead = 57,
    BareActionBlown = 67,
};

BarePlayerWork* BareWorkOf(Task* task) { return static_cast<BarePlayerWork*>(CharacterWorkOf(task)); }

// The running row by speed band.
int BareRunRow(const CharacterWork* cw) {
    const float speed = cw->localVelocity.x;
    if (speed < cw->physics.jogSpeed) return BareRowWalk;
    if (speed < cw->physics.runSpeed) return BareRowJog;
    return BareRowRun;
}

// The icon the action button takes: the offered one when it is queued, else the first.
int BareTakenIcon(const CharacterWork* cw) {
    const int n = cw->actionQueueCount < 8 ? cw->actionQueueCount : 8;
    for (int i = 0; i < n; ++i)
        if (cw->actionQueue[i] == cw->actionIcon) return cw->actionIcon;
    return n ? cw->actionQueue[0] : 0;
}

// Context actions on the ground: pick up what is in front, put down what is held.
bool BareContextAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (work->flags & PlayerStatusHolding) PlayerOfferHeldIcons(work, cw);
    else PlayerOfferHoldIcons(work, cw);
    if (!ActionPressed[cw->playerNumber & 1]) return false;
    switch (BareTakenIcon(cw)) {
    case 19:
    case 22:
    case 41:
        PlayerPickUp(work, cw);
        if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags |= 0x8000;
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        PlayerVelocityOf(velocity)->velocity = {0.0f, 0.0f, 0.0f};
        return true;
    case 20:
    case 26:
        PlayerDropAndStand(work, velocity, cw);
        return true;
    default: return false;
    }
}

// Standing, running and braking on the ground, holding or not.
void BareGroundActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!(work->flags & (PlayerStatusGround | PlayerStatusGroundFollow))) {
        PlayerGroundLostCheck(work, velocity, cw);
        return;
    }
    if (BareContextAction(work, velocity, cw)) return;
    const bool holding = (work->flags & PlayerStatusHolding) != 0;
    const bool stick = PlayerGetStickInput(work, cw, nullptr, nullptr) != 0;
    std::uint16_t row;
    if (stick) {
        work->mode = BareActionRun;
        row = static_cast<std::uint16_t>(BareRunRow(cw));
    } else if (cw->localVelocity.x > cw->physics.walkSpeed) {
        work->mode = BareActionBrake;
        row = BareRowBrake;
    } else {
        work->mode = holding ? BareActionHoldStand : BareActionStand;
        row = BareRowStand;
    }
    if (work->mode == BareActionStand || work->mode == BareActionHoldStand) {
        if (cw->idleCounter < 0x7FFF) ++cw->idleCounter;
    } else {
        cw->idleCounter = 0;
    }
    cw->motion.requestedRow = row;
}

// The small action machine over the common actions the shared helpers drive.
void BarePlayerActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const bool ground = (work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) != 0;
    if ((work->flags & PlayerStatusForced) && work->subMode == PlayerForceDeath && work->mode != BareActionDead) {
        work->mode = BareActionDead;
        cw->motion.requestedRow = 59;
    }
    switch (work->mode) {
    case BareActionDead:
        break;
    case BareActionHurt:
    case BareActionBlown:
        // Thrown up by the hit, it stands again once it has come down.
        if (ground && cw->localVelocity.y <= 0.0f) PlayerStand(work, velocity, cw);
        break;
    case BareActionFall:
        if (ground) {
            PlayerStand(work, velocity, cw);
        } else if (PlayerCanGrabLedge(work, velocity, cw)) {
            PlayerEnterLedgeHang(work, velocity, cw);
        }
        break;
    case BareActionEdge:
        // Teeters on the edge for a second, then stands back from it; a stick
        // held on through the teeter steps off.
        if (!PlayerGetStickInput(work, cw, nullptr, nullptr)) {
            if (++cw->idleCounter >= 60) PlayerStand(work, velocity, cw);
        } else if (++cw->idleCounter >= 20) {
            // Over the edge at a walk, the stick let go for a moment so that
            // the edge does not catch it again.
            PlayerStand(work, velocity, cw);
            cw->controlLockTimer = 10;
            PlayerSetLocalVelocity(cw->playerNumber, cw->physics.walkSpeed, 0.0f, 0.0f);
        }
        break;
    case BareActionHang:
        PlayerLedgeHangExit(work, cw);
        break;
    case BareActionClimb:
        PlayerClimbOntoLedge(work, cw);
        PlayerStand(work, velocity, cw);
        break;
    case BareActionPickUp:
        work->mode = BareActionHoldStand;
        break;
    default:
        BareGroundActions(work, velocity, cw);
        break;
    }
    cw->motionSpeed = cw->localVelocity.x + 20.0f * cw->addedSpeed;
}

// ---- Forced actions, path riding, poses and misses -------------------------------------------
// The shared actions the bare player takes on request: the victory pose (54),
// drowning (27) and the death fall (28, then 56) hold it without control; code
// 15 ends the pose (death and the forced stand go through the common step).
// Taken by a water current (35) it drifts in the current (52), which pushes
// it along, until it leaves the water. While status 0x2000 names a path in
// carrierObject it rides that path. Put
// into its wall climb (59) against a wall, it climbs straight up until the
// wall no longer holds it. Launched (knock-back 3, launch 4, spring 6, bounce
// 16) it falls with the velocity the launcher gave it.
enum : std::uint8_t {
    BareActionDrowned = 27,
    BareActionCurrent = 52,
    BareActionPose = 54,
    BareActionDeathFall = 56,
    BareActionWallClimb = 59,  // its own: climbs straight up the wall it holds
};

void BareTakeForcedAction(TaskWork* work, CharacterWork* cw) {
    if (!(work->flags & PlayerStatusForced)) return;
    std::uint8_t code = work->subMode;
    // The result scene poses the players through the revive code with the
    // pose row (the victory pose or waiting beside the winner).
    if (code == PlayerForceRevive && (cw->forcedActionParam == 54 || cw->forcedActionParam == 85))
        code = BareActionPose;
    switch (code) {
    case 27: work->mode = BareActionDrowned; break;
    case 28: work->mode = BareActionDeathFall; break;
    case PlayerForceCurrent:
        PlayerDropHeldObject(work, cw);
        work->mode = BareActionCurrent;
        cw->motion.requestedRow = BareRowFall;
        work->flags = static_cast<std::uint16_t>((work->flags & ~0x0500u) | PlayerStatusPath);
        break;
    case 54:
        work->mode = BareActionPose;
        cw->motion.requestedRow = BareRowStand;
        break;
    case 15:
        if (work->mode != BareActionPose) return;
        work->mode = BareActionStand;
        break;
    case PlayerForceKnockBack:
    case PlayerForceLaunch:
    case PlayerForceSpring:
    case PlayerForceBounceBack:
        // Springs, dash panels and pads have set its velocity (and control
        // lock): it flies with it, off the ground, until it comes down.
        work->mode = BareActionFall;
        work->flags &= static_cast<std::uint16_t>(~(PlayerStatusGround | PlayerStatusGroundFollow));
        cw->motion.requestedRow = BareRowFall;
        break;
    default: return;
    }
    work->subMode = 0;
    work->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
}

// The ground probes after the move, and the water fields that the frame
// reset's breath count, the water physics and the effects read of them.
void BareProbeGround(TaskWork* work, CharacterWork* cw) { PlayerProbeGroundAndWater(work, cw); }

// Drifting in a current: the current's control pushes the player along its
// path; the stick steers across it while no push locks it. Out of the water,
// or let go by the current, the ride ends on the ground or in a fall.
void BareCurrentRide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerAirTiltToGravity(work, cw);
    if (cw->controlLockTimer < 1) PlayerPathRideAccel(work, velocity, cw);
    else PlayerGravityAccel(work, velocity, cw);
    PlayerApplyAccelFine(work, cw, velocity);
    cw->familyWord = static_cast<std::uint16_t>(PlayerMoveCollide(work, velocity, cw));
    PlayerUpdateLocalVelocity(work, velocity, cw);
    BareProbeGround(work, cw);
    // The current lets go by clearing the path bit.
    if ((cw->secondWaterFlags & 0x2002u) && !GameFreeze && (work->flags & PlayerStatusPath)) return;
    work->flags &= static_cast<std::uint16_t>(~PlayerStatusPath);
    if (work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) {
        PlayerStand(work, velocity, cw);
    } else {
        work->mode = BareActionFall;
        cw->motion.requestedRow = 15;
    }
}

// True when the update's movement was a held action's (the rest of the step is skipped).
bool BareHeldActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    switch (work->mode) {
    case BareActionPose:
        PlayerClearVelocity(cw, &PlayerVelocityOf(velocity)->velocity);
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        return true;
    case BareActionDrowned:
    case BareActionDeathFall:
        // No control: it falls or sinks where it is.
        PlayerGravityAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        cw->familyWord = static_cast<std::uint16_t>(PlayerMoveCollide(work, velocity, cw));
        PlayerUpdateLocalVelocity(work, velocity, cw);
        BareProbeGround(work, cw);
        return true;
    case BareActionCurrent:
        BareCurrentRide(work, velocity, cw);
        return true;
    default: break;
    }
    if (work->mode == BareActionWallClimb) {
        PlayerVelocityView* view = PlayerVelocityOf(velocity);
        KwVector up = {0.0f, 1.0f, 0.0f};
        CalcVectorLocalToWorld(work, &up);
        // Straight up along the wall: the world's up without its part out of the wall.
        const KwVector climb = {-up.x * up.y, 1.0f - up.y * up.y, -up.z * up.y};
        const float length = std::sqrt(climb.x * climb.x + climb.y * climb.y + climb.z * climb.z);
        view->velocity = length > 0.0f ? KwVector{climb.x * 0.5f / length, climb.y * 0.5f / length, climb.z * 0.5f / length}
                                       : KwVector{0.0f, 0.0f, 0.0f};
        cw->familyWord = static_cast<std::uint16_t>(PlayerClimbMoveCollide(work, velocity, cw));
        if (!(work->flags & PlayerStatusGround)) {
            // Let go: upright again, falling.
            work->mode = BareActionFall;
            work->rotation[0] = work->rotation[2] = 0;
        }
        return true;
    }
    if ((work->flags & PlayerStatusPath) && cw->carrierObject) {
        PlayerForwardAccel(work, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        cw->motion.requestedRow = static_cast<std::uint16_t>(BareRunRow(cw));
        cw->motionSpeed = cw->localVelocity.x;
        return true;
    }
    return false;
}

// The actions that keep the player where it is.
bool BareHeldInPlace(const TaskWork* work) {
    return work->mode == BareActionEdge || work->mode == BareActionHang || work->mode == BareActionDead;
}

void BarePlayerExec(Task* task) {
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    CharacterWork* cw = CharacterWorkOf(task);
    if (!work || !velocity || !cw) return;
    BareTakeForcedAction(work, cw);
    if (BareHeldActions(work, velocity, cw)) {
        PlayerMotionUpdate(&cw->motion);
        ColliRegister(task);
        PlayerBeginFrame(work, velocity, cw);
        return;
    }
    PlayerCommonActions(task, work, velocity, cw);
    // Hits are ignored while the invulnerability time runs.
    if (work->timer > 0) {
        --work->timer;
        work->flags &= static_cast<std::uint16_t>(~PlayerStatusHurt);
    } else if (!(cw->powerFlags & PlayerPowerInvincible) && PlayerCheckDamage(work, cw)) {
        PlayerDropHeldObject(work, cw);
    }
    BarePlayerActions(work, velocity, cw);
    if (BareHeldInPlace(work)) {
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        PlayerVelocityOf(velocity)->velocity = {0.0f, 0.0f, 0.0f};
    } else {
        if (work->flags & PlayerStatusGround) {
            PlayerRunControl(work, velocity, cw);
            PlayerRunAccel(work, velocity, cw);
        } else {
            PlayerAirControlAccel(work, velocity, cw);
        }
        PlayerApplyAccel(work, cw, velocity);
        // The bare player has no reactions of its own to the contact codes; it
        // keeps the last one in its family word for whoever watches it.
        cw->familyWord = static_cast<std::uint16_t>(PlayerMoveCollide(work, velocity, cw));
        PlayerUpdateLocalVelocity(work, velocity, cw);
    }
    PlayerMotionUpdate(&cw->motion);
    BareProbeGround(work, cw);
    ColliRegister(task);
    const KwVector& lv = cw->localVelocity;
    ColliSetRadius(task, std::sqrt(lv.x * lv.x + lv.y * lv.y + lv.z * lv.z) + cw->physics.height);
    PlayerBeginFrame(work, velocity, cw);
}

// ---- Display ---------------------------------------------------------------------------------

struct BareDrawState {
    CharacterWork* cw;
    BodyPointFrame frame;
    int node;
};
BareDrawState BareDrawing = {};

// World position of each drawn node, in node order, into the body points.
void BareNodeHook(KwObject*) {
    if (!BareDrawing.cw || BareDrawing.node >= PlayerBodyPointCount) return;
    BareDrawing.cw->bodyPoints[BareDrawing.node++] = BareDrawing.frame.Point();
}

void BarePlayerDisplay(Task* task) {
    BarePlayerWork* cw = BareWorkOf(task);
    TaskWork* work = task->work;
    if (!cw || !work) return;
    // Blinks while the invulnerability time runs.
    if (work->timer & 2) return;
    const MotionLinkRow* row = PlayerMotionRow(&cw->motion, cw->motion.currentRow);
    KwObject* model = row && row->modelNumber >= 0 && row->modelNumber < PlayerModelSlots
                          ? PlayerModelTable[row->modelNumber].model
                          : nullptr;
    if (!model) {
        // Nothing to draw: the body points rest at the body's centre.
        const KwVector centre = {work->position.x, work->position.y + cw->physics.centerHeight, work->position.z};
        for (KwVector& point : cw->bodyPoints) point = centre;
        return;
    }
    BareDrawing.frame.Begin();
    BareDrawing.cw = cw;
    BareDrawing.node = 0;
    if (cw->modelTextures) kwSetTextureList(cw->modelTextures);
    if (!kwPushMatrixStack()) return;
    const KwVector position = {work->position.x, work->position.y, work->position.z};
    kwTranslateCurrentMatrixByVector(&position);
    kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
    kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
    kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
    // Held by a mini event, the event's attachments take the place of the
    // character's replaceable parts.
    const bool attachments = work->mode == BareActionPose && cw->miniEventParts;
    if (attachments) PlayerPartsHide(cw->playerNumber);
    kwSetNodeHook(BareNodeHook);
    float frame = 0.0f;
    if (const KwMotion* motion = PlayerMotionToDraw(&cw->motion, &frame)) {
        kwDrawMotion(motion, model, frame);
    } else {
        kwDrawChunkObject(model);
    }
    kwSetNodeHook(nullptr);
    BareDrawing.cw = nullptr;
    if (attachments) PlayerPartsDraw(cw->playerNumber);
    kwPopMatrixStack();
}

void BarePlayerDestruct(Task* task) {
    BarePlayerWork* cw = BareWorkOf(task);
    if (!cw) return;
    PlayerTeardownWork(cw);
    PlayerModelFileFree(cw->modelFile);
    PlayerMotionFileFree(cw->motionFile);
    if (cw->modelTextures) {
        // Its display left its list current: a later draw that sets none (an
        // effect drawn on its own in a test) must not read the freed list.
        if (kwCurrentTextureList() == cw->modelTextures) kwSetTextureList(nullptr);
        TexListRelease(cw->modelTextures);
        MemFree(cw->modelTextures, PlayerSourceFile, 880);
    }
    cw->modelFile = cw->motionFile = nullptr;
    cw->modelTextures = nullptr;
}

} // namespace

void BarePlayerLoad(int characterId, int slot) {
    if (slot < 0 || slot >= PlayerArraySize) return;
    Task* task = TaskCreateWithWork(1, "BarePlayer", BarePlayerExec,
                                    TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return;
    auto* cw = static_cast<BarePlayerWork*>(MemCalloc(1, sizeof(BarePlayerWork), PlayerSourceFile, 900));
    if (!cw) {
        TaskFree(task);
        return;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(cw);
    cw->playerNumber = static_cast<std::int8_t>(slot);
    cw->characterId = static_cast<std::int8_t>(characterId);
    // Ids 0..7 are also the model kinds of the characters' own forms.
    cw->modelKind = static_cast<std::int8_t>(characterId >= 0 && characterId < PlayerPhysicsRowCount ? characterId : 0);
    task->work->mode = 0;
    task->work->subMode = 0;
    cw->idleCounter = 0;
    if (!PlayerSetup(task, slot)) {
        TaskFree(task);
        return;
    }
    task->destructor = BarePlayerDestruct;
    cw->motion.requestedRow = BareRowStand;
    cw->motion.linkTable = BarePlayerLinkRows;
    cw->motion.linkRowCount = BareLinkRowCount;
    if (ColliInit(task, &BarePlayerShape, 1, 0) && task->work->collision)
        task->work->collision->shapes[0].a = cw->physics.collisionRadius;
    cw->modelTextures = TexListFromArchive("TAVIKTEX");
    cw->modelFile = PlayerModelFileLoad("TAVIKMDL.PRS");
    cw->motionFile = PlayerMotionFileLoad("TAVIKMTN.PRS");
    PlayerEffectDataLoad();
    cw->holdsEffectData = true;
    PlayerMotionUpdate(&cw->motion);
    task->display = BarePlayerDisplay;
    CreateActionWindow(slot);
}

namespace {
template <int CharacterId>
void BarePlayerLoaderOf(int slot) {
    BarePlayerLoad(CharacterId, slot);
}
} // namespace

void odytest::BarePlayerConnect() {
    PlayerConnect();
    static constexpr void (*const loaders[])(int) = {
        BarePlayerLoaderOf<0>, BarePlayerLoaderOf<1>, BarePlayerLoaderOf<2>, BarePlayerLoaderOf<3>,
        BarePlayerLoaderOf<4>, BarePlayerLoaderOf<5>, BarePlayerLoaderOf<6>, BarePlayerLoaderOf<7>};
    for (int id = 0; id < 8 && id < PlayerLoaderCount; ++id) PlayerHooks.loaders[id] = loaders[id];
}
