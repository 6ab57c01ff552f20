// The turn-taking of the second last boss's fight: one transformed character
// fights at a time on a draining ring count; a counted hit or a retreat past
// the middle hands the fight to the other through a short fade, and running
// out of rings loses it. Controller 1 steers whichever is active.
#include "src/BossLast2/BossLast2Internal.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/Text/MsgerText.h"

#include <algorithm>
#include <cmath>

// One manager task steps a small state machine once per call: play, fade out, camera, wait, then
// play again, with rings-out as a separate end. LastBoss2PlayersSwitch starts a hand-over by
// setting the state and taking both players' control; the executor swaps the active player only
// once the screen has faded. Ring counts, control flags and stick inputs are game globals, while
// the turn itself lives in the task's work block, which the pointer below makes available to the
// free functions. That pointer must be cleared before the block is freed.
LastBoss2PlayersWork* LastBoss2PlayersManager = nullptr;

namespace {

constexpr const char* PlayersSource = "BossLast2\\bl2_players";
constexpr float ArenaRadius = 1500.0f;

LastBoss2PlayersWork* WorkOf(Task* task) { return task ? reinterpret_cast<LastBoss2PlayersWork*>(task->auxWork) : nullptr; }

void Destroy(Task* task) {
    LastBoss2PlayersWork* w = WorkOf(task);
    if (!w) return;
    // The pointer goes first, so LastBoss2ActivePlayer and LastBoss2HandingOver fall back to their
    // defaults instead of reading freed memory.
    if (LastBoss2PlayersManager == w) LastBoss2PlayersManager = nullptr;
    MemFree(w, PlayersSource, 40);
    task->auxWork = nullptr;
}

void Reset(LastBoss2PlayersWork* w) {
    *w = {};
    w->ringPool = 50;
}

// A line that finds the floor taken is dropped, not queued. One that is spoken also holds Hints
// back for 20 frames.
void Voice(LastBoss2PlayersWork* w, int voice) {
    if (LastBoss2VoiceClear() != 0) return;
    VoiceRequest(3, voice);
    w->voicePause = 20;
}

bool Missed() {
    for (int p = 0; p < 2; ++p)
        if (PlayerCharacterWorks[p] && (PlayerCharacterWorks[p]->powerFlags & PlayerPowerDead)) return true;
    return false;
}

// Player 2 follows controller 1: its pad record and its input bytes. The
// game's own record of controller 1 stays empty while player 1 is out of
// control, so the port's record is read.
void FeedPlayer2() {
    const PadState* port = PadPortRecord[0];
    if (!port) return;
    PadStates[1] = *port;
    const PadState& pad = PadStates[1];
    int x = pad.stickX, y = pad.stickY;
    std::uint32_t angle = 0;
    float strength = 0.0f;
    // The dead zone is taken off each axis, so movement starts from zero at its edge: x = 50
    // becomes 36, and y = 10 beside it becomes 0.
    if (!(x >= -14 && x <= 14 && y >= -14 && y <= 14)) {
        x = x > 14 ? x - 14 : (x < -14 ? x + 14 : 0);
        y = y > 14 ? y - 14 : (y < -14 ? y + 14 : 0);
        // The factor is 65536 / 2 pi, which makes a full turn 0x10000. The sum is signed because
        // subtracting the camera's yaw can go below zero; the mask then wraps it, so -16384
        // becomes 0xC000.
        std::int64_t raw = static_cast<std::int64_t>(std::atan2(static_cast<double>(y), static_cast<double>(x)) *
                                                     10430.38043493439);
        std::uint32_t yaw = 0;
        if (CameraRelativeYaw(0, &yaw)) raw -= yaw;
        angle = static_cast<std::uint32_t>(raw) & 0xFFFFu;
        const double sq = static_cast<double>(x) * x + static_cast<double>(y) * y;
        // A cubic response: 50 units past the dead zone gives 50^3 / 125000 = 1, while 25 units
        // gives only 0.125. Anything longer is capped at 1.
        strength = static_cast<float>(std::min(1.0, std::sqrt(sq) * sq / 125000.0));
    }
    const float before = StickStrength[1];
    RawStickAngle[1] = StickAngle[1] = angle;
    RawStickStrength[1] = StickStrength[1] = strength;
    // Counts only the frame on which the strength crosses 0.5, which is why the old value is read
    // before it is overwritten.
    StickPushed[1] = strength >= 0.5f && before < 0.5f ? 1 : 0;
    JumpHeld[1] = (pad.held & PadA) ? 1 : 0;
    JumpPressed[1] = (pad.pressed & PadA) ? 1 : 0;
    JumpReleased[1] = (pad.released & PadA) ? 1 : 0;
    constexpr std::uint32_t action = PadB | PadX;
    ActionHeld[1] = (pad.held & action) ? 1 : 0;
    // B and X act as one button: pressing X while B was already down last frame is no new press.
    ActionPressed[1] = ((pad.pressed & action) && !(pad.previous & action)) ? 1 : 0;
    ActionReleased[1] = (pad.released & action) ? 1 : 0;
}

// The local velocity has to be cleared as well, because the flight code steers from it on the next
// frame and would carry the old speed on.
void StopAt(int p) {
    if (!PlayerTaskWorks[p]) return;
    PlayerSetVelocity(p, 0.0f, 0.0f, 0.0f);
    if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->localVelocity = {0.0f, 0.0f, 0.0f};
    LB2PlayerToStart(p);
}

void SetAction(int p, int action, int motion) {
    if (TaskWork* w = PlayerTaskWorks[p]) w->mode = static_cast<std::uint8_t>(action);
    if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->motion.requestedRow = static_cast<std::uint16_t>(motion);
}

// The hand-over camera `which` of the incoming player, played round it and
// turned with its facing; it holds its last frame until the manager ends it.
void HandOverCamera(int p, int which, float speed) {
    const TaskWork* w = PlayerTaskWorks[p];
    if (!w) return;
    const int top = CameraTopLevel(0);
    if (top > 13) CameraReleaseMode(0, top);
    // Half a turn less the facing is the same conversion SuperTavikDisplayEffects uses to turn the
    // flame with the body.
    PlayerEventCameraStart(0, speed, 0x8000 - w->rotation[1], SuperTavikHandOverCamera(p, which),
                           {w->position.x, w->position.y, w->position.z}, 0x51);
}

// These are the motion rows LastBoss2PlayersSwitch requests after a counted hit; Play accepts no
// retreat while either runs.
bool Taunting(int p) {
    const CharacterWork* cw = PlayerCharacterWorks[p];
    return cw && cw->motion.currentRow == (p == 0 ? 109 : 116);
}

void Hints(LastBoss2PlayersWork* w) {
    if (StageCleared || Missed()) return;
    if (GameFrameCount % 4 != 0 || w->voicePause > 0) return;
    static constexpr std::uint32_t At[10] = {1800, 3600, 5400, 7200, 9000, 10800, 12600, 14400, 16200, 17400};
    static constexpr int Message[10] = {4, 14, 6, 8, 10, 12, 16, 18, 20, 22};
    if (w->hintStep < 0 || w->hintStep >= 10 || GameFrameCount < At[w->hintStep]) return;
    if (LastBoss2VoiceClear() != 0) return;  // tried again on a later frame
    // Messages come in pairs, the even number for player 0 and the next for player 1: step 2, due
    // at frame 5400, shows 6 or 7. The step advances only after a message is made, so a blocked
    // hint is late but not lost.
    MsgerCreate(0, nullptr, nullptr, Message[w->hintStep] + w->active, 0);
    ++w->hintStep;
}

void Play(LastBoss2PlayersWork* w) {
    if (StageCleared || Missed()) return;
    const int a = w->active & 1;
    // The count must pass 60, so a ring goes every 61 frames of play. The counter stands still
    // during a hand-over and carries on afterwards.
    if (++w->drainCounter > 60) {
        w->drainCounter = 0;
        LastBoss2Drain(w, GameFrameCount);
        if (Rings[a] == 15) Voice(w, a == 0 ? 2153 : 2151);
        if (Rings[a] == 4) Voice(w, a == 0 ? 2154 : 2152);
    }
    // Tested on every frame of play, not just after a drain, so rings lost in another way end the
    // fight too.
    if (Rings[a] <= 0) {
        PlayerKill(a);
        w->state = LB2RingsOut;
        PlayerControl[0] = PlayerControl[1] = 0;
        CameraPushMode(0, 11);
        return;
    }
    const Task* weak = nullptr;
    if (const LastBoss2Work* e = LastBoss2WorkOf(LastBoss2BossTask)) weak = e->weakPoint;
    const bool struck = weak && weak->work && (weak->work->flags & LB2WeakStruck);
    // A retreat must not switch while turnOver is set, since the switch would then count it as a
    // hit and refill the pool.
    if (!struck && !w->turnOver && !Taunting(0) && !Taunting(1)) {
        const TaskWork* p = PlayerTaskWorks[a];
        if (p && ((a == 0 && p->position.z < -50.0f) || (a == 1 && p->position.z > 50.0f))) {
            LastBoss2PlayersSwitch();
            return;
        }
    }
    // The end of the wait gives control to both players; this takes it back from the idle one on
    // the next frame of play.
    if (PlayerControl[0] && PlayerControl[1]) PlayerControl[1 - a] = 0;
}

} // namespace

// Null also means that a manager already exists. Both character loads call this, and the second
// call changes nothing.
Task* LastBoss2PlayersCreate() {
    if (LastBoss2PlayersManager) return nullptr;
    Task* task = TaskCreateWithWork(1, "LastBoss2GamePlayersManagerExecutor", LastBoss2GamePlayersManagerExecutor, 0);
    if (!task) return nullptr;
    auto* w = static_cast<LastBoss2PlayersWork*>(MemCalloc(1, sizeof(LastBoss2PlayersWork), PlayersSource, 150));
    if (!w) {
        // With no work block the task is left to free itself on its first run.
        task->exec = TaskFree;
        return task;
    }
    Reset(w);
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    task->destructor = Destroy;
    LastBoss2PlayersManager = w;
    return task;
}

int LastBoss2ActivePlayer() { return LastBoss2PlayersManager ? (LastBoss2PlayersManager->active & 1) : 0; }

bool LastBoss2HandingOver() {
    const LastBoss2PlayersWork* w = LastBoss2PlayersManager;
    // Relies on the fade, camera and wait states being consecutive in the enum.
    return w && w->state >= LB2FadeOut && w->state <= LB2Wait;
}

// What the active player loses the other gains, up to the pool: with 50 in the pool, 30 rings
// become 29 and the partner gets 21. After a retreat the partner therefore starts with what was
// drained. From frame 18000 everything is zero, and Play ends the fight in the same call.
void LastBoss2Drain(LastBoss2PlayersWork* w, std::uint32_t frame) {
    const int a = w->active & 1;
    if (frame >= 18000) {
        Rings[0] = Rings[1] = 0;
        w->ringPool = 0;
        return;
    }
    Rings[a] = static_cast<std::int16_t>(std::max(0, Rings[a] - 1));
    Rings[1 - a] = static_cast<std::int16_t>(std::max(0, w->ringPool - Rings[a]));
}

void LastBoss2PlayersSwitch() {
    LastBoss2PlayersWork* w = LastBoss2PlayersManager;
    if (!w) return;
    const int a = w->active & 1;
    w->stateTimer = 0;
    w->state = LB2FadeOut;
    PlayerControl[0] = PlayerControl[1] = 0;
    if (!StageCleared && !Missed()) {
        const int voice = w->turns[a] == 0 ? (a == 0 ? 2155 : 2158) : w->turnOver ? (a == 0 ? 2157 : 2160)
                                                                                 : (a == 0 ? 2156 : 2159);
        Voice(w, voice);
    }
    if (w->turnOver) {
        ++w->hits;
        // The hit is counted first, so hits one to three refill 50 rings and later ones 40.
        w->ringPool = w->hits <= 3 ? 50 : 40;
        if (GameFrameCount >= 18000) w->ringPool = 0;
        Rings[1 - a] = w->ringPool;
        Rings[a] = 0;
        if (CharacterWork* cw = PlayerCharacterWorks[a])
            cw->motion.requestedRow = static_cast<std::uint16_t>(a == 0 ? 109 : 116);
    }
    // Cleared only now, because both the choice of voice and the refill above depend on it.
    w->turnOver = 0;
    if (w->turns[a] < 126) ++w->turns[a];
}

void LastBoss2GamePlayersManagerExecutor(Task* task) {
    LastBoss2PlayersWork* w = WorkOf(task);
    if (!w) return;
    if (GameState == 7) Reset(w);
    if (PlayerControl[1] == 1) FeedPlayer2();
    if (GameFrameCount == 14400) SeRequest(14, nullptr, 0, 0);
    if (w->voicePause > 0) --w->voicePause;
    // Read once, before the states run: after the swap in LB2FadeOut it still names the outgoing
    // player, whereas in LB2Camera, a call later, it names the incoming one and 1 - a the
    // outgoing.
    const int a = w->active & 1;
    if (!w->started) {
        // The first player starts its turn with the pool, as every later one does.
        w->started = 1;
        Rings[a] = w->ringPool;
        Rings[1 - a] = 0;
    }
    switch (w->state) {
    case LB2Play: Play(w); break;
    case LB2FadeOut:
        // The order of the test matters: the fade does not begin to step until the timer has
        // reached 120.
        if (w->stateTimer >= 120 && FadeToColorStep(0xFF, 0, 0, 0)) {
            w->state = LB2Camera;
            w->stateTimer = 0;
            w->active = static_cast<std::int8_t>(1 - a);
            StopAt(0);
            StopAt(1);
            SetAction(a, 66, 107);
            HandOverCamera(w->active, 0, 1.0f);
        }
        break;
    case LB2Camera:
        if (FadeToColorStep(0, 0, 0, 0)) {
            w->state = LB2Wait;
            w->stateTimer = 0;
            SetAction(1 - a, 66, 100);
            const int n = w->active;
            CameraEndMotion(0);
            HandOverCamera(n, 1, 0.5f);
            const int turns = w->turns[n];
            // turns counts finished turns. Player 0 opens the fight and so returns with at least
            // 1, while player 1 first arrives with 0; hence the different limits.
            Voice(w, n == 0 ? (turns < 2 ? 2161 : 2162) : (turns == 0 ? 2163 : 2164));
        }
        break;
    case LB2Wait:
        // The 90-frame swing camera at speed 0.5 takes these same 180 frames.
        if (w->stateTimer >= 180) {
            w->state = LB2Play;
            w->stateTimer = 0;
            PlayerControl[0] = PlayerControl[1] = 1;
            CameraEndMotion(0);
        }
        break;
    default:
        break;
    }
    if (w->state != LB2RingsOut) LastBoss2PlayersClamp();
    Hints(w);
    ++w->stateTimer;
}

void LastBoss2PlayersClamp() {
    for (int p = 0; p < 2; ++p) {
        const TaskWork* w = PlayerTaskWorks[p];
        if (!w) continue;
        float x = w->position.x, y = w->position.y, z = w->position.z;
        const float h = std::sqrt(x * x + z * z);
        if (h > ArenaRadius) {
            // Pulled to 1499, just inside the limit, so rounding cannot trigger it again at once:
            // z = 2000 with x = 0 becomes 1499. The divisor is above 1500 here, never zero.
            x = x / h * (ArenaRadius - 1.0f);
            z = z / h * (ArenaRadius - 1.0f);
        }
        x = std::min(x, 250.0f);
        y = std::clamp(y, -500.0f, 300.0f);
        if (x != w->position.x || y != w->position.y || z != w->position.z) PlayerSetPosition(p, x, y, z);
    }
}

void LastBoss2StarReference(KwVector* out, int screen) {
    if (!out) return;
    const CameraView* v = screen >= 0 && screen < CameraBlockCount ? CameraViews[screen] : nullptr;
    *out = v ? KwVector{v->pos.x, v->pos.y, v->pos.z - 500.0f} : KwVector{0.0f, 0.0f, -500.0f};
}

// Returns 0 when the floor is free and -1 when it is taken. Asking has an effect: the fight's own
// lines are stopped even if the answer is -1.
int LastBoss2VoiceClear() {
    // One voice at a time: the fight's own lines (kind 3) give way, a line of
    // another kind keeps the floor. A channel plays while its stream has
    // neither ended (5) nor stopped (0).
    if (!MusicWork) return 0;
    int result = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const VoiceChannel& v = MusicWork->voices[ch];
        const bool playing = v.lastStatus != -1 && v.lastStatus != 0 && v.lastStatus != 5;
        if (!playing) continue;
        if (v.priority == 3) VoiceStop(ch);
        else result = -1;
    }
    return result;
}
