/*
 * Checks cue sheets from loading on disk through to the mixed output. Small sheets of generated
 * tones are written to a temporary directory and read through the bank loaders, or handed damaged
 * to the decoder. The mixing cases load a sample bank instead, request sounds by table row, and
 * compare the RMS of the pulled samples with a level worked out from the volume. Banks are found
 * by relative path, so the working directory has to change before a load, and a request starts
 * only at the next SeUpdate.
 */
#include "tests/support/SoundTestFixture.h"

#include "src/misc/Diagnostic.h"
#include "tools/cuesheet/CueSheetBuild.h"

#include <chrono>
#include <thread>

namespace {

using soundfix::PlaceView;

std::string SheetOf(std::vector<int> cues, int amplitude = 12000) {
    std::vector<cuesheet::CueSource> src;
    for (int c : cues) src.push_back({uint16_t(c), false, cuesheet::ToneAdx(300 + c, 0.05, amplitude)});
    return cuesheet::BuildCueSheet(src);
}

class CueBankTest : public soundfix::SoundTest {
protected:
    // Refers to the manager's own slot rather than a copy, so a call made after another load sees
    // the new contents.
    const CueSheetIndex& Sheet(int n) { return SoundCueManagerInstance->cueSheets[n].index; }
};

TEST_F(CueBankTest, BankFoldersLoadNumberedSheetsInNameOrder) {
    odytest::TempDir dir;
    const std::string bank = "resource/gd_PC/MLT/se_ac_test/";
    dir.write(bank + "00.csb", SheetOf({1}));
    dir.write(bank + "04.csb", SheetOf({2}));
    // "04" sorts before "4", so this two-cue sheet is read last and replaces the one-cue sheet in
    // slot 4.
    dir.write(bank + "4.csb", SheetOf({3, 4}));   // the same number: the later name wins
    dir.write(bank + "20.csb", SheetOf({5}));     // beyond 15: ignored
    dir.write(bank + "07.CSB", SheetOf({6}));     // not "csb": ignored
    dir.write(bank + "notes.txt", "x");
    odytest::ScopedCwd cwd(dir.path());
    SeBankLoad("se_ac_test.mlt", nullptr);
    EXPECT_EQ(Sheet(0).entries.size(), 1u);
    ASSERT_EQ(Sheet(4).entries.size(), 2u);
    EXPECT_EQ(Sheet(4).entries[0].number, 3);
    EXPECT_TRUE(Sheet(7).entries.empty());
    EXPECT_EQ(SeqFileSize, 0u) << "stage banks have no sequence";
    EXPECT_EQ(SeWorkData->tables[4], &SeCommonTable4);
    // Expected even though sheet 7 stayed empty: the common table does not depend on a sheet
    // having loaded.
    EXPECT_EQ(SeWorkData->tables[7], &SeCommonTable7);

    // A bank without sheet 0 keeps the one loaded before; a missing folder loads nothing.
    dir.write("resource/gd_PC/MLT/se_ac_two/04.csb", SheetOf({9}));
    SeBankLoad("se_ac_two.mlt", nullptr);
    EXPECT_EQ(Sheet(0).entries.size(), 1u);
    EXPECT_EQ(Sheet(4).entries[0].number, 9);
    const unsigned before = RuntimeDiagnosticCount();
    SeBankLoad("se_ac_missing.mlt", nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
    EXPECT_EQ(Sheet(4).entries[0].number, 9);
}

TEST_F(CueBankTest, CutSceneBanksReadTheirSequenceWithinTheBuffer) {
    odytest::TempDir dir;
    dir.write("resource/gd_PC/MLT/e0002/05.csb", SheetOf({0}));
    dir.write("resource/gd_PC/MLT/e0002/e0002004000.mid", std::string(100, 'M'));
    // One byte over the limit, the shortest sequence that has to be refused.
    dir.write("resource/gd_PC/MLT/e0003/e0003004000.mid", std::string(SeqBufferSize + 1, 'M'));
    odytest::ScopedCwd cwd(dir.path());
    SeBankLoadEvent("e0002.mlt");
    EXPECT_EQ(SeqFileSize, 100u);
    EXPECT_EQ(SeWorkData->tables[5], &SeEventTable);
    const unsigned before = RuntimeDiagnosticCount();
    SeBankLoadEvent("e0003.mlt");
    // The first bank left 100 here, so zero shows that a refused load also clears the old size.
    EXPECT_EQ(SeqFileSize, 0u) << "a sequence longer than the buffer is refused";
    EXPECT_GT(RuntimeDiagnosticCount(), before);
}

TEST_F(CueBankTest, DecoderRefusesSheetsThatDoNotFit) {
    const std::string good = SheetOf({1, 2});
    // Overwrites bytes in a copy without changing its length, so each case damages a single field.
    // The explicit lengths in the cases keep the zero bytes, at which a plain literal would end.
    auto with = [&](std::size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    struct Case { std::string bytes; bool ok; };
    const Case cases[] = {
        {good, true},
        {good.substr(0, 7), false},                              // shorter than the head
        {with(0, "CSB2"), false},                                // not ours
        {with(4, std::string("\x01\x00", 2)), false},            // 256 cues do not fit
        {with(12, std::string("\x7F\x00\x00\x00", 4)), false},   // offset past the end
        {with(16, std::string("\x7F\x00\x00\x00", 4)), false},   // size past the end
        {with(12, std::string("\x00\x00\x00\x08", 4)), false},   // data inside the table
        {good.substr(0, good.size() - 200), false},              // cut short
    };
    for (const auto& c : cases) {
        CueSheetIndex index;
        EXPECT_EQ(CueSheetDecode(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), index, "t"), c.ok)
            << c.bytes.size();
        if (!c.ok) {
            // A refused sheet must leave nothing behind, not even entries read before the bad one.
            EXPECT_TRUE(index.entries.empty());
        }
    }
}

// Plays slot requests of the sample stage bank through the mixer and measures the mix.
class CueMixTest : public CueBankTest {
protected:
    void SetUp() override {
        CueBankTest::SetUp();
        // Has to come before the bank loads, which look for their files below the working
        // directory.
        cwd_ = std::make_unique<odytest::ScopedCwd>(odytest::SampleRoot());
        SeBankMenu();
        SeBankStage();
        SeBankLoad("se_ac_sample.mlt", &stage_);
        PlaceView(0, 0, 0, 0);
    }
    void TearDown() override {
        cwd_.reset();
        CueBankTest::TearDown();
    }
    // Starts the request (one SeUpdate), waits for the player, then measures left and
    // right RMS over 0.1 s of the mix.
    std::pair<double, double> Measure(int slot) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_GE(slot, 0);
        SeUpdate();
        std::vector<float> chunk(2 * 480);
        // Gives up after 2000 waits of at least 1 ms; the check that follows then reports the
        // timeout.
        for (int i = 0; i < 2000 && SoundCueInspect(slot).status != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(SoundCueInspect(slot).status, 2);
        std::vector<float> all;
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Runix::Sound::Kit::Pull(chunk.data(), 480);
            // Leaves out the first pull, so the onset does not lower the RMS: 9 x 480 = 4320
            // stereo frames are measured.
            if (i > 0) all.insert(all.end(), chunk.begin(), chunk.end());
        }
        SeStopAll();
        // Runs an update after the stop so that the next measurement starts without this sound.
        SeUpdate();
        return {soundfix::Rms(all, 0), soundfix::Rms(all, 1)};
    }
    // A tone of amplitude 12000 has this RMS at full level.
    static constexpr double kFull = 12000.0 / 32768.0 / 1.41421356;
    // Volume 0 gives 0.5 x 1.3 = 0.65 and -64 gives 0.25 x 1.3 = 0.325, which then go through the
    // sound library's own attenuation conversions.
    static double Gain(int volume) {
        const float v = (float(volume) / 256.0f + 0.5f) * 1.3f;
        return Runix::Sound::AttenuationGain(Runix::Sound::VolumeToAttenuation(v));
    }

    // The first number is the sheet and the second the cue in it, so request 1 plays cue 1 of
    // sheet 5.
    SeDescriptor rows_[3] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}};
    SeTable stage_{3, rows_};
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(CueMixTest, EffectsSoundAtTheirVolumeAndPan) {
    EXPECT_FALSE(Sheet(0).entries.empty()) << "the menu bank's system sheet stays loaded";
    EXPECT_FALSE(Sheet(5).entries.empty());
    struct Case { const char* what; int volume; float x, z; bool positioned; };
    const Case cases[] = {
        {"nominal", 0, 0, 0, false},
        {"quieter", -64, 0, 0, false},
        {"louder", 60, 0, 0, false},
        {"half way to the limit", 0, 0, 310, true},   // 63 below
    };
    for (const auto& c : cases) {
        const float pos[3] = {c.x, 0, c.z};
        const int s = c.positioned ? SeRequestAt(0, pos, nullptr, 0, c.volume) : SeRequest(0, nullptr, 0, c.volume);
        const auto [l, r] = Measure(s);
        // The positioned case is expected at volume 0 - 63 = -63, close to the "quieter" case.
        // With x at 0 both sides must match.
        const double expected = kFull * Gain(c.positioned ? c.volume - 63 : c.volume);
        EXPECT_NEAR(l, expected, expected * 0.12) << c.what;
        EXPECT_NEAR(r, expected, expected * 0.12) << c.what;
    }
    // Panned to the left: the right side drops.
    const int s = SeRequest(1, nullptr, 0, 0);
    // Set before Measure runs the update that starts the sound, so the whole measurement is
    // panned.
    SeSetPan(nullptr, 1, -64);
    const auto [l, r] = Measure(s);
    EXPECT_NEAR(l, kFull * Gain(0), kFull * Gain(0) * 0.12);
    EXPECT_LT(r, l * 0.6);
}

TEST_F(CueMixTest, MissingCuesAndBanksStaySilent) {
    SeDescriptor rows[1] = {{5, 40, 0, 0, 0}}; // no such cue in the sheet
    SeTable t{1, rows};
    SeWorkData->tables[5] = &t;
    const int s = SeRequest(0, nullptr, 0, 0);
    // The request itself still gets a slot; the missing cue only shows once the update tries to
    // start it.
    ASSERT_GE(s, 0);
    SeUpdate();
    std::vector<float> chunk(2 * 480);
    // Measure is no use here, since it waits for status 2, which this slot must not reach.
    Runix::Sound::Kit::Pull(chunk.data(), 480);
    EXPECT_EQ(SoundCueInspect(s).status, 0);
    EXPECT_DOUBLE_EQ(soundfix::Rms(chunk, 0), 0.0);
}

} // namespace
