// Damaged cue sheets and sequence files: the decoders stay inside the bytes they are
// given and report failure or end quietly.
#include "tests/support/SoundTestFixture.h"

#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/cuesheet/MidiBuild.h"

#include <cstring>
#include <random>

namespace {

TEST(SoundDecoderFuzz, DamagedCueSheetsAreRefusedOrStayInBounds) {
    // The fixed seed gives the same damage on every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(1214);
    std::vector<cuesheet::CueSource> cues;
    for (int c = 0; c < 4; ++c) cues.push_back({uint16_t(c), c == 2, cuesheet::ToneAdx(200 + 50 * c, 0.02, 9000)});
    const std::string good = cuesheet::BuildCueSheet(cues);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        const int damage = 1 + int(rng() % 4);
        // Damage is kept to the first 120 bytes, where a changed byte is likelier to upset the
        // decoder than one deep in the audio.
        for (int d = 0; d < damage; ++d) bytes[rng() % std::min<std::size_t>(bytes.size(), 120)] = char(rng());
        // About one round in four is also cut short, possibly to nothing.
        if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
        CueSheetIndex index;
        if (!CueSheetDecode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), index, "fuzz")) continue;
        for (const auto& e : index.entries) {
            // This check must come first: the sizes are unsigned, so with an offset past the end
            // the subtraction below would wrap to a huge limit.
            ASSERT_LE(e.offset, bytes.size());
            ASSERT_LE(e.size, bytes.size() - e.offset) << "round " << round;
        }
    }
}

class SequenceFuzz : public soundfix::SoundTest {};

TEST_F(SequenceFuzz, DamagedSequencesNeverReadPastTheFile) {
    std::mt19937 rng(4000);
    using cuesheet::MidiEvent;
    const std::string good = cuesheet::BuildMidi(96, {
        {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}}, {0, {0xB0, 31, 2}}, {0, {0xB0, 32, 5}}, {0, {0xC0, 1}},
        {5, {0x90, 60, 100}}, {5, {0xE0, 0, 64}}, {5, {0x80, 60, 0}}, {0, {0xB0, 31, 0}},
        {5, {0xF0, 0x02, 0x01, 0xF7}}, {5, {0xFF, 0x01, 0x02, 'h', 'i'}}, {5, {0x91, 62, 90}},
    });
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = good;
        const int damage = 1 + int(rng() % 4);
        // The 22 bytes of file and track header stay whole, so the damage falls on the events and
        // not on the header.
        for (int d = 0; d < damage; ++d) bytes[22 + rng() % (bytes.size() - 22)] = char(rng());
        if (rng() % 4 == 0) bytes.resize(22 + rng() % (bytes.size() - 22));
        std::memset(SeqBuffer, 0, SeqBufferSize);
        std::memcpy(SeqBuffer, bytes.data(), bytes.size());
        SeqFileSize = bytes.size();
        SeqStart();
        // The step limit is needed because damage can turn the loop value into 0, which repeats
        // for ever.
        for (int step = 0; step < 300 && SeqActive; ++step) {
            soundfix::TestClockNow += 7.0;
            SeqStep();
            if (SeqState.readPos) {
                ASSERT_GE(SeqState.readPos, SeqBuffer);
                // Standing exactly at the end is allowed, as the position of the next byte to
                // read.
                ASSERT_LE(SeqState.readPos, SeqBuffer + SeqFileSize) << "round " << round;
            }
        }
        // A sequence may still be running here; it is ended before its buffer is overwritten by
        // the next round.
        SeStopAll();
    }
}

} // namespace
