// STAND-IN character: the bare player. Every character id whose family is not
// built yet is played by it: the player core's records, set-up and motion
// machine on the lead's sample files, a handful of motion-link rows and a
// per-frame task that runs the families' steps in their order (steering, the
// run and gravity accelerations, the velocity integration, the move, the
// motion machine, the collision registration and the frame reset). It stands,
// runs under the stick through its running rows, brakes and stops. The
// character families replace it id by id.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Stand, walk, jog and run on the same cycle (the run under its second
// number), jump, fall, landing, brake and the scale motion.
const MotionLinkRow BarePlayerLinkRows[BareRowCount] = {
    {0, 0, 3, BareRowStand, 0, 0.25f, 0.5f},
    {1, 0, 11, BareRowWalk, 0, 0.2f, 0.5f},
    {1, 0, 11, BareRowJog, 0, 0.2f, 0.75f},
    {7, 0, 11, BareRowRun, 0, 0.2f, 1.0f},
    {2, 0, 6, BareRowJump, 0, 0.5f, 1.0f},
    {3, 0, 3, BareRowFall, 0, 0.25f, 1.0f},
    {4, 0, 4, BareRowStand, 0, 1.0f, 1.0f},
    {5, 0, 6, BareRowBrake, 0, 0.5f, 1.0f},
    {6, 0, 3, BareRowScale, 0, 0.25f, 0.5f},
};

namespace {

struct BarePlayerWork : CharacterWork {
    TexList* modelTextures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
};

// One body shape, centred a unit above the feet.
const CollisionShape BarePlayerShape = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};

// Actions of the bare player, numbered as the families number the shared ones.
enum : std::uint8_t { BareActionStand = 0, BareActionRun = 1, BareActionFall = 10, BareActionBrake = 12 };

BarePlayerWork* BareWorkOf(Task* task) { return static_cast<BarePlayerWork*>(CharacterWorkOf(task)); }

// The running row by speed band.
int BareRunRow(const CharacterWork* cw) {
    const float speed = cw->localVelocity.x;
    if (speed < cw->physics.jogSpeed) return BareRowWalk;
    if (speed < cw->physics.runSpeed) return BareRowJog;
    return BareRowRun;
}

void BarePlayerActions(TaskWork* work, CharacterWork* cw) {
    const bool ground = (work->flags & PlayerStatusGround) != 0;
    const bool stick = PlayerGetStickInput(work, cw, nullptr, nullptr) != 0;
    std::uint16_t row = cw->motion.requestedRow;
    if (!ground) {
        work->mode = BareActionFall;
        row = BareRowFall;
    } else if (stick) {
        work->mode = BareActionRun;
        row = static_cast<std::uint16_t>(BareRunRow(cw));
    } else if (cw->localVelocity.x > cw->physics.walkSpeed) {
        work->mode = BareActionBrake;
        row = BareRowBrake;
    } else {
        work->mode = BareActionStand;
        row = BareRowStand;
    }
    if (work->mode == BareActionStand) {
        if (cw->idleCounter < 0x7FFF) ++cw->idleCounter;
    } else {
        cw->idleCounter = 0;
    }
    cw->motion.requestedRow = row;
    cw->motionSpeed = cw->localVelocity.x + 20.0f * cw->addedSpeed;
}

// ---- Forced actions, path riding, poses and misses -------------------------------------------
// The shared actions the bare player takes on request: the victory pose (54),
// drowning (27), the death fall (28, then 56) and death (37) hold it without
// control; a forced stand (15, 36) frees it again. While status 0x2000 names a
// path in carrierObject it rides that path. Put into its climb (59) against a
// wall, it climbs straight up until the wall no longer holds it.
enum : std::uint8_t {
    BareActionDrowned = 27,
    BareActionDead = 37,
    BareActionPose = 54,
    BareActionDeathFall = 56,
    BareActionClimb = 59,  // its own: climbs straight up the wall it holds
};

void BareTakeForcedAction(TaskWork* work, CharacterWork* cw) {
    if (!(work->flags & PlayerStatusForced)) return;
    std::uint8_t code = work->subMode;
    // The result scene marks its winner through the player's extra record.
    const int p = cw->playerNumber;
    if (code == 0 && p >= 0 && p < 2 && PlayerExtras[p].action == BareActionPose) code = BareActionPose;
    switch (code) {
    case 27: work->mode = BareActionDrowned; break;
    case 28: work->mode = BareActionDeathFall; break;
    case 37: work->mode = BareActionDead; break;
    case 54:
        work->mode = BareActionPose;
        cw->motion.requestedRow = BareRowStand;
        break;
    case 15:
    case 36: work->mode = BareActionStand; break;
    default: return;
    }
    work->subMode = 0;
    work->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
}

// The ground probes after the move, and the water fields that the frame
// reset's breath count, the water physics and the effects read of them.
void BareProbeGround(TaskWork* work, CharacterWork* cw) {
    PlayerGroundProbe(work, cw);
    const GroundProbe& body = cw->groundProbe;
    const std::uint32_t water = body.flagsAbove & LandFlagWater;
    cw->waterFlags = cw->secondWaterFlags = water;
    cw->waterSurfaceHeight = water ? body.heightAbove : LandNoCeiling;
    cw->groundHeight = body.heightBelow;
}

// True when the update's movement was a held action's (the rest of the step is skipped).
bool BareHeldActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    switch (work->mode) {
    case BareActionPose:
        PlayerClearVelocity(cw, &PlayerVelocityOf(velocity)->velocity);
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        return true;
    case BareActionDrowned:
    case BareActionDead:
    case BareActionDeathFall:
        // No control: it falls or sinks where it is.
        PlayerGravityAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        cw->familyWord = static_cast<std::uint16_t>(PlayerMoveCollide(work, velocity, cw));
        PlayerUpdateLocalVelocity(work, velocity, cw);
        BareProbeGround(work, cw);
        return true;
    default: break;
    }
    if (work->mode == BareActionClimb) {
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
    BarePlayerActions(work, cw);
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
    BareProbeGround(work, cw);
    PlayerMotionUpdate(&cw->motion);
    ColliRegister(task);
    const KwVector& lv = cw->localVelocity;
    ColliSetRadius(task, std::sqrt(lv.x * lv.x + lv.y * lv.y + lv.z * lv.z) + cw->physics.height);
    PlayerBeginFrame(work, velocity, cw);
}

// ---- Display ---------------------------------------------------------------------------------

struct BareDrawState {
    CharacterWork* cw;
    KwMatrix inverseView;
    int node;
};
BareDrawState BareDrawing = {};

// World position of each drawn node, in node order, into the body points.
void BareNodeHook(KwObject*) {
    if (!BareDrawing.cw || BareDrawing.node >= PlayerBodyPointCount) return;
    KwMatrix world;
    kwMultiplyMatrix(&BareDrawing.inverseView, &world, kwGetCurrentMatrix());
    BareDrawing.cw->bodyPoints[BareDrawing.node++] = {world.m[3], world.m[7], world.m[11]};
}

void BarePlayerDisplay(Task* task) {
    BarePlayerWork* cw = BareWorkOf(task);
    TaskWork* work = task->work;
    if (!cw || !work) return;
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
    kwCopyCurrentMatrix(&BareDrawing.inverseView);
    kwInvertMatrix(&BareDrawing.inverseView, &BareDrawing.inverseView);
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
    kwSetNodeHook(BareNodeHook);
    float frame = 0.0f;
    if (const KwMotion* motion = PlayerMotionToDraw(&cw->motion, &frame)) {
        kwDrawMotion(motion, model, frame);
    } else {
        kwDrawChunkObject(model);
    }
    kwSetNodeHook(nullptr);
    BareDrawing.cw = nullptr;
    kwPopMatrixStack();
}

void BarePlayerDestruct(Task* task) {
    BarePlayerWork* cw = BareWorkOf(task);
    if (!cw) return;
    PlayerTeardownWork(cw);
    PlayerModelFileFree(cw->modelFile);
    PlayerMotionFileFree(cw->motionFile);
    if (cw->modelTextures) {
        TexListRelease(cw->modelTextures);
        MemFree(cw->modelTextures, PlayerSourceFile, 880);
    }
    cw->modelFile = cw->motionFile = nullptr;
    cw->modelTextures = nullptr;
}

} // namespace

void BarePlayerLoad(int characterId, int slot) {
    if (slot < 0 || slot >= PlayerCount) return;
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
    cw->motion.linkRowCount = BareRowCount;
    if (ColliInit(task, &BarePlayerShape, 1, 0) && task->work->collision)
        task->work->collision->shapes[0].a = cw->physics.collisionRadius;
    cw->modelTextures = TexListFromArchive("TAVIKTEX");
    cw->modelFile = PlayerModelFileLoad("TAVIKMDL.PRS");
    cw->motionFile = PlayerMotionFileLoad("TAVIKMTN.PRS");
    PlayerMotionUpdate(&cw->motion);
    task->display = BarePlayerDisplay;
}
