#pragma once
// Shared inside the speed family only.
#include "src/figure/tavik/Tavik.h"
#include "src/player/PlayerCore.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"

inline constexpr const char* TavikSourceFile = "..\\..\\src\\figure\\tavik\\tavik.c";

// Status bits of the family's TaskWork.
enum : std::uint16_t {
    TavikBall = 0x0100,
    TavikLightSpinReady = 0x0200,
    TavikAttack = 0x0400,
    TavikHitThisFrame = 0x8000,
};
// Masks that clear: the ball bits (0x100, 0x400), with the free-movement bit, 0x100..0x2000.
inline constexpr std::uint16_t TavikClearBall = 0xFAFF;
inline constexpr std::uint16_t TavikClearBallFree = 0xDAFF;
inline constexpr std::uint16_t TavikClearAll = 0xC0FF;

inline KwVector TavikPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
inline void TavikPlace(TaskWork* work, const KwVector& p) { work->position = {p.x, p.y, p.z}; }
inline TavikWork* TavikOf(CharacterWork* cw) { return static_cast<TavikWork*>(cw); }
inline int TavikStage() { return static_cast<std::int16_t>(StageNumber); }
inline bool TavikGrounded(const TaskWork* work) { return (work->flags & 0x3) != 0; }
inline void TavikRow(CharacterWork* cw, int row) { cw->motion.requestedRow = static_cast<std::uint16_t>(row); }
inline void TavikSetAction(TaskWork* work, int action) { work->mode = static_cast<std::uint8_t>(action); }

// Button flags of the player (only players 0 and 1 have them).
bool TavikJumpPressed(const CharacterWork* cw);
bool TavikActionPressed(const CharacterWork* cw);
bool TavikActionHeld(const CharacterWork* cw);
// The raw held word of the player's pad.
std::uint32_t TavikPadHeld(const CharacterWork* cw);

// A sound of the player (SeRequest, owned by the player's TaskWork).
void TavikSound(const TaskWork* work, int id);
// A voice at the player's position with volume 127, never on stage 31; id 0 plays nothing.
void TavikVoiceAt(const TaskWork* work, int id);
// One id of a small per-kind table (lead, rival, pink girl, metal double); 0 when none.
int TavikByKind(const CharacterWork* cw, int lead, int rival, int pink, int metal);

// Offers a context code into the action-window queue.
inline void TavikOffer(CharacterWork* cw, int code) { PlayerPushIcon(cw, code); }

// The rules every airborne action shares.
bool TavikRunStart(TaskWork* work, CharacterWork* cw);
// The landing: brake (1), stand (2) or run (3); the landing sound first.
int TavikLanding(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void TavikHardLandingVibration(const CharacterWork* cw);
void TavikTargetTilt(TaskWork* work, VelocityWork* velocity);
// The player's target lists (player 1's for every player other than 0).
int TavikListIndex(const CharacterWork* cw);
