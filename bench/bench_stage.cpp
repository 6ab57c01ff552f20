// Plays the sample stage headless through the game's own start-up and main loop
// (WinMain with the headless controls of the environment) and prints what the
// run cost: start-up, stage entry to the first play frame, logic and drawing
// per frame, speed against real time and memory. scripts/bench runs it on the
// null device and on GL and prints the two side by side.
#include "platform/app/AppLifecycle.h"
#include "platform/app/WinMain.h"
#include "platform/runix/base/FrameSplit.h"
#include "src/main_gc/Game.h"
#include "tests/support/SampleStage.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using BenchClock = std::chrono::steady_clock;

// Play frames the memory growth is measured between.
constexpr long kBenchGrowthFrom = 3000;
constexpr long kBenchGrowthTo = 30000;
constexpr double kBenchRealFramesPerSecond = 60.0;

struct BenchRun {
    BenchClock::time_point processStart;
    BenchClock::time_point loopStart;       // start-up done, the first frame begins
    BenchClock::time_point lastFrameEnd;
    BenchClock::time_point firstPlayEnd;
    bool playing = false;
    long playFrames = 0;                    // frames after the first play frame
    double logicTotalMs = 0, drawTotalMs = 0;
    double logicWorstMs = 0, drawWorstMs = 0, frameWorstMs = 0;
    long frameWorstAt = 0;                  // the play frame it was
    double playSeconds = 0;
    long residentAtFrom = -1, residentAtTo = -1;  // KiB
};

BenchRun gBench;

double BenchMs(BenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Resident memory now, in KiB.
long BenchResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The high-water mark of resident memory, in KiB.
long BenchPeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void BenchObserve(long framesRun) {
    const BenchClock::time_point now = BenchClock::now();
    const double drawMs = static_cast<double>(Runix::Base::FrameDrawTakeNanoseconds()) / 1.0e6;
    if (framesRun == 0) {
        gBench.loopStart = gBench.lastFrameEnd = now;
        return;
    }
    const double frameMs = BenchMs(now - gBench.lastFrameEnd);
    gBench.lastFrameEnd = now;
    if (!gBench.playing) {
        if (GameState != StatePlay) return;
        gBench.playing = true;
        gBench.firstPlayEnd = now;
        return;
    }
    ++gBench.playFrames;
    const double logicMs = std::max(0.0, frameMs - drawMs);
    gBench.logicTotalMs += logicMs;
    gBench.drawTotalMs += drawMs;
    gBench.logicWorstMs = std::max(gBench.logicWorstMs, logicMs);
    gBench.drawWorstMs = std::max(gBench.drawWorstMs, drawMs);
    if (frameMs > gBench.frameWorstMs) {
        gBench.frameWorstMs = frameMs;
        gBench.frameWorstAt = gBench.playFrames;
    }
    gBench.playSeconds = std::chrono::duration<double>(now - gBench.firstPlayEnd).count();
    if (gBench.playFrames == kBenchGrowthFrom) gBench.residentAtFrom = BenchResidentKiB();
    if (gBench.playFrames == kBenchGrowthTo) gBench.residentAtTo = BenchResidentKiB();
}

void BenchReport() {
    const BenchRun& b = gBench;
    std::printf("startup_ms %.1f\n", BenchMs(b.loopStart - b.processStart));
    if (!b.playing) {
        std::printf("stage_entry_ms -\n");
        return;
    }
    std::printf("stage_entry_ms %.1f\n", BenchMs(b.firstPlayEnd - b.loopStart));
    std::printf("play_frames %ld\n", b.playFrames);
    if (b.playFrames > 0) {
        const double n = static_cast<double>(b.playFrames);
        std::printf("logic_mean_ms %.3f\nlogic_worst_ms %.3f\n", b.logicTotalMs / n, b.logicWorstMs);
        std::printf("draw_mean_ms %.3f\ndraw_worst_ms %.3f\n", b.drawTotalMs / n, b.drawWorstMs);
        std::printf("frame_worst_ms %.3f\nframe_worst_at %ld\n", b.frameWorstMs, b.frameWorstAt);
        if (b.playSeconds > 0)
            std::printf("real_time_multiple %.1f\n", n / b.playSeconds / kBenchRealFramesPerSecond);
    }
    std::printf("peak_kib %ld\n", BenchPeakKiB());
    if (b.residentAtFrom >= 0 && b.residentAtTo >= 0)
        std::printf("growth_kib %ld\n", b.residentAtTo - b.residentAtFrom);
    else
        std::printf("growth_kib -\n");
}

} // namespace

int main() {
    gBench.processStart = BenchClock::now();
    const char* stage = std::getenv("ODYSSA2_STAGE");
    if (!stage || std::atoi(stage) != samplestage::kSampleStageNumber)
        std::fprintf(stderr, "bench_stage: ODYSSA2_STAGE is not %d, the sample stage; the run shows no stage\n",
                     samplestage::kSampleStageNumber);
    samplestage::ArmObject::file = std::filesystem::absolute("resource/gd_PC/SAMPLE_ARM.BIN");
    samplestage::Stage::showArm = true;
    samplestage::Stage::onLand = true;
    samplestage::Register();
    SetMainLoopFrameObserver(BenchObserve);
    const int code = WinMain(nullptr, nullptr, "", 1);
    BenchReport();
    return code;
}
