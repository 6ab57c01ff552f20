#pragma once
// The players as every other part of the game sees them: the player arrays,
// the character loaders, and what the world, the counters, the camera and the
// stage flow ask of a player or its character. Player numbers are 0..7 (0 the
// first player, 1 the second in two-player play).
//
// STAND-IN: the player and character subsystems are not built. PlayerStandIn.cpp
// answers for them: the character loaders make bare player tasks, the values a
// character would keep are plain records, and requests are recorded. When those
// subsystems land, their own code replaces that file and every caller stays as
// it is.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;
struct TaskWork;
struct CharacterWork;
struct GroundProbe;

// ---- Player arrays ---------------------------------------------------------------------
inline constexpr int PlayerArraySize = 8;
// The player's task and its TaskWork; null while the player is absent.
extern Task* PlayerTasks[PlayerArraySize];
extern TaskWork* PlayerTaskWorks[PlayerArraySize];
// The same for a number that may lie outside 0..7 (null there).
inline Task* PlayerTaskAt(int player) {
    return player >= 0 && player < PlayerArraySize ? PlayerTasks[player] : nullptr;
}
inline TaskWork* PlayerTaskWorkAt(int player) {
    return player >= 0 && player < PlayerArraySize ? PlayerTaskWorks[player] : nullptr;
}

// ---- Set-up and teardown -----------------------------------------------------------------
// The stage-start reset (every player absent, the common motions loaded) and the
// stage-end release.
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
// The player number the task stands for (the player's own task or a task below
// it); -1 for any other task.
int PlayerIndexOfTask(const Task* task);
// The position (and rotation) the player had `framesBack` frames ago; 1, or 0
// when the player is absent.
int PlayerGetHistory(int player, std::uint8_t framesBack, KwVector* position, KwAngles* rotation);
// Overwrites the position `framesBack` frames ago; 1, or 0 when the player is absent.
int PlayerSetHistoryPosition(int player, const KwVector* position, std::uint8_t framesBack);
// The push (a displacement its own movement applies) that collisions give the
// player; null when the player is absent.
KwVector* PlayerCollisionPush(int player);
// Length of the player's speed (0 when absent).
float PlayerSpeedLength(int player);
// The player's height value (word 31 of its physics row) that the camera aims above.
float PlayerHeight(int player);

// What the counters and the result tallies read of a player's character; false
// when the player has no task.
struct PlayerModel {
    int modelKind;    // the model kind of the character work
    int variant;      // 1 for the two-player alternative form of a model
    int characterId;  // byte 1 of the character work (values as PlayerCharacter)
};
bool PlayerModelGet(int player, PlayerModel& out);
// Bit 15 of player 1's status word: scores count double.
bool PlayerScoreDoubled();
// Player 1's status word (the countdown sets bit 14 when a try ends by time).
extern std::uint32_t Player1StatusWord;
// What the two-player catch-up (CatchUpLevel2P) compares of the players and
// their stage.
struct CatchUpInputs {
    float player[3], other[3]; // positions
    float start[3], goal[3];   // the player's start and the two-player course's goal
    int huntCount, otherHuntCount;
    int piecesFound, otherPiecesFound;
    float gauge, otherGauge;
};
void CatchUpInputsGet(int player, CatchUpInputs& out);
// What the two-player countdown compares when time runs out: the runners'
// distances from the race goal, the gem pieces each treasure hunter found and
// the walkers' gauges.
extern float PlayerGoalDistance[2];
extern std::int32_t PlayerGemsFound[2];
extern float PlayerGauge[2];
// The treasure hunt's state: whether it exists, and its full-restart request.
extern std::uint8_t HuntStateExists;
extern std::uint8_t HuntFullRestartRequest;
// The hunt's flags for the mission at a stage start or restart.
void TreasureHuntFlags(int mission, bool restart);

// ---- Character records the placement, the stage clear and the victory write ---------------
struct PlayerExtra {
    float groundReference = 0.0f;   // position y - 10 after a placement
    std::int32_t turnAngle = 0;     // the second work's turn angle
    int lightSelector = -1;         // -1: the stage default
    int action = -1;                // last forced action (54 victory pose, 85 waiting)
    std::uint8_t subState = 0;
    std::uint16_t characterFlags = 0xFFFF;
    int settles = 0;
};
extern PlayerExtra PlayerExtras[2];
void PlayerExtrasReset();
// Character id and model kind of a player (false without a task).
bool PlayerIdentity(int player, int& characterId, int& modelKind);

// ---- What the path controls read and ask of a player ----------------------------------------
struct PlayerPathState {
    std::int32_t actionTimer;   // the character record's forced-action frame counter
    std::int32_t stickStrength; // analog stick strength of the player's controller
    KwVector localVelocity;     // velocity in the player's own frame
    const void* path;           // path stored in the character record
    std::int32_t holdCounter;
    std::int32_t controlId;
    std::uint32_t bodyFlagsAbovePrev; // body ground probe: flags above from the previous probe
    float bodyGroundHeight;     // body ground probe: height below
    KwVector push;              // the character's push vector
    KwVector setVelocity;       // last PlayerSetVelocity
    std::int32_t lastAction;    // last path action asked for (17, 1, 31, 32, 35), 0 none
    float lastDistance;         // distance along given with it
};
// Players 0 and 1 (any other number reads player (number & 1)).
PlayerPathState* PlayerPath(int player);
// Forced path actions: ride a path from its nearest point (1), follow it from
// its nearest point (17), follow it from a distance (31, 32), be carried by a
// current along it (35).
void PlayerPathAction1(int player, const void* path);
void PlayerPathAction17(int player, const void* path);
void PlayerPathAction31(int player, const void* path, float distance);
void PlayerPathAction32(int player, const void* path, float distance);
void PlayerPathAction35(int player, const void* path);

// ---- Character record: ground probes, stick, water effects -------------------------------
// The two probes kept in the character work (under the body, ahead), words 28
// and 29 of its physics row.
struct CharacterProbeRecord {
    GroundProbe* body;
    GroundProbe* ahead;
    float physicsWord28;
    float physicsWord29;
};
CharacterProbeRecord CharacterProbes(CharacterWork* character);
// True with the stick's heading when the stick is used.
bool PlayerGetStickInput(TaskWork* work, CharacterWork* character, Angle* heading);
void PlayerWaterRipple(CharacterWork* character, const KwVector& at);
void PlayerSplash(CharacterWork* character, const KwVector& at);

// ---- Requests of the stage flow ----------------------------------------------------------------
// Restores a player after a miss or a restart.
void PlayerResetAfterMiss(int player);
// The player's world velocity.
void PlayerSetVelocity(int player, float x, float y, float z);

// ---- The characters' victory camera ----------------------------------------------------------
// Starts the victory camera motion that the characters keep for the winner's
// character id and model kind (VictoryCameraMotions; -1 ids take the default)
// on a screen's camera, turned to the facing angle.
void VictoryCameraMotionStart(int camera, int characterId, int modelKind, std::int32_t facing);
