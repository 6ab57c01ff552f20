// The rival-battle control frame: what the four stage controls (and the duel of
// stage 42) share of steering player 2 and staging the opening.
#include "src/boss/RivalControl.h"

#include "src/Camera/Camera.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <cmath>

namespace {
// 65,536 / (2 x pi), so a quarter turn of pi/2 radians comes out as about 0x4000.
constexpr float AngleUnitsPerRadian = 10430.378f;
}

float RivalRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The product is cut toward zero, so b itself is never added: a = 30 and b = 60 give 30 to 89.
std::int16_t RivalRandomLength(int a, int b) {
    return static_cast<std::int16_t>(a + static_cast<int>(RivalRandom() * static_cast<float>(b)));
}

// atan2 is 0 along +z, so a target there gives 0x4000 and one along +x about 0. The result is not
// wrapped and can be negative; two players on one spot give 0x4000.
std::int32_t RivalAngleToward(const TaskWork* from, const TaskWork* to) {
    const float dx = to->position.x - from->position.x;
    const float dz = to->position.z - from->position.z;
    return 0x4000 - static_cast<std::int32_t>(std::atan2(dx, dz) * AngleUnitsPerRadian);
}

float RivalGroundDistance(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x;
    const float dz = a->position.z - b->position.z;
    return std::sqrt(dx * dx + dz * dz);
}

float RivalDistance(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x;
    const float dy = a->position.y - b->position.y;
    const float dz = a->position.z - b->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Index 1 is player 2. The mask wraps unreduced headings into one turn: -0x1000 becomes 0xF000.
void RivalStick(std::int32_t angle, float strength) {
    StickAngle[1] = static_cast<std::uint32_t>(angle) & 0xFFFFu;
    StickStrength[1] = strength;
}
// A fresh press also counts as held, as on a pad; later updates keep it down with RivalHoldJump
// alone, which makes no new press.
void RivalPressJump() { JumpPressed[1] = JumpHeld[1] = 1; }
void RivalHoldJump() { JumpHeld[1] = 1; }
void RivalPressAction() { ActionPressed[1] = ActionHeld[1] = 1; }
void RivalHoldAction() { ActionHeld[1] = 1; }

bool RivalControlIdle() { return MiniEventRunning == 1 || (GameFreeze & 2) != 0 || StageCleared == 1; }

bool RivalPlayerDead(int player) {
    const CharacterWork* cw = PlayerCharacterWorks[player];
    return cw && (cw->powerFlags & PlayerPowerDead) != 0;
}

bool RivalStanding(const TaskWork* w) { return (w->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) != 0; }

bool RivalClockRestarted() { return ClockFrameCount == 0; }

void RivalOpeningLock() {
    PlayerControl[0] = PlayerControl[1] = 0;
    PauseForbidden = 1;
}

void RivalOpeningRelease() {
    PlayerControl[0] = 1;
    PauseForbidden = 0;
}

// The hint stops rising at the third retry, so results stay within -1 to 5; two retries with the
// second character give 1 + 3 = 4.
int RivalHintNumber(int retries, bool secondCharacter) {
    if (retries <= 0) return -1;
    const int hint = retries >= 3 ? 2 : retries - 1;
    return hint + (secondCharacter ? 3 : 0);
}

// The flag is set before the retry count is looked at, so a first attempt uses up its turn without
// a robot. The caller has to zero it for the next opening.
void RivalHintRobot(std::uint8_t* hinted, const float from[3], bool secondCharacter) {
    if (*hinted) return;
    *hinted = 1;
    const int hint = RivalHintNumber(RestartCount, secondCharacter);
    if (hint >= 0) MsgerCreate(2, nullptr, from, hint, 0);
}

// Any child is taken for the gauge, so another child task under the control would keep the gauge
// from being made. A failed creation is tried again on the next call.
void RivalGaugeKeep(Task* control, const float* watched, float health) {
    if (health > 0.0f && !control->child) CreateBossPowerGuage(control, watched);
}

void RivalGaugeFree(Task* control) {
    // The control's only children are its gauges; the card is a top-level task.
    while (control->child) TaskFree(control->child);
}

void RivalIntroCameraPop() {
    const CameraBlock& block = CameraBlocks[0];
    // top indexes modes below, so values outside 0 to 15 are turned away first.
    if (!CameraTask || block.top < 0 || block.top >= 16) return;
    if (block.modes[block.top].mode == CamBossInit) CameraPopMode(0);
}

void RivalVoicesStop() {
    for (int channel = 0; channel < 2; ++channel) {
        const VoiceChannel* c = MusicWork ? &MusicWork->voices[channel] : nullptr;
        // With no MusicWork, or no line requested on the channel, the stop still goes out.
        if (!(c && c->requested >= 0 && c->priority <= 2)) VoiceStop(channel);
    }
}

std::int32_t RivalAngleTowardPoint(const TaskWork* from, float x, float z) {
    return 0x4000 - static_cast<std::int32_t>(std::atan2(x - from->position.x, z - from->position.z) * AngleUnitsPerRadian);
}

// Reading the low 16 bits as signed picks the shorter way round: 0x0100 - 0xFF00 gives +0x200. An
// exact half turn gives -0x8000.
std::int32_t RivalAngleDifference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((a - b) & 0xFFFF));
}

// Within one step the goal itself is returned, so the heading cannot swing past it. Otherwise the
// sum is left unwrapped: 0xFFC0 toward 0x0100 by 0x80 gives 0x10040, which RivalStick masks.
std::int32_t RivalTurnToward(std::int32_t heading, std::int32_t goal, std::int32_t step) {
    const std::int32_t d = RivalAngleDifference(goal, heading);
    if (d > step) return heading + step;
    if (d < -step) return heading - step;
    return goal;
}
