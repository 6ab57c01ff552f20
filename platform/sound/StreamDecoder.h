#pragma once
// Decoders of ADX and AHX streams into stereo float frames, over FFmpeg's
// adpcm_adx and MPEG audio layer II decoders after our own header parse.
#include "platform/sound/AdxHeader.h"
#include "platform/sound/ByteSource.h"

#include <memory>
#include <string>

namespace Runix::Sound {

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    const AdxHeaderInfo& Header() const { return header_; }
    // Writes up to maxFrames interleaved stereo frames (-1..1). Returns the count written;
    // 0 once the stream has ended (see Ended), -1 on a decoding error.
    virtual int Decode(float* stereo, int maxFrames) = 0;
    bool Ended() const { return ended_; }

protected:
    AdxHeaderInfo header_;
    bool ended_ = false;
};

// Reads the header from the source and makes the matching decoder. Loop points in
// the header are always honoured; without them `loopWhole` restarts the stream from
// its first sample at the end, else the stream ends. Null (with a reason) on a
// header or codec failure.
std::unique_ptr<StreamDecoder> OpenStreamDecoder(std::unique_ptr<ByteSource> source, bool loopWhole,
                                                 std::string* why = nullptr);

} // namespace Runix::Sound
