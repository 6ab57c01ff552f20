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

// The target slots found by `player` (0 when no hunt runs).
int HuntFoundBy(int player);
