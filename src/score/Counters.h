#pragma once
// The stage counters: rings, lives, score, the play clock and the totals.
//
// Objects, enemies, characters, stage modules and bosses change them only through
// RingsAdd, LivesAdd and ScoreAdd. Every write that other code watches is copied
// at once into the counter mirror. Main thread only.
//
// Public for other subsystems: everything in this header.
#include "src/player/Player.h"

#include <cstdint>

struct PlayClock {
    std::int8_t minutes;
    std::int8_t seconds;
    std::int8_t frames;
};

// The copy of the counters other subsystems read through CounterMirrorPtr.
struct CounterMirror {
    std::int8_t minutes, seconds, frames;
    std::int8_t rank;
    std::int8_t checkpointMinutes, checkpointSeconds, checkpointFrames;
    std::int16_t lives[2];
    std::int16_t rings[2];
    std::int16_t ringTotal;
    std::uint32_t updateCount;
    std::uint32_t score;
};

extern std::int16_t Rings[2];             // 0..999
extern std::int16_t Lives[2];             // at most 99; may go below 0
extern std::uint32_t Score;               // 0..99,999,999
extern PlayClock PlayTime;                // stops at 99:59:59
extern PlayClock CheckpointTime;
extern std::uint32_t ClockFrameCount;     // logic updates of play; also the demo record index
extern std::int16_t RestartRings;
extern std::uint32_t RestartScore;
extern std::int16_t RestartRingTotal;
extern std::int16_t StageRingTotal;
extern std::uint32_t GameRingTotal;       // 0..9,999,999
extern std::int8_t LastRank;
extern std::uint8_t SpecialAttackLevel[2][3];
extern std::int8_t SpecialAttackNotice[2];
extern std::uint8_t CatchUpSetting;       // 0 off; 1 on; 2 on and every level raised

// Flags that stop the clock.
extern std::uint8_t ClockStopped;         // 1: the clock stands
extern std::uint8_t GameFreeze;           // nonzero: play frozen, nothing counts
// A running mini event (MiniEventRunning) stops the clock as well.

extern CounterMirror CounterMirrorRecord;
extern CounterMirror* CounterMirrorPtr;   // set by the game start-up

constexpr std::uint32_t ScoreMax = 99999999u;
constexpr std::uint32_t GameRingTotalMax = 9999999u;

void CountersInit();
// `player` uses bit 0 only. The sum is formed in 16 bits.
void RingsAdd(int player, std::int16_t amount);
void LivesAdd(int player, std::int16_t amount);
void ScoreAdd(std::uint32_t points);
void RingsRestore();
void LivesReset();
void CheckpointTimeSave();
void CheckpointTimeRestore();
void CheckpointTimeClear();
void TimerTick();
// Each part that is not negative replaces its part of PlayTime.
void TimerSet(int minutes, int seconds, int frames);
std::int32_t CatchUpLevel2P(int player);
// GameRingTotal plus amount, kept within 0..9,999,999.
void GameRingTotalAdd(std::int32_t amount);
// The object placement's count of the stage's rings (RestartRingTotal included) into
// StageRingTotal, held within its 16 bits; mirrored.
void StageRingTotalSet(int total);

// The stage-flow steps the lifecycle calls.
// Stage init without a chain going on: checkpoint time cleared, restart values 0.
void CountersStageInit();
// A chained section begins: checkpoint time saved, the current rings, score and ring
// total kept as the restart values.
void CountersCarryOver();
// A restart: the checkpoint time, the restart rings and the restart score come back.
void CountersRestore();
// Rings and score back to the restart values (a restart that keeps the clock does not).
void RingsScoreRestore();
// The kart race loses a life of an empty player slot (capped at 99, mirrored).
void KartLifeLost(int slot);
void SpecialAttackClear();
// The per-frame function adds the frame's logic updates to the mirror.
void CounterMirrorAdvance(int updates);

// The two-player special-attack rules as pure functions (RingsAdd uses them).
struct RingMarks {
    int t1, t2, t3;
};
RingMarks SpecialAttackRingMarks(int modelKind, int variant, int catchUp);
// The level reached by going from oldRings to newRings (0 when none).
int SpecialAttackLevelReached(RingMarks marks, int oldRings, int newRings);
// The level after the character's adjustment; 0 when the character gets none.
int SpecialAttackLevelAdjust(int level, int characterId, int modelKind, int variant, int catchUp);

// What CatchUpLevel2P needs to know of the players and their stage is theirs
// (CatchUpInputs, src/player/Player.h).
// The base level of a character (before the setting-2 raise).
int CatchUpBaseLevel(int character, const CatchUpInputs& in);
