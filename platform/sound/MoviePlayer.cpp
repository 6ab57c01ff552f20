/*
 * Plays a movie from a file or memory by driving a MovieStream and passing its pictures to a
 * texture. Opening reads the header for the duration and creates the stream; Play starts it.
 * Update must then be called regularly: it follows the stream's status, restarts looping movies
 * and uploads the current frame. Close undoes an open and also runs before a new one. Texture work
 * goes through hooks shared by all players.
 */
#include "platform/sound/MoviePlayer.h"

#include "platform/runix/base/FileStream.h"
#include "platform/sound/MovieStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Runix::Movie {

namespace {

constexpr int32_t kMovieDefaultBitRate = 24000000;

// A function-local static, so the hooks exist from the first use, whatever the order of static
// setup.
MovieTextureHooks& MoviePlayerHooks() {
    static MovieTextureHooks hooks;
    return hooks;
}

bool& MoviePlayerLayerUp() {
    static bool up = false;
    return up;
}

class MoviePlayerImpl final : public MoviePlayer {
public:
    ~MoviePlayerImpl() override { Close(); }

    void Init() override {
        frameTexture_ = nullptr;
        handle_.reset();
        std::memset(createParams_, 0, sizeof(createParams_));
        volume_ = 1.0f;
        duration_ = -1.0f;
        attenuation_ = 0;
        state_ = kMovieIdle;
        name_.clear();
        data_ = nullptr;
        dataSize_ = 0;
        decodedFrames_ = 0;
    }

    void Destroy() override { Close(); }

    // Handles the status first, so a loop is restarted before the next frame is asked for.
    void Update() override {
        if (!handle_) return;
        switch (handle_->Status()) {
        case kMovieStreamEnded:
            // Bit 0 of the play flags means loop. Play starts the same source again with the same
            // flags.
            if (playFlags_ & 1u) Play(playFlags_);
            else state_ = kMovieEnded;
            break;
        case kMovieStreamError: state_ = kMovieError; break;
        default: break;
        }
        const MovieFrame* cur = handle_->GetCurrentFrame();
        // No new picture is ready; the last one stays on show.
        if (!cur) return;
        frame_.width = cur->width;
        frame_.height = cur->height;
        frame_.pitch = cur->pitch;
        frame_.pixels = cur->pixels;
        const auto& hooks = MoviePlayerHooks();
        if (hooks.create && hooks.upload) {
            // Created at the first frame with a real size and reused for later frames until Close.
            if (!frameTexture_ && cur->width > 0 && cur->height > 0)
                frameTexture_ = hooks.create(cur->width, cur->height);
            // A failed upload is not counted, but the frame is still released below.
            if (frameTexture_ && hooks.upload(frameTexture_, frame_)) ++decodedFrames_;
        } else {
            // SEAM (render core): with no texture hooks installed the CPU frame is
            // the frame store, and GetFrameTexture stays null.
            ++decodedFrames_;
        }
        // Must follow the upload, which reads the frame's pixels, and has to be reached for every
        // frame taken.
        handle_->ReleaseCurrentFrame();
    }

    bool OpenFile(const std::string& path, const MovieOpenParams* params) override {
        Close();
        name_ = path;
        // A file that cannot be opened fails here; one that opens but is no movie
        // we can read keeps an unknown duration and ends in the error state on Play.
        if (!Runix::Base::FileStream::Exists(path)) return false;
        MovieHeaderInfo h;
        if (MovieReadHeader(path, h)) SetDuration(h);
        return CreateHandle(params);
    }

    bool OpenMemory(const void* data, int32_t size, const MovieOpenParams* params) override {
        Close();
        // Just the pointer is kept. Play hands it to the stream, again on each loop, so the
        // caller's block must stay valid until Close.
        data_ = data;
        dataSize_ = data ? std::max<int32_t>(size, 0) : 0;
        if (!data) return false;
        MovieHeaderInfo h;
        if (MovieReadHeaderMemory(data, std::size_t(dataSize_), h)) SetDuration(h);
        return CreateHandle(params);
    }

    void Close() override {
        name_.clear();
        data_ = nullptr;
        dataSize_ = 0;
        // The texture goes back through the hooks that are installed now, so they must be able to
        // destroy what an earlier create made.
        if (frameTexture_ && MoviePlayerHooks().destroy) MoviePlayerHooks().destroy(frameTexture_);
        frameTexture_ = nullptr;
        handle_.reset();
        std::memset(createParams_, 0, sizeof(createParams_));
        state_ = kMovieIdle;
    }

    bool Play(uint32_t flags) override {
        // A state other than idle is enough, so this also restarts a stopped, paused or ended
        // movie from its source.
        if (!handle_ || GetState() == kMovieIdle) return false;
        playFlags_ = flags;
        // data_ tells the two kinds of source apart; it is null for a movie opened by path.
        if (data_) handle_->StartMemory(data_, dataSize_);
        else handle_->StartFile(name_);
        // Applies the stored level to the newly started stream, which also covers restarts by a
        // loop.
        handle_->SetOutVolume(attenuation_);
        state_ = kMoviePlaying;
        return true;
    }

    bool Pause() override {
        // Asks GetState rather than state_, so a stream that has ended or failed since the last
        // Update cannot be paused. A state of playing also proves that handle_ is set.
        if (GetState() != kMoviePlaying) return false;
        handle_->Pause(true);
        state_ = kMoviePaused;
        return true;
    }

    bool Resume() override {
        if (GetState() != kMoviePaused) return false;
        handle_->Pause(false);
        state_ = kMoviePlaying;
        return true;
    }

    bool Stop() override {
        if (!handle_) return false;
        handle_->Stop();
        state_ = kMovieStopped;
        return true;
    }

    float GetPosition() override {
        if (!handle_) return 0.0f;
        int64_t count = 0, scale = 1;
        handle_->GetTime(count, scale);
        // Converts to milliseconds: a count of 96000 at a scale of 48000 gives 2000. A scale of
        // zero or less gives 0.
        const float t = scale > 0 ? float(double(count) * 1000.0 / double(scale)) : 0.0f;
        // Keeps the position from running past a known duration; -1 means unknown and sets no
        // limit.
        if (duration_ != -1.0f && duration_ < t) return duration_;
        return t;
    }

    float GetDuration() override { return GetState() == kMovieIdle ? -1.0f : duration_; }
    float GetVolume() override { return volume_; }
    uint32_t GetPlayFlags() override { return playFlags_; }

    void SetVolume(float v) override {
        if (v >= 1.0f) {
            volume_ = 1.0f;
            attenuation_ = 0;
        } else if (v <= 0.0f) {
            volume_ = 0.0f;
            attenuation_ = -960;
        } else {
            volume_ = v;
            // Turns linear volume into tenths of a decibel: 0.5 gives about -60.2, cut to -60.
            attenuation_ = int32_t(200.0f * std::log10(v));
        }
        // Very small volumes fall below the range: 0.00001 gives about -1000, which is sent as
        // -960.
        if (handle_) handle_->SetOutVolume(std::clamp(attenuation_, -960, 0));
    }

    int32_t GetState() override {
        if (!handle_) return kMovieIdle;
        if (state_ == kMoviePlaying) {
            switch (handle_->Status()) {
            // Lets callers see the end before Update has stored it. With flags of exactly 1 the
            // movie still counts as playing, since the next Update restarts it.
            case kMovieStreamEnded: return playFlags_ == 1u ? kMoviePlaying : kMovieEnded;
            case kMovieStreamError: return kMovieError;
            default: return state_;
            }
        }
        return state_;
    }

    // Held back until two frames have been counted. Play does not reset the count, so the picture
    // stays available across a loop.
    RenderCore::Texture* GetFrameTexture() override { return decodedFrames_ >= 2 ? frameTexture_ : nullptr; }
    const MovieFrame* GetFrame() override { return decodedFrames_ >= 2 ? &frame_ : nullptr; }
    int32_t GetDecodedFrames() override { return decodedFrames_; }
    const int32_t* GetCreateParams() override { return createParams_; }

    void SetAudioTrack(int32_t track) override {
        if (handle_) handle_->SetAudioChannel(track);
    }

private:
    void SetDuration(const MovieHeaderInfo& h) {
        duration_ = MovieDurationMs(h.frameCount, h.frameRate1000);
    }

    bool CreateHandle(const MovieOpenParams* params) {
        std::memset(createParams_, 0, sizeof(createParams_));
        // Without parameters the movie gets file type code 0, the default bit rate, a 1024 x 768
        // limit and a pool of 3 frames.
        MovieOpenParams p = params ? *params : MovieOpenParams{0, kMovieDefaultBitRate, 1024, 768, 3};
        createParams_[0] = MovieFileTypeFor(p.fileType);
        createParams_[1] = p.maxBitRate;
        createParams_[2] = p.maxWidth;
        createParams_[3] = p.maxHeight;
        createParams_[4] = p.framePool;
        createParams_[5] = 1;
        // Word 6 would hold the work area's address; this build keeps it beside the words.
        createParams_[7] = MovieCalcWorkSize(createParams_);
        handle_ = MovieStream::Create(createParams_);
        if (!handle_) return false;
        // Each successful open starts at full volume, so SetVolume must be called after opening to
        // have an effect on that movie.
        volume_ = 1.0f;
        attenuation_ = 0;
        handle_->SetOutVolume(0);
        state_ = kMovieOpened;
        return true;
    }

    int32_t state_ = kMovieIdle;
    float volume_ = 1.0f;
    int32_t attenuation_ = 0;
    float duration_ = -1.0f;
    uint32_t playFlags_ = 0;
    RenderCore::Texture* frameTexture_ = nullptr;
    int32_t createParams_[20] = {};
    std::unique_ptr<MovieStream> handle_;
    MovieFrame frame_;
    std::string name_;
    // Not owned; set for a movie opened from memory.
    const void* data_ = nullptr;
    int32_t dataSize_ = 0;
    int32_t decodedFrames_ = 0;
};

} // namespace

// The rate is in frames per 1000 seconds: 300 frames at 30000 give 10000 ms. A rate of zero or
// less gives -1, the mark for an unknown duration.
float MovieDurationMs(int64_t frameCount, int32_t frameRate1000) {
    return frameRate1000 > 0 ? float(double(frameCount) * 1000000.0 / frameRate1000) : -1.0f;
}

// The codes do not map by a fixed step (3 becomes 5), and an unlisted code becomes 0.
int32_t MovieFileTypeFor(int32_t code) {
    switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    default: return 0;
    }
}

// Replaces the hooks for every player at once, including those that already hold a texture.
void SetMovieTextureHooks(const MovieTextureHooks& hooks) { MoviePlayerHooks() = hooks; }

// The caller owns the returned player and must delete it; the destructor closes the movie.
MoviePlayer* NewMoviePlayer() { return new MoviePlayerImpl(); }

// Raises a flag and nothing else; the argument is ignored and players do not check the flag here.
void MovieLayerInit(float) { MoviePlayerLayerUp() = true; }
void MovieLayerFinish() { MoviePlayerLayerUp() = false; }
bool MovieLayerIsUp() { return MoviePlayerLayerUp(); }

} // namespace Runix::Movie
