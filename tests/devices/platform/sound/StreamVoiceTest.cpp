/*
 * Plays short synthesized tones through stream voices and checks the states, positions and unit
 * conversions they report. A voice comes from a StreamManager, is started with Play, and then
 * moves on while the test calls the manager's Server frame by frame, so most tests create a voice,
 * pump until a state appears and look at what was seen on the way. Releases also wait for Server,
 * which is why a voice is still counted until the next call. The last two tests build their own
 * managers, because they check start-up without a device and the shared system object.
 */
#include <gtest/gtest.h>

#include "platform/sound/StreamSoundSystem.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/mksample/SoundEncode.h"

#include <cstdlib>
#include <memory>
#include <set>

using namespace Runix::Sound;

// Members are destroyed in reverse order, so the manager goes before the directory that holds its
// files, and the kit goes last. TearDown has already finished the manager by then.
struct StreamVoiceFixture : ::testing::Test {
    soundtest::ManualKit kit;
    odytest::TempDir dir;
    std::unique_ptr<StreamManager> mgr{CreateStreamManager()};

    void SetUp() override { mgr->Init(nullptr, nullptr); }
    void TearDown() override { mgr->Finish(); }

    // A 0.2 s tone (4410 samples at 22,050 Hz), optionally with header loop points.
    std::string WriteTone(const char* name, bool headerLoop) {
        const auto pcm = soundenc::SineTone(4410, 2, 22050, 440, 9000);
        // Both loop points lie inside the 4410 samples; `headerLoop` alone tells the two kinds of
        // file apart.
        soundenc::AdxLoop loop{headerLoop, 1000, 4000};
        return dir.write(name, soundenc::EncodeAdx(pcm, 2, 22050, loop)).string();
    }

    // Runs frames until the voice reports `state`; records every state seen on the way.
    bool RunUntil(StreamVoice* v, int32_t state, std::set<int32_t>* seen = nullptr, int frames = 20000) {
        return soundtest::PumpUntil(
            [&] {
                // The state is recorded before it is compared, so the state waited for is itself
                // in `seen` when the run succeeds.
                const int32_t s = v->GetState();
                if (seen) seen->insert(s);
                return s == state;
            },
            [&] { mgr->Server(); }, frames);
    }
};

TEST_F(StreamVoiceFixture, PlaysToTheEndThroughPreparingAndPlaying) {
    StreamVoice* v = mgr->CreateVoiceFromFile(WriteTone("tone.adx", false), nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetState(), kVoiceOpened);
    EXPECT_NEAR(v->GetDuration(), 200.0f, 0.01f);
    // Pausing is refused while the voice is only opened; the states that follow depend on Play
    // alone.
    EXPECT_FALSE(v->Pause()) << "not playing yet";
    ASSERT_TRUE(v->Play(0));
    // The decoder thread may already have filled the first buffers by the time we
    // ask: right after Play the voice is preparing or already playing, never more.
    std::set<int32_t> seen{v->GetState()};
    EXPECT_TRUE(seen.count(kVoicePreparing) || seen.count(kVoicePlaying)) << *seen.begin();
    // The same set is passed on, so it holds the state read right after Play as well as those met
    // while pumping.
    ASSERT_TRUE(RunUntil(v, kVoiceEnded, &seen));
    EXPECT_TRUE(seen.count(kVoicePlaying));
    EXPECT_FLOAT_EQ(v->GetPosition(), 200.0f); // capped at the duration
    EXPECT_FALSE(v->Resume());
    EXPECT_TRUE(v->Stop());
    EXPECT_EQ(v->GetState(), kVoiceStopped);
    v->Close();
    EXPECT_EQ(v->GetState(), kVoiceIdle);
    // A closed voice has no file to measure, and -1 tells that apart from a length of 0.
    EXPECT_FLOAT_EQ(v->GetDuration(), -1.0f);
}

TEST_F(StreamVoiceFixture, LoopsNeverEndWithHeaderLoopPointsOrTheLoopFlag) {
    // Header loop points loop even when played with flags 0; the loop flag loops a plain file.
    struct Case { bool headerLoop; uint32_t flags; } cases[] = {{true, 0}, {false, kPlayLoop}};
    for (const auto& c : cases) {
        StreamVoice* v = mgr->CreateVoiceFromFile(WriteTone("loop.adx", c.headerLoop), nullptr);
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->Play(c.flags));
        ASSERT_TRUE(RunUntil(v, kVoicePlaying));
        // Three times the file's length later it still plays.
        std::set<int32_t> seen;
        // The test expects no voice to report 99, so this is a plain wait of 60 frames that
        // collects states; the result is dropped on purpose.
        RunUntil(v, 99, &seen, 60);
        EXPECT_EQ(seen.count(kVoiceEnded), 0u) << c.headerLoop;
        EXPECT_EQ(v->GetState(), kVoicePlaying) << c.headerLoop;
        mgr->ReleaseVoice(v);
        // The release is carried out by this Server call. The next case writes loop.adx again
        // under the same name, so the old voice should be gone first.
        mgr->Server();
    }
}

TEST_F(StreamVoiceFixture, MemoryVoiceWithLoopFlagRestartsThroughPreparing) {
    // 11025 samples at 22,050 Hz make half a second, about 500 in the milliseconds that
    // GetPosition counts.
    const auto pcm = soundenc::SineTone(11025, 1, 22050, 300, 8000);
    const std::string bytes = soundenc::EncodeAdx(pcm, 1, 22050);
    StreamVoice* v = mgr->CreateVoiceFromMemory(bytes.data(), int32_t(bytes.size()), nullptr);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->Play(kPlayLoop));
    ASSERT_TRUE(RunUntil(v, kVoicePlaying));
    // The player reaches its end; the voice answers playing (never ended) and restarts:
    // its position drops back.
    std::set<int32_t> seen;
    float last = 0.0f;
    bool restarted = false;
    soundtest::PumpUntil(
        [&] {
            seen.insert(v->GetState());
            const float pos = v->GetPosition();
            // A drop of more than 100 ms counts as a restart: from 490 to 10 gives 110 < 490,
            // while a slip from 490 to 480 does not. Once set, the flag stays set.
            restarted = restarted || pos + 100.0f < last;
            last = pos;
            // Never satisfied, so all 120 frames run and a late ended or error state would still
            // be recorded.
            return false;
        },
        [&] { mgr->Server(); }, 120);
    EXPECT_TRUE(restarted);
    EXPECT_EQ(seen.count(kVoiceEnded), 0u);
    EXPECT_EQ(seen.count(kVoiceError), 0u);
}

TEST_F(StreamVoiceFixture, AutoReleaseDestroysOnlyVoicesThatEndWithoutLooping) {
    StreamVoice* once = mgr->CreateVoiceFromFile(WriteTone("a.adx", false), nullptr);
    StreamVoice* looping = mgr->CreateVoiceFromFile(WriteTone("b.adx", false), nullptr);
    ASSERT_TRUE(once && looping);
    ASSERT_TRUE(once->Play(kPlayAutoRelease));
    ASSERT_TRUE(looping->Play(kPlayAutoRelease | kPlayLoop));
    EXPECT_EQ(mgr->VoiceCount(), 2u);
    // The count falls when the first voice is destroyed, which leaves `once` dangling. From here
    // on only the count and `looping` may be used.
    ASSERT_TRUE(soundtest::PumpUntil([&] { return mgr->VoiceCount() == 1; }, [&] { mgr->Server(); }));
    // Waits 40 more frames to show that the auto-release flag does not catch up with the looping
    // voice later.
    RunUntil(looping, 99, nullptr, 40);
    EXPECT_EQ(mgr->VoiceCount(), 1u);
    EXPECT_EQ(looping->GetState(), kVoicePlaying);
}

TEST_F(StreamVoiceFixture, ReleaseTakesEffectAtTheNextServer) {
    StreamVoice* v = mgr->CreateVoice();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetState(), kVoiceIdle);
    EXPECT_FALSE(v->Play(0)) << "nothing opened";
    EXPECT_FALSE(mgr->ReleaseVoice(nullptr));
    // This voice was not made by the manager, so the manager must refuse it and the unique_ptr
    // keeps ownership.
    std::unique_ptr<StreamVoice> stranger(NewStreamVoice());
    EXPECT_FALSE(mgr->ReleaseVoice(stranger.get()));
    EXPECT_TRUE(mgr->ReleaseVoice(v));
    // The release was accepted, but the voice is still counted until Server runs.
    EXPECT_EQ(mgr->VoiceCount(), 1u);
    mgr->Server();
    EXPECT_EQ(mgr->VoiceCount(), 0u);
    // A file that can't be opened gives null, and the half-made voice must not stay in the count.
    EXPECT_EQ(mgr->CreateVoiceFromFile((dir.path() / "missing.adx").string(), nullptr), nullptr);
    EXPECT_EQ(mgr->VoiceCount(), 0u);
}

TEST_F(StreamVoiceFixture, BrokenFileEndsInErrorState) {
    std::string junk = soundenc::EncodeAdx(soundenc::SineTone(500, 1, 8000, 100, 100), 1, 8000);
    junk[4] = 9; // unknown encoding
    StreamVoice* v = mgr->CreateVoiceFromFile(dir.write("junk.adx", junk).string(), nullptr);
    // Creation succeeds although the header is broken; the fault only shows once the voice is
    // played.
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->GetDuration(), 1000000.0f) << "unknown while opened";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(v->Play(0));
    const bool failed = RunUntil(v, kVoiceError);
    // Started again, as a stage's music is: the file is named once only.
    const bool again = v->Play(0) && RunUntil(v, kVoiceError);
    const std::string log = testing::internal::GetCapturedStderr();
    // Both outcomes were kept in variables so that the captured log is fetched first and can be
    // printed with a failure.
    ASSERT_TRUE(failed && again) << log;
    const auto first = log.find("junk.adx");
    EXPECT_NE(first, std::string::npos) << log;
    // The search goes on one character past the first match, so npos here means the name was
    // logged exactly once.
    EXPECT_EQ(log.find("junk.adx", first + 1), std::string::npos) << log;
}

TEST_F(StreamVoiceFixture, VolumePanAndPitchReachThePlayerInItsUnits) {
    StreamVoice* v = mgr->CreateVoiceFromFile(WriteTone("t.adx", false), nullptr);
    ASSERT_NE(v, nullptr);
    // The attenuation is in tenths of a decibel: 0.5 is about -6.02 dB and gives -60, 0.1 is -20
    // dB and gives -200. Silence has no logarithm and gets the floor of -960. Input outside 0 to 1
    // is clamped before it is stored, so 2.0 reads back as 1.0.
    struct VolumeCase { float in; float stored; int32_t att; } volumes[] = {
        {0.5f, 0.5f, -60}, {0.1f, 0.1f, -200}, {0.0f, 0.0f, -960}, {2.0f, 1.0f, 0}, {-1.0f, 0.0f, -960}};
    for (const auto& c : volumes) {
        v->SetVolume(c.in);
        EXPECT_FLOAT_EQ(v->GetVolume(), c.stored);
        EXPECT_EQ(InspectStreamVoice(v).baseAttenuation, c.att) << c.in;
        EXPECT_EQ(InspectStreamVoice(v).outVolume, c.att) << c.in;
    }
    // The stored pan runs from -1 to 1 and the player's from -15 to 15: 0.5 x 15 = 7.5 is cut to
    // 7, and -3.0 is clamped to -1.0, giving -15.
    struct PanCase { float in; float stored; int kit; } pans[] = {{0.5f, 0.5f, 7}, {-3.0f, -1.0f, -15}, {3.0f, 1.0f, 15}};
    for (const auto& c : pans) {
        v->SetPan(c.in);
        EXPECT_FLOAT_EQ(v->GetPan(), c.stored);
        EXPECT_EQ(InspectStreamVoice(v).outPan, c.kit);
    }
    // A ratio of 2.0 is one octave, 12 semitones, with 4 cents expected on top; 0.5 mirrors both
    // with the sign turned. A ratio of 0 has no logarithm and is held at -48.
    struct PitchCase { float in; int semis, cents; } pitches[] = {{2.0f, 12, 4}, {1.0f, 0, 0}, {0.5f, -12, -4}, {0.0f, -48, 0}};
    for (const auto& c : pitches) {
        v->SetPitch(c.in);
        EXPECT_EQ(InspectStreamVoice(v).pitchSemitones, c.semis) << c.in;
        EXPECT_EQ(InspectStreamVoice(v).pitchCents, c.cents) << c.in;
    }
    EXPECT_FALSE(v->SetPosition3D(1, 2, 3)) << "only positional voices";
    EXPECT_FALSE(v->SetMinDistance(5));
}

TEST_F(StreamVoiceFixture, PositionalVoiceAttenuatesAndPansByDistance) {
    // A pointer to 1, where the other tests pass null, makes the voice positional.
    const int32_t positional = 1;
    StreamVoice* v = mgr->CreateVoiceFromFile(WriteTone("p.adx", false), &positional);
    ASSERT_NE(v, nullptr);
    v->SetVolume(0.5f); // -60
    // The distance is sqrt(30² + 40²) = 50. Its -135 is added to the volume's -60, which makes the
    // -195 checked below.
    ASSERT_TRUE(v->SetPosition3D(30.0f, 0.0f, 40.0f)); // 50 away -> -135
    auto view = InspectStreamVoice(v);
    EXPECT_EQ(view.distanceAttenuation, -135);
    EXPECT_EQ(view.outVolume, -195);
    EXPECT_EQ(view.pan3dX, 30);
    EXPECT_EQ(view.pan3dZ, 40);
    ASSERT_TRUE(v->SetPosition3D(0.0f, 1000.0f, 0.0f)); // straight up, far
    view = InspectStreamVoice(v);
    // The sum of volume and distance attenuation stops at the same floor of -960 as silence does.
    EXPECT_EQ(view.outVolume, -960);
    // With x and z both 0 there is no horizontal direction to pan to, and the fixed value 128 on z
    // is expected instead.
    EXPECT_EQ(view.pan3dZ, 128);
    ASSERT_TRUE(v->SetMaxDistance(10.0f));
    ASSERT_TRUE(v->SetPosition3D(0.0f, 1000.0f, 0.0f));
    // The distance is cut to the maximum of 10. At the 2.7 per unit seen above (135 / 50) that
    // gives -27, although the voice is 1000 away.
    EXPECT_EQ(InspectStreamVoice(v).distanceAttenuation, -27);
}

TEST_F(StreamVoiceFixture, TwoManagersInOneFrameRunTheKitServerOnce) {
    std::unique_ptr<SoundManager> sound(CreateSoundManager());
    sound->Init(nullptr, nullptr);
    // The counter may have been raised by earlier tests, so only the difference is checked: two
    // rounds with two managers each must add 2 runs, not 4.
    const uint64_t before = Kit::ServerRuns();
    mgr->Server();
    sound->Server();
    EXPECT_EQ(Kit::ServerRuns(), before + 1);
    mgr->Server();
    sound->Server();
    EXPECT_EQ(Kit::ServerRuns(), before + 2);
    sound->Finish();
    EXPECT_TRUE(Kit::IsUp()) << "the stream manager still uses the kit";
}

TEST(SoundKit, NoDeviceReportsOnceAndEverythingGoesOnWithoutStreams) {
    // Declared before the managers so that it outlives them both.
    soundtest::ManualKit guard;
    Kit::SetOutputMode(Kit::OutputMode::Device);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<StreamManager> streams(CreateStreamManager());
    std::unique_ptr<SoundManager> sound(CreateSoundManager());
    streams->Init(nullptr, nullptr);
    sound->Init(nullptr, nullptr);
    // Put back before the checks start. A variable that was not set is removed again rather than
    // left empty.
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(Kit::IsUp());
    // Two managers failed to bring up the kit, but the failure is reported only once.
    EXPECT_EQ(soundtest::ReportCount(), 1);
    EXPECT_EQ(streams->CreateVoice(), nullptr);
    EXPECT_EQ(sound->CreateMoviePlayer(), nullptr);
    const uint64_t before = Kit::ServerRuns();
    streams->Server();
    // Server may still be called without a device; it just doesn't count as a kit run.
    EXPECT_EQ(Kit::ServerRuns(), before);
    EXPECT_TRUE(Runix::Movie::MovieLayerIsUp()) << "the movie layer comes up regardless";
    sound->Finish();
    streams->Finish();
    EXPECT_FALSE(Runix::Movie::MovieLayerIsUp());
}

TEST(StreamSoundSystem, InitFinishAndChannelsFollowTheManager) {
    soundtest::ManualKit guard;
    StreamSoundSystem* sys = StreamSoundSystem::GetInstance();
    ASSERT_EQ(sys, StreamSoundSystem::GetInstance());
    // The object is shared by the whole process, so Finish has to cope with never having been
    // initialised.
    sys->Finish(); // without Init: nothing
    EXPECT_FALSE(sys->initialised);
    sys->Init();
    sys->Init();
    EXPECT_EQ(Kit::KitUsers(), 1) << "initialised once";
    StreamVoice* v = sys->streamManager->CreateVoice();
    ASSERT_NE(v, nullptr);
    sys->SetChannel(0, v);
    sys->SetChannel(99, v); // ignored
    EXPECT_EQ(sys->Channel(0), v);
    EXPECT_EQ(sys->Channel(36), nullptr);
    sys->Finish();
    // Finish also destroys the voice, so a channel that kept its pointer would dangle. `v` is not
    // used after this.
    EXPECT_EQ(sys->Channel(0), nullptr);
    EXPECT_EQ(sys->streamManager->VoiceCount(), 0u);
    EXPECT_FALSE(Kit::IsUp());
    sys->Init();
    for (int n = 0; n < StreamSoundSystem::kChannelCount; ++n) EXPECT_EQ(sys->Channel(n), nullptr);
    sys->Finish();
}
