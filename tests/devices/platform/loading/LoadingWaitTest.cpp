#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/loading/Loading.h"

namespace {

// Counts what the hooks saw during one wait.
struct WaitTestLog {
    std::atomic<int> pumps{0};
    std::atomic<int> drains{0};
    std::atomic<int> presents{0};
    std::atomic<int> captures{0};
    std::vector<LoadingPicture> pictures;
    std::vector<LoadingScissorRect> scissors;
    std::vector<LoadingViewport> viewports;
    std::vector<std::pair<int, std::uint32_t>> stateWrites;
};

WaitTestLog* gWaitTestLog = nullptr;

void WaitTestInstallCountingHooks(WaitTestLog& log) {
    gWaitTestLog = &log;
    ResetLoadingHooks();
    LoadingHooks& hooks = GetLoadingHooks();
    hooks.pumpEvents = [&log] { log.pumps.fetch_add(1); };
    hooks.drainMainThreadQueue = [&log] { log.drains.fetch_add(1); };
    hooks.present = [&log] { log.presents.fetch_add(1); };
    hooks.captureFrame = [&log] { log.captures.fetch_add(1); };
    hooks.drawPicture = [&log](LoadingPicture picture, const LoadingQuad&) { log.pictures.push_back(picture); };
    hooks.setScissorRect = [&log](const LoadingScissorRect& r) { log.scissors.push_back(r); };
    hooks.setViewport = [&log](const LoadingViewport& v) { log.viewports.push_back(v); };
    hooks.setRenderState = [&log](int state, std::uint32_t value) { log.stateWrites.emplace_back(state, value); };
}

class LoadingWaitTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        WaitTestInstallCountingHooks(log);
        NowLoadingMode = 1;
        CaptureFrameRequest = 1;
        LoadingTipsShown = 0;
        LoadingActive = 0;
        LoadingFrames = 7;
    }
    void TearDown() override {
        ResetLoadingHooks();
        gWaitTestLog = nullptr;
    }
    // Runs the wait under test (the parameter: true = loading screen).
    void RunWait(VKCJobFunction function, void* argument) {
        if (GetParam())
            VKC_AsynDoWithNowLoading(function, argument);
        else
            VKC_AsynDoWithCurrentFrame(function, argument);
    }
    WaitTestLog log;
};

// A job that holds its worker until the main thread has presented three
// frames, then writes its results.
struct WaitTestTurnsJob {
    std::atomic<int>* presents;
    std::thread::id ranOn;
    int presentsSeen = 0;
    int result[64] = {};
};

void WaitTestTurnsJobRun(void* argument) {
    auto* job = static_cast<WaitTestTurnsJob*>(argument);
    job->ranOn = std::this_thread::get_id();
    while (job->presents->load() < 3) std::this_thread::yield();
    job->presentsSeen = job->presents->load();
    for (int i = 0; i < 64; ++i) job->result[i] = i * 3 + 1;
}

TEST_P(LoadingWaitTest, JobRunsOnAWorkerWhileTheWaitKeepsTurning) {
    WaitTestTurnsJob job{&log.presents, {}, 0, {}};
    RunWait(WaitTestTurnsJobRun, &job);

    EXPECT_NE(job.ranOn, std::this_thread::get_id());
    EXPECT_GE(job.presentsSeen, 3);
    // Everything the job wrote is visible once the wait has returned.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(job.result[i], i * 3 + 1);
    // Every turn pumps the window and drains the main-thread queue, and both
    // also happen in the turn that finds the job done (which draws nothing);
    // one more drain follows the job's end.
    EXPECT_GE(log.presents.load(), 3);
    EXPECT_EQ(log.pumps.load(), log.presents.load() + 1);
    EXPECT_EQ(log.drains.load(), log.pumps.load() + 1);
    EXPECT_EQ(LoadingActive, 1);
    EXPECT_EQ(LoadingFrames, 0);
}

// A stand-in for the render core's main-thread queue: the worker posts a
// device call and blocks until the main thread has run it.
class WaitTestMainQueue {
public:
    std::future<void> Post(std::function<void()> call) {
        std::packaged_task<void()> task(std::move(call));
        std::future<void> result = task.get_future();
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(task));
        return result;
    }
    int Drain() {
        std::deque<std::packaged_task<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(calls_);
        }
        for (auto& call : calls) call();
        return static_cast<int>(calls.size());
    }

private:
    std::mutex mutex_;
    std::deque<std::packaged_task<void()>> calls_;
};

struct WaitTestQueueJob {
    WaitTestMainQueue* queue;
    std::vector<std::thread::id> ranOn; // written only on the main thread
    std::vector<int> order;
};

void WaitTestQueueJobRun(void* argument) {
    auto* job = static_cast<WaitTestQueueJob*>(argument);
    for (int i = 0; i < 4; ++i) {
        job->queue->Post([job, i] {
            job->ranOn.push_back(std::this_thread::get_id());
            job->order.push_back(i);
        }).wait();
    }
}

TEST_P(LoadingWaitTest, DeviceWorkQueuedByTheJobRunsOnTheMainThread) {
    WaitTestMainQueue queue;
    int drained = 0;
    GetLoadingHooks().drainMainThreadQueue = [&] { drained += queue.Drain(); };
    WaitTestQueueJob job{&queue, {}, {}};
    RunWait(WaitTestQueueJobRun, &job);

    EXPECT_EQ(drained, 4);
    ASSERT_EQ(job.ranOn.size(), 4u);
    for (const auto& id : job.ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(job.order, (std::vector<int>{0, 1, 2, 3}));
}

void WaitTestPostAndLeaveRun(void* argument) {
    auto* job = static_cast<WaitTestQueueJob*>(argument);
    // Posted without waiting for it: the job ends at once.
    job->queue->Post([job] { job->ranOn.push_back(std::this_thread::get_id()); });
}

TEST_P(LoadingWaitTest, WorkQueuedWithoutWaitingIsDoneWhenTheWaitReturns) {
    WaitTestMainQueue queue;
    GetLoadingHooks().drainMainThreadQueue = [&] { queue.Drain(); };
    WaitTestQueueJob job{&queue, {}, {}};
    RunWait(WaitTestPostAndLeaveRun, &job);
    ASSERT_EQ(job.ranOn.size(), 1u);
    EXPECT_EQ(job.ranOn[0], std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(BothWaits, LoadingWaitTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("NowLoading") : std::string("CurrentFrame");
                         });

// Holds the job until the main thread has presented `frames` frames.
struct WaitTestHoldJob {
    std::atomic<int>* presents;
    int frames;
};

void WaitTestHoldJobRun(void* argument) {
    auto* job = static_cast<WaitTestHoldJob*>(argument);
    while (job->presents->load() < job->frames) std::this_thread::yield();
}

TEST(LoadingWaitScreen, OpensTheWholeScreenAndGivesBackTheKeptScissorUnchanged) {
    WaitTestLog log;
    WaitTestInstallCountingHooks(log);
    LoadingHooks& hooks = GetLoadingHooks();
    hooks.screenSize = [](float* w, float* h) { *w = 1280; *h = 720; };
    const LoadingViewport gameViewport{10, 20, 300, 200, 0, 1};
    const LoadingScissorRect gameScissor{40, 50, 600, 400}; // pixels
    hooks.getView = [&](LoadingViewport* v, LoadingScissorRect* s) {
        *v = gameViewport;
        *s = gameScissor;
    };
    WaitTestHoldJob job{&log.presents, 2};
    VKC_AsynDoWithNowLoading(WaitTestHoldJobRun, &job);

    const int turns = log.presents.load();
    ASSERT_GE(turns, 2);
    ASSERT_EQ(log.scissors.size(), static_cast<std::size_t>(2 * turns));
    ASSERT_EQ(log.viewports.size(), static_cast<std::size_t>(2 * turns));
    for (int t = 0; t < turns; ++t) {
        const LoadingScissorRect& open = log.scissors[2 * t];
        EXPECT_FLOAT_EQ(open.x, 0);
        EXPECT_FLOAT_EQ(open.y, 0);
        EXPECT_FLOAT_EQ(open.width, 2560);
        EXPECT_FLOAT_EQ(open.height, 1080); // 720 x 720 / 480
        const LoadingScissorRect& back = log.scissors[2 * t + 1];
        EXPECT_FLOAT_EQ(back.x, gameScissor.x);
        EXPECT_FLOAT_EQ(back.y, gameScissor.y);
        EXPECT_FLOAT_EQ(back.width, gameScissor.width);
        EXPECT_FLOAT_EQ(back.height, gameScissor.height);
        EXPECT_FLOAT_EQ(log.viewports[2 * t].width, 1280);
        EXPECT_FLOAT_EQ(log.viewports[2 * t].height, 720);
        EXPECT_FLOAT_EQ(log.viewports[2 * t + 1].x, gameViewport.x);
        EXPECT_FLOAT_EQ(log.viewports[2 * t + 1].width, gameViewport.width);
    }
    ResetLoadingHooks();
}

TEST(LoadingWaitScreen, StillFrameIsCapturedOnRequestOnlyAndDrawnWithStatesOff) {
    WaitTestLog log;
    WaitTestInstallCountingHooks(log);
    LoadingHooks& hooks = GetLoadingHooks();
    hooks.screenSize = [](float* w, float* h) { *w = 1280; *h = 720; };
    hooks.getRenderState = [](int state) { return static_cast<std::uint32_t>(100 + state); };
    LoadingQuad still;
    hooks.drawPicture = [&](LoadingPicture picture, const LoadingQuad& quad) {
        log.pictures.push_back(picture);
        if (picture == LoadingPicture::ScreenCopy) still = quad;
    };
    NowLoadingIconShown = 1;
    LoadingTipsShown = 0;
    CaptureFrameRequest = 1;

    WaitTestHoldJob job{&log.presents, 1};
    VKC_AsynDoWithCurrentFrame(WaitTestHoldJobRun, &job);
    EXPECT_EQ(log.captures.load(), 1);
    EXPECT_EQ(CaptureFrameRequest, 0);
    // A second wait without a new request shows the earlier still picture.
    log.presents = 0;
    VKC_AsynDoWithCurrentFrame(WaitTestHoldJobRun, &job);
    EXPECT_EQ(log.captures.load(), 1);

    // Widened to 16:9: aspect (1280/640)/(720/480) = 4/3.
    EXPECT_NEAR(still.x, -320.0f / 3.0f, 1e-3);
    EXPECT_NEAR(still.width, 640.0f * 4.0f / 3.0f, 1e-3);
    EXPECT_FLOAT_EQ(still.height, 480);
    EXPECT_FLOAT_EQ(still.depth, 0.9f);
    EXPECT_FLOAT_EQ(still.u1, 1);
    EXPECT_EQ(still.colour, 0xFFFFFFFFu);
    // Each turn draws the still frame, then the icon and the loading text.
    ASSERT_GE(log.pictures.size(), 3u);
    EXPECT_EQ(log.pictures[0], LoadingPicture::ScreenCopy);
    EXPECT_EQ(log.pictures[1], LoadingPicture::LoadingIcon);
    EXPECT_EQ(log.pictures[2], LoadingPicture::LoadingText);
    // Per turn: depth test, alpha test and alpha blending off, then back.
    ASSERT_GE(log.stateWrites.size(), 6u);
    const std::vector<std::pair<int, std::uint32_t>> firstTurn(log.stateWrites.begin(),
                                                               log.stateWrites.begin() + 6);
    EXPECT_EQ(firstTurn, (std::vector<std::pair<int, std::uint32_t>>{
                             {3, 0}, {6, 0}, {7, 0}, {3, 103}, {6, 106}, {7, 107}}));
    ResetLoadingHooks();
}

TEST(LoadingWaitScreen, LoadingModePicksTheWait) {
    WaitTestLog log;
    WaitTestInstallCountingHooks(log);
    WaitTestHoldJob job{&log.presents, 1};
    CaptureFrameRequest = 1;
    NowLoadingMode = 1;
    VKC_AsynDoByLoadingMode(WaitTestHoldJobRun, &job);
    EXPECT_EQ(log.captures.load(), 0);
    EXPECT_EQ(CaptureFrameRequest, 1);
    NowLoadingMode = 0;
    log.presents = 0;
    VKC_AsynDoByLoadingMode(WaitTestHoldJobRun, &job);
    EXPECT_EQ(log.captures.load(), 1);
    EXPECT_EQ(CaptureFrameRequest, 0);
    NowLoadingMode = 1;
    ResetLoadingHooks();
}

TEST(LoadingWaitScreen, DefaultHooksNeedNoWindow) {
    // Without SDL running and with no hook filled in, a wait still runs its
    // job to the end.
    ResetLoadingHooks();
    std::atomic<int> value{0};
    VKC_AsynDoWithNowLoading([](void* p) { static_cast<std::atomic<int>*>(p)->store(42); }, &value);
    EXPECT_EQ(value.load(), 42);
    VKC_AsynDoWithCurrentFrame([](void* p) { static_cast<std::atomic<int>*>(p)->store(43); }, &value);
    EXPECT_EQ(value.load(), 43);
}

// --- the job object itself ---

struct AsynDoTestGate {
    std::atomic<bool> open{false};
    std::atomic<bool> ended{false};
    std::atomic<int> runs{0};
};

void AsynDoTestGateRun(void* argument) {
    auto* gate = static_cast<AsynDoTestGate*>(argument);
    gate->runs.fetch_add(1);
    while (!gate->open.load()) std::this_thread::yield();
    gate->ended.store(true);
}

TEST(LoadingJob, DoneOnlyAfterTheFunctionReturned) {
    AsynDoTestGate gate;
    VKC_AsynDo job(AsynDoTestGateRun, &gate);
    EXPECT_TRUE(job.HasThread());
    EXPECT_FALSE(job.IsDone()); // created suspended
    job.Resume();
    while (gate.runs.load() == 0) std::this_thread::yield();
    EXPECT_FALSE(job.IsDone()); // the function is still inside
    gate.open = true;
    while (!job.IsDone()) std::this_thread::yield();
    EXPECT_TRUE(gate.ended.load());
    job.Resume(); // a second resume runs nothing again
    EXPECT_EQ(gate.runs.load(), 1);
}

TEST(LoadingJob, JobNeverResumedNeverRuns) {
    AsynDoTestGate gate;
    gate.open = true;
    { VKC_AsynDo job(AsynDoTestGateRun, &gate); }
    EXPECT_EQ(gate.runs.load(), 0);
}

TEST(LoadingJob, DestroyingAJobWaitsForItsWorkerToEnd) {
    AsynDoTestGate gate;
    auto* job = new VKC_AsynDo(AsynDoTestGateRun, &gate);
    job->Resume();
    while (gate.runs.load() == 0) std::this_thread::yield();
    std::atomic<bool> endedWhenDestroyed{false};
    std::thread destroyer([&] {
        delete job; // must not free the process under the running worker
        endedWhenDestroyed = gate.ended.load();
    });
    gate.open = true;
    destroyer.join();
    EXPECT_TRUE(endedWhenDestroyed.load());
}

} // namespace

#include <SDL.h>

namespace {

TEST(LoadingWaitWindow, PumpingDuringAWaitLosesNoEvents) {
    // SDL_VIDEODRIVER=offscreen in the test environment: a real window, no display.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("loading", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    ResetLoadingHooks();
    std::atomic<int> pumps{0};
    GetLoadingHooks().pumpEvents = [&] {
        LoadingPumpWindowEvents(); // the default pump, counted
        pumps.fetch_add(1);
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    WaitTestHoldJob job{&pumps, 3}; // held until the wait has pumped three times
    VKC_AsynDoWithNowLoading(WaitTestHoldJobRun, &job);
    EXPECT_GE(pumps.load(), 3);

    // The quit request is still there for the main loop once the load is over.
    bool sawQuit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) sawQuit = true;
    EXPECT_TRUE(sawQuit);

    ResetLoadingHooks();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

} // namespace
