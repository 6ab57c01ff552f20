#pragma once
// E SARU: a small monkey robot hopping about a ring around its home. Kind 0
// watches for players, turns to them and throws bombs (with the big bomb it
// may hold on too long and blow itself up); kinds 1 and 2 only hop. It
// chatters once for every one of its bombs that hits a player.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

enum : std::uint8_t { SaruInit = 0, SaruWatch = 1, SaruAttack = 2, SaruHop = 3, SaruHit = 4 };
inline constexpr std::uint16_t SaruPlayerNear = 0x1000;
inline constexpr std::uint16_t SaruHolding = 0x2000;
enum : std::int8_t {
    SaruEntryHopA = 0,
    SaruEntryHopB = 1,
    SaruEntryAfterThrow = 2,
    SaruEntryTurnToA = 3,
    SaruEntryTurnToB = 4,
    SaruEntryHoldBig = 5,
    SaruEntryWindUp = 6,
    SaruEntryTooLate = 7,
    SaruEntryThrow = 8,
};

// The kind's words of the common record.
struct SaruData {
    Angle ringAngle;
    Angle ringSpeed;
    std::uint32_t bombSerial;  // the serial stamped on the bomb the thrown-bomb word names
};
inline SaruData* SaruDataOf(EnemyWork* e) { return EnemyKindView<SaruData>(e->kindData); }

// The radius of the hopping ring (scale Y + 40).
inline float SaruRingRadius(const TaskWork* w) { return w->scale.y + 40.0f; }
// The ring speed (Angle units per frame) of a path speed of 0.18 on a ring of
// radius r; 0 for a ring without a radius.
Angle SaruRingSpeed(float r);
// The last bomb this monkey made while it still runs, else null (the word is
// cleared once that bomb is gone). The word and the serial stamped on the bomb
// form a checked handle: a freed bomb, or another task that took its place,
// is never read through it.
Task* SaruThrownBomb(Task* task);
// The serial a bomb made by a monkey carries (in the high bits of its spare
// word, above the bomb's own marks); 0 for none.
std::uint32_t SaruBombSerial(const Task* bomb);

void SaruExec(Task* task);
void SaruDisplay(Task* task);

inline constexpr ObjectListRow SaruObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, SaruExec, "E SARU"},
};

extern Task* SaruTexKeeper;
// The "E_SARUTEX" list (two textures).
extern KwTexList SaruTexList;
