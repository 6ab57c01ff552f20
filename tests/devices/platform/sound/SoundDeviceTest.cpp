/*
 * Plays tones through a real output device opened by SDL, using its dummy and disk drivers so that
 * no sound hardware is needed. Environment variables select the driver and must be in place before
 * the stream manager's Init brings the device up. The disk test then reads back the captured
 * samples and measures the tone's length and pitch. Unlike a pumped kit, this output advances in
 * real time, so the helper sleeps between Server calls.
 */
#include <gtest/gtest.h>

#include "platform/sound/StreamSoundSystem.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/mksample/SoundEncode.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace Runix::Sound;

namespace {

// Sets an environment variable for the lifetime of the object.
class SoundDeviceEnv {
public:
    SoundDeviceEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The value is copied because setenv may invalidate the pointer that getenv returned. The
        // name is kept as a bare pointer and must outlive the object; the tests pass literals.
        if (old) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~SoundDeviceEnv() {
        // An unset variable and an empty one differ, so a variable that was not there before is
        // removed, not set to an empty value.
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Plays a file through the real output until it ends (the output runs in real time).
bool SoundDevicePlayToEnd(StreamManager& mgr, const std::string& path) {
    StreamVoice* v = mgr.CreateVoiceFromFile(path, nullptr);
    // A file that cannot be opened or started returns at once, without the five-second wait.
    if (!v || !v->Play(0)) return false;
    v->SetVolume(1.0f);
    for (int i = 0; i < 500; ++i) { // up to five seconds
        mgr.Server();
        if (v->GetState() == kVoiceEnded) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(SoundDevice, DummyDriverPlaysAStreamToItsEnd) {
    soundtest::ManualKit guard;
    // The output mode is chosen before Init, which brings the kit up in that mode.
    Kit::SetOutputMode(Kit::OutputMode::Device);
    SoundDeviceEnv driver("SDL_AUDIODRIVER", "dummy");
    odytest::TempDir dir;
    const auto path = dir.write("t.adx", soundenc::EncodeAdx(soundenc::SineTone(2205, 2, 22050, 440, 8000), 2, 22050));
    std::unique_ptr<StreamManager> mgr(CreateStreamManager());
    mgr->Init(nullptr, nullptr);
    ASSERT_TRUE(Kit::IsUp());
    EXPECT_TRUE(Kit::OutputRate() == 48000 || Kit::OutputRate() == 44100);
    EXPECT_TRUE(SoundDevicePlayToEnd(*mgr, path.string()));
    mgr->Finish();
    EXPECT_EQ(soundtest::ReportCount(), 0);
}

TEST(SoundDevice, DiskDriverOutputHoldsTheTone) {
    soundtest::ManualKit guard;
    Kit::SetOutputMode(Kit::OutputMode::Device);
    odytest::TempDir dir;
    const auto capture = dir.path() / "out.raw";
    SoundDeviceEnv driver("SDL_AUDIODRIVER", "disk");
    SoundDeviceEnv file("SDL_DISKAUDIOFILE", capture.string());
    const double freq = 441.0;
    // 8820 samples at 22050 last 0.4 s, the length looked for in the capture.
    const auto path = dir.write("tone.adx", soundenc::EncodeAdx(soundenc::SineTone(8820, 1, 22050, freq, 12000), 1, 22050));
    std::unique_ptr<StreamManager> mgr(CreateStreamManager());
    mgr->Init(nullptr, nullptr);
    ASSERT_TRUE(Kit::IsUp());
    const int rate = Kit::OutputRate();
    ASSERT_TRUE(SoundDevicePlayToEnd(*mgr, path.string()));
    // Finish comes before the capture is read, so that the output is done writing to the file.
    mgr->Finish();

    // 16-bit stereo frames; find the loud part and count rising zero crossings in it.
    const std::string raw = odytest::ReadFileBytes(capture);
    const std::size_t frames = raw.size() / 4;
    // Builds a little-endian sample from two bytes. Without the uint8_t casts a low byte of 0x80
    // or more would be sign-extended and spoil the high byte.
    auto left = [&](std::size_t f) {
        return int16_t(uint8_t(raw[4 * f]) | (uint8_t(raw[4 * f + 1]) << 8));
    };
    // These start values are crossed on purpose: if no sample is loud, first stays above last and
    // the assertion below reports it.
    std::size_t first = frames, last = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        // A quarter of the tone's amplitude of 12000, high enough to skip the silence before and
        // after it.
        if (std::abs(left(f)) > 3000) {
            first = std::min(first, f);
            last = f;
        }
    }
    ASSERT_LT(first, last) << "no tone in the captured output";
    const double seconds = double(last - first) / rate;
    EXPECT_NEAR(seconds, 0.4, 0.05);
    int crossings = 0;
    for (std::size_t f = first + 1; f <= last; ++f)
        if (left(f - 1) < 0 && left(f) >= 0) ++crossings;
    // 441 Hz over 0.4 s gives about 176 rising crossings; 3 percent allows roughly five too many
    // or too few.
    EXPECT_NEAR(crossings / seconds, freq, freq * 0.03);
    // Both channels carry the mono stream.
    EXPECT_EQ(raw.substr(4 * (first + 100), 2), raw.substr(4 * (first + 100) + 2, 2));
}
