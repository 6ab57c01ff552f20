/*
 * Plays a movie by splitting the work between a decoding worker and the calling thread. StartFile
 * and StartMemory end any earlier run and launch Impl::Run, which fills a bounded queue with
 * converted pictures, feeds sound to the mixer voice, and starts the clock when the first picture
 * is queued. The caller polls Status and GetCurrentFrame, which check the queue against that
 * clock; taking pictures is what lets the worker go on. Worker and caller share queue, clock and
 * status under m, while the voice is under the mixer's mutex; where both are held, m is taken
 * first. The header readers use the same input class without a thread.
 */
#include "platform/sound/MovieStream.h"

#include "platform/runix/base/PathResolver.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/SoundKit.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Runix::Movie {

namespace {

using MovieClock = std::chrono::steady_clock;

// libavformat over a file or a block of memory the caller keeps alive.
class MovieInput {
public:
    ~MovieInput() {
        // The format context goes first because it may still refer to avio_. Closing it does not
        // free an I/O context supplied by the caller, so that one is released here, and its buffer
        // is taken from avio_->buffer because libavformat may have replaced the block first handed
        // over.
        if (fmt_) avformat_close_input(&fmt_);
        if (avio_) {
            av_freep(&avio_->buffer);
            avio_context_free(&avio_);
        }
    }

    bool OpenFile(const std::string& path) {
        const std::string host = Runix::Base::ResolvePath(path);
        if (avformat_open_input(&fmt_, host.c_str(), nullptr, nullptr) < 0) return false;
        return avformat_find_stream_info(fmt_, nullptr) >= 0;
    }

    // Reads straight from the caller's bytes without copying them, so they must outlive this
    // object. The object itself must stay at its address while open, since the I/O callbacks
    // receive this as their opaque pointer. Failures may leave members partly set up; the
    // destructor releases whatever exists.
    bool OpenMemory(const void* data, std::size_t size) {
        if (!data || size == 0) return false;
        mem_ = static_cast<const uint8_t*>(data);
        memSize_ = size;
        memPos_ = 0;
        auto* buffer = static_cast<uint8_t*>(av_malloc(32768));
        if (!buffer) return false;
        avio_ = avio_alloc_context(buffer, 32768, 0, this, &MovieInput::ReadMem, nullptr, &MovieInput::SeekMem);
        if (!avio_) {
            av_free(buffer);
            return false;
        }
        fmt_ = avformat_alloc_context();
        if (!fmt_) return false;
        fmt_->pb = avio_;
        // On failure avformat_open_input frees the context and nulls fmt_, so the destructor does
        // not close it a second time.
        if (avformat_open_input(&fmt_, nullptr, nullptr, nullptr) < 0) return false;
        return avformat_find_stream_info(fmt_, nullptr) >= 0;
    }

    AVFormatContext* Format() const { return fmt_; }

private:
    static int ReadMem(void* opaque, uint8_t* buf, int size) {
        auto* self = static_cast<MovieInput*>(opaque);
        // The end must be reported as AVERROR_EOF, not as a read of 0 bytes. Before that, a read
        // may be short: with 100 bytes left, a request for 32768 returns 100.
        if (self->memPos_ >= self->memSize_) return AVERROR_EOF;
        const std::size_t n = std::min<std::size_t>(std::size_t(size), self->memSize_ - self->memPos_);
        std::memcpy(buf, self->mem_ + self->memPos_, n);
        self->memPos_ += n;
        return int(n);
    }
    static int64_t SeekMem(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MovieInput*>(opaque);
        // A size query answers with the length and leaves the read position alone.
        if (whence & AVSEEK_SIZE) return int64_t(self->memSize_);
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(self->memPos_); break;
        case SEEK_END: base = int64_t(self->memSize_); break;
        default: return -1;
        }
        const int64_t pos = base + offset;
        // A position equal to the size is accepted, and the next read then reports the end.
        // Anything outside the block is refused and memPos_ stays as it was.
        if (pos < 0 || pos > int64_t(self->memSize_)) return -1;
        self->memPos_ = std::size_t(pos);
        return pos;
    }

    AVFormatContext* fmt_ = nullptr;
    AVIOContext* avio_ = nullptr;
    const uint8_t* mem_ = nullptr;
    std::size_t memSize_ = 0;
    std::size_t memPos_ = 0;
};

bool MovieHeaderFrom(MovieInput& in, MovieHeaderInfo& out) {
    AVFormatContext* fmt = in.Format();
    const int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vi < 0) return false;
    AVStream* st = fmt->streams[vi];
    AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (fr.num <= 0 || fr.den <= 0) return false;
    const double fps = av_q2d(fr);
    double seconds = 0.0;
    // Program streams carry no length: libavformat estimates it from the time stamps
    // at both ends of the file, which the container-wide figure reflects best.
    if (fmt->duration > 0 && fmt->duration != AV_NOPTS_VALUE) seconds = double(fmt->duration) / AV_TIME_BASE;
    else if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) seconds = double(st->duration) * av_q2d(st->time_base);
    out.frameRate1000 = int32_t(std::lround(fps * 1000.0));
    out.frameCount = int64_t(std::llround(seconds * fps));
    return true;
}

struct MovieCodecCtxDeleter {
    // avcodec_free_context wants the address of a pointer and nulls it; the by-value parameter
    // serves as that pointer.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using MovieCodecPtr = std::unique_ptr<AVCodecContext, MovieCodecCtxDeleter>;

// Null when there is no decoder for the codec or any set-up step fails; the smart pointer frees a
// half-prepared context on those paths.
MovieCodecPtr MovieOpenDecoder(AVStream* st) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return nullptr;
    MovieCodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0) return nullptr;
    // One thread keeps the decoding on the calling thread instead of letting libavcodec start its
    // own workers.
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
}

} // namespace

bool MovieReadHeader(const std::string& path, MovieHeaderInfo& out) {
    MovieInput in;
    // The order matters: MovieHeaderFrom uses the format context, which is there only after a
    // successful open.
    return in.OpenFile(path) && MovieHeaderFrom(in, out);
}

bool MovieReadHeaderMemory(const void* data, std::size_t size, MovieHeaderInfo& out) {
    MovieInput in;
    return in.OpenMemory(data, size) && MovieHeaderFrom(in, out);
}

// Words 2, 3 and 4 are width, height and pool size. For 1024 x 768 with 3 frames this gives
// 9437184 + 65536 = 9502720 bytes. Negative words count as 0, leaving 65536, and larger results
// are capped at INT32_MAX.
int32_t MovieCalcWorkSize(const int32_t* p) {
    // Room for the frame pool at the largest frame size, as RGBA.
    const int64_t bytes = int64_t(std::max(p[2], 0)) * std::max(p[3], 0) * 4 * std::max(p[4], 0) + 65536;
    return int32_t(std::min<int64_t>(bytes, INT32_MAX));
}

struct MovieStream::Impl {
    int32_t maxWidth = 0, maxHeight = 0, framePool = 3;

    std::mutex m;
    // Wakes the worker when the queue gains room or a stop is requested.
    std::condition_variable cv;
    std::thread worker;
    bool stopRequested = false;
    int status = kMovieStreamStopped;
    bool decodeEnded = false;
    bool hasAudio = false;

    bool clockStarted = false;
    MovieClock::time_point startTime;
    MovieClock::duration pausedTotal{};
    bool paused = false;
    MovieClock::time_point pauseStart;

    struct Queued {
        double pts;
        MovieFrame frame;
    };
    std::deque<Queued> queue;
    MovieFrame current;
    bool currentHeld = false;

    // Atomic because the worker compares it with its selected track before each packet without
    // taking m.
    std::atomic<int> audioTrack{0};
    int attenuation = 0;
    // Shared with the mixer, so once added its fields are touched only under the mixer's mutex.
    std::shared_ptr<Runix::Sound::MixVoice> voice;

    // Movie time in seconds; the caller must hold m. Paused at 2.0 s and resumed at 3.5 s,
    // pausedTotal is 1.5, so 5.0 s after the start this gives 3.5. During a pause, pauseStart
    // stands in for the present and the result stands still.
    double ClockLocked() const {
        if (!clockStarted) return 0.0;
        auto now = paused ? pauseStart : MovieClock::now();
        return std::chrono::duration<double>(now - startTime - pausedTotal).count();
    }

    void Run(std::string path, const void* data, int32_t size);
    bool PushAudio(const float* stereo, std::size_t frames);
};

// Hands interleaved stereo to the voice, which may take only part of it at a time. The rest is
// retried after a 3 ms sleep with no lock held, so the mixer can get its mutex. The stop flag is
// checked each round, because Stop joins this thread and would otherwise wait for the whole block.
// False means a stop was requested.
bool MovieStream::Impl::PushAudio(const float* stereo, std::size_t frames) {
    auto& mixer = Runix::Sound::Kit::GetMixer();
    while (frames > 0) {
        {
            std::lock_guard<std::mutex> lock(m);
            if (stopRequested) return false;
        }
        std::size_t taken;
        {
            std::lock_guard<std::mutex> lock(mixer.Mutex());
            taken = voice->Push(stereo, frames);
        }
        stereo += 2 * taken;
        frames -= taken;
        if (frames > 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return true;
}

// Body of the worker thread. Non-null data selects the memory movie, otherwise path is opened.
// Failures before decoding starts are logged and leave the error status for the caller to poll.
void MovieStream::Impl::Run(std::string path, const void* data, int32_t size) {
    auto fail = [&](const char* why) {
        std::fprintf(stderr, "movie: %s: %s\n", path.empty() ? "memory movie" : path.c_str(), why);
        std::lock_guard<std::mutex> lock(m);
        status = kMovieStreamError;
    };
    MovieInput in;
    const bool opened = data ? in.OpenMemory(data, std::size_t(std::max(size, 0))) : in.OpenFile(path);
    if (!opened) return fail("cannot open the movie");
    AVFormatContext* fmt = in.Format();
    const int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vi < 0) return fail("no video stream");
    MovieCodecPtr video = MovieOpenDecoder(fmt->streams[vi]);
    if (!video) return fail("no decoder for the video stream");
    // Checked before any picture is allocated, against the limits given to Create.
    if (video->width <= 0 || video->height <= 0 || video->width > maxWidth || video->height > maxHeight)
        return fail("frame size outside the limits the movie was opened with");
    std::vector<int> audioStreams;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audioStreams.push_back(int(i));

    const AVRational vtb = fmt->streams[vi]->time_base;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    MovieCodecPtr audio;
    int audioIndex = -1;
    int selectedTrack = -1;
    // Negative until the first time stamp is seen.
    double firstPts = -1.0;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<float> audioBuf;

    // Track is an index among the audio streams, not a stream number: with video as stream 0 and
    // audio as 1 and 2, track 1 selects stream 2. A track that is missing or cannot be decoded
    // leaves audioIndex at -1, so its packets are skipped and the picture plays on.
    auto selectAudio = [&](int track) {
        audio.reset();
        swr_free(&swr);
        audioIndex = -1;
        // Recorded before anything can fail, so the packet loop does not retry a bad track on each
        // packet.
        selectedTrack = track;
        if (track < 0 || track >= int(audioStreams.size())) return;
        audio = MovieOpenDecoder(fmt->streams[audioStreams[std::size_t(track)]]);
        if (!audio) return;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Input and output rates are equal, so this converts only sample format and channel layout
        // to stereo float; the voice is told the source rate below.
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, audio->sample_rate, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            audio.reset();
            return;
        }
        audioIndex = audioStreams[std::size_t(track)];
        auto& mixer = Runix::Sound::Kit::GetMixer();
        std::lock_guard<std::mutex> lock(mixer.Mutex());
        voice->sourceRate = uint32_t(audio->sample_rate);
        hasAudio = true;
    };

    auto drainVideo = [&]() -> bool {
        while (avcodec_receive_frame(video.get(), frame) == 0) {
            const int64_t ts = frame->best_effort_timestamp;
            double pts = ts == AV_NOPTS_VALUE ? -1.0 : double(ts) * av_q2d(vtb);
            if (firstPts < 0.0 && pts >= 0.0) firstPts = pts;
            // Shifts the time line so the first stamped picture is at 0: stamps 1.00 and 1.04
            // become 0.00 and 0.04. A picture without a stamp gets 0, which makes it due at once.
            pts = pts >= 0.0 ? pts - firstPts : 0.0;
            MovieFrame out;
            out.width = frame->width;
            out.height = frame->height;
            out.pitch = frame->width * 4;
            out.pixels.resize(std::size_t(out.pitch) * std::size_t(out.height));
            // Reuses the scaler while size and pixel format stay the same, and builds a new one if
            // they change mid-stream.
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws) return false;
            uint8_t* dst[1] = {out.pixels.data()};
            int dstPitch[1] = {out.pitch};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstPitch);
            av_frame_unref(frame);
            std::unique_lock<std::mutex> lock(m);
            // Holds decoding back once framePool pictures are waiting, which bounds memory.
            // Conversion was finished before taking the lock, so the caller's thread is not held
            // up by it.
            cv.wait(lock, [&] { return stopRequested || int(queue.size()) < framePool; });
            if (stopRequested) return false;
            queue.push_back({pts, std::move(out)});
            // The clock starts with the first queued picture, so opening and decoding delays do
            // not count as movie time, and the voice is activated at the same moment to keep sound
            // and picture together.
            if (!clockStarted) {
                clockStarted = true;
                startTime = MovieClock::now();
                pausedTotal = {};
                // If Pause came before the first picture, the pause is made to begin at the start
                // time, so the clock reads 0 until playback resumes.
                if (paused) pauseStart = startTime;
                status = kMovieStreamPlaying;
                auto& mixer = Runix::Sound::Kit::GetMixer();
                std::lock_guard<std::mutex> ml(mixer.Mutex());
                voice->active = true;
            }
        }
        return true;
    };

    auto drainAudio = [&]() -> bool {
        while (audio && avcodec_receive_frame(audio.get(), frame) == 0) {
            // An upper bound on the output, used to size the buffer at two floats per frame;
            // swr_convert returns the real count.
            const int outMax = swr_get_out_samples(swr, frame->nb_samples);
            audioBuf.resize(std::size_t(std::max(outMax, 0)) * 2);
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(audioBuf.data())};
            const int got = swr_convert(swr, out, outMax, const_cast<const uint8_t**>(frame->extended_data),
                                        frame->nb_samples);
            av_frame_unref(frame);
            if (got > 0 && !PushAudio(audioBuf.data(), std::size_t(got))) return false;
        }
        return true;
    };

    selectAudio(audioTrack.load());
    bool running = true;
    while (running) {
        {
            std::lock_guard<std::mutex> lock(m);
            if (stopRequested) break;
        }
        if (audioTrack.load() != selectedTrack) selectAudio(audioTrack.load());
        const int r = av_read_frame(fmt, pkt);
        if (r < 0) break; // end of the data (or a read error: treated as the end)
        if (pkt->stream_index == vi) {
            // A packet the decoder rejects is dropped and reading goes on; running turns false
            // only when a drain gives up.
            if (avcodec_send_packet(video.get(), pkt) >= 0) running = drainVideo();
        } else if (audio && pkt->stream_index == audioIndex) {
            if (avcodec_send_packet(audio.get(), pkt) >= 0) running = drainAudio();
        }
        av_packet_unref(pkt);
    }
    if (running) {
        // A null packet makes the decoder release the pictures it still holds back for reordering;
        // without it the last ones would be lost. After a stop request, drainVideo sees the flag
        // and gives up.
        avcodec_send_packet(video.get(), nullptr);
        running = drainVideo();
        if (running && audio) {
            avcodec_send_packet(audio.get(), nullptr);
            drainAudio();
        }
    }
    {
        auto& mixer = Runix::Sound::Kit::GetMixer();
        std::lock_guard<std::mutex> ml(mixer.Mutex());
        voice->inputEnded = true;
        if (!voice->active) voice->drained = true;
    }
    {
        std::lock_guard<std::mutex> lock(m);
        decodeEnded = true;
        // Ending with no time stamp seen and nothing queued is an error, so a movie that yields no
        // picture does not stay in the preparing state.
        if (firstPts < 0.0 && queue.empty() && status != kMovieStreamError) status = kMovieStreamError;
    }
    // There is no early return after the allocations, so each way out of the loop reaches these
    // frees.
    av_packet_free(&pkt);
    av_frame_free(&frame);
    sws_freeContext(sws);
    swr_free(&swr);
}

// The pool is clamped to 16, so a request for 40 frames gives 16. The voice stays with the mixer
// for the life of the stream; Stop resets it rather than removing it.
std::unique_ptr<MovieStream> MovieStream::Create(const int32_t* p) {
    if (!p || p[2] <= 0 || p[3] <= 0 || p[4] <= 0) return nullptr;
    std::unique_ptr<MovieStream> s(new MovieStream());
    s->impl_ = std::make_unique<Impl>();
    s->impl_->maxWidth = p[2];
    s->impl_->maxHeight = p[3];
    s->impl_->framePool = std::clamp(p[4], 1, 16);
    s->impl_->voice = std::make_shared<Runix::Sound::MixVoice>(48000);
    Runix::Sound::Kit::GetMixer().Add(s->impl_->voice);
    return s;
}

MovieStream::~MovieStream() {
    // Joins the worker first, since it uses both the voice and impl_.
    Stop();
    Runix::Sound::Kit::GetMixer().Remove(impl_->voice);
}

void MovieStream::StartFile(const std::string& path) {
    // The old worker must be joined before d.worker is assigned, as assigning over a joinable
    // std::thread terminates the program. Stop also leaves stopRequested set, so it is cleared
    // before the new thread starts.
    Stop();
    auto& d = *impl_;
    d.status = kMovieStreamPreparing;
    d.stopRequested = false;
    d.worker = std::thread([&d, path] { d.Run(path, nullptr, 0); });
    pthread_setname_np(d.worker.native_handle(), "MovieDecode");
}

// The bytes are not copied: they must stay valid until Stop or the destructor has joined the
// worker. A negative size is treated as 0 and ends in the error status.
void MovieStream::StartMemory(const void* data, int32_t size) {
    Stop();
    auto& d = *impl_;
    d.status = kMovieStreamPreparing;
    d.stopRequested = false;
    d.worker = std::thread([&d, data, size] { d.Run(std::string(), data, size); });
    pthread_setname_np(d.worker.native_handle(), "MovieDecode");
}

void MovieStream::Stop() {
    auto& d = *impl_;
    {
        std::lock_guard<std::mutex> lock(d.m);
        // Set under m so that a worker about to wait for queue room cannot miss the wake-up.
        d.stopRequested = true;
    }
    d.cv.notify_all();
    // Joined without holding m, because the worker needs m to see the flag.
    if (d.worker.joinable()) d.worker.join();
    {
        auto& mixer = Runix::Sound::Kit::GetMixer();
        std::lock_guard<std::mutex> ml(mixer.Mutex());
        // The volume setting is carried across Reset, so it holds for the next movie too.
        const int att = d.voice->attenuation;
        d.voice->Reset();
        d.voice->attenuation = att;
    }
    std::lock_guard<std::mutex> lock(d.m);
    d.queue.clear();
    d.currentHeld = false;
    d.decodeEnded = false;
    d.hasAudio = false;
    d.clockStarted = false;
    d.paused = false;
    d.status = kMovieStreamStopped;
}

// Repeated calls with the same value leave the clock alone, so a second Pause(true) keeps the
// first pauseStart. Paused time is added up on resume, and only once the clock has started.
void MovieStream::Pause(bool on) {
    auto& d = *impl_;
    {
        std::lock_guard<std::mutex> lock(d.m);
        if (on && !d.paused) {
            d.paused = true;
            d.pauseStart = MovieClock::now();
        } else if (!on && d.paused) {
            d.paused = false;
            if (d.clockStarted) d.pausedTotal += MovieClock::now() - d.pauseStart;
        }
    }
    auto& mixer = Runix::Sound::Kit::GetMixer();
    std::lock_guard<std::mutex> ml(mixer.Mutex());
    d.voice->paused = on;
}

// The ended status is worked out here when polled; the worker only sets decodeEnded. It needs
// decoding finished, the queue emptied by GetCurrentFrame and the audio played out, so a caller
// that stops taking pictures does not see the end.
int MovieStream::Status() {
    auto& d = *impl_;
    std::lock_guard<std::mutex> lock(d.m);
    if (d.status == kMovieStreamPlaying && d.decodeEnded && d.queue.empty()) {
        bool audioDone = true;
        if (d.hasAudio) {
            auto& mixer = Runix::Sound::Kit::GetMixer();
            std::lock_guard<std::mutex> ml(mixer.Mutex());
            // Without a running output the audio never drains; the picture decides then.
            audioDone = d.voice->drained || d.voice->countFrames == 0 || !Runix::Sound::Kit::IsUp();
        }
        if (audioDone) d.status = kMovieStreamEnded;
    }
    return d.status;
}

// Whole milliseconds, so 1.5 s gives 1500 over 1000; 0 before the first picture is queued.
void MovieStream::GetTime(int64_t& count, int64_t& scale) {
    auto& d = *impl_;
    std::lock_guard<std::mutex> lock(d.m);
    scale = 1000;
    count = int64_t(d.ClockLocked() * 1000.0);
}

void MovieStream::SetOutVolume(int tenthsDb) {
    auto& mixer = Runix::Sound::Kit::GetMixer();
    std::lock_guard<std::mutex> ml(mixer.Mutex());
    // Tenths of a decibel: 5 becomes 0 and -1200 becomes -960, that is -96 dB.
    impl_->voice->attenuation = std::clamp(tenthsDb, -960, 0);
}

// Takes effect at the worker's next packet, and the choice survives Stop.
void MovieStream::SetAudioChannel(int track) { impl_->audioTrack.store(track); }

// Takes each picture that is due and keeps the newest. With 0.00, 0.04 and 0.08 queued at 0.05 s,
// the 0.04 picture is returned and 0.08 stays. Null means nothing new is due, so the caller keeps
// showing the last one. The result points into the stream and is overwritten when a later call
// finds a new picture.
const MovieFrame* MovieStream::GetCurrentFrame() {
    auto& d = *impl_;
    std::unique_lock<std::mutex> lock(d.m);
    if (!d.clockStarted) return nullptr;
    const double now = d.ClockLocked();
    bool got = false;
    while (!d.queue.empty() && d.queue.front().pts <= now) {
        d.current = std::move(d.queue.front().frame);
        d.queue.pop_front();
        got = true;
    }
    lock.unlock();
    // Pictures were removed, so a worker waiting on a full queue can continue; notifying after the
    // unlock lets it take m at once.
    if (got) d.cv.notify_all();
    d.currentHeld = got;
    return got ? &d.current : nullptr;
}

void MovieStream::ReleaseCurrentFrame() { impl_->currentHeld = false; }

} // namespace Runix::Movie
