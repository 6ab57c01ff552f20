// The second last boss: one large body floating in space that cannot be hurt
// but through its weak point. Its task and records, its attack program by
// health, its modes, the strike and touch checks, its shapes placed on the
// tracked nodes, and its drawing.
#include "src/BossLast2/BossLast2Internal.h"

#include "src/texture/TexArchive.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/BossLast1/BossLast1.h"
#include "src/Camera/Camera.h"
#include "src/Text/MsgerText.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs the boss as one task whose LastBoss2Exec steps a mode machine: intro, pause, projectile and
// cannon attacks, hurt and defeat. LastBoss2NextAttack picks a mode from the row for the current
// health, and LastBoss2SetMode enters it unless the boss is locked or defeated. A normal frame
// runs the mode, advances the motion, rewrites the body nodes, checks hits and then moves the
// shapes; the order matters because later steps read what earlier ones wrote. The weak point's
// struck flag costs one health and leads to hurt or defeat. This pointer lets functions called
// without a task find the boss.
Task* LastBoss2BossTask = nullptr;
KwMatrix LastBoss2BossMatrix = {};

namespace {

// Rows by whole health 1 to 6, each ending with -1.
constexpr std::int8_t AttackRows[6][4] = {
    {LB2BothLast, -1, -1, -1},
    {LB2Both, LB2Pause, -1, -1},
    {LB2Cannon2, LB2Ikura2, LB2Pause, -1},
    {LB2Cannon1, LB2Ikura2, LB2Pause, -1},
    {LB2Cannon0, LB2Ikura1, LB2Pause, -1},
    {LB2Ikura0, -1, -1, -1},
};

// The rows hold results of LB2BossMotion calls, so they are filled when Motions is first used. The
// modes refer to them by number: 0 is the intro, 1 the motion that follows the intro and the hurt,
// 2 the hurt and 3 the defeat.
struct LB2MotionStore {
    MotionTableRow rows[4];
    LB2MotionStore() {
        rows[0] = {LB2BossMotion(0), 3, 0, -1, -15, 0.0f, 139.0f, 0.22f};
        rows[1] = {LB2BossMotion(1), 1, 0, -1, -15, 0.0f, 63.0f, 0.34f};
        rows[2] = {LB2BossMotion(2), 4, 0, 1, -15, 0.0f, 63.0f, 0.25f};
        rows[3] = {LB2BossMotion(3), 3, 0, -1, -15, 0.0f, 159.0f, 0.22f};
    }
};
const LB2MotionStore& Motions() {
    static LB2MotionStore store;
    return store;
}

// Shapes 0-10 and 33 sit fixed in the boss's frame; 11-32 follow node entries.
struct LB2Follow {
    // An entry for LastBoss2Node. The offset beside it is added along the world axes and does not
    // turn with the body.
    std::int8_t node;
    KwVector offset;
};
// Entry i serves shape i + 11: shape 11 follows node 7, and shape 32, the last, follows node 26.
// The count of 22 has to match that range.
constexpr LB2Follow Follows[22] = {
    {7, {5, -15, -20}},  {8, {0, -12, 0}},     {9, {10, -20, 0}},    {10, {0, -20, -10}}, {11, {0, -5, 0}},
    {12, {13, 2, 5}},    {12, {-10, 20, -30}}, {12, {50, 20, 5}},    {13, {0, -5, 10}},   {14, {0, -5, 10}},
    {15, {0, -5, 0}},    {16, {0, -3, 0}},     {17, {-10, -3, 0}},   {18, {-10, 0, 0}},   {19, {0, 0, 0}},
    {20, {0, -15, 0}},   {21, {0, -10, 0}},    {22, {0, 0, 0}},      {23, {0, 0, 0}},     {25, {0, 0, 0}},
    {26, {25, -50, 0}},  {26, {25, -50, 0}},
};

// For the fixed shapes these centres are in the boss's own frame, and LastBoss2UpdateCollision
// reads them from here every frame as rest positions.
struct LB2Shapes {
    CollisionShape shapes[LB2ShapeCount];
    LB2Shapes() {
        const auto shape = [](std::uint8_t form, KwVector c, float a, float b) {
            return CollisionShape{0, form, 0x71, 0x2D, ColliShapeAbsolute, c, a, b, 0.0f, 0, 0, 0, 0};
        };
        shapes[0] = shape(ColliFormCapsule, {20, 55, -75}, 85, 60);
        for (int i = 1; i <= 8; ++i) {
            // 0.785 is about an eighth of a turn in radians, so eight spheres ring the body at
            // radius 60. Neighbouring centres are some 46 apart and each sphere has radius 40, so
            // they overlap without a gap.
            const float a = static_cast<float>(i) * 0.785f;
            shapes[i] = shape(ColliFormSphere, {std::cos(a) * 60.0f, 20.0f, std::sin(a) * 60.0f}, 40.0f, 0);
        }
        shapes[9] = shape(ColliFormSphere, {0, 155, -170}, 30, 0);
        shapes[10] = shape(ColliFormSphere, {0, -40, 0}, 60, 0);
        // The zero centres do not last: each is replaced by its node's position on every collision
        // update.
        for (int i = 11; i <= 32; ++i) shapes[i] = shape(ColliFormSphere, {0, 0, 0}, 18.0f, 0);
        shapes[33] = shape(ColliFormSphere, {-120, 40, 0}, 45, 0);
    }
};
const LB2Shapes& Shapes() {
    static LB2Shapes table;
    return table;
}

// Applies the same turns in the same order as LastBoss2Display, so a change to one needs the same
// change in the other. At the starting rotation of -16384 about y, the fixed 0x4000 cancels it and
// the frame is unturned.
KwMatrix BossFrame(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(&m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(&m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixY(&m, 0x4000);
    return m;
}

KwVector Transform(const KwMatrix& m, const KwVector& p) {
    KwVector out{};
    kwTransformPoint(&m, &out, &p, 0);
    return out;
}

// The body writes the tracked nodes where a drawn body would: each frame, from
// its pose at the motion frame.
void TrackNodes(Task* boss) {
    const TaskWork* w = boss->work;
    const BossWork* b = BossWorkOf(boss);
    // Without a motion the nodes take the pose of frame 0.
    const float frame = b && b->motion ? b->motion->frame : 0.0f;
    const KwMatrix m = BossFrame(w);
    for (int i = 0; i < LB2TrackedNodes; ++i) BL1BodyPoints[i] = Transform(m, LB2NodeLocal(i, frame));
    LastBoss2BossMatrix = m;
}

void BothInput(bool on) { PlayerControl[0] = PlayerControl[1] = on ? 1 : 0; }

void EndWeapons(LastBoss2Work* e) {
    LB2EndTask(e->projectiles);
    LB2EndTask(e->cannon);
}

// Both tests must pass: the active position within 300 of node 18, compared as squares to spare a
// root, and a draw of 163 or less, since 0.005 times 32768 is 163.84.
void Growl(Task* boss) {
    const KwVector at = *LastBoss2Node(18);
    const KwVector p = LB2ActivePosition();
    const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
    if (dx * dx + dy * dy + dz * dz > 300.0f * 300.0f) return;
    if (static_cast<float>(GameRand()) / 32768.0f >= 0.005f) return;
    const float pos[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(17, pos, boss, 1, 90, 240);
    // The sine of a random angle gives a pitch between -16383 and 16383, landing more often near
    // the ends than in the middle.
    const auto a = static_cast<Angle>(static_cast<std::int32_t>(static_cast<float>(GameRand()) / 32768.0f * 65536.0f));
    SeSetPitch(boss, 17, static_cast<int>(kwGetSine(a) * 16383.0f));
}

// Runs on each intro, hurt and defeat frame, which holds the counter at zero through those modes.
void ClearDrain() {
    if (LastBoss2PlayersManager) LastBoss2PlayersManager->drainCounter = 0;
}

const BossTitleGlyph TitleGlyph = {0, 128, 64, 0, 128, 64, 0};

void ModeIntro(Task* boss, TaskWork* w, LastBoss2Work* e, BossWork* b) {
    // The set-up goes straight on into the second stage within the same frame.
    if (w->subMode == 0) {
        BothInput(false);
        BossLast2CameraMotion(LastBoss2ActivePlayer(), 0.22f);
        SetMotionCtrlRow(b->motion, 0);
        b->gauge = CreateBossPowerGuage(boss, &b->health);
        if (KwTexList* list = LB2TitleTexList()) {
            // Static storage keeps the description's address valid after this function returns.
            static BossTitleDesc title = {};
            title = {&TitleGlyph, 1, 0, 0, nullptr, 0, BossTitleUseScale, 0, list, 320.0f, 240.0f, 2.0f, 0xFFFFFF};
            CreateBossTitle(boss, &title);
        }
        w->subMode = 1;
    }
    if (w->subMode == 1) {
        const float f = b->motion->frame;
        // The motion frame is fractional, so a window is tested; an exact comparison could be
        // stepped over.
        if (f > 77.0f && f < 78.0f) {
            SeRequestTimed(15, boss, 1, 0, 150);
            // The raise goes to the sound just requested.
            SeSetVolume(boss, 15, 120);
        }
        if (b->motion->flags & (kMotionCtrlHeld | kMotionCtrlEnd)) {
            // Control goes back to the active player alone and the other stays switched off. Both
            // get it back if the index is neither 0 nor 1.
            const int active = LastBoss2ActivePlayer();
            if (active == 0 || active == 1) PlayerControl[active] = 1;
            else BothInput(true);
            RequestMotionCtrlChange(b->motion, 1);
            // With -1 here, LastBoss2NextAttack begins at step 0 of the row.
            e->attackStep = -1;
            if (BossTitleTask) BossTitleStartClosing(BossTitleTask, 0.05f);
            MsgerCreate(1, nullptr, nullptr, std::min<int>(static_cast<int>(RestartCount), 3), 0);
            LastBoss2SetMode(boss, LB2Pause);
            SeRequestTimed(3, boss, 1, 0, 150);
            SeSetVolume(boss, 3, 120);
        }
    }
    ClearDrain();
}

// The first frame shows the weak point and sets the timer without counting, so the next mode is
// chosen 60 frames later. Rows without LB2Pause do not come back here by themselves, and the spot
// then stays up until something else moves or hides it.
void ModeWait(Task* boss, TaskWork* w, LastBoss2Work* e) {
    if (w->subMode == 0) {
        w->timer = 60;
        LastBoss2WeakShow(e->weakPoint, LastBoss2ActivePlayer());
        w->subMode = 1;
        return;
    }
    if (w->timer > 0) --w->timer;
    if (w->timer == 0) LastBoss2SetMode(boss, LastBoss2NextAttack(boss));
}

// Creation can fail, so a missing group is passed over. The stage is set to 0 along with the mode
// so that the group starts mode 2 from its beginning.
void Launch(Task* group) {
    if (!group || !group->work) return;
    group->work->timer = 30;
    group->work->mode = 2;
    group->work->subMode = 0;
}

void ModeIkura(Task* boss, TaskWork* w, LastBoss2Work* e) {
    Growl(boss);
    switch (w->subMode) {
    case 0:
        // The subtraction turns the three modes into 0, 1 and 2, which relies on their enum values
        // following one another.
        e->projectiles = LastBoss2IkuraCreate(boss, w->mode - LB2Ikura0);
        w->timer = 60;
        w->subMode = 1;
        break;
    case 1:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            Launch(e->projectiles);
            w->subMode = 2;
        }
        break;
    default:
        if (LastBoss2IkuraDone(e->projectiles)) {
            LB2EndTask(e->projectiles);
            LastBoss2SetMode(boss, LastBoss2NextAttack(boss));
        }
        break;
    }
}

// The two points are passed as pointers into the node array and not as copies, so they follow the
// body as TrackNodes rewrites it.
LastBoss2CannonParams Params(int kind, int pattern, LastBoss2Work* e) {
    return {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(pattern), {LastBoss2Node(5), LastBoss2Node(6)},
            e->weakPoint};
}

void CannonWaitDone(Task* boss, LastBoss2Work* e) {
    if (LastBoss2CannonDone(e->cannon)) {
        LB2EndTask(e->cannon);
        LastBoss2SetMode(boss, LastBoss2NextAttack(boss));
    }
}

// The cannon runs for 60 frames and then 600 more before it is told to stop. The mode is not left
// at that point: the last stage waits until the cannon reports done, then ends it and moves on.
void ModeCannon(Task* boss, TaskWork* w, LastBoss2Work* e) {
    Growl(boss);
    switch (w->subMode) {
    case 0: {
        const LastBoss2CannonParams p = Params(0, 1, e);
        e->cannon = LastBoss2CannonCreate(boss, &p);
        w->timer = 60;
        w->subMode = 1;
        break;
    }
    case 1:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            w->timer = 600;
            w->subMode = 2;
        }
        break;
    case 2:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            LastBoss2CannonStop(e->cannon);
            w->subMode = 3;
        }
        break;
    default: CannonWaitDone(boss, e); break;
    }
}

// LB2Both finishes in order: once the projectiles are done the cannon is stopped, and once that is
// done the next attack is chosen. LB2BothLast has no end of its own. It stays in stage 4 and shows
// the weak point anew every 600 frames until a strike or a change of player takes the boss out of
// it.
void ModeCombined(Task* boss, TaskWork* w, LastBoss2Work* e) {
    Growl(boss);
    switch (w->subMode) {
    case 0: {
        const LastBoss2CannonParams p = Params(1, 2, e);
        e->cannon = LastBoss2CannonCreate(boss, &p);
        e->projectiles = LastBoss2IkuraCreate(boss, 2);
        w->timer = 60;
        w->subMode = 1;
        break;
    }
    case 1:
        if (w->timer > 0) --w->timer;
        if (w->timer != 0) break;
        Launch(e->projectiles);
        if (w->mode == LB2Both) {
            w->subMode = 2;
        } else {
            if (e->projectiles && e->projectiles->work) e->projectiles->work->flags |= 0x100;
            e->reshowTimer = 600;
            w->subMode = 4;
        }
        break;
    case 2:
        if (LastBoss2IkuraDone(e->projectiles)) {
            LB2EndTask(e->projectiles);
            LastBoss2CannonStop(e->cannon);
            w->subMode = 3;
        }
        break;
    case 3: CannonWaitDone(boss, e); break;
    default:
        if (--e->reshowTimer <= 0) {
            e->reshowTimer = 600;
            LastBoss2WeakShow(e->weakPoint, LastBoss2ActivePlayer());
        }
        break;
    }
}

// Velocity is cleared in both records before the move, so that no earlier speed is carried on from
// the start place.
void PlayersToStart() {
    for (int p = 0; p < 2; ++p) {
        if (!PlayerTaskWorks[p]) continue;
        PlayerSetVelocity(p, 0.0f, 0.0f, 0.0f);
        if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->localVelocity = {0.0f, 0.0f, 0.0f};
        LB2PlayerToStart(p);
    }
}

// Entered from LastBoss2CheckHits with the boss locked. It blends into the hurt motion, sends the
// players back once the blend is over, and at the motion's end unlocks the boss and starts the
// player switch. LB2Idle runs nothing in RunMode; the fight goes on when LastBoss2Exec notices the
// new active player and asks for LB2Pause.
void ModeHurt(Task* boss, TaskWork* w, LastBoss2Work* e, BossWork* b) {
    switch (w->subMode) {
    case 0:
        EndWeapons(e);
        RequestMotionCtrlChangeOver(b->motion, 2, 90);
        VibRequest(0, 2, 24, 3);
        w->subMode = 1;
        break;
    case 1:
        // The weak point and the players are left alone until the blend has ended.
        if (b->motion->flags & kMotionCtrlBlending) break;
        BossLast2CameraMotion(LastBoss2ActivePlayer(), 0.25f);
        LastBoss2WeakHide(e->weakPoint);
        VibRequest(0, 4, 24, 3);
        BothInput(false);
        PlayersToStart();
        w->subMode = 2;
        break;
    default: {
        const float f = b->motion->frame;
        if (f > 10.0f && f < 11.0f) {
            SeRequestTimed(16, boss, 1, 0, 180);
            SeSetVolume(boss, 16, 127);
        }
        // Having left row 2 also counts as the end, so the boss does not stay locked if the motion
        // has already moved to another row.
        if ((b->motion->flags & kMotionCtrlEnd) || b->motion->currentRow != 2) {
            // Unlocking has to come before the switch. LastBoss2SetMode refuses while the lock is
            // set, and the pause for the next player would not begin.
            w->flags &= static_cast<std::uint16_t>(~LB2Locked);
            LastBoss2WeakReset(e->weakPoint);
            e->attackStep = -1;
            RequestMotionCtrlChangeOver(b->motion, 1, 60);
            w->mode = LB2Idle;
            w->subMode = 0;
            if (LastBoss2PlayersManager) LastBoss2PlayersManager->turnOver = 1;
            LastBoss2PlayersSwitch();
        }
        break;
    }
    }
    ClearDrain();
}

void ModeDefeat(Task* boss, TaskWork* w, LastBoss2Work* e, BossWork* b) {
    if (w->subMode == 0) {
        EndWeapons(e);
        SetMotionCtrlRow(b->motion, 3);
        BossLast2CameraMotion(LastBoss2ActivePlayer(), 0.22f);
        LastBoss2WeakHide(e->weakPoint);
        // The lock is not needed in this mode: LastBoss2SetMode and LastBoss2IsLocked both treat
        // LB2Defeat itself as locked.
        w->flags &= static_cast<std::uint16_t>(~LB2Locked);
        BothInput(false);
        w->subMode = 1;
    } else if (w->subMode == 1) {
        const float f = b->motion->frame;
        // The motion frame sets how long the effects go on, but their rhythm comes from the global
        // frame counter: a sound every 45 frames, a node burst every 30 and a flash every 10.
        if (f < 100.0f && GameFrameCount % 45 == 0) {
            SeRequest(1, nullptr, 0, 0);
            // The raise goes to the sound just requested.
            SeSetVolume(nullptr, 1, 127);
        }
        if (f > 25.0f && f < 26.0f) LB2Sound(boss, 16, 180, 127);
        if (f > 40.0f && f < 41.0f) {
            // The address one byte into the task serves as a second key for the sound calls, so
            // the pitch below goes to this request and not to the one keyed to the boss. It must
            // not be read through.
            const void* second = reinterpret_cast<const char*>(boss) + 1;
            LB2Sound(second, 16, 180, 127);
            SeSetPitch(second, 16, 16383);
        }
        if (f > 80.0f && f < 81.0f) LB2Sound(boss, 18, 240, 127);
        if (f < 120.0f) {
            if (GameFrameCount % 30 == 0) LastBoss2DefeatBlast(boss);
            if (GameFrameCount % 10 == 0) {
                VibRequest(0, 1, 10, 3);
                LastBoss2DefeatFlash();
            }
        }
        if (b->motion->flags & (kMotionCtrlEnd | kMotionCtrlHeld)) {
            CameraReleaseMode(0, CameraTopLevel(0));
            StageClear(LastBoss2ActivePlayer());
            // Stage 2 does nothing more than clear the counter, so StageClear is called once.
            w->subMode = 2;
        }
    }
    ClearDrain();
}

void RunMode(Task* boss, TaskWork* w, LastBoss2Work* e, BossWork* b) {
    switch (w->mode) {
    case LB2Intro: ModeIntro(boss, w, e, b); break;
    case LB2Pause: ModeWait(boss, w, e); break;
    case LB2Hurt: ModeHurt(boss, w, e, b); break;
    case LB2Ikura0: case LB2Ikura1: case LB2Ikura2: ModeIkura(boss, w, e); break;
    case LB2Cannon0: case LB2Cannon1: case LB2Cannon2: ModeCannon(boss, w, e); break;
    case LB2Both: case LB2BothLast: ModeCombined(boss, w, e); break;
    case LB2Defeat: ModeDefeat(boss, w, e, b); break;
    default: break;
    }
}

} // namespace

// The clamp turns a wrong entry into a real node, so -1 gives node 0. The pointer refers to the
// live array, and what it shows changes with the next TrackNodes.
const KwVector* LastBoss2Node(int entry) {
    return &BL1BodyPoints[std::clamp(entry, 0, LB2TrackedNodes - 1)];
}

LastBoss2Work* LastBoss2WorkOf(Task* boss) {
    BossWork* b = BossWorkOf(boss);
    return b ? static_cast<LastBoss2Work*>(b->extra) : nullptr;
}

// Health is cut to a whole number and held between 1 and 6: 5.5 uses the row for 5, and 0.4 the
// row for 1. A value that is not finite is caught first, since converting it to int is undefined,
// and counts as 6.
const std::int8_t* LastBoss2AttackRow(float health) {
    int h = std::isfinite(health) ? static_cast<int>(health) : 6;
    h = std::clamp(h, 1, 6);
    return AttackRows[h - 1];
}

// Steps along the row and wraps at -1. At health 5 the order is LB2Cannon0, LB2Ikura1, LB2Pause,
// then LB2Cannon0 again, because step 3 reads -1 and becomes 0. The range is tested before the row
// is read.
int LastBoss2NextAttack(Task* boss) {
    LastBoss2Work* e = LastBoss2WorkOf(boss);
    BossWork* b = BossWorkOf(boss);
    if (!e || !b) return LB2Pause;
    const std::int8_t* row = LastBoss2AttackRow(b->health);
    int step = e->attackStep + 1;
    if (step < 0 || step >= 4 || row[step] < 0) step = 0;
    e->attackStep = static_cast<std::int8_t>(step);
    return row[step];
}

// The lock is read from the registered boss, whichever task is passed in. A refused call changes
// nothing and reports nothing, so a caller cannot assume the mode was entered. Stage 0 makes the
// new mode run its set-up.
void LastBoss2SetMode(Task* task, int mode) {
    Task* boss = LastBoss2BossTask;
    if (!task || !boss || !boss->work || boss->work->mode == LB2Defeat || (boss->work->flags & LB2Locked)) return;
    if (!task->work) return;
    task->work->mode = static_cast<std::uint8_t>(mode);
    task->work->subMode = 0;
}

// Gives 0xFF without a boss, 1 when locked or defeated and 0 when free. Compare against the exact
// value, since 0xFF is also non-zero.
std::uint8_t LastBoss2IsLocked() {
    const Task* boss = LastBoss2BossTask;
    if (!boss || !boss->work) return 0xFF;
    if (boss->work->mode == LB2Defeat) return 1;
    return (boss->work->flags & LB2Locked) ? 1 : 0;
}

// Holds the attack program for 180 frames: LastBoss2Exec skips RunMode, so the mode's timers stand
// still while motion, nodes and collision go on. Another call before the end sets the count back
// to 180.
std::uint8_t LastBoss2StartRepelPause() {
    LastBoss2Work* e = LastBoss2WorkOf(LastBoss2BossTask);
    if (!e || LastBoss2IsLocked() != 0) return 0xFF;
    e->repelTimer = 180;
    e->repelPause = 1;
    return 0;
}

void LastBoss2EndRepelPause() {
    if (LastBoss2Work* e = LastBoss2WorkOf(LastBoss2BossTask)) {
        e->repelTimer = 0;
        e->repelPause = 0;
    }
}

std::uint8_t LastBoss2GetRepelPause() {
    const LastBoss2Work* e = LastBoss2WorkOf(LastBoss2BossTask);
    return e ? static_cast<std::uint8_t>(e->repelPause) : 0xFF;
}

// The result lies d past a, seen from b. With a at (30, 0, 0), b at the origin and d 10, l is 30
// and k is 40/30, which gives (40, 0, 0). Equal points have no direction, so b is returned and a
// division by zero is avoided.
KwVector PointBeyondAlongLine(const KwVector& a, const KwVector& b, float d) {
    const KwVector v = {a.x - b.x, a.y - b.y, a.z - b.z};
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l <= 0.0f) return b;
    const float k = (l + d) / l;
    return {b.x + v.x * k, b.y + v.y * k, b.z + v.z * k};
}

Task* LastBoss2Create() {
    Task* task = TaskCreateWithWork(2, "LastBoss2Exec", LastBoss2Exec, TaskWithWork);
    if (!task) return nullptr;
    BossWork* b = task->work ? BossWorkAlloc(task, 0) : nullptr;
    auto* e = b ? static_cast<LastBoss2Work*>(BossWorkAllocExtra(b, sizeof(LastBoss2Work))) : nullptr;
    auto* second = static_cast<VelocityWork*>(MemCalloc(1, sizeof(VelocityWork), LB2BossSource, 480));
    // The second record is not attached to the task yet, so it has to be freed separately on
    // failure.
    if (!e || !second) {
        if (second) MemFree(second, LB2BossSource, 482);
        TaskFree(task);
        return nullptr;
    }
    task->velocityWork = second;
    task->display = LastBoss2Display;
    task->destructor = LastBoss2Destructor;
    TaskWork* w = task->work;
    w->position = {0.0f, 0.0f, 0.0f};
    w->scale = {1.0f, 1.0f, 1.0f};
    w->rotation[1] = -16384;
    w->mode = LB2Intro;
    // A strike takes 1.0, so the sixth one defeats the boss.
    b->health = 6.0f;
    e->attackStep = -1;
    if (ColliInit(task, Shapes().shapes, LB2ShapeCount, 3) && w->collision) {
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
        ColliSetRadius(task, 400.0f);
    }
    InitMotionCtrl(b->motion, Motions().rows, 4);
    LastBoss2BossTask = task;
    LastBoss2BarrelCreate(task);
    b->lookPoint = {w->position.x, w->position.y, w->position.z};
    BL1ModeWord = 0;
    // Starting from the current player keeps the first LastBoss2Exec from seeing a change of
    // player.
    e->seenPlayer = static_cast<std::uint8_t>(LastBoss2ActivePlayer());
    // Must come after InitMotionCtrl, because the motion's frame is read, and before
    // LastBoss2WeakCreate, which places the weak point on these nodes.
    TrackNodes(task);
    BossLast2CameraPoint(e->seenPlayer);
    e->weakPoint = LastBoss2WeakCreate(task, e->seenPlayer);
    return task;
}

void LastBoss2Destructor(Task* task) {
    if (task->velocityWork) MemFree(task->velocityWork, LB2BossSource, 520);
    // The slot is cleared with the record so nothing reads the freed area.
    task->velocityWork = nullptr;
    BossLast2CameraRelease();
    BossWorkFree(task);
    // The pointer is cleared only while it still names this task, so a boss created since then
    // stays registered.
    if (LastBoss2BossTask == task) LastBoss2BossTask = nullptr;
}

// The weak point comes first and returns, so a strike and a body touch are not both handled in one
// frame.
void LastBoss2CheckHits(Task* boss) {
    TaskWork* w = boss->work;
    LastBoss2Work* e = LastBoss2WorkOf(boss);
    BossWork* b = BossWorkOf(boss);
    if (!w || !e || !b) return;
    Task* weak = e->weakPoint;
    if (weak && weak->work && (weak->work->flags & LB2WeakStruck) && w->mode != LB2Hurt) {
        // The strike is counted once: the weak point keeps its flag until it is
        // shown again, so the boss takes it off here.
        weak->work->flags &= static_cast<std::uint16_t>(~LB2WeakStruck);
        b->health -= 1.0f;
        if (w->mode != LB2Defeat && !(w->flags & LB2Locked)) {
            // The mode is written directly and the lock is set after it, so a later
            // LastBoss2SetMode cannot replace the hurt before it has run its course. Health
            // falling from 1 to 0 selects LB2Defeat.
            w->mode = b->health > 0.0f ? LB2Hurt : LB2Defeat;
            w->subMode = 0;
        }
        w->flags |= LB2Locked;
        return;
    }
    CollisionHit* hit = ColliFindPlayerHit(boss);
    if (!hit || !w->collision || hit->myShape < 0 || hit->myShape >= w->collision->shapeCount) return;
    const KwVector c = w->collision->shapes[hit->myShape].centre;
    const KwVector a = LB2ActivePosition();
    // The point lies 10 beyond the active position as seen from the touched shape's centre, so v
    // points away from the shape.
    const KwVector p = PointBeyondAlongLine(a, c, 10.0f);
    const KwVector v = {p.x - c.x, p.y - c.y, p.z - c.z};
    if (LastBoss1ContactTest(hit, boss) == 1) {
        BossLast2PushPlayer(nullptr, 5.0f);
        LastBoss2StartRepelPause();
    } else {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Scales v to length 10: a length of 50 is multiplied by 0.2. A zero length gives 0 and
        // avoids the division.
        const float k = l > 0.0f ? 10.0f / l : 0.0f;
        PlayerSetVelocity(LastBoss2ActivePlayer(), v.x * k, v.y * k, v.z * k);
        VibRequest(0, 0, 5, 1);
    }
    BL1DefendCtlCreate(&p, &v);
    LB2Sound(boss, 9, 30, 30);
}

void LastBoss2UpdateCollision(Task* boss) {
    TaskWork* w = boss->work;
    if (!w || !w->collision) return;
    CollisionShape* s = w->collision->shapes;
    const int n = std::min<int>(w->collision->shapeCount, LB2ShapeCount);
    for (int i = 0; i < n; ++i) {
        if (i >= 11 && i <= 32) {
            const LB2Follow& f = Follows[i - 11];
            const KwVector* at = LastBoss2Node(f.node);
            s[i].centre = {at->x + f.offset.x, at->y + f.offset.y, at->z + f.offset.z};
        } else {
            // The source is the constant table because s[i].centre already holds last frame's
            // world position; transforming that would apply the boss's frame again on each update.
            s[i].centre = Transform(LastBoss2BossMatrix, Shapes().shapes[i].centre);
        }
    }
    ColliRegister(boss);
}

void LastBoss2Exec(Task* task) {
    TaskWork* w = task->work;
    LastBoss2Work* e = LastBoss2WorkOf(task);
    BossWork* b = BossWorkOf(task);
    if (!w || !e || !b) return;
    // Written before the early returns, so it is kept up on frozen frames too. A mode change made
    // further down shows here one frame later.
    e->modeMirror = w->mode;
    if (LB2Frozen()) return;
    if (ClockStopped) {
        UpdateMotionCtrl(b->motion);
        return;
    }
    const auto active = static_cast<std::uint8_t>(LastBoss2ActivePlayer());
    // During a handover no mode runs and no shapes are registered. seenPlayer is not updated, so
    // the first frame afterwards still sees the change and does the restart below.
    if (LastBoss2HandingOver()) {
        if (active != e->seenPlayer) EndWeapons(e);
        UpdateMotionCtrl(b->motion);
        TrackNodes(task);
        return;
    }
    // The restart for a new player: a running repel pause is dropped, the attack row begins anew
    // and LB2Pause shows them the weak point.
    if (active != e->seenPlayer) {
        LastBoss2EndRepelPause();
        if (CameraBossPointWork[0]) CameraBossPointWork[0]->record.trackPlayer = active;
        e->attackStep = -1;
        LastBoss2SetMode(task, LB2Pause);
    }
    if (e->repelPause == 1) {
        if (--e->repelTimer <= 0) LastBoss2EndRepelPause();
    } else {
        RunMode(task, w, e, b);
        // A mode step may have marked the task for removal, in which case the rest of the frame is
        // skipped.
        if (TaskIsDying(task)) return;
    }
    UpdateMotionCtrl(b->motion);
    TrackNodes(task);
    if (e->weakPoint) {
        BossLast2MirrorZ(LastBoss2WeakPosition(e->weakPoint), &b->lookPoint, active == 1);
        if (w->flags & LB2CameraAdjustRequest) {
            BossLast2CameraAdjust();
            // Taken off after use, so one request adjusts the camera once.
            w->flags &= static_cast<std::uint16_t>(~LB2CameraAdjustRequest);
        }
    }
    // Hits are checked before the shapes move, so the centres read there are still those last
    // registered.
    LastBoss2CheckHits(task);
    LastBoss2UpdateCollision(task);
    e->seenPlayer = active;
}

void LastBoss2Display(Task* task) {
    const TaskWork* w = task->work;
    // A failed push returns before anything is changed, which keeps the pushes and pops paired.
    if (!w || !kwPushMatrixStack()) return;
    // The draw flags are global, so the old value is kept and put back after the tree is drawn.
    const std::uint32_t flags = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    // The same fixed quarter turn as in BossFrame. The scale after it is for drawing alone;
    // BossFrame has none, so changing it moves no node or shape.
    kwRotateMatrixY(m, 16384);
    // The program's body is a small box creature: drawn at the fight's scale.
    kwScaleCurrentMatrix(w->scale.x * 4.0f, w->scale.y * 4.0f, w->scale.z * 4.0f);
    kwSetTextureList(LB2ModelTexList() ? LB2ModelTexList() : BL1BossTexList());
    kwResetChunkDrawState();
    kwWalkObjectTree(LB2BossTree(), kwDrawChunkModel);
    kwDrawControlFlags = flags;
    kwPopMatrixStack();
}
