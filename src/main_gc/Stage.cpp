#include "src/main_gc/Game.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjLight.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgerText.h"

#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"

#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwLibrary.h"
#include "src/player/Player.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/set/SetObject.h"
#include "src/land/Land.h"
#include "src/card/Card.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"

#include <cstdio>
#include <cstring>

std::int32_t RestartInPlace = 0;
std::int32_t PauseCursor = 0;
Task* ExtraTask = nullptr;
Task* SubProgramTask = nullptr;
std::uint8_t StageCameraBuffer[StageCameraBufferSize];
StageSubsystemHooks StageSubsystems{};

namespace {

void StageEnemyTableReset() {
    if (StageSubsystems.enemyTableReset) StageSubsystems.enemyTableReset();
}

// The frame whose empty-slot reset already cost a kart life.
std::uint32_t StageResetFrame = 0xFFFFFFFFu;
bool StageResetFrameValid = false;

void StageExtraDestructor(Task* task) {
    if (ExtraTask == task) ExtraTask = nullptr;
}

void StageSubProgramDestructor(Task* task) {
    if (SubProgramTask == task) SubProgramTask = nullptr;
}

// The sub-program manager: runs the stage module's per-frame function.
void StageSubProgramExec(Task* task) {
    auto* record = static_cast<ModuleRecord*>(task->userData.pointer);
    if (record && record->exec) record->exec();
}

bool StageIsChainSection(int stage) { return stage == 34 || stage == 35 || stage == 37 || stage == 38; }

int StageSigned() { return static_cast<std::int16_t>(StageNumber); }

void StageLoadOneCharacter(int slot) {
    const int id = PlayerCharacter[slot];
    // Each character id is tested in turn: exactly one loader runs.
    static constexpr void (*const loaders[8])(int) = {TavikLoad,   NoctelLoad, PelloLoad,       VorbexLoad,
                                                      GrumbolLoad, ZirraLoad,  RuskoWalkerLoad, VorbexWalkerLoad};
    if (id >= 0 && id < 8) loaders[id](slot);
    PlayerSetStartPos(slot);
}

void StageSwapCharacter(std::int32_t id) {
    if (PlayerTasks[0]) TaskFree(PlayerTasks[0]);
    SetPlayer1Character(id);
    PlayerCharactersLoad();
}

// The camera restarts for the screen count it was started with.
void StageCameraRestart() { CameraInit(CameraScreenCount); }

} // namespace

void PlayerCharactersLoad() {
    StageLoadOneCharacter(0);
    if (TwoPlayerMode) StageLoadOneCharacter(1);
}

int StageInit() {
    PlayActive = 1;
    PlayActiveLatch = 1;
    GameState = StateQuickStart;
    StageEndRequest = 0;
    RestartInPlace = 0;
    if (!LumoKeyTaken) DiscWarnClear();
    if (!ChainContinue) {
        GameState = StateLoad;
        CountersStageInit();
        ObjectSharedStateReset();
        StageOnceFlags = 0;
        CarriedAnimalCount = 0;
    }
    StageHistory[0] = StageHistory[1] = StageHistory[2] = 0xFFFF;
    GravityReset();
    PauseCursor = 0;

    const int stage = StageSigned();
    if (TwoPlayerMode) {
        MissionNumber = 0;
        const bool walkers = (PlayerCharacter[0] == 6 || PlayerCharacter[0] == 7) &&
                             (PlayerCharacter[1] == 6 || PlayerCharacter[1] == 7);
        if (walkers && TwoPlayerKind != 1 && TwoPlayerKind != 4) {
            if (stage != 71) SplitScreen = 0;
        } else {
            SplitScreen = 1;
        }
    } else {
        if ((stage > 60 && stage != 70) || StageIsRival(stage)) MissionNumber = 0;
        SplitScreen = 0;
    }

    for (Task*& head : TaskLevelHeads) head = nullptr;
    PauseTextsMake();
    if (TextLanguage <= 1) dressdraw::FixedListLoad("PRESSSTART", &PressStartList, PressStartListCapacity);
    else if (PressStartPictureFunctions.load) PressStartPictureFunctions.load();
    if (DemoMode) GameRandSeed(GameRandModeSeed);

    if (stage == 90) {
        SplitScreen = 1;
        CameraInit(2);
        CameraDataLoad();
        FullScreenFlag = 1;
    } else {
        CameraInit(SplitScreen == 1 ? 2 : 1);
    }
    std::memset(StageCameraBuffer, 0, sizeof StageCameraBuffer);

    // No object of this stage has been placed yet: the hunt the players' load
    // makes waits for the first placement pass, and a flag left raised by the
    // last run would have it choose its targets from empty lists at once.
    SetFirstPassDone = 0;
    if (stage != 70 && stage != 71) {
        PlayerSystemInit();
        PlayerCharactersLoad();
    } else {
        KartFlag = 1;
    }
    LandBuffersAlloc();
    StageEnemyTableReset();
    // Nothing of the previous stage or menu may go on sounding into this one.
    BgmTaskCreate();
    VoiceStopAll();
    SeStopAll();

    ExtraTask = TaskCreateWithWork(1, "Extra_Exec", Extra_Exec, TaskWithWork);
    if (ExtraTask) {
        if (!ExtraTask->work) {
            TaskFree(ExtraTask);
            ExtraTask = nullptr;
        } else {
            ExtraTask->destructor = StageExtraDestructor;
        }
    }
    SaveSubState = 0;
    SaveStatus = 0;
    SaveRetryFlag = 0;
    CardIndicatorCreate();
    return 1;
}

int StageLoad() {
    RestartCount = 0;
    if (StageSigned() < 2) StageNumber = 90;
    const int stage = StageSigned();
    kwFogSettings().lock = 0;

    if (stage == 90) {
        if (PlayerCharacter[0] == 7) StageSwapCharacter(3);
        else if (PlayerCharacter[0] == 6) StageSwapCharacter(2);
    } else if ((stage >= 3 && stage <= 60) || stage == 70) {
        if (PlayerCharacter[0] == 3) StageSwapCharacter(7);
        else if (PlayerCharacter[0] == 2) StageSwapCharacter(6);
    }
    for (LightEntry& entry : LightTable) entry = {};
    for (LightEntryEx& entry : LightTableEx) entry = {};
    SeBankStage();
    return StageModuleLoad();
}

// The per-stage services every stage start makes after its own start: the
// light file pair, the fog file with its tasks, and the hint texts.
static void StageServicesStart() {
    const int stage = StageSigned();
    char name[32];
    std::snprintf(name, sizeof name, "stg%02d_light.bin", stage < 0 ? 0 : stage % 100);
    LightFileLoad(name);
    StageFogStart(stage);
    HintTextsLoad(stage);
    std::snprintf(name, sizeof name, "mh%04d", stage < 0 ? 0 : stage % 10000);
    MsgerTextLoad(name);
}

void StageModuleStart() {
    // A water stage locks fog changes while its camera is above the surface;
    // whatever the last screen drawn left, a start begins unlocked, or its
    // "fog on unless locked" would do nothing.
    kwFogSettings().lock = 0;
    // The collision lists still name the last stage's freed tasks until the
    // first pass of this one: players made by the start read them before that.
    ColliStageInit();
    if (CurrentModuleRecord && CurrentModuleRecord->start) CurrentModuleRecord->start();
    StageServicesStart();
    StageRestartReset();
    PauseForbidden = 1;
    PlayersReset();
    StageCameraRestart();
    if (StageSubsystems.objectsStageStart) StageSubsystems.objectsStageStart();
}

void StageStart() {
    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    StageStartFlags();

    SubProgramTask = nullptr;
    if (CurrentModuleRecord) {
        Task* task = TaskCreateWithWork(2, "pfo->exec.subprgmanager", StageSubProgramExec, TaskWithWork);
        if (task && !task->work) {
            TaskFree(task);
        } else if (task) {
            task->userData.pointer = CurrentModuleRecord;
            task->destructor = StageSubProgramDestructor;
            SubProgramTask = task;
        }
    }
    LandPolyReset();
    ColliStageInit();
    SetStatusRearm();
    BgmPlay();
    TimersStart();
    if (TwoPlayerMode) {
        for (int player = 0; player < 2; ++player) PlayerSetTwoPlayerStartPos(player);
        if (TwoPlayerBannerCounter > 0) dressdraw::FixedListRelease(&TwoPlayerBannerList);
        TwoPlayerBannerCounter = 120;
        dressdraw::FixedListLoad("GAME2PTEX", &TwoPlayerBannerList, TwoPlayerBannerListCapacity);
    }
}

void StageStartFlags() {
    PauseForbidden = 1;
    PauseOwner = 0;
    StageCleared = 0;
    ResultRunning = 0;
    DisplayHide = 0;
    LonePlayerIndex = 0;
    PlayerControl[0] = 1;
    if (TwoPlayerMode) PlayerControl[1] = 1;
    HalfRateCounter = 0;
    StageEnemyTableReset();
    ObjectSharedStateReset();
    SetRingTotalCount();
    // A new start of play: new targets in the third mission, else keep the
    // pieces found before the restart.
    if (CurrentHunt) {
        if (MissionNumber == 3) {
            CurrentHunt->fullRestartRequest = 1;
        } else {
            CurrentHunt->keepFoundRestartRequest = 1;
        }
    }
}

void StageRestartReset() {
    const bool keep = RestartInPlace != 0;
    if (!keep) CountersRestore();
    ClockStopped = 1;
    if (keep) {
        SetStatusRestartKeep();
    } else {
        SetStatusRestart();
    }
    LightReset();
    StageEnemyTableReset();
    ObjectSharedStateReset();
    RestartRecordReset(0);
    RestartRecordReset(1);
    GravityReset();
    SpecialAttackClear();
    if (!keep && !StageIsChainSection(StageSigned())) LumoKeyTaken = 0;
    HudStageReset();
    FullScreenFlag = 0;
    if (!keep && CurrentHunt) CurrentHunt->fullRestartRequest = 1;
}

void PlayersReset() {
    if (RestartInPlace == 0) RingsScoreRestore();
    for (int slot = 0; slot < 2; ++slot) {
        if (PlayerTasks[slot]) {
            PlayerResetAfterMiss(slot);
            PlayerSetStartPos(slot);
        } else if (!StageResetFrameValid || StageResetFrame != GameFrameCount) {
            // An empty slot costs at most one kart life per frame, however many are empty.
            StageResetFrameValid = true;
            StageResetFrame = GameFrameCount;
            if (StageSigned() == 70) KartLifeLost(slot);
            ClockFrameCount = 0;
        }
    }
}

void StageRetryPrepare() {
    StageTeardown();
    StageEndRequest = 0;
    PlayersReset();
    StageCameraRestart();
}

void StageRestartFromStart() {
    RestartInPlace = 1;
    StageTeardown();
    StageEndRequest = 0;
    PlayersReset();
    StageCameraRestart();
    GameState = StateFadeIn;
    GravityReset();
    StageRestartReset();
    PauseForbidden = 1;
    PlayersReset();
    StageCameraRestart();
    if (StageSubsystems.objectsStageStart) StageSubsystems.objectsStageStart();
    StageStart();
    BgmPlay();
    RestartInPlace = 0;
}

void StageAdvance() {
    StageTeardown();
    StageEndRequest = 0;
    if (NextStageNumber != StageNumber) {
        GameState = StateNextModule;
        return;
    }
    PlayersReset();
    StageCameraRestart();
    GameState = StateFadeIn;
    GravityReset();
    StageRestartReset();
    PauseForbidden = 1;
    PlayersReset();
    StageCameraRestart();
    if (StageSubsystems.objectsStageStart) StageSubsystems.objectsStageStart();
    StageStart();
    FadeColor = 0xFF000000u;
    BgmPlay();
}

void StageRestartInPlace() {
    StageRestartReset();
    PauseForbidden = 1;
    PlayersReset();
    StageCameraRestart();
    if (StageSubsystems.objectsStageStart) StageSubsystems.objectsStageStart();
}

void StageTeardown() {
    ColliUpdate();
    LandPolyBuild();
    TaskFreeStageLevels();
    ColliUpdate();
    LandPolyBuild();
    VibStopAll();
    SeStopAll();
    SoundPaused = false;
    VoiceStopAll();
    StreamStop(1);
    StreamClose(1);
    // The banner's pictures go with the stage even when the banner has run out (its
    // counter at 0): a later mode change would otherwise free them under the list.
    dressdraw::FixedListRelease(&TwoPlayerBannerList);
    TwoPlayerBannerCounter = 0;
}

void StageModuleEnd() {
    ModuleUnload();
    if (StageSubsystems.objectsStageEnd) StageSubsystems.objectsStageEnd();
    MsgerTextFree();
    HintTextsFree();
    FogtaskManFree();
    ChainContinue = 0;
    ModuleHookTable.Clear();
    kwClearPrimitiveCaches();
}

int StageExit() {
    kwClearPrimitiveCaches();
    GardenFromMenu = 0;
    // A delayed save still waiting is written before its task goes with the others.
    SaveFileFlushPending();
    TaskFreeAll();
    PlayerSystemExit();
    BgmTaskEnd();
    ExtraTask = nullptr;
    SubProgramTask = nullptr;
    CameraExit();
    LandBuffersFree();
    PauseTextsFree();
    dressdraw::FixedListRelease(&PressStartList);
    if (PressStartPictureFunctions.release) PressStartPictureFunctions.release();
    CardSystemEnd();
    ResultRunning = 0;
    StageCleared = 0;
    DisplayHide = 0;
    PlayActive = 0;
    return 1;
}
