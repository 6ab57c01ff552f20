// Runs the real game executable headless on the sample resource tree.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stb/stb_image.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The game binary sits one folder above the test executables.
fs::path GameBinary() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "odyssa2";
}

// One started copy of the game with its own environment, working folder and
// captured output.
class GameProcess {
public:
    GameProcess(const fs::path& workingFolder, const std::map<std::string, std::string>& overrides,
                const fs::path& outputFolder, const std::string& name, std::vector<std::string> args = {})
        : stdoutPath_(outputFolder / (name + ".out")), stderrPath_(outputFolder / (name + ".err")) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const char* control :
             {"ODYSSA2_FRAMES", "ODYSSA2_SCREENSHOT", "ODYSSA2_NULL_DEVICE", "ODYSSA2_STAGE", "ODYSSA2_CHARACTER"})
            env.erase(control);
        for (const auto& [key, value] : overrides) env[key] = value;
        std::vector<std::string> envText;
        for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (auto& text : envText) envp.push_back(text.data());
        envp.push_back(nullptr);

        std::string binary = GameBinary().string();
        std::vector<char*> argv{binary.data()};
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) pid_ = -1;
    }
    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // The exit code, or -1 when the process has not ended within the limit
    // (then it is killed) or ended by a signal. The limit only guards against a
    // hang: a sanitizer build on a busy machine spends most of a minute starting.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(180)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    void Signal(int signal) { kill(pid_, signal); }
    std::string Stderr() const { return odytest::ReadFileBytes(stderrPath_); }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    fs::path stdoutPath_;
    fs::path stderrPath_;
};

// True while some process holds the single-instance lock in `runtime`.
bool LockHeld(const fs::path& runtime) {
    const fs::path lock = runtime / "MUTEX_PROCESS_TAVIKOD2";
    const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) flock(fd, LOCK_UN);
    close(fd);
    return held;
}

class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(GameBinary())) << GameBinary();
        ASSERT_TRUE(fs::exists(odytest::SampleRoot() / "resource")) << odytest::SampleRoot();
    }
    std::map<std::string, std::string> Env(std::map<std::string, std::string> more = {}) const {
        more.emplace("XDG_RUNTIME_DIR", runtime.path().string());
        more.emplace("XDG_DATA_HOME", (scratch.path() / "data").string());
        more.emplace("SDL_VIDEODRIVER", "offscreen");
        more.emplace("SDL_AUDIODRIVER", "dummy");
        return more;
    }
    // A working folder of its own that reaches the sample resource tree.
    fs::path OwnWorkingFolder(const std::string& userConfig) const {
        const fs::path folder = scratch.path() / "game";
        fs::create_directories(folder / "Config");
        if (!fs::exists(folder / "resource")) fs::create_directory_symlink(odytest::SampleRoot() / "resource", folder / "resource");
        scratch.write("game/Config/UserConfig.cfg", userConfig);
        return folder;
    }
    fs::path MetricsLog() const { return scratch.path() / "data" / "odyssa2" / "metrics.log"; }

    odytest::TempDir runtime;
    odytest::TempDir scratch;
};

TEST_F(GameProcessTest, HeadlessRunOfSomeFramesExitsCleanly) {
    GameProcess game(odytest::SampleRoot(), Env({{"ODYSSA2_FRAMES", "30"}}), scratch.path(), "run");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Stderr();
    const std::string err = game.Stderr();
    EXPECT_NE(err.find("The user dir is :"), std::string::npos) << err;
    EXPECT_EQ(err.find("Data library"), std::string::npos) << "the data library should load: " << err;
    // Analytics is allowed by default: the local metrics file records the session.
    const std::string metrics = odytest::ReadFileBytes(MetricsLog());
    EXPECT_NE(metrics.find("session_start"), std::string::npos);
    EXPECT_NE(metrics.find("session_end"), std::string::npos);
    EXPECT_FALSE(LockHeld(runtime.path()));
}

TEST_F(GameProcessTest, HeadlessRunSavesTheLastFrameAsPicture) {
    const fs::path shot = scratch.path() / "last.png";
    GameProcess game(odytest::SampleRoot(), Env({{"ODYSSA2_FRAMES", "5"}, {"ODYSSA2_SCREENSHOT", shot.string()}}),
                     scratch.path(), "shot");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Stderr();
    // A PNG of the back buffer, as the window showed it.
    const std::string png = odytest::ReadFileBytes(shot);
    ASSERT_GT(png.size(), 8u) << game.Stderr();
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The null device draws no pixels (no picture is saved) while the game runs on;
// the stage control leaves start-up for the chosen stage at once and finds its
// module built in.
TEST_F(GameProcessTest, NullDeviceRunEntersTheChosenStageFromStartUp) {
    const fs::path shot = scratch.path() / "none.png";
    GameProcess game(odytest::SampleRoot(),
                     Env({{"ODYSSA2_FRAMES", "40"}, {"ODYSSA2_NULL_DEVICE", "1"}, {"ODYSSA2_STAGE", "58"},
                          {"ODYSSA2_SCREENSHOT", shot.string()}}),
                     scratch.path(), "null");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Stderr();
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_EQ(game.Stderr().find("is not built into this program."), std::string::npos) << game.Stderr();
}

TEST_F(GameProcessTest, HeadlessRunStartsIntoTheTitle) {
    const fs::path folder = OwnWorkingFolder(R"(<?xml version="1.0"?><UserConfig Width="640" Height="480" Language="1"/>)");
    const fs::path shot = scratch.path() / "title.png";
    // Past the opening's attract row, the title's intro and its white flash.
    GameProcess game(folder, Env({{"ODYSSA2_FRAMES", "260"}, {"ODYSSA2_SCREENSHOT", shot.string()}}), scratch.path(),
                     "title");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Stderr();
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << game.Stderr();
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    auto near = [&](int x, int y, std::array<int, 3> rgb) {
        const stbi_uc* p = pixels + (y * w + x) * 4;
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - rgb[i]) > 12) return false;
        return true;
    };
    // The sample title picture's pieces and the red logo.
    EXPECT_TRUE(near(100, 300, {0x30, 0x50, 0xA0}));
    EXPECT_TRUE(near(600, 100, {0x40, 0xA0, 0x60}));
    EXPECT_TRUE(near(320, 170, {0xE0, 0x30, 0x30}));
    stbi_image_free(pixels);
}

TEST_F(GameProcessTest, AnalyticsOffWritesNoMetricsAndBadSizesFallBack) {
    const fs::path folder = OwnWorkingFolder(
        R"(<?xml version="1.0"?><UserConfig Analytics="0" Width="0" Height="-1" Language="7"/>)");
    GameProcess game(folder, Env({{"ODYSSA2_FRAMES", "3"}}), scratch.path(), "quiet", {"-r"});
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Stderr();
    EXPECT_FALSE(fs::exists(MetricsLog()));
    const std::string err = game.Stderr();
    EXPECT_NE(err.find("Width = 0 is out of range; using 853"), std::string::npos) << err;
    EXPECT_NE(err.find("Height = -1 is out of range; using 480"), std::string::npos) << err;
}

TEST_F(GameProcessTest, SecondCopyExitsAtOnceWhileTheFirstRuns) {
    GameProcess first(odytest::SampleRoot(), Env(), scratch.path(), "first");  // no frame limit
    ASSERT_TRUE(first.started());
    for (int i = 0; i < 1500 && !LockHeld(runtime.path()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(LockHeld(runtime.path())) << first.Stderr();

    GameProcess second(odytest::SampleRoot(), Env({{"ODYSSA2_FRAMES", "1000000"}}), scratch.path(), "second");
    ASSERT_TRUE(second.started());
    // It did not run, and says so: one line naming the lock the running copy holds.
    EXPECT_EQ(second.Wait(), 3);
    const std::string lock = (runtime.path() / "MUTEX_PROCESS_TAVIKOD2").string();
    EXPECT_EQ(second.Stderr(),
              "Another copy of the game is running (it holds the lock " + lock + "); not started.\n");

    // The first copy ends cleanly on a termination request.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Stderr();
}

TEST_F(GameProcessTest, FatalStartupFailureExitsNonZero) {
    GameProcess game(odytest::SampleRoot(), Env({{"SDL_VIDEODRIVER", "no-such-driver"}, {"ODYSSA2_FRAMES", "1"}}),
                     scratch.path(), "broken");
    ASSERT_TRUE(game.started());
    const int code = game.Wait();
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "it must exit, not hang or crash";
    EXPECT_FALSE(LockHeld(runtime.path()));
}

// The kart race entered from start-up, pictured during its countdown: the
// player's kart from behind, the rivals on the grid ahead, the road with its
// kerbs and the grass, and the HUD's clock, lap times and lap counter.
TEST_F(GameProcessTest, KartRaceCountdownShowsKartsCourseAndHud) {
    const fs::path folder = OwnWorkingFolder(R"(<?xml version="1.0"?><UserConfig Width="640" Height="480" Language="1"/>)");
    const fs::path shot = scratch.path() / "kart.png";
    GameProcess game(folder, Env({{"ODYSSA2_STAGE", "71"}, {"ODYSSA2_FRAMES", "420"}, {"ODYSSA2_SCREENSHOT", shot.string()}}),
                     scratch.path(), "kart");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Stderr();
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << game.Stderr();
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    const auto at = [&](int x, int y) { return pixels + (y * w + x) * 4; };
    const stbi_uc* kart = at(320, 430);
    EXPECT_GT(kart[2], 150) << "the player's blue kart";
    EXPECT_GT(kart[2], kart[0] + 60);
    const stbi_uc* road = at(150, 320);
    EXPECT_NEAR(road[0], road[2], 20) << "grey road";
    EXPECT_GT(road[0], 40);
    EXPECT_LT(road[0], 130);
    const stbi_uc* grass = at(10, 190);
    EXPECT_GT(grass[1], grass[0] + 40) << "grass beside the course";
    int rival = 0, hud = 0;
    for (int y = 150; y < 260; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y)[1] > 150 && at(x, y)[0] < 100 && at(x, y)[2] < 120) ++rival;  // the green rival ahead
    for (int y = 30; y < 110; ++y)
        for (int x = 480; x < w; ++x)
            if (at(x, y)[0] > 220 && at(x, y)[1] > 220 && at(x, y)[2] > 220) ++hud;
    EXPECT_GT(rival, 200) << "a rival kart on the grid";
    EXPECT_GT(hud, 100) << "the lap times and the lap counter";
    stbi_image_free(pixels);
}

// The built stages entered from start-up with the character the game gives
// each, 300 frames in (stage 42 past its intro's glide, 450): each picture matches the stage's kept picture within a
// tolerance (a few pixels may change with the GL driver's rounding). With
// ODYSSA2_UPDATE_GOLDEN=1 the new pictures become the kept ones; look at
// them before committing them.
TEST_F(GameProcessTest, StagePicturesMatchTheirKeptPictures) {
    const fs::path folder = OwnWorkingFolder(R"(<?xml version="1.0"?><UserConfig Width="640" Height="480" Language="1"/>)");
    const fs::path golden = ODYSSA_GOLDEN_DIR;
    const bool update = std::getenv("ODYSSA2_UPDATE_GOLDEN") != nullptr;
    const int stages[] = {5, 7, 30, 34, 42};
    const int frames[] = {300, 300, 300, 300, 450};
    // All five at once, each with its own lock folder.
    std::vector<std::unique_ptr<odytest::TempDir>> runtimes;
    std::vector<std::unique_ptr<GameProcess>> games;
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        const int stage = stages[i];
        runtimes.push_back(std::make_unique<odytest::TempDir>());
        auto env = Env({{"ODYSSA2_STAGE", std::to_string(stage)}, {"ODYSSA2_FRAMES", std::to_string(frames[i])},
                        {"ODYSSA2_SCREENSHOT", (scratch.path() / ("stage" + std::to_string(stage) + ".png")).string()}});
        env["XDG_RUNTIME_DIR"] = runtimes.back()->path().string();
        games.push_back(std::make_unique<GameProcess>(folder, env, scratch.path(), "stage" + std::to_string(stage)));
        ASSERT_TRUE(games.back()->started());
    }
    for (std::size_t i = 0; i < games.size(); ++i) {
        const std::string name = "stage" + std::to_string(stages[i]) + ".png";
        SCOPED_TRACE(name);
        ASSERT_EQ(games[i]->Wait(std::chrono::seconds(600)), 0) << games[i]->Stderr();
        const fs::path shot = scratch.path() / name;
        if (update) {
            fs::copy_file(shot, golden / name, fs::copy_options::overwrite_existing);
            continue;
        }
        int w = 0, h = 0, n = 0, gw = 0, gh = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 3);
        stbi_uc* kept = stbi_load((golden / name).c_str(), &gw, &gh, &n, 3);
        if (pixels && kept && w == gw && h == gh) {
            long differing = 0;
            for (long p = 0; p < static_cast<long>(w) * h; ++p)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(pixels[3 * p + c] - kept[3 * p + c]) > 40) {
                        ++differing;
                        break;
                    }
            EXPECT_LT(differing, static_cast<long>(w) * h / 100) << "pixels that differ from " << (golden / name);
        } else {
            ADD_FAILURE() << "no picture to compare: " << shot << " " << (golden / name) << games[i]->Stderr();
        }
        stbi_image_free(pixels);
        stbi_image_free(kept);
    }
}

} // namespace
