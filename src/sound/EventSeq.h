#pragma once
// The event sound sequencer: the first track of a Standard MIDI File (a cut scene's
// sequence file) drives the cue players 43..58, one per MIDI channel, in step with
// the frame timer's clock. Main thread only.
#include <cstddef>
#include <cstdint>

constexpr std::size_t SeqBufferSize = 8192;

struct EventSeqState {
    std::uint32_t division;
    float lastEventTime;
    float prevEventTime;
    float tick;
    float tickBefore;
    float tempo;
    float loopTempo;
    std::int64_t startTime;
    std::int64_t lastStepTime;
    std::uint8_t runningStatus;
    float lastAdvance;
    const std::uint8_t* trackStart;
    const std::uint8_t* readPos;     // null: the sequence has ended
    const std::uint8_t* loopStart;   // null: no loop open
    float loopEventTime;
    float loopTick;
    std::int32_t loopCount;
};

extern EventSeqState SeqState;
extern std::uint8_t SeqActive;
extern std::uint16_t SeqHoldMask;
// The sequence file bytes (SeqBufferSize) and how many of them the loaded file holds.
extern std::uint8_t* SeqBuffer;
extern std::size_t SeqFileSize;

void SeqBufferInit();
void SeqBufferFree();
// Reads a sequence file (resource name) into the buffer. A file longer than the
// buffer is refused (one diagnostic) and leaves no sequence.
bool SeqFileLoad(const char* name);

void SeqClear();
void SeqStart();
void SeqStep();
void SeqStopAllPlayers();
