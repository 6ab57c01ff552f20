// Plays the sample stage headless for a number of frames and prints the peak
// resident memory after a short run and after the whole run, so that memory
// which grows frame by frame shows as a difference. Run it in the folder that
// holds the sample resource tree (build/default/sample):
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ../bench/bench_stage_memory [frames] [short]
// (defaults 30000 and 3000). No stage module is built yet, so the stage row 3 is
// given a module that only counts its frames: the flow, HUD, counters, clock and
// dressing run as in play. Drawing goes to the null render device under the
// renderer, as in a run that needs no pixels.
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/NullRenderDevice.h"
#include "graphics/rendercore/RenderCore.h"
#include "src/FrontEnd.h"
#include "src/main_gc/Game.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

long PlayedFrames = 0;

void BenchStageStart() {}
void BenchStageEnd() {}
std::int32_t BenchStageExec() {
    ++PlayedFrames;
    return 0;
}
ModuleRecord BenchStageRecord = {{'S', 'T', 'G', 'B', 'E', 'N', 'C', 'H'}, 0, BenchStageStart, BenchStageEnd,
                                 BenchStageExec};

long PeakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long FrameArgument(int argc, char** argv, int index, long fallback) {
    if (argc <= index) return fallback;
    char* end = nullptr;
    const long value = std::strtol(argv[index], &end, 10);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const long frames = FrameArgument(argc, argv, 1, 30000);
    const long shortRun = FrameArgument(argc, argv, 2, 3000);
    ModuleRegister("stg03", &BenchStageRecord);
    FrontEndRegister();
    auto* device = new Runix::RenderCore::NullRenderDevice(640, 480);
    // The device stands in for the GL one: it keeps no log of its calls.
    device->SetRecording(false);
    Runix::RenderCore::SetRenderDevice(device);
    new KwRenderer(device); // owns the device from here
    GameStartup();
    FrontEndQueueStage(3, 0, false);
    long shortPeak = 0;
    for (long frame = 1; frame <= frames; ++frame) {
        if (GameRunFrame() != 0) break;
        if (frame == shortRun) shortPeak = PeakKib();
    }
    const long peak = PeakKib();
    const bool inPlay = GameMode == ModeStagePlay && GameState == StatePlay;
    GameShutdown();
    delete KwRendererInstance;
    std::printf("stage memory: %ld frames played, state %s\n", PlayedFrames, inPlay ? "play" : "not play");
    std::printf("stage memory: peak %ld KiB after %ld frames, %ld KiB after %ld (%+ld KiB)\n", shortPeak, shortRun,
                peak, frames, peak - shortPeak);
    return inPlay ? 0 : 1;
}
