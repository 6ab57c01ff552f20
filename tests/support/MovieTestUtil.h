/*
 * Builds a test clip in one call: the encoders are opened first, then the file and its header, and
 * then each picture is encoded, followed by enough sine-tone sound to cover it when audio is
 * wanted. Both streams go through one helper that passes encoder output to the muxer, and both
 * encoders are drained before the trailer. Once the muxer exists, a single success flag skips the
 * later encoding and writing steps after a failure, while the clean-up at the end still runs.
 */
#pragma once
// Writes a small MPEG-1 program stream with FFmpeg's encoders (mpeg1video, and mp2
// audio when asked): solid-colour frames, frame i with luma 40 + 8 x i.
#include <cmath>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace movietest {

// Hands one frame to the encoder and writes the packets that are ready, which may be none or
// several. A null frame starts the draining, after which the encoder takes no more frames. The
// result is true only if the encoder stopped because it wants more input or has reached its end.
inline bool EncodeAndWrite(AVFormatContext* oc, AVCodecContext* enc, AVStream* st, AVFrame* frame) {
    if (avcodec_send_frame(enc, frame) < 0) return false;
    AVPacket* pkt = av_packet_alloc();
    int r;
    while ((r = avcodec_receive_packet(enc, pkt)) == 0) {
        // Writing the header may change the stream's time base, so encoder ticks are converted:
        // from 1/25 to 1/90000, tick 3 becomes 10800.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one
        // serves the next receive.
        if (av_interleaved_write_frame(oc, pkt) < 0) {
            av_packet_free(&pkt);
            return false;
        }
    }
    av_packet_free(&pkt);
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
}

// Red frames (Y 81, U 90, V 240 give a strong red) of width x height, `frames` of them at `fps`.
inline bool WriteMpeg1Movie(const std::string& path, int frames, int fps, int width, int height, bool withAudio) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "mpeg", path.c_str()) < 0 || !oc) return false;
    bool ok = true;

    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    AVStream* vst = avformat_new_stream(oc, nullptr);
    AVCodecContext* venc = avcodec_alloc_context3(vcodec);
    venc->width = width;
    venc->height = height;
    venc->time_base = AVRational{1, fps};
    venc->framerate = AVRational{fps, 1};
    venc->pix_fmt = AV_PIX_FMT_YUV420P;
    venc->gop_size = 6;
    venc->max_b_frames = 0;
    venc->bit_rate = 400000;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = ok && avcodec_open2(venc, vcodec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(vst->codecpar, venc) >= 0;
    vst->time_base = venc->time_base;

    AVCodecContext* aenc = nullptr;
    AVStream* ast = nullptr;
    if (ok && withAudio) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        ast = avformat_new_stream(oc, nullptr);
        aenc = avcodec_alloc_context3(acodec);
        aenc->sample_rate = 44100;
        aenc->sample_fmt = AV_SAMPLE_FMT_S16;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&aenc->ch_layout, &stereo);
        aenc->bit_rate = 128000;
        aenc->time_base = AVRational{1, 44100};
        ok = ok && avcodec_open2(aenc, acodec, nullptr) >= 0;
        ok = ok && avcodec_parameters_from_context(ast->codecpar, aenc) >= 0;
        ast->time_base = aenc->time_base;
    }
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(oc, nullptr) >= 0;

    AVFrame* vf = av_frame_alloc();
    vf->format = AV_PIX_FMT_YUV420P;
    vf->width = width;
    vf->height = height;
    ok = ok && av_frame_get_buffer(vf, 0) >= 0;
    AVFrame* af = nullptr;
    int64_t audioPts = 0;
    const int64_t audioTotal = int64_t(frames) * 44100 / fps;
    if (ok && aenc) {
        af = av_frame_alloc();
        af->format = AV_SAMPLE_FMT_S16;
        // The encoder sets its block length when it opens: 1152 samples per channel for MP2.
        af->nb_samples = aenc->frame_size;
        af->sample_rate = 44100;
        av_channel_layout_copy(&af->ch_layout, &aenc->ch_layout);
        ok = av_frame_get_buffer(af, 0) >= 0;
    }
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold the previous picture's buffer; the frame then gets its own
        // copy, so the new pixels cannot change a picture already sent.
        ok = av_frame_make_writable(vf) >= 0;
        // The luma fits a byte up to frame 26 (248); at frame 27 it reaches 256 and is stored as
        // 0.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) vf->data[0][y * vf->linesize[0] + x] = uint8_t(40 + 8 * i);
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                vf->data[1][y * vf->linesize[1] + x] = 90;
                vf->data[2][y * vf->linesize[2] + x] = 240;
            }
        vf->pts = i;
        ok = ok && EncodeAndWrite(oc, venc, vst, vf);
        // Sound is kept just ahead of the picture. At 25 fps a picture lasts 1764 samples, so the
        // first one takes two blocks (0 to 2304) and the second, ending at 3528, takes two more
        // (to 4608). The last block is written whole and may run past the video's end.
        while (ok && af && audioPts < int64_t(i + 1) * 44100 / fps && audioPts < audioTotal) {
            ok = av_frame_make_writable(af) >= 0;
            auto* s = reinterpret_cast<int16_t*>(af->data[0]);
            for (int k = 0; k < af->nb_samples; ++k) {
                const auto v = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(audioPts + k) / 44100.0));
                s[2 * k] = v;
                s[2 * k + 1] = v;
            }
            af->pts = audioPts;
            audioPts += af->nb_samples;
            ok = ok && EncodeAndWrite(oc, aenc, ast, af);
        }
    }
    // Packets still held inside the encoders must be written before the trailer closes the stream.
    if (ok) ok = EncodeAndWrite(oc, venc, vst, nullptr);
    if (ok && aenc) ok = EncodeAndWrite(oc, aenc, ast, nullptr);
    if (ok) ok = av_write_trailer(oc) >= 0;
    av_frame_free(&vf);
    av_frame_free(&af);
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

} // namespace movietest
