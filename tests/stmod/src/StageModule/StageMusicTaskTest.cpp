// The two-player music start ("BgmStart") and the shared fall-out check.
#include "src/StageModule/StageModule.h"

#include "platform/sound/StreamVoice.h"
#include "src/adx/Bgm.h"
#include "src/sound/SoundHooks.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cstring>
#include <string>

namespace {

// A music stream that only counts its stops.
class CountingVoice final : public Runix::Sound::StreamVoice {
public:
    // Set back to zero before each update, so it tells how often that single update stopped the
    // stream.
    int stops = 0;
    void Init() override {}
    void Destroy() override {}
    void Update() override {}
    // Opening and the playback controls report success without doing anything, so a test needs no
    // sound file or device.
    bool OpenFile(const std::string&, const int32_t*, bool) override { return true; }
    bool OpenMemory(const void*, int32_t, const int32_t*) override { return true; }
    void Close() override {}
    bool Play(uint32_t) override { return true; }
    bool Pause() override { return true; }
    bool Resume() override { return true; }
    bool Stop() override {
        ++stops;
        return true;
    }
    float GetPosition() override { return 0.0f; }
    float GetDuration() override { return -1.0f; }
    float GetVolume() override { return 1.0f; }
    void SetVolume(float) override {}
    void SetPan(float) override {}
    float GetPan() override { return 0.0f; }
    void SetPitch(float) override {}
    bool SetPosition3D(float, float, float) override { return true; }
    bool SetMinDistance(float) override { return true; }
    bool SetMaxDistance(float) override { return true; }
    bool SetDistanceFactor(float) override { return true; }
    int32_t GetState() override { return 0; }
    uint32_t GetPlayFlags() override { return 0; }
};

using stage42test::Stage42World;

// The story-event answer "yes" keeps the started name where the test sees it.
class StageMusicStartTest : public Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        saved_ = BgmStoryIntroStageHook;
        // The answer 1 sends a started track's name into BgmDeferredName, so an empty buffer means
        // that nothing was started.
        BgmStoryIntroStageHook = [] { return 1; };
        BgmDeferredName[0] = '\0';
    }
    void TearDown() override {
        BgmStoryIntroStageHook = saved_;
        BgmDeferredName[0] = '\0';
        // The start state and counter go back to -1, the value the cue test uses for no poses yet.
        TwoPlayerStartState = -1;
        TwoPlayerStartCounter = -1;
        Stage42World::TearDown();
    }
    // Returns a copy as a string, so the checks compare text and not the buffer's address.
    static std::string Started() { return BgmDeferredName; }
    int (*saved_)() = nullptr;
};

TEST_F(StageMusicStartTest, StartsOnceTheGivenUpdatesAfterTheFirstPlayerLeavesThePose) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    // The rule asks for a delay of 10 updates and has no cue. It is static so that it outlives the
    // task that was given its address.
    static const StageMusicRule rule = {"after.adx", 10, 0, 0};
    Task* task = StageMusicTaskCreate(&rule);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(StageMusicTask, task);
    // Both players go into mode 54, the pose the task watches for. The fade-in update that follows
    // must not advance the timer.
    p0->work->mode = p1->work->mode = 54;
    GameState = StateFadeIn;
    BgmStartExec(task);
    EXPECT_EQ(task->work->timer, 0);
    GameState = StatePlay;
    // Thirty updates are well past the delay of 10, so silence here shows that the delay does not
    // run during the pose.
    for (int i = 0; i < 30; ++i) BgmStartExec(task);
    EXPECT_EQ(Started(), "") << "held while both players pose";
    // One player leaving is enough; the second stays in mode 54. Nine updates pass in silence and
    // the tenth starts the track.
    p0->work->mode = 1;
    for (int i = 0; i < 9; ++i) BgmStartExec(task);
    EXPECT_EQ(Started(), "");
    BgmStartExec(task);
    EXPECT_EQ(Started(), "after.adx") << "the tenth update after the pose";
    // The name is emptied so that a second start within the next 50 updates would show.
    BgmDeferredName[0] = '\0';
    for (int i = 0; i < 50; ++i) BgmStartExec(task);
    EXPECT_EQ(Started(), "") << "only once";
    TaskFree(task);
    EXPECT_EQ(StageMusicTask, nullptr);
}

// While both players pose: stopped before the cue (no poses yet, an earlier
// kind, or an earlier frame of its kind), started at it, left alone after it;
// a player out of the pose leaves the music as it is.
TEST_F(StageMusicStartTest, TheCueRuleStopsBeforeStartsAtAndLeavesAfterItsStep) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    // The cue lies at phase 1, frame 35, with no delay.
    static const StageMusicRule rule = {"pose.adx", 0, 1, 35};
    Task* task = StageMusicTaskCreate(&rule);
    ASSERT_NE(task, nullptr);
    enum Outcome { Stops, Starts, Leaves };
    // The phase is compared before the frame: phase 0 at frame 90 still stops although 90 is past
    // 35, and phase 2 at frame 0 is already after the cue. Only an exact match of both starts the
    // track.
    const struct {
        int state, phase, frame;
        bool posing;
        Outcome outcome;
    } steps[] = {
        {StatePlay, -1, -1, true, Stops},  {StatePlay, 0, 35, true, Stops},  {StatePlay, 0, 90, true, Stops},
        {StatePlay, 1, 34, true, Stops},   {StatePlay, 1, 35, true, Starts}, {StatePlay, 1, 36, true, Leaves},
        {StatePlay, 2, 0, true, Leaves},   {StatePlay, 1, 35, false, Leaves}, {StatePlay, 0, 0, false, Leaves},
    };
    CountingVoice voice;
    BgmWork music = {};
    music.player = &voice;
    BgmWork* saved = MusicWork;
    // The shared music work is pointed at a local stream for the test, and the old pointer must
    // return before that local goes away.
    MusicWork = &music;
    for (const auto& s : steps) {
        GameState = s.state;
        p0->work->mode = p1->work->mode = 54;
        // Only the second player leaves the pose, which is enough to make the task ignore the cue.
        if (!s.posing) p1->work->mode = 1;
        TwoPlayerStartState = static_cast<std::int8_t>(s.phase);
        TwoPlayerStartCounter = static_cast<std::int16_t>(s.frame);
        // One task runs through all the rows, so the name and the stop count are cleared each time
        // to judge every update by itself.
        BgmDeferredName[0] = '\0';
        voice.stops = 0;
        BgmStartExec(task);
        const char* what = s.outcome == Stops ? "stops" : s.outcome == Starts ? "starts" : "leaves";
        EXPECT_EQ(Started(), s.outcome == Starts ? "pose.adx" : "") << what << " " << s.phase << " " << s.frame;
        EXPECT_EQ(voice.stops, s.outcome == Stops ? 1 : 0) << what << " " << s.phase << " " << s.frame;
    }
    // The fade-in stops a stream still held, whatever the poses.
    GameState = StateFadeIn;
    // The last row left the second player out of the pose, so this stop can only come from the
    // fade-in.
    voice.stops = 0;
    BgmStartExec(task);
    EXPECT_EQ(voice.stops, 1);
    MusicWork = saved;
    TaskFree(task);
}

// The counter rule counts the updates both players pose (a break in the poses
// does not count): stopped before the count, started at it, left after it.
TEST_F(StageMusicStartTest, TheCounterRuleStartsAtItsCountOfPosingUpdates) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    // The last field is the count of posing updates, here 5, while the delay and the cue fields
    // stay 0.
    static const StageMusicRule rule = {"count.adx", 0, 0, 0, 0, 5};
    Task* task = StageMusicTaskCreate(&rule);
    ASSERT_NE(task, nullptr);
    CountingVoice voice;
    BgmWork music = {};
    music.player = &voice;
    BgmWork* saved = MusicWork;
    MusicWork = &music;
    GameState = StatePlay;
    // Updates 0, 1, 3, 4 and 5 are the five posing ones, and each stops the stream. Update 2 is
    // the break: it neither stops the stream nor resets the count. Update 6 finds the count at 5
    // and starts the track, and later updates leave it playing.
    const struct {
        bool posing;
        const char* started;
        int stops;
    } steps[] = {{true, "", 1},  {true, "", 1},          {false, "", 0}, {true, "", 1}, {true, "", 1},
                 {true, "", 1},  {true, "count.adx", 0}, {true, "", 0},  {true, "", 0}};
    int i = 0;
    for (const auto& s : steps) {
        p0->work->mode = 54;
        // The first player poses throughout, so a break comes from the second player alone.
        p1->work->mode = s.posing ? 54 : 1;
        BgmDeferredName[0] = '\0';
        voice.stops = 0;
        BgmStartExec(task);
        EXPECT_EQ(Started(), s.started) << "update " << i;
        EXPECT_EQ(voice.stops, s.stops) << "update " << i;
        ++i;
    }
    MusicWork = saved;
    TaskFree(task);
}

// In the demo the track's name is built from the character's, so "tavik" gives "t9_tavik.adx" and
// both given tracks are passed over. Otherwise the player mode picks between them.
TEST_F(StageMusicStartTest, TheDemoPlaysItsCharactersTrack) {
    DemoMode = 1;
    EXPECT_STREQ(StageMusicChoose("one.adx", "two.adx", "tavik"), "t9_tavik.adx");
    DemoMode = 0;
    TwoPlayerMode = 1;
    EXPECT_STREQ(StageMusicChoose("one.adx", "two.adx", "tavik"), "two.adx");
    // A null second track is handed back as null and does not fall back to the one-player track,
    // so a caller must accept having nothing to start.
    EXPECT_EQ(StageMusicChoose("one.adx", nullptr, "tavik"), nullptr) << "the music task starts it";
    TwoPlayerMode = 0;
    EXPECT_STREQ(StageMusicChoose("one.adx", "two.adx", "tavik"), "one.adx");
}

} // namespace
