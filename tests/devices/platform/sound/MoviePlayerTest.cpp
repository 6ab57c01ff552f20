/*
 * Plays a small generated MPEG-1 movie through MoviePlayer and checks states, timing, pictures and
 * sound. The fixture starts a SoundManager and writes the movie; tests then create a player, open,
 * play and pump. Pumping calls the manager's Server, which moves players along and removes those
 * that are done. Textures go through global hooks, replaced here by fakes that hand out the
 * address of an int.
 */
#include <gtest/gtest.h>

#include "platform/sound/MoviePlayer.h"
#include "platform/sound/SoundManager.h"
#include "tests/support/MovieTestUtil.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Runix::Movie;

struct MoviePlayerFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the manager goes first, then the directory with
    // the movie, and the kit last.
    soundtest::ManualKit kit;
    odytest::TempDir dir;
    std::unique_ptr<Runix::Sound::SoundManager> mgr{Runix::Sound::CreateSoundManager()};
    std::string movie;

    void SetUp() override {
        mgr->Init(nullptr, nullptr);
        movie = (dir.path() / "test.sfd").string();
        // Eight frames at 25 per second, 64 by 48, are the numbers the tests below rely on. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(movietest::WriteMpeg1Movie(movie, 8, 25, 64, 48, true));
    }
    void TearDown() override {
        // The hooks are global, so they are cleared after each test, including those that never
        // set them; otherwise one test's fakes would serve the next.
        SetMovieTextureHooks({});
        mgr->Finish();
    }
    bool Pump(const std::function<bool()>& done, int frames = 3000) {
        return soundtest::PumpUntil(done, [&] { mgr->Server(); }, frames);
    }
    // Runs a few more frames and checks the state holds.
    void RunFramesAndExpectState(MoviePlayer* p, int32_t state) {
        for (int i = 0; i < 5; ++i) {
            Pump([] { return true; }, 1);
            // Pump's condition is true from the start, so this direct call makes sure the manager
            // is stepped in each round.
            mgr->Server();
            EXPECT_EQ(p->GetState(), state);
        }
    }
};

namespace {

int gMovieTexturesMade = 0;
// Only the address matters: it stands in as a recognisable, non-null texture pointer that the
// hooks never read through.
int gMovieTextureToken = 0;
Runix::RenderCore::Texture* MovieTestCreate(int32_t w, int32_t h) {
    ++gMovieTexturesMade;
    return w == 64 && h == 48 ? reinterpret_cast<Runix::RenderCore::Texture*>(&gMovieTextureToken) : nullptr;
}
// RGBA takes four bytes per pixel, so a full frame is 12288 bytes, with no room for row padding.
bool MovieTestUpload(Runix::RenderCore::Texture*, const MovieFrame& f) { return f.pixels.size() == 64u * 48u * 4u; }
void MovieTestDestroy(Runix::RenderCore::Texture*) {}

} // namespace

TEST(MoviePlayerBasics, FileTypesAndDefaults) {
    // The mapping is not a plain plus one: 3 gives 5, and values outside 0 to 3 give 0.
    const int32_t types[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 0}, {-1, 0}};
    for (const auto& t : types) EXPECT_EQ(MovieFileTypeFor(t[0]), t[1]) << t[0];
    // This player is made without a manager, so the test owns it and calls Init itself.
    std::unique_ptr<MoviePlayer> p(NewMoviePlayer());
    p->Init();
    EXPECT_EQ(p->GetState(), kMovieIdle);
    EXPECT_FLOAT_EQ(p->GetDuration(), -1.0f);
    EXPECT_FALSE(p->Play(0));
    EXPECT_FALSE(p->Stop());
    EXPECT_EQ(p->GetFrameTexture(), nullptr);
    EXPECT_FALSE(p->OpenFile("/no/such/movie.sfd", nullptr));
    EXPECT_EQ(p->GetState(), kMovieIdle);
    EXPECT_FALSE(p->OpenMemory(nullptr, 100, nullptr));
    // The rate is in thousandths of a frame per second: 1800 frames at 29.97 last 60.06 s. A rate
    // of zero has no duration and gives -1.
    EXPECT_NEAR(MovieDurationMs(1800, 29970), 60060.06f, 0.1f);
    EXPECT_FLOAT_EQ(MovieDurationMs(100, 0), -1.0f);
}

TEST_F(MoviePlayerFixture, OpensWithDefaultLimitsAndTheFileDuration) {
    MoviePlayer* p = mgr->CreateMoviePlayer();
    // The manager keeps the player in its own list, so the tests hold a bare pointer and never
    // delete it.
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->OpenFile(movie, nullptr));
    EXPECT_EQ(p->GetState(), kMovieOpened);
    // Null open parameters select these defaults; the test with small limits passes its own and
    // finds them at the same indices.
    const int32_t* cp = p->GetCreateParams();
    EXPECT_EQ(cp[0], 1);
    EXPECT_EQ(cp[1], 24000000);
    EXPECT_EQ(cp[2], 1024);
    EXPECT_EQ(cp[3], 768);
    EXPECT_EQ(cp[4], 3);
    EXPECT_EQ(cp[5], 1);
    // The tolerance is just over one frame, which lasts 40 ms.
    EXPECT_NEAR(p->GetDuration(), 320.0f, 45.0f); // 8 frames at 25 per second
    EXPECT_FLOAT_EQ(p->GetVolume(), 1.0f);
    EXPECT_FALSE(p->Pause()) << "not playing";
}

TEST_F(MoviePlayerFixture, FramesArriveAsRgbaAndShowFromTheSecond) {
    SetMovieTextureHooks({&MovieTestCreate, &MovieTestUpload, &MovieTestDestroy});
    MoviePlayer* p = mgr->CreateMoviePlayer();
    ASSERT_TRUE(p->OpenFile(movie, nullptr));
    ASSERT_TRUE(p->Play(0));
    EXPECT_EQ(p->GetState(), kMoviePlaying);
    bool sawFirstHidden = false;
    ASSERT_TRUE(Pump([&] {
        // The first decoded picture is held back: until a second one exists, both the texture and
        // the frame read as null.
        if (p->GetDecodedFrames() == 1) {
            sawFirstHidden = p->GetFrameTexture() == nullptr && p->GetFrame() == nullptr;
            EXPECT_TRUE(sawFirstHidden);
        }
        return p->GetDecodedFrames() >= 2;
    }));
    EXPECT_EQ(p->GetFrameTexture(), reinterpret_cast<Runix::RenderCore::Texture*>(&gMovieTextureToken));
    const MovieFrame* f = p->GetFrame();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->width, 64);
    ASSERT_EQ(f->height, 48);
    // Row 20, column 30: pitch counts bytes per row and a pixel takes four. The colour limits are
    // loose because the video codec is lossy.
    const uint8_t* px = &f->pixels[std::size_t(20 * f->pitch + 30 * 4)];
    EXPECT_GT(px[0], 150) << "red";
    EXPECT_LT(px[2], 90) << "blue";
    EXPECT_EQ(px[3], 255);
    ASSERT_TRUE(Pump([&] { return p->GetState() == kMovieEnded; }));
    RunFramesAndExpectState(p, kMovieEnded);
    p->Close();
    EXPECT_EQ(p->GetState(), kMovieIdle);
}

TEST_F(MoviePlayerFixture, PlayFlagsDecideWhatHappensAtTheEnd) {
    // Flags 2: ended and destroyed by the same Server.
    MoviePlayer* once = mgr->CreateMoviePlayer();
    ASSERT_TRUE(once->OpenFile(movie, nullptr));
    ASSERT_TRUE(once->Play(2));
    // The wait asks the manager, not the player, because the pointer is dead once the count
    // reaches zero.
    ASSERT_TRUE(Pump([&] { return mgr->PlayerCount() == 0; }));

    // Flags 1: restarts and keeps answering playing.
    MoviePlayer* loop = mgr->CreateMoviePlayer();
    ASSERT_TRUE(loop->OpenFile(movie, nullptr));
    ASSERT_TRUE(loop->Play(1));
    ASSERT_TRUE(Pump([&] {
        // Checked at each poll, so an ended state that showed briefly at the restart would fail.
        // The decoded count runs on across restarts, which is how it can reach 12.
        EXPECT_EQ(loop->GetState(), kMoviePlaying);
        return loop->GetDecodedFrames() >= 12; // more frames than the movie has
    }));
    // Release only marks the player for removal: it is still counted until the next Server takes
    // it off the list.
    EXPECT_TRUE(mgr->ReleaseMoviePlayer(loop));
    EXPECT_EQ(mgr->PlayerCount(), 1u);
    mgr->Server();
    EXPECT_EQ(mgr->PlayerCount(), 0u);
    EXPECT_FALSE(mgr->ReleaseMoviePlayer(loop)) << "no longer listed";
}

TEST_F(MoviePlayerFixture, PauseResumeStopAndVolume) {
    MoviePlayer* p = mgr->CreateMoviePlayer();
    ASSERT_TRUE(p->OpenFile(movie, nullptr));
    ASSERT_TRUE(p->Play(0));
    // Waiting for a decoded frame makes sure the pause lands in running playback and not before
    // it.
    ASSERT_TRUE(Pump([&] { return p->GetDecodedFrames() >= 1; }));
    EXPECT_FALSE(p->Resume());
    EXPECT_TRUE(p->Pause());
    EXPECT_EQ(p->GetState(), kMoviePaused);
    const float at = p->GetPosition();
    const int frames = p->GetDecodedFrames();
    RunFramesAndExpectState(p, kMoviePaused);
    EXPECT_FLOAT_EQ(p->GetPosition(), at) << "the clock holds while paused";
    // One more frame is allowed, since decoding may already be under way when the pause arrives.
    EXPECT_LE(p->GetDecodedFrames(), frames + 1);
    EXPECT_TRUE(p->Resume());
    EXPECT_EQ(p->GetState(), kMoviePlaying);
    p->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(p->GetVolume(), 0.5f);
    p->SetAudioTrack(3); // no such track: silent, still plays
    EXPECT_TRUE(p->Stop());
    EXPECT_EQ(p->GetState(), kMovieStopped);
    EXPECT_FALSE(p->Pause()) << "stopped";
    ASSERT_TRUE(p->Play(0)) << "a stopped movie starts again";
    ASSERT_TRUE(Pump([&] { return p->GetState() == kMovieEnded; }));
}

TEST_F(MoviePlayerFixture, FromMemoryAndTooLargeForItsLimits) {
    const std::string bytes = odytest::ReadFileBytes(movie);
    MoviePlayer* mem = mgr->CreateMoviePlayer();
    ASSERT_TRUE(mem->OpenMemory(bytes.data(), int32_t(bytes.size()), nullptr));
    ASSERT_TRUE(mem->Play(0));
    ASSERT_TRUE(Pump([&] { return mem->GetDecodedFrames() >= 2; }));
    EXPECT_NE(mem->GetFrame(), nullptr);

    // The limits of 32 by 32 are below the movie's 64 by 48. Opening still succeeds; the size is
    // refused only once the movie plays, and no frame is ever shown.
    MovieOpenParams small{0, 1000000, 32, 32, 2};
    MoviePlayer* p = mgr->CreateMoviePlayer();
    ASSERT_TRUE(p->OpenFile(movie, &small));
    EXPECT_EQ(p->GetCreateParams()[2], 32);
    EXPECT_EQ(p->GetCreateParams()[4], 2);
    ASSERT_TRUE(p->Play(0));
    ASSERT_TRUE(Pump([&] { return p->GetState() == kMovieError; }));
    EXPECT_EQ(p->GetFrame(), nullptr);
}

TEST_F(MoviePlayerFixture, ABrokenMovieOpensButEndsInError) {
    const char junk[64] = "not a movie at all";
    MoviePlayer* p = mgr->CreateMoviePlayer();
    // Opening does not judge the content: junk is accepted with an unknown duration, and the error
    // comes with playing.
    ASSERT_TRUE(p->OpenMemory(junk, sizeof junk, nullptr));
    EXPECT_FLOAT_EQ(p->GetDuration(), -1.0f);
    ASSERT_TRUE(p->Play(0));
    ASSERT_TRUE(Pump([&] { return p->GetState() == kMovieError; }));
    std::string cut = odytest::ReadFileBytes(movie);
    cut.resize(cut.size() / 3);
    // The same player is opened again straight from the error state. A movie cut to a third may
    // count as ended early or as broken, so either state will do.
    ASSERT_TRUE(p->OpenFile(dir.write("cut.sfd", cut).string(), nullptr));
    ASSERT_TRUE(p->Play(0));
    ASSERT_TRUE(Pump([&] { const int s = p->GetState(); return s == kMovieEnded || s == kMovieError; }));
}

TEST_F(MoviePlayerFixture, SoundOfTheMovieReachesTheMixAtItsVolume) {
    MoviePlayer* p = mgr->CreateMoviePlayer();
    ASSERT_TRUE(p->OpenFile(movie, nullptr));
    // Loudest output sample over one playthrough.
    auto playPeak = [&] {
        float m = 0.0f;
        std::vector<float> out(2 * 480);
        EXPECT_TRUE(p->Play(0));
        for (int i = 0; i < 3000 && p->GetState() != kMovieEnded; ++i) {
            // The test pulls the output itself, then lets the manager run. The bound on the loop
            // keeps a movie that never ends from hanging the test.
            Runix::Sound::Kit::Pull(out.data(), 480);
            for (float v : out) m = std::max(m, std::fabs(v));
            mgr->Server();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m;
    };
    EXPECT_GT(playPeak(), 0.1f); // the 440 Hz tone at about a quarter of full scale
    p->SetVolume(0.0f);
    // Compared exactly, because a gain of zero leaves no remainder. The volume set before Play
    // must also survive the restart.
    EXPECT_EQ(playPeak(), 0.0f);
}
