/*
 * Defines the play state shared across the game as plain variables with their start values, plus
 * small functions that change or classify it. A stage-select choice is held in StageSelectFlag and
 * StageSelectCharacter and is used up in two steps: SetPlayer1Character takes the character,
 * SetStageNumber clears the flag. The character therefore has to be set first; after
 * SetStageNumber the choice would no longer be honoured. The variables have no locking of their
 * own.
 */
#include "src/misc/GameGlobals.h"

#include "src/misc/GameRand.h"

std::uint16_t StageNumber = 0;
std::uint16_t PrevStageNumber = 0;
std::uint16_t NextStageNumber = 0;
std::uint16_t StageHistory[3] = {0, 0, 0};
std::int32_t StageSelectFlag = 0;
// -2 stands for no character chosen; 0 could not, since it is an id that StageModeEnter passes.
std::int32_t StageSelectCharacter = -2;

std::int32_t PlayerCharacter[2] = {0, 0};
std::uint8_t CharacterVariant[2] = {0, 0};
std::uint8_t CharacterCostume[2] = {0, 0};
std::uint8_t FrozenPlayersMask = 0;
std::uint8_t TwoPlayerMode = 0;
std::uint8_t TwoPlayerKind = 0;
std::uint8_t BattleRules[2] = {0, 0};
std::int32_t TwoPlayerBoutWins[2] = {0, 0};
std::uint8_t SplitScreen = 0;
std::int8_t MissionNumber = 0;
std::uint8_t DemoMode = 0;

std::uint32_t NextMode = 0;
std::uint8_t LumoKeyTaken = 0;
std::uint8_t ChainContinue = 0;
std::uint8_t StageCleared = 0;
std::uint8_t ResultRunning = 0;
std::int8_t HalfRateMode = 0;
std::int32_t LogicUpdateCount = 0;
std::int32_t LogicUpdateIndex = 0;
std::uint8_t HalfRateCounter = 0;
std::uint32_t GameFrameCount = 0;
std::uint8_t MiniEventRunning = 0;
TwoPlayerStandingRecord TwoPlayerStanding[2] = {};
std::uint8_t VictoryPoseMask = 0;
std::uint8_t PoseInProgress = 0;
std::uint8_t PoseCameraFlag = 0;
std::int8_t PreviousWinnerModelKind = -1;
std::uint8_t TimeUpFlag = 0;
std::int32_t TwoPlayerStartCountdown = 0;
std::int8_t TwoPlayerStartState = -1;
std::int16_t TwoPlayerStartCounter = -1;
std::int8_t TextLanguage = 0;
std::uint8_t VoiceLanguage = 0;
std::uint8_t PictureLanguage = 1;
std::uint32_t GardenFromMenu = 0;
std::uint8_t GardenContest = 0;
std::uint8_t PlayerControl[2] = {0, 0};
std::uint8_t DisplayHide = 0;
std::uint8_t FullScreenFlag = 0;
std::uint8_t MonoSound = 0;
std::uint8_t VibrationOn = 0;
std::uint32_t DebugSwitch = 0;
std::uint8_t DebugCompleteSwitch = 0;
std::uint8_t DebugAllLeadUpgrades = 0;
std::uint32_t StageOnceFlags = 0;
std::uint8_t CarriedAnimalCount = 0;
std::uint8_t PersistentState[PersistentStateSize] = {};
std::uint8_t EventFlags[EventFlagCount] = {};
std::uint8_t EventInterruptRequest = 0;
std::uint8_t EventOptionBytes[2] = {};
std::uint8_t ScreenEndByte = 0;
std::uint8_t MenuInputActive = 0;

// The letter's position is the language number, 0 to 5. Any other number gives 'e', the same as
// language 1.
char TextLanguageLetter(int language) {
    static const char letters[] = {'j', 'e', 'f', 's', 'g', 'i'};
    return language >= 0 && language < 6 ? letters[language] : 'e';
}

void SetStageNumber(std::uint16_t stage) {
    // Must be saved before the overwrite. Setting 5 and then 7 leaves 5 here; setting the same
    // stage twice makes both numbers equal.
    PrevStageNumber = StageNumber;
    // Only the value 1 is used up by a stage change; other values are kept.
    if (StageSelectFlag == 1) StageSelectFlag = 0;
    StageNumber = stage;
}

// A pending stage-select character replaces `id` once. Resetting it to -2 makes the next call use
// its argument again, even while the flag is still 1.
void SetPlayer1Character(std::int32_t id) {
    if (StageSelectFlag == 1 && StageSelectCharacter != -2) {
        PlayerCharacter[0] = StageSelectCharacter;
        StageSelectCharacter = -2;
    } else {
        PlayerCharacter[0] = id;
    }
}

std::int32_t GetPlayerCharacter(std::int32_t player) {
    // Any non-zero player reads the second slot, unlike the control functions, where a number
    // other than 0 or 1 means both players.
    return player ? PlayerCharacter[1] : PlayerCharacter[0];
}

namespace {
// 0 or 1 changes one player; any other number, such as -1 or 2, changes both.
void GlobalsSetControl(std::int32_t player, std::uint8_t value) {
    if (player == 0 || player == 1) {
        PlayerControl[player] = value;
    } else {
        PlayerControl[0] = value;
        PlayerControl[1] = value;
    }
}
} // namespace

void ControllerEnable(std::int32_t player) { GlobalsSetControl(player, 1); }
void ControllerDisable(std::int32_t player) { GlobalsSetControl(player, 0); }

std::int32_t SinglePadPlay() { return TwoPlayerMode == 0 && GardenFromMenu == 0 ? 1 : 0; }

// Player 1 gets character 0 unless a stage-select choice is pending. Reseeding restarts the random
// sequence from GameRandModeSeed on each entry.
void StageModeEnter() {
    SetPlayer1Character(0);
    GameRandSeed(GameRandModeSeed);
}

bool StageIsAction(int stage) { return stage >= 0 && stage <= 59; }
// Reaches one stage further than StageIsAction: 60 counts here as well as in StageIsBoss, while 61
// to 69 do not.
bool StageHasMissions(int stage) { return stage < 61 || stage == 70; }
// These five lie within 0 to 59, so StageIsAction is true for them too; code that treats rivals
// apart has to test this first.
bool StageIsRival(int stage) {
    return stage == 19 || stage == 20 || stage == 29 || stage == 33 || stage == 42;
}
// A subset of the action stages, not a separate range.
bool StageIsFinalSection(int stage) { return stage >= 34 && stage <= 38; }
bool StageIsBoss(int stage) { return stage >= 60 && stage <= 67; }
// Of these two, only 70 also passes StageHasMissions.
bool StageIsKart(int stage) { return stage == 70 || stage == 71; }
bool StageIsGarden(int stage) { return stage == 90; }

ModuleHookSlots ModuleHookTable = {};
