/*
 * Plays sample music, jingles and voices through the music task and the stream system, and checks
 * states, volumes and names along the way. Nothing advances by itself: Frame runs the tasks, then
 * the stream server, then pulls the output, and the tests repeat it until a condition holds.
 * MusicWork carries the state that requests change and the task acts on in later frames. The
 * stream system must be initialised before the music task is created, and the task ends before
 * that system is finished.
 */
#include "tests/support/SoundTestFixture.h"

#include "platform/sound/StreamSoundSystem.h"
#include "src/misc/Diagnostic.h"
#include "src/task/Task.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The position in this list decides a file's heard bit: ADVSNG_1 is entry 1, so its bit is 1 << 1
// = 0x02.
const char* const kMusicList[] = {"ADVSNG_0.ADX", "ADVSNG_1.ADX", "JINGLE_SAMPLE.ADX"};

class BgmTest : public soundfix::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        cwd_ = std::make_unique<odytest::ScopedCwd>(odytest::SampleRoot());
        StreamSoundSystem::GetInstance()->Init();
        // The heard bits lie in global state that outlasts the music task, so bits from an earlier
        // test would still read as heard.
        std::memset(PersistentState + HeardMusicOffset, 0, HeardMusicBytes);
        BgmMusicFileList = kMusicList;
        BgmMusicFileCount = 3;
        VoiceLanguage = 0;
        VoiceLanguageReset();
        ASSERT_EQ(BgmTaskCreate(), 1);
    }
    void TearDown() override {
        BgmTaskEnd();
        TaskFreeAll();
        StreamSoundSystem::GetInstance()->Finish();
        BgmMusicFileList = nullptr;
        BgmMusicFileCount = 0;
        cwd_.reset();
        SoundTest::TearDown();
    }
    // One game frame: the tasks, the stream server and 10 ms of output.
    static void Frame() {
        TaskRunLevels();
        StreamSoundSystem::GetInstance()->streamManager->Server();
        // Two channels of 480 samples, which is 10 ms at 48 kHz.
        std::vector<float> out(2 * 480);
        Runix::Sound::Kit::Pull(out.data(), 480);
        // Simulated frames pass faster than real time; the short sleep lets any background thread
        // get on with its work.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. The default limit stands for 3000 * 10 ms = 30 seconds of output.
    static bool FramesUntil(const std::function<bool()>& done, int max = 3000) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A null name matches nothing, not even another null.
    static bool Name(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(BgmTest, MusicStartsOnceAfterTheDelay) {
    Task* first = BgmTask;
    EXPECT_EQ(BgmTaskCreate(), 1);
    EXPECT_EQ(BgmTask, first) << "a second create keeps the task";
    ASSERT_NE(MusicWork->player, nullptr);
    BgmPlayIfNew("advsng_1.adx");
    BgmPlay();
    EXPECT_EQ(MusicWork->state, 0);
    EXPECT_EQ(MusicWork->countdown, 5);
    // Five frames use up the countdown and the sixth starts the music, which is why the status is
    // still 0 after this loop.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(BgmStatus(), 0) << "not yet started";
    Frame();
    EXPECT_EQ(MusicWork->state, 1);
    ASSERT_TRUE(FramesUntil([] { return BgmStatus() == 3; }));
    EXPECT_EQ(BgmWasHeard("ADVSNG_1.adx"), 1) << "the heard bit ignores letter case";
    EXPECT_EQ(BgmWasHeard("advsng_0.adx"), 0);
    EXPECT_EQ(PersistentState[HeardMusicOffset], 0x02) << "the field of the persistent state that the save carries";
    // The same name again changes nothing.
    BgmPlayIfNew("advsng_1.adx");
    EXPECT_EQ(MusicWork->state, 1);
}

TEST_F(BgmTest, AJingleInterruptsTheMusicWhichThenReturns) {
    BgmPlayIfNew("advsng_1.adx");
    ASSERT_TRUE(FramesUntil([] { return BgmStatus() == 3; }));
    JinglePlay("jingle_sample.adx");
    EXPECT_TRUE(Name(MusicWork->queuedName, "jingle_sample.adx"));
    EXPECT_NE(BgmStatus(), 3) << "the music stops at once";
    ASSERT_TRUE(FramesUntil([] { return Name(MusicWork->interruptName, "jingle_sample.adx"); }, 20));
    EXPECT_TRUE(Name(MusicWork->musicName, "advsng_1.adx")) << "the music name stays";
    // The jingle plays to its end; the music comes back from its beginning.
    ASSERT_TRUE(FramesUntil([] { return MusicWork->interruptName == nullptr && BgmStatus() == 3; }));
    EXPECT_EQ(MusicWork->state, 1);
    EXPECT_EQ(BgmWasHeard("jingle_sample.adx"), 1);
    // Cancelling a jingle plays the music again.
    JinglePlay("jingle_sample.adx");
    ASSERT_TRUE(FramesUntil([] { return MusicWork->interruptName != nullptr; }, 20));
    BgmJingleCancel();
    EXPECT_EQ(MusicWork->interruptName, nullptr);
    ASSERT_TRUE(FramesUntil([] { return BgmStatus() == 3 && MusicWork->state == 1; }));
}

TEST_F(BgmTest, FadesStepTheMusicVolume) {
    auto volume = [] { return StreamSoundSystem::GetInstance()->musicVolume; };
    // This name is not in kMusicList and is still expected to play, so the list does not limit
    // what can be played.
    BgmPlayIfNew("advsng_3.adx");
    ASSERT_TRUE(FramesUntil([] { return BgmStatus() == 3; }));
    BgmFadeIn(-100);
    EXPECT_EQ(volume(), -100) << "while playing the fade-in jumps to the target";
    Frame();
    EXPECT_EQ(MusicWork->state, 1);
    BgmFadeOut();
    Frame();
    EXPECT_EQ(MusicWork->state, 3);
    EXPECT_EQ(volume(), -108);
    // From -108, 106 steps of 8 reach -956 and the next is held at -960, so 130 frames are more
    // than enough.
    for (int i = 0; i < 130; ++i) Frame();
    EXPECT_EQ(volume(), -960) << "the floor";
    EXPECT_EQ(BgmStatus(), 3) << "the stream goes on silently";
    BgmFadeIn(0);
    Frame();
    EXPECT_EQ(MusicWork->state, 2);
    EXPECT_EQ(volume(), -952);
    // Rising from -952 to 0 takes 952 / 8 = 119 frames.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(MusicWork->state, 1);
    EXPECT_EQ(volume(), 0);
    // Paused, the fade waits; once playing it rises by 8 a frame.
    BgmPause();
    BgmFadeIn(-100);
    EXPECT_EQ(volume(), -960);
    Frame();
    EXPECT_EQ(MusicWork->state, 4);
    BgmResume();
    Frame();
    EXPECT_EQ(MusicWork->state, 2);
    EXPECT_EQ(volume(), -952);
    // Mono lowers the target by 5.5 dB.
    MonoSound = 1;
    BgmFadeIn(0);
    // Volumes are in tenths of a decibel, so 5.5 dB is 55 and the floor of -960 is -96 dB.
    EXPECT_EQ(MusicWork->targetVolume, -55);
    MonoSound = 0;
    BgmSetVolume(5);
    EXPECT_EQ(volume(), 0);
}

TEST_F(BgmTest, VoiceChannelsFollowPriorities) {
    EXPECT_EQ(VoiceLanguageLoaded, 0);
    // The outcome is not a plain comparison of numbers: a busy 2 gives way to another 2, but a
    // busy 1 does not give way to another 1, and a busy 3 gives way to 1 and 3 but not to 2.
    struct Case { int busyPriority; int request; bool taken; };
    const Case cases[] = {
        {0, 0, false}, {0, 3, false},
        {1, 0, true}, {1, 1, false},
        {2, 0, true}, {2, 2, true}, {2, 3, false},
        {3, 1, true}, {3, 3, true}, {3, 2, false},
        {4, 5, true},
    };
    for (const auto& c : cases) {
        // Both channels get the same busy state, so the result depends on the priorities and not
        // on which channel is looked at first.
        for (int ch = 0; ch < 2; ++ch) {
            MusicWork->voices[ch].lastStatus = 3;
            MusicWork->voices[ch].priority = std::uint8_t(c.busyPriority);
            MusicWork->voices[ch].requested = -1;
        }
        const int got = VoiceRequest(c.request, 7);
        EXPECT_EQ(got >= 0, c.taken) << c.busyPriority << " vs " << c.request;
        if (got >= 0) {
            EXPECT_LE(got, 1) << "only channels 0 and 1 take voices";
        }
    }
    // A free channel plays the voice from the archive at the next frame.
    for (auto& v : MusicWork->voices) v.lastStatus = 5, v.requested = -1;
    const int ch = VoicePlay(1);
    ASSERT_GE(ch, 0);
    Frame();
    // The request number returns to -1 once the frame has taken it up.
    EXPECT_EQ(MusicWork->voices[ch].requested, -1);
    EXPECT_GT(MusicWork->voices[ch].lastStatus, 0);
    EXPECT_LT(MusicWork->voices[ch].lastStatus, 6) << "no error";
    VoiceStopAll();
}

TEST_F(BgmTest, NamesThatLeaveTheMusicFolderAreRefused) {
    BgmPlayIfNew("advsng_1.adx");
    const unsigned before = RuntimeDiagnosticCount();
    // The names cover a parent folder, both kinds of slash, two dots inside a name and an empty
    // name. Each goes through all three entry points, and the music already chosen has to survive
    // them.
    for (const char* bad : {"../SAVEDATA/x.adx", "ADX/advsng_1.adx", "..\\x.adx", "a..b", ""}) {
        BgmPlayIfNew(bad);
        BgmChange(bad);
        JinglePlay(bad);
        EXPECT_TRUE(Name(MusicWork->musicName, "advsng_1.adx")) << bad;
        EXPECT_EQ(MusicWork->queuedName, nullptr) << bad;
    }
    EXPECT_GE(RuntimeDiagnosticCount(), before + 5);
    EXPECT_NE(StreamOpen("../x.adx", 1), nullptr) << "an empty player instead";
    StreamDestroy(1);
}

TEST_F(BgmTest, PauseAndFocusHoldTheMusic) {
    BgmPlayIfNew("advsng_1.adx");
    ASSERT_TRUE(FramesUntil([] { return BgmStatus() == 3; }));
    SoundPause();
    EXPECT_EQ(MusicWork->state, 4);
    EXPECT_EQ(MusicWork->player->GetState(), Runix::Sound::kVoicePaused);
    // The hook is a global, so the old one is kept and put back at the end.
    const auto keptHook = SoundHowToPlayOpenHook;
    // While the hook answers 1, regaining focus sets the music state to playing but leaves
    // SoundPaused set. Only an answer of 0 clears the flag and lets the player run again.
    SoundHowToPlayOpenHook = [] { return std::uint32_t(1); };
    SoundResumeOnFocus();
    EXPECT_EQ(MusicWork->state, 1) << "the pages' music resumes, the music state says playing";
    EXPECT_TRUE(SoundPaused);
    SoundHowToPlayOpenHook = [] { return std::uint32_t(0); };
    SoundResumeOnFocus();
    EXPECT_FALSE(SoundPaused);
    EXPECT_EQ(MusicWork->player->GetState(), Runix::Sound::kVoicePlaying);
    SoundHowToPlayOpenHook = keptHook;
}

} // namespace
