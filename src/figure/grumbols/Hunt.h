#pragma once
// The treasure hunt's record as the rest of the game sees it. The manager
// task (Grumbols.h) owns it; the game flow writes its two restart requests,
// the countdown, the miss standing and the two-player catch-up read its
// targets and its distance bands. `CurrentHunt` is null while no hunt runs.
#include <cstdint>

struct TexList;

// One hiding place: a target slot or a candidate.
struct HuntTarget {
    std::uint8_t kind;    // piece kind 0..10; in a target slot also HuntSlotEmpty or HuntSlotFound
    std::uint8_t id;      // tells pieces of one kind apart; in a found slot, the finder (0 or 1)
    float position[3];
};

enum : std::uint8_t { HuntSlotFound = 254, HuntSlotEmpty = 255 };

// The four candidate lists and their capacities.
enum HuntList : int { HuntFirstList = 0, HuntSecondList, HuntThirdList, HuntEnemyList, HuntListCount };
inline constexpr int HuntListCapacity[HuntListCount] = {48, 48, 48, 128};
inline constexpr int HuntTargetSlots = 3;

struct HuntManagerWork {
    std::int8_t state;                    // 0..7
    std::uint8_t fullRestartRequest;      // 1: new targets at the next update
    std::uint8_t keepFoundRestartRequest; // 1: new targets, found pieces kept
    std::int8_t hintLevel;                // hints read for the current target, 0..3
    std::uint8_t nearVoiceFlags;          // one player: nonzero once; two players: bit per player
    // Counts are plain integers: a list holds up to its capacity, never more.
    std::int32_t remaining;               // chosen targets not yet found
    std::int32_t counts[HuntListCount];   // first, second, third, enemy
    std::uint8_t band[2];                 // two players: distance band 0..3 of each player
    HuntTarget targets[HuntTargetSlots];
    HuntTarget* lists[HuntListCount];
    std::uint32_t timer;                  // frames since the last find or (re)start
    TexList* textures;                    // the hunt's screen pictures
};

extern HuntManagerWork* CurrentHunt;

// The hunting stage's gem-piece placement table (five sets of hiding places,
// each ended by a row of kind HuntSlotEmpty) and its gem-set number; the stage
// start fills both, its end clears them (null and -1).
inline constexpr int GemPieceSetCount = 5;
extern const HuntTarget* const* GemPieceSets;
extern std::int32_t GemSetNumber;

// Bit p set while player p wears the treasure hunter's sunglasses: the
// objects hidden from everyone else show to that player and let it touch them.
extern std::uint8_t SunglassesMask;

// The target slots found by `player` (0 when no hunt runs).
int HuntFoundBy(int player);

// ---- The hunt's interface for pieces, hint objects and enemies ------------------------------
// Placed pieces and enemy groups offer themselves as candidates while the
// manager gathers, an object asks whether it holds a chosen target, and
// whoever hands a target to a player reports the find. Callers below the
// hunters' library reach the hunters' code through HuntHooks (filled by
// GrumbolConnect); while no hunt runs each call does nothing.
//
// Piece kinds: 0..8 placed pieces (0, 2, 5 second list; 1, 3 first list; 4, 6,
// 7, 8 third list), 9 a hard-mission piece put straight into target slot `id`,
// 10 a piece carried by enemy group `id`.
void HuntCandidateRegister(int kind, std::uint8_t id, const float position[3]);
// 4 while no hunt runs, 0 when no target slot holds this kind and id, else the
// slot + 1 (1..3); a given position becomes the slot's, so the radar follows a
// piece that moves with its object.
int HuntTargetFind(int kind, std::uint8_t id, float position[3]);
// A target handed over: to player 0 or 1 it counts as found; for any other
// player number the piece is placed as an object instead (at `position`, or
// the slot's own position when null).
void HuntTargetFound(int kind, const float position[3], std::uint8_t id, int player);

// The next hint about the current target (first, second, then always the
// third; each reading raises the hunt's hint level), or null.
const char* HuntHintNext();

struct HuntHookTable {
    void (*candidateRegister)(int kind, std::uint8_t id, const float position[3]);
    void (*targetFound)(int kind, const float position[3], std::uint8_t id, int player);
    const char* (*hintNext)();
};
extern HuntHookTable HuntHooks;
