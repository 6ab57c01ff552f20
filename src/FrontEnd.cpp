// The front-end module "ADVERTISE": its start, end and per-frame functions, the
// menu tasks, the menu module table with its set activation, the state blocks
// (saved across a stage, restored on return) and the screen dispatcher.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundBank.h"
#include "src/Text/MsgerText.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstring>

// Runs the menus as one module. AdvertiseInit clears the old tasks and has FrontEndInit create the
// menu tasks and pick the first screen. Each frame AdvertiseExec runs and displays the tasks, then
// FrontEndDispatch calls the update that MenuScreenId names; a result other than 0 ends the
// module. MenuStateSave copies the state blocks aside, and on the next entry FrontEndResume uses
// MenuReturnReason to decide whether they come back and which screen opens. MenuModuleSetActivate
// swaps the pictures in memory to suit the screen.
KartMenuResultsRecord KartMenuResults = {};
KartSelectModelFunc KartSelectModel = nullptr;
std::int32_t MenuScreenId = 0;
std::int32_t MenuSubState = 0;
std::int32_t MenuScreenTimer = 0;
// While this is not 0, AdvertiseExec leaves out the fade-in step.
std::int32_t MenuFadeInHold = 0;
// Read once by FrontEndResume and then set to 0, which stands for a start at the title.
std::int32_t MenuReturnReason = 0;
std::int32_t ButtonPromptsOn = 0;
std::int32_t FrontEndFirstEntry = 0;
// Starts at 1 and is dropped by FrontEndResume on an entry with a return reason.
std::int32_t TitleIntroPending = 1;
std::uint32_t FrontEndFrameCounter = 0;
// Any value but 0 hides the bottom prompts even while ButtonPromptsOn is set.
std::int32_t MenuPromptSuppress = 0;
std::int32_t MenuPromptSuppressPair = 0;
std::uint8_t FrontEndFlagByte = 0;
std::uint8_t FrontEndDrawFlag = 0;
std::uint8_t StorageWarningCode = 0;
std::int32_t AttractIndex = 0;
std::uint8_t AfterDemoFlag = 0;
Task* MenuOverlayTask = nullptr;
// Hooks for screens 21 to 23, in that order. Each pointer may be null and is tested before its
// call.
MenuPageHooks MenuPages[3] = {};

const AttractRow AttractTable[8] = {
    {-1, 0, 0, 0}, {13, 2, 0, 1}, {48, 2, 6, 7}, {50, 1, 4, 5},
    {-1, 0, 0, 0}, {54, 1, 0, 1}, {53, 2, 6, 7}, {46, 2, 4, 5},
};

// Sizes in 32-bit words, indexed by module row: row 12 has 96 words, or 384 bytes. They steer the
// raw clearing and copying below, so an entry must match its struct and must not exceed the 101
// words of a saved block.
const int MenuStateBlockSizes[MenuStateBlockCount] = {6,  40, 27, 37, 32, 47, 7, 5,  54,  18, 48,
                                                      4,  96, 35, 4,  6,  23, 9, 63, 101, 13, 22};

// A row's position is its module number, so the order must not change. A null load or unload is
// skipped on activation.
MenuModuleRow MenuModule[MenuModuleCount] = {
    {0, AlphaTitleLoad, AlphaTitleUnload},     // 0 alphaTitle
    {0, nullptr, nullptr},                     // 1 mainMenu
    {0, StageMapLoad, StageMapUnload},         // 2 stageMap
    {0, storyMainLoad, storyMainUnload},       // 3 storyMain
    {0, nullptr, nullptr},                     // 4 twoPVS
    {0, NewMenuLoad, NewMenuUnload},           // 5 newMenu
    {0, ArasujiLoad, ArasujiUnload},           // 6 arasuji
    {0, FadeManagerLoad, FadeManagerUnload},   // 7 fadeManager
    {0, OptionsLoad, OptionsUnload},           // 8 options
    {0, TvSettingLoad, TvSettingUnload},       // 9 tvSetting
    {0, soundTestLoad, soundTestUnload},       // 10 soundTest
    {0, AdvShareDataLoad, AdvShareDataUnload}, // 11 advShareData
    {0, fileSelectLoad, fileSelectUnload},     // 12 fileSelect
    {0, kartRaceLoad, kartRaceUnload},         // 13 kartRace
    {0, nullptr, nullptr},                     // 14 download
    {0, BossAttackLoad, BossAttackUnload},     // 15 bossAttack
    {0, nullptr, nullptr},                     // 16 tutorial
    {0, ScreenEffectLoad, ScreenEffectUnload}, // 17 screenEffect
    {0, EmblemResultLoad, EmblemResultUnload}, // 18 emblemResult
    {0, battleALoad, battleAUnload},           // 19 battleA
    {0, nullptr, nullptr},                     // 20 rvxTitle
    {0, battleBLoad, battleBUnload},           // 21 battleB
    {0, nullptr, nullptr},                     // 22 the controls page (the shell installs it)
    {0, nullptr, nullptr},                     // 23 none
    {0, nullptr, nullptr},                     // 24 the how-to-play pages (the shell installs them)
};

// The exec function is filled in by AdvertiseInit, after FrontEndInit has built the tasks and
// state it works on.
ModuleRecord AdvertiseRecord = {{'A', 'D', 'V', 'E', 'R', 'T', 'I', 'Z'}, 3, AdvertiseInit, AdvertiseFree, nullptr};

namespace {

// Blocks are copied and cleared by word count, so a field added without changing the count would
// break the build here instead of being cut off in the saved copy.
static_assert(sizeof(AlphaTitleBlock) == 6 * 4 && sizeof(ScreenEffectBlock) == 9 * 4 &&
                  sizeof(FadeManagerBlock) == 5 * 4 && sizeof(MenuBlockHead) == 4 * 4,
              "the built modules' blocks have their word counts");
static_assert(sizeof(StageMapBlock) == 27 * 4 && sizeof(StoryMainBlock) == 37 * 4 &&
                  sizeof(NewMenuBlock) == 47 * 4 && sizeof(ArasujiBlock) == 7 * 4 &&
                  sizeof(FileSelectBlock) == 96 * 4,
              "the menus' blocks have their word counts");
static_assert(offsetof(StageMapBlock, furtherSwitch) == 21 * 4, "the switch a resume clears is word 21");

// The blocks of the modules whose screens come later: their words are written
// by the screens (and saved and restored) like every other block.
struct FrontEndLaterBlock {
    MenuBlockHead head;
    // Fills the block up to 101 words with its head, the largest count in MenuStateBlockSizes, so
    // any row fits.
    std::int32_t rest[101 - 4];
};
FrontEndLaterBlock FrontEndLaterBlocks[MenuStateBlockCount] = {};
// Static storage outside the tasks, so the copies outlast the module's end and its next start.
std::int32_t FrontEndSavedBlocks[MenuStateBlockCount][101] = {};

// The one place that ties a row number to its block; MenuBlock and MenuBlockWords both go through
// it.
void* FrontEndBlockAddress(int row) {
    switch (row) {
    case MenuRowAlphaTitle: return &AlphaTitleState;
    case MenuRowFadeManager: return &FadeManagerState;
    case MenuRowAdvShareData: return &AdvShareDataState;
    case MenuRowStageMap: return &StageMapState;
    case MenuRowStoryMain: return &StoryMainState;
    case MenuRowNewMenu: return &NewMenuState;
    case MenuRowArasuji: return &ArasujiState;
    case MenuRowFileSelect: return &FileSelectState;
    case MenuRowScreenEffect: return &ScreenEffectState;
    case MenuRowOptions: return &OptionsState;
    case MenuRowBattleA: return &BattleAStateBlock;
    case MenuRowBattleB: return &BattleBStateBlock;
    case MenuRowKartRace: return &KartRaceState;
    case MenuRowBossAttack: return &BossAttackState;
    case MenuRowEmblemResult: return &EmblemResultState;
    case MenuRowSoundTest: return &SoundTestState;
    case MenuRowTvSetting: return &TvSettingState;
    // Rows without a block of their own share this array by index; a number outside the range
    // gives null.
    default: return row >= 0 && row < MenuStateBlockCount ? &FrontEndLaterBlocks[row] : nullptr;
    }
}

struct FrontEndQueuedStart {
    bool pending = false;
    int stage = 0;
    int character = 0;
    bool demo = false;
};
FrontEndQueuedStart FrontEndQueued;

// The queued start leaves the way a stage is chosen on the map; the other
// hand-over values (two players, mission) stay as the caller set them.
std::int32_t FrontEndQueuedLeave() {
    const FrontEndQueuedStart start = FrontEndQueued;
    // Clearing the flag makes the request work once; otherwise the next entry would leave again at
    // once.
    FrontEndQueued.pending = false;
    SetStageNumber(static_cast<std::uint16_t>(start.stage));
    SetPlayer1Character(start.character);
    DemoMode = start.demo ? 1 : 0;
    NextMode = start.demo ? ModeEnterDemo : ModeEnterStage;
    StoryReset();
    // Without a reason the next entry opens the title, unless one is set in the meantime.
    MenuReturnReason = 0;
    return 1;
}

// Returns 0 to stay in the front end; another value makes FrontEndDispatch end it.
std::int32_t FrontEndScreenUpdate() {
    switch (MenuScreenId) {
    case 0: return TitleScreenUpdate();
    case 1: return MainMenuUpdate();
    case 2: return StorySelectUpdate();
    case 3: return StageSelectUpdate();
    case 5: return StoryStartScreen();
    case 6: return OptionsScreenUpdate();
    case 10: return KartScreenUpdate();
    case 12: return BossAttackScreenUpdate();
    case 7: return TvSettingScreenUpdate();
    case 8: return SoundTestScreenUpdate();
    case 15: return EmblemResultScreen();
    case 16: return BattleScreenUpdate();
    case 9:
    case 24: return SaveDataUpdate();
    case 21:
    case 22:
    case 23: {
        // Screen 22 uses MenuPages[1]. A page without an update function counts as 0 and so stays
        // open.
        const MenuPageHooks& page = MenuPages[MenuScreenId - 21];
        if (page.fadeStep) page.fadeStep();
        if (page.draw) page.draw();
        return page.update ? page.update() : 0;
    }
    default:
        // The other screens come with their own menus; until then nothing runs.
        return 0;
    }
}

// The bottom row of prompts, queued from the menu-button picture.
void FrontEndPromptsQueue() {
    const int language = TextLanguage;
    struct Strip {
        int column;
        float depth, v0, v1;
    };
    // Measured on 1024 rows, the strips cover 0 to 55, 60 to 115 and 120 to 175, with 5 rows
    // between them.
    static const Strip strips[3] = {
        {0, 5.0f, 0.0f, 0.0537109f}, {1, 10.0f, 0.0585938f, 0.112305f}, {2, 0.0f, 0.117188f, 0.170898f}};
    for (int i = 0; i < 3; ++i) {
        // Screen 9 does without the third prompt. Breaking off is enough because that is the last
        // one.
        if (i == 2 && MenuScreenId == 9) break;
        const Strip& s = strips[i];
        MenuQuadQueue(MenuButtonTexture, ButtonPromptX(language, s.column), 440.0f, 256.0f, 30.0f, s.depth, 0.0f,
                      s.v0, 1.0f, s.v1, 0xFFFFFFFFu);
    }
}

void FrontEndMusicFadeIn() {
    BgmWork* music = MusicWork;
    if (!music) return;
    const int target = MonoSound == 1 ? -55 : 0;
    // The volume drops to -999 first and the target is queued. In states 0 and 1 the last line of
    // this function puts the target in place at once.
    if (music->player) BgmSetVolume(-999);
    music->queuedState = 2;
    music->targetVolume = target;
    if ((music->state == 0 || music->state == 1) && music->player) BgmSetVolume(target);
}

} // namespace

// The cast relies on a block beginning with its MenuBlockHead. A row outside the range gives null.
MenuBlockHead* MenuBlock(int row) { return static_cast<MenuBlockHead*>(FrontEndBlockAddress(row)); }

std::int32_t* MenuBlockWords(int row) { return static_cast<std::int32_t*>(FrontEndBlockAddress(row)); }

// An unknown row counts as 0 words, so a loop over its words does nothing.
int MenuBlockWordCount(int row) { return row >= 0 && row < MenuStateBlockCount ? MenuStateBlockSizes[row] : 0; }

// Stores the request for the next FrontEndDispatch. A second call before that replaces the first.
void FrontEndQueueStage(int stage, int character, bool demo) { FrontEndQueued = {true, stage, character, demo}; }

void AdvertiseSelect() { ModuleRecordSet(&AdvertiseRecord); }

void FrontEndRegister() {
    ModuleRegister("ADVERTISE", &AdvertiseRecord, AdvertiseSelect);
    OtherPrintRegister();
    EndingRegister();
    SoundTestMusicListInstall();
    PausePages.settings = {OptionsPauseOpen, OptionsPauseStep, OptionsPauseClose};
    PressStartPictureFunctions = {PressStartPictureLoad, [] { AlphaTitlePressStartDraw(1); }, PressStartPictureFree};
}

void AdvertiseInit() {
    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    HalfRateCounter = 0;
    // Must precede the creations below, which it would otherwise undo, the music task among them.
    TaskFreeAll();
    BgmTaskCreate();
    SeBankMenu();
    MenuSpriteFlushDiscard();
    StorageWarningCode = 0;
    if (!CardIndicatorTask) CardIndicatorCreate();
    std::memset(LightTableEx, 0, sizeof LightTableEx);
    // Lives are refilled on entry when none are left; other counts are kept here.
    if (Lives[0] == 0) LivesReset();
    MenuScreenSetUp();
    MenuOverlayTaskCreate();
    FrontEndInit();
    AdvertiseRecord.exec = AdvertiseExec;
    // Has to be read before the next line sets the byte to 0. 0xFF therefore marks a first entry
    // once, until something writes it again.
    FrontEndFirstEntry = ProgressByte == 0xFF ? 1 : 0;
    ProgressByte = 0;
    FrontEndFlagByte = 0;
    FrontEndDrawFlag = 0;
    MenuPromptSuppress = 0;
    MenuPromptSuppressPair = 0;
}

void AdvertiseFree() {
    MsgerTextFree();
    CardSystemEnd();
    // Freed on its own and set to null before TaskFreeAll, so no pointer to a freed task stays
    // behind.
    if (MenuOverlayTask) TaskFree(MenuOverlayTask);
    MenuOverlayTask = nullptr;
    SeStopAll();
    if (BgmTask) TaskFree(BgmTask);
    TaskFreeAll();
    // Stays 1 while the module is not running; AdvertiseExec sets it back to 0 each frame.
    FrontEndFlagByte = 1;
    StorageWarningCode = 0;
    MessageBoxTextsFree();
}

std::int32_t AdvertiseExec() {
    if (!MenuFadeInHold) FadeInStep();
    FrontEndFlagByte = 0;
    FrontEndDrawFlag = 0;
    // Fog off for the menus, unless something keeps the fog as it is.
    const KwFogSettings& fog = kwFogSettings();
    // Turns fog off and passes the present range and colour back unchanged.
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    // Tasks run before the dispatcher, so they act on what the screens wrote in the previous
    // frame.
    for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
    TaskDisplayAll();
    const std::int32_t result = FrontEndDispatch();
    ++FrontEndFrameCounter;
    return result == 1 ? 1 : 0;
}

void FrontEndInit() {
    // Handled before anything is created, and the flag is cleared so that the restore happens once
    // per demo.
    if (AfterDemoFlag) {
        SaveBlockRestore();
        AfterDemoFlag = 0;
    }
    // The creations reset their blocks, as fileSelectCreate and MenuIdleTaskCreate do, so they
    // must all come before FrontEndResume copies saved state back in.
    AlphaTitleCreate();
    MenuIdleTaskCreate(1, "mainMenuExec");
    StageMapCreate();
    ScreenEffectCreate();
    storyMainCreate();
    MenuIdleTaskCreate(4, "twoPVSExec");
    NewMenuCreate();
    ArasujiCreate();
    FadeManagerCreate();
    OptionsCreate();
    TvSettingCreate();
    soundTestCreate();
    AdvShareDataCreate();
    fileSelectCreate();
    kartRaceCreate();
    MenuIdleTaskCreate(14, "downloadExec");
    BossAttackCreate();
    MenuIdleTaskCreate(16, "tutorialExec");
    EmblemResultCreate();
    battleACreate();
    MenuIdleTaskCreate(20, "rvxTitleExec");
    battleBCreate();
    MenuScreenId = 0;
    MenuSubState = 0;
    MenuScreenTimer = 0;
    MenuFadeInHold = 0;
    FrontEndMusicFadeIn();
    // Comes last because it overrides the screen numbers set to 0 above when the player returns
    // from a stage.
    FrontEndResume();
}

void MenuIdleTaskCreate(int row, const char* name) {
    // Clears the row's full word count; a row without a block is skipped, but the task is made all
    // the same.
    if (MenuBlockHead* head = MenuBlock(row)) std::memset(head, 0, MenuStateBlockSizes[row] * sizeof(std::int32_t));
    TaskCreateWithWork(2, name, EmptyFunc, TaskWithWork);
}

void FrontEndResume() {
    const std::int32_t reason = MenuReturnReason;
    if (reason != 0) TitleIntroPending = 0;
    switch (reason) {
    case 3:
        // Restoring comes before activation, so the modules load with their saved state in place.
        MenuStateRestore();
        StageSelectModulesActivate();
        MenuSubState = 0;
        MenuScreenId = 3;
        // Word 21 is furtherSwitch, as the assertion near the top guarantees. Clearing it before
        // the restore would have no effect, since the saved value would return.
        MenuBlockWords(MenuRowStageMap)[21] = 0;
        break;
    case 4:
        MenuStateRestore();
        KartModulesActivate();
        MenuScreenId = 10;
        MenuSubState = 12;
        KartScreen.delay = 60;
        break;
    case 5:
        MenuStateRestore();
        BossAttackModulesActivate();
        MenuSubState = 0;
        MenuScreenId = 12;
        break;
    case 6:
        MenuStateRestore();
        EmblemResultModulesActivate();
        MenuScreenId = 15;
        MenuSubState = 1;
        break;
    case 9:
    case 10: BattleScreenResume(reason); break;
    default:
        // Reason 0 and unknown reasons open the title without restoring any saved block.
        TitleScreenEnter();
        MenuScreenId = 0;
        break;
    }
    MenuReturnReason = 0;
    // Done after the switch, because MenuStateRestore may have brought back a shown fade manager.
    FadeManagerState.head.shown = 0;
}

std::int32_t FrontEndDispatch() {
    PadStateRefresh();
    MenuThemeColourUpdate();
    // A queued start goes ahead of the current screen, whose update is then not called in that
    // frame.
    const std::int32_t result = FrontEndQueued.pending ? FrontEndQueuedLeave() : FrontEndScreenUpdate();
    if (result != 0) {
        // On leaving, 3 lives or fewer are reset, while 4 or more are carried on.
        if (Lives[0] < 4) LivesReset();
        return 1;
    }
    if (ButtonPromptsOn && MenuPromptSuppress == 0) FrontEndPromptsQueue();
    return 0;
}

// Call this before the front end is left: the next FrontEndInit resets the blocks.
void MenuStateSave() {
    for (int row = 0; row < MenuStateBlockCount; ++row)
        std::memcpy(FrontEndSavedBlocks[row], FrontEndBlockAddress(row), MenuStateBlockSizes[row] * sizeof(std::int32_t));
}

// The loaded word tells whether the module's pictures are in memory now; the
// front end was left and entered since the save, so it is never taken from the
// saved copy (else the next activation would not load the pictures again).
void MenuStateRestore() {
    for (int row = 0; row < MenuStateBlockCount; ++row) {
        MenuBlockHead* head = MenuBlock(row);
        const std::int32_t loaded = head->loaded;
        std::memcpy(FrontEndBlockAddress(row), FrontEndSavedBlocks[row], MenuStateBlockSizes[row] * sizeof(std::int32_t));
        head->loaded = loaded;
    }
}

void MenuStateResetAll() {
    // Rows 0, 7, 9, 12, 13, 16 and 17 are not in the list, so the file select, for one, keeps its
    // state.
    static const int rows[] = {1, 2, 3, 4, 5, 6, 10, 11, 14, 15, 18, 19, 20, 21, 8};
    for (int row : rows) {
        MenuBlockHead* head = MenuBlock(row);
        const std::int32_t loaded = head->loaded;
        std::memset(head, 0, MenuStateBlockSizes[row] * sizeof(std::int32_t));
        // Keeps the word in step with the pictures in memory. With 0 here a loaded module would
        // load again, and its unload would do nothing.
        head->loaded = loaded;
    }
    // These refill what the clearing wiped, so they must stay after the loop.
    NewMenuBlockDefaults();
    EmblemResultBuild();
    battleAReset();
    battleBReset();
    ArasujiReset();
    ScreenEffectReset();
}

void MenuModuleSetActivate(const int* rows, int count) {
    // With the settings open from the pause, the running music, voices and music task are left
    // alone.
    if (!PauseSettingsOpenFlag) {
        if (MusicWork && MusicWork->player) StreamStop(0);
        VoiceStopAll();
        if (BgmTask) TaskFree(BgmTask);
    }
    // All flags drop first, then the wanted ones are set. Repeated rows do no harm and rows
    // outside the table are ignored.
    for (MenuModuleRow& row : MenuModule) row.active = 0;
    for (int i = 0; i < count; ++i)
        if (rows[i] >= 0 && rows[i] < MenuModuleCount) MenuModule[rows[i]].active = 1;
    // Unloading is finished before the first load, so the old and new sets need not fit in memory
    // together.
    for (const MenuModuleRow& row : MenuModule)
        if (!row.active && row.unload) row.unload();
    // Also calls load for modules that stayed active; fileSelectLoad, for example, then returns at
    // once.
    for (const MenuModuleRow& row : MenuModule)
        if (row.active && row.load) row.load();
    BgmTaskCreate();
}

int MenuModulesActivate(int row) {
    static const int mainSet[] = {0, 3, 5, 12, 17, 11};
    // Row 0 stands for the whole main set, not for module 0 alone; the 6 must match the length of
    // mainSet. Other rows are activated by themselves.
    if (row == 0) MenuModuleSetActivate(mainSet, 6);
    else MenuModuleSetActivate(&row, 1);
    return BgmTask ? 1 : 0;
}

void MenuOverlayTaskCreate() {
    // The creation passes no name; the task system names it by the null text.
    MenuOverlayTask = TaskCreateWithWork(2, "((void *)0)", EmptyFunc, TaskWithWork);
    if (!MenuOverlayTask) return;
    MenuOverlayTask->displayLate = MenuOverlayDraw;
    // Whoever frees the task, the global becomes null, so AdvertiseFree does not free it a second
    // time.
    MenuOverlayTask->destructor = [](Task*) { MenuOverlayTask = nullptr; };
}

void MenuOverlayDraw(Task*) {
    // Sprites go out before the queued quads, so prompts and translated labels are drawn after
    // them.
    MenuSpriteFlush();
    MenuQuadFlush();
}
