#include "src/file_ctl/Prs.h"

#include "src/misc/Diagnostic.h"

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

} // namespace

PrsResult PrsExpand(const std::uint8_t* source, std::size_t sourceSize,
                    std::uint8_t* destination, std::size_t destinationCapacity) {
    PrsReader r{source, source ? sourceSize : 0};
    std::size_t out = 0;
    const std::size_t cap = destination ? destinationCapacity : 0;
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
        // Byte by byte upward: a distance shorter than the length repeats the last bytes.
        std::uint8_t* d = destination + out;
        const std::uint8_t* s = d - distance;
        for (std::size_t i = 0; i < length; ++i) d[i] = s[i];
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
