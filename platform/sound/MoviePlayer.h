#pragma once
// Movie player: one ".sfd" movie (MPEG-1/2 program stream with its audio), decoded
// through FFmpeg on a thread of its own into CPU RGBA frames; the current frame is
// copied into a frame buffer each Update, and its audio plays through our mixer.
// Main-thread API. Made and owned by the sound manager (CreateMoviePlayer).
#include <cstdint>
#include <string>
#include <vector>

namespace Runix::RenderCore {
class Texture;
}

namespace Runix::Movie {

// Player states.
enum MovieState : int32_t {
    kMovieIdle = 0,
    kMovieOpened = 1,
    kMovieStopped = 2,
    kMoviePlaying = 3,
    kMovieEnded = 4,
    kMoviePaused = 5,
    kMovieError = -1,
};

// Open parameters as the callers pass them: file-type code, maximum bit rate,
// maximum width, maximum height, frame pool size.
struct MovieOpenParams {
    int32_t fileType = 0;
    int32_t maxBitRate = 24000000;
    int32_t maxWidth = 1024;
    int32_t maxHeight = 768;
    int32_t framePool = 3;
};

// The movie layer's creation parameters (20 words): file type, maximum bit rate,
// maximum width, maximum height, frame pool size, a word set to 1, work area
// pointer (word 6, kept as the size here: no raw pointers in words), work size.
using MovieCreateParams = int32_t[20];

// Length in milliseconds of frameCount frames at frameRate1000 thousandths of a frame
// per second; -1 when the rate is unknown.
float MovieDurationMs(int64_t frameCount, int32_t frameRate1000);

// The file type the movie layer uses for a caller's file-type code.
int32_t MovieFileTypeFor(int32_t code);

// The decoded current frame: RGBA bytes, rows of `pitch` bytes, top row first.
struct MovieFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    std::vector<uint8_t> pixels;
};

// Until the render core installs the hooks (kwInstallMovieTextureHooks), nothing creates
// frame textures: GetFrameTexture answers null and drawers read GetFrame().
// The render core installs these hooks (main thread) to have each new frame copied
// into a lockable A8R8G8B8 texture of the frame size.
struct MovieTextureHooks {
    // Makes a texture of the frame size; null when the device cannot (retried next frame).
    RenderCore::Texture* (*create)(int32_t width, int32_t height) = nullptr;
    // Copies one RGBA frame into the texture; false when the lock failed.
    bool (*upload)(RenderCore::Texture* texture, const MovieFrame& frame) = nullptr;
    void (*destroy)(RenderCore::Texture* texture) = nullptr;
};
void SetMovieTextureHooks(const MovieTextureHooks& hooks);

class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;
    virtual void Init() = 0;
    virtual void Destroy() = 0;
    virtual void Update() = 0;
    virtual bool OpenFile(const std::string& path, const MovieOpenParams* params) = 0;
    virtual bool OpenMemory(const void* data, int32_t size, const MovieOpenParams* params) = 0;
    virtual void Close() = 0;
    virtual bool Play(uint32_t flags) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
    virtual float GetPosition() = 0;
    virtual float GetDuration() = 0;
    virtual float GetVolume() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual int32_t GetState() = 0;
    virtual uint32_t GetPlayFlags() = 0;
    virtual RenderCore::Texture* GetFrameTexture() = 0;
    virtual void SetAudioTrack(int32_t track) = 0;

    // CPU side of the frame (this build's addition): the last frame copied by Update,
    // and how many frames were copied since Init.
    virtual const MovieFrame* GetFrame() = 0;
    virtual int32_t GetDecodedFrames() = 0;
    // The creation parameters of the open movie (zero when closed).
    virtual const int32_t* GetCreateParams() = 0;
};

// A new player of the one implementation (not yet initialised).
MoviePlayer* NewMoviePlayer();

// The movie layer: initialised and finished by the sound manager.
void MovieLayerInit(float displayRate);
void MovieLayerFinish();
bool MovieLayerIsUp();

} // namespace Runix::Movie
