#pragma once
// How much of each frame goes to drawing, for benchmarks. The drawing passes
// (the display pass, the HUD, the frame end) each hold a FrameDrawSpan; the
// rest of a frame is logic. Main thread only; costs two clock reads a span.
#include <cstdint>

namespace Runix::Base {

class FrameDrawSpan {
public:
    FrameDrawSpan();
    ~FrameDrawSpan();
    FrameDrawSpan(const FrameDrawSpan&) = delete;
    FrameDrawSpan& operator=(const FrameDrawSpan&) = delete;
};

// Nanoseconds spent inside spans since the last call (a span nested in
// another counts once); the count starts again at 0.
std::int64_t FrameDrawTakeNanoseconds();

} // namespace Runix::Base
