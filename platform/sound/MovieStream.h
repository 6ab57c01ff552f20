#pragma once
// The movie layer under MoviePlayer: demuxes an MPEG program stream with libavformat,
// decodes video (libavcodec, converted to RGBA with libswscale) and audio (into a
// mixer voice) on its own thread, and hands out the frame due at the movie clock.
#include "platform/sound/MoviePlayer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Runix::Movie {

// Movie-layer status codes.
enum MovieStreamStatus : int {
    kMovieStreamStopped = 0,
    kMovieStreamPreparing = 1,
    kMovieStreamPlaying = 2,
    kMovieStreamEnded = 3,
    kMovieStreamError = 4,
};

struct MovieHeaderInfo {
    int64_t frameCount = 0;
    int32_t frameRate1000 = 0; // thousandths of a frame per second
};

// Header of a movie file or memory image; false when it is not a movie we can read.
bool MovieReadHeader(const std::string& path, MovieHeaderInfo& out);
bool MovieReadHeaderMemory(const void* data, std::size_t size, MovieHeaderInfo& out);

// Work-area size the layer wants for creation parameters.
int32_t MovieCalcWorkSize(const int32_t* createParams);

class MovieStream {
public:
    // Null for parameters the layer cannot honour (non-positive sizes or pool).
    static std::unique_ptr<MovieStream> Create(const int32_t* createParams);
    ~MovieStream();

    void StartFile(const std::string& path);
    void StartMemory(const void* data, int32_t size);
    void Stop();
    void Pause(bool on);
    int Status();
    // Time since the start: count / scale seconds.
    void GetTime(int64_t& count, int64_t& scale);
    void SetOutVolume(int tenthsDb);
    void SetAudioChannel(int track);
    // The frame due now (later frames stay queued; earlier ones are dropped), or null.
    const MovieFrame* GetCurrentFrame();
    void ReleaseCurrentFrame();

    struct Impl;
private:
    MovieStream() = default;
    std::unique_ptr<Impl> impl_;
};

} // namespace Runix::Movie
