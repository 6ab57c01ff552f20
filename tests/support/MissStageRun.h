#pragma once
// The sample stage played headless with its kill zones while the usage-metrics
// agent records into the run's own folder (analytics on): the runs in which a
// player falls out of the stage or drowns. The breath countdown and the
// metrics log are read as the game leaves them.
#include "platform/app/MetricsAgent.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace odytest {

// The running breath countdown (its task level), or null.
inline Task* BreathCountdown() {
    for (Task* t = TaskLevelHeads[2]; t;) {
        if (t->exec == BreathCounterP) return t;
        t = t->next == TaskLevelHeads[2] ? nullptr : t->next;
    }
    return nullptr;
}
// Its update count.
inline std::uint32_t BreathCount(const Task* countdown) {
    return reinterpret_cast<const std::uint32_t*>(countdown->auxWork)[1];
}
// What the metrics agent wrote (read after the run: the log path is the
// agent's while it lives).
inline std::string MetricsText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MissStageRun : public DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        samplestage::Stage::killZones = true;
        const char* old = std::getenv("XDG_DATA_HOME");
        hadHome_ = old != nullptr;
        savedHome_ = old ? old : "";
        setenv("XDG_DATA_HOME", (dir.path() / "home").c_str(), 1);
        MetricsAgent::GetInstance()->Initialize("test", 1);
    }
    void TearDown() override {
        MetricsAgent::CleanInstance();
        if (hadHome_) setenv("XDG_DATA_HOME", savedHome_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        DemoStageRun::TearDown();
    }

private:
    bool hadHome_ = false;
    std::string savedHome_;
};

} // namespace odytest
