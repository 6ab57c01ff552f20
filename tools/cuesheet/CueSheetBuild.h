#pragma once
// Writer of our cue-sheet files (".csb"): numbered sound-effect cues, each an ADX
// stream. The layout is described beside its reader, src/sound/CueSheet.h, and in
// README.md here. Header only: used by the sample-tree builder and the tests.
#include "tools/mksample/SoundEncode.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace cuesheet {

struct CueSource {
    uint16_t number = 0;   // the cue number the game asks for
    bool loop = false;     // the whole cue repeats until stopped
    std::string adx;       // the cue's sound as an ADX stream
};

inline void PutBe16(std::string& s, std::size_t at, uint32_t v) { soundenc::PutBe16(s, at, v); }
inline void PutBe32(std::string& s, std::size_t at, uint32_t v) { soundenc::PutBe32(s, at, v); }

// "CSB1", cue count, then 12-byte entries {number, flags, 0, offset, size}, then the data.
inline std::string BuildCueSheet(const std::vector<CueSource>& cues) {
    const std::size_t head = 8 + 12 * cues.size();
    std::string out(head, '\0');
    out.replace(0, 4, "CSB1");
    PutBe16(out, 4, uint32_t(cues.size()));
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const std::size_t at = 8 + 12 * i;
        PutBe16(out, at, cues[i].number);
        out[at + 2] = char(cues[i].loop ? 1 : 0);
        PutBe32(out, at + 4, uint32_t(out.size()));
        PutBe32(out, at + 8, uint32_t(cues[i].adx.size()));
        out += cues[i].adx;
        while (out.size() % 4) out.push_back('\0');
    }
    return out;
}

// A mono tone of constant amplitude (0..32767): a cue whose mixed level is easy to predict.
inline std::string ToneAdx(double hz, double seconds, int amplitude, uint32_t rate = 22050, bool loop = false) {
    const uint32_t frames = uint32_t(seconds * rate);
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
    soundenc::AdxLoop l;
    if (loop) l = {true, 0, frames};
    return soundenc::EncodeAdx(pcm, 1, rate, l);
}

} // namespace cuesheet
