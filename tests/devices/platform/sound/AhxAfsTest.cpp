/*
 * Synthesises AHX streams and AFS archives in memory, then plays them through the stream decoder
 * and the AdxStream player. The AHX path encodes a sine into layer II frames behind a hand-written
 * header, decodes it to interleaved stereo floats and checks length, pitch and samples. The player
 * tests set up the kit under a ManualKit guard before creating a stream, and they wait for a state
 * through PumpUntil instead of sleeping. The last test damages the frames but spares the header,
 * so the decoder still opens and has to cope with the bad body.
 */
#include <gtest/gtest.h>

#include "platform/sound/AfsArchive.h"
#include "platform/sound/SoundKit.h"
#include "platform/sound/StreamDecoder.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/mksample/SoundEncode.h"

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

using namespace Runix::Sound;

namespace {

// An AHX file: the stream header (encoding 0x10, one channel) followed by MPEG-2
// audio layer II frames made with FFmpeg's mp2 encoder.
// With `trim`, each frame loses its trailing zero bytes (as AHX encoders may leave
// them out) and the file ends with the end marker.
std::string AhxTestFile(uint32_t samples, uint32_t rate, double freq, bool trim = false) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->sample_rate = int(rate);
    enc->sample_fmt = AV_SAMPLE_FMT_S16;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&enc->ch_layout, &mono);
    enc->bit_rate = 64000;
    // An empty string reports that the encoder would not open, which the length test asserts on
    // before it decodes.
    if (avcodec_open2(enc, codec, nullptr) < 0) return {};
    std::string body;
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_S16;
    // The encoder sets frame_size while it opens, so the frame can only be sized after
    // avcodec_open2. For layer II it is 1152 samples.
    f->nb_samples = enc->frame_size;
    f->sample_rate = int(rate);
    av_channel_layout_copy(&f->ch_layout, &mono);
    av_frame_get_buffer(f, 0);
    AVPacket* pkt = av_packet_alloc();
    // One frame sent may yield no packet or several, so this reads until the encoder has nothing
    // more to give. It runs after each frame and once more after the flush.
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            // Trimming lowers only the number of bytes copied. The limit of 4 keeps the frame
            // header even if everything behind it is zero.
            std::size_t n = std::size_t(pkt->size);
            while (trim && n > 4 && pkt->data[n - 1] == 0) --n;
            body.append(reinterpret_cast<const char*>(pkt->data), n);
            av_packet_unref(pkt);
        }
    };
    // The loop sends whole frames, so it can overshoot: 22050 samples take 20 frames of 1152, or
    // 23040 samples. The count in the header is what tells the decoder where to stop.
    for (uint32_t at = 0; at < samples; at += uint32_t(enc->frame_size)) {
        // The encoder may still hold a reference to the last buffer, in which case this call gives
        // the frame a new one. The data pointer is therefore fetched afterwards.
        av_frame_make_writable(f);
        auto* s = reinterpret_cast<int16_t*>(f->data[0]);
        // The phase comes from the absolute position, at + k, so the sine runs on smoothly across
        // frame borders.
        for (int k = 0; k < enc->frame_size; ++k)
            s[k] = int16_t(10000 * std::sin(2 * M_PI * freq * double(at + uint32_t(k)) / rate));
        f->pts = at;
        avcodec_send_frame(enc, f);
        drain();
    }
    // A null frame starts the flush; without it, packets the encoder still buffers would be lost.
    avcodec_send_frame(enc, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&enc);

    std::string head(0x24, '\0');
    soundenc::PutBe16(head, 0, 0x8000);
    soundenc::PutBe16(head, 2, 0x20);
    head[4] = 0x10;
    head[7] = 1;
    soundenc::PutBe32(head, 8, rate);
    soundenc::PutBe32(head, 12, samples);
    head[18] = 6;
    head.replace(0x1E, 6, "(c)CRI");
    // Ten characters and six zeros make a 16-byte end marker, the 16 that the size check on the
    // trimmed file allows for.
    if (trim) body += std::string("AHXE(c)CRI", 10) + std::string(6, '\0');
    return head + body;
}

// Decode returns a frame count and writes two floats per frame, hence 2 * n. Zero or a negative
// count ends the loop, and a stream that will not open gives an empty vector.
std::vector<float> AhxDecodeAll(const std::string& ahx) {
    std::vector<float> all, buf(2 * 1000);
    auto dec = OpenStreamDecoder(OpenMemorySource(ahx.data(), ahx.size()), false);
    if (!dec) return all;
    for (int n; (n = dec->Decode(buf.data(), 1000)) > 0;) all.insert(all.end(), buf.begin(), buf.begin() + 2 * n);
    return all;
}

} // namespace

TEST(AhxDecode, DecodesLayerTwoFramesToTheHeaderLength) {
    const std::string ahx = AhxTestFile(22050, 22050, 500.0);
    ASSERT_FALSE(ahx.empty());
    auto dec = OpenStreamDecoder(OpenMemorySource(ahx.data(), ahx.size()), false);
    ASSERT_NE(dec, nullptr);
    EXPECT_TRUE(dec->Header().IsAhx());
    std::vector<float> all, buf(2 * 1000);
    for (int n; (n = dec->Decode(buf.data(), 1000)) > 0;) all.insert(all.end(), buf.begin(), buf.begin() + 2 * n);
    EXPECT_TRUE(dec->Ended());
    ASSERT_EQ(all.size(), 22050u * 2);
    int crossings = 0;
    // The first 4000 frames are skipped so that the start-up of the codec does not count. The
    // 16000 frames left last 0.726 s, so 500 Hz gives about 363 rising crossings, and the
    // tolerance of 15 Hz is about 11 of them.
    for (std::size_t i = 4000; i < 20000; ++i)
        if (all[2 * (i - 1)] < 0 && all[2 * i] >= 0) ++crossings;
    EXPECT_NEAR(crossings / (16000.0 / 22050.0), 500.0, 15.0);
    EXPECT_FLOAT_EQ(all[2 * 5000], all[2 * 5000 + 1]) << "mono on both sides";

    // Frames without their trailing zero bytes, and the end marker, decode the same.
    const std::string trimmed = AhxTestFile(22050, 22050, 500.0, true);
    // The end marker adds 16 bytes, so a size below the sum proves that at least one zero byte was
    // really trimmed.
    ASSERT_LT(trimmed.size(), ahx.size() + 16);
    EXPECT_EQ(AhxDecodeAll(trimmed), all);
}

TEST(AfsPartition, StreamsPlayNumberedFilesOfALoadedArchive) {
    soundtest::ManualKit guard;
    ASSERT_TRUE(Kit::SetUp(nullptr));
    odytest::TempDir dir;
    const auto voice = soundenc::EncodeAdx(soundenc::SineTone(22050, 1, 22050, 600, 8000), 1, 22050);
    // File 1 exists but is no ADX stream, while the index 7 used below has no entry at all; both
    // must end in the error status.
    const auto path = dir.write("event_adx.afs", soundenc::BuildAfs({{"v0.adx", voice}, {"v1.adx", "broken"}}));
    // The status is 0 before any load, 4 after a failed one and 3 once the archive is in. A failed
    // load does not block a later good one on the same partition.
    EXPECT_EQ(Kit::AfsPartitionStatus(30), 0);
    EXPECT_FALSE(Kit::LoadAfsPartition(30, (dir.path() / "missing.afs").string()));
    EXPECT_EQ(Kit::AfsPartitionStatus(30), 4);
    ASSERT_TRUE(Kit::LoadAfsPartition(30, path.string()));
    EXPECT_EQ(Kit::AfsPartitionStatus(30), 3);

    std::vector<uint8_t> work(kAdxWorkSizeStereo);
    AdxStream* s = AdxStream::Create(2, work.data(), int(work.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(AdxStream::Create(2, nullptr, 100000), nullptr);
    EXPECT_EQ(AdxStream::Create(3, work.data(), int(work.size())), nullptr);
    // The order matters: the good file runs first and the failures last, so the sample count read
    // after the loop shows that the earlier header did not survive. One stream serves the whole
    // table, so it must also restart from the ended and error states.
    struct Case { int file; int status; } cases[] = {{0, kAdxStatusPlayEnd}, {1, kAdxStatusError}, {7, kAdxStatusError}};
    for (const auto& c : cases) {
        s->StartAfs(30, c.file);
        EXPECT_TRUE(soundtest::PumpUntil([&] { return s->GetStatus() == c.status; }, [] {})) << c.file;
    }
    EXPECT_EQ(s->GetNumSamples(), 0) << "the failed start left no header";
    s->StartAfs(30, 0);
    EXPECT_TRUE(soundtest::PumpUntil([&] { return s->GetStatus() == kAdxStatusPlaying; }, [] {}));
    EXPECT_EQ(s->GetNumSamples(), 22050);
    s->Stop();
    EXPECT_EQ(s->GetStatus(), kAdxStatusStopped);
    AdxStream::Destroy(s);
}
// A player holds a queue sized for what it plays only while it plays: many
// players sit idle, and one that kept its queue after playing would hold the
// largest it ever needed for the rest of the run.
TEST(AdxStreamQueue, HeldOnlyWhilePlaying) {
    soundtest::ManualKit guard;
    ASSERT_TRUE(Kit::SetUp(nullptr));
    const auto tone = soundenc::EncodeAdx(soundenc::SineTone(4410, 1, 22050, 600, 8000), 1, 22050);
    const auto longTone = soundenc::EncodeAdx(soundenc::SineTone(44100, 2, 44100, 600, 8000), 2, 44100);
    std::vector<uint8_t> work(kAdxWorkSizeStereo);
    AdxStream* s = AdxStream::Create(2, work.data(), int(work.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->QueueFrames(), 0u) << "a new player holds nothing";
    // The second round shows that a queue given back after playing is obtained again by the next
    // start.
    for (int round = 0; round < 2; ++round) {
        s->StartMemory(tone.data(), int(tone.size()));
        EXPECT_TRUE(soundtest::PumpUntil([&] { return s->GetStatus() == kAdxStatusPlaying; }, [] {}));
        // A quarter second at 22050 is 5512 frames, more than the 4410 the tone has, so the
        // shorter length sets the queue. The long tone further down meets the other bound.
        EXPECT_EQ(s->QueueFrames(), 4410u) << "a sound played once: its own length";
        EXPECT_TRUE(soundtest::PumpUntil([&] { return s->GetStatus() == kAdxStatusPlayEnd && s->QueueFrames() == 0; },
                                         [] {}))
            << "played out, the queue goes back (round " << round << ")";
        EXPECT_EQ(s->GetStatus(), kAdxStatusPlayEnd);
    }
    s->StartMemory(longTone.data(), int(longTone.size()));
    EXPECT_TRUE(soundtest::PumpUntil([&] { return s->GetStatus() == kAdxStatusPlaying; }, [] {}));
    EXPECT_EQ(s->QueueFrames(), 11025u) << "a quarter second at the tone's rate";
    s->Stop();
    EXPECT_EQ(s->GetStatus(), kAdxStatusStopped);
    // Stop changes the status at once, but the queue may need further pumping before it is
    // released, so only this check waits.
    EXPECT_TRUE(soundtest::PumpUntil([&] { return s->QueueFrames() == 0; }, [] {})) << "stopped, the queue goes back";
    // A start that cannot open keeps nothing either.
    const std::string broken = "broken";
    s->StartMemory(broken.data(), int(broken.size()));
    EXPECT_TRUE(soundtest::PumpUntil([&] { return s->GetStatus() == kAdxStatusError; }, [] {}));
    EXPECT_EQ(s->QueueFrames(), 0u);
    AdxStream::Destroy(s);
}

TEST(AhxDecode, DamagedFramesNeverCrashOrHang) {
    const std::string ahx = AhxTestFile(8000, 22050, 300.0);
    uint32_t seed = 777;
    // Unsigned arithmetic wraps, so the fixed seed gives the same damage in each run. The result
    // has 15 bits, enough to reach the whole body of roughly seven 418-byte frames.
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    std::vector<float> buf(2 * 1024);
    for (int round = 0; round < 200; ++round) {
        std::string bad = ahx;
        for (int e = 0; e < 8; ++e) bad[0x24 + next() % (bad.size() - 0x24)] = char(next());
        // The cut may fall right behind the header and leave no frame at all. Cut rounds are
        // multiples of four, hence even, so they are decoded with looping on.
        if (round % 4 == 0) bad.resize(0x24 + next() % (bad.size() - 0x24));
        auto dec = OpenStreamDecoder(OpenMemorySource(bad.data(), bad.size()), round % 2 == 0);
        ASSERT_NE(dec, nullptr);
        // A looping stream need not end, so the number of calls is capped.
        for (int i = 0; i < 30; ++i)
            if (dec->Decode(buf.data(), 1024) <= 0) break;
    }
}
