// Cut-scene sequence files (the first track of a Standard MIDI File) as the
// event sequencer plays them: loaded into its buffer, started, and stepped on
// a clock the harness moves on, until the sequence ends.
#include "src/sound/EventSeq.h"
#include "src/sound/SoundHooks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

double FuzzSeqClockMs = 0.0;
double FuzzSeqClock() { return FuzzSeqClockMs; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SeqClockMsHook = FuzzSeqClock;
    SeqBufferInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader refuses a file longer than the buffer.
    if (size > SeqBufferSize) return 0;
    std::memset(SeqBuffer, 0, SeqBufferSize);
    std::memcpy(SeqBuffer, data, size);
    SeqFileSize = size;
    SeqStart();
    for (int step = 0; step < 256 && SeqActive && SeqState.readPos; ++step) {
        FuzzSeqClockMs += 40.0 + 25.0 * (step % 7);
        SeqStep();
    }
    SeqClear();
    SeqActive = 0;
    return 0;
}
