#pragma once
// What is being played and the switches every part of a stage reads.
//
// Plain globals of the main thread. Front-end screens, the story sequence and
// the stage flow write them; everyone else reads them.
#include "platform/config/LaunchConfig.h"

#include <cstdint>

// Stage selection.
extern std::uint16_t StageNumber;
extern std::uint16_t PrevStageNumber;
extern std::uint16_t NextStageNumber;
extern std::uint16_t StageHistory[3];     // 0xFFFF = empty
extern std::int32_t StageSelectFlag;
extern std::int32_t StageSelectCharacter; // -2 = none

// Players. Character ids 0..7 (runner, rival runner, sidekick, villain,
// treasure hunter, rival hunter, sidekick's walker, villain's walker).
extern std::int32_t PlayerCharacter[2];
extern std::uint8_t TwoPlayerMode;  // non-zero: two players; 2 ends the match after one bout
extern std::uint8_t TwoPlayerKind;
// The two rule bytes of a two-player battle (the first is the hunt's rule:
// 1 one piece, first find wins; 0 and 2 three pieces, two finds win).
extern std::uint8_t BattleRules[2];
// The bouts each player has won in the current two-player match; the match totals
// are the save data's (TwoPlayerMatchWins, Card.h).
extern std::int32_t TwoPlayerBoutWins[2];
extern std::uint8_t SplitScreen;
extern std::int8_t MissionNumber;   // 0..4
extern std::uint8_t DemoMode;       // 0 play, 1 demo, 2 demo that writes its record
// The character selection's per-slot choices of two-player play: the variant
// flag (the speed family's second forms) and the costume byte (0 or 1).
extern std::uint8_t CharacterVariant[2];
extern std::uint8_t CharacterCostume[2];
// One bit per player whose character is held still (no actions, no movement).
extern std::uint8_t FrozenPlayersMask;

// Flow switches.
extern std::uint32_t NextMode;
extern std::uint8_t LumoKeyTaken;
extern std::uint8_t ChainContinue;
extern std::uint8_t StageCleared;
extern std::uint8_t ResultRunning;
extern std::int8_t HalfRateMode;     // 2: six logic updates per five frames
extern std::int32_t LogicUpdateCount;
extern std::int32_t LogicUpdateIndex;
extern std::uint8_t HalfRateCounter;
// 1 while a mini event runs (the mini-event player sets it; the clock stops).
extern std::uint8_t MiniEventRunning;
// Advanced by LogicUpdateCount every frame (the game frame): the identity of the current frame.
extern std::uint32_t GameFrameCount;
extern std::int8_t TextLanguage;     // 0 j, 1 e, 2 f, 3 s, 4 g, 5 i
extern std::uint8_t VoiceLanguage;   // 0 Japanese, 1 English
extern std::uint8_t PictureLanguage; // 0 Japanese, 1 English, 2 European
// InputWay (per controller port, pad or keyboard) lives with the key table
// (platform/config/LaunchConfig.h).
// Player 1's input-way word: non-zero: pad prompts, texts from "Message/";
// 0: keyboard prompts, texts from "MessageK/".
inline std::int32_t& KeyboardPrompts = InputWay[0];
extern std::uint32_t GardenFromMenu;
// The garden contest a two-player battle enters (0 none, 1 the race, 2 karate).
extern std::uint8_t GardenContest;
extern std::uint8_t PlayerControl[2];
extern std::uint8_t DisplayHide;     // 0 all; 1 levels 2..5 hidden on screen 0; 2 on screen 1; 3 both
extern std::uint8_t FullScreenFlag;  // the camera's full-screen flag
extern std::uint8_t MonoSound;
extern std::uint8_t VibrationOn;
extern std::uint32_t DebugSwitch;
// With DebugSwitch 1 the play frame toggles it (L held, X pressed); while it is on,
// the next emblem count fills the save block first.
extern std::uint8_t DebugCompleteSwitch;
// A debug byte: while nonzero the lead gets all six of its upgrades whatever the
// progress holds.
extern std::uint8_t DebugAllLeadUpgrades;

// A word of objects that act once per stage visit: the stage start clears it whole,
// the shared object-state reset clears its low byte (not in the sections 34 to 38 of
// the final stage, so their marks survive a restart there).
extern std::uint32_t StageOnceFlags;
// The small animals caught, carried from one stage to the next: the animal
// counter starts from it and leaves its count there when its stage is cleared;
// the start of stage play (not a section of a chain) clears it.
extern std::uint8_t CarriedAnimalCount;

// Two-player play: per player the three standing flags (first, second and
// third place after a miss; at most one set) and the display timer that
// shows them, set by the player's miss code and read by the two-player HUD.
struct TwoPlayerStandingRecord {
    std::uint8_t flags[3];
    std::int16_t timer;
};
extern TwoPlayerStandingRecord TwoPlayerStanding[2];
// Poses: the players held in a pose (1 player 0, 2 player 1, 0 none), the
// pose-in-progress flag, the pose camera flag (bit 0 while its camera runs)
// and the model kind of the previous two-player winner (-1 none).
extern std::uint8_t VictoryPoseMask;
extern std::uint8_t PoseInProgress;
extern std::uint8_t PoseCameraFlag;
extern std::int8_t PreviousWinnerModelKind;
// Set when a timed stage or a two-player countdown ran out.
extern std::uint8_t TimeUpFlag;
// The two-player start poses publish their countdown for the two-player HUD:
// frames left, the poses' state (-1 before they start) and counter.
extern std::int32_t TwoPlayerStartCountdown;
extern std::int8_t TwoPlayerStartState;
extern std::int16_t TwoPlayerStartCounter;

// The game's progress state, saved and loaded whole with the game: the story's
// state (its first 29 bytes the upgrade flags), the heard-music field and the award
// marks. The event flags are one byte each, nonzero = set; the save packs them to bits.
constexpr int PersistentStateSize = 512;
constexpr int EventFlagCount = 610;
// The heard-music field: bit i & 7 of byte HeardMusicOffset + (i >> 3) is music file i
// of the sound test's list.
constexpr int HeardMusicOffset = 40;
constexpr int HeardMusicBytes = 32;
extern std::uint8_t PersistentState[PersistentStateSize];
// The unlock flags of the front end's menus, kept in the persistent state so
// that the save carries them. They come in pairs (either byte of a pair
// unlocks): the stage selection, and the kart races; then one byte per menu
// theme that has to be unlocked (themes 4 to 7).
constexpr int ProgressFlagsOffset = 104;
enum ProgressFlag : int {
    ProgressStageSelectA,
    ProgressStageSelectB,
    ProgressKartA,
    ProgressKartB,
    ProgressTheme4,
    ProgressTheme5,
    ProgressTheme6,
    ProgressTheme7,
    ProgressFlagCount,
};
inline std::uint8_t& ProgressFlagByte(int flag) { return PersistentState[ProgressFlagsOffset + flag]; }
extern std::uint8_t EventFlags[EventFlagCount];

// The cut-scene player's runtime words: the interruption request the read-error
// recovery sets while a cut scene runs (the event is then replayed), the two
// option bytes the player keeps cleared while it runs, the byte the score, result
// and cut-scene screens set when they end, and the menu-input byte the player sets
// while it loads and plays.
extern std::uint8_t EventInterruptRequest;
extern std::uint8_t EventOptionBytes[2];
extern std::uint8_t ScreenEndByte;
extern std::uint8_t MenuInputActive;

// The file-name letter of a text language ("j", "e", "f", "s", "g", "i"); 'e' when out of range.
char TextLanguageLetter(int language);

void SetStageNumber(std::uint16_t stage);
void SetPlayer1Character(std::int32_t id);
std::int32_t GetPlayerCharacter(std::int32_t player);
void ControllerEnable(std::int32_t player);
void ControllerDisable(std::int32_t player);
std::int32_t SinglePadPlay();
// The action of the stage-selection game mode: player 1's character from a pending
// selection (else 0) and the random generator reseeded.
void StageModeEnter();

// Stage-number classes (all on the signed value).
bool StageIsAction(int stage);            // 0..59
bool StageHasMissions(int stage);         // below 61, or 70
bool StageIsRival(int stage);             // 19, 20, 29, 33, 42
bool StageIsFinalSection(int stage);      // 34..38
bool StageIsBoss(int stage);              // 60..67
bool StageIsKart(int stage);              // 70, 71
bool StageIsGarden(int stage);            // 90

// Fourteen hooks that the running module fills (message text, trails, kart, garden,
// cut scene); cleared by the stage teardown. Slots 0 to 3 have their own types:
// the message-window opener (the arguments of EfMsgWnd0Create) and the object
// trails' allocate, draw and free; slots 4 to 13 take and give one word and are
// reached by index.
using ModuleHook = std::intptr_t (*)(std::intptr_t);
struct Task;
struct ComObjTrail;
struct ComObjTrailStyle;
using ModuleMsgWindowHook = Task* (*)(int variant, const char* text, std::int32_t pageTime, int language);
using ModuleTrailAllocHook = ComObjTrail* (*)(int points);
struct KwVector;
using ModuleTrailDrawHook = void (*)(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector* head);
using ModuleTrailFreeHook = void (*)(const ComObjTrailStyle* style, ComObjTrail* trail);
struct ModuleHookSlots {
    ModuleMsgWindowHook msgWindow;  // slot 0
    ModuleTrailAllocHook trailAlloc; // slot 1
    ModuleTrailDrawHook trailDraw;   // slot 2
    ModuleTrailFreeHook trailFree;   // slot 3
    ModuleHook words[14];            // slots 4 to 13 (0 to 3 unused here)
    ModuleHook& operator[](int slot) { return words[slot]; }
    // Every slot empty (the stage teardown).
    void Clear() { *this = ModuleHookSlots{}; }
    bool Empty() const {
        for (ModuleHook hook : words)
            if (hook) return false;
        return !msgWindow && !trailAlloc && !trailDraw && !trailFree;
    }
};
extern ModuleHookSlots ModuleHookTable;

// What a module's number hook (slot 5) fills for the HUD's two-digit numbers
// (number flag 0x10): the glyph's texture rectangle (left, top, right, bottom,
// 0..1) and the texture list it comes from. The hook takes the record's address.
struct KwTexList;
struct ModuleNumberStyle {
    float rect[4];
    KwTexList* texList;
};
// The global texture id those glyphs are drawn with.
inline constexpr std::int32_t ModuleNumberTexture = 10000000;
