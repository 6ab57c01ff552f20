/*
 * Adds up the time during which at least one span is alive. The depth count lets only the
 * outermost span read the clock and add to the total.
 */
#include "platform/runix/base/FrameSplit.h"

#include <chrono>

namespace Runix::Base {

namespace {

int gFrameSplitDepth = 0;
std::chrono::steady_clock::time_point gFrameSplitStart;
std::int64_t gFrameSplitNanoseconds = 0;

} // namespace

FrameDrawSpan::FrameDrawSpan() {
    if (gFrameSplitDepth++ == 0) gFrameSplitStart = std::chrono::steady_clock::now();
}

FrameDrawSpan::~FrameDrawSpan() {
    if (--gFrameSplitDepth == 0)
        gFrameSplitNanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - gFrameSplitStart)
                .count();
}

std::int64_t FrameDrawTakeNanoseconds() {
    // A span still open is not included yet; its whole time is added when it ends.
    const std::int64_t taken = gFrameSplitNanoseconds;
    gFrameSplitNanoseconds = 0;
    return taken;
}

} // namespace Runix::Base
