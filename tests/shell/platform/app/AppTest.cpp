/*
 * Tests the application shell in one process, from reading the launcher's command line to
 * registering the game's modules. Much of what is checked lives in globals and singletons, such as
 * AppActive, FullScreenMode, MainWindow and the LaunchConfig and MetricsAgent instances, so the
 * tests set a known state before acting and reset globals that could mislead a later test.
 * Environment variables are changed through ScopedEnv, and files and locks go into temporary
 * folders. The window procedure tests replace WndProcActions with counters and read the SDL event
 * queue to see whether a quit was asked for.
 */
#include <gtest/gtest.h>

#include "platform/app/AppDialogs.h"
#include "platform/app/AppGlobals.h"
#include "platform/app/BuiltInModules.h"
#include "platform/app/AppLifecycle.h"
#include "platform/app/FrameTimer.h"
#include "platform/app/InstanceLock.h"
#include "platform/app/Language.h"
#include "platform/app/MainWindow.h"
#include "platform/app/MetricsAgent.h"
#include "platform/config/LaunchConfig.h"
#include "src/FrontEnd.h"
#include "src/main_gc/Game.h"
#include "src/player/Player.h"
#include "tests/support/BarePlayer.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the variable changes.
        if (const char* old = std::getenv(name)) previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that did not exist is removed again, not left behind as an empty one.
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }
private:
    // Borrowed, not copied: the name must outlive this object, which string literals do.
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(CommandLine, OnlyExactlyMinusRIsALauncherRestart) {
    struct Case {
        const char* text;
        bool restart;
    } cases[] = {
        {"-r", true},   {"-r ", false}, {" -r", false}, {"-R", false}, {"/r", false},
        {"-rx", false}, {"", false},    {nullptr, false}, {"-r -r", false},
    };
    // A null text is replaced for the message, since streaming a null char pointer is undefined.
    for (const Case& c : cases) EXPECT_EQ(IsLauncherRestartCommandLine(c.text), c.restart) << (c.text ? c.text : "(null)");
}

TEST(Language, LauncherCodesMapToTextVoiceAndPictureLanguages) {
    struct Case {
        int32_t launcher;
        uint8_t text, voice, picture;
    } cases[] = {
        {0, 1, 1, 1}, {1, 4, 1, 2}, {2, 3, 1, 2}, {3, 2, 1, 2}, {4, 5, 1, 2},
        {5, 0, 0, 0}, {6, 1, 1, 1}, {7, 1, 1, 1}, {-1, 1, 1, 1},
    };
    // Codes outside 0 to 5 give the same languages as code 0, so 6, 7 and -1 all expect 1, 1, 1.
    // Code 5 is the one row where voice and picture become 0.
    for (const Case& c : cases) {
        ApplyLauncherLanguage(c.launcher);
        EXPECT_EQ(TextLanguage, c.text) << c.launcher;
        EXPECT_EQ(VoiceLanguage, c.voice) << c.launcher;
        EXPECT_EQ(PictureLanguage, c.picture) << c.launcher;
    }
    // The three languages are globals, so they are left at those of launcher code 0 for the tests
    // that follow.
    ApplyLauncherLanguage(0);
}

TEST(Language, QuitQuestionOfAnUnknownLanguageIsEnglishWithoutTheBlank) {
    // Language 0 has a blank before the question mark and unknown language 7 has none, so the
    // fallback is a text of its own and not entry 0.
    EXPECT_STREQ(QuitQuestionText(0), "Are you sure you want to quit TAVIK ODYSSA 2 ?\nYour progress will not be saved!");
    EXPECT_STREQ(QuitQuestionText(7), "Are you sure you want to quit TAVIK ODYSSA 2?\nYour progress will not be saved!");
    EXPECT_STREQ(QuitQuestionText(5), "TAVIK ODYSSA 2を終了してもよろしいですか？\n進行状況は保存されません！");
    EXPECT_STREQ(QuitQuestionText(1),
                 "Sind Sie sicher, dass Sie TAVIK ODYSSA 2 beenden wollen?\nIhr Fortschritt wird nicht gespeichert.");
}

TEST(Window, CentredPositionKeepsTheTopOnScreen) {
    int x = 0, y = 0;
    // Across, half of 1920 - 853 is 533.5 and 534 is expected, so the half pixel is not cut off.
    // Down, half of 1080 - 480 is exactly 300.
    CentreWindowPosition(1920, 1080, 853, 480, &x, &y);
    EXPECT_EQ(x, 534);
    EXPECT_EQ(y, 300);
    // A window larger than the screen may hang over the left edge: (800 - 1280) / 2 = -240. Down,
    // the same sum gives -212, which is raised to 0.
    CentreWindowPosition(800, 600, 1280, 1024, &x, &y);
    EXPECT_EQ(x, -240);
    EXPECT_EQ(y, 0);
}

// Records what the window procedure asks of sound, vibration and the quit question.
class WindowProcTest : public ::testing::Test {
protected:
    // Static, so the lambdas in SetUp can reach them without capturing the fixture. They outlive a
    // single test, which is why SetUp clears them.
    static inline int pauses = 0, stops = 0, resumes = 0, questions = 0, answer = kQuitAnswerNo;
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // A quit event left by an earlier test would make QuitQueued report true too soon.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        saved_ = WndProcActions;
        pauses = stops = resumes = questions = 0;
        answer = kQuitAnswerNo;
        // The entries go by position: pause, stop, resume, question. The question reads answer
        // when it is called, so a test can change the reply between two events.
        WndProcActions = {[] { ++pauses; }, [] { ++stops; }, [] { ++resumes; },
                          [](SDL_Window*) { ++questions; return answer; }};
        AppActive = 1;
        FullScreenMode = 0;
    }
    void TearDown() override {
        WndProcActions = saved_;
        AppActive = 1;
        FullScreenMode = 0;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    static SDL_Event WindowEvent(Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        return event;
    }
    // Peeks without taking the event, so a found quit stays queued. A test that closes the window
    // again must flush the queue first, or it would see the earlier quit.
    static bool QuitQueued() {
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    }
    MainWndProcActions saved_{};
};

TEST_F(WindowProcTest, FocusChangesPauseAndResumeOnlyOnAChange) {
    // The second loss arrives with AppActive already 0 and must not pause or stop again. The gains
    // below are doubled for the same reason.
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(AppActive, 0);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(resumes, 0);
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(AppActive, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(pauses, 1);
}

TEST_F(WindowProcTest, CloseAsksInWindowedModeOnly) {
    answer = kQuitAnswerNo;
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(QuitQueued());

    answer = kQuitAnswerYes;
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(QuitQueued());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    answer = -1;  // the dialog closed some other way
    // Only kQuitAnswerNo keeps the program running: a reply of -1 queues the quit just as yes
    // does.
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(QuitQueued());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // In full screen the quit is queued without asking, so the count is reset to show that it
    // stays 0.
    FullScreenMode = 1;
    questions = 0;
    MainWndProc(nullptr, WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(QuitQueued());
}

TEST_F(WindowProcTest, KeyPressesAreSwallowed) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // Alt+F4 as a key press must neither ask nor quit.
    key.key.keysym.sym = SDLK_F4;
    key.key.keysym.mod = KMOD_LALT;
    EXPECT_EQ(MainWndProc(nullptr, key), 0);
    EXPECT_FALSE(QuitQueued());
    EXPECT_EQ(questions, 0);
}

TEST_F(WindowProcTest, MainLoopRunsTheFrameLimitAndAsksForTheLastFrame) {
    HeadlessControls controls;
    controls.frameLimit = 3;
    controls.screenshotPath = "last.png";
    // Cleared first, so the path found after the loop can only come from this run.
    ScreenshotRequestPath.clear();
    FrameTimer* timer = FrameTimer::GetInstance();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(RunMainLoop(controls), 3);
    EXPECT_EQ(ScreenshotRequestPath, "last.png");  // no render core here to take it
    // Equality is allowed because two frames can fall within the same millisecond.
    EXPECT_LE(timer->previousMs, timer->currentMs);
    ScreenshotRequestPath.clear();
}

TEST_F(WindowProcTest, InactiveLoopRunsNoFrameAndEndsOnTheQuitMessage) {
    AppActive = 0;
    // Queued before the loop starts. An inactive loop counts no frames, so the limit of 5 is never
    // reached and this message is what ends it.
    PostQuitMessage();
    HeadlessControls controls;
    controls.frameLimit = 5;
    EXPECT_EQ(RunMainLoop(controls), 0);
}

TEST(Window, MainWindowIsAnOpenGlWindowWithTheGameTitleAndClientSize) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Width and height are the first and third arguments, with another one between them.
    SDL_Window* window = CreateMainWindow(640, nullptr, 360, true);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_EQ(MainWindow, window);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "TAVIK ODYSSA 2");
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    SDL_DestroyWindow(window);
    // The global would otherwise keep pointing at the destroyed window.
    MainWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(AppStartup, ScreenSaverIsSwitchedBackOnOnlyIfItWasOnAtStart) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (bool wasOn : {false, true}) {
        // Each turn starts with the screen saver off, so finding it on afterwards can only be the
        // work of AppShutdown.
        SDL_DisableScreenSaver();
        ScreenSaverWasActive = wasOn;
        AppShutdown();
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, wasOn);
    }
    ScreenSaverWasActive = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(AppStartup, StartUpReadsDebugModeCopiesKeysAndShutDownUndoesMetrics) {
    odytest::TempDir dir;
    // The Config paths are relative, so the working folder decides which files are read.
    odytest::ScopedCwd cwd(dir.path());
    ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    dir.write("Config/StageSelectConfig.ini", "[in_game_debug]\ndebug = 3\n");
    dir.write("Config/UserConfig.cfg", R"(<UserConfig Analytics="1"/>)");
    dir.write("Config/Keyboard.cfg", R"(<Players><P><A index="25"/></P></Players>)");
    LaunchConfig* config = LaunchConfig::GetInstance();
    ASSERT_NE(config, nullptr);
    // The configuration is a shared instance that may hold values from elsewhere. The files must
    // be written before Load, and Load must run before AppInit uses the values.
    config->Load();

    // The render device needs the game window (a GL window; hidden here).
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();

    ASSERT_TRUE(AppInit(window));
    EXPECT_EQ(DebugMode, 3);
    EXPECT_EQ(KeyTable[1].slot, 1);
    // The index 25 from the file arrives as key 43, so it is translated on the way and not copied.
    EXPECT_EQ(KeyTable[1].key, 43);
    EXPECT_TRUE(MetricsActive);
    AppShutdown();
    EXPECT_FALSE(MetricsActive);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "odyssa2" / "metrics.log"));

    // The same key under another section does not count, and DebugMode must fall back to 0 instead
    // of keeping the 3 of the first start.
    dir.write("Config/StageSelectConfig.ini", "[other]\ndebug = 3\n");
    dir.write("Config/UserConfig.cfg", R"(<UserConfig Analytics="0"/>)");
    config->Load();
    ASSERT_TRUE(AppInit(window));
    EXPECT_EQ(DebugMode, 0);
    EXPECT_FALSE(MetricsActive);
    AppShutdown();

    // Without a window no device can be made: start-up fails instead of going on.
    EXPECT_FALSE(AppInit(nullptr));
    // Shutdown is also run after a failed start-up, and before the window is destroyed.
    AppShutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(HeadlessControls, FrameCountComesFromTheEnvironment) {
    {
        // The inner block restores both variables before the checks below it.
        ScopedEnv frames("ODYSSA2_FRAMES", "12");
        ScopedEnv shot("ODYSSA2_SCREENSHOT", "/tmp/x.png");
        const HeadlessControls c = ReadHeadlessControls();
        EXPECT_EQ(c.frameLimit, 12);
        EXPECT_EQ(c.screenshotPath, "/tmp/x.png");
    }
    // The whole text must be a number that is not negative: "12x" is refused outright and not read
    // as 12.
    for (const char* bad : {"abc", "-3", "12x"}) {
        ScopedEnv frames("ODYSSA2_FRAMES", bad);
        EXPECT_EQ(ReadHeadlessControls().frameLimit, -1) << bad;
    }
    // These two checks expect the surrounding environment to leave both variables unset.
    EXPECT_FALSE(ReadHeadlessControls().nullDevice);
    EXPECT_EQ(ReadHeadlessControls().stage, -1);
    // Only "1" selects the null device; "yes" and "2" do not. Stages 0 to 99 pass and 100 gives
    // -1. The two are read independently: in the last row "3a" is refused while the null device
    // stays on.
    const struct {
        const char* nullDevice;
        const char* stage;
        bool expectNull;
        int expectStage;
    } cases[] = {
        {"1", "3", true, 3}, {"0", "0", false, 0}, {"yes", "99", false, 99},
        {"", "100", false, -1}, {"2", "-1", false, -1}, {"1", "3a", true, -1},
    };
    for (const auto& c : cases) {
        ScopedEnv null("ODYSSA2_NULL_DEVICE", c.nullDevice);
        ScopedEnv stage("ODYSSA2_STAGE", c.stage);
        const HeadlessControls controls = ReadHeadlessControls();
        EXPECT_EQ(controls.nullDevice, c.expectNull) << c.nullDevice;
        EXPECT_EQ(controls.stage, c.expectStage) << c.stage;
    }
    EXPECT_EQ(ReadHeadlessControls().character, -1) << "the stage's own character";
    // The first pair spells out its type so that the rest can be bare braces. The limits are 0 and
    // 7: 8 gives -1, as does "2b".
    for (const auto& [text, expect] : {std::pair{"4", 4}, {"0", 0}, {"7", 7}, {"8", -1}, {"-1", -1}, {"2b", -1}}) {
        ScopedEnv character("ODYSSA2_CHARACTER", text);
        EXPECT_EQ(ReadHeadlessControls().character, expect) << text;
    }
}

// A headless run of a stage plays it with the character the game gives it: the
// stage map's node, else the first story step that plays it.
TEST(HeadlessControls, EachStageTakesTheCharacterTheMapOrTheStoryGivesIt) {
    // Character 0 is a real result as well as the fallback, so a row expecting 0 does not by
    // itself tell which way it was found.
    const struct {
        int stage;
        int character;
    } cases[] = {
        {30, 0}, {5, 4}, {7, 4}, {34, 0}, {36, 6}, {3, 0}, {4, 1}, {9, 6}, {11, 7}, {18, 5},
        {35, 7}, {37, 5},  // the final base's later sections, in the chain's order
        {42, 0},  // hero story's last stage
        {61, 1},  // only the dark story plays it
        {65, 1},  // only the last story
        {1, 0},   // no map node, no story step: the lead
    };
    for (const auto& c : cases) EXPECT_EQ(StageCharacterOf(c.stage), c.character) << "stage " << c.stage;
}

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    odytest::TempDir runtime;
    // A private folder keeps the test apart from a copy of the game that is running.
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    EXPECT_EQ(InstanceLock::LockPath(), (runtime.path() / "MUTEX_PROCESS_TAVIKOD2").string());
    // Both holders live in one process, so the lock has to conflict within a process too. Classic
    // fcntl record locks would not, as they belong to the process.
    InstanceLock first;
    InstanceLock second;
    ASSERT_EQ(first.Acquire(), InstanceLock::Result::Acquired);
    EXPECT_EQ(second.Acquire(), InstanceLock::Result::AlreadyRunning);
    first.Release();
    // The object refused before can try again; a refusal does not spoil it.
    EXPECT_EQ(second.Acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, WithoutARuntimeFolderTheTemporaryLockCarriesTheUserId) {
    odytest::TempDir temp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    ScopedEnv tmp("TMPDIR", temp.path().string());
    // A temporary folder can be shared by several users, so the user id keeps their locks apart.
    // The name in the runtime folder has no such suffix.
    EXPECT_EQ(InstanceLock::LockPath(),
              (temp.path() / ("MUTEX_PROCESS_TAVIKOD2-" + std::to_string(getuid()))).string());
}

TEST(InstanceLock, AnUnusableRuntimeFolderFails) {
    odytest::TempDir runtime;
    // The parent folder is missing too, so no lock file can be created. That is reported as
    // Failed, distinct from AlreadyRunning.
    ScopedEnv env("XDG_RUNTIME_DIR", (runtime.path() / "missing" / "folder").string());
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(), InstanceLock::Result::Failed);
}

TEST(Metrics, EventsAreWrittenOnlyWhileInitialised) {
    odytest::TempDir data;
    ScopedEnv env("XDG_DATA_HOME", data.path().string());
    const auto log = data.path() / "odyssa2" / "metrics.log";
    EXPECT_EQ(MetricsAgent::LogPath(), log.string());

    MetricsAgent* agent = MetricsAgent::GetInstance();
    ASSERT_NE(agent, nullptr);
    // An event before Initialize must not even create the file. The last check shows that it was
    // not held back and written later either.
    agent->RecordEvent("before_start");
    EXPECT_FALSE(std::filesystem::exists(log));

    agent->Initialize("1.0", 10);
    agent->RecordEvent("stage_clear", "stage=5");
    // Ends the session, which writes session_end, so the log is read only after this.
    MetricsAgent::CleanInstance();
    const std::string text = odytest::ReadFileBytes(log);
    EXPECT_NE(text.find("session_start version=1.0 number=10\n"), std::string::npos);
    EXPECT_NE(text.find("stage_clear stage=5\n"), std::string::npos);
    EXPECT_NE(text.find("session_end\n"), std::string::npos);
    EXPECT_EQ(text.find("before_start"), std::string::npos);
}

} // namespace

// Every module of the program is found by name once the one list has registered them.
TEST(BuiltInModules, TheListRegistersEveryModuleOfTheProgram) {
    // Registrations are global and may remain from an earlier test, so they are removed to give
    // the list something to do.
    for (const char* name : {"ADVERTISE", "OTHERPRINT", "TITLE", "MCWARN"}) ModuleUnregister(name);
    // Shows that a missing module gives 0, so the 1 expected below comes from the registration.
    EXPECT_EQ(ModuleLoad(ModuleFixedArea, "ADVERTISE"), 0);
    BuiltInModulesRegister();
    for (const char* name : {"ADVERTISE", "OTHERPRINT", "TITLE", "MCWARN"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ModuleLoad(ModuleFixedArea, name), 1);
        EXPECT_NE(CurrentModuleRecord, nullptr);
        // The current row is global, so it is cleared before the next module is loaded.
        CurrentModuleRow = nullptr;
    }
    CurrentModuleRecord = nullptr;
}

// In the program every character id is played by its own family: the list
// fills each loader, and none of them is the tests' bare player.
TEST(BuiltInModules, EveryCharacterIdGetsItsFamilysLoader) {
    // Fills the loaders with the bare player first and keeps a copy. An id that the list forgot
    // would still hold its bare loader and fail the second comparison.
    odytest::BarePlayerConnect();
    void (*bare[PlayerLoaderCount])(int);
    for (int id = 0; id < PlayerLoaderCount; ++id) bare[id] = PlayerHooks.loaders[id];
    BuiltInModulesRegister();
    for (int id = 0; id < PlayerLoaderCount; ++id) {
        SCOPED_TRACE(id);
        EXPECT_NE(PlayerHooks.loaders[id], nullptr);
        EXPECT_NE(PlayerHooks.loaders[id], bare[id]);
    }
}
