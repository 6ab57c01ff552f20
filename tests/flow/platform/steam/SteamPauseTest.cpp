/*
 * Drives the Steam client's pause states frame by frame, with sound, drawing, spawning and
 * quitting replaced by hooks that record their calls. A test posts a Steam notice or scripts the
 * device poll, runs Frame, then checks the state, whether the game is held and the order of the
 * log. A pause ignores the buttons for its first 30 shown frames, so tests pass that wait before
 * they answer. The client is one shared instance, so tests with several rows put its fields back
 * themselves. One test goes without the fixture and starts a real process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/input/Input.h"
#include "platform/loading/Loading.h"
#include "platform/resource/Resource.h"
#include "platform/steam/SteamPause.h"
#include "src/misc/Misc.h"
#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/ScriptedInputBackend.h"
#include "tests/support/OnlineTestSupport.h"
#include "tests/support/DrawRecording.h"

namespace {

namespace fs = std::filesystem;
using SteamPauseClientState = TavikSteamClient::State;

constexpr uint32_t kSptCancel = kSteamPauseMenuCancel;
constexpr uint32_t kSptConfirm = kSteamPauseMenuConfirm;
constexpr uint32_t kSptUp = kSteamPauseMenuUp;
constexpr uint32_t kSptDown = kSteamPauseMenuDown;

// What the spawn hook was asked to start. The path is kept apart from argv, so a test can check
// that argv[0] repeats it.
struct SteamPauseSpawnCall {
    std::string path;
    std::vector<std::string> argv;
};

// The stream is a temporary that closes at the end of its statement. The file is therefore
// complete and no longer open for writing when the permissions change, which matters for a script
// that is run afterwards.
void SteamPauseWriteFile(const fs::path& path, const std::string& text, fs::perms perms) {
    std::ofstream(path) << text;
    fs::permissions(path, perms);
}

// The online client with every service of the pause machine recorded, the pause
// pictures loaded and a scripted device-change poll.
class SteamPauseTest : public onlinetest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        client = TavikSteamClient::GetInstance();
        SteamPauseHookSet hooks;
        // Each service leaves a short word in the log, so a test can compare which services ran
        // and in what order.
        hooks.soundPause = [this] { log.push_back("pause"); };
        hooks.soundResume = [this] { log.push_back("resume"); };
        hooks.vibrationStop = [this] { log.push_back("vib"); };
        hooks.padUpdate = [this] { log.push_back("pad"); };
        hooks.soundEffect = [this](int id) { log.push_back("se" + Hex(id)); };
        // With no answer scripted the poll reports 0, no change. The call is counted either way,
        // so tests can tell on which frames a poll took place.
        hooks.pollDeviceChange = [this]() -> int32_t {
            ++polls;
            if (answers.empty()) return 0;
            const int32_t answer = answers.front();
            answers.pop_front();
            return answer;
        };
        hooks.stillFrameGrab = [this] { log.push_back("grab"); };
        hooks.stillFrameDraw = [this](int alpha) { log.push_back("still" + std::to_string(alpha)); };
        hooks.drawNotice = [this] { log.push_back("notice"); };
        hooks.drawChoice = [this](int picture, int choice) {
            log.push_back("choice" + std::to_string(picture) + ":" + std::to_string(choice));
        };
        // The member is read when the hook is called, so a test may set gameExecutable after
        // SetUp.
        hooks.ownExecutable = [this] { return gameExecutable; };
        // The call is recorded before spawnOk decides the result, so a failed start also shows up
        // in spawns.
        hooks.spawn = [this](const std::string& path, const std::vector<std::string>& argv) {
            spawns.push_back({path, argv});
            return spawnOk;
        };
        // Quitting is only logged and the test goes on, so the client can be used again after it.
        hooks.quit = [this] { log.push_back("quit"); };
        SteamPauseHooks = hooks;
        // The flag alone is enough for the state machine to hold the game. No pictures are loaded,
        // as the drawing hooks only write to the log.
        PauseScreenReady = 1;
        std::fill(std::begin(MenuPressed), std::end(MenuPressed), 0u);
        TwoPlayerMode = 0;
        GardenFromMenu = 0;
    }
    void TearDown() override {
        // The recording hooks capture this fixture, so they must be replaced before it is
        // destroyed.
        SteamPauseHooks = SteamPauseDefaultHooks();
        PauseScreenReady = 0;
        std::fill(std::begin(MenuPressed), std::end(MenuPressed), 0u);
        TwoPlayerMode = 0;
        GardenFromMenu = 0;
        InputSystem::DestroyInstance();
        OnlineTest::TearDown();
    }

    // Gives lower-case digits without a prefix, so the effect 0x8009 appears in the log as
    // "se8009".
    static std::string Hex(int id) {
        std::ostringstream out;
        out << std::hex << id;
        return out.str();
    }
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    // One game frame's pass of the client with the menu words of ports 1 and 2.
    void Frame(uint32_t port1 = 0, uint32_t port2 = 0) {
        // The menu words are set for this one pass and cleared after it, so a press lasts exactly
        // one frame unless the test repeats it.
        MenuPressed[0] = port1;
        MenuPressed[1] = port2;
        client->RunFrame();
        MenuPressed[0] = MenuPressed[1] = 0;
    }
    // The held frames in which the buttons are not read, each with `press` held down.
    void IgnoredFrames(uint32_t press = 0) {
        // The count matches the wait of the state machine: a press in the frame after these 30 is
        // the first that is read.
        for (int i = 0; i < 30; ++i) Frame(press);
    }
    // Tests call Frame after posting and check the state then. Called without an argument it sends
    // a zeroed notice of the given type, which suits the notices whose content does not matter.
    template <class Notice>
    void Post(Notice notice = {}) {
        SteamLocal_PostCallback(Notice::k_iCallback, &notice, sizeof notice);
    }
    // Runs frames until the scripted poll reports a change; the question is then up.
    void ChangeControllers() {
        // The client polls on every 62nd frame, so 62 frames contain a poll wherever its counter
        // stands. The log is cleared at the end, so the grab made on entering is not seen by the
        // caller. A failed assertion leaves only this helper.
        answers = {1};
        for (int i = 0; i < 62 && client->state != SteamPauseClientState::ControllerChanged; ++i) Frame();
        ASSERT_EQ(client->state, SteamPauseClientState::ControllerChanged);
        log.clear();
    }

    // The shared instance, not owned by the fixture.
    TavikSteamClient* client = nullptr;
    std::vector<std::string> log;
    std::deque<int32_t> answers;
    int polls = 0;
    std::string gameExecutable;
    bool spawnOk = true;
    std::vector<SteamPauseSpawnCall> spawns;
};

TEST_F(SteamPauseTest, ControllerChangeIsPolledEvery62ndFrameAndAsksOverTheStillFrame) {
    ASSERT_EQ(client->state, SteamPauseClientState::Online);
    std::vector<int> pollFrames;
    // The poll in frame 62 reports nothing and the one in frame 124 reports the change.
    answers = {0, 1};
    for (int frame = 1; frame <= 124; ++frame) {
        const int before = polls;
        Frame();
        if (polls != before) pollFrames.push_back(frame);
        // Frame 124 is left out because the question comes up in it and the game is held from then
        // on.
        if (frame < 124) {
            EXPECT_FALSE(TavikSteamClient::HoldsGame()) << frame;
        }
    }
    EXPECT_EQ(pollFrames, (std::vector<int>{62, 124}));
    EXPECT_EQ(client->state, SteamPauseClientState::ControllerChanged);
    EXPECT_EQ(client->controllerChanged, 1);
    EXPECT_EQ(client->choice, 1);
    EXPECT_EQ(client->counter, 0);
    // The frame that enters the question only grabs the still picture. Pausing the sound, stopping
    // the vibration and drawing begin with the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"grab"}));
    EXPECT_TRUE(TavikSteamClient::HoldsGame());
    EXPECT_TRUE(SteamPauseActive());

    log.clear();
    Frame();
    // "still128" is the still frame drawn with alpha 128, and "choice0:1" is picture 0 with answer
    // 1 highlighted.
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "vib", "pad", "still128", "choice0:1"}));
    EXPECT_EQ(polls, 2) << "no poll while the question is up";
}

TEST_F(SteamPauseTest, PluggedPadIsNoticedThroughTheInputManager) {
    auto backend = std::make_unique<odytest::ScriptedInputBackend>();
    // The raw pointer is taken before the backend moves into the input system, so the test can
    // still plug in a pad later.
    odytest::ScriptedInputBackend* script = backend.get();
    InputSystem* input = InputSystem::CreateInstance(std::move(backend));
    input->inputManager->Init(nullptr, nullptr);
    // The scripted poll of the fixture gives way to the real one, which asks the input manager.
    SteamPauseHooks.pollDeviceChange = SteamPauseDefaultHooks().pollDeviceChange;

    // These frames include one real poll with nothing plugged in, which must leave the client
    // Online. The pad plugged in afterwards is then the only change.
    for (int i = 0; i < 62; ++i) Frame();
    EXPECT_EQ(client->state, SteamPauseClientState::Online);
    script->Plug(1);
    for (int i = 0; i < 62 && client->state == SteamPauseClientState::Online; ++i) Frame();
    EXPECT_EQ(client->state, SteamPauseClientState::ControllerChanged);
}

// One answer to the controller question: the play mode and highlighted choice before the press,
// the buttons of both ports, and whether the game should go on.
struct SteamPauseContinueRow {
    const char* name;
    int32_t offline;
    uint8_t twoPlayer;
    uint32_t gardenFromMenu;
    int32_t choice;  // highlighted answer when the button is pressed
    uint32_t port1;
    uint32_t port2;
    bool resumes;
};

TEST_F(SteamPauseTest, ControllerChangeAnswers) {
    // Choice 1 continues and choice 0 goes to the launcher. Cancel continues from either of them,
    // so the third row must not start anything. Port 2 is read only when TwoPlayerMode or
    // GardenFromMenu is set.
    const SteamPauseContinueRow rows[] = {
        {"confirm on continue", 0, 0, 0, 1, kSptConfirm, 0, true},
        {"cancel on continue", 0, 0, 0, 1, kSptCancel, 0, true},
        {"cancel on the launcher answer", 0, 0, 0, 0, kSptCancel, 0, true},
        {"continue while offline stays offline", 1, 0, 0, 1, kSptConfirm, 0, true},
        {"port 2 in two-player play", 0, 1, 0, 1, 0, kSptConfirm, true},
        {"port 2 when play went straight to the garden", 0, 0, 1, 1, 0, kSptCancel, true},
        {"port 2 ignored with one pad", 0, 0, 0, 1, 0, kSptConfirm, false},
        {"left and right do nothing", 0, 0, 0, 1, 0x40 | 0x80, 0, false},
    };
    for (const SteamPauseContinueRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A row that does not resume leaves the question open, so the client is put back by hand
        // before each row.
        client->state = row.offline ? SteamPauseClientState::Offline : SteamPauseClientState::Online;
        client->offline = row.offline;
        client->controllerChanged = 0;
        ChangeControllers();
        IgnoredFrames();
        TwoPlayerMode = row.twoPlayer;
        GardenFromMenu = row.gardenFromMenu;
        // Opening the question sets the choice to 1, so the row's own choice has to be written
        // after that.
        client->choice = row.choice;
        log.clear();
        Frame(row.port1, row.port2);
        TwoPlayerMode = 0;
        GardenFromMenu = 0;
        if (row.resumes) {
            EXPECT_EQ(client->state, row.offline ? SteamPauseClientState::Offline : SteamPauseClientState::Online);
            EXPECT_EQ(client->controllerChanged, 0);
            EXPECT_FALSE(TavikSteamClient::HoldsGame());
            EXPECT_EQ(log.back(), "se8009");
            EXPECT_EQ(log[log.size() - 2], "resume") << "sound comes back before the effect plays";
        } else {
            EXPECT_EQ(client->state, SteamPauseClientState::ControllerChanged);
            EXPECT_EQ(Count("resume"), 0);
            EXPECT_EQ(Count("se8009"), 0);
        }
        EXPECT_TRUE(spawns.empty());
        EXPECT_EQ(Count("quit"), 0);
    }
}

TEST_F(SteamPauseTest, ButtonsAreIgnoredForThirtyFramesAndOnlyTheMoveHappens) {
    ChangeControllers();
    // Cancel would close the question at once if it were read, so holding it for all 30 frames
    // shows that the wait applies to it.
    IgnoredFrames(kSptCancel);
    EXPECT_EQ(client->state, SteamPauseClientState::ControllerChanged);
    EXPECT_EQ(Count("se8009"), 0);
    EXPECT_EQ(Count("choice0:1"), 30) << "the question is drawn during the wait";

    log.clear();
    // This is the first frame after the wait, so the press counts. Down moves from choice 1 to
    // choice 0 with effect 8000 and does not answer the question.
    Frame(kSptDown);
    EXPECT_EQ(client->choice, 0);
    EXPECT_EQ(Count("se8000"), 1);
    Frame();
    EXPECT_EQ(log.back(), "choice0:0");
    Frame(kSptUp | kSptConfirm);
    EXPECT_EQ(client->choice, 1);
    EXPECT_EQ(client->state, SteamPauseClientState::ControllerChanged) << "up and confirm together: only the move";
    Frame(kSptDown | kSptCancel);
    EXPECT_EQ(client->choice, 0);
    EXPECT_EQ(client->state, SteamPauseClientState::ControllerChanged);
    // Since the log was cleared there were three moves: down, up and down again.
    EXPECT_EQ(Count("se8000"), 3);
    EXPECT_TRUE(spawns.empty());
}

TEST_F(SteamPauseTest, LauncherAnswerStartsTheLauncherWithRestartAndQuits) {
    odytest::TempDir dir;
    // The launcher is looked for in the folder of the game's executable, so both files are put
    // into the same temporary folder.
    gameExecutable = (dir.path() / "odyssa2").string();
    SteamPauseWriteFile(gameExecutable, "", fs::perms::owner_all);
    SteamPauseWriteFile(dir.path() / "Launcher", "", fs::perms::owner_all);

    ChangeControllers();
    IgnoredFrames();
    Frame(kSptDown);
    // Clearing here drops the sound of the move down, so the counts below belong to the confirm
    // press alone.
    log.clear();
    Frame(kSptConfirm);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(fs::path(spawns[0].path), dir.path() / "Launcher");
    EXPECT_EQ(spawns[0].argv, (std::vector<std::string>{spawns[0].path, "-r"}));
    EXPECT_EQ(log.back(), "quit");
    EXPECT_EQ(Count("se8001"), 1);
    EXPECT_EQ(Count("quit"), 1);
    // The game is on its way out, so the paused sound is not started again.
    EXPECT_EQ(Count("resume"), 0);
}

TEST_F(SteamPauseTest, WithoutAStartableLauncherTheGameStillQuits) {
    odytest::TempDir dir;
    gameExecutable = (dir.path() / "odyssa2").string();
    struct Row {
        const char* name;
        void (*prepare)(const fs::path& dir);
        bool spawnOk;
        size_t spawnCalls;
    };
    // The first four rows fail the check of the file itself, so spawn is not called. Only in the
    // last row is there a launcher to start, and there the start reports failure. The row with the
    // other spelling needs a file system that tells upper from lower case.
    const Row rows[] = {
        {"no launcher", [](const fs::path&) {}, true, 0},
        {"not executable",
         [](const fs::path& d) { SteamPauseWriteFile(d / "Launcher", "", fs::perms::owner_read | fs::perms::owner_write); },
         true, 0},
        {"a folder", [](const fs::path& d) { fs::create_directory(d / "Launcher"); }, true, 0},
        {"another spelling",
         [](const fs::path& d) { SteamPauseWriteFile(d / "launcher", "", fs::perms::owner_all); }, true, 0},
        {"start fails", [](const fs::path& d) { SteamPauseWriteFile(d / "Launcher", "", fs::perms::owner_all); }, false,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one folder, so whatever the row before left is removed under both
        // spellings. remove_all also handles the row that made a folder.
        fs::remove_all(dir.path() / "Launcher");
        fs::remove_all(dir.path() / "launcher");
        row.prepare(dir.path());
        spawnOk = row.spawnOk;
        spawns.clear();
        // The quit hook did not end anything, so the client still stands where the row before left
        // it.
        client->controllerChanged = 0;
        client->state = SteamPauseClientState::Online;
        ChangeControllers();
        IgnoredFrames();
        Frame(kSptDown);
        log.clear();
        Frame(kSptConfirm);
        EXPECT_EQ(spawns.size(), row.spawnCalls);
        EXPECT_EQ(Count("quit"), 1);
        EXPECT_EQ(Count("se8001"), 1);
    }
    // An executable path that could not be read: no launcher to look for.
    EXPECT_EQ(SteamPauseLauncherPath(""), "");
    // A bare name has no folder to look in and gives an empty path as well.
    EXPECT_EQ(SteamPauseLauncherPath("odyssa2"), "");
}

TEST(SteamPauseLauncher, StartsTheProgramDirectlyWithoutAShell) {
    odytest::TempDir dir;
    // Shell words in the folder name must stay part of the path.
    const fs::path folder = dir.path() / "game dir; touch injected";
    fs::create_directories(folder);
    const fs::path out = dir.path() / "args.txt";
    // The script prints its argument count and each argument, all followed by a bar. It writes to
    // a .tmp file and renames it, so the loop below cannot read a half-written line.
    SteamPauseWriteFile(folder / "Launcher",
                        "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + out.string() + ".tmp\"\nmv \"" + out.string() +
                            ".tmp\" \"" + out.string() + "\"\n",
                        fs::perms::owner_all);
    ASSERT_TRUE(SteamPauseStartLauncher((folder / "odyssa2").string(), SteamPauseSpawnProcess));
    std::string args;
    // The launcher runs as its own process, so the test waits for its output, at most 500 times 10
    // ms, about 5 seconds.
    for (int i = 0; i < 500 && args.empty(); ++i) {
        std::ifstream in(out);
        std::getline(in, args);
        if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The program's own name is not counted, so "-r" is the single argument: a 1, then "-r".
    EXPECT_EQ(args, "1|-r|");
    // A shell would have split the folder name at the semicolon and run touch. The file could then
    // lie in the temporary folder or in the working folder, so both are checked.
    EXPECT_FALSE(fs::exists(dir.path() / "injected"));
    EXPECT_FALSE(fs::exists("injected"));
    // A path that is not absolute is refused.
    EXPECT_FALSE(SteamPauseSpawnProcess("relative/Launcher", {"Launcher", "-r"}));
}

TEST_F(SteamPauseTest, LostConnectionShowsTheNoticeUntilConfirmedThenPlaysOnOffline) {
    struct Row {
        const char* name;
        int notice;
    };
    const Row rows[] = {{"servers disconnected", k_iSteamServersDisconnected},
                        {"connect failure", k_iSteamServerConnectFailure}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before ends in Offline, so the client is put back online for the second notice.
        client->state = SteamPauseClientState::Online;
        client->offline = 0;
        client->connectionLost = 0;
        log.clear();
        // The notice is a template argument fixed at compile time, so the row's number has to
        // choose between two calls.
        if (row.notice == k_iSteamServersDisconnected) Post<SteamServersDisconnected_t>();
        else Post<SteamServerConnectFailure_t>();
        Frame();
        EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost);
        EXPECT_EQ(client->offline, 1);
        EXPECT_EQ(client->connectionLost, 1);
        // As with the controller question, the entering frame only grabs the picture. The notice,
        // the paused sound and the still frame come in each of the frames after it.
        EXPECT_EQ(log, (std::vector<std::string>{"grab"}));
        EXPECT_TRUE(TavikSteamClient::HoldsGame());

        log.clear();
        // Confirm is held throughout the wait and must not close the notice early.
        IgnoredFrames(kSptConfirm);
        EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost);
        EXPECT_EQ(Count("notice"), 30);
        EXPECT_EQ(Count("pause"), 30);
        EXPECT_EQ(Count("still128"), 30);
        Frame(kSptCancel);
        EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost) << "only confirm acknowledges";

        log.clear();
        Frame(kSptConfirm);
        EXPECT_EQ(client->state, SteamPauseClientState::Offline);
        EXPECT_EQ(client->connectionLost, 0);
        EXPECT_EQ(client->offline, 1);
        EXPECT_FALSE(TavikSteamClient::HoldsGame());
        EXPECT_EQ(Count("resume"), 1) << "leaving the notice gives the sound back";
        EXPECT_EQ(log.back(), "se8009");
        log.clear();
        // Offline play does not hold the game, so an ordinary frame leaves the log empty.
        Frame();
        EXPECT_EQ(client->state, SteamPauseClientState::Offline);
        EXPECT_TRUE(log.empty());
    }

    // Offline play still notices a controller change and comes back offline.
    ChangeControllers();
    IgnoredFrames();
    Frame(kSptConfirm);
    EXPECT_EQ(client->state, SteamPauseClientState::Offline);
}

TEST_F(SteamPauseTest, ReconnectEndsThePauseAndResumesSound) {
    Post<SteamServersDisconnected_t>();
    Frame();
    // These frames pause the sound, so there is something to resume when the connection returns.
    // They are fewer than 30, and the reconnect ends the pause without any button.
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_EQ(client->state, SteamPauseClientState::ConnectionLost);
    log.clear();
    Post<SteamServersConnected_t>();
    Frame();
    EXPECT_EQ(client->state, SteamPauseClientState::Online);
    EXPECT_EQ(client->offline, 0);
    EXPECT_EQ(client->connectionLost, 0);
    EXPECT_EQ(Count("resume"), 1);
    EXPECT_EQ(Count("pause"), 0);
    EXPECT_FALSE(TavikSteamClient::HoldsGame());
    EXPECT_FALSE(SteamPauseActive());
    Post<SteamServersConnected_t>();
    Frame();
    EXPECT_EQ(Count("resume"), 1) << "no resume without a pause";

    // During the controller question the reconnect returns to Online, but the
    // unanswered change brings the question straight back: the sound stays paused.
    ChangeControllers();
    Frame();
    log.clear();
    Post<SteamServersConnected_t>();
    Frame();
    EXPECT_EQ(client->state, SteamPauseClientState::ControllerChanged);
    EXPECT_EQ(client->offline, 0);
    EXPECT_EQ(client->choice, 1);
    // The question starts afresh with its counter at 0, so the full wait of 30 frames has to pass
    // again before confirm is read.
    EXPECT_EQ(client->counter, 0);
    EXPECT_EQ(Count("grab"), 1);
    EXPECT_EQ(Count("resume"), 0);
    IgnoredFrames();
    Frame(kSptConfirm);
    EXPECT_EQ(client->state, SteamPauseClientState::Online);
    EXPECT_EQ(Count("resume"), 1);
}

TEST_F(SteamPauseTest, WithoutPausePicturesTheGameRunsOnUntilTheyAreLoaded) {
    // The client still enters ConnectionLost, but it does not hold the game while this flag is 0.
    PauseScreenReady = 0;
    Post<SteamServersDisconnected_t>();
    Frame();
    EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost);
    EXPECT_FALSE(TavikSteamClient::HoldsGame());
    // 40 frames are more than the wait of 30, so a confirm would have been read if these frames
    // counted.
    for (int i = 0; i < 40; ++i) Frame(kSptConfirm);
    EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost);
    EXPECT_EQ(log, (std::vector<std::string>{"grab"})) << "no pause, no drawing, no input";

    // Reconnecting now has no sound to give back.
    Post<SteamServersConnected_t>();
    Frame();
    EXPECT_EQ(client->state, SteamPauseClientState::Online);
    EXPECT_EQ(Count("resume"), 0);

    // The pause shows, with the full input wait, once the pictures are loaded.
    Post<SteamServersDisconnected_t>();
    Frame();
    // These ten frames pass without pictures and must not shorten the wait. Once the flag is set,
    // 30 more frames are still ignored.
    for (int i = 0; i < 10; ++i) Frame();
    PauseScreenReady = 1;
    EXPECT_TRUE(TavikSteamClient::HoldsGame());
    log.clear();
    IgnoredFrames(kSptConfirm);
    EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost);
    EXPECT_EQ(Count("notice"), 30);
    Frame(kSptConfirm);
    EXPECT_EQ(client->state, SteamPauseClientState::Offline);
}

// The stage's pause pictures from the sample tree: loading them lets the machine
// hold the game, and its notice and question are the pause menu's message boxes
// on the loaded box picture; releasing them lets the game run on again.
TEST_F(SteamPauseTest, StagePausePicturesHoldTheGameWhileLoaded) {
    // Collects what the real drawing code draws, since the hooks of the fixture draw nothing.
    odytest::DrawRecording recording;
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ResetLoadingHooks();
    SetResourceDataFolder(kResourceDefaultDataFolder);
    // The renderer gets only the raw pointer, so it is cleared at the end of the test, before the
    // device is destroyed.
    std::unique_ptr<Runix::RenderCore::RenderDevice> device(Runix::RenderCore::CreateNullRenderDevice(640, 480));
    Runix::RenderCore::SetRenderDevice(device.get());
    // This fixture does not set the text language, so the test saves the old value and writes it
    // back. The message checked below is the one for language 1.
    const int8_t language = TextLanguage;
    TextLanguage = 1;
    PauseScreenReady = 0;
    PauseTextsMake();
    EXPECT_EQ(PauseScreenReady, 1u);

    Post<SteamServersDisconnected_t>();
    Frame();
    EXPECT_TRUE(TavikSteamClient::HoldsGame());
    // The default hooks are called directly here, because the client itself still runs with the
    // logging ones.
    const SteamPauseHookSet real = SteamPauseDefaultHooks();
    dressdraw::DrawLogClear();
    real.drawNotice();
    ASSERT_EQ(dressdraw::DrawsOf("box.picture").size(), 1u);
    // The right edge of the box: 85 + 512 = 597.
    EXPECT_FLOAT_EQ(dressdraw::DrawsOf("box.picture")[0].x1, 85 + 512);
    ASSERT_EQ(dressdraw::DrawsOf("box.message").size(), 1u);
    EXPECT_EQ(dressdraw::DrawsOf("box.message")[0].text, "An internet connection is required.");
    dressdraw::DrawLogClear();
    real.drawChoice(PauseChoiceControllerChange, 0);
    ASSERT_EQ(dressdraw::DrawsOf("box.message").size(), 1u);
    EXPECT_EQ(dressdraw::DrawsOf("box.message")[0].text, PauseConfirmText(1, 7));
    ASSERT_EQ(dressdraw::DrawsOf("box.second").size(), 1u);
    // Choice 0 is the lower answer, so with it highlighted the second line is drawn in full white.
    EXPECT_EQ(dressdraw::DrawsOf("box.second")[0].colour, 0xFFFFFFFFu);

    // Freeing the texts clears PauseScreenReady, which releases the game at once, although the
    // client is still in ConnectionLost.
    PauseTextsFree();
    EXPECT_EQ(PauseScreenReady, 0u);
    EXPECT_FALSE(TavikSteamClient::HoldsGame());
    dressdraw::DrawLogClear();
    real.drawNotice();
    EXPECT_TRUE(dressdraw::DrawLog().empty()) << "no box once the pictures are released";
    TextLanguage = language;
    Runix::RenderCore::SetRenderDevice(nullptr);
    ResetLoadingHooks();
}

TEST_F(SteamPauseTest, OverlayDoesNotPause) {
    // Both the opening and the closing of the overlay are posted, each with a frame of its own,
    // and neither may change the state or touch a service.
    GameOverlayActivated_t overlay{};
    overlay.active = 1;
    Post(overlay);
    Frame();
    overlay.active = 0;
    Post(overlay);
    Frame();
    EXPECT_EQ(client->state, SteamPauseClientState::Online);
    EXPECT_FALSE(TavikSteamClient::HoldsGame());
    EXPECT_FALSE(SteamPauseActive());
    EXPECT_TRUE(log.empty());
}

TEST_F(SteamPauseTest, PauseBeginEntersTheNoticeOnce) {
    // The notice is entered at once by this call, without a Steam callback and without a frame.
    SteamPauseBegin();
    EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost);
    SteamPauseBegin();
    EXPECT_EQ(Count("grab"), 1) << "entering the state it is in changes nothing";
    EXPECT_TRUE(TavikSteamClient::HoldsGame());
    IgnoredFrames();
    Frame(kSptConfirm);
    EXPECT_EQ(client->state, SteamPauseClientState::Offline);

    // From the controller question too.
    ChangeControllers();
    // One frame of the question raises its counter, so the check for 0 below shows that the change
    // to the notice starts the count again.
    Frame();
    SteamPauseBegin();
    EXPECT_EQ(client->state, SteamPauseClientState::ConnectionLost);
    EXPECT_EQ(client->counter, 0);
    log.clear();
    Frame();
    EXPECT_EQ(Count("notice"), 1);
}

} // namespace
