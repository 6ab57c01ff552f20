#include "src/file_ctl/Prs.h"

#include "src/misc/Diagnostic.h"

#include <algorithm>
#include <cstring>

namespace {

// Bit reader over the packed bytes: control bytes are fetched from the current
// read position at the moment their first bit is needed.
struct PrsReader {
    const std::uint8_t* in;
    std::size_t inSize;
    std::size_t pos = 0;
    unsigned control = 0;
    int bitsLeft = 0;

    bool bit(unsigned& out) {
        if (bitsLeft == 0) {
            if (pos >= inSize) return false;
            control = in[pos++];
            bitsLeft = 8;
        }
        out = control & 1u;
        control >>= 1;
        --bitsLeft;
        return true;
    }
    bool byte(unsigned& out) {
        if (pos >= inSize) return false;
        out = in[pos++];
        return true;
    }
};

// Copies a match already checked against both ends of the output, writing
// nothing past it. A source at least a length behind does not overlap it:
// one block copy. A shorter distance repeats the last bytes, which a forward
// copy in steps of the distance keeps right.
inline void PrsCopyMatch(std::uint8_t* d, std::size_t distance, std::size_t length) {
    const std::uint8_t* s = d - distance;
    if (distance >= length) {
        std::memcpy(d, s, length);
        return;
    }
    if (distance == 1) {
        std::memset(d, *s, length);
        return;
    }
    if (distance >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) std::memcpy(d + i, s + i, 8);
        for (; i < length; ++i) d[i] = s[i];
        return;
    }
    for (std::size_t i = 0; i < length; ++i) d[i] = s[i];
}

// The fast loop may write up to this many bytes past the end of a command's
// bytes: its copies move whole 16-byte blocks. The next command writes over
// them; whatever is left past the last command is put back (see below).
constexpr std::size_t kPrsOverwrite = 16;
// The most one step of the fast loop writes from the output position: a run
// of up to 7 literals, the longest match after it and its over-write.
constexpr std::size_t kPrsCommandSpan = 7 + 256 + kPrsOverwrite;
// The most bytes of input one step of the fast loop reads from its read
// position: a control byte, a run of up to 7 literals, and a match's next
// control byte and three bytes of its own.
constexpr std::size_t kPrsCommandInput = 12;
// The output the fast loop covers between two saves of what the buffer held.
constexpr std::size_t kPrsStretch = 8192;

inline void PrsCopy8(std::uint8_t* d, const std::uint8_t* s) { std::memcpy(d, s, 8); }
inline void PrsCopy16(std::uint8_t* d, const std::uint8_t* s) { std::memcpy(d, s, 16); }

// A match whose source lies less than 16 bytes behind: a 16-byte block
// would read bytes not written yet. The copy may still write up to 15 bytes
// past the match.
[[gnu::noinline]] void PrsCopyMatchNear(std::uint8_t* d, std::size_t distance, std::size_t length) {
    const std::uint8_t* s = d - distance;
    if (distance >= 8) {
        for (std::size_t i = 0; i < length; i += 8) PrsCopy8(d + i, s + i);
    } else if (distance == 1) {
        std::memset(d, *s, length);
    } else {
        for (std::size_t i = 0; i < length; ++i) d[i] = s[i];
    }
}

// Expands commands while the input and the output have room for the largest
// one, without a check of each bit and byte and with copies in whole blocks
// that may run past a command's end. The caller's bytes past the expanded
// data must stay as they were, so each stretch of output first saves what the
// buffer holds there, and the bytes past the last command are put back before
// the loop leaves. Returns true when the stream ended (or was refused) here;
// false leaves the last few commands to the checked loop, with the reader and
// `out` where the fast loop stopped.
bool PrsExpandFast(PrsReader& r, std::uint8_t* destination, std::size_t cap, std::size_t& outRef,
                   PrsResult& result) {
    if (r.inSize < kPrsCommandInput) return false;
    // Kept in locals: the compiler cannot tell the caller's variables from
    // the bytes written through `destination`.
    std::size_t out = outRef;
    const std::uint8_t* const in = r.in;
    const std::size_t inLast = r.inSize - kPrsCommandInput; // the last read position with room
    std::size_t pos = r.pos;
    unsigned control = r.control;
    int bitsLeft = r.bitsLeft;
    std::uint8_t saved[kPrsStretch + kPrsCommandSpan];
    bool finished = false;
    while (!finished && pos <= inLast && cap - out > kPrsCommandSpan) {
        const std::size_t stretchStart = out;
        const std::size_t window = std::min(cap - out, kPrsStretch + kPrsCommandSpan);
        std::memcpy(saved, destination + out, window);
        // A command starting at or before `last` writes inside the window.
        const std::size_t last = out + window - kPrsCommandSpan;
        while (pos <= inLast && out <= last) {
            if (bitsLeft == 0) {
                control = in[pos++];
                bitsLeft = 8;
            }
            // The run of literal bits at the bottom of the control byte: that
            // many bytes copied straight across (at most 8, in one block).
            const int run = __builtin_ctz(~control | (1u << bitsLeft));
            if (run > 0) [[unlikely]] {
                PrsCopy8(destination + out, in + pos);
                pos += static_cast<std::size_t>(run);
                out += static_cast<std::size_t>(run);
                control >>= run;
                bitsLeft -= run;
                // A run that stops inside the control byte stops at a match.
                if (bitsLeft == 0) continue;
            }
            // The match's 0 bit, then its form bit.
            control >>= 1;
            if (--bitsLeft == 0) {
                control = in[pos++];
                bitsLeft = 8;
            }
            const unsigned longForm = control & 1u;
            control >>= 1;
            --bitsLeft;
            std::size_t distance = 0;
            std::size_t length = 0;
            if (longForm) [[likely]] {
                const unsigned word = in[pos] | (in[pos + 1] << 8);
                if (word == 0) [[unlikely]] {
                    r.pos = pos + 2;
                    result = {PrsStatus::Ok, out};
                    finished = true;
                    break;
                }
                distance = 8192 - (word >> 3);
                // Length 3..9 in the word, else in a byte of its own.
                // Picked with a mask: which form comes next is as good as random.
                const std::size_t inWord = (word & 7) + 2;
                const std::size_t inByte = in[pos + 2] + 1u;
                const std::size_t ownByte = (word & 7) == 0;
                length = inWord ^ ((inWord ^ inByte) & (0 - ownByte));
                pos += 2 + ownByte;
            } else {
                // Two length bits, high one first.
                unsigned bits = 0;
                if (bitsLeft >= 2) [[likely]] {
                    bits = (control & 1u) * 2 + ((control >> 1) & 1u);
                    control >>= 2;
                    bitsLeft -= 2;
                } else {
                    for (int i = 0; i < 2; ++i) {
                        if (bitsLeft == 0) {
                            control = in[pos++];
                            bitsLeft = 8;
                        }
                        bits = bits * 2 + (control & 1u);
                        control >>= 1;
                        --bitsLeft;
                    }
                }
                length = 2 + bits;
                distance = 256 - in[pos++];
            }
            if (distance > out) [[unlikely]] {
                result = {PrsStatus::BadDistance, out};
                finished = true;
                break;
            }
            std::uint8_t* d = destination + out;
            if (distance >= 16) [[likely]] {
                PrsCopy16(d, d - distance);
                for (std::size_t i = 16; i < length; i += 16) PrsCopy16(d + i, d + i - distance);
            } else {
                PrsCopyMatchNear(d, distance, length);
            }
            out += length;
        }
        // Put back what the block copies wrote past the expanded data.
        std::memcpy(destination + out, saved + (out - stretchStart), kPrsOverwrite);
    }
    r.pos = pos;
    r.control = control;
    r.bitsLeft = bitsLeft;
    outRef = out;
    return finished;
}

} // namespace

PrsResult PrsExpand(const std::uint8_t* source, std::size_t sourceSize,
                    std::uint8_t* destination, std::size_t destinationCapacity) {
    PrsReader r{source, source ? sourceSize : 0};
    std::size_t out = 0;
    const std::size_t cap = destination ? destinationCapacity : 0;
    // The fast loop runs while the input and the output have room for the
    // largest command; the last few run through the checked loop below,
    // which reports where the data end.
    PrsResult fast{PrsStatus::Ok, 0};
    if (PrsExpandFast(r, destination, cap, out, fast)) return fast;
    for (;;) {
        unsigned flag = 0;
        if (!r.bit(flag)) return {PrsStatus::InputOverrun, out};
        if (flag) {
            unsigned value = 0;
            if (!r.byte(value)) return {PrsStatus::InputOverrun, out};
            if (out >= cap) return {PrsStatus::OutputOverrun, out};
            destination[out++] = static_cast<std::uint8_t>(value);
            continue;
        }
        unsigned longForm = 0;
        if (!r.bit(longForm)) return {PrsStatus::InputOverrun, out};
        std::size_t distance = 0;
        std::size_t length = 0;
        if (!longForm) {
            unsigned b1 = 0, b0 = 0, offset = 0;
            if (!r.bit(b1) || !r.bit(b0) || !r.byte(offset)) return {PrsStatus::InputOverrun, out};
            length = 2 + (2 * b1 + b0);
            distance = 256 - offset;
        } else {
            unsigned lo = 0, hi = 0;
            if (!r.byte(lo) || !r.byte(hi)) return {PrsStatus::InputOverrun, out};
            if (lo == 0 && hi == 0) return {PrsStatus::Ok, out};
            const unsigned word = hi * 256 + lo;
            distance = 8192 - (word >> 3);
            if (lo & 7) {
                length = (lo & 7) + 2;
            } else {
                unsigned extra = 0;
                if (!r.byte(extra)) return {PrsStatus::InputOverrun, out};
                length = extra + 1;
            }
        }
        if (distance > out) return {PrsStatus::BadDistance, out};
        if (length > cap - out) return {PrsStatus::OutputOverrun, out};
        PrsCopyMatch(destination + out, distance, length);
        out += length;
    }
}

const char* PrsStatusText(PrsStatus status) {
    switch (status) {
    case PrsStatus::Ok: return "ok";
    case PrsStatus::InputOverrun: return "packed data ends before the end mark";
    case PrsStatus::OutputOverrun: return "expanded data larger than its buffer";
    case PrsStatus::BadDistance: return "copy from before the start of the data";
    }
    return "unknown";
}

std::ptrdiff_t PrsDecode(const std::uint8_t* source, std::size_t sourceSize,
                         std::uint8_t* destination, std::size_t destinationCapacity,
                         const char* what) {
    const PrsResult r = PrsExpand(source, sourceSize, destination, destinationCapacity);
    if (r.status != PrsStatus::Ok) {
        RuntimeDiagnostic("PRS data %s refused: %s (after %zu bytes, room %zu)",
                          what ? what : "(buffer)", PrsStatusText(r.status), r.size,
                          destinationCapacity);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(r.size);
}
