// The camera task, its blocks and mode stacks, the field of view, the shake and the
// drawing camera.
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwViewport.h"
#include "src/Camera/CameraArea.h"
#include "src/Camera/CameraCollision.h"
#include "src/Camera/CameraInternal.h"
#include "src/misc/GameGlobals.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/sound/SoundHooks.h"

#include <cstring>

// Moves one camera per screen and hands the result to the renderer. For each screen CameraExec
// copies the block's view into the shared CameraWorking, lets the top mode entry and then the
// adjust entry of the same level change it, applies collision and stores it back; trail, field of
// view and shake follow. CameraComplete runs after each of those changes, because a mode may set
// only part of the camera. CameraApplyView turns a stored view into viewport and drawing camera.
// CameraInit has to run first, since it clears the blocks and sets up their base modes.
Task* CameraTask = nullptr;
TaskWork* CameraTaskWorkPtr = nullptr;
std::int32_t CameraScreenCount = 1;
std::int32_t CameraCurrentScreen = 0;
std::int32_t CameraUpdateCount = 0;
// Null for screens that are not in use; CamTaskListenerView relies on that to refuse them.
CameraView* CameraViews[CameraBlockCount] = {};
CameraBlock CameraBlocks[CameraBlockCount];
// One working camera serves all screens in turn, so its contents belong to the screen being
// updated.
CameraWork CameraWorking;
std::uint32_t CameraFreeze = 0;
std::uint32_t CameraSkipStart = 0;
std::uint8_t CameraNoCollision = 0;
std::uint8_t CameraMotionFlag = 0;
std::uint8_t CameraLayoutFlag = 0;
std::uint8_t CameraRelativeInput = 0;
std::int32_t CameraJitterCountdown[CameraBlockCount] = {};
std::uint8_t CameraRotationLock[CameraBlockCount] = {};
KwVector CameraTrail[CameraBlockCount][CameraTrailLength];
std::int32_t CameraTrailIndex[CameraBlockCount] = {};
std::int32_t CameraTrailSamples = 0;
std::int32_t CameraActionRing[CameraBlockCount][16] = {};
// The length of 256 matches the 8-bit index, which wraps from 255 to 0 without a bounds check.
KwVector CameraPlayerRing[2][256];
std::uint8_t CameraPlayerRingIndex[2] = {};
CameraWork CameraEasySet[CameraBlockCount];
CameraEditorRecord CameraEditor;

KwVector GlobalDirection = {0.0f, 0.0f, 1.0f};
void SetGlobalDirection(float x, float y, float z) { GlobalDirection = {x, y, z}; }

void CameraEmptyMode(CameraBlock*, CameraEntry*) {}

// Forwards to the function stored in the entry. The comparison with itself prevents endless
// recursion when the entry holds this very function.
void CameraModeUser(CameraBlock* block, CameraEntry* entry) {
    if (entry->function && entry->function != CameraModeUser) entry->function(block, entry);
}

// CameraSetMode uses the mode number as the row index, so the row order must match the mode
// constants. A null function makes CamTaskModeDispatch skip the entry; for USER, CameraSetUserFunc
// puts the caller's function in afterwards.
const CameraModeRow CameraModeTable[CameraModeCount] = {
    {"NONE", nullptr, 0},
    {"USER", nullptr, 0},
    {"FOLLOW", CameraModeFollow, 1},
    {"GRUMOLS", CameraModeGrumols, 1},
    {"EDITOR", CameraModeEditor, 0},
    {"EDITOR2", CameraModeEditor2, 0},
    {"SNAPSHOT", CameraModeSnapshot, 1},
    {"KLAMATH", CameraModeKlamath, 0},
    {"POINT", CameraModePoint, 0},
    {"ASHLAND", CameraModeAshland, 0},
    {"FIX", CameraModeFix, 0},
    {"LEAVE", CameraModeLeave, 0},
    {"SPACE", CameraModeSpace, 1},
    {"CARMEL", CameraModeCarmel, 1},
    {"MOTION", CameraModeMotion, 0},
    {"BOSSINIT", CameraModeBossInit, 0},
    {"BOSSPOINT", CameraModeBossPoint, 0},
    {"COLLISION", nullptr, 0},
    {"PSTONE", CameraModePstone, 0},
    {"INIT", CameraModeInit, 0},
    {"EASYSET", CameraModeEasySet, 0},
    {"BOSSKLAMATH", CameraModeBossKlamath, 0},
    {"GAKUGAKU", CameraModeGakugaku, 0},
    {"GRUMBOLS_L", CameraModeGrumbolsL, 1},
    {"FIX2", CameraEmptyMode, 0},
    {"PSTONE2", CameraModePstone2, 0},
    {"TN", CameraModeTn, 0},
    {"COLLI_LR", nullptr, 0},
};

// Indexed by adjust number, like the mode table. Many rows share one function; the entry keeps its
// row number in mode, which tells them apart.
const CameraAdjustRow CameraAdjustTable[CameraAdjustCount] = {
    {"NONE", nullptr},
    {"USER", nullptr},
    {"HALF", CameraAdjustHalf},
    {"THREE1", CameraAdjustThreeRelative},
    {"THREE2", CameraAdjustThreeRelative},
    {"THREE3", CameraAdjustThreeRelative},
    {"THREE4", CameraAdjustThreeRelative},
    {"THREE5", CameraAdjustThreeRelative},
    {"RELATIVE1", CameraAdjustThreeRelative},
    {"RELATIVE2", CameraAdjustThreeRelative},
    {"RELATIVE3", CameraAdjustThreeRelative},
    {"RELATIVE4", CameraAdjustThreeRelative},
    {"RELATIVE5", CameraAdjustThreeRelative},
    {"RELATIVE6", CameraAdjustThreeRelative},
};


// Position of a player a number of recorded updates ago, 0 being the newest. The cast wraps the
// index: with index 3 and back 5 the slot is 254. Players other than 0 and 1 have no ring and get
// their current position.
KwVector CamPlayerRingBack(int player, int back) {
    KwVector p{};
    CamPlayerPos(player, &p);
    if (player < 0 || player > 1) return p;
    return CameraPlayerRing[player][static_cast<std::uint8_t>(CameraPlayerRingIndex[player] - back)];
}

// Rotations do not commute, so the order z, x, y is part of the contract with CamIntoFrame. A
// quarter turn about z takes (1, 0, 0) to (0, 1, 0).
KwVector CamRotateZXY(const KwVector& v, std::int32_t ax, std::int32_t ay, std::int32_t az) {
    // z first
    KwVector r{v.x * CamCos(az) - v.y * CamSin(az), v.x * CamSin(az) + v.y * CamCos(az), v.z};
    // then x
    r = {r.x, r.y * CamCos(ax) - r.z * CamSin(ax), r.y * CamSin(ax) + r.z * CamCos(ax)};
    // then y
    return {r.x * CamCos(ay) + r.z * CamSin(ay), r.y, -r.x * CamSin(ay) + r.z * CamCos(ay)};
}

// Exact reverse of CamOutOfFrame: the centre is removed first, then the negated turns are applied
// in the opposite order. Changing the order in one of the two functions breaks the round trip.
KwVector CamIntoFrame(const KwVector& p, const KwVector& centre, const std::int32_t rot[3]) {
    KwVector r = VecSub(p, centre);
    // inverse of z, x, y: undo y, then x, then z
    const std::int32_t ay = -rot[1], ax = -rot[0], az = -rot[2];
    r = {r.x * CamCos(ay) + r.z * CamSin(ay), r.y, -r.x * CamSin(ay) + r.z * CamCos(ay)};
    r = {r.x, r.y * CamCos(ax) - r.z * CamSin(ax), r.y * CamSin(ax) + r.z * CamCos(ax)};
    return {r.x * CamCos(az) - r.y * CamSin(az), r.x * CamSin(az) + r.y * CamCos(az), r.z};
}

KwVector CamOutOfFrame(const KwVector& local, const KwVector& centre, const std::int32_t rot[3]) {
    return VecAdd(CamRotateZXY(local, rot[0], rot[1], rot[2]), centre);
}

// Cuts the endless line through a and b, as t is not limited to 0..1. For a at height 10, b at
// height 0 and a level plane at height 4, t = -6 / -10 = 0.6.
bool CamIntersectLinePlane(const KwVector& a, const KwVector& b, const KwVector& planePoint, const KwVector& normal,
                        KwVector* out) {
    const KwVector d = VecSub(b, a);
    const float denom = VecDot(normal, d);
    // A line parallel to the plane, or a and b at the same point, would divide by almost zero; out
    // is left untouched.
    if (std::fabs(denom) < 1e-12f) return false;
    const float t = VecDot(normal, VecSub(planePoint, a)) / denom;
    *out = VecAdd(a, VecScale(d, t));
    return true;
}



namespace {

// A screen's rectangle in 640 x 480 units.
struct CamTaskRect {
    float x0, y0, x1, y1;
};

// Centre of the part of the span [0, full) beside [a, b) (the whole span when
// [a, b) covers it).
float CamTaskRestCentre(float a, float b, float full) {
    // For a width of 640, the left half 0..320 gives (320 + 640) / 2 = 480 and the right half
    // 320..640 gives 160.
    if (a <= 0.0f && b >= full) return full / 2.0f;
    return a <= 0.0f ? (b + full) / 2.0f : a / 2.0f;
}

// The full screen takes the whole-screen viewport; a split or quad screen its
// rectangle with screen values, drawing light, viewport, scissor and perspective.
void CamTaskSetViewport(const CamTaskRect& r, bool fullScreen) {
    const KwViewportRect rect = {r.x0,
                                 r.y0,
                                 r.x1,
                                 r.y1,
                                 (r.x0 + r.x1) / 2.0f,
                                 (r.y0 + r.y1) / 2.0f,
                                 CamTaskRestCentre(r.x0, r.x1, 640.0f),
                                 CamTaskRestCentre(r.y0, r.y1, 480.0f)};
    SetViewportRect(&rect);
    ApplyViewport(fullScreen ? kKwViewportFull : kKwViewportRect);
}

// Read as signed 16 bits, so 0xFFFF becomes -1 and passes the "below 60" tests.
int CamTaskStageSigned() { return static_cast<std::int16_t>(StageNumber); }
bool CamTaskKartStage() {
    const int s = CamTaskStageSigned();
    return s == 70 || s == 71;
}
bool CamTaskValidPlayer(int player) { return player >= 0 && player < CameraBlockCount; }

// The previous action byte per screen, for the action-ring record of the update.
std::uint32_t CamTaskDisplayFrame = 0xFFFFFFFFu;
// Number of CameraDisplay calls in the current frame, which selects the screen. The frame number
// above starts at 0xFFFFFFFF, so frame 0 already counts as a new frame.
int CamTaskDisplayCalls = 0;

void CamTaskResetFrames(CameraBlock& b, int level) {
    b.modes[level].frames = 0;
    b.adjusts[level].frames = 0;
}

void CamTaskConstructor(Task* task);

// Clearing the task pointer lets the next CameraInit create a new task.
void CamTaskDestructor(Task*) {
    CameraTask = nullptr;
    CameraTaskWorkPtr = nullptr;
}

// Gives the first two blocks a base mode without an adjust, then runs one update.
void CamTaskConstructor(Task* task) {
    task->exec = CameraExec;
    task->display = CameraDisplay;
    task->displayLate = EmptyFunc;
    task->destructor = CamTaskDestructor;
    for (int p = 0; p < 2; ++p) {
        CameraSetMode(p, 0, CamCarmel);
        CameraSetAdjust(p, 0, AdjNone);
    }
    CameraExec(task);
}

void CamTaskRecordPlayers() {
    // The index advances even when a player has no position; that slot then keeps its older
    // content.
    for (int p = 0; p < 2; ++p) {
        ++CameraPlayerRingIndex[p];
        KwVector pos;
        if (CamPlayerPos(p, &pos)) CameraPlayerRing[p][CameraPlayerRingIndex[p]] = pos;
    }
}

// Sets playerStill when the player moved less than 0.1 since the history position and bit 0 of its
// flags is set. Without a player, or on stages 70 and 71, the former value stays.
void CamTaskUpdateStill(CameraBlock& b, int p) {
    const TaskWork* w = CamPlayer(p);
    if (!w || CamTaskKartStage()) return;
    KwVector prev;
    const bool hasPrev = PlayerGetHistory(p, 1, &prev, nullptr);
    // Without history the distance counts as 1.0, which is above the limit, so the player is taken
    // as moving.
    const float d = hasPrev ? VecLength(VecSub(prev, CamToKw(w->position))) : 1.0f;
    b.playerStill = (d < 0.1f && (w->flags & 1u)) ? 1u : 0u;
}

// Only the view's fields are copied. The fields calc, collide and manualAllowed are not part of a
// view and stay as they stand.
void CamTaskLoadWorking(const CameraBlock& b) {
    CameraWorking.pos = b.view.pos;
    std::memcpy(CameraWorking.ang, b.view.ang, sizeof CameraWorking.ang);
    CameraWorking.dir = b.view.dir;
    CameraWorking.target = b.view.target;
    CameraWorking.dist = b.view.dist;
}

void CamTaskStoreView(CameraBlock& b) {
    b.view.pos = CameraWorking.pos;
    std::memcpy(b.view.ang, CameraWorking.ang, sizeof b.view.ang);
    b.view.dir = CameraWorking.dir;
    b.view.target = CameraWorking.target;
    b.view.dist = CameraWorking.dist;
}

// Pushes a player-controlled mode when a standing player presses the trigger, and takes it off
// once the player moves. It runs after the mode function, so it sees the manualAllowed value that
// function left.
void CamTaskManualCheck(CameraBlock& b, int p) {
    const bool inputOn = GameInputActive == 1 && p < 2 && PlayerControl[p] == 1;
    if (b.manualPushed == 0) {
        if (CameraWorking.manualAllowed && inputOn && CameraUpdateCount > 300 && b.playerStill == 1 &&
            CamTriggerAbove30(p)) {
            if (CameraPushMode(p, CamGrumols)) {
                // The push has raised b.top, so this reaches the new level and leaves the adjust
                // below unchanged.
                CameraSetAdjust(p, b.top, AdjRelative1);
                b.manualPushed = 1;
            }
        }
    } else if (b.manualPushed == 1 && b.playerStill == 0) {
        // The release lowers b.top, so the adjust that follows is set on the level that became
        // active.
        CameraReleaseMode(p, b.top);
        CameraSetAdjust(p, b.top, AdjRelative1);
        b.manualPushed = 0;
    }
}

// Runs the function of the top entry, first pushing GAKUGAKU over four of the modes when the
// jitter check reports a shaking view. Without a function, the frame count and the field of view
// target stay unchanged.
void CamTaskModeDispatch(CameraBlock& b, int p) {
    std::uint32_t mode = b.modes[b.top].mode;
    if ((mode == CamGrumols || mode == CamKlamath || mode == CamPoint || mode == CamCarmel) &&
        CamTaskStageSigned() < 60 && !CamTriggerAbove30(p) && CameraJitterCheck(p)) {
        if (CameraPushMode(p, CamGakugaku)) CameraSetAdjust(p, b.top, AdjNone);
    }
    // Fetched after the possible push, so a newly pushed mode runs in this same update.
    CameraEntry* entry = &b.modes[b.top];
    if (entry->function) {
        entry->function(&b, entry);
        // The function may have changed the stack; count on the entry it ran with.
        ++entry->frames;
        // Two split screens use a fixed angle whatever the mode. Otherwise ASHLAND, looked up
        // again because the stack may have changed, keeps its own target. The step of 16384 is a
        // quarter turn, so a target within that range is reached in one update.
        const bool split = CameraScreenCount == 2 && !FullScreenFlag && !CameraLayoutFlag;
        if (split) {
            b.fovTarget = 7024;
            b.fovStep = 16384;
        } else if (b.modes[b.top].mode != CamAshland) {
            b.fovTarget = CameraFov70;
            b.fovStep = 16384;
        }
    }
    CamTaskManualCheck(b, p);
}

void CamTaskTrail(int p) {
    const TaskWork* w = CamPlayer(p);
    if (!w || CamTaskKartStage()) return;
    KwVector head;
    CameraPlayerHead(p, &head);
    const KwVector& last = CameraTrail[p][CameraTrailIndex[p]];
    // A point is added only after more than 1 unit of movement, so a standing player does not push
    // the path out of the ring.
    if (VecLength(VecSub(head, last)) > 1.0f) {
        CameraTrailIndex[p] = (CameraTrailIndex[p] + 1) % CameraTrailLength;
        CameraTrail[p][CameraTrailIndex[p]] = head;
        ++CameraTrailSamples;
    }
    // Written on each update, moved or not; the slot follows the frame number, so a value is
    // overwritten 16 frames later.
    CameraActionRing[p][GameFrameCount % 16] = CamPlayerAction(p);
}

// Moves fov towards its target by at most fovStep, the short way round the 16-bit circle. From
// 12000 to 7024 with step 1000, diff is 60560, which is 32768 or more, so fov falls to 11000.
void CamTaskFov(CameraBlock& b) {
    const std::int32_t d = CamSigned16(static_cast<std::int64_t>(b.fovTarget) - b.fov);
    const std::int32_t step = static_cast<std::int32_t>(b.fovStep);
    // Within one step the target is taken exactly; stepping on would swing around it.
    if (d >= -step && d <= step) {
        b.fov = b.fovTarget;
    } else {
        const std::uint32_t diff = (b.fovTarget - b.fov) & 0xFFFFu;
        b.fov = diff < 32768u ? CamAngle16(static_cast<std::int64_t>(b.fov) + step)
                              : CamAngle16(static_cast<std::int64_t>(b.fov) - step);
    }
}

// The range is the full width, centred on zero: a draw of 0 gives -range / 2 and 16384 gives 0.
float CamTaskRandom(float range) { return (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * range; }

// Mode 1 shakes at full strength while the timer runs down, mode 2 fades out over 60 updates, mode
// 0 is rest. A timer of 2 lasts three updates in mode 1, since the switch happens on the update
// that finds 0.
void CamTaskShake(CameraBlock& b) {
    const float a = b.shakeAmplitude;
    if (b.shakeMode == 1) {
        b.shakeOffset = {CamTaskRandom(a), CamTaskRandom(a), CamTaskRandom(a)};
        if (b.shakeTimer >= 1) {
            --b.shakeTimer;
        } else if (b.shakeTimer == 0) {
            b.shakeMode = 2;
            b.shakeTimer = 60;
        } else {
            // A negative timer is held at -1, so the shake goes on until other code changes it.
            b.shakeTimer = -1;
        }
    } else if (b.shakeMode == 2) {
        // The strength falls in a straight line with the timer: at 30 it is half the amplitude.
        const float r = a * static_cast<float>(b.shakeTimer) / 60.0f;
        b.shakeOffset = {CamTaskRandom(r), CamTaskRandom(r), CamTaskRandom(r)};
        if (--b.shakeTimer < 1) {
            b.shakeMode = 0;
            // The offset is added whenever the view is applied, so a leftover one would keep the
            // picture displaced.
            b.shakeOffset = {0.0f, 0.0f, 0.0f};
        }
    }
}

// What the sound hears from: a screen's view position and its line of sight (the
// shake is left out, so a shaking screen does not wobble the pan).
bool CamTaskListenerView(int screen, SeListener* out) {
    // Screens out of range and screens not in use both end up as null and are refused.
    const CameraView* view = screen >= 0 && screen < CameraBlockCount ? CameraViews[screen] : nullptr;
    if (!view || !out) return false;
    *out = SeListener{{view->pos.x, view->pos.y, view->pos.z}, {view->dir.x, view->dir.y, view->dir.z}};
    return true;
}

} // namespace

// ---- working camera ----------------------------------------------------------------------------

void CameraDirToAngles(const KwVector& d, std::uint32_t* pitch, std::uint32_t* yaw) {
    *yaw = CamAngle16(CamAngleOf(std::atan2(-d.x, -d.z)));
    *pitch = CamAngle16(CamAngleOf(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))));
}

void CameraDirToAnglesXZ(const KwVector& d, std::uint32_t* outPitch, std::uint32_t* outYaw) {
    *outYaw = CamAngle16(CamAngleOf(std::atan2(-d.x, -d.z)));
    *outPitch = CamAngle16(CamAngleOf(std::atan2(d.y, d.z)));
}

// Reverse of CameraDirToAngles, with length 1. Angles of zero look along -z; a quarter turn of yaw
// looks along -x.
KwVector CameraAnglesToUnit(std::uint32_t pitch, std::uint32_t yaw) {
    return {-CamSin(yaw) * CamCos(pitch), CamSin(pitch), -CamCos(yaw) * CamCos(pitch)};
}

// Derives the remaining fields from those that calc names as given: 0 position and target, 1
// position, angles and distance, 2 position and direction, 3 target, angles and distance, 4 target
// and direction. Afterwards dir reaches from pos to target and has length dist, so it is not a
// unit vector. Roll in ang[2] is untouched, and other calc values change nothing.
void CameraComplete(CameraWork* w) {
    switch (w->calc) {
    case 0:
        w->dir = VecSub(w->target, w->pos);
        w->dist = VecLength(w->dir);
        CameraDirToAngles(w->dir, &w->ang[0], &w->ang[1]);
        break;
    case 1:
        w->dir = VecScale(CameraAnglesToUnit(w->ang[0], w->ang[1]), w->dist);
        w->target = VecAdd(w->pos, w->dir);
        break;
    case 2:
        CameraDirToAngles(w->dir, &w->ang[0], &w->ang[1]);
        w->dist = VecLength(w->dir);
        w->target = VecAdd(w->pos, w->dir);
        break;
    case 3:
        // For a target at (0, 10, 0), zero angles and distance 50, dir is (0, 0, -50) and the
        // position becomes (0, 10, 50).
        w->dir = VecScale(CameraAnglesToUnit(w->ang[0], w->ang[1]), w->dist);
        w->pos = VecSub(w->target, w->dir);
        break;
    case 4:
        CameraDirToAngles(w->dir, &w->ang[0], &w->ang[1]);
        w->dist = VecLength(w->dir);
        w->pos = VecSub(w->target, w->dir);
        break;
    default:
        break;
    }
}

// The height is added only when the position was found; callers have to check the result or preset
// head.
bool CameraPlayerHead(int player, KwVector* head) {
    if (!CamPlayerPos(player, head)) return false;
    head->y += PlayerHeight(player);
    return true;
}

// ---- life cycle ------------------------------------------------------------------------------

void CameraInit(int screenCount) {
    // An existing task is kept, so a repeated call resets the cameras without creating a second
    // task.
    if (!CameraTask) {
        Task* task = TaskCreate(0, CamTaskConstructor, "cameraCons");
        if (task) {
            task->work = TaskAllocData1();
            if (!task->work) {
                // A task without work memory is given back and CameraTask stays null; the blocks
                // below are still set up.
                TaskFree(task);
                task = nullptr;
            } else {
                task->destructor = CamTaskDestructor;
                CameraTask = task;
                CameraCollisionLogAlloc();
            }
        }
    }
    // Zeroes both stacks and sets top to 0, which CameraSetMode depends on when it decides whether
    // a level is new.
    std::memset(CameraBlocks, 0, sizeof CameraBlocks);
    // The same condition under which CamTaskTrail records.
    if (CamPlayer(0) && !CamTaskKartStage()) {
        std::memset(CameraTrail, 0, sizeof CameraTrail);
        std::memset(CameraTrailIndex, 0, sizeof CameraTrailIndex);
        // The counter belongs to the trail: the cleared blocks' recoveries
        // start from sample 0, so a count left by an earlier stage would send
        // the first blocked view of this one into a rewind along no trail.
        CameraTrailSamples = 0;
    }
    for (int& c : CameraJitterCountdown) c = 180;
    if (screenCount < 1) screenCount = 1;
    if (screenCount > CameraBlockCount) screenCount = CameraBlockCount;
    CameraScreenCount = screenCount;
    CameraCurrentScreen = 0;
    CameraUpdateCount = 0;
    for (int i = 0; i < CameraBlockCount; ++i) {
        CameraBlock& b = CameraBlocks[i];
        if (i < screenCount) {
            b.shakeOffset = {0.0f, 0.0f, 0.0f};
            CameraViews[i] = &b.view;
            b.fov = b.fovTarget = CameraFov70;
            b.fovStep = 16384;
            b.shakeMode = 0;
            CameraSetMode(i, 0, CamCarmel);
        } else {
            CameraViews[i] = nullptr;
        }
        // INIT goes on level 14, far above the base mode, leaving the levels between empty. When
        // it is released, CameraFindTopLevel skips them and lands on level 0.
        if (!CameraSkipStart && CamTaskStageSigned() < 60) CameraSetMode(i, 14, CamInit);
    }
    // A request for one start only. It is cleared after the loop, so all blocks are treated alike.
    CameraSkipStart = 0;
    CameraTaskWorkPtr = nullptr;
    // The sound sits below the camera: it reads the views through its listener hook.
    SeListenerViewHook = CamTaskListenerView;
    CameraAreaStagingClear();
    std::memset(&CameraEditor, 0, sizeof CameraEditor);
    CameraLayoutFlag = 0;
    CameraFreeze = 0;
    std::memset(CameraRotationLock, 0, sizeof CameraRotationLock);
    // Two screens start from a black picture: the frame in progress is presented cleared.
    if (TwoPlayerMode) KwBlankFrameRequest = 1;
}

// Clears the pointers even if no task existed, so a second call does not free the task twice.
void CameraExit() {
    if (CameraTask) TaskFree(CameraTask);
    CameraTask = nullptr;
    CameraTaskWorkPtr = nullptr;
    CameraCollisionLogFree();
}

// Brings one block back to its base mode and, unless skipped, the INIT mode. View, field of view
// and trail are kept, so the camera goes on from where it is.
void CameraRestart(int player) {
    if (!CamTaskValidPlayer(player)) return;
    CameraBlock& b = CameraBlocks[player];
    b.shakeOffset = {0.0f, 0.0f, 0.0f};
    b.shakeMode = 0;
    // Stops at 1 because CameraReleaseMode refuses level 0; the base entry is replaced below
    // instead.
    for (int level = 15; level >= 1; --level) CameraReleaseMode(player, level);
    CameraSetMode(player, 0, CamCarmel);
    if (!CameraSkipStart && CamTaskStageSigned() < 60) CameraSetMode(player, 14, CamInit);
    CameraSkipStart = 0;
}

void CameraExec(Task* task) {
    // A freeze stops everything, including the update count, the shake and the player rings.
    if (CameraFreeze) return;
    // Done once before the loop, so all screens work from the same ring entry.
    CamTaskRecordPlayers();
    for (int p = 0; p < CameraScreenCount; ++p) {
        CameraCurrentScreen = p;
        CameraBlock& b = CameraBlocks[p];
        CamTaskUpdateStill(b, p);
        // Must come before the mode runs, as CameraWorking still holds the previous screen's
        // camera.
        CamTaskLoadWorking(b);
        if (p < 2) {
            CameraAreaReleaseLeft(p);
            CameraAreaScan();
        }
        CamTaskModeDispatch(b, p);
        CameraComplete(&CameraWorking);
        // The first update skips adjust and collision, so the camera starts exactly where the mode
        // put it.
        if (CameraUpdateCount != 0) {
            // Looked up after the dispatch, because the mode may have changed b.top.
            CameraEntry* adjust = &b.adjusts[b.top];
            if (adjust->function) {
                adjust->function(&b, adjust);
                ++adjust->frames;
            }
            // The adjust may have moved any of the given fields, and the collision needs a
            // consistent camera.
            CameraComplete(&CameraWorking);
            if (!CameraNoCollision && CameraWorking.collide) {
                CameraCollide();
                CameraComplete(&CameraWorking);
            }
        }
        CamTaskStoreView(b);
        CamTaskTrail(p);
        CamTaskFov(b);
        CamTaskShake(b);
    }
    // The task's own position and rotation mirror screen 0 only.
    if (task && task->work) {
        TaskWork* w = task->work;
        w->position = {CameraBlocks[0].view.pos.x, CameraBlocks[0].view.pos.y, CameraBlocks[0].view.pos.z};
        for (int i = 0; i < 3; ++i) w->rotation[i] = static_cast<std::int32_t>(CameraBlocks[0].view.ang[i]);
        w->scale = {1.0f, 1.0f, 1.0f};
        CameraTaskWorkPtr = w;
    }
    // Counted after the loop, so all screens share the same first update.
    ++CameraUpdateCount;
    // The loop leaves the last screen selected; CameraApplyView is to prepare screen 0.
    CameraCurrentScreen = 0;
    CameraApplyView();
}

// Relies on being called once per screen and frame: the first call draws screen 0, the second
// screen 1, and so on. A new frame number restarts the count.
void CameraDisplay(Task*) {
    if (CamTaskDisplayFrame != GameFrameCount) {
        CamTaskDisplayFrame = GameFrameCount;
        CamTaskDisplayCalls = 0;
    }
    CameraCurrentScreen = CamTaskDisplayCalls % CameraBlockCount;
    ++CamTaskDisplayCalls;
    CameraApplyView();
}

void CameraApplyView() {
    const int s = CameraCurrentScreen;
    CameraBlock& b = CameraBlocks[s];
    static constexpr CamTaskRect Quad[4] = {
        {0, 0, 320, 224}, {320, 0, 640, 224}, {0, 256, 320, 480}, {320, 256, 640, 480}};
    // The first pair lies side by side, the second one above the other. With CameraLayoutFlag set,
    // screen 1 takes index 1 + 2 = 3, the lower half.
    static constexpr CamTaskRect Split[4] = {
        {0, 0, 320, 480}, {320, 0, 640, 480}, {0, 0, 640, 240}, {0, 240, 640, 480}};
    if (CameraScreenCount == 1 || FullScreenFlag) {
        CamTaskSetViewport({0, 0, 640, 480}, true);
    } else if (CameraScreenCount == 4) {
        CamTaskSetViewport(Quad[s], false);
    } else {
        CamTaskSetViewport(Split[(s + 2 * (CameraLayoutFlag ? 1 : 0)) & 3], false);
    }
    // The shake goes into the drawing camera only, so modes and collision never build on a
    // displaced view.
    b.drawCamera.pos = VecAdd(b.view.pos, b.shakeOffset);
    b.drawCamera.dir = b.view.dir;
    // A direction of zero length gives no orientation, so a tiny one along x replaces it.
    if (b.drawCamera.dir.x == 0.0f && b.drawCamera.dir.y == 0.0f && b.drawCamera.dir.z == 0.0f)
        b.drawCamera.dir = {0.01f, 0.0f, 0.0f};
    b.drawCamera.roll = b.view.ang[2];
    b.drawCamera.fov = b.fov;
    CameraSetDrawView(b.drawCamera);
    CameraLightSelect();
}

// Gives the yaw by which stick input is turned. A record without a screen of its own uses screen
// 0; on false, yaw is not written.
bool CameraRelativeYaw(int record, std::uint32_t* yaw) {
    if (!CameraRelativeInput || record < 0) return false;
    const int screen = record < CameraScreenCount && record < CameraBlockCount ? record : 0;
    *yaw = CameraBlocks[screen].view.ang[1];
    return true;
}

// ---- stack operations ----------------------------------------------------------------------------

int CameraTopLevel(int player) { return CamTaskValidPlayer(player) ? CameraBlocks[player].top : 0; }

// Finds the nearest used level below the top, without looking at the top itself. With entries on
// 0, 3 and 14 the result is 3. Level 0 is returned even if its mode is 0, and -1 means there is
// nothing below.
int CameraFindTopLevel(int player) {
    if (!CamTaskValidPlayer(player)) return -1;
    const CameraBlock& b = CameraBlocks[player];
    if (b.top <= 0) return -1;
    for (int level = b.top - 1; level > 0; --level)
        if (b.modes[level].mode != 0) return level;
    return 0;
}

std::uint32_t CameraGetMode(int player, int level) {
    if (!CamTaskValidPlayer(player) || level < 0 || level > 15) return 0;
    return CameraBlocks[player].modes[level].mode;
}

// Replaces the entry of a level and starts it afresh. A level above the top becomes the new top;
// setting a lower one leaves the active mode running.
CameraEntry* CameraSetMode(int player, int level, std::uint32_t mode) {
    if (!CamTaskValidPlayer(player) || level < 0 || level > 15 || mode >= CameraModeCount) return nullptr;
    CameraBlock& b = CameraBlocks[player];
    CameraEntry& e = b.modes[level];
    e.mode = mode;
    e.areaKind = 0;
    e.frames = 0;
    e.function = CameraModeTable[mode].function;
    e.param = nullptr;
    std::memset(e.work, 0, sizeof e.work);
    if (level > b.top) {
        // The new level inherits the current adjust with its work data, so the correction carries
        // on until CameraSetAdjust replaces it. It has to be copied before top changes.
        b.adjusts[level] = b.adjusts[b.top];
        b.top = level;
    }
    return &e;
}

CameraEntry* CameraPushMode(int player, std::uint32_t mode) {
    // The stack has 16 levels, so with top at 15 the push fails; callers test the result before
    // they touch the adjust.
    if (!CamTaskValidPlayer(player) || CameraBlocks[player].top + 1 >= 16) return nullptr;
    return CameraSetMode(player, CameraBlocks[player].top + 1, mode);
}

CameraEntry* CameraSetAreaMode(int player, int level, std::uint32_t mode, std::uint32_t areaKind) {
    if (level < 0 || level >= 16) return nullptr;
    CameraEntry* e = CameraSetMode(player, level, mode);
    // Set afterwards, because CameraSetMode clears areaKind.
    if (e) e->areaKind = areaKind;
    return e;
}

CameraEntry* CameraSetUserFunc(int player, int level, CameraFunc function) {
    if (level < 0 || level >= 16) return nullptr;
    CameraEntry* e = CameraSetMode(player, level, CamUser);
    if (!e) return nullptr;
    // The USER row has no function, so the entry would stay idle without this.
    e->function = function;
    e->areaKind = 0;
    e->frames = 0;
    if (CameraBlocks[player].top < level) CameraBlocks[player].top = level;
    return e;
}

CameraEntry* CameraPushUserFunc(int player, CameraFunc function) {
    if (!CamTaskValidPlayer(player)) return nullptr;
    return CameraSetUserFunc(player, CameraBlocks[player].top + 1, function);
}

int CameraSetAdjust(int player, int level, std::uint32_t adjust) {
    if (!CamTaskValidPlayer(player) || level < 0 || level > 15 || adjust >= CameraAdjustCount) return 0;
    CameraBlock& b = CameraBlocks[player];
    // Adjusts exist only up to the active level, so the mode has to be pushed before its adjust is
    // set.
    if (level > b.top) return 0;
    CameraEntry& e = b.adjusts[level];
    e.mode = adjust;
    e.areaKind = 0;
    e.frames = 0;
    e.function = CameraAdjustTable[adjust].function;
    std::memset(e.work, 0, sizeof e.work);
    return 1;
}

// Takes a level out of the stack. Below the top it only leaves a gap, which is skipped later; at
// the top, control falls to the next used level and its frame counts restart. Level 0 cannot be
// released, so a base always remains.
void CameraReleaseMode(int player, int level) {
    if (!CamTaskValidPlayer(player) || level <= 0 || level > 15) return;
    CameraBlock& b = CameraBlocks[player];
    b.modes[level].mode = 0;
    if (level == b.top) {
        const int below = CameraFindTopLevel(player);
        if (below >= 0) {
            b.top = below;
            CamTaskResetFrames(b, below);
        }
    }
}

// The adjust is cleared on the level uncovered by the release, as top is read again. On level 0
// nothing is released, but the adjust is still cleared.
void CameraPopMode(int player) {
    if (!CamTaskValidPlayer(player)) return;
    CameraReleaseMode(player, CameraBlocks[player].top);
    CameraSetAdjust(player, CameraBlocks[player].top, AdjNone);
}

// Places the camera at a given position looking at the player's head, without easing from the old
// view.
void CameraResetToPlayer(int player, const KwVector& position) {
    if (!CamTaskValidPlayer(player)) return;
    CameraBlock& b = CameraBlocks[player];
    KwVector head{};
    CameraPlayerHead(player, &head);
    CameraWorking.pos = position;
    CameraWorking.target = head;
    // Position and target are the given fields here, so CameraComplete derives direction, distance
    // and angles.
    CameraWorking.calc = 0;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
    CameraWorking.ang[2] = 0;
    CameraComplete(&CameraWorking);
    CamTaskStoreView(b);
    // Fills eight history slots with the same point, so code that follows the player's past
    // positions does not see the old path.
    for (int i = 0; i < 8; ++i) PlayerSetHistoryPosition(player, &head, static_cast<std::uint8_t>(i));
    if (b.top < 16) CameraSetMode(player, b.top, CamGrumols);
    CameraEntry& a = b.adjusts[b.top];
    // Adjust 0 without a function, so nothing shifts the new view in the next update.
    a.mode = 0;
    a.function = nullptr;
    std::memset(a.work, 0, sizeof a.work);
}

std::uint32_t GameFrameCountForCamera() { return GameFrameCount; }
