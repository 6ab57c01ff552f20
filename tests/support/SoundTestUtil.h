#pragma once
// Helpers of the sound tests: a kit in manual output mode and a frame pump.
#include "platform/sound/SoundKit.h"
#include "platform/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace soundtest {

// Reports go here instead of a message box.
inline int& ReportCount() {
    static int count = 0;
    return count;
}
inline void CountingReporter(const char*, const char*) { ++ReportCount(); }

// Puts the kit in manual output mode for the test's lifetime.
class ManualKit {
public:
    ManualKit() {
        Runix::Sound::Kit::SetOutputMode(Runix::Sound::Kit::OutputMode::Manual);
        Runix::Sound::Kit::SetErrorReporter(&CountingReporter);
        Runix::Sound::Kit::ResetErrorShown();
        ReportCount() = 0;
    }
    ~ManualKit() {
        Runix::Sound::Kit::ShutDown();
        Runix::Sound::Kit::KitUsers() = 0;
        Runix::Sound::Kit::MovieUsers() = 0;
        Runix::Sound::Kit::SetOutputMode(Runix::Sound::Kit::OutputMode::Device);
        Runix::Sound::Kit::SetErrorReporter(nullptr);
    }
};

// One game frame: pulls 10 ms of output, then runs `server`. Repeats until `done`
// answers true (true) or a generous frame budget runs out (false).
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& server,
                      int maxFrames = 20000) {
    std::vector<float> out(2 * 480);
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Runix::Sound::Kit::Pull(out.data(), 480);
        server();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace soundtest
