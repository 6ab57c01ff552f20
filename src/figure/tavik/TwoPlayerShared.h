#pragma once
// What the two-player specials of the speed family and the treasure hunters
// share: the opponent, the durations the caster's catch-up level lengthens,
// the opponent's mashing that shortens them, the stage's state they stop at,
// and the cover drawn over the opponent's screen with the seconds left.
#include <cstdint>

struct TaskWork;
struct CharacterWork;
struct Task;
struct KwVector;

// The 16-byte work of a special's task: two player numbers or model kinds
// (each special says which), its frame counter and its duration.
struct TwoPlayerWork {
    std::uint8_t first;
    std::uint8_t second;
    std::uint16_t counter;
    std::uint16_t duration;
};
// A special's task with its zeroed work (null when either could not be had)
// and the work of such a task (null without one).
Task* TwoPlayerTask(int level, const char* name, void (*exec)(Task*));
TwoPlayerWork* TwoPlayerWorkIn(Task* task);

// The opponent of a player: 1 for player 0, else 0.
inline int TwoPlayerOpponent(int player) { return player == 0 ? 1 : 0; }

// The catch-up levels at which a special lasts 600 frames longer (two of
// them) and 1200 frames longer.
struct TwoPlayerLongerLevels {
    int longerA, longerB, longest;
};
inline constexpr TwoPlayerLongerLevels TavikLongerLevels{3, 3, 6};
inline constexpr TwoPlayerLongerLevels GrumbolLongerLevels{4, 7, 8};
int TwoPlayerDuration(int base, int catchUpLevel, const TwoPlayerLongerLevels& levels);

// The counter steps a mash adds: 5 when the player pressed a counted button
// (0x306FE) this frame, else 0 (players other than 0 and 1 have no pad).
int TwoPlayerMash(int player);

// The special's counter for one frame: it goes on (true, counter + 1) while
// the opponent still plays, the count before this step is below `limit` and
// the stage is not ending.
bool TwoPlayerCount(std::uint16_t& counter, int opponent, int limit);

// A player's TaskWork and CharacterWork while it still plays (the player
// arrays), null otherwise and while the stage frees its tasks.
TaskWork* TwoPlayerWorkOf(int player);
CharacterWork* TwoPlayerCharacterOf(int player);
// The stage is ending: its end flag is set.
bool TwoPlayerStageEnding();
// A pose view (the victory pose) shows.
bool TwoPlayerPoseShown();

// Turns the controls of a player off or back on; for a number other than 0 and
// 1 both players'.
void TwoPlayerControls(int player, bool on);

// The cover over the screen of `player` (the whole screen in one-player play)
// at depth 0.4999 with the blend selector, then back to the default 37; with
// `seconds` 0 or more that many seconds are shown on it.
void TwoPlayerCoverDraw(int player, std::uint32_t colour, int blendSelector, bool translucent, int seconds);
// The seconds a countdown of `frames` left shows: rounded up, at least 0.
int TwoPlayerSecondsLeft(int frames);
// The x of the seconds for a player's half, corrected for the screen's aspect.
float TwoPlayerSecondsX(int player, int value);
// The special is drawn on this screen: the one showing `player`.
bool TwoPlayerOnScreenOf(int player);

// Where the specials' effects are centred on a player: the walkers' body-centre
// point, every other character's effect point (the player's position without a
// character work).
void EffectTargetCentre(int player, KwVector* out);
