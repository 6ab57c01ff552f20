// The title screen (screen 0) with its attract sequence, and the set functions
// that enter the screens the title and a return from play lead to.
#include "src/FrontEndInternal.h"

#include "platform/loading/Loading.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

// May stay null; MainMenuModulesActivate then skips the call.
void (*MenuLeaderboardPrepare)() = nullptr;
MenuPlatformHooks MenuPlatform = {};

namespace {

constexpr int TitleIdleFrames = 1200;
constexpr int MainSetRows[] = {0, 3, 5, 11, 12, 17};

// A set activation followed by its music (none for a null name).
void TitleSetEnter(const int* rows, int count, const char* music) {
    // The step goes back to 0 with the activation, so the screen entered begins at its first step
    // and not at the number the last one stopped on.
    MenuModuleSetActivate(rows, count);
    MenuSubState = 0;
    if (!music) return;
    BgmSetName(music);
    BgmPlay();
}

// The common end of the side screens' sets: the backdrop shown, its picture
// (re)loaded and the prompts on.
void TitleSideScreenShown(int picture) {
    ScreenEffectState.head.shown = 1;
    // Picture 0 leaves the backdrop's present picture in place.
    if (picture) ScreenEffectLoadBackdrop(picture);
    ButtonPromptsOn = 1;
}

// The hand-over of an attract row that plays a stage (two players, demo input).
void TitleAttractStage(const AttractRow& row) {
    SetStageNumber(static_cast<std::uint16_t>(row.stage));
    TwoPlayerKind = static_cast<std::uint8_t>(row.variant);
    TwoPlayerMode = 1;
    SetPlayer1Character(row.character1);
    PlayerCharacter[1] = row.character2;
    // Rows led by character 6 or 7 play on one whole screen although two-player mode is on.
    SplitScreen = (row.character1 == 6 || row.character1 == 7) ? 0 : 1;
    BattleRules[0] = BattleRules[1] = 0;
    StoryReset();
    NextMode = ModeEnterDemo;
    DemoMode = 1;
}

// Starts the attract row that is due and moves the index on for the next idle spell. The result 1
// is passed on by TitleScreenUpdate, which otherwise returns 0.
std::int32_t TitleAttractStart() {
    SaveBlockCapture();
    // The double remainder also brings a negative index into the table: -1 becomes 7.
    const int index = ((AttractIndex % 8) + 8) % 8;
    const AttractRow& row = AttractTable[index];
    // A stage of -1 marks a row that shows a story sequence instead of a played demo.
    if (row.stage == -1) {
        DemoMode = 0;
        StartStorySequenceFour();
    } else {
        TitleAttractStage(row);
    }
    AttractIndex = (index + 1) % 8;
    AfterDemoFlag = 1;
    LivesReset();
    MissionNumber = 0;
    return 1;
}

void TitleStartPressed() {
    FadeManagerState.colour = 0x00000000u;
    NowLoadingMode = 0;
    CaptureFrameRequest = 1;
    AlphaTitleState.head.inputOn = 0;
    if (SaveSlotSelected == -1) {
        // No save has been read yet: the save-data screen comes first.
        SaveData.openedFrom = 0;
        SaveRetryFlag = 0;
        SaveDataScreenEnter();
        MenuScreenId = 9;
    } else {
        MainMenuModulesActivate();
        MenuScreenId = 1;
    }
    SeRequest(0x8008, nullptr, 0, 0);
}

} // namespace

// Runs one frame of the title, with MenuSubState as the step: 0 shows it, 1 waits for the intro, 2
// waits for Start, 3 waits until the title is gone and starts the attract row, 4 goes straight to
// the main menu. The first entry is sent to step 3, so an attract row comes before the title is
// seen.
std::int32_t TitleScreenUpdate() {
    AlphaTitleBlock& title = AlphaTitleState;
    if (FrontEndFirstEntry) {
        MenuSubState = 3;
        ProgressByte = 0;
        title.head.shown = 0;
    }
    const std::uint32_t pressed = MenuPressed[0];
    switch (MenuSubState) {
    case 0:
        title.head.shown = 1;
        title.head.inputOn = 1;
        MenuScreenTimer = 0;
        LoadingTipsShown = 0;
        // The flag is used up here, so later returns to step 0 show the title without the intro.
        if (TitleIntroPending) {
            AlphaTitleIntroStart();
            TitleIntroPending = 0;
        }
        MenuSubState = 1;
        break;
    case 1:
        if (!title.head.busy) {
            MenuSubState = 2;
        } else if ((pressed & PadStart) && AlphaTitle.introRunning) {
            // Start doesn't leave the title yet: it puts the intro at its end, and step 2 follows
            // once the module is no longer busy.
            AlphaTitle.introFrame = AlphaTitleIntroFrames;
        }
        break;
    case 2:
        // Bit 6 changes every 64 frames: counts 0 to 63 give 0, 64 to 127 give 1.
        title.blink = (FrontEndFrameCounter >> 6) & 1;
        MenuPromptSuppress = 0;
        if (pressed & PadStart) {
            // Start is tested before the timer, so a press on the very last idle frame still
            // counts. Step 0 cleared the timer, and the 1201st frame without Start ends the wait.
            TitleStartPressed();
        } else if (++MenuScreenTimer > TitleIdleFrames) {
            title.head.shown = 0;
            MenuSubState = 3;
        }
        break;
    case 3:
        // The hidden title has to finish its closing movement before the mode changes.
        if (!title.head.busy) return TitleAttractStart();
        break;
    case 4:
        title.head.inputOn = 0;
        MainMenuModulesActivate();
        MenuScreenId = 1;
        SeRequest(0x8008, nullptr, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

void StartStorySequenceFour() { StartStorySequence(4); }

void TitleScreenEnter() {
    MenuModulesActivate(0);
    MenuSubState = 0;
    BgmSetName("title.adx");
    BgmPlay();
    StorageWarningCode = 0;
    ButtonPromptsOn = 0;
}

void MainMenuModulesActivate() {
    AlphaTitleState.head.shown = 1;
    // The title picture stays up behind the main menu but no longer takes input.
    AlphaTitleState.head.inputOn = 0;
    TitleSetEnter(MainSetRows, 6, "advsng_1.adx");
    MainMenuEntriesSet();
    ScreenEffectState.head.shown = 0;
    if (MenuLeaderboardPrepare) MenuLeaderboardPrepare();
    MessageBoxTextsMake();
    ButtonPromptsOn = 1;
}

void MainMenuModulesLoad() {
    // Unlike MainMenuModulesActivate this starts no music and doesn't set the entries or message
    // texts; it shows the backdrop where the other hides it.
    TitleSetEnter(MainSetRows, 6, nullptr);
    TitleSideScreenShown(0);
}

void StageSelectModulesActivate() {
    static const int rows[] = {0, 2, 11, 17};
    TitleSetEnter(rows, 4, "advsng_4.adx");
    // Either byte of a pair unlocks: from here on both say so.
    for (int pair : {ProgressStageSelectA, ProgressKartA}) {
        const std::uint8_t either = ProgressFlagByte(pair) | ProgressFlagByte(pair + 1);
        // With 0 in one byte and 1 in the other, both end as 1; a pair of zeros stays locked.
        ProgressFlagByte(pair) = ProgressFlagByte(pair + 1) = either;
    }
    ButtonPromptsOn = 1;
}

void KartModulesActivate() {
    static const int rows[] = {11, 13, 17};
    TitleSetEnter(rows, 3, "advsng_4.adx");
    TitleSideScreenShown(3);
}

void BossAttackModulesActivate() {
    static const int rows[] = {11, 15, 17};
    TitleSetEnter(rows, 3, "advsng_4.adx");
    TitleSideScreenShown(3);
}

void EmblemResultModulesActivate() {
    static const int rows[] = {11, 17, 18};
    EmblemResultBuild();
    TitleSetEnter(rows, 3, "advsng_3.adx");
    TitleSideScreenShown(4);
}

void SoundTestModulesActivate() {
    static const int rows[] = {10, 11, 17};
    // The null name leaves the music alone on the way into the sound test.
    TitleSetEnter(rows, 3, nullptr);
    TitleSideScreenShown(0);
}
