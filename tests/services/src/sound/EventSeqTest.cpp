/*
 * Plays small MIDI sequences through the event sequencer and checks the cue commands that come
 * out. Load puts the bytes and their length into the global SeqBuffer and SeqFileSize, SeqStart
 * begins playing them, and SeqStep handles what has come due on TestClockNow, so a step without a
 * clock advance proves nothing. The results appear in the cue manager's command records, whose
 * change flags the tests clear between steps. SoundCueFrame or SeUpdate then carries the records
 * on to the players that SoundCueInspect shows.
 */
#include "tests/support/SoundTestFixture.h"

#include "tools/cuesheet/MidiBuild.h"

#include <cstring>

namespace {

using cuesheet::MidiEvent;
using soundfix::TestClockNow;

class EventSeqTest : public soundfix::SoundTest {
protected:
    // The size assertion leaves only this helper, not the calling test. Bytes past the new file
    // keep their earlier content; SeqFileSize alone marks the end.
    void Load(const std::string& smf) {
        ASSERT_LE(smf.size(), SeqBufferSize);
        std::memcpy(SeqBuffer, smf.data(), smf.size());
        SeqFileSize = smf.size();
    }
    // Sequence channels use the records from 43 up: channel 0 is record 43 and channel 2 is record
    // 45, the number later given to SoundCueInspect.
    static CueCommand& Command(int channel) { return SoundCueManagerInstance->commands[43 + channel]; }
    // Steps the sequence `ms` milliseconds at a time, `steps` times, counting the
    // starts each channel gets.
    std::vector<int> Run(int steps, double ms = 1.0) {
        std::vector<int> starts(16, 0);
        for (int i = 0; i < steps && SeqActive; ++i) {
            TestClockNow += ms;
            SeqStep();
            for (int c = 0; c < 16; ++c) {
                if (Command(c).changeFlags & CueChangeStart) ++starts[std::size_t(c)];
                // Clearing after each step makes one start count once. It wipes stop flags too, so
                // a test that looks for a stop has to step by itself.
                Command(c).changeFlags = 0;
            }
        }
        return starts;
    }
};

TEST_F(EventSeqTest, ChannelMessagesBecomePlayerCommands) {
    // The first number of each event is its delay in ticks after the event before it, so all but
    // the note-off fall due at once.
    Load(cuesheet::BuildMidi(480, {
        {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}}, // 500,000 us per quarter note
        {0, {0xB2, 32, 5}}, {0, {0xC2, 3}}, {0, {0xB2, 7, 64}}, {0, {0xB2, 10, 64}},
        {0, {0xE2, 0x00, 0x48}}, {0, {0x92, 60, 90}},
        {100, {0x82, 60, 0}},
    }));
    SeqStart();
    ASSERT_TRUE(SeqActive);
    EXPECT_EQ(SoundCueManagerInstance->sequenceActive, 1);
    // 480 is 0x01E0, stored high byte first; read the other way round it gives 0xE001, or 57345,
    // the figure in the tick rate below.
    EXPECT_EQ(SeqState.division, 0xE001u) << "the division is read byte-swapped";
    TestClockNow = 1.0;
    SeqStep();
    EXPECT_FLOAT_EQ(SeqState.tempo, 120.0f);
    const CueCommand& c = Command(2);
    EXPECT_EQ(c.cueSheet, 5);
    EXPECT_EQ(c.cue, 3);
    EXPECT_FLOAT_EQ(c.volume, 0.5f);
    EXPECT_NEAR(c.panAngle, 30.0f, 1e-4);             // asin(64/128)
    // The bend's high byte 0x48 is 72, 8 above the centre of 64: 8 x 256 / 16384 x 200 = 25 cents.
    EXPECT_NEAR(c.pitch, 8 * 256 / 16384.0f * 200.0f, 1e-4);
    EXPECT_EQ(c.velocity, 90);
    EXPECT_EQ(c.changeFlags, CueChangeSheet | CueChangeCue | CueChangeVolume | CueChangePan | CueChangePitch |
                                 CueChangeStart);
    Command(2).changeFlags = 0;
    // The note-off is 100 ticks later: 57345 x 8.13 x 120 / 60,000,000 ticks per millisecond.
    const double ticksPerMs = 57345.0 * 8.13 * 120.0 / 60000000.0;
    // The rate is about 0.932 ticks per millisecond, so 100 ticks take about 107.2 ms. These 105
    // steps and the first one reach about 98.8 ticks, and the 3 ms below pass 100. Run clears the
    // flags, hence the check of stopMark.
    Run(int(100 / ticksPerMs) - 2);
    EXPECT_EQ(Command(2).stopMark, 0);
    TestClockNow += 3.0;
    SeqStep();
    EXPECT_EQ(Command(2).changeFlags & CueChangeStop, CueChangeStop);
    Run(10);
    EXPECT_FALSE(SeqActive) << "the end of the track ends the sequence";

    // Through the cue manager: the start sets the volume from the velocity.
    SeqStart();
    TestClockNow += 1.0;
    SeqStep();
    SoundCueFrame();
    EXPECT_NEAR(SoundCueInspect(45).volume, 90 / 256.0f * 0.7f, 1e-6);
    EXPECT_EQ(SoundCueInspect(45).cueSheet, 5);
}

TEST_F(EventSeqTest, HeldChannelsIgnoreNoteOffs) {
    Load(cuesheet::BuildMidi(480, {
        {0, {0xB0, 64, 127}}, {0, {0x90, 60, 100}},
        {10, {0x90, 60, 0}},   // velocity 0: a note-off, held
        {10, {0xB0, 64, 0}},   // the release stops nothing by itself
        {10, {0x90, 61, 0x77}}, // velocity 119 is ignored
        {10, {0x80, 60, 0}},
    }));
    SeqStart();
    int stops = 0, starts = 0;
    // Stepped by hand because the stop flag and the hold mask must be seen together, before the
    // flags are cleared.
    for (int i = 0; i < 200 && SeqActive; ++i) {
        TestClockNow += 1.0;
        SeqStep();
        if (Command(0).changeFlags & CueChangeStop) {
            ++stops;
            EXPECT_EQ(SeqHoldMask, 0) << "no stop while held";
        }
        if (Command(0).changeFlags & CueChangeStart) ++starts;
        Command(0).changeFlags = 0;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(EventSeqTest, LoopMarkerRepeatsItsSection) {
    // The first controller 31 opens the section with its play count and the second closes it. With
    // 2, channel 0 starts twice before channel 1 gets its single note.
    auto looped = [](int count) {
        return cuesheet::BuildMidi(480, {
            {0, {0xB0, 31, uint8_t(count)}},
            {10, {0x90, 60, 100}}, {10, {0x80, 60, 0}},
            {10, {0xB0, 31, 0}},
            {10, {0x91, 60, 100}},
        });
    };
    struct Case { int count; int expectedLoopStarts; };
    for (const Case c : {Case{2, 2}, Case{1, 1}}) {
        Load(looped(c.count));
        SeqStart();
        const auto starts = Run(2000);
        EXPECT_EQ(starts[0], c.expectedLoopStarts) << "loop value " << c.count;
        EXPECT_EQ(starts[1], 1);
        EXPECT_FALSE(SeqActive);
    }
    Load(looped(0));
    SeqStart();
    // The step limit is what ends this run: the section never lets go, so the note on channel 1 is
    // not reached.
    const auto starts = Run(2000);
    EXPECT_GT(starts[0], 20) << "a loop of value 0 plays for ever";
    EXPECT_EQ(starts[1], 0);
    EXPECT_TRUE(SeqActive);
    SeStopAll();
    EXPECT_FALSE(SeqActive);
    EXPECT_EQ(SoundCueManagerInstance->sequenceActive, 0);
}

TEST_F(EventSeqTest, BrokenSequencesEndQuietly) {
    const std::string good = cuesheet::BuildMidi(480, {{0, {0x90, 60, 100}}, {50, {0x80, 60, 0}}}, false);
    // The first 22 bytes are the 14-byte file header and the 8-byte track header, so the bad bytes
    // stand where the first event would. The explicit lengths matter: without them a literal that
    // begins with a zero byte would make an empty string.
    const std::string cases[] = {
        good,                                         // no end of track: stops at the recorded size
        good.substr(0, good.size() - 2),              // cut inside an event
        good.substr(0, 22) + std::string("\xFF\xFF\xFF\xFF\x01", 5), // a delta longer than four bytes
        good.substr(0, 22) + std::string("\x00\x40\x40", 3),        // data with no status
        good.substr(0, 22) + std::string("\x00\xFF\x01\x7F", 4),    // meta length past the end
        good.substr(0, 10),                           // shorter than the header: never starts
    };
    for (const auto& bytes : cases) {
        std::memset(SeqBuffer, 0xFF, SeqBufferSize); // whatever lies past the file must not be read
        Load(bytes);
        SeqStart();
        Run(500, 2.0);
        EXPECT_FALSE(SeqActive) << bytes.size();
        EXPECT_EQ(SeqState.readPos, nullptr);
    }
}

TEST_F(EventSeqTest, TheEffectOfACutSceneStartsItsSequence) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    SeBankLoadEvent("e0001.mlt");
    ASSERT_GT(SeqFileSize, 22u);
    EXPECT_EQ(SoundCueManagerInstance->cueSheets[5].index.entries.size(), 4u);
    EXPECT_EQ(SoundCueManagerInstance->cueSheets[0].index.entries.size(), 37u) << "e_test.mlt comes first";
    const int s = SeRequest(0, nullptr, 0, 0);
    EXPECT_GE(s, 38) << "the event row belongs to the long group";
    // This update starts the sequence; the one after the clock moves on steps it, and channel 0's
    // start reaches player 43.
    SeUpdate();
    EXPECT_TRUE(SeqActive);
    TestClockNow += 5.0;
    SeUpdate();
    EXPECT_EQ(SoundCueInspect(43).cueSheet, 5);
    EXPECT_EQ(SoundCueInspect(43).cue, 1);
    EXPECT_EQ(SoundCueInspect(43).starts, 1);
}

} // namespace
