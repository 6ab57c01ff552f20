/*
 * Checks the ADX header parser, the ADX decoder and the AFS reader against data from the project's
 * own encoder. Most decoder tests go through DecodeAll, which opens the bytes as a memory source
 * and gathers stereo floats up to a frame limit. Broken inputs are made by changing single bytes
 * of a good file or cutting it short, so a rejection can be tied to one field.
 */
#include <gtest/gtest.h>

#include "platform/sound/AdxHeader.h"
#include "platform/sound/AfsArchive.h"
#include "platform/sound/StreamDecoder.h"
#include "tests/support/TestSupport.h"
#include "tools/mksample/SoundEncode.h"

#include <cmath>
#include <vector>

using namespace Runix::Sound;

namespace {

std::vector<float> DecodeAll(const std::string& bytes, bool loopWhole, std::size_t maxFrames) {
    auto dec = OpenStreamDecoder(OpenMemorySource(bytes.data(), bytes.size()), loopWhole);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the null case returns an empty result below.
    EXPECT_NE(dec, nullptr);
    std::vector<float> out;
    if (!dec) return out;
    // 700 is no multiple of the 32 samples in an ADX block, so calls end inside blocks and the
    // decoder has to carry the rest over.
    std::vector<float> buf(2 * 700);
    while (out.size() / 2 < maxFrames) {
        const int n = dec->Decode(buf.data(), 700);
        if (n <= 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + 2 * n);
    }
    // The last call may overshoot: a limit of 3000 is reached after five calls with 3500 frames,
    // which are cut back here.
    if (out.size() > maxFrames * 2) out.resize(maxFrames * 2);
    return out;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

} // namespace

TEST(AdxHeader, ReadsFieldsAndLoopPointsOfBothVersions) {
    for (int version : {3, 4}) {
        const auto pcm = soundenc::SineTone(4000, 2, 22050, 440, 8000);
        const auto adx = soundenc::EncodeAdx(pcm, 2, 22050, {true, 1000, 3500}, version);
        AdxHeaderInfo h;
        std::string why;
        ASSERT_TRUE(ParseAdxHeader(Bytes(adx), adx.size(), h, &why)) << why;
        EXPECT_EQ(h.channels, 2);
        EXPECT_EQ(h.sampleRate, 22050u);
        EXPECT_EQ(h.sampleCount, 4000u);
        EXPECT_EQ(h.version, version);
        EXPECT_TRUE(h.hasLoop);
        // Loop points come back to the exact sample, although neither 1000 nor 3500 falls on a
        // 32-sample block border.
        EXPECT_EQ(h.loopStartSample, 1000u);
        EXPECT_EQ(h.loopEndSample, 3500u);
    }
    const auto plain = soundenc::EncodeAdx(soundenc::SineTone(100, 1, 8000, 100, 100), 1, 8000);
    AdxHeaderInfo h;
    ASSERT_TRUE(ParseAdxHeader(Bytes(plain), plain.size(), h));
    EXPECT_FALSE(h.hasLoop);
}

TEST(AdxHeader, RejectsBrokenHeadersWithAReason) {
    const auto good = soundenc::EncodeAdx(soundenc::SineTone(64, 1, 8000, 100, 100), 1, 8000);
    struct Case { const char* what; std::string bytes; };
    std::vector<Case> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"truncated", good.substr(0, 30)});
    std::string sig = good; sig[0] = 0x12; cases.push_back({"signature", sig});
    std::string mark = good; mark[0x3A] = 'X'; cases.push_back({"copyright", mark});
    std::string off = good; off[2] = char(0x7F); cases.push_back({"offset", off});
    std::string chans = good; chans[7] = 9; cases.push_back({"channels", chans});
    for (const auto& c : cases) {
        AdxHeaderInfo h;
        std::string why;
        EXPECT_FALSE(ParseAdxHeader(Bytes(c.bytes), c.bytes.size(), h, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(OpenStreamDecoder(OpenMemorySource(c.bytes.data(), c.bytes.size()), false), nullptr) << c.what;
    }
}

TEST(AdxDecode, OurEncoderRoundTripsThroughTheDecoder) {
    const uint32_t rate = 22050, frames = 5000;
    for (int channels : {1, 2}) {
        const auto pcm = soundenc::SineTone(frames, channels, rate, 440, 12000);
        const auto out = DecodeAll(soundenc::EncodeAdx(pcm, channels, rate), false, 100000);
        // Output is stereo even for mono input. 5000 frames need 157 blocks, or 5024 samples, so
        // the padding of the last block must be cut off.
        ASSERT_EQ(out.size(), std::size_t(frames) * 2) << channels;
        double err = 0, sig = 0;
        for (uint32_t f = 0; f < frames; ++f) {
            // Both output sides are compared with the first channel, since the tone is the same on
            // each. The signal is counted twice to match the two error terms.
            const double want = pcm[std::size_t(f) * std::size_t(channels)] / 32768.0;
            err += (out[2 * f] - want) * (out[2 * f] - want);
            err += (out[2 * f + 1] - want) * (out[2 * f + 1] - want);
            sig += 2 * want * want;
        }
        EXPECT_LT(std::sqrt(err / sig), 0.05) << "relative error, channels " << channels;
    }
}

TEST(AdxDecode, LoopsBetweenHeaderLoopPointsElseFromTheStartOrEnds) {
    // A ramp makes positions visible: sample i holds i * 8.
    const uint32_t frames = 2048;
    std::vector<int16_t> ramp(frames);
    for (uint32_t i = 0; i < frames; ++i) ramp[i] = int16_t(i * 8);
    // Undoes the float scaling and the factor of 8, turning a sample back into its position on the
    // ramp. The largest value, 2047 * 8 = 16376, still fits 16 bits.
    auto at = [](const std::vector<float>& v, std::size_t f) { return v[2 * f] * 32768.0f / 8.0f; };

    // The loop end is exclusive: frame 1535 is the last before the jump and frame 1536 sounds as
    // 512 again. The tolerance of 40 positions absorbs the coding error, and the header's loop
    // applies although whole-file looping is off.
    const auto looped = DecodeAll(soundenc::EncodeAdx(ramp, 1, 8000, {true, 512, 1536}), false, 3000);
    ASSERT_EQ(looped.size(), 3000u * 2);
    EXPECT_NEAR(at(looped, 1535), 1535, 40);
    EXPECT_NEAR(at(looped, 1536), 512, 40);   // back to the loop start
    EXPECT_NEAR(at(looped, 1536 + 1023), 1535, 40);

    const auto plainBytes = soundenc::EncodeAdx(ramp, 1, 8000);
    const auto whole = DecodeAll(plainBytes, true, 3000);
    ASSERT_EQ(whole.size(), 3000u * 2);
    EXPECT_NEAR(at(whole, 2047), 2047, 40);
    EXPECT_NEAR(at(whole, 2048), 0, 40);       // back to the first sample
    // 2900 - 2048 = 852, so the second pass runs on in step from the first sample.
    EXPECT_NEAR(at(whole, 2900), 852, 40);

    EXPECT_EQ(DecodeAll(plainBytes, false, 100000).size(), 2048u * 2); // plays once
}

TEST(AdxDecode, TruncatedDataEndsEarlyWithoutError) {
    const auto adx = soundenc::EncodeAdx(soundenc::SineTone(4000, 2, 8000, 300, 9000), 2, 8000);
    // A stereo block takes 36 bytes, 18 for each channel, and holds 32 frames, so ten blocks give
    // 320. The 7 bytes left over are dropped, and looping repeats what is there, not the 4000
    // frames the header promises.
    const std::string cut = adx.substr(0, 0x40 + 36 * 10 + 7); // ten whole blocks and a scrap
    EXPECT_EQ(DecodeAll(cut, false, 100000).size(), 320u * 2);
    EXPECT_EQ(DecodeAll(cut, true, 5000).size(), 5000u * 2); // looping a short file still loops
}

TEST(AfsArchive, ReadsEntriesAndNamesAndRejectsBadTables) {
    odytest::TempDir dir;
    const auto afs = soundenc::BuildAfs({{"v000.adx", std::string(100, 'a')}, {"V001.ADX", std::string(5000, 'b')}});
    const auto path = dir.write("voice.afs", afs);
    AfsArchive archive;
    std::string why;
    ASSERT_TRUE(archive.Open(path.string(), &why)) << why;
    ASSERT_EQ(archive.Count(), 2u);
    EXPECT_EQ(archive.Entry(1)->size, 5000u);
    // Entry offsets count from the start of the archive, so they index the file bytes directly.
    EXPECT_EQ(afs[archive.Entry(1)->offset], 'b');
    EXPECT_EQ(archive.Find("v001.adx"), 1);
    EXPECT_EQ(archive.Entry(2), nullptr);

    std::string pastEnd = afs;
    // Table entries are 8 bytes, offset then size, from byte 8 on. Byte 16 thus starts the second
    // entry's offset, which becomes at least 0xFFFFFF, far past the end.
    pastEnd[12 + 4] = char(0xFF); pastEnd[12 + 5] = char(0xFF); pastEnd[12 + 6] = char(0xFF);
    std::string hugeCount = afs;
    // Byte 7 is the top byte of the little-endian count, so the table claims more than two billion
    // entries.
    hugeCount[7] = char(0x7F);
    // The 12-byte piece stops in the middle of the first entry. The explicit length of 4 keeps the
    // zero byte of the altered signature.
    for (const auto& bad : {pastEnd, hugeCount, afs.substr(0, 12), std::string("AFX\0", 4) + afs.substr(4)}) {
        AfsArchive a;
        EXPECT_FALSE(a.Open(dir.write("bad.afs", bad).string(), &why));
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(archive.Open((dir.path() / "missing.afs").string()));
}
