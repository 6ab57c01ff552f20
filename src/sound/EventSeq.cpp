/*
 * Plays the first track of a MIDI file by turning its events into changes on the cue players'
 * command records. SeqBufferInit, SeqFileLoad and SeqStart run in that order; after that each
 * SeqStep converts the elapsed clock time into ticks, handles the events that have come due and
 * keeps the read position for the next frame. Position, tempo and loop data live in SeqState,
 * whose pointers lead into SeqBuffer. The end of the track, cut-off data or an unusable byte
 * clears that state and stops the sequence.
 */
#include "src/sound/EventSeq.h"

#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/sound/SoundCue.h"
#include "src/sound/SoundHooks.h"

#include <cmath>
#include <cstring>

EventSeqState SeqState = {};
std::uint8_t SeqActive = 0;
// One bit per channel, set while its note-offs are held back. It lies outside SeqState, so
// SeqClear leaves it alone; SeStopAll zeroes it.
std::uint16_t SeqHoldMask = 0;
std::uint8_t* SeqBuffer = nullptr;
std::size_t SeqFileSize = 0;

namespace {

// Where the track's events begin: after the 14-byte header chunk and the 8-byte head
// of the first track chunk.
constexpr std::size_t SeqTrackOffset = 22;
// A loop shorter than a frame jumps back more than once per frame; this many jumps
// end the frame's pass so a loop of zero length cannot hold the game.
constexpr int SeqMaxJumpsPerStep = 64;

std::int64_t SeqNowMs() { return std::int64_t(SeqClockMsHook()); }

CueCommand* SeqCommand(int channel) {
    // Null without a manager; events are then still read past, but reach no player.
    SoundCueManager* m = SoundCueManagerInstance;
    return m ? &m->commands[SoundCueSeqFirstPlayer + channel] : nullptr;
}

void SeqNoteOff(int channel) {
    // A note-off that arrives while the channel is held is dropped for good: lowering the hold
    // controller later sends no stop.
    if (SeqHoldMask & (1u << channel)) return;
    if (CueCommand* c = SeqCommand(channel)) {
        c->changeFlags |= CueChangeStop;
        c->stopMark = 1;
    }
}

float SeqAdvance(double dtMs) {
    // For example, division 50000, dtMs 120 and tempo 120 give 12 ticks.
    return float(double(SeqState.division) * dtMs * double(SeqState.tempo) / 60000000.0);
}

// A variable-length number at p (at most four bytes). False past the end or when
// all four bytes say more follows.
bool SeqReadVarLen(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const std::uint8_t b = *p++;
        // Seven bits per byte, highest first: 0x81 0x48 gives 1 * 128 + 72 = 200.
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

} // namespace

void SeqBufferInit() {
    if (!SeqBuffer) SeqBuffer = static_cast<std::uint8_t*>(GAME_CALLOC(1, SeqBufferSize));
    SeqFileSize = 0;
}

void SeqBufferFree() {
    if (SeqBuffer) GAME_FREE(SeqBuffer);
    SeqBuffer = nullptr;
    SeqFileSize = 0;
    // The state points into the buffer just freed; clearing it makes SeqStep return at its readPos
    // test.
    SeqClear();
}

bool SeqFileLoad(const char* name) {
    // Zeroed before anything can fail, so SeqStart finds nothing to play after a failed load.
    SeqFileSize = 0;
    if (!SeqBuffer || !name) return false;
    std::size_t got = 0;
    // FileRead refuses a file larger than the buffer instead of writing past it.
    if (FileRead(name, SeqBuffer, SeqBufferSize, &got) != 0) return false;
    SeqFileSize = got > SeqBufferSize ? SeqBufferSize : got;
    return true;
}

void SeqClear() { std::memset(&SeqState, 0, sizeof SeqState); }

void SeqStart() {
    SeqActive = 1;
    SeqClear();
    if (!SeqBuffer || SeqFileSize < SeqTrackOffset) {
        // No sequence loaded: nothing to play.
        SeqActive = 0;
        return;
    }
    SeqState.division = std::uint32_t(SeqBuffer[12]) | std::uint32_t(SeqBuffer[13]) << 8;
    SeqState.startTime = SeqState.lastStepTime = SeqNowMs();
    SeqState.tempo = 120.0f;
    SeqState.trackStart = SeqState.readPos = SeqBuffer + SeqTrackOffset;
    if (SoundCueManagerInstance) SoundCueManagerInstance->sequenceActive = 1;
}

void SeqStopAllPlayers() {
    SoundCueManager* m = SoundCueManagerInstance;
    if (!m || !m->sequenceActive) return;
    // Goes over the manager's players from index 0, not just those of the sequence's channels,
    // dropping changes that were waiting.
    for (int i = 0; i < SoundCuePlayerCount; ++i) {
        m->commands[i].changeFlags = 0;
        SoundCueStopNow(i);
    }
    m->sequenceActive = 0;
}

void SeqStep() {
    EventSeqState& s = SeqState;
    if (!SeqActive || !s.readPos || !SeqBuffer) return;
    const std::uint8_t* const end = SeqBuffer + SeqFileSize;
    const std::int64_t now = SeqNowMs();
    // The tick rate is the product of this factor and the division read in SeqStart, so changing
    // one alone changes the playing speed.
    const double dt = double(now - s.lastStepTime) * 8.13;
    s.lastAdvance = SeqAdvance(dt);
    s.tickBefore = s.tick;
    s.tick += s.lastAdvance;

    const std::uint8_t* p = s.readPos;
    int jumps = 0;
    for (;;) {
        const std::uint8_t* q = p;
        std::uint32_t delta = 0;
        if (!SeqReadVarLen(q, end, delta)) {
            p = nullptr;
            break;
        }
        const float eventTime = s.lastEventTime + float(delta);
        if (s.tick < eventTime) break; // p stays on the delta
        s.prevEventTime = s.lastEventTime;
        s.lastEventTime = eventTime;
        if (q >= end) {
            p = nullptr;
            break;
        }
        std::uint8_t status = s.runningStatus;
        // A byte below 0x80 is already data: the event reuses the last status (running status),
        // and q stays on it.
        if (*q & 0x80) status = *q++;
        s.runningStatus = status;
        const int channel = status & 0x0F;
        bool jumped = false;
        bool ended = false;
        // Data bytes of a channel message; short of them the file is cut off.
        auto need = [&](std::size_t n) {
            if (std::size_t(end - q) < n) {
                ended = true;
                return false;
            }
            return true;
        };
        switch (status & 0xF0) {
        case 0x80:
            if (need(2)) {
                SeqNoteOff(channel);
                q += 2;
            }
            break;
        case 0x90:
            if (need(2)) {
                // Velocity 0 is a note-off; 0x77 neither starts nor stops the cue.
                const std::uint8_t velocity = q[1];
                q += 2;
                if (velocity == 0) SeqNoteOff(channel);
                else if (velocity != 0x77) {
                    if (CueCommand* c = SeqCommand(channel)) {
                        c->changeFlags |= CueChangeStart;
                        c->velocity = velocity;
                    }
                }
            }
            break;
        case 0xA0:
            if (need(2)) q += 2;
            break;
        case 0xD0:
            if (need(1)) q += 1;
            break;
        case 0xC0:
            if (need(1)) {
                if (CueCommand* c = SeqCommand(channel)) {
                    c->cue = std::int8_t(q[0]);
                    c->changeFlags |= CueChangeCue;
                }
                q += 1;
            }
            break;
        case 0xE0:
            if (need(2)) {
                const int low = q[0], high = q[1];
                q += 2;
                if (CueCommand* c = SeqCommand(channel)) {
                    // Centre (64, 0) gives 0, (0, 0) gives -200 and (127, 0) gives 196.875,
                    // written as high and low byte.
                    c->pitch = float(double((high - 64) * 256 + low) / 16384.0 * 200.0);
                    c->changeFlags |= CueChangePitch;
                }
            }
            break;
        case 0xB0: {
            if (!need(2)) break;
            const int n = q[0], v = q[1];
            q += 2;
            CueCommand* c = SeqCommand(channel);
            if (n == 7 && c) {
                c->volume = float(v) / 128.0f;
                c->changeFlags |= CueChangeVolume;
            } else if (n == 10 && c) {
                // Value 64 gives 30 degrees, 127 about 83, and 0 none.
                c->panAngle = float(std::asin(double(v) / 128.0) * 180.0 / M_PI);
                c->changeFlags |= CueChangePan;
            } else if (n == 32 && c) {
                c->cueSheet = std::int8_t(v);
                c->changeFlags |= CueChangeSheet;
            } else if (n == 64) {
                if (v >= 64) SeqHoldMask = std::uint16_t(SeqHoldMask | (1u << channel));
                else SeqHoldMask = std::uint16_t(SeqHoldMask & ~(1u << channel));
            } else if (n == 31) {
                // The first controller 31 opens the loop at the event after it and saves the
                // clock; a later one decides whether to jump back.
                if (!s.loopStart) {
                    s.loopStart = q;
                    s.loopCount = v;
                    s.loopEventTime = s.lastEventTime;
                    s.loopTick = s.tickBefore;
                    s.loopTempo = s.tempo;
                } else {
                    bool back = false;
                    // Count 0 loops without end. Count 3 plays the section three times: 3 to 2 and
                    // 2 to 1 jump back, 1 to 0 goes on.
                    if (s.loopCount == 0) back = true;
                    else if (s.loopCount > 0) back = --s.loopCount > 0;
                    // Going on drops the running status, so the next event must bring its own
                    // status byte or the default case ends the sequence.
                    if (back) jumped = true;
                    else s.runningStatus = 0;
                }
            }
            break;
        }
        case 0xF0:
            if (status == 0xFF) {
                s.runningStatus = 0xFF;
                if (!need(1)) break;
                const std::uint8_t type = *q++;
                if (type == 0x2F) {
                    ended = true;
                    break;
                }
                if (type == 0x51) {
                    // Length byte 3, then microseconds per quarter note.
                    if (!need(4)) break;
                    const std::uint32_t us = std::uint32_t(q[1]) << 16 | std::uint32_t(q[2]) << 8 | q[3];
                    // 500000 microseconds give tempo 120; a zero cannot be divided by and leaves
                    // the tempo as it was.
                    if (us) s.tempo = float(60000000.0 / double(us));
                    q += 4;
                    break;
                }
            }
            {
                // Other meta events and system-exclusive data: skipped by their length.
                std::uint32_t length = 0;
                if (!SeqReadVarLen(q, end, length) || length > std::size_t(end - q)) {
                    ended = true;
                    break;
                }
                q += length;
            }
            break;
        default:
            // A data byte with no status before it: nothing to make of it.
            ended = true;
            break;
        }
        if (ended) {
            p = nullptr;
            break;
        }
        if (jumped) {
            // The clock returns to its saved values and this frame's advance is added again at the
            // loop's tempo, so the section starts over without waiting a frame.
            s.tick = s.loopTick;
            s.lastEventTime = s.loopEventTime;
            s.tempo = s.loopTempo;
            p = s.loopStart;
            s.lastAdvance = SeqAdvance(dt);
            s.tickBefore = s.tick;
            s.tick += s.lastAdvance;
            if (++jumps >= SeqMaxJumpsPerStep) break;
            continue;
        }
        p = q;
        // An event met exactly on its tick ends the pass; others at the same time follow in the
        // next frame.
        if (!(s.tick > s.lastEventTime)) break;
    }
    s.readPos = p;
    s.lastStepTime = now;
    if (!s.readPos) {
        SeqActive = 0;
        SeqClear();
    }
}
