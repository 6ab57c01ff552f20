// ADX and AHX streams as music and voices open them: our header parse, then a
// decoder made over the bytes and run for a while.
#include "platform/sound/AdxHeader.h"
#include "platform/sound/ByteSource.h"
#include "platform/sound/StreamDecoder.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Runix::Sound::AdxHeaderInfo header;
    std::string why;
    if (!Runix::Sound::ParseAdxHeader(data, size, header, &why)) return 0;
    auto decoder = Runix::Sound::OpenStreamDecoder(Runix::Sound::OpenMemorySource(data, size), false, &why);
    if (!decoder) return 0;
    static float frames[2 * 1024];
    // Four thousand frames: a looping stream of the target's inputs (16 KB at
    // most) goes round a short loop several times, and the decode of each frame
    // is the same work every turn, which bounded the target to a few hundred
    // inputs a second at sixteen thousand.
    for (int turn = 0; turn < 4 && !decoder->Ended(); ++turn)
        if (decoder->Decode(frames, 1024) < 0) break;
    return 0;
}
