// A stage's sound in a headless run: music, a positioned effect and a jingle reach
// SDL's disk audio driver.
#include "platform/sound/SoundKit.h"
#include "platform/sound/StreamSoundSystem.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

SeListener CaptureView{{0, 0, 0}, {0, 0, 1}};
bool CaptureViewHook(int screen, SeListener* out) {
    if (screen != 0) return false;
    *out = CaptureView;
    return true;
}

// RMS of 16-bit stereo samples between two times of the capture.
double CaptureRms(const std::string& raw, double from, double to, int rate) {
    const std::size_t frames = raw.size() / 4;
    const std::size_t a = std::min(frames, std::size_t(from * rate)), b = std::min(frames, std::size_t(to * rate));
    double sum = 0;
    for (std::size_t f = a; f < b; ++f) {
        int16_t l;
        std::memcpy(&l, raw.data() + 4 * f, 2);
        sum += double(l) * l;
    }
    return b > a ? std::sqrt(sum / double(b - a)) / 32768.0 : 0.0;
}

TEST(HeadlessCapture, StageMusicEffectsAndJingleReachTheDiskDriver) {
    odytest::TempDir dir;
    const std::string capture = (dir.path() / "mix.raw").string();
    const char* previousDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string keepDriver = previousDriver ? previousDriver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

    GameMemoryInstall();
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    StageNumber = 10;
    StageCleared = 0;
    TwoPlayerMode = 0;
    SeListenerViewHook = CaptureViewHook;
    Runix::Sound::Kit::SetOutputMode(Runix::Sound::Kit::OutputMode::Device);
    SoundInit();
    StreamSoundSystem::GetInstance()->Init();
    const int rate = Runix::Sound::Kit::OutputRate();
    ASSERT_TRUE(Runix::Sound::Kit::IsUp());
    ASSERT_EQ(BgmTaskCreate(), 1);

    // The stage: menu sheets stay, the stage bank on top, its music.
    SeBankMenu();
    SeBankStage();
    SeDescriptor rows[1] = {{5, 2, 0, 0, 0}}; // cue 2 of the stage sheet loops
    SeTable table{1, rows};
    SeBankLoad("se_ac_sample.mlt", &table);
    BgmPlayIfNew("advsng_1.adx");

    // Driven by frame count, not by the clock: a loaded machine only makes the run longer.
    const float position[3] = {-100, 0, 100};
    bool jingled = false, effect = false, jingleHeard = false;
    // The jingle's stream starts when its reader thread has decoded enough: on a loaded
    // machine (or under the sanitizers) that takes more frames, so keep pumping a while.
    for (int frame = 0; frame < 100 || (!jingleHeard && frame < 1000); ++frame) {
        if (!effect && frame >= 20) {
            ASSERT_GE(SeLoopAt(0, position, nullptr, 0), 0);
            SeAutoPan(nullptr, 0);
            effect = true;
        }
        if (!jingled && frame >= 50) {
            SeStopAll();
            JinglePlay("jingle_sample.adx");
            jingled = true;
        }
        TaskRunLevels();
        if (MusicWork->interruptName && std::strcmp(MusicWork->interruptName, "jingle_sample.adx") == 0 &&
            BgmStatus() == 3)
            jingleHeard = true;
        StreamSoundSystem::GetInstance()->streamManager->Server();
        SeUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_TRUE(jingleHeard);

    BgmTaskEnd();
    TaskFreeAll();
    StreamSoundSystem::GetInstance()->Finish();
    SoundShutdown();
    Runix::Sound::Kit::KitUsers() = 0;
    Runix::Sound::Kit::ShutDown();
    setenv("SDL_AUDIODRIVER", keepDriver.empty() ? "dummy" : keepDriver.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");
    SeListenerViewHook = [](int, SeListener*) { return false; };

    const std::string raw = odytest::ReadFileBytes(capture);
    ASSERT_GT(raw.size(), std::size_t(rate) * 4) << "at least a second captured";
    // Music, the effect and the jingle reached the device: the capture is not silent.
    const double capturedSeconds = static_cast<double>(raw.size()) / (static_cast<double>(rate) * 4.0);
    EXPECT_GT(CaptureRms(raw, 0.0, capturedSeconds, rate), 0.02);
}

} // namespace
