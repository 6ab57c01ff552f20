#include "tools/mksample/SampleCueBanks.h"
#include "tools/common/ToolFiles.h"

#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/cuesheet/MidiBuild.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace mksample {

namespace {

bool SampleCueWrite(const std::filesystem::path& file, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(file, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// A cue sheet of short tones: cue n sounds at base + 20 n Hz (looping cues repeat).
std::string SampleCueSheet(double base, const std::vector<int>& cues, const std::vector<int>& looping = {}) {
    std::vector<cuesheet::CueSource> sources;
    for (int n : cues) {
        bool loop = false;
        for (int l : looping) loop = loop || l == n;
        sources.push_back({uint16_t(n), loop, cuesheet::ToneAdx(base + 20.0 * n, loop ? 0.5 : 0.3, 12000, 22050, loop)});
    }
    return cuesheet::BuildCueSheet(sources);
}

std::vector<int> SampleCueRange(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

} // namespace

bool BuildSampleCueBanks(const std::filesystem::path& gd) {
    const auto mlt = gd / "MLT";
    // The menu bank: system sheet 0 and menu sheet 1 (kept for the stages that follow).
    if (!SampleCueWrite(mlt / "menu" / "00.csb", SampleCueSheet(440, SampleCueRange(0, 36)))) return false;
    if (!SampleCueWrite(mlt / "menu" / "01.csb", SampleCueSheet(330, SampleCueRange(0, 60)))) return false;
    // A stage bank: the stage's own sheet 5, common sheets 4 and 7 (cue 2 of sheet 5 loops).
    const auto stage = mlt / "se_ac_sample";
    if (!SampleCueWrite(stage / "05.csb", SampleCueSheet(550, SampleCueRange(0, 7), {2}))) return false;
    if (!SampleCueWrite(stage / "04.csb", SampleCueSheet(260, SampleCueRange(0, 53)))) return false;
    if (!SampleCueWrite(stage / "07.csb", SampleCueSheet(700, SampleCueRange(0, 8)))) return false;
    // Cut scenes: shared event sounds, one event bank with its sound sequence.
    if (!SampleCueWrite(mlt / "e_test" / "00.csb", SampleCueSheet(400, SampleCueRange(0, 36)))) return false;
    if (!SampleCueWrite(mlt / "e0001" / "05.csb", SampleCueSheet(600, SampleCueRange(0, 3)))) return false;
    if (!SampleCueWrite(mlt / "e0000" / "05.csb", SampleCueSheet(600, SampleCueRange(0, 3)))) return false;
    using cuesheet::MidiEvent;
    const std::vector<MidiEvent> events = {
        {0, {0xB0, 32, 5}}, {0, {0xC0, 1}}, {0, {0xB0, 7, 100}}, {0, {0x90, 60, 100}},
        {240, {0x80, 60, 0}},
        {0, {0xB1, 32, 5}}, {0, {0xC1, 2}}, {0, {0xB1, 10, 30}}, {0, {0x91, 64, 90}},
        {480, {0x81, 64, 0}},
    };
    if (!SampleCueWrite(mlt / "e0001" / "e0001004000.mid", cuesheet::BuildMidi(480, events))) return false;
    // A voice bank.
    if (!SampleCueWrite(gd / "MPB" / "sample_voice" / "05.csb", SampleCueSheet(180, SampleCueRange(0, 3))))
        return false;
    // A jingle: played once over the music, which then returns.
    std::vector<int16_t> pcm(22050 * 6 / 10 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = double(i) / 22050;
        const double v = 8000 * std::sin(2 * M_PI * (t < 0.3 ? 523.0 : 784.0) * t);
        pcm[2 * i] = pcm[2 * i + 1] = int16_t(std::lround(v));
    }
    return SampleCueWrite(gd / "ADX" / "jingle_sample.adx", soundenc::EncodeAdx(pcm, 2, 22050));
}

} // namespace mksample
