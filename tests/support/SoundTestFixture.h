/*
 * Runs each test between a fresh sound start-up and a shutdown, with the listener and the
 * sequencer's clock under the test's control. SetUp resets the game globals and installs both
 * hooks before SoundInit, so start-up already sees them. PlaceView and TestViewHook meet in the
 * one TestViews object, and Install needs SetUp to have run because it writes into SeWorkData.
 */
#pragma once
// A sound start-up on the kit's manual output, with listener views the test places.
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/Sound.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace soundfix {

struct Views {
    SeListener view[2] = {};
    bool exists[2] = {false, false};
};
inline Views& TestViews() {
    static Views v;
    return v;
}
inline bool TestViewHook(int screen, SeListener* out) {
    // A view that was never placed answers false and leaves *out unwritten.
    if (screen < 0 || screen > 1 || !TestViews().exists[screen]) return false;
    *out = TestViews().view[screen];
    return true;
}
// View `screen` at `pos` looking along +z.
inline void PlaceView(int screen, float x, float y, float z) {
    TestViews().view[screen] = SeListener{{x, y, z}, {0.0f, 0.0f, 1.0f}};
    TestViews().exists[screen] = true;
}

// Time stands still until a test writes a new value here.
inline double TestClockNow = 0.0;
inline double TestClock() { return TestClockNow; }

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        StageCleared = 0;
        TwoPlayerMode = 0;
        StageNumber = 10;
        MonoSound = 0;
        PlayerCharacter[0] = 0;
        TestViews() = Views{};
        SeListenerViewHook = TestViewHook;
        TestClockNow = 0.0;
        SeqClockMsHook = TestClock;
        SoundInit();
    }
    void TearDown() override {
        SoundShutdown();
        StageCleared = 0;
        TwoPlayerMode = 0;
        MonoSound = 0;
    }
    // Installs a table of rows as descriptor table t.
    void Install(int t, std::vector<SeDescriptor> rows) {
        // If tables_ grows, its inner vectors are moved and keep their buffers, so the data
        // pointers stored in ownedTables_ stay valid.
        tables_.push_back(std::move(rows));
        ownedTables_.push_back(SeTable{std::uint32_t(tables_.back().size()), tables_.back().data()});
        SeWorkData->tables[t] = &ownedTables_.back();
    }
    // Updates only: TestClockNow does not advance with the frames.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) SeUpdate();
    }

    // Built before SetUp and destroyed after TearDown, so manual output spans the whole sound
    // session.
    soundtest::ManualKit kit_;
    std::vector<std::vector<SeDescriptor>> tables_ = std::vector<std::vector<SeDescriptor>>();
    // SeWorkData keeps pointers to these elements; the reserve stops them moving for up to 16
    // installs per test.
    std::vector<SeTable> ownedTables_ = [] { std::vector<SeTable> v; v.reserve(16); return v; }();
};

// Root mean square of one channel of interleaved stereo frames.
inline double Rms(const std::vector<float>& stereo, int channel) {
    double sum = 0.0;
    std::size_t n = 0;
    // For channel 0 of {0.6, 0, 0.8, 0} the sum is 0.36 + 0.64 = 1 over n = 2, giving about 0.707.
    for (std::size_t i = std::size_t(channel); i < stereo.size(); i += 2, ++n) sum += double(stereo[i]) * stereo[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

} // namespace soundfix
