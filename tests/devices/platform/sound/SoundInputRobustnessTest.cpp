/*
 * Damages a valid ADX stream and a valid AFS archive 400 times and runs the results through the
 * parsers and the decoder. Either outcome, refusal or acceptance, is fine as long as the calls
 * return; only an accepted archive has its entries checked. The fixed seed repeats the same
 * sequence of damage, so a failing round can be reproduced.
 */
#include <gtest/gtest.h>

#include "platform/sound/AdxHeader.h"
#include "platform/sound/AfsArchive.h"
#include "platform/sound/StreamDecoder.h"
#include "tools/mksample/SoundEncode.h"

#include <cstdint>
#include <vector>

using namespace Runix::Sound;

namespace {

// Deterministic byte damage: a small linear congruential generator.
struct SoundDamage {
    uint32_t state;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
    // The bytes are taken by value, so the caller's original stays intact for the next round.
    std::string Damage(std::string bytes) {
        const int edits = 1 + int(Next() % 6);
        // A cut at position 0 empties the string, so emptiness is tested before each edit; the
        // modulo by size would otherwise divide by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = Next() % bytes.size();
            switch (Next() % 3) {
            case 0: bytes[at] = char(Next()); break;
            case 1: bytes.resize(at); break;
            default: bytes[at] = char(0xFF); break;
            }
        }
        return bytes;
    }
};

} // namespace

TEST(SoundInputRobustness, DamagedStreamsAndArchivesNeverCrashOrHang) {
    const auto pcm = soundenc::SineTone(3000, 2, 22050, 440, 9000);
    const std::string adx = soundenc::EncodeAdx(pcm, 2, 22050, {true, 500, 2500});
    const std::string afs = soundenc::BuildAfs({{"a.adx", adx}, {"b.adx", adx.substr(0, 100)}});
    SoundDamage rng{12345};
    std::vector<float> out(2 * 1024);
    for (int round = 0; round < 400; ++round) {
        const std::string bad = rng.Damage(adx);
        AdxHeaderInfo h;
        // The result is ignored on purpose, since damage may or may not spoil the header.
        ParseAdxHeader(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), h);
        for (bool loop : {false, true}) {
            auto dec = OpenStreamDecoder(OpenMemorySource(bad.data(), bad.size()), loop);
            if (!dec) continue;
            // Bounded: a looping stream may go on for ever.
            for (int i = 0; i < 20; ++i)
                if (dec->Decode(out.data(), 1024) <= 0) break;
        }
        const std::string badAfs = rng.Damage(afs);
        AfsArchive a;
        // An accepted table must keep its entries inside the file. The sum is made in 64 bits,
        // because a large offset and size could wrap in 32 and pass.
        if (a.Parse(reinterpret_cast<const uint8_t*>(badAfs.data()), badAfs.size(), badAfs.size())) {
            for (std::size_t i = 0; i < a.Count(); ++i)
                EXPECT_LE(uint64_t(a.Entry(i)->offset) + a.Entry(i)->size, badAfs.size());
        }
    }
}
