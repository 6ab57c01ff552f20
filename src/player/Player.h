#pragma once
// The players as every other part of the game sees them: the player arrays,
// the position history, the character loaders, and what the world, the
// counters, the camera and the stage flow ask of a player or its character.
// Player numbers are 0..7 (0 the first player, 1 the second in two-player play).
//
// The player core (PlayerCore.h) sits above the world and the stage flow, so
// the layers below never call it: it fills the records declared here (the
// arrays, the history rings) and the hook table PlayerHooks, through which
// every question below is answered. PlayerConnect, run once by the program's
// start, fills the hooks; before that (and in tests that make no player) each
// question gets its absent answer: no player, no push, speed 0.
//
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;
struct TaskWork;
struct VelocityWork;
struct CharacterWork;
struct GroundProbe;

// ---- Player arrays ---------------------------------------------------------------------
// Filled by the player's set-up, emptied by its teardown and by PlayerSystemInit;
// null while the player is absent.
inline constexpr int PlayerArraySize = 8;
extern Task* PlayerTasks[PlayerArraySize];
extern TaskWork* PlayerTaskWorks[PlayerArraySize];
extern VelocityWork* PlayerVelocityWorks[PlayerArraySize];
extern CharacterWork* PlayerCharacterWorks[PlayerArraySize];
// The same for a number that may lie outside 0..7 (null there).
inline Task* PlayerTaskAt(int player) {
    return player >= 0 && player < PlayerArraySize ? PlayerTasks[player] : nullptr;
}
inline TaskWork* PlayerTaskWorkAt(int player) {
    return player >= 0 && player < PlayerArraySize ? PlayerTaskWorks[player] : nullptr;
}

// ---- Position history ------------------------------------------------------------------
// Per player a ring of the last 256 positions and rotations: entry i of player
// p lies at p x 256 + i of each block (null before the first PlayerSystemInit).
// The player's frame reset advances the one-byte index and writes the entry.
inline constexpr int PlayerHistoryLength = 256;
extern KwVector* PlayerHistoryPositions;
extern KwAngles* PlayerHistoryRotations;
extern std::uint8_t PlayerHistoryIndex[PlayerArraySize];
// The entry `framesBack` updates back (0: the newest); 1, or 0 when the player
// has no TaskWork.
int PlayerGetHistory(int player, std::uint8_t framesBack, KwVector* position, KwAngles* rotation);
// Overwrites the position `framesBack` updates back; 1, or 0 when the player has no TaskWork.
int PlayerSetHistoryPosition(int player, const KwVector* position, std::uint8_t framesBack);

// ---- Set-up and teardown -----------------------------------------------------------------
// The stage-start reset (every player absent, the model and motion tables
// emptied, the common motions and the history rings made) and the stage-end
// release.
void PlayerSystemInit();
void PlayerSystemExit();
// The character loaders by character id 0..7: each creates that character's
// player task in the given player slot.
void TavikLoad(int slot);
void NoctelLoad(int slot);
void PelloLoad(int slot);
void VorbexLoad(int slot);
void GrumbolLoad(int slot);
void ZirraLoad(int slot);
void RuskoWalkerLoad(int slot);
void VorbexWalkerLoad(int slot);
// Set by the stage load on the kart stages (70 and 71), where no player is made.
extern std::uint8_t KartFlag;

// ---- Queries -------------------------------------------------------------------------------
// The player number the task stands for: the player's own task or a task below
// it gives its CharacterWork's player number, an attack object (class 5) of a
// player its owner byte; -1 for any other task.
int PlayerIndexOfTask(const Task* task);
// The head every player's CharacterWork begins with (in the task's fourth work slot).
struct PlayerWorkHead {
    std::int8_t playerNumber;
    std::int8_t characterId;
    std::int8_t costume;
    std::int8_t modelKind;
};
// The push (a displacement its own movement applies) that collisions give the
// player; null when the player is absent.
KwVector* PlayerCollisionPush(int player);
// Length of the player's world velocity (0 when absent).
float PlayerSpeedLength(int player);
// The head height (word 31 of the player's physics row) that the camera aims above.
float PlayerHeight(int player);

// What the counters and the result tallies read of a player's character; false
// when the player has no character work.
struct PlayerModel {
    int modelKind;    // the physics row of the character
    int variant;      // 1 for the two-player alternative form of a model
    int characterId;  // values as PlayerCharacter
};
bool PlayerModelGet(int player, PlayerModel& out);
// Character id and model kind of a player (false without a character work).
bool PlayerIdentity(int player, int& characterId, int& modelKind);
// The character's 16-bit status word (bit 15: scores count double; bit 14: set
// when a try ends by time); null when the player is absent.
std::uint16_t* PlayerStatusWord(int player);
// Bit 15 of the first player's status word: scores count double.
bool PlayerScoreDoubled();
// A walker's gauge (its health); 0 when the player is absent.
float PlayerGauge(int player);

// ---- Character record: ground probes, stick ------------------------------------------------
// The two probes kept in the character work (under the body, ahead) and words
// 28 and 29 of its physics row, which place the probe ahead.
struct CharacterProbeRecord {
    GroundProbe* body;
    GroundProbe* ahead;
    float physicsWord28;
    float physicsWord29;
};
CharacterProbeRecord CharacterProbes(CharacterWork* character);
// The stick as a world heading: true with input (the player core's
// PlayerGetStickInput without its magnitude).
bool PlayerGetStickInput(TaskWork* work, CharacterWork* character, Angle* heading);
// The player's world velocity, and the same in its own frame.
void PlayerSetVelocity(int player, float x, float y, float z);
// A mini event takes the player of a character (made for it in the first
// empty slot when absent) and freezes it in the event pose with the event's
// attachment record (MiniEventPartsRecord, or null); it gives it back at its
// end (a player made for it ends).
void PlayerTakeForMiniEvent(int characterId, void* parts);
void PlayerReturnFromMiniEvent(int characterId);
// Restores a player after a miss or a restart: a forced stand, the hit state
// cleared, barriers, death and invincibility ended (a life taken from a dead
// player in one-player play), the held object dropped.
void PlayerResetAfterMiss(int player);

// ---- Placement and the stage clear ----------------------------------------------------------
// What a placement settles in the player's own records once its position and
// heading are set: the turn angle takes the new heading (so the player does
// not swing back to the old one) and the character's ground height is put
// 10 below the position, until its first land step finds the real ground.
void PlayerSettle(int player);
// The stage clear's pose: forced code 9 with the pose row as its parameter
// (54 the victory pose, 85 waiting beside the winner), which the family turns
// into its forced pose; the barriers and invincibility are dropped.
void PlayerVictoryMark(int player, int row);

// ---- Water effects and the victory camera ---------------------------------------------------
// Answered by the player core (hooks below): the ground probe's ripple while
// a character wades at a water surface and its splash on entering the water;
// the victory camera motion of the winner's character id and model kind (-1
// ids take the default), started on a screen's camera turned to the facing angle.
void PlayerWaterRipple(CharacterWork* character, const KwVector& surface);
void PlayerSplash(CharacterWork* character, const KwVector& at);
void VictoryCameraMotionStart(int camera, int characterId, int modelKind, std::int32_t facing);

// ---- Path riding ---------------------------------------------------------------------------
// What the path controls read of a player, copied from its character record.
struct PlayerPathState {
    std::int32_t actionTimer;         // frames forced actions and knock-backs keep the stick locked
    std::int32_t holdCounter;         // updates the jump button has been held
    std::int32_t controlId;           // the character id
    KwVector localVelocity;           // velocity in the player's own frame
    const void* path;                 // what carries the player (a path while it rides one)
    std::uint32_t bodyFlagsAbovePrev; // body ground probe: what lay above at the previous probe
    float bodyGroundHeight;           // body ground probe: height of the ground below
};
// False (out zeroed) when the player has no character record.
bool PlayerPath(int player, PlayerPathState& out);
// A current's push for this update: added to the player's collision push,
// its action timer raised to at least 2 frames.
void PlayerPathCurrentPush(int player, const KwVector& push);
// Sets the world velocity of the player's VelocityWork alone.
void PlayerSetWorldVelocity(int player, const KwVector& velocity);
// Forced path actions: ride a path from its nearest point (1), follow it from
// its nearest point (17), follow it from a distance (31, 32), be carried by a
// current along it (35).
void PlayerPathAction1(int player, const void* path);
void PlayerPathAction17(int player, const void* path);
void PlayerPathAction31(int player, const void* path, float distance);
void PlayerPathAction32(int player, const void* path, float distance);
void PlayerPathAction35(int player, const void* path);

// ---- The two-player race ---------------------------------------------------------------------
// A player's start position on the stage and the race's goal; false (both
// zeroed) without the player or a family that knows the course.
bool PlayerRaceCourse(int player, float start[3], float goal[3]);
// What the two-player catch-up (CatchUpLevel2P) compares of the players and
// their stage: their positions, the player's start and the course's goal, and
// the walkers' gauges.
struct CatchUpInputs {
    float player[3], other[3]; // positions
    float start[3], goal[3];
    float gauge, otherGauge;
};
void CatchUpInputsGet(int player, CatchUpInputs& out);
// A player's distance from the race's goal (0 without the player or a course).
float PlayerGoalDistance(int player);

// ---- The hook table ------------------------------------------------------------------------
// Filled by the player core (PlayerConnect); an empty slot gives the absent answer.
inline constexpr int PlayerLoaderCount = 8;
struct PlayerHookTable {
    void (*loaders[PlayerLoaderCount])(int slot);  // by character id
    void (*systemInit)();                          // the core's part of PlayerSystemInit
    void (*systemExit)();                          // the core's part of PlayerSystemExit
    KwVector* (*collisionPush)(int player);
    float (*speedLength)(int player);
    float (*height)(int player);
    bool (*model)(int player, PlayerModel& out);
    std::uint16_t* (*statusWord)(int player);
    float (*gauge)(int player);
    CharacterProbeRecord (*probes)(CharacterWork* character);
    int (*stick)(TaskWork* work, CharacterWork* character, Angle* angle, float* magnitude);
    void (*setVelocity)(int player, float x, float y, float z);
    // The water effects of the ground probe and the victory camera.
    void (*waterRipple)(CharacterWork* character, const KwVector& surface);
    void (*splash)(CharacterWork* character, const KwVector& at);
    void (*victoryCamera)(int camera, int characterId, int modelKind, std::int32_t facing);
    void (*resetAfterMiss)(int player);
    void (*settle)(int player);
    void (*victoryMark)(int player, int row);
    // The forced path actions 1, 17, 31, 32 and 35 (the distance only for 31 and 32).
    void (*pathAction)(int player, int code, const void* path, float distance);
    bool (*pathState)(int player, PlayerPathState& out);
    void (*currentPush)(int player, const KwVector& push);
    void (*takeForMiniEvent)(int characterId, void* parts);
    void (*returnFromMiniEvent)(int characterId);
    // The two-player race's course (the speed family answers).
    bool (*raceCourse)(int player, float start[3], float goal[3]);
};
extern PlayerHookTable PlayerHooks;



