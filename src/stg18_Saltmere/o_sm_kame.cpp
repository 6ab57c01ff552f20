// The lagoon's giant sea turtles. A swimmer walks a closed loop through the
// water with a roll that follows its turns, and carries player 1 while he
// rides it. The ferry waits at the lower or the upper basin's landing point;
// a player who steps onto its back is lifted onto the shell, and when he
// settles the turtle dives under a fade, comes up at the other basin and lets
// him off. Both are moving land players stand on, with a camera collision
// area and a carry record that moves a rider with the shell.
#include "src/stg18_Saltmere/SaltmereObjects.h"
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// Drives two kinds of giant turtle from one task function: a swimmer that follows a closed path,
// and a ferry that steps through idle, go-out, wait and ride modes. Set-up hangs a KameWork on the
// task. Each frame KameExec takes over a pending mode from subMode, lets the mode's function move
// the task, and then derives the shell matrix from the new placement. The land node, camera area,
// carry record and near flag are filled from that matrix afterwards, so the mode functions still
// see the shell of the frame before. The variable below keeps the ferry idle while it is nonzero.
std::uint8_t SaltmereTurtleHold = 0;

namespace {

constexpr const char* KameSource = "o_sm_kame";

enum KameMotion : int { KameSwim, KameFloat, KameIdleMotion, KameLook, KameOut };
// Indexed by KameMotion, so both lists must keep the same order. AdvanceFrame wraps at these
// counts and ShellLocal divides by them.
constexpr int KameMotionFrames[5] = {120, 121, 2, 60, 440};

// These numbers are also written to the set status as the saved state, and KameRespawnMode
// compares against them as plain literals. Renumbering a mode means changing that function too.
enum : std::uint8_t {
    ModeSwim = 1, ModeIdle = 3, ModeGoOut = 4, ModeWaitA = 5, ModeRideUp = 6, ModeWaitB = 7, ModeRideDown = 8
};
// KameWait recognises a boardable shell by this class on the ground object under the player. The
// ferry carries class 0 while idle and gets this one when it reaches a landing point.
constexpr std::uint8_t KameBackClass = 25;
constexpr std::uint8_t NoNextMode = 0xFF;

// The turtle's own record (native; the task's words keep only the placement).
struct KameWork {
    // Used by KameWait: 0 waits for a player on the shell, 1 moves him along the jump arc, 2 means
    // he has landed. 3 is set on arrival or by a button press, and keeps him from being lifted
    // again until he has moved away. KameExec resets it to 0 on each mode change.
    std::int32_t subState;
    KameJump jump;
    std::int32_t jumpTime;
    // Set when a ride ends and consumed by the first KameWait after it. It has to be a separate
    // field because the mode change clears subState in between.
    std::int32_t arrival;
    KwVector shell, previousShell;
    Angle shellAngles[3];
    std::int32_t segment;
    // Position within the current path segment, from 0 at its start to 1 at its end.
    float fraction;
    std::int32_t rollSpeed;
    // World-space offset from the shell to the player, taken once when the ride begins. It is not
    // turned with the turtle, even where the two basins' headings differ.
    KwVector riderOffset;
    std::int32_t rideCounter;
    std::int32_t frame;
    std::int32_t blink;
    KwMatrix root, shellMatrix, previousShellMatrix;
    // While false, the next KameUpdateShell copies the new shell into the previous one, so the
    // carry works out as no movement. It starts false because the record is zero-filled.
    bool shellKnown;
    int motion;
    MovableLandSlot* slot;
    CameraSetRow* cameraArea;
    bool started;
    bool ferry;
    bool ridingHidden;  // the HUD and pause are ours to give back
};

KameWork* WorkOf(const Task* task) {
    // The exec check comes first because userData holds a KameWork only once set-up has installed
    // KameExec. Other tasks, and null, give a null result that callers must test.
    return task && task->exec == KameExec ? static_cast<KameWork*>(task->userData.pointer) : nullptr;
}

KwVector At(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// Returns the square, so callers compare with squared limits, such as 75 * 75 or 250000 for 500
// units.
float Distance2(const KwVector& a, const TaskVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float PlayerGravity() {
    const CharacterWork* cw = PlayerCharacterWorks[0];
    // Without a character the result is 0, which KameJumpArc refuses, so no jump can start.
    if (!cw) return 0.0f;
    const KwVector& g = Gravity.direction;
    return cw->physics.weight * std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
}

void SetMotion(KameWork* k, int motion) {
    k->motion = motion;
    k->frame = 0;
}

// Advances the motion frame; true when the motion came round to its start.
bool AdvanceFrame(KameWork* k) {
    // A motion of 120 frames shows frames 0 to 119; the 120th call returns to 0 and reports true.
    if (++k->frame < KameMotionFrames[k->motion]) return false;
    k->frame = 0;
    return true;
}

void PlaceAt(TaskWork* w, const KwVector& p, Angle heading) {
    // rotation[2] is left alone on purpose: its lowest bit marks the ferry.
    w->position = {p.x, p.y, p.z};
    w->rotation[0] = 0;
    w->rotation[1] = heading;
}

void SoundAtShell(Task* task, const KameWork* k, int id, int volume) {
    const float at[3] = {k->shell.x, k->shell.y, k->shell.z};
    SeRequestAt(id, at, task, 0, volume);
}

void PlayerFace(TaskWork* p, Angle y) {
    p->rotation[0] = p->rotation[2] = 0;
    p->rotation[1] = y;
    // The heading is stored twice, in the task's rotation and in the velocity record, and both are
    // written so that they agree.
    if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->angles[1] = y;
}

void RideGiveBack(KameWork* k) {
    // The flag makes this safe to call from both the ride's end and the destructor: a turtle that
    // never hid the HUD does not switch it on.
    if (!k->ridingHidden) return;
    HudVisible = 1;
    PauseForbidden = 0;
    k->ridingHidden = false;
}

// ---- Modes ---------------------------------------------------------------------------------------

void KameSwimPath(Task* task, KameWork* k) {
    TaskWork* w = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    const bool riding = p && p->mode == 87;
    // The sign is reversed, so a positive scale.x moves the turtle backwards through the path
    // table. A seated rider is also within 75 units, so for him doubling and halving cancel:
    // scale.x 1 gives -1 * 2 * 0.5 = -1. A player who is merely near slows the turtle to half.
    float d = -w->scale.x;
    if (riding) d *= 2.0f;
    if (p && Distance2(At(w), p->position) < 75.0f * 75.0f) d *= 0.5f;
    KwVector at = At(w);
    Angle ax = static_cast<Angle>(w->rotation[0]), ay = static_cast<Angle>(w->rotation[1]);
    const Angle before = ay;
    KamePathStep(KameStagePath(), &k->segment, &k->fraction, d, &at, &ax, &ay);
    // scale.y shifts the whole path up or down; the path step itself returns the table's own
    // height.
    w->position = {at.x, at.y + w->scale.y, at.z};
    w->rotation[0] = ax;
    w->rotation[1] = ay;
    // The signed 16-bit difference takes the short way round: from 0xFFF0 to 0x0010 is a turn of
    // 32, not -65504.
    const auto turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(ay - before));
    const auto roll = static_cast<std::int16_t>(static_cast<std::uint16_t>(w->rotation[2]));
    // The roll is a damped spring pulled toward 16 times this frame's turn. With a turn of 100, no
    // roll and no speed, 0.003 * 1600 = 4.8 is cut to a speed of 4. The 0.04 term takes away part
    // of the speed each frame so that the swinging dies down.
    k->rollSpeed = static_cast<std::int32_t>(static_cast<float>(k->rollSpeed) +
                                             0.003f * static_cast<float>(static_cast<std::int32_t>(16 * turn - roll)) -
                                             0.04f * static_cast<float>(k->rollSpeed));
    // The roll is kept even and the old lowest bit is put back, because that bit is the
    // placement's ferry mark and not part of the angle.
    w->rotation[2] = ((roll + k->rollSpeed) & 0xFFFE) | (w->rotation[2] & 1);
    if (riding) {
        const KwVector seat = {0.0f, 0.0f, -17.0f};
        KwVector to = {};
        // The seat is transformed by the shell matrix of the previous frame, since KameUpdateShell
        // runs after this function.
        kwTransformPoint(&k->shellMatrix, &to, &seat, 0);
        PlayerSetPosition(0, to.x, to.y, to.z);
        p->rotation[0] = w->rotation[0];
        // Flipping bit 15 adds half a turn, and subtracting from 0x4000 converts to the player's
        // way of counting headings. A turtle at yaw 0 gives 0x4000 - 0x8000, which is 0xC000 in 16
        // bits.
        p->rotation[1] = static_cast<Angle>(0x4000 - (static_cast<Angle>(w->rotation[1]) ^ 0x8000));
        p->rotation[2] = w->rotation[2];
        if (VelocityWork* v = PlayerVelocityWorks[0]) {
            PlayerVelocityOf(v)->angles[1] = static_cast<Angle>(p->rotation[1]);
            PlayerVelocityOf(v)->push = {0, 0, 0};
        }
    }
    AdvanceFrame(k);
    if (k->frame == 15) SoundAtShell(task, k, 5, 25);
}

void KameIdle(Task* task, KameWork* k) {
    TaskWork* w = task->work;
    // Once in 60 frames there is a one in ten chance of this sound; every 500 frames it plays for
    // certain, together with the look motion.
    if (ClockFrameCount % 60 == 0 && SaltmereRandom() < 0.1f) SoundAtShell(task, k, 0, 95);
    if (ClockFrameCount % 500 == 0) {
        SoundAtShell(task, k, 0, 95);
        SetMotion(k, KameLook);
    }
    // The new mode waits in subMode until the next KameExec. Because this comes after the look
    // motion is chosen, leaving wins when both fall on the same frame.
    if (!SaltmereTurtleHold) {
        SetMotion(k, KameOut);
        w->subMode = ModeGoOut;
    }
    if (AdvanceFrame(k) && k->motion == KameLook) SetMotion(k, KameIdleMotion);
}

void KameGoOut(Task* task, KameWork* k) {
    TaskWork* w = task->work;
    const int f = k->frame;
    if (f == 45) SeRequest(1, task, 0, 125);
    // Plays at frames 108, 168, 228, 288 and 348 of the 440-frame motion.
    if (f >= 108 && f <= 348 && (f - 108) % 60 == 0) SoundAtShell(task, k, 2, 50);
    if (f == 364) {
        const KwVector splash = {180.0f, 0.0f, -60.0f};
        EffectShibukiCreate(1.0f, &splash);
        SoundAtShell(task, k, 3, 125);
    }
    // The turtle stays at its idle placement for the whole motion and is moved to landing point A
    // when the motion wraps. Setting the class here is what makes the shell boardable.
    if (AdvanceFrame(k)) {
        w->objectClass = KameBackClass;
        PlaceAt(w, KamePointA, KameHeadingA);
        SetMotion(k, KameFloat);
        w->subMode = ModeWaitA;
    }
}

void KameWait(Task* task, KameWork* k, bool upper) {
    TaskWork* w = task->work;
    // The turtle is pinned to its landing point each frame, which also removes any height left
    // over from the ride's sinking and rising.
    PlaceAt(w, upper ? KamePointB : KamePointA, upper ? KameHeadingB : KameHeadingA);
    // KameExec has just cleared subState for the new mode. Without raising it to 3 here, the
    // passenger still standing on the shell would be lifted again at once.
    if (k->arrival) {
        k->subState = 3;
        k->arrival = 0;
    }
    TaskWork* p = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    const Angle back = static_cast<Angle>(static_cast<Angle>(w->rotation[1]) ^ 0x8000);
    if (k->subState == 0) {
        const Task* ground = cw ? cw->groundObject : nullptr;
        // KameJumpArc stands last because it fills k->jump; it runs only after the player is known
        // to stand on a boardable shell.
        if (p && (p->flags & PlayerStatusGround) && ground && ground->work && ground->work->objectClass == KameBackClass &&
            KameJumpArc(At(w), static_cast<Angle>(w->rotation[1]), At(p), PlayerGravity(), &k->jump)) {
            k->jumpTime = 0;
            k->subState = 1;
            PlayerForceAction(0, 9, 215);
        }
    } else if (k->subState == 1 && p) {
        // The first call uses time 0, which is the recorded start, so the lift begins without a
        // jerk. The velocity is zeroed because the position comes entirely from the arc.
        const KwVector to = KameJumpPoint(k->jump, PlayerGravity(), k->jumpTime);
        PlayerSetPosition(0, to.x, to.y, to.z);
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
        // Weights of 8 and 1 turn the heading gradually toward the turtle's reversed heading; the
        // landing step below then sets it exactly.
        k->jump.heading = AngleInterpolate(k->jump.heading, back, 8, 1);
        PlayerFace(p, static_cast<Angle>(0x4000 - k->jump.heading));
        if (++k->jumpTime >= k->jump.duration) {
            k->subState = 2;
            PlayerFace(p, static_cast<Angle>(0x4000 - back));
            PlayerForceAction(0, 15, 0);
        }
    } else if (k->subState >= 2 && p) {
        if (k->subState == 2 && PadPortRecord[0] && (PadPortRecord[0]->pressed & 4)) k->subState = 3;
        const float dx = p->position.x - w->position.x, dz = p->position.z - w->position.z;
        // More than 12 units from the turtle's centre, measured level, re-arms the lift. The arc's
        // target is 2 units from the centre, so a normal landing stays well inside.
        if (dx * dx + dz * dz > 144.0f) k->subState = 0;
        // Player mode 86 starts the ride from state 2 as well as 3. The offset is taken now,
        // before the turtle starts to sink, and is held to the end of the ride.
        if (p->mode == 86) {
            k->riderOffset = {p->position.x - k->shell.x, p->position.y - k->shell.y, p->position.z - k->shell.z};
            SeRequest(1, task, 0, 125);
            w->subMode = upper ? ModeRideDown : ModeRideUp;
            VibRequest(0, 0, 6, 3);
            HudVisible = 0;
            PauseForbidden = 1;
            k->ridingHidden = true;
        }
    }
    if (!p) k->subState = 0;
    AdvanceFrame(k);
}

void KameRide(Task* task, KameWork* k, bool up) {
    TaskWork* w = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    // Incremented before use, so the first frame of a ride counts as 1. The ride runs on this
    // counter alone and finishes even if the player is gone.
    const int c = ++k->rideCounter;
    const auto riderAt = [k]() {
        return KwVector{k->shell.x + k->riderOffset.x, k->shell.y + k->riderOffset.y, k->shell.z + k->riderOffset.z};
    };
    if (p) {
        const KwVector at = riderAt();
        PlayerSetPosition(0, at.x, at.y, at.z);
    }
    if (c < KameRideMoveFrame) {
        w->position.y -= 0.25f;
        FadeOutStep();
        if (c == 30) SeRequest(4, task, 0, 125);
    } else if (c == KameRideMoveFrame) {
        const KwVector& to = up ? KamePointB : KamePointA;
        const Angle left = up ? KameHeadingA : KameHeadingB, reached = up ? KameHeadingB : KameHeadingA;
        // The shell keeps its place on the turtle: move it with the turtle.
        const KwVector shellLift = {k->shell.x - w->position.x, k->shell.y - w->position.y, k->shell.z - w->position.z};
        // The turtle comes up from 22.5 units below the landing point; at 0.25 a frame that takes
        // 90 frames.
        PlaceAt(w, {to.x, to.y - 22.5f, to.z}, reached);
        k->shell = {to.x + shellLift.x, to.y - 22.5f + shellLift.y, to.z + shellLift.z};
        if (p) {
            // A player's yaw is 0x4000 minus a heading, so it changes opposite to the turtle's.
            // Adding left - reached therefore keeps him facing the same way relative to the shell.
            PlayerFace(p, static_cast<Angle>(p->rotation[1] + (left - reached)));
            const KwVector at = {w->position.x + shellLift.x + k->riderOffset.x, w->position.y + shellLift.y + k->riderOffset.y,
                                 w->position.z + shellLift.z + k->riderOffset.z};
            PlayerSetPosition(0, at.x, at.y, at.z);
            const KwVector camera = up ? KwVector{at.x, at.y - 10.0f, at.z + 50.0f} : KwVector{at.x + 50.0f, at.y + 10.0f, at.z};
            CameraResetToPlayer(0, camera);
        }
        SaltmereSetBlockMask(0);
        // Opaque black at the moment of the move; FadeInStep then starts from a fully covered
        // screen.
        FadeColor = 0xFF000000u;
        // The jump across the lagoon is no movement to carry anybody by.
        k->shellKnown = false;
    } else {
        w->position.y += 0.25f;
        FadeInStep();
        if (up && p) {
            const KwVector at = riderAt();
            CameraResetToPlayer(0, {at.x, at.y - 10.0f, at.z + 50.0f});
        }
    }
    // Tested apart from the branches above, so the last frame still rises and fades before the
    // mode changes. The counter is cleared for the next ride, and arrival tells KameWait that a
    // passenger is already on the shell.
    if (c >= KameRideEndFrame) {
        k->rideCounter = 0;
        if (p) {
            p->flags |= PlayerStatusForced;
            PlayerForceAction(0, 15, 0);
        }
        w->subMode = up ? ModeWaitB : ModeWaitA;
        k->arrival = 1;
        RideGiveBack(k);
    }
    AdvanceFrame(k);
}

// The shell node's place on the turtle: it rides a little up and down with
// the motion.
KwVector ShellLocal(const KameWork* k) {
    const int frames = KameMotionFrames[k->motion];
    // One sine wave per motion cycle. Frame 30 of 120 gives 30 * 65536 / 120 = 16384, a quarter
    // turn, so the shell stands at its highest, 10.5; the lowest is 9.5.
    const auto a = static_cast<Angle>((k->frame * 65536 / (frames > 0 ? frames : 1)) & 0xFFFF);
    return {0.0f, 10.0f + 0.5f * kwGetSine(a), 0.0f};
}

void KameUpdateShell(Task* task, KameWork* k) {
    const TaskWork* w = task->work;
    KwMatrix root = kwIdentityMatrix();
    kwTranslateMatrix(&root, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&root, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(&root, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(&root, static_cast<Angle>(w->rotation[2]));
    KwMatrix shell = root;
    const KwVector local = ShellLocal(k);
    kwTranslateMatrix(&shell, local.x, local.y, local.z);
    k->root = root;
    k->shellMatrix = shell;
    // Elements 3, 7 and 11 are the matrix's translation. The angles are split in Z, Y, X order
    // because they go to the land node, which turns that way.
    k->shell = {shell.m[3], shell.m[7], shell.m[11]};
    MatrixToAnglesZYX(&shell, &k->shellAngles[0], &k->shellAngles[1], &k->shellAngles[2]);
    // The first update has no earlier shell: it carries nothing.
    if (!k->shellKnown) {
        k->previousShell = k->shell;
        k->previousShellMatrix = shell;
        k->shellKnown = true;
    }
}

void KameCarry(Task* task, KameWork* k) {
    CarryRecords* records = CarryRecordsOf(task);
    if (!records) return;
    // Both records are cleared before any early return, so a displacement from an earlier frame is
    // not applied twice.
    records->player[0] = {};
    records->player[1] = {};
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    KwMatrix rider = kwIdentityMatrix();
    kwTranslateMatrix(&rider, p->position.x, p->position.y, p->position.z);
    kwRotateMatrixZ(&rider, static_cast<Angle>(p->rotation[2]));
    kwRotateMatrixX(&rider, static_cast<Angle>(p->rotation[0]));
    kwRotateMatrixY(&rider, static_cast<Angle>(p->rotation[1]));
    KwMatrix inverse = kwIdentityMatrix();
    if (!kwInvertMatrix(&k->previousShellMatrix, &inverse)) return;
    KwMatrix m = {};
    // The shell's movement is its new matrix times the inverse of its old one; applied to the
    // rider it shows where he would be if fixed to the shell. A shell that slides 2 units in x
    // without turning gives a displacement of 2, 0, 0. A turning shell also swings a rider who
    // stands off its axis.
    kwMultiplyMatrix(&k->shellMatrix, &m, &inverse);
    kwMultiplyMatrix(&m, &m, &rider);
    CarryRecord& r = records->player[0];
    r.displacement = {m.m[3] - p->position.x, m.m[7] - p->position.y, m.m[11] - p->position.z};
    Angle after[3], before[3];
    MatrixToAnglesZXY(&m, &after[0], &after[1], &after[2]);
    // The rider's own matrix is split by the same function instead of using his stored angles. One
    // orientation can be written as different angle triples, and mixing them would show a turn
    // that never happened.
    MatrixToAnglesZXY(&rider, &before[0], &before[1], &before[2]);
    for (int i = 0; i < 3; ++i) r.rotationDelta[i] = static_cast<Angle>(after[i] - before[i]);
}

void KameNearFlag(Task* task, KameWork* k) {
    TaskWork* w = task->work;
    const KwGcModel* shell = SaltmereGc(SmGcKameShell);
    // The model's radius plus a margin of 10, or 40 if the model is absent.
    const float radius = (shell ? shell->radius : 30.0f) + 10.0f;
    const TaskWork* p = PlayerTaskWorks[0];
    bool near = PlayerInSphere(&k->shell, radius) != 0;
    if (p && p->mode == 87) near = false;
    // At the lower basin the flag stays off while the lifted player is still rising, and comes
    // back from the top of the arc on.
    if (k->ferry && w->mode == ModeWaitA && k->subState == 1 && k->jumpTime < k->jump.riseFrames) near = false;
    if (near) w->flags |= 0x100;
    else w->flags &= ~0x100;
}

void KameHeadInit(Task* head) {
    head->destructor = EmptyFunc;
    head->display = EmptyFunc;
    static const CollisionShape sphere = {0, ColliFormSphere, 0x77, 0x0C, 0x2000, {0.0f, -3.5f, 21.0f}, 6.0f, 0, 0, 0, 0, 0, 0};
    // The exec function was already given when the child task was created, so only the destructor,
    // display and shape are set here.
    ColliInit(head, &sphere, 1, 4);
}

} // namespace

// ---- Path and jump --------------------------------------------------------------------------------

// The swimmer's loop in the lower basin: an oval of 140 points (the table's
// 141st repeats the first and is never reached).
const KamePath& KameStagePath() {
    static KwVector points[141];
    static KamePath path = {0, 141, 0.0f, points};
    // A length of 0 means the table has not been built yet, so the work is done on the first call.
    // The oval is centred on x 200, z -250 with radii 90 and 60, and its height waves three times
    // per lap by 3 units; point 0 is 290, -25, -250.
    if (path.length == 0.0f) {
        for (int i = 0; i < 141; ++i) {
            const float a = 6.2831853f * static_cast<float>(i % 140) / 140.0f;
            points[i] = {200.0f + 90.0f * std::cos(a), -25.0f + 3.0f * std::sin(3.0f * a), -250.0f + 60.0f * std::sin(a)};
        }
        for (int i = 0; i < 140; ++i) {
            const float dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y, dz = points[i + 1].z - points[i].z;
            path.length += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
    return path;
}

// Moves a point along a closed path by a signed distance and returns 1 when the walk meets the
// loop's end, else 0. A refused call also returns 0 and leaves the outputs untouched. The angles
// follow the table's order whichever way the point moves.
int KamePathStep(const KamePath& path, std::int32_t* segment, float* fraction, float distance, KwVector* position,
                 Angle* angleX, Angle* angleY) {
    if (path.kind != 0 || !path.points || path.count <= 2) return 0;
    const int n = path.count - 1;
    const KwVector* p = path.points;
    const auto length = [p, n](int a) {
        const KwVector& u = p[a];
        const KwVector& v = p[(a + 1) % n];
        const float dx = v.x - u.x, dy = v.y - u.y, dz = v.z - u.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    float loop = 0.0f;
    for (int a = 0; a < n; ++a) loop += length(a);
    // Guards the loops below: with a path of no length or a distance that is not finite, neither
    // would ever reach its break.
    if (!(loop > 0.0f) || !std::isfinite(distance)) return 0;
    std::int32_t i = *segment < 0 ? 0 : *segment;
    float f = *fraction;
    float d = distance;
    int wrap = 0;
    int a = 0;
    float t = 0.0f;
    // Going forward, r is what remains of the current segment. With segments of 4, fraction 0.5
    // and distance 3, r is 2; the remaining 1 enters the next segment, giving t = 1 - (4 - 1) / 4
    // = 0.25.
    if (d > 0.0f) {
        float r = 0.0f, L = 0.0f;
        for (;;) {
            if (i >= n - 1) wrap = 1;
            a = i % n;
            L = length(a);
            r = L - f * L;
            if (r < 0.0f) r = 0.0f;
            if (d <= r) break;
            d -= r;
            f = 0.0f;
            i = a + 1;
        }
        t = L > 0.0f ? 1.0f - (r - d) / L : 0.0f;
        if (t < 0.0f) t = 0.0f;
    } else {
        // Going backward, back is the way already covered in the segment, and earlier segments are
        // entered at their end. With segments of 4, fraction 0.5 and distance -3, 2 are used up
        // and t = (4 - 1) / 4 = 0.75 in the segment before. Distance 0 also comes here and keeps
        // the fraction.
        float back = 0.0f, L = 0.0f;
        for (;;) {
            a = i % n;
            L = length(a);
            back = (L - f * L < 0.0f) ? L : f * L;
            if (-d <= back) break;
            d += back;
            f = 1.0f;
            i = a - 1;
            if (i < 0) {
                i = n - 1;
                wrap = 1;
            }
        }
        t = L > 0.0f ? (back + d) / L : 1.0f;
        if (1.0f - t < 0.0f) t = 1.0f;
    }
    const int b = (a + 1) % n, c = (a + 2) % n;
    *segment = a;
    *fraction = t;
    *position = {p[a].x + t * (p[b].x - p[a].x), p[a].y + t * (p[b].y - p[a].y), p[a].z + t * (p[b].z - p[a].z)};
    Angle ay = 0, ax = 0, by = 0, bx = 0;
    VectorToAnglesYX(p[b].x - p[a].x, p[b].y - p[a].y, p[b].z - p[a].z, &ay, &ax);
    VectorToAnglesYX(p[c].x - p[b].x, p[c].y - p[b].y, p[c].z - p[b].z, &by, &bx);
    // Blends this segment's direction into the next one's, so the heading does not snap at a
    // corner. At t = 0.25 the weights are 64 for the next and 192 for the current; at t = 1 the
    // result is what the next segment has at t = 0.
    const auto weight = static_cast<std::int32_t>(t * 256.0f);
    *angleX = static_cast<Angle>(AngleInterpolate(bx, ax, weight, 256 - weight) & 0xFFFF);
    *angleY = static_cast<Angle>(AngleInterpolate(by, ay, weight, 256 - weight) & 0xFFFF);
    return wrap;
}

bool KameJumpArc(const KwVector& turtle, Angle heading, const KwVector& start, float g, KameJump* out) {
    if (!out || !(std::fabs(g) > 0.0f)) return false;
    // The landing spot is 21 units above the turtle and 2 units from its centre, against its
    // heading.
    const KwVector target = {turtle.x - 2.0f * kwGetSine(heading), turtle.y + 21.0f, turtle.z - 2.0f * kwGetCosine(heading)};
    const float dx = target.x - start.x, dz = target.z - start.z;
    const auto a = static_cast<std::int32_t>(std::atan2(dz, dx) * 32768.0f / 3.14159265f);
    // The arc peaks 2.5 above the target. With g 0.5 and a peak 25 above the start, the rise takes
    // sqrt(100) = 10 frames and the fall sqrt(10) = 3.16. The duration is cut to 13 and the upward
    // speed is 0.5 * 10 = 5.
    const float rise = std::sqrt(std::fabs(2.0f * (target.y + 2.5f - start.y) / g));
    const float total = rise + std::sqrt(std::fabs(2.0f * 2.5f / g));
    out->heading = static_cast<Angle>(static_cast<std::int16_t>(0x4000 - a) & 0xFFFF);
    out->riseFrames = static_cast<std::int32_t>(rise);
    out->duration = static_cast<std::int32_t>(total);
    out->velocity = {dx / total, g * rise, dz / total};
    out->start = start;
    return true;
}

KwVector KameJumpPoint(const KameJump& jump, float g, std::int32_t t) {
    // Must be given the same gravity the arc was planned with, or the curve misses the target.
    const auto f = static_cast<float>(t);
    return {jump.start.x + jump.velocity.x * f, jump.start.y + jump.velocity.y * f - 0.5f * g * f * f,
            jump.start.z + jump.velocity.z * f};
}

bool KameRespawnMode(int saved, int* mode, KwVector* point, Angle* heading) {
    // A save made during a ride resumes at the ride's destination: 6 goes up to B, 8 comes down to
    // A. Other values, including -1 for no status, mean idle, and the point and heading are then
    // not written.
    if (saved == 4 || saved == 5 || saved == 8) {
        *mode = ModeWaitA;
        *point = KamePointA;
        *heading = KameHeadingA;
        return true;
    }
    if (saved == 6 || saved == 7) {
        *mode = ModeWaitB;
        *point = KamePointB;
        *heading = KameHeadingB;
        return true;
    }
    *mode = ModeIdle;
    return false;
}

// 0 is not one of the modes, so it tells callers that the task is not a running turtle.
int KameMode(const Task* task) { return WorkOf(task) ? task->work->mode : 0; }
int KameSubState(const Task* task) {
    const KameWork* k = WorkOf(task);
    return k ? k->subState : 0;
}
int KameRideCounter(const Task* task) {
    const KameWork* k = WorkOf(task);
    return k ? k->rideCounter : 0;
}
bool KameIsFerry(const Task* task) {
    const KameWork* k = WorkOf(task);
    return k && k->ferry;
}

// ---- The task -------------------------------------------------------------------------------------

void ObjectSmKame(Task* task) {
    TaskWork* w = task->work;
    const bool ferry = (w->rotation[2] & 1) != 0;
    int mode = ModeSwim;
    if (ferry) {
        KwVector point = {};
        Angle heading = 0;
        const int saved = task->setStatus ? task->setStatus->state : -1;
        if (KameRespawnMode(saved, &mode, &point, &heading)) {
            PlaceAt(w, point, heading);
        } else {
            // The stage's idle record holds nothing: the origin, unturned.
            PlaceAt(w, {0.0f, 0.0f, 0.0f}, 0);
            // Checked before anything is allocated, so returning leaves nothing to release. A
            // ferry restored to a landing point skips this check.
            if (ObjectRangeCheckDefault(task)) return;
        }
    }
    // The rest of the angle is dropped so that the roll starts level, while the ferry bit
    // survives.
    w->rotation[2] &= 1;
    auto* k = static_cast<KameWork*>(MemCalloc(1, sizeof(KameWork), KameSource, 1028));
    if (!k) return;
    task->userData.pointer = k;
    k->ferry = ferry;
    task->exec = KameExec;
    task->display = KameDisp;
    task->destructor = KameDestruct;
    k->slot = LandObjectAlloc();
    if (k->slot) {
        KwObject& n = k->slot->node;
        n = *SaltmereLand(SmLandKameShell);
        n.flags = 0x10u;
        n.position = At(w);
        n.angles[0] = static_cast<Angle>(w->rotation[0]);
        n.angles[1] = static_cast<Angle>(w->rotation[1]);
        n.angles[2] = 0;
        DynamicLandAdd(0x58200001u, &n, task);
    }
    {
        const float values[10] = {0.0f, w->position.x, w->position.y, w->position.z, 0.0f, 0.0f, 0.0f, 20.0f, 0.0f, 400.0f};
        std::uint32_t words[10];
        std::memcpy(words, values, sizeof words);
        // The first word is an integer among float bit patterns, hence the copy through memory.
        // Words 1 to 3 hold the position that KameExec later replaces with the shell's.
        words[0] = 1;
        k->cameraArea = CameraAddCollisionArea(words);
    }
    if (!ferry) {
        SetMotion(k, KameSwim);
        w->mode = ModeSwim;
        static const CollisionShape sphere = {5, ColliFormSphere, 0x70, 0x0C, 0x2000, {0.0f, 5.0f, 17.0f}, 25.0f, 0, 0, 0, 0, 0, 0};
        ColliInit(task, &sphere, 1, 4);
    } else {
        w->objectClass = 0;
        w->mode = static_cast<std::uint8_t>(mode);
        if (mode == ModeIdle) {
            SetMotion(k, KameIdleMotion);
        } else {
            SetMotion(k, KameFloat);
            w->objectClass = KameBackClass;
        }
        if (Task* head = TaskCreateChild(TaskWithWork, KameHeadColliExec, task)) KameHeadInit(head);
        k->started = false;
    }
    w->subMode = NoNextMode;
    k->blink = 0;
}

void KameExec(Task* task) {
    KameWork* k = WorkOf(task);
    TaskWork* w = task->work;
    if (!k) return;
    // The range check applies in idle mode alone, so a ferry that is waiting or carrying somebody
    // is not removed by distance.
    if (w->mode == ModeIdle && ObjectRangeCheckDefault(task)) return;
    // If the hold is already off on the ferry's first frame, it skips the idle and go-out modes
    // and is sent straight to point A.
    if (k->ferry && !k->started && !SaltmereTurtleHold) {
        PlaceAt(w, KamePointA, KameHeadingA);
        SetMotion(k, KameFloat);
        w->subMode = ModeWaitA;
        w->objectClass = KameBackClass;
    }
    k->started = true;
    // A mode change takes effect here, at the start of a frame, so a whole frame runs under one
    // mode. The new mode is saved to the set status for a later respawn.
    if (w->subMode != NoNextMode) {
        w->mode = w->subMode;
        w->subMode = NoNextMode;
        if (task->setStatus) task->setStatus->state = w->mode;
        k->subState = 0;
    }
    switch (w->mode) {
    case ModeSwim: KameSwimPath(task, k); break;
    case ModeIdle: KameIdle(task, k); break;
    case ModeGoOut: KameGoOut(task, k); break;
    case ModeWaitA: KameWait(task, k, false); break;
    case ModeRideUp: KameRide(task, k, true); break;
    case ModeWaitB: KameWait(task, k, true); break;
    case ModeRideDown: KameRide(task, k, false); break;
    default: break;
    }
    // Must come before KameUpdateShell; afterwards old and new would be the same matrix and riders
    // would not be carried.
    if (k->shellKnown) {
        k->previousShell = k->shell;
        k->previousShellMatrix = k->shellMatrix;
    }
    KameUpdateShell(task, k);
    if (k->cameraArea) k->cameraArea->SetV(1, k->shell);
    if (k->slot) {
        k->slot->node.position = k->shell;
        for (int i = 0; i < 3; ++i) k->slot->node.angles[i] = k->shellAngles[i];
    }
    KameCarry(task, k);
    KameNearFlag(task, k);
    // The ferry has no shape of its own; its head child registers one instead.
    if (!k->ferry) ColliRegister(task);
    if (k->blink == 0) {
        if (SaltmereRandom() < 1.0f / 240.0f) k->blink = 1;
    } else {
        // Counts 1 to 7 and then rests at 0.
        k->blink = k->blink >= 7 ? 0 : k->blink + 1;
    }
}

void KameHeadColliExec(Task* task) {
    const KameWork* k = WorkOf(task->parent);
    if (!k || !task->work) return;
    TaskWork* w = task->work;
    w->position = {k->shell.x, k->shell.y, k->shell.z};
    Angle a[3];
    MatrixToAnglesZXY(&k->shellMatrix, &a[0], &a[1], &a[2]);
    for (int i = 0; i < 3; ++i) w->rotation[i] = a[i];
    const int mode = task->parent->work->mode;
    // The head collides while the turtle goes out or waits, but not while it idles or rides.
    if (mode == ModeGoOut || mode == ModeWaitA || mode == ModeWaitB) ColliRegister(task);
}

void KameDisp(Task* task) {
    const KameWork* k = WorkOf(task);
    const TaskWork* p = PlayerTaskWorks[0];
    if (!k || !p || Distance2(At(task->work), p->position) > 250000.0f) return;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    kwMultiplyMatrix(kwGetCurrentMatrix(), kwGetCurrentMatrix(), &k->shellMatrix);
    kwDrawGcModel(SaltmereGc(SmGcKameShell));
    // The head nods with the blink of its eyes.
    if (k->blink) kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -0.3f * static_cast<float>(k->blink & 3), 0.0f);
    kwDrawGcModel(SaltmereGc(SmGcKameHead));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void KameDestruct(Task* task) {
    // Read directly instead of through WorkOf, so the record is freed even if the task's exec is
    // no longer KameExec.
    auto* k = static_cast<KameWork*>(task->userData.pointer);
    if (!k) return;
    // A turtle ended in the middle of a ride gives the HUD and the pause back.
    RideGiveBack(k);
    if (k->cameraArea) k->cameraArea->words[0] = 0;
    LandObjectTaskRelease(task, k->slot);
    MemFree(k, KameSource, 1105);
    task->userData.pointer = nullptr;
}
