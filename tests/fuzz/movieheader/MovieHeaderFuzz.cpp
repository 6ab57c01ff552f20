// Movie files as the movie player reads their header from memory: our reader
// and seek callbacks under libavformat's probe, then the frame rate and count
// taken from the video stream it finds.
#include "platform/sound/MovieStream.h"

#include <cstdint>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Runix::Movie::MovieHeaderInfo info;
    if (Runix::Movie::MovieReadHeaderMemory(data, size, info) && info.frameRate1000 <= 0) __builtin_trap();
    return 0;
}
