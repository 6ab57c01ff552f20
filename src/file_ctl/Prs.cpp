#include "src/file_ctl/Prs.h"

#include "src/misc/Diagnostic.h"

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
    // Unchecked forms for the caller that has checked the room once for a
    // whole command: one command reads at most one control byte and three
    // bytes of its own.
    unsigned bitFast() {
        if (bitsLeft == 0) {
            control = in[pos++];
            bitsLeft = 8;
        }
        const unsigned out = control & 1u;
        control >>= 1;
        --bitsLeft;
        return out;
    }
    unsigned byteFast() { return in[pos++]; }
};

// The most bytes of input one step of the fast loop reads (a run of up to 8
// literals, or a control byte and three bytes of a command), and the most it writes.
constexpr std::size_t kPrsCommandInput = 9;
constexpr std::size_t kPrsCommandOutput = 256;

// Copies a match already checked against both ends of the output. A source
// at least a length behind does not overlap it: one block copy. A shorter
// distance repeats the last bytes, which a forward copy in steps of the
// distance keeps right.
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

// The fast loop's copy. A source at least 8 bytes behind is copied in fixed
// steps the compiler inlines, the usual case, with no call: 8-byte steps and
// a last 8 bytes ending at the match's end (each step reads only bytes already
// written), or two overlapping halves of a short match. Nothing past the
// match is written, so the caller's buffer after the data stays as it was.
inline void PrsCopyMatchFast(std::uint8_t* d, std::size_t distance, std::size_t length) {
    const std::uint8_t* s = d - distance;
    if (distance < 8 || length < 2) {
        PrsCopyMatch(d, distance, length);
    } else if (length >= 8) {
        for (std::size_t i = 0; i + 8 < length; i += 8) std::memcpy(d + i, s + i, 8);
        std::memcpy(d + length - 8, s + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + length - 4, s + length - 4, 4);
    } else {
        std::memcpy(d, s, 2);
        std::memcpy(d + length - 2, s + length - 2, 2);
    }
}

} // namespace

PrsResult PrsExpand(const std::uint8_t* source, std::size_t sourceSize,
                    std::uint8_t* destination, std::size_t destinationCapacity) {
    PrsReader r{source, source ? sourceSize : 0};
    std::size_t out = 0;
    const std::size_t cap = destination ? destinationCapacity : 0;
    // While the input and the output have room for the largest command, the
    // commands run without a check of each bit and byte; the last few run
    // through the checked loop below, which reports where the data end.
    while (r.inSize - r.pos >= kPrsCommandInput && cap - out >= kPrsCommandOutput) {
        if (r.bitsLeft == 0) {
            r.control = r.in[r.pos++];
            r.bitsLeft = 8;
        }
        // The run of literal bits at the bottom of the control byte: that
        // many bytes copied straight across.
        int run = __builtin_ctz(~r.control | (1u << r.bitsLeft));
        if (run > 0) {
            const std::uint8_t* from = r.in + r.pos;
            std::uint8_t* to = destination + out;
            for (int i = 0; i < run; ++i) to[i] = from[i];
            r.pos += static_cast<std::size_t>(run);
            out += static_cast<std::size_t>(run);
            r.control >>= run;
            r.bitsLeft -= run;
            continue;
        }
        r.bitFast();  // the match's 0 bit
        std::size_t distance = 0;
        std::size_t length = 0;
        if (!r.bitFast()) {
            const unsigned b1 = r.bitFast();
            const unsigned b0 = r.bitFast();
            length = 2 + (2 * b1 + b0);
            distance = 256 - r.byteFast();
        } else {
            const unsigned lo = r.byteFast();
            const unsigned hi = r.byteFast();
            if (lo == 0 && hi == 0) return {PrsStatus::Ok, out};
            distance = 8192 - ((hi * 256 + lo) >> 3);
            length = (lo & 7) ? (lo & 7) + 2 : r.byteFast() + 1;
        }
        if (distance > out) return {PrsStatus::BadDistance, out};
        PrsCopyMatchFast(destination + out, distance, length);
        out += length;
    }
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
