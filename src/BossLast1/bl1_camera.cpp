// The fight camera: a controller on the boss that follows the boss's camera
// requests through six camera slots and its view setters, and the one
// follow camera ("BL2BossPointCameraExec") that places the view from the
// controller's output point.
#include "src/BossLast1/BossLast1Internal.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"

#include <cmath>

// Turns the boss's request byte into a view with two tasks. The controller, a child of the boss,
// picks a target point, a height and flags from the request, the attack code and the player's
// height, then writes one output point. The follow camera reads that point through
// BL1FollowCamera, sets its eye on the player's far side from it and works out the look; a camera
// level function copies both into CameraWorking. Event motions go through the camera's motion
// player instead, with the controller's follow and height flags cleared. Creating the controller
// also creates the follow camera.
BL1FollowRecord BL1FollowCamera;
Task* BL1PointCamera = nullptr;

namespace {

// The follow camera's template: distance 40, height 15, ease 0.4.
constexpr BL1FollowRecord BL1FollowTemplate = {nullptr, 40.0f, 15.0f, 0.4f};

// The follow camera's own state (its second work slot).
struct BL1PointCameraWork {
    // Eased copies of the BL1FollowCamera values, so a new distance, height or ease set there
    // comes in gradually.
    float distance, height, ease;
    KwVector eye, look, lookOffset;
    std::int32_t frames;  // 0 to 30
    std::int32_t level;   // the camera level its function sits at
    std::int32_t blend;   // frames left of the blend from the view it took over (60 to 0)
};

// The eye keeps this far above the ground under the followed player.
constexpr float BL1EyeAboveGround = 5.0f;

// The three event-motion cameras: program data of the fight, played round the
// arena centre. 1: the boss's death, a slow rise out and over the body; 2: a
// low sweep past the body; 3: a close turn under the head.
struct BL1EventNode {
    // Entry 0 holds the eye keys and entry 1 the target keys, with the key counts in the same
    // order.
    void* keys[2];
    std::uint32_t counts[2];
};
static_assert(sizeof(BL1EventNode) == kwMotionNodeTableBytes(2), "one camera node table");

// The last key of each track sits on the motion's final frame: 239 for the 240-frame motion, 89
// for 90 and 59 for 60.
const KwVectorKey BL1Event1Eye[] = {{0, 0.0f, 60.0f, 300.0f}, {120, 160.0f, 140.0f, 260.0f}, {239, 260.0f, 220.0f, 120.0f}};
const KwVectorKey BL1Event1Target[] = {{0, 0.0f, 80.0f, 0.0f}, {239, 0.0f, 120.0f, 0.0f}};
const KwVectorKey BL1Event2Eye[] = {{0, -220.0f, 30.0f, 200.0f}, {89, 220.0f, 40.0f, 200.0f}};
const KwVectorKey BL1Event2Target[] = {{0, 0.0f, 90.0f, 0.0f}, {89, 0.0f, 90.0f, 0.0f}};
const KwVectorKey BL1Event3Eye[] = {{0, 120.0f, 40.0f, 120.0f}, {59, -40.0f, 50.0f, 160.0f}};
const KwVectorKey BL1Event3Target[] = {{0, 0.0f, 130.0f, 0.0f}, {59, 0.0f, 140.0f, 0.0f}};

template <std::size_t E, std::size_t T>
constexpr BL1EventNode BL1EventNodeOf(const KwVectorKey (&eye)[E], const KwVectorKey (&target)[T]) {
    return {{const_cast<KwVectorKey*>(eye), const_cast<KwVectorKey*>(target)},
            {static_cast<std::uint32_t>(E), static_cast<std::uint32_t>(T)}};
}

BL1EventNode BL1EventNodes[3] = {BL1EventNodeOf(BL1Event1Eye, BL1Event1Target),
                                 BL1EventNodeOf(BL1Event2Eye, BL1Event2Target),
                                 BL1EventNodeOf(BL1Event3Eye, BL1Event3Target)};
// Indexed by the event number less one. The three must stay in one array, because BL1EventPlaying
// tests for them by address range.
KwMotion BL1EventMotions[3] = {{&BL1EventNodes[0], 240, kKwMotionPosition | kKwMotionTarget, 2, 1},
                               {&BL1EventNodes[1], 90, kKwMotionPosition | kKwMotionTarget, 2, 1},
                               {&BL1EventNodes[2], 60, kKwMotionPosition | kKwMotionTarget, 2, 1}};
// Where the event motions are played: the arena centre when one starts.
KwVector BL1EventOrigin{};

bool BL1EventPlaying() {
    const KwMotion* playing = CameraMotionPlaying(0);
    return playing && playing >= &BL1EventMotions[0] && playing <= &BL1EventMotions[2];
}

// Ends this fight's event motion, if one plays (an event camera of another
// owner is left alone).
void BL1EventEnd() {
    if (BL1EventPlaying()) CameraEndMotion(0);
}

const CollisionShape BL1PointCameraShape = {0, ColliFormSphere, 0x00, 0x00, 0x0, {0.0f, 0.0f, 0.0f}, 5.0f,
                                            0,  0,               0,    0,    0,   0};

BL1PointCameraWork* BL1PointWork(Task* task) {
    return task ? reinterpret_cast<BL1PointCameraWork*>(task->velocityWork) : nullptr;
}

// Finds its record through BL1PointCamera, not through its arguments. Without a record it returns
// early and leaves CameraWorking as it was.
void BL1PointCameraFunc(CameraBlock*, CameraEntry*) {
    const BL1PointCameraWork* w = BL1PointWork(BL1PointCamera);
    if (!w) return;
    CameraWorking.pos = w->eye;
    CameraWorking.target = w->look;
    CameraWorking.calc = 0;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
}

void BL1PointCameraDestruct(Task* task) {
    const BL1PointCameraWork* w = BL1PointWork(task);
    // Level 0 means no camera level was obtained, so there is nothing to release.
    if (w && w->level > 0 && !TaskLevelsFreeing) CameraReleaseMode(0, w->level);
    if (BL1PointCamera == task) BL1PointCamera = nullptr;
}

void BL1CameraDestruct(Task* task) {
    if (!TaskLevelsFreeing) BL1EventEnd();
    // The boss's pointer is cleared only while it still names this task, so a controller that has
    // since taken its place is kept.
    if (BL1BossWork* boss = BL1BossWorkOf(BL1BossTask))
        if (boss->cameraTask == task) boss->cameraTask = nullptr;
}

// Points the controller at one of its slots. The slot's point is taken by address, so a moving
// body point is followed without another call. Flags are set before others are cleared, so a bit
// in both masks ends up clear, and a negative height keeps the current one.
void BL1CameraTake(Task* camera, int slot, std::uint8_t setFlags, std::uint8_t clearFlags, float height,
                   std::uint8_t state) {
    BL1CameraWork* w = BL1CameraWorkOf(camera);
    if (!w) return;
    w->target = w->slots[slot].point;
    w->offset = w->slots[slot].offset;
    w->flags = static_cast<std::uint8_t>((w->flags | setFlags) & ~clearFlags);
    if (height >= 0.0f) w->height = height;
    w->state = state;
    if (const BL1PointCameraWork* p = BL1PointWork(BL1PointCamera)) CameraSetAdjust(0, p->level, AdjHalf);
}

// Covers a tenth of the remaining gap per call: from 0 towards 40 it gives 4, then 7.6.
float BL1Ease(float value, float target) { return value + (target - value) * 0.1f; }

} // namespace

BL1CameraWork* BL1CameraWorkOf(Task* camera) {
    return camera ? reinterpret_cast<BL1CameraWork*>(camera->velocityWork) : nullptr;
}

void BL1CameraViewA(Task* c) { BL1CameraTake(c, 1, BL1CamFollow | BL1CamHeight, 0, 20.0f, 2); }
void BL1CameraViewB(Task* c) { BL1CameraTake(c, 2, BL1CamFollow | BL1CamHeight, 0, 20.0f, 3); }
// Same slot and height as view A; only the state differs, and state 4 has no case in the
// controller's state switch.
void BL1CameraViewC(Task* c) { BL1CameraTake(c, 1, BL1CamFollow | BL1CamHeight, 0, 20.0f, 4); }
void BL1CameraLowView(Task* c) { BL1CameraTake(c, 5, BL1CamFollow | BL1CamHeight, 0, 20.0f, 8); }
void BL1CameraHighView(Task* c) { BL1CameraTake(c, 4, BL1CamFollow | BL1CamHeight, 0, 160.0f, 9); }
// Sets the height flag alone. Nothing is cleared, so a follow flag that is already set stays on.
void BL1CameraRiseView(Task* c) { BL1CameraTake(c, 4, BL1CamHeight, 0, 20.0f, 6); }
void BL1CameraFallView(Task* c) { BL1CameraTake(c, 4, BL1CamHeight, 0, 130.0f, 7); }

void BL1CameraEventMotion(Task* c, int which) {
    static const std::uint8_t States[3] = {1, 5, 11};
    if (which < 1 || which > 3) return;
    // Clearing both flags stops the controller from writing the output point during the motion.
    // State 11, given to the third motion, is the one the follow camera tests for when it eases
    // its look.
    BL1CameraTake(c, 3, 0, BL1CamFollow | BL1CamHeight, -1.0f, States[which - 1]);
    // The motion holds its last frame until the request moves on.
    BL1EventOrigin = BL1ArenaCentre;
    CameraMotionRecord record = {};
    record.speed = 1.0f;
    record.motion = &BL1EventMotions[which - 1];
    record.origin = &BL1EventOrigin;
    record.flags = 1;
    CameraStartMotion(0, record);
}

const KwMotion* BL1CameraEventMotionRecord(int which) {
    return which >= 1 && which <= 3 ? &BL1EventMotions[which - 1] : nullptr;
}

// Request 7 moves to slot 4 at height 150, while other requests keep the current target at height
// 20. Both end in state 6, where the player's height can switch the view again. The follow values
// set here last until something else changes them, such as the end of request 9.
void BL1CameraReleaseView(Task* c, int request) {
    BL1CameraWork* w = BL1CameraWorkOf(c);
    if (!w) return;
    if (request == 7) {
        BL1CameraTake(c, 4, BL1CamFollow | BL1CamHeight | BL1CamPushAway, 0, 150.0f, 6);
    } else {
        w->flags |= BL1CamFollow | BL1CamHeight | BL1CamPushAway;
        w->height = 20.0f;
        w->state = 6;
    }
    BL1FollowCamera.distance = 40.0f;
    BL1FollowCamera.height = 20.0f;
    BL1FollowCamera.ease = 0.5f;
}

// Keeps both pointers, so the request byte and the output point must outlive the task. Returns
// null on a null argument or a failed allocation, and frees the task if only its record could not
// be had.
Task* BL1CameraCreate(Task* boss, const std::uint8_t* request, KwVector* output) {
    if (!boss || !request || !output) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1CameraExec, boss);
    if (!task) return nullptr;
    task->name = "BL1CameraExec";
    auto* w = static_cast<BL1CameraWork*>(MemCalloc(1, sizeof(BL1CameraWork), BL1CameraSource, 815));
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->velocityWork = reinterpret_cast<VelocityWork*>(w);
    task->destructor = BL1CameraDestruct;
    w->request = request;
    // Starting from the current request keeps the first update from treating it as a change.
    w->previous = *request;
    w->spare = 40.0f;
    w->output = output;
    w->target = &BL1ArenaCentre;
    const KwVector up = {0.0f, 40.0f, 0.0f}, none = {0.0f, 0.0f, 0.0f};
    w->slots[0] = {&BL1ArenaCentre, none};
    w->slots[3] = {&BL1ArenaCentre, none};
    w->slots[1] = {&BL1BodyPoints[0], up};
    w->slots[2] = {&BL1BodyPoints[1], up};
    w->slots[5] = {&BL1BodyPoints[5], up};
    w->slots[4] = {&BL1BodyPoints[2], none};
    *output = BL1ArenaCentre;
    // The output already holds the arena centre here, so the follow camera has a usable point
    // before the controller first runs.
    BL1PointCameraCreate(output);
    return task;
}

// Works in three steps: a changed request picks a state, the state may switch views by the
// player's height or action, and the flags then decide what is written to the output point.
void BL1CameraExec(Task* task) {
    BL1CameraWork* w = BL1CameraWorkOf(task);
    if (!w) return;
    const std::uint8_t request = *w->request;
    const TaskWork* player = PlayerTaskWorks[0];
    const KwVector playerAt = player ? KwVector{player->position.x, player->position.y, player->position.z}
                                     : KwVector{0.0f, 0.0f, 0.0f};
    // A change into or out of request 11 is skipped, yet the previous request is still updated at
    // the end. Going from 11 to 4 therefore leaves the view as it is.
    if (request != w->previous && request != 11 && w->previous != 11) {
        // Leaving the event motion falls back to view A first; the switch below may then replace
        // it.
        if (w->previous == 1) {
            BL1EventEnd();
            BL1CameraViewA(task);
        }
        if (w->previous == 9) {
            BL1FollowCamera.distance = BL1FollowTemplate.distance;
            BL1FollowCamera.height = BL1FollowTemplate.height;
            BL1FollowCamera.ease = BL1FollowTemplate.ease;
        }
        switch (request) {
        case 0: w->state = 0; break;
        case 1: BL1CameraEventMotion(task, 1); break;
        case 4: {
            // 0x4000 is a quarter turn. With body point 5 at heading 0, a player at 0x5000 gets
            // view B and one at 0x3000 gets view A.
            const std::int32_t d = BL1ArenaAngleDelta(&playerAt, &BL1BodyPoints[5]);
            if (d > 0x4000 || d < -0x4000) BL1CameraViewB(task);
            else BL1CameraViewA(task);
            break;
        }
        case 7: BL1CameraViewC(task); break;
        case 8: BL1CameraLowView(task); break;
        case 10:
            w->state = 10;
            w->countdown = 30;
            break;
        default: break;
        }
    }
    const int cue = BL1BossWorkOf(BL1BossTask) ? BL1BossWorkOf(BL1BossTask)->attackCode : -1;
    const int action = player ? player->mode : 0;
    switch (w->state) {
    case 6:
        // The gap between 130 here and 110 in state 7 stops the view flickering. A player who
        // climbs to 135 gets the fall view, keeps it at 120, and returns to the rise view below
        // 110.
        if (cue != 7 && player && playerAt.y > 130.0f) BL1CameraFallView(task);
        break;
    case 7:
        if (cue == 7) w->flags |= BL1CamPushAway;
        else if (player && playerAt.y < 110.0f) BL1CameraRiseView(task);
        break;
    case 8:
        // Action 71 or a height above 60 raises the view. State 9 lowers it again only below 50
        // and once that action is over.
        if (player && (action == 71 || playerAt.y > 60.0f)) BL1CameraHighView(task);
        break;
    case 9:
        w->flags |= BL1CamPushAway;
        if (player && action != 71 && playerAt.y < 50.0f) BL1CameraLowView(task);
        break;
    case 10:
        // The state switch runs in the same update that set 30, so view A is taken on the 30th
        // update, counting that one.
        if (w->countdown > 0) --w->countdown;
        if (w->countdown == 0) {
            BL1CameraViewA(task);
            w->flags |= BL1CamFollow;
        }
        break;
    default:
        break;
    }
    if ((w->flags & BL1CamFollow) && w->target) {
        *w->output = EffAdd(*w->target, w->offset);
        // Moves the output 30 units past the target, on the side away from the player, and drops
        // the slot offset. With the target at x 0 and the player at x -60, the output lands at x
        // 30. Nearer than 30 the plain point stays, which also avoids dividing by zero. The flag
        // is used up each time.
        if (w->flags & BL1CamPushAway) {
            const KwVector away = EffSub(*w->target, playerAt);
            const float distance = EffLength(away);
            if (player && distance >= 30.0f) *w->output = EffAdd(*w->target, EffScale(away, 30.0f / distance));
            w->flags &= static_cast<std::uint8_t>(~BL1CamPushAway);
        }
    }
    // Comes last so that the fixed height overrides the y of the followed or pushed point.
    if (w->flags & BL1CamHeight) w->output->y = w->height;
    w->previous = request;
}

// Keeps a single follow camera: a second call returns the existing task and ignores its argument.
Task* BL1PointCameraCreate(KwVector* output) {
    if (BL1PointCamera) return BL1PointCamera;
    Task* task = TaskCreateWithWork(1, "BL2BossPointCameraExec", BL2BossPointCameraExec, TaskWithWork);
    if (!task) return nullptr;
    auto* w = static_cast<BL1PointCameraWork*>(MemCalloc(1, sizeof(BL1PointCameraWork), BL1CameraSource, 900));
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->velocityWork = reinterpret_cast<VelocityWork*>(w);
    task->destructor = BL1PointCameraDestruct;
    // Must be set before the level function is installed, since that function finds its record
    // through this pointer.
    BL1PointCamera = task;
    BL1FollowCamera = BL1FollowTemplate;
    BL1FollowCamera.point = output;
    w->distance = BL1FollowCamera.distance;
    w->height = BL1FollowCamera.height;
    w->ease = BL1FollowCamera.ease;
    w->blend = 60;
    w->eye = CameraBlocks[0].view.pos;
    w->look = CameraBlocks[0].view.target;
    // Takes the level just above the current top. At 16 or more, or if the function is refused,
    // level 0 records that none is held.
    w->level = CameraTopLevel(0) + 1;
    if (w->level >= 16 || !CameraSetUserFunc(0, w->level, BL1PointCameraFunc)) w->level = 0;
    ColliInit(task, &BL1PointCameraShape, 1, 5);
    return task;
}

void BL2BossPointCameraExec(Task* task) {
    BL1PointCameraWork* w = BL1PointWork(task);
    const TaskWork* player = PlayerTaskWorks[0];
    if (!w || !player || !BL1FollowCamera.point || BL1Frozen()) return;
    w->distance = BL1Ease(w->distance, BL1FollowCamera.distance);
    w->height = BL1Ease(w->height, BL1FollowCamera.height);
    w->ease = BL1Ease(w->ease, BL1FollowCamera.ease);
    const KwVector at = {player->position.x, player->position.y, player->position.z};
    const KwVector point = *BL1FollowCamera.point;
    KwVector away = {at.x - point.x, 0.0f, at.z - point.z};
    const float flat = std::sqrt(away.x * away.x + away.z * away.z);
    // Directly over or under the point there is no horizontal direction, so +z stands in and the
    // division is avoided.
    if (flat > 0.001f) away = EffScale(away, 1.0f / flat);
    else away = {0.0f, 0.0f, 1.0f};
    // The player ends up between the eye and the point. With the point at the origin, the player
    // at z 100, distance 40 and height 15, the eye goes to z 140, 15 above the player.
    w->eye = EffAdd(at, EffScale(away, w->distance));
    w->eye.y += w->height;
    // Taking over from another view, the eye starts where that view stood and
    // comes over in a straight line through 60 updates.
    if (w->blend > 0) {
        const float t = static_cast<float>(w->blend) / 60.0f;
        w->eye = EffAdd(w->eye, EffScale(EffSub(CameraBlocks[0].view.pos, w->eye), t));
        --w->blend;
    }
    // Never under the ground the player stands on.
    const float ground = LandGroundHeight(at.x, at.y + 10.0f, at.z, nullptr);
    // Applied after the blend, so a blended eye is held above the ground too. When no ground is
    // found the eye is left alone.
    if (ground > LandNoGround && w->eye.y < ground + BL1EyeAboveGround) w->eye.y = ground + BL1EyeAboveGround;
    const BL1BossWork* boss = BL1BossWorkOf(BL1BossTask);
    const bool requested = boss && boss->cameraRequest != 0;
    // Counts down to 0 during a camera request and back up to 30 without one, so the look shifts
    // gradually.
    if (requested) w->frames = w->frames > 0 ? w->frames - 1 : 0;
    else w->frames = w->frames < 30 ? w->frames + 1 : 30;
    if (EffLength(EffSub(point, at)) > 20.0f) {
        // t is the player's share of the look. At 30 frames and ease 0.4 it is 0.6, so the look
        // lies 60 percent of the way from the point to the player; at 0 frames it is 1 and the
        // look is the player.
        const float t = 1.0f - static_cast<float>(w->frames) * w->ease / 30.0f;
        w->look = EffAdd(point, EffScale(EffSub(at, point), t));
        w->lookOffset = EffSub(w->look, at);
    } else {
        // Within 20 units the last offset is reused, so the look does not swing round as the
        // player passes the point.
        w->look = EffAdd(at, w->lookOffset);
    }
    // After the event motion under the head the look eases over from the view.
    const BL1CameraWork* controller = boss ? BL1CameraWorkOf(boss->cameraTask) : nullptr;
    if (controller && controller->state > 10)
        w->look = EffAdd(w->look, EffScale(EffSub(CameraBlocks[0].view.target, w->look), 0.2f));
    // The task's position must hold the new eye before the collision shape is registered.
    task->work->position = {w->eye.x, w->eye.y, w->eye.z};
    ColliRegister(task);
}
