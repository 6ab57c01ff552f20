#pragma once
// ============================================================================
// STAND-IN SEAMS of the counters: what RingsAdd, ScoreAdd and CatchUpLevel2P
// need of the player and the characters, which are not built yet. Each entry is
// replaced by the owning subsystem's real service (and deleted here) when that
// subsystem is built.
// ============================================================================
#include <cstdint>

struct CatchUpInputs;

namespace cseam {

// What the counters read of a player's character work; false when the player has
// no task (or no character work).
struct PlayerModel {
    int modelKind;    // the model kind of the character work
    int variant;      // 1 for the two-player alternative form of a model
    int characterId;  // byte 1 of the character work (values as PlayerCharacter)
};
bool PlayerModelGet(int player, PlayerModel& out);
// Bit 15 of player 1's status word: scores count double.
bool ScoreDoubled();
// The positions, hunt state and gauges CatchUpLevel2P compares.
void CatchUpInputsGet(int player, CatchUpInputs& out);

// Test hooks of the stand-ins: what a test wants the players to be.
extern bool TestModelsValid;
extern PlayerModel TestModels[2];
extern bool TestScoreDoubled;

} // namespace cseam
