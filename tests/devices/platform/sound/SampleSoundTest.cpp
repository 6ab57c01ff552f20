/*
 * Checks the sound files of the sample tree, first by parsing their headers and archive tables,
 * then by playing one track on channel 0. The playing test needs the working directory set before
 * any voice is created, because its paths are relative. It steps the stream manager through five
 * seconds and then opens the same track under another spelling.
 */
#include <gtest/gtest.h>

#include "platform/sound/AdxHeader.h"
#include "platform/sound/AfsArchive.h"
#include "platform/sound/SoundApi.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/TestSupport.h"

#include <set>

using namespace Runix::Sound;

TEST(SampleSound, MusicLoopsAndVoiceArchivesAreInTheSampleTree) {
    const auto gd = odytest::SampleRoot() / "resource" / "gd_PC";
    // These three tracks must carry loop points and two channels. The jingles checked after them
    // must have no loop, or they would never end.
    for (const char* name : {"advsng_1.adx", "advsng_3.adx", "advsng_5.adx"}) {
        const std::string bytes = odytest::ReadFileBytes(gd / "ADX" / name);
        AdxHeaderInfo h;
        ASSERT_TRUE(ParseAdxHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), h)) << name;
        EXPECT_TRUE(h.hasLoop) << name;
        EXPECT_EQ(h.channels, 2) << name;
    }
    for (const char* name : {"invncibl.adx", "speedup.adx"}) {
        const std::string bytes = odytest::ReadFileBytes(gd / "ADX" / name);
        AdxHeaderInfo h;
        ASSERT_TRUE(ParseAdxHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), h)) << name;
        EXPECT_FALSE(h.hasLoop) << name << ": a jingle plays once";
    }
    for (const char* name : {"event_adx.afs", "event_adx_e.afs"}) {
        AfsArchive a;
        ASSERT_TRUE(a.Open((gd / name).string())) << name;
        EXPECT_EQ(a.Count(), 3u);
    }
}

TEST(SampleSound, MusicOnChannelZeroKeepsPlaying) {
    soundtest::ManualKit guard;
    // Paths such as ./resource resolve against this directory, which ScopedCwd holds for the rest
    // of the test.
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    StreamSoundSystem* sys = StreamSoundSystem::GetInstance();
    sys->Init();
    // What the game's stream open and stream play do on channel 0.
    sys->SetChannel(0, sys->streamManager->CreateVoiceFromFile("./resource/gd_PC/ADX/advsng_1.adx", nullptr));
    StreamVoice* music = sys->Channel(0);
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Play(0));
    music->SetVolume(0.65f);
    // The track is two seconds long, so the five seconds pumped below pass its end more than once.
    EXPECT_NEAR(music->GetDuration(), 2000.0f, 1.0f);
    // Five seconds of frames: past the end of the file, the loop keeps it playing.
    std::set<int32_t> seen;
    // The condition never becomes true, so all 500 frames run. It records the state at each one,
    // so a brief ended state is caught even if the voice is playing again at the last check.
    soundtest::PumpUntil([&] { seen.insert(music->GetState()); return false; },
                         [&] { sys->streamManager->Server(); }, 500);
    EXPECT_EQ(music->GetState(), kVoicePlaying);
    EXPECT_EQ(seen.count(kVoiceEnded), 0u);
    // Windows-style spelling reaches the same file through the path resolver.
    StreamVoice* again = sys->streamManager->CreateVoiceFromFile(".\\resource\\GD_PC\\adx\\ADVSNG_1.ADX", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->GetDuration(), 2000.0f, 1.0f);
    // Finish clears the channel, so the music pointer must not be used after it.
    sys->Finish();
    EXPECT_EQ(sys->Channel(0), nullptr);
}
