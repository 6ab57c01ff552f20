#pragma once
// The karate hall (areas 10 and 11): its area module and master, the flow of a
// visit (selection, bouts, results, the pet's karate record, the champion's
// emblem), the fighters that drive two garden pets through their actions, the
// opponents of the tournament with their name file, and the hall's camera,
// judge and drummers. Included by the garden's own files and tests.
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- The area module and master ---------------------------------------------------------------

void LumoStgKarate_Prolog();
void LumoStgKarate_Epilog();
void AL_KarateMaster(Task* task);
// The save block's karate-visited byte and the karate emblem bytes (courses 0..3).
std::uint8_t& KarateVisitedByte();
std::uint8_t& KarateEmblemByte(int course);

// ---- Opponents -------------------------------------------------------------------------------------

struct KarateOpponentRow {
    std::uint16_t abilityRow, nameIndex, bodyTemplate;
    std::int16_t specialKind; // -1 none, else 1..6
    std::int8_t substitute;   // -1 none
    std::uint8_t zero;
};
static_assert(sizeof(KarateOpponentRow) == 10);
inline constexpr int KarateOpponentCount = 27, KarateAbilityRows = 28, KarateTemplateCount = 28,
                     KarateTemplateSize = 52;
extern const KarateOpponentRow KarateOpponentTable[KarateOpponentCount];
extern const std::uint16_t KarateAbilityTable[KarateAbilityRows][8];
// Bytes 0..35 of the templates; bytes 36..51 (the abilities) come from the ability row.
extern const std::uint8_t KarateBodyTemplates[KarateTemplateCount][KarateTemplateSize];
// The opponent row of a tournament bout: course x 5 + round + 2, or its
// substitute when the row has one and r is above 0.5.
int KarateOpponentChoice(int course, int round, float r);
// A copy of the row's body template with the row's abilities in bytes 36..51
// (the shared table is never written).
void KarateOpponentTemplate(const KarateOpponentRow& row, std::uint8_t out[KarateTemplateSize]);

// The opponent name file decoded once: 32-bit big-endian offsets from the
// file's start, each to a zero-terminated name. An entry whose offset lies
// outside the file, or whose name has no terminator inside it, is missing.
struct KarateNameTable {
    std::uint8_t* data;
    std::size_t size;
    std::int32_t count;
    std::int32_t* offsets; // -1 for a missing entry
};
// Null for data too short to hold one offset.
KarateNameTable* KarateNameDecode(const std::uint8_t* data, std::size_t size);
void KarateNameTableFree(KarateNameTable* table);
extern KarateNameTable* KarateNames;
// Reads the name file into the name table (null and nothing kept when the file is missing or empty).
KarateNameTable* KarateNameFileLoad(const char* name);
// The name of an index (null when there is no table or no such name); the
// length with its terminator goes to `length` when a name is found.
const char* KarateGetName(std::int8_t index, std::int32_t* length);
const char* KarateNameOf(const KarateNameTable* table, std::int8_t index, std::int32_t* length);

// ---- The flow --------------------------------------------------------------------------------------

struct KarateMainWork {
    std::uint8_t signal;    // 1 forward, 2 back, 3 close menus, 4 bout starts, 5 over, 7 scene ends, 8 won, 9 emblem
    std::uint8_t busy;      // 1 moving, 2 knock-out or ring-out, 3 time up
    std::uint8_t boutPhase; // 2 running, 3 knock-out or ring-out, 4 time up
    std::uint8_t versus;
    std::int8_t course, round;
    std::uint8_t petRank;
    std::int8_t cursor;     // -1 the back row
    std::int8_t winner;     // -1 none, 0 left, 1 right, 2 draw
    std::uint16_t secondsLeft;
    Task* fighter[2];
    std::uint8_t* pet[2];
    float* hitPoints[2];
    float* stamina[2];
    Task* shade;
    Task* clock;
    Task* camera;
    Task* ticker;
};
extern KarateMainWork* KarateMain;
extern Task* KarateMainTask;
// Flow flags (the flow task's TaskWork flags).
enum : std::uint16_t {
    KarateCourse3Open = 0x100,
    KarateCursorOnBack = 0x200,
    KarateFromFrontEnd = 0x400,
    KarateBackToMenus = 0x800,
};
// Flow states (the flow task's mode byte).
enum : std::uint8_t {
    KarateStateStart = 2, KarateStateTopMenu, KarateStatePetSelect, KarateStateCourseMenu, KarateStateVersusSelect,
    KarateStateConfirm, KarateStateCloseMenus, KarateStateBoutSetup, KarateStateRoundCall, KarateStateBout,
    KarateStateResult, KarateStateNextBout, KarateStateChampion, KarateStateLeave, KarateStateLeft
};

Task* KarateMainCreate();
void KarateMainExec(Task* task);
void KarateMainDestructor(Task* task);
// The flow's state (0 when there is no flow).
int KarateMainState();
int KarateJudgeWinner();
int KarateLeadingFighter();
// The leading side from hit points and maxima: 2 when the truncated
// percentages are equal, -1 when a value is missing.
int KarateLeadingOf(const float* leftHp, float leftMax, const float* rightHp, float rightMax);
Task* KarateClockCreate(Task* parent);
void KarateClockExec(Task* task);

// Karate fields of the pet record.
namespace KarateRecordOff {
inline constexpr std::size_t BestProgress = 266, Rank = 267, WinsAtRank = 268, Fought = 270, Won = 272, Lost = 274,
                             Drawn = 276;
}
// The result of a bout in the records: a tournament writes the left record
// (`round` already counts this win), a versus bout both.
void KarateRecordResult(std::uint8_t* left, std::uint8_t* right, bool versus, int course, int round, int winner,
                        int petRank);

// The pet selection the flow opens (kind 0 one pet, 1 two pets; skinned by
// frames 7, 8 and 6 of the karate screen list). `open` on the step's first
// call. The status: 0 still choosing, 4 chosen (RaceChoice's entrants 0 and 1
// hold the pets), 3 cancelled; the cursor row and column go out.
std::int32_t KaratePetSelect(std::int32_t kind, bool open, std::int32_t* row, std::int32_t* column);

// ---- Screen texts ----------------------------------------------------------------------------------

struct EfMsgTex;
// A message picture of a text in the text language (letter spacing 1, line
// spacing 4); its width goes to `width` when one is given. Null with width 0
// when the text is null or no message texture is free.
EfMsgTex* KarateMenuTextCreate(const char* text, std::uint16_t* width);

// ---- Fighters --------------------------------------------------------------------------------------

struct KarateLumoActionBlock {
    std::int8_t requested, step, eventIndex, eyes, mouth;
    std::uint8_t flags; // 0x2 keep face, 0x8 hit window, 0x10 impact or may-be-cheered, 0x20 dodge left
    std::uint16_t timer;
    std::int32_t currentRow;
    float frame;
    float direction[3];
    struct MotionCtrl* motion;
};
enum : std::uint8_t { ActKeepFace = 0x2, ActHitWindow = 0x8, ActImpact = 0x10, ActDodgeLeft = 0x20 };

struct KarateLumoWork {
    std::int16_t side;
    std::uint16_t flags; // 0x1 novice child, 0x2 down, 0x4 from a template, 0x8 keen, 0x100 out of the ring
    std::int16_t specialKind;
    Task* pet;
    KarateLumoActionBlock* action;
    std::uint8_t* record;
    const float* hitA;
    const float* hitB;
    float defence, evasion, speed, power, accuracy, endurance, stamina, hitPoints, spirit, maxHitPoints, charge;
};
enum : std::uint16_t { FighterNovice = 0x1, FighterDown = 0x2, FighterTemplate = 0x4, FighterKeen = 0x8,
                       FighterOut = 0x100 };
// Task flags of a fighter.
enum : std::uint16_t {
    FtReach = 0x100, FtHits = 0x200, FtMyHit = 0x400, FtExhausted = 0x800, FtLost = 0x1000, FtCheered = 0x2000,
    FtBlow = 0x4000, FtActionDone = 0x8000
};
// Fighter states (the task's mode byte).
enum : std::uint8_t { FsWait = 1, FsGuard, FsStepIn, FsAttack, FsEvade, FsDamaged, FsRest, FsLost = 10, FsWon = 11 };

Task* KarateLumoCreate(const void* source, const float position[3], std::int32_t facing, int side, int fromRecord);
void KarateLumoExec(Task* task);
void KarateLumoDestructor(Task* task);
KarateLumoWork* KarateLumoWorkOf(Task* task);
void KarateLumoResultPose(Task* task, const float position[3]);
void KarateLumoIntroVoice(int side);
// The fight parameters of seven abilities (the caller has scaled them).
void KarateDeriveParameters(KarateLumoWork* w, const std::uint16_t abilities[7]);
// The chance that an attack hits a defender in a state with a special kind.
float KarateHitChance(int defenderState, int defenderKind, float accuracy, float evasion);
// The damage of a blow (before it is taken from the hit points): r1..r3 the draws.
float KarateDamage(float power, float defence, float maxHitPoints, int defenderKind, float r1, float r2, float r3);
// Takes the damage; true when the fighter is knocked out (hit points below 0 while the bout runs).
bool KarateTakeDamage(KarateLumoWork* w, float damage, bool boutRunning);
// The stamina one frame costs, and a missed attack's cost.
float KarateStaminaDrain(float endurance);
float KarateMissCost(float spirit);
// The cheer of one frame for the player's fighter: a press marks it, the
// counter's value 5 counts it once. Returns the stamina gained.
float KarateCheerStep(std::uint16_t* taskFlags, bool pressed, int secondCounter, float spirit);
// True when a fighter at height y, down or not, with hit centre A at x is out.
bool KarateRingOutLost(bool down, float hitAx, float y);
float SetVectorLength(float v[3], float length);
float KarateVectorBetween(const float a[3], const float b[3], float out[3]);
float KarateFighterDistance();
float KarateFighterOffset(float out[3]);
void KarateFighterMidpoint(float out[3]);
Task* KarateSeRepeatCreate(Task* parent, int sound, int interval);

// The action machine.
struct KarateActionRow {
    std::int16_t blend, motion;
    std::int8_t eyes, mouth; // -1 own
    float events[5];         // -1 none
};
inline constexpr int KarateActionRows = 53;
extern const KarateActionRow KarateActionTable[KarateActionRows];
void KarateLumoSetAction(Task* fighter, int action);
void KarateLumoActionInit(Task* fighter);
void KarateLumoActionStep(Task* fighter);

// ---- Camera, judge and drummers ----------------------------------------------------------------

struct KarateCameraWork {
    std::uint16_t savedLevel;
    float followSpeed;
    float eye[3], eyeGoal[3], look[3], lookGoal[3], eyeStep[3], lookStep[3];
};
Task* KarateCameraCreate();
void KarateCameraExec(Task* task);
void KarateCameraResultView(Task* task);
void KarateCameraRelease();
// The follow view's goals from the two fighters' positions.
void KarateFollowGoals(const float left[3], const float right[3], float eyeGoal[3], float lookGoal[3]);
Task* KarateJudgeCreate(Task* flow);
Task* KarateDrummerMgrCreate();

// ---- Message ticker and exit plate --------------------------------------------------------------

// A ticker message id names an entry of the chain table: the message of the
// karate message file and the entry after it (-1 ends the chain, 127 the
// following entry, any other value that entry).
struct KarateTickerChainEntry {
    std::int8_t message, next;
};
inline constexpr int KarateTickerChainCount = 30, KarateTickerQueueSize = 4, KarateTickerPieceCount = 3;
inline constexpr int KarateTickerPieceWidth = 1024;
extern const KarateTickerChainEntry KarateTickerChainTable[KarateTickerChainCount];
// The entry after e in its chain, -1 at the chain's end.
int KarateTickerChainNext(int e);

struct KarateTickerPiece {
    EfMsgTex* picture;
    std::uint16_t x;
    std::int16_t start; // the line width when the piece was made
    std::uint16_t width;
};
struct KarateTickerWork {
    std::int8_t state;
    std::uint8_t bandAlpha;
    std::uint16_t startDelay;
    std::int8_t current; // queue entry shown, -1 none
    std::uint8_t restart;
    std::uint8_t queued;
    std::uint8_t pieceDelay;
    std::int16_t queue[KarateTickerQueueSize];
    float scrollX;
    std::int16_t textAlpha;
    std::int16_t lineWidth;
    std::int8_t lastPiece;
    std::int8_t lastMessage;
    std::uint8_t passedLast; // the line of the last queued message has gone by
    KarateTickerPiece pieces[KarateTickerPieceCount];
};
Task* KarateTickerCreate(Task* flow);
void KarateTickerExec(Task* task);
void KarateTickerDisplay(Task* task);
void KarateTickerDestructor(Task* task);
KarateTickerWork* KarateTickerWorkOf(Task* task);
// The flow's ticker (nothing without one): one message in place of the queue
// (none for a negative id), or one more queued when fewer than four are.
void KarateTickerSetMessage(int id);
void KarateTickerQueueMessage(int id);
// True once the line of the last queued message has scrolled by.
bool KarateTickerPassedLast();
// The picture of the chain from entry e for a slot: as many whole texts as fit
// in 1,024 units (the first text always, cut to 1,024 units). Null at a chain's
// end or when no picture can be made.
EfMsgTex* KarateTickerMakeText(KarateTickerWork* w, int e, int x, int slot);
void KarateTickerFreePieces(KarateTickerWork* w);
// The units two pieces of a line overlap in a text language.
int KarateTickerOverlap(int language);
// The longest head of a text (whole characters) no wider than `limit` units in
// the ticker's layout.
std::string KarateTickerCut(const std::string& text, int limit);

// The small plate with the back row's label beside the versus selection of a
// visit from the front end; it pulses while the selection's cursor is on its
// back item (the task's mode = state, id = row, flag 0x100 pulsing, second
// rotation word = pulse angle, scale x = pulse scale, scale z = alpha).
inline constexpr std::uint16_t KarateExitPulsing = 0x100;
Task* KarateExitPlateCreate(Task* flow);
void KarateExitPlateExec(Task* task);
void KarateExitPlateDisplay(Task* task);
// The plate's sprite colour in a state.
float KarateExitPlateColour(const TaskWork* w);

// The karate screen texture list the hall loads (Japanese or other-language sheet).
struct KwTexList;
KwTexList* KarateScreenTexList();
// The save block's mark of a won top course.
std::uint8_t& KarateTopCourseMark();
