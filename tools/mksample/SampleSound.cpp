/*
 * Synthesises the sample tree's music, jingles and voices from sine waves. Note lists become
 * interleaved stereo PCM, pass through the ADX encoder and are written under ADX; the voices are
 * mono sweeps, encoded the same way and gathered into one AFS archive per language. The first
 * failed write ends the build and leaves the earlier files in place.
 */
#include "tools/mksample/SampleSound.h"
#include "tools/common/ToolFiles.h"

#include "tools/mksample/SoundEncode.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Prints the failure itself, so callers only have to pass the false on.
bool SampleSoundWrite(const std::filesystem::path& file, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(file, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// A short stereo tune of soft sine notes (with a little decay), `beats` beats long.
std::vector<int16_t> SampleSoundTune(const std::vector<double>& notes, uint32_t rate, double beatSeconds) {
    // The fraction is dropped: 0.25 s at 22050 Hz gives 5512 frames, and every note gets that same
    // length.
    const uint32_t beat = uint32_t(beatSeconds * rate);
    std::vector<int16_t> pcm(std::size_t(beat) * notes.size() * 2);
    for (std::size_t n = 0; n < notes.size(); ++n) {
        for (uint32_t i = 0; i < beat; ++i) {
            const double t = double(i) / rate;
            // A note decays to about 5 percent (e^-3) by its end; the 200-frame ramp from zero
            // avoids a click at its start.
            const double env = std::exp(-3.0 * t / beatSeconds) * std::min(1.0, i / 200.0);
            // The tone and its octave add up to at most 7000 * 1.3 = 9100, well inside 16 bits.
            const double v = 7000.0 * env * (std::sin(2 * M_PI * notes[n] * t) + 0.3 * std::sin(4 * M_PI * notes[n] * t));
            const std::size_t f = n * beat + i;
            pcm[2 * f] = int16_t(std::lround(v));
            pcm[2 * f + 1] = int16_t(std::lround(v * 0.8));
        }
    }
    return pcm;
}

} // namespace

bool BuildSampleSound(const std::filesystem::path& gd) {
    const uint32_t rate = 22050;
    struct Tune { const char* name; std::vector<double> notes; } tunes[] = {
        {"advsng_1.adx", {262, 330, 392, 523, 392, 330, 294, 349}},
        {"advsng_3.adx", {220, 262, 330, 440, 330, 262, 247, 294}},
        {"advsng_5.adx", {294, 370, 440, 587, 440, 370, 330, 392}},
    };
    for (const auto& t : tunes) {
        const auto pcm = SampleSoundTune(t.notes, rate, 0.25);
        // Two samples make a frame: eight notes of 5512 give 44096 frames, so the loop runs from
        // 5512 to 44096.
        const uint32_t frames = uint32_t(pcm.size() / 2);
        // Loops from the second beat back: the first beat is an intro played once.
        const soundenc::AdxLoop loop{true, frames / uint32_t(t.notes.size()), frames};
        if (!SampleSoundWrite(gd / "ADX" / t.name, soundenc::EncodeAdx(pcm, 2, rate, loop))) return false;
    }
    // The drowning countdown's warning: short rising ticks, played once.
    if (!SampleSoundWrite(gd / "ADX" / "timer.adx",
                          soundenc::EncodeAdx(SampleSoundTune({440, 494, 523, 587, 659, 698}, rate, 0.125), 2, rate)))
        return false;
    // The power-up jingles: short and played once over the music.
    struct Jingle { const char* name; std::vector<double> notes; } jingles[] = {
        {"invncibl.adx", {523, 659, 784, 1047}},
        {"speedup.adx", {392, 523, 659, 784}},
    };
    for (const auto& j : jingles) {
        if (!SampleSoundWrite(gd / "ADX" / j.name, soundenc::EncodeAdx(SampleSoundTune(j.notes, rate, 0.1), 2, rate)))
            return false;
    }
    // Voices: numbered mono files in one archive per voice language.
    for (const char* archive : {"event_adx.afs", "event_adx_e.afs"}) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int v = 0; v < 3; ++v) {
            // Character 9 is '_' only in event_adx_e.afs, so its voices start at 180, 220 and 260
            // Hz, the others at 140, 180 and 220 Hz.
            const double base = (archive[9] == '_' ? 180.0 : 140.0) + 40.0 * v;
            std::vector<int16_t> pcm(std::size_t(rate / 2));
            for (std::size_t i = 0; i < pcm.size(); ++i) {
                const double t = double(i) / rate;
                // The pitch climbs 60 Hz over the half second, as the phase grows with 60 * t * t;
                // the last factor fades out the final 0.05 s.
                pcm[i] = int16_t(6000 * std::sin(2 * M_PI * (base + 60 * t) * t) * std::min(1.0, (0.5 - t) * 20));
            }
            char name[32];
            std::snprintf(name, sizeof name, "v%03d.adx", v);
            files.emplace_back(name, soundenc::EncodeAdx(pcm, 1, rate));
        }
        if (!SampleSoundWrite(gd / archive, soundenc::BuildAfs(files))) return false;
    }
    return true;
}

} // namespace mksample
