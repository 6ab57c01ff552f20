#include "platform/sound/StreamDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace Runix::Sound {

namespace {

constexpr std::size_t kStreamHeadBytes = 20480;

// Copies a decoded FFmpeg frame (any of the usual sample formats) into stereo floats.
void StreamDecoderConvert(const AVFrame* frame, int channels, int first, int count, float* out) {
    const auto fmt = AVSampleFormat(frame->format);
    auto sample = [&](int ch, int i) -> float {
        const int c = std::min(ch, channels - 1);
        switch (fmt) {
        case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(frame->extended_data[c])[i] / 32768.0f;
        case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(frame->extended_data[0])[i * channels + c] / 32768.0f;
        case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*>(frame->extended_data[c])[i];
        case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(frame->extended_data[0])[i * channels + c];
        case AV_SAMPLE_FMT_S32P: return float(reinterpret_cast<const int32_t*>(frame->extended_data[c])[i] / 2147483648.0);
        default: return 0.0f;
        }
    };
    for (int i = 0; i < count; ++i) {
        out[2 * i] = sample(0, first + i);
        out[2 * i + 1] = sample(1, first + i);
    }
}

struct StreamCodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct StreamFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct StreamPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Shared part: a codec context, a queue of decoded samples, position and loop logic.
class StreamDecoderBase : public StreamDecoder {
public:
    StreamDecoderBase(std::unique_ptr<ByteSource> src, const AdxHeaderInfo& header, bool loopWhole)
        : src_(std::move(src)), loopWhole_(loopWhole) {
        header_ = header;
    }

    int Decode(float* stereo, int maxFrames) override {
        int written = 0;
        int emptyRestarts = 0;
        while (written < maxFrames && !ended_) {
            // Samples left before the end or the loop end.
            const uint64_t limit = header_.hasLoop ? header_.loopEndSample : header_.sampleCount;
            if (position_ >= limit) {
                if (!Restart(emptyRestarts)) break;
                continue;
            }
            if (pendingFirst_ >= pendingCount_) {
                const int got = Refill();
                if (got < 0) return written > 0 ? written : -1;
                if (got == 0) {
                    // Data ran out before the sample count (a short file): treat as the end.
                    if (!Restart(emptyRestarts)) break;
                    continue;
                }
                continue;
            }
            int take = std::min(pendingCount_ - pendingFirst_, maxFrames - written);
            take = int(std::min<uint64_t>(uint64_t(take), limit - position_));
            if (skip_ > 0) {
                const int drop = std::min(take, skip_);
                skip_ -= drop;
                pendingFirst_ += drop;
                position_ += uint64_t(drop);
                continue;
            }
            StreamDecoderConvert(frame_.get(), channels_, pendingFirst_, take, stereo + 2 * written);
            pendingFirst_ += take;
            position_ += uint64_t(take);
            written += take;
            producedSincePass_ += uint64_t(take);
        }
        return written;
    }

protected:
    bool OpenCodec(AVCodecID id, const uint8_t* extradata, int extradataSize, std::string* why) {
        const AVCodec* codec = avcodec_find_decoder(id);
        if (!codec) {
            if (why) *why = "decoder not available";
            return false;
        }
        ctx_.reset(avcodec_alloc_context3(codec));
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!ctx_ || !frame_ || !packet_) {
            if (why) *why = "out of memory";
            return false;
        }
        if (extradata && extradataSize > 0) {
            ctx_->extradata = static_cast<uint8_t*>(av_mallocz(std::size_t(extradataSize) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!ctx_->extradata) return false;
            std::memcpy(ctx_->extradata, extradata, std::size_t(extradataSize));
            ctx_->extradata_size = extradataSize;
        }
        if (header_.IsAhx()) {
            av_channel_layout_default(&ctx_->ch_layout, 1);
            ctx_->sample_rate = int(header_.sampleRate);
        }
        if (avcodec_open2(ctx_.get(), codec, nullptr) < 0) {
            if (why) *why = "decoder refused the stream";
            return false;
        }
        return true;
    }

    // Sends the next packet and receives a frame into frame_. Returns frames ready,
    // 0 at the end of the data, -1 on error.
    virtual int Refill() = 0;
    // Positions the reader so that the next decoded sample is `sample` (block aligned
    // decoders skip the remainder themselves through skip_).
    virtual void SeekTo(uint32_t sample) = 0;

    bool Restart(int& emptyRestarts) {
        const bool loops = header_.hasLoop || loopWhole_;
        // A loop that gives nothing in a whole pass would spin forever: end it.
        if (!loops || (producedSincePass_ == 0 && ++emptyRestarts > 1)) {
            ended_ = true;
            return false;
        }
        producedSincePass_ = 0;
        const uint32_t target = header_.hasLoop ? header_.loopStartSample : 0;
        avcodec_flush_buffers(ctx_.get());
        pendingFirst_ = pendingCount_ = 0;
        SeekTo(target);
        return true;
    }

    std::unique_ptr<ByteSource> src_;
    bool loopWhole_;
    std::unique_ptr<AVCodecContext, StreamCodecDeleter> ctx_;
    std::unique_ptr<AVFrame, StreamFrameDeleter> frame_;
    std::unique_ptr<AVPacket, StreamPacketDeleter> packet_;
    int channels_ = 1;
    int pendingFirst_ = 0;
    int pendingCount_ = 0;
    uint64_t position_ = 0;   // stream sample of the next sample handed out (or skipped)
    int skip_ = 0;            // decoded samples still to drop after a seek
    uint64_t producedSincePass_ = 0;
};

// 4-bit ADX: fixed blocks of 18 bytes per channel, 32 samples each.
class StreamDecoderAdx final : public StreamDecoderBase {
public:
    using StreamDecoderBase::StreamDecoderBase;

    bool Init(const std::vector<uint8_t>& headerBytes, std::string* why) {
        channels_ = header_.channels;
        return OpenCodec(AV_CODEC_ID_ADPCM_ADX, headerBytes.data(), int(headerBytes.size()), why);
    }

protected:
    int Refill() override {
        const std::size_t blockBytes = 18 * std::size_t(channels_);
        const uint64_t totalBlocks = (uint64_t(header_.sampleCount) + 31) / 32;
        if (block_ >= totalBlocks) return 0;
        const uint64_t blocks = std::min<uint64_t>(64, totalBlocks - block_);
        buffer_.assign(std::size_t(blocks) * blockBytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const std::size_t got = src_->ReadAt(header_.dataOffset + block_ * blockBytes, buffer_.data(),
                                             std::size_t(blocks) * blockBytes);
        const std::size_t whole = got / blockBytes * blockBytes; // a cut-off block is dropped
        if (whole == 0) return 0;
        block_ += whole / blockBytes;
        packet_->data = buffer_.data();
        packet_->size = int(whole);
        if (avcodec_send_packet(ctx_.get(), packet_.get()) < 0) return -1;
        const int r = avcodec_receive_frame(ctx_.get(), frame_.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
        if (r < 0) return -1;
        pendingFirst_ = 0;
        pendingCount_ = frame_->nb_samples;
        return pendingCount_;
    }

    void SeekTo(uint32_t sample) override {
        // The decoder's prediction history starts from zero after a flush; decoding a
        // few blocks ahead of the target and dropping them restores it (its error
        // dies away within a couple of hundred samples), so a loop joins cleanly.
        constexpr uint64_t kPreRollBlocks = 8;
        const uint64_t target = sample / 32;
        block_ = target > kPreRollBlocks ? target - kPreRollBlocks : 0;
        position_ = block_ * 32;
        skip_ = int(sample - position_);
    }

private:
    uint64_t block_ = 0;
    std::vector<uint8_t> buffer_;
};

// Size in bytes of the MPEG audio layer II frame whose header starts at h (4 bytes),
// or 0 when it is no layer II header.
int StreamDecoderLayer2Size(const uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int version = (h[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (h[1] >> 1) & 3;   // 2 = layer II
    if (version == 1 || layer != 2) return 0;
    const int rateIndex = (h[2] >> 2) & 3;
    const int bitIndex = (h[2] >> 4) & 15;
    if (rateIndex == 3 || bitIndex == 0 || bitIndex == 15) return 0;
    static const int kRates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    static const int kBitsMpeg1[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const int kBitsMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int rate = kRates[version == 3 ? 2 : version == 2 ? 1 : 0][rateIndex];
    const int kbps = version == 3 ? kBitsMpeg1[bitIndex] : kBitsMpeg2[bitIndex];
    return 144 * kbps * 1000 / rate + ((h[2] >> 1) & 1);
}

// AHX: MPEG audio layer II frames after the header. The frames are cut at the next
// frame header rather than at the size their header declares, since AHX encoders
// may leave trailing bits out of a frame; each is handed to the decoder padded to
// its declared size.
class StreamDecoderAhx final : public StreamDecoderBase {
public:
    using StreamDecoderBase::StreamDecoderBase;

    bool Init(std::string* why) {
        channels_ = 1;
        if (!OpenCodec(AV_CODEC_ID_MP2, nullptr, 0, why)) return false;
        readPos_ = header_.dataOffset;
        return true;
    }

protected:
    int Refill() override {
        for (int guard = 0; guard < 64; ++guard) {
            const int r = avcodec_receive_frame(ctx_.get(), frame_.get());
            if (r == 0) {
                channels_ = std::max(1, frame_->ch_layout.nb_channels);
                pendingFirst_ = 0;
                pendingCount_ = frame_->nb_samples;
                if (pendingCount_ > 0) return pendingCount_;
                continue;
            }
            if (r != AVERROR(EAGAIN)) return r == AVERROR_EOF ? 0 : -1;
            if (!NextFrame()) return 0;
            packet_->data = frameBuf_.data();
            packet_->size = frameSize_;
            avcodec_send_packet(ctx_.get(), packet_.get()); // a damaged frame is skipped
        }
        return -1;
    }

    void SeekTo(uint32_t) override {
        // No loop points in AHX: a restart goes back to the first frame.
        readPos_ = header_.dataOffset;
        position_ = 0;
        skip_ = 0;
    }

private:
    // Finds the frame at or after readPos_ and copies it into frameBuf_.
    bool NextFrame() {
        const uint64_t end = src_->Size();
        uint8_t h[4];
        // Resynchronise on the next valid header (skips junk and the end marker).
        int size = 0;
        uint8_t scan[4096];
        for (bool found = false; !found;) {
            if (readPos_ + 4 > end) return false;
            const std::size_t got = src_->ReadAt(readPos_, scan, sizeof scan);
            if (got < 4) return false;
            std::size_t at = 0;
            for (; at + 4 <= got; ++at) {
                if ((size = StreamDecoderLayer2Size(scan + at)) > 0) {
                    found = true;
                    break;
                }
            }
            readPos_ += at;
        }
        if (src_->ReadAt(readPos_, h, 4) != 4) return false;
        // The window holds this frame and the header that follows it.
        window_.assign(std::size_t(size) + 4, 0);
        const std::size_t got = src_->ReadAt(readPos_, window_.data(), window_.size());
        std::size_t cut = std::min<std::size_t>(std::size_t(size), got);
        auto sameStream = [&](std::size_t at) {
            return at + 3 <= got && window_[at] == h[0] && window_[at + 1] == h[1] &&
                   (window_[at + 2] & 0xFD) == (h[2] & 0xFD);
        };
        if (!sameStream(std::size_t(size))) {
            for (std::size_t at = 4; at < std::size_t(size); ++at) {
                if (sameStream(at)) {
                    cut = at;
                    break;
                }
            }
        }
        frameSize_ = size;
        frameBuf_.assign(std::size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::memcpy(frameBuf_.data(), window_.data(), cut);
        readPos_ += cut;
        return true;
    }

    uint64_t readPos_ = 0;
    std::vector<uint8_t> window_;
    std::vector<uint8_t> frameBuf_;
    int frameSize_ = 0;
};

} // namespace

std::unique_ptr<StreamDecoder> OpenStreamDecoder(std::unique_ptr<ByteSource> source, bool loopWhole,
                                                 std::string* why) {
    if (!source) {
        if (why) *why = "no source";
        return nullptr;
    }
    std::vector<uint8_t> head(std::size_t(std::min<uint64_t>(kStreamHeadBytes, source->Size())));
    head.resize(source->ReadAt(0, head.data(), head.size()));
    AdxHeaderInfo header;
    if (!ParseAdxHeader(head.data(), head.size(), header, why)) return nullptr;
    if (header.sampleRate == 0 || header.sampleRate > 384000) {
        if (why) *why = "sample rate out of range";
        return nullptr;
    }
    if (header.IsAhx()) {
        auto dec = std::make_unique<StreamDecoderAhx>(std::move(source), header, loopWhole);
        if (!dec->Init(why)) return nullptr;
        return dec;
    }
    head.resize(header.dataOffset);
    auto dec = std::make_unique<StreamDecoderAdx>(std::move(source), header, loopWhole);
    if (!dec->Init(head, why)) return nullptr;
    return dec;
}

} // namespace Runix::Sound
