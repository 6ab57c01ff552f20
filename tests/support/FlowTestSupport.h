/*
 * Gives a flow test a known starting point, then lets it feed input and count what a stage module
 * was asked to do. ResetFlow comes first: it empties the task levels, rewrites the globals and
 * releases the ports, so a button pressed with PressOnPort before it is lost. It also leaves no
 * module current, so TestStage::record has to be put in place afterwards.
 */
#pragma once
// Shared set-up of the stage-flow tests: every flow global back to its start value,
// no tasks, and a test stage module whose per-frame function counts its calls.
#include "src/player/PlayerCore.h"
#include "src/Kwutil/KwController.h"
#include "platform/loading/Loading.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/card/Card.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "tests/support/BarePlayer.h"

#include <cstring>

namespace flowtest {

// The counters are shared by the whole program, so they stand for one test's calls only once
// ResetFlow has zeroed them.
struct TestStage {
    static inline int starts = 0;
    static inline int ends = 0;
    static inline int frames = 0;
    static void Start() { ++starts; }
    static void End() { ++ends; }
    static std::int32_t Exec() {
        ++frames;
        return 0;
    }
    static inline ModuleRecord record = {{'T', 'E', 'S', 'T', ' ', ' ', ' ', ' '}, 0, Start, End, Exec};
};

// The controller record of a port, connected, with the given buttons newly pressed.
inline KwControllerRecord* Port(int port) { return kwGetControllerRecord(port * 6); }
// Marks the buttons both newly pressed and held, replacing earlier ones rather than adding to
// them. Nothing here ends the press: pressed stays set until something writes the record again,
// and notHeld is left as it was.
inline void PressOnPort(int port, std::uint32_t buttons) {
    KwControllerRecord* record = Port(port);
    record->support = 0x001F07FE;
    record->pressed = buttons;
    record->held = buttons;
}
inline void ReleasePorts() {
    for (int port = 0; port < PadPortCount; ++port) {
        KwControllerRecord* record = Port(port);
        // The assignment below wipes the whole record, so the info pointer is kept aside and put
        // back; without this the port would lose it.
        void* info = record->info;
        *record = KwControllerRecord{};
        record->support = 0x001F07FE;
        // The complement of held, which is now zero: every button counts as up.
        record->notHeld = 0xFFFFFFFFu;
        record->info = info;
    }
}

inline void ResetFlow() {
    GameMemoryInstall();
    TaskFreeAll();
    MemDeferredRelease(1);
    for (Task*& head : TaskLevelHeads) head = nullptr;
    // The stage flow's character loads make bare players.
    odytest::BarePlayerConnect();
    // Runs before the assignments below, so that their values stand over any it sets itself.
    PlayerSystemInit();
    GameMode = 0;
    ReturnMode = 0;
    TitleReturnRequest = TitleSeen = TitleEntryKind = 0;
    AdvertiseCounter = AdvertiseSkip = DirectPlayRequest = OtherPrintKind = 0;
    SaveBlockResetRequest = LoadingRearmRequest = 0;
    NowLoadingMode = 1;
    LoadingTipsShown = TipsTimer = 0;
    CardWarningByte = FrontEndKind = 0;
    GameState = 0;
    StageEndRequest = 0;
    RestartCount = 0;
    PauseOwner = PauseForbidden = 0;
    GameInputActive = 0;
    StageNumber = 5;
    PrevStageNumber = NextStageNumber = 0;
    StageSelectFlag = 0;
    StageSelectCharacter = -2;
    PlayerCharacter[0] = PlayerCharacter[1] = 0;
    TwoPlayerMode = TwoPlayerKind = SplitScreen = 0;
    MissionNumber = 0;
    DemoMode = 0;
    NextMode = 0;
    LumoKeyTaken = ChainContinue = StageCleared = ResultRunning = 0;
    HalfRateMode = 0;
    HalfRateCounter = 0;
    GardenFromMenu = 0;
    PlayerControl[0] = PlayerControl[1] = 0;
    DebugSwitch = 0;
    Lives[0] = Lives[1] = 4;
    Rings[0] = Rings[1] = 0;
    TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
    SaveStatus = 0;
    SaveSubState = SaveRetryFlag = 0;
    CardResult = -2;
    ClockFrameCount = 0;
    MiniEventRunning = 0;
    LonePlayerIndex = 0;
    FadeColor = 0xFF000000u;
    GameEndLatch = 0;
    GameFrameCount += 1000; // a new frame for the once-per-frame latches
    CurrentModuleRecord = nullptr;
    CurrentModuleRow = nullptr;
    TestStage::starts = TestStage::ends = TestStage::frames = 0;
    ReleasePorts();
    for (PadState& pad : PadStates) pad = PadState{};
    for (int i = 0; i < PadRecordCount; ++i) {
        StickAngle[i] = 0;
        StickStrength[i] = 0.0f;
    }
    for (int i = 0; i < PadPortCount; ++i) MenuHeld[i] = MenuPressed[i] = MenuRepeatCounter[i] = 0;
    std::memset(DemoRecords, 0, sizeof DemoRecords);
}

} // namespace flowtest
