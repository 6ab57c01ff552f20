#pragma once
// The stage's flow pieces, as other subsystems see them: the pause menu, the
// story, screen fades, stage clear, title cards, start positions, controller
// vibration, the countdown, the read-error screen, the collected icons, trick
// scores, and the movement and angle helpers objects and enemies share.
#include "graphics/kw/KwObject.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The pause menu (in-game state 17) and the message boxes it shares with the
// platform's own pause machine: a framed list of items with a cursor, yes/no
// confirmations for quitting and restarting, a help sub-menu and its sub-screens.

extern std::int8_t PauseCursorPos;     // the highlighted item (mirrored into PauseCursor)
extern std::int8_t PauseItemCount;     // 6, 5 (no restart) or 4 (help sub-menu)
extern std::uint32_t PauseMenuLevel;   // 1 main, 2 help
extern std::uint32_t PauseQuitQuestion, PauseRestartQuestion;
extern std::uint32_t PauseYes;         // 1 when "Yes" is highlighted
extern std::int16_t PauseStickRelease; // counts while the stick was held at opening
extern std::int8_t PauseHidden;        // -1 while player 1 holds X and Y
extern std::uint32_t PauseSettingsOpenFlag;
extern std::uint8_t PausePlatformPage;
// 1 while the pause menu runs a PC page or the leaderboard screen (the pages
// then take the in-game paths: their music on the second stream channel, pads
// read by themselves); 0 again once it is back in the menu.
extern std::uint32_t PauseExtrasFlag;
// 1 while a front-end menu runs from the pause menu; an extras page opened
// from the title path then leaves the music alone.
extern std::uint32_t InGameMenuFlag;

// The sub-screens' first states (each runs up to two states after it).
inline constexpr std::int16_t PauseStateSettings = 35;  // the front end's options screen
inline constexpr std::int16_t PauseStateBoards = 38;    // the leaderboard screen (one state)
inline constexpr std::int16_t PauseStateCredits = 39;
inline constexpr std::int16_t PauseStateControls = 42;
inline constexpr std::int16_t PauseStateHowToPlay = 45;

// Texts by language (0 Japanese .. 5 Italian). Items are stored with the centring
// mark (byte 7) and a blank before the words.
const char* PauseItemText(int language, int item);      // items 0..9
const char* PauseConfirmText(int language, int entry);  // entries 0..7
const char* PauseBoxText(int language, int entry);      // 0 notice, 1 first button, 2 second button

// Stage init / exit: the pause pictures of "/VKC/PauseMenu.pak" (the three
// frames of the language group and the message box), the pause texts and the
// message-box texts. A leftover picture is destroyed before a new load.
void PauseTextsMake();
void PauseTextsFree();
// The message-box picture (loaded when missing) and the message-box texts; the
// free releases both.
void MessageBoxTextsMake();
void MessageBoxTextsFree();

// ---- the pause screen of the online client's pause machine ----------------------------
// Nonzero while the message-box picture is loaded: only then does the machine
// hold the game and draw its pause.
extern std::uint32_t PauseScreenReady;
// The notice that the connection to the online services was lost.
void PauseScreenDrawNotice();
// The pictures PauseScreenDrawChoice knows.
inline constexpr int PauseChoiceControllerChange = 0;
// A two-answer pause picture with answer `choice` highlighted (1 upper, 0
// lower); the controller change asks about a restart for the new control scheme.
void PauseScreenDrawChoice(int picture, int choice);

// The PC pages the pause menu opens (leaderboards, achievements, and in the help
// level how to play, controls and credits). They sit above the game, with the
// front end they draw with, and fill this table when they register
// (ExtraPagesRegister). A page whose slots are empty is done at once.
struct PausePage {
    void (*open)();          // the page's first frame
    std::int32_t (*step)();  // one frame; nonzero when the page is done
    void (*close)();         // after the last frame
};
struct PausePageTable {
    PausePage boards;        // open: when the item is chosen
    PausePage credits;
    PausePage controls;
    PausePage howToPlay;
    PausePage settings;      // the front end's options screen (it fills the slot)
    void (*achievements)();
};
extern PausePageTable PausePages;

// State 16 -> 17: the menu opens with this many items.
void PauseMenuOpen(int items);
// One frame of state 17 (input, drawing and the actions) or of a sub-screen (35..47).
void PauseMenuStep();
void PauseMenuDraw();

void MessageBoxDrawOk();
void MessageBoxDrawYesNo(const std::string& message, int choice);

// Story sequences: fixed lists of steps (a cut scene, a stage with a character, the
// ending, back to the front end). Game mode 12 runs the current step once; the step
// switches the game mode, and when that mode ends the mode machine comes back to 12.

extern std::uint8_t StorySequence;     // 1..15, 0 none
extern std::uint8_t StoryStep;         // the step to execute next
extern std::uint8_t StoryLastStep;     // the step executed last
extern std::uint8_t StoryStepAdvanced; // 1 after StoryStep advanced; cleared by a stage opening

struct StoryStepRecord {
    std::uint8_t kind;       // 0 cut scene, 1 stage, 2 front end, 3 ending
    std::uint8_t character;
    std::uint8_t stage;
    std::int16_t event;
    std::int16_t nextEvents[3];
};

// The cut scenes handed to the cut-scene player by a kind-0 step (-1 = none).
extern std::int16_t StoryCutScenes[4];

// The record of a sequence and step, or null past its end or for an unknown sequence.
const StoryStepRecord* StoryStepOf(int sequence, int step);
int StoryStepCount(int sequence);

void StorySequenceStep();
void StoryStepExecute(const StoryStepRecord& record);

// Front end: start a sequence. Mode machine: clear the story state. State machine: a
// cleared story stage advances the step.
void StoryStart(int sequence);
void StoryReset();
void StoryAdvance();

// The screen fade: one colour over the whole screen whose alpha is the fade level
// (0 invisible .. 255 opaque). Game code steps it toward a goal and tests the result;
// the task display passes draw the quad between the late and the over-fade pass.

// ARGB: bytes from the lowest address blue, green, red, alpha. Starts opaque black.
extern std::uint32_t FadeColor;

inline std::uint8_t FadeLevel() { return static_cast<std::uint8_t>(FadeColor >> 24); }

// Each returns 1 when the goal was already reached before the call, else 0.
int FadeInStep();
int FadeOutStep();
int FadeToLevelStep(int target);
int FadeToColorStep(int alpha, int red, int green, int blue);

// Draws the quad (called only by the task display body).
void FadeQuadDraw();
// One ARGB colour over the whole screen (the side areas of a wide window too)
// at a depth given as a negative z, fog off around it.
void ScreenQuadFill(std::uint32_t colour, float z, int translucent);

// Ending a stage: StageClear (every goal, boss and mission condition calls it),
// StageFailEnd and the victory set-up of the result scene.
//
// Public for other subsystems: everything in this header.

// TwoPlayerBoutWins, the bouts each player has won in the current two-player
// match, is a game global (GameGlobals.h), since the HUD shows them.
extern std::int32_t LastWinnerCharacter;

void StageClear(int player);
void StageFailEnd(int player);
void VictorySetup(int player);
// The victory voice of a winner (-1: none).
int VictoryVoice(int winnerModel, int loserModel, int winnerWins, int stage, bool twoPlayers, int winnerRings,
                 int loserRings);

// The stage title card: before play the stage's name slides in from the right in two
// lines while decorations built from the playing character's mission pictures move
// across the screen, the mission text is shown, and the card slides away. The in-game
// state machine starts it and waits for StageEndRequest 6, which the card posts while
// its name still stands; the card's tasks then finish their exit on their own.

struct Task;

// The title archive's two digits of a stage ("" when the stage has no card).
std::string TitleCardDigits(int stage, int character);
// The character code of the mission pictures ("TK", "OC", "RS", "VX", "GB", "ZR").
const char* TitleCardCharacterCode(int stage, int character, bool twoPlayer);

// 1 when the card runs, 0 when the stage has none or it cannot be made.
int StageNameDisplayStart();

// The card's main task while it exists, and its texture lists: the stage title list
// (made from "stg_titleNN", null when none) and the two fixed lists of the playing
// character's mission pictures ("MISSIONTEX_xx" and "MISSIONTEX_xx2"). The mission
// window of the mission text draws from the first mission list.
extern Task* TitleCardTask;
extern KwTexList* TitleCardList;
inline constexpr std::uint32_t TitleMissionListCapacity = 8;
extern KwTexList TitleMissionList1;
extern KwTexList TitleMissionList2;

// Where players stand: start positions per character, the restart record that
// checkpoints fill, end positions for the result scene, the partner beside a
// winner; and the stage clear with the victory set-up (above).
//
// Public for other subsystems: everything in this header.

struct PosRow3 {              // start and end tables: one player, two-player 1 and 2
    std::uint16_t stage;      // 91 ends a table
    std::int16_t rotation[3];
    float position[3][3];
};

struct PosRow2 {              // two-player start and mission end tables
    std::uint16_t stage;
    std::uint16_t rotation[2]; // 0xFFFF: no position for that variant (mission end)
    float position[2][3];
};

constexpr std::uint16_t PosTableEnd = 91;

struct RestartRecord {
    std::uint16_t stage;
    std::int16_t checkpoint;  // -1: none
    std::uint8_t minutes, seconds, frames;
    float position[3];
    std::int32_t rotation[3];
    std::uint32_t gravityAngleA, gravityAngleB;
    std::uint32_t gravityMode;
};
extern RestartRecord RestartRecords[2];

// Tables by character id (null: none).
const PosRow3* StartTableOf(int characterId);
const PosRow3* EndTableOf(int characterId);
const PosRow2* TwoPlayerStartTableOf(int characterId);
const PosRow2* MissionEndTableOf(int characterId);

// The start-table variant of a player: 0 in one-player play, else 1 + player on the
// rival stages and in two-player mode.
int StartVariant(int player);

std::int32_t PlayerStartPosGet(int player, float position[3], std::int32_t rotation[3]);
void PlayerSetStartPos(int player);
void PlayerSetStartPosKeep(int player);
void PlayerSetTwoPlayerStartPos(int player);
std::int32_t PlayerSetMissionEndPos(int player);
void PlayerSetEndPos(int player);
void PlayerSetPartnerPos(int partner, int winner);
void RestartRecordReset(int player);
void CheckpointSave(int player, int checkpoint, const float position[3], const std::int32_t rotation[3]);
// Puts a player at a position and vertical rotation and settles it (also used by the
// victory placement).
void PlayerPlace(int player, const float position[3], std::int32_t rotationY);

// Controller vibration requests of players, objects, enemies and bosses.
//
// Each game port has at most one vibration task that holds the current request,
// starts the motors on its second frame and stops them when its time runs out; a
// new request on the same port replaces the old one. Main thread only.
//
// Public for other subsystems: VibRequest, VibRequestByTime, VibStopAll (declared
// with the platform's calls in src/main_gc/Game.h), PlayerControllerId.

struct Task;

// The task's main work.
struct VibWork {
    std::int8_t port;
    std::uint8_t mode;      // 1 a single pulse, 2 a timed vibration, 3 a time-span vibration
    std::int8_t power;      // -7..7, never +-1
    std::uint8_t frequency; // 15..59
    std::int32_t argument;  // 0, or 255 / length for mode 3
    std::int32_t frames;    // the requested duration + 1
};

// Per player: the controller id (-1 none), an index into the port table {0, 1, 2, 3}.
extern std::int32_t PlayerControllerId[2];
// The current vibration task of each game port (null when none).
extern Task* VibPortTasks[4];

void VibRequest(int player, int duration, int frequency, int power);
void VibRequestByTime(int player, int power, int frequency, int time);
void VibTaskRequest(int port, int mode, int power, int frequency, int argument, int duration);
void VibStopAll();

// The motor level of a power: power / 7 x 32767, truncated toward zero.
std::int32_t VibLevel(int power);
// Nonzero while the garden has a change of area pending (its requested next area
// is set and differs from its current one): a vibration task in the garden then
// ends at once. The garden, above the vibration, points it at its own test when it
// starts; before that no change is pending.
extern int (*VibGardenAreaChangePendingHook)();

// Time-limit countdowns and the two-player winner screen.
//
// One-player: the fourth mission and three first-mission stages end the try when the
// stage clock reaches the limit (CountDownTimerForGameOver). Two-player: an optional
// limit decides the bout (CountDownTimerForTimeLimit2P). After a bout the winner screen
// (DispWinnerAndContinue) shows the outcome and asks how to go on.

struct Task;

// The fourth mission's limit of a stage (false when the stage has no row).
bool TimeLimitRow(int stage, int* minutes, int* seconds);

// The two-player time-limit setting of the two-player menu (1: on).
extern std::uint8_t TwoPlayerTimeLimitOn;
// The winner screen's pictures ("GAME2PTEX"), loaded while the screen shows.
inline constexpr std::uint32_t CountdownTwoPlayerListCapacity = 4;
extern KwTexList TwoPlayerTexList;

void TimersStart();
Task* CountDownTimerForGameOver(int minutes, int seconds);
Task* CountDownTimerForTimeLimit2P(int minutes);
// Created by the result start (level 0) with the winner (0 player 1, 1 player 2, 2+ a draw).
Task* DispWinnerAndContinue(int winner);

// Remaining time shown by the game-over countdown for a limit and a clock reading.
struct CountdownShown {
    std::int32_t minutes, seconds, hundredths;
};
CountdownShown CountdownRemaining(int limitMinutes, int limitSeconds, int minutes, int seconds, int frames);
// The two-player bout winner by player 1's character: 0 player 1, 1 player 2, 3 a draw.
int CountdownWinnerOf(int character);

// The runners' goal distances, the treasure hunters' gem pieces, the walkers'
// gauges and the hunt's state that the countdowns read are the players'
// (src/player/Player.h).

// The read-error warning: when a music or voice stream reports a read error, or the
// running cut scene reports its error state, the game stops vibration and sound,
// pauses the cut scene, draws the warning text from the card-warning texts, and then
// restores sound and the cut scene, all within one check.

extern std::uint8_t ReadErrorCode;     // 0 none; 236 while a warning is shown
extern std::uint32_t GameStartedFlag;  // set by the game start-up
extern std::uint8_t DiscWarnFlags[2];  // while either is set the warning does not refresh pads

void ReadErrorInstall();               // start-up
void ReadErrorKindSet(int request);
std::int32_t StreamErrorTest();
void ReadErrorCheck();                 // every update, from the music task
void ReadErrorScreenDraw();

// The row of collected small-animal and drive icons at the bottom right. The row holds
// the last ten icons; a newer one pushes the oldest out, which tumbles away while the
// row scrolls over by one place. An idle row slides out; the next catch slides it in.

struct Task;

struct ExtraEntry {
    std::int32_t value; // icon number: 0..20 small animals, 21..24 drive items
    std::int32_t life;
};

struct ExtraRecord {
    ExtraEntry entries[20]; // 0..9 departing (newest at 9), 10..19 the row (oldest at 10)
    std::uint32_t count;
    float slide;
    float slideSpeed;
    float scroll;
    std::int32_t holdTimer;
};

extern ExtraRecord ExtraRecords[3];
extern const std::int32_t ExtraIconTextures[25];

ExtraRecord* ExtraRecordOfPlayer(std::uint32_t player);
void ExtraAdd(std::uint32_t player, std::int32_t icon);
void ExtraReset();
void Extra_Exec(Task* task);
void ExtraDisplay(Task* task);
void ExtraDraw(std::uint32_t player, float x0, float y0, float width);

// Trick-score pop-ups and the destroyed-enemy chain (one-player play): a word grading
// the bonus, then its points in the grade's colour; the points reach the score when
// the pop-up ends. Enemies destroyed without a break form a chain whose length turns
// into a pop-up when it ends.

struct Task;

extern std::uint8_t PopupCount;
extern std::uint8_t PopupDrawIndex;
extern Task* EnemyChainTask;

// The grade (0..10) of a bonus, and the chain bonus of a chain length.
int TechniqueGrade(std::int32_t points);
std::int32_t ChainBonus(std::uint32_t count);

void TechniqueScoreShow(std::int16_t points);
void ScoreAddEnemyDefeat(std::uint32_t points);

// Move work: a generic movement record for objects that walk, fall, bounce off
// the ground and slide along walls without the player's physics.
//
// Each update the owner sets acceleration or velocity and calls
//   MoveWorkStep(task);       // integrate
//   MoveLandCollide(task);    // probe the land in six directions, answer ground and walls
// and turns toward targets with the turning functions. MoveWorkAlloc puts the
// record in the task's velocityWork field (it is freed with the task).

struct MoveWork {
    KwVector velocity;
    KwVector acceleration;       // added to velocity by the next step, then cleared
    std::uint32_t owner0;
    Angle wantedYaw;
    Angle holdTilt;              // how far the arms carrying the object turn (TaskCarryAngle)
    std::uint32_t owner1;
    Angle turnLimit;             // for MoveTurnYawToTarget
    std::uint32_t owner2[5];
    std::uint16_t flags;
    std::uint16_t contact;       // cleared by every MoveLandCollide
    std::uint32_t owner3;
    float gravity;               // added to acceleration y by every step
    std::uint32_t owner4[2];
    KwVector target;
    std::uint32_t owner5[12];
    float wallPlane[6];          // point and normal of the wall faced (flag 0x4000)
    std::uint32_t owner6;
    float probeHeight;
    std::uint32_t owner7;
    float ownerValue0;
    float wallRadius;
    float bottomOffset;
    float ownerValue1;
    float wallBounce;
    float groundBounce;
    float ownerValue2;
    float groundFriction;
    std::uint32_t owner8[2];
    float waterHeight;           // -2,000,000 when none
    GroundQuery probe;           // blocks -x, +x, -y, +y, -z, +z
    LandSurfaceHit probeStart[6];
};

enum : std::uint16_t {
    MoveReflectSlope = 0x0004,
    MoveAutoStop = 0x0008,
    MoveStopped = 0x0010,
    MoveOnGround = 0x0400,
    MoveAtWall = 0x0800,
    MoveInWater = 0x2000,
    MoveFacingWall = 0x4000,
};

static_assert(offsetof(MoveWork, holdTilt) == TaskCarryAngleOffset, "the hold tilt is where carriers read it");

MoveWork* MoveWorkAlloc(Task* task);
void MoveWorkStep(Task* task);
void MoveSetGravity(Task* task, float g);
float MoveDistToTarget(Task* task);
Angle MoveTurnToTarget(Task* task, Angle maxStep);
Angle MoveAngleToPlayer(Task* task, int player);
Angle MoveTurnToPlayer(Task* task, int player, Angle maxStep);
Angle MoveTurnYawToTarget(Task* task);
void MoveLandCollide(Task* task);
void MoveLandQuery(Task* task);
void MoveHitGround(Task* task);
void MoveHitWall(Task* task);

// The move work that MoveWorkAlloc put in the task's velocityWork field.
inline MoveWork* MoveWorkOf(Task* task) {
    return task ? reinterpret_cast<MoveWork*>(task->velocityWork) : nullptr;
}

// Angle, vector and texture-coordinate utilities shared by objects, enemies,
// bosses, stage modules and the garden: rotation matrices and directions
// decomposed into the three 16-bit angles of TaskWork rotations, angle
// interpolation, point-segment and point-plane distances, the camera view-cone
// test and the texture-coordinate animation of chunk models.

void MatrixToAnglesZYX(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ);
void MatrixToAnglesYZX(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ);
void MatrixToAnglesZXY(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ);
void MatrixStackToAnglesZYX(Angle* outX, Angle* outY, Angle* outZ);
void MatrixStackToAnglesZXY(Angle* outX, Angle* outY, Angle* outZ);
void VectorToAnglesYX(float x, float y, float z, Angle* outY, Angle* outX);
// The pitch and heading (x and y, roll 0) of a direction; nothing for a zero vector.
void DirectionToAngles(const KwVector* direction, KwAngles* out);
void VectorToAnglesZX(float x, float y, float z, Angle* outZ, Angle* outX);

// b moved toward a the short way by wa / (wa + wb); not reduced to 16 bits.
Angle AngleInterpolate(Angle a, Angle b, std::int32_t wa, std::int32_t wb);

float SegmentPointDistSq(const KwVector* point, const KwLine* segment);
float PointPlaneSignedDistance(const KwPlane* plane, const KwVector* p, KwVector* foot);
void PointTowards(const KwVector* a, const KwVector* b, float distance, KwVector* out);
// 1 when the point is far enough off the current screen's view to skip work.
int CameraOutOfView(const KwVector* position, float radius);

// Texture-coordinate animation (UvAnim, a record of the data library). Writes
// stay within the model's polygon list where its length is known.
void ModelUvAnimate(const UvAnim* anim, KwModel* model, std::uint32_t time);
void ModelUvScroll(const UvAnim* anim, KwModel* model, std::int32_t uOffset, std::int32_t vOffset);
