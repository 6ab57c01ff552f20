// Plays a stage headless through the game's own start-up and main loop
// (WinMain with the headless controls of the environment: ODYSSA2_STAGE picks
// the stage) with a scripted player on a virtual game controller held the
// whole run, and prints what the run cost: start-up, loading work to the first
// play frame, logic and drawing per frame, main-thread CPU per frame, live
// tasks, speed against real time and memory. scripts/bench runs it for every
// built stage on the null device and on GL and prints one table.
//
// ODYSSA2_BENCH_REPEAT=N with ODYSSA2_BENCH_SET=<file> first rewrites that
// set file (in a scratch copy of the tree) with its rows repeated N times:
// the "full" stage of many live objects. ODYSSA2_BENCH_RACE=1 with stage 90
// enters the pet race from the lobby (the beginner swim course, eight new
// pets), as the entrance's choice would.
#include "platform/app/AppLifecycle.h"
#include "platform/app/WinMain.h"
#include "platform/runix/base/FrameSplit.h"
#include "platform/sound/Mixer.h"
#include "src/Lumo/Lumo.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/SampleStage.h"
#include "tests/support/VirtualPad.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    double playSeconds = 0;                 // the frames' own time, without the bench's bookkeeping
    long residentAtFrom = -1, residentAtTo = -1;  // KiB
    long queuesAtFrom = 0, queuesAtTo = 0;        // KiB of sound queues mapped then
    double cpuAtLoopStart = 0, cpuAtFirstPlay = 0, cpuLast = 0;  // ms of main-thread CPU
    double cpuTotalMs = 0;                  // over the play frames
    long tasksLast = 0, tasksMost = 0;
    long particlesMost = 0;
    long growthTo = 0;                      // the play frame residentAtTo was taken at
    long stageEntries = 0;                  // entries of the stage after it ended
};

SDL_Joystick* gBenchPad = nullptr;

BenchRun gBench;

double BenchMs(BenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Resident memory now, in KiB.
long BenchResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The sound voice queues mapped now, in KiB: each sound playing holds one (a
// quarter second of sound at most) and gives it back whole when it ends, so
// how many play at a sampled frame moves resident memory by up to a few
// hundred KiB either way.
long BenchSoundQueuesKiB() { return static_cast<long>(Runix::Sound::MixQueueMappedBytes() / 1024); }

// The high-water mark of resident memory, in KiB.
long BenchPeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// CPU time of the main thread so far, in ms.
double BenchThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1.0e3 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// Tasks on the level lists now.
long BenchLiveTasks() {
    long n = 0;
    for (Task* head : TaskLevelHeads)
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) ++n;
    return n;
}

// The scripted player: the stick held forward, swinging left and right every
// four seconds, a jump every two seconds. The pad stays attached the whole run,
// and the player's lives are kept up (see BenchObserve).
void BenchDrivePad(long playFrame) {
    if (!gBenchPad) return;
    const bool left = (playFrame / 240) % 2 == 1;
    SDL_JoystickSetVirtualAxis(gBenchPad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(gBenchPad, SDL_CONTROLLER_AXIS_LEFTX, left ? -12000 : 12000);
    SDL_JoystickSetVirtualButton(gBenchPad, SDL_CONTROLLER_BUTTON_A, playFrame % 120 < 10 ? 1 : 0);
}

// The stage the run plays and the character it began with.
int gBenchStage = 0;
std::int32_t gBenchCharacter = 0;

// A stage that ends (a race's last lap, a goal reached) would go on to the
// front end, its menus and demos: the run enters the stage again the way its
// start did, so that every frame measured is the stage's. The stage has left
// cleanly by then (its end ran, its module and tasks are gone).
void BenchReenterStage() {
    if (gBenchStage <= 0 || GameMode != ModeToFrontEnd) return;
    GameEnterStageAtStartup(gBenchStage, gBenchCharacter);
    ++gBench.stageEntries;
}

// The race row: once the lobby plays, the race choice is filled and area 4 asked for.
bool gBenchRace = false;
std::uint8_t gBenchRacers[8][PetRecordSize];
void BenchEnterRace() {
    static bool asked = false;
    if (!gBenchRace || asked || GardenCurrentArea != AreaLobby || GameState != StatePlay || !ModuleHookTable[8]) return;
    asked = true;
    RaceChoice = {RaceBeginner, 0, 0, {}};
    for (int k = 0; k < 8; ++k) {
        std::memset(gBenchRacers[k], 0, PetRecordSize);
        RaceChoice.entrants[k] = gBenchRacers[k];
    }
    ModuleHookTable[8](AreaRace);
}

void BenchObserve(long framesRun) {
    const BenchClock::time_point now = BenchClock::now();
    const double drawMs = static_cast<double>(Runix::Base::FrameDrawTakeNanoseconds()) / 1.0e6;
    const double cpu = BenchThreadCpuMs();
    if (framesRun == 0) {
        gBench.loopStart = gBench.lastFrameEnd = now;
        gBench.cpuAtLoopStart = gBench.cpuLast = cpu;
        return;
    }
    const double frameMs = BenchMs(now - gBench.lastFrameEnd);
    const double cpuMs = cpu - gBench.cpuLast;
    gBench.lastFrameEnd = now;
    gBench.cpuLast = cpu;
    if (!gBench.playing) {
        if (GameState != StatePlay) return;
        gBench.playing = true;
        gBench.firstPlayEnd = now;
        gBench.cpuAtFirstPlay = cpu;
        gBenchCharacter = PlayerCharacter[0];
        return;
    }
    ++gBench.playFrames;
    // The scripted player never runs out of lives: a miss restarts the stage,
    // and the whole run measures the stage, not a game over's title and demo.
    Lives[0] = std::max<std::int16_t>(Lives[0], 3);
    BenchDrivePad(gBench.playFrames);
    BenchEnterRace();
    BenchReenterStage();
    gBench.cpuTotalMs += cpuMs;
    gBench.tasksLast = BenchLiveTasks();
    gBench.tasksMost = std::max(gBench.tasksMost, gBench.tasksLast);
    gBench.particlesMost = std::max<long>(gBench.particlesMost, ParticleLiveCount());
    const double logicMs = std::max(0.0, frameMs - drawMs);
    gBench.logicTotalMs += logicMs;
    gBench.drawTotalMs += drawMs;
    gBench.logicWorstMs = std::max(gBench.logicWorstMs, logicMs);
    gBench.drawWorstMs = std::max(gBench.drawWorstMs, drawMs);
    if (frameMs > gBench.frameWorstMs) {
        gBench.frameWorstMs = frameMs;
        gBench.frameWorstAt = gBench.playFrames;
    }
    gBench.playSeconds += frameMs / 1.0e3;
    if (gBench.playFrames == kBenchGrowthFrom) {
        gBench.residentAtFrom = BenchResidentKiB();
        gBench.queuesAtFrom = BenchSoundQueuesKiB();
    }
    // A shorter run takes its growth up to its last thousand.
    if (gBench.playFrames > kBenchGrowthFrom && gBench.playFrames <= kBenchGrowthTo && gBench.playFrames % 1000 == 0) {
        gBench.residentAtTo = BenchResidentKiB();
        gBench.queuesAtTo = BenchSoundQueuesKiB();
        gBench.growthTo = gBench.playFrames;
    }
    // The next frame starts here: what the bench itself did above (its clocks,
    // the task count, the memory reads) is no part of the game's frame.
    gBench.lastFrameEnd = BenchClock::now();
}

void BenchReport() {
    const BenchRun& b = gBench;
    std::printf("startup_ms %.1f\n", BenchMs(b.loopStart - b.processStart));
    if (!b.playing) {
        std::printf("stage_entry_ms -\n");
        return;
    }
    std::printf("stage_entry_ms %.1f\n", BenchMs(b.firstPlayEnd - b.loopStart));
    // The loading work: main-thread CPU up to the first play frame (the title
    // card's designed frames cost next to nothing of it).
    std::printf("load_cpu_ms %.1f\n", b.cpuAtFirstPlay - b.cpuAtLoopStart);
    std::printf("play_frames %ld\n", b.playFrames);
    if (b.playFrames > 0) {
        const double n = static_cast<double>(b.playFrames);
        std::printf("logic_mean_ms %.3f\nlogic_worst_ms %.3f\n", b.logicTotalMs / n, b.logicWorstMs);
        std::printf("draw_mean_ms %.3f\ndraw_worst_ms %.3f\n", b.drawTotalMs / n, b.drawWorstMs);
        std::printf("frame_worst_ms %.3f\nframe_worst_at %ld\n", b.frameWorstMs, b.frameWorstAt);
        std::printf("cpu_mean_ms %.3f\n", b.cpuTotalMs / n);
        std::printf("tasks_last %ld\ntasks_most %ld\n", b.tasksLast, b.tasksMost);
        std::printf("stage_entries %ld\n", b.stageEntries);
        std::printf("particles_most %ld\n", b.particlesMost);
        if (b.playSeconds > 0)
            std::printf("real_time_multiple %.1f\n", n / b.playSeconds / kBenchRealFramesPerSecond);
    }
    std::printf("peak_kib %ld\n", BenchPeakKiB());
    if (b.residentAtFrom >= 0 && b.residentAtTo >= 0) {
        // Growth is resident memory as the system counts it; the sound queues
        // mapped at the two frames are printed beside it, so a step that is
        // only sounds playing at one frame and not the other can be told apart.
        std::printf("growth_kib %ld\ngrowth_to %ld\n", b.residentAtTo - b.residentAtFrom, b.growthTo);
        std::printf("sound_queues_from_kib %ld\nsound_queues_to_kib %ld\n", b.queuesAtFrom, b.queuesAtTo);
    }
    else
        std::printf("growth_kib -\n");
}

// Rewrites a set file with its rows repeated: the "full" stage. The file may
// be a link into the sample tree: it is replaced, never written through.
bool BenchRepeatSetFile(const char* path, int times) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t header = 32, row = 32;
    if (bytes.size() < header || times < 1) return false;
    const std::size_t rows = (bytes.size() - header) / row;
    std::vector<char> out(bytes.begin(), bytes.begin() + header);
    for (int t = 0; t < times; ++t) out.insert(out.end(), bytes.begin() + header, bytes.begin() + header + rows * row);
    const std::uint32_t count = static_cast<std::uint32_t>(rows * times);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(count >> (24 - 8 * i));
    std::filesystem::remove(path);
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

} // namespace

int main() {
    gBench.processStart = BenchClock::now();
    const char* stageText = std::getenv("ODYSSA2_STAGE");
    const int stage = stageText ? std::atoi(stageText) : 0;
    gBenchStage = stage;
    if (stage <= 0) std::fprintf(stderr, "bench_stage: ODYSSA2_STAGE names no stage; the run shows no stage\n");
    const char* race = std::getenv("ODYSSA2_BENCH_RACE");
    gBenchRace = race && std::strcmp(race, "1") == 0;
    const char* repeat = std::getenv("ODYSSA2_BENCH_REPEAT");
    const char* setFile = std::getenv("ODYSSA2_BENCH_SET");
    if (repeat && setFile && !BenchRepeatSetFile(setFile, std::atoi(repeat))) {
        std::fprintf(stderr, "bench_stage: set file %s not repeated\n", setFile);
        return 1;
    }
    if (stage == samplestage::kSampleStageNumber) {
        samplestage::ArmObject::file = std::filesystem::absolute("resource/gd_PC/SAMPLE_ARM.BIN");
        samplestage::Stage::showArm = true;
        samplestage::Stage::onLand = true;
        samplestage::Register();
    }
    // The pad is there from the start, as a player's would be; the hidden
    // window never has the focus, and the pad still counts.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("bench pad");
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) gBenchPad = SDL_JoystickOpen(index);
    }
    if (!gBenchPad) std::fprintf(stderr, "bench_stage: no virtual pad: %s\n", SDL_GetError());
    SetMainLoopFrameObserver(BenchObserve);
    const int code = WinMain(nullptr, nullptr, "", 1);
    BenchReport();
    return code;
}
