/*
 * Packs bytes into a PRS stream, in which control bits are interleaved with the literal and copy
 * bytes they describe. The compressor walks the input greedily, looks up earlier matches through
 * hash chains, and passes each choice to the writer, which turns it into bits and bytes. The end
 * mark must come last, after which the finished buffer is returned.
 */
#include "tools/prs/PrsCompress.h"

#include <algorithm>

namespace prstool {

void PrsWriter::Bit(unsigned bit) {
    // A new control byte goes in at the current end of the stream at the moment
    // its first bit is written, exactly where the reader will fetch it.
    if (bitsUsed_ == 8) {
        // The count starts at 8, so a stream's first bit opens a control byte too. Data bytes land
        // behind it while its bits still fill from the lowest up, hence the saved index.
        controlAt_ = out_.size();
        out_.push_back(0);
        bitsUsed_ = 0;
    }
    if (bit) out_[controlAt_] |= static_cast<std::uint8_t>(1u << bitsUsed_);
    ++bitsUsed_;
}

void PrsWriter::Literal(std::uint8_t value) {
    Bit(1);
    out_.push_back(value);
}

void PrsWriter::ShortCopy(unsigned length, unsigned distance) {
    const unsigned code = length - 2;
    Bit(0);
    Bit(0);
    Bit((code >> 1) & 1);
    Bit(code & 1);
    out_.push_back(static_cast<std::uint8_t>(256 - distance));
}

void PrsWriter::LongCopy(unsigned length, unsigned distance, bool forceExtraByte) {
    Bit(0);
    Bit(1);
    const unsigned v = 8192 - distance;
    const bool inWord = !forceExtraByte && length >= 3 && length <= 9;
    // Length 5 at distance 300 gives 7892 << 3 | 3 = 0xF6A3, stored as A3 F6. Low bits of zero
    // announce the extra length byte.
    const unsigned word = (v << 3) | (inWord ? length - 2 : 0);
    out_.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(word >> 8));
    if (!inWord) out_.push_back(static_cast<std::uint8_t>(length - 1));
}

void PrsWriter::End() {
    Bit(0);
    Bit(1);
    out_.push_back(0);
    out_.push_back(0);
}

namespace {

constexpr std::size_t PrsWindow = 8191;    // 8192 with an extra length byte would encode as the end mark
constexpr std::size_t PrsMaxLength = 256;
constexpr std::size_t PrsHashBits = 15;
constexpr int PrsChainDepth = 48;

inline std::uint32_t PrsHash3(const std::uint8_t* p) {
    const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> (32 - PrsHashBits);
}

} // namespace

std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size) {
    PrsWriter w;
    std::vector<std::int64_t> head(std::size_t{1} << PrsHashBits, -1);
    std::vector<std::int64_t> prev(size, -1);
    auto insert = [&](std::size_t at) {
        if (at + 3 > size) return;
        const std::uint32_t h = PrsHash3(data + at);
        prev[at] = head[h];
        head[h] = static_cast<std::int64_t>(at);
    };

    std::size_t pos = 0;
    while (pos < size) {
        std::size_t bestLen = 0, bestDist = 0;
        const std::size_t maxLen = std::min(PrsMaxLength, size - pos);
        if (maxLen >= 3) {
            std::int64_t cand = head[PrsHash3(data + pos)];
            for (int depth = 0; cand >= 0 && depth < PrsChainDepth; ++depth) {
                const std::size_t dist = pos - static_cast<std::size_t>(cand);
                // Chains run from newest to oldest, so every later candidate is farther away
                // still.
                if (dist > PrsWindow) break;
                const std::uint8_t* a = data + cand;
                const std::uint8_t* b = data + pos;
                std::size_t len = 0;
                while (len < maxLen && a[len] == b[len]) ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = dist;
                    if (len == maxLen) break;
                }
                cand = prev[static_cast<std::size_t>(cand)];
            }
        }
        // Short matches near by: a two-byte copy is cheaper than two literals.
        if (bestLen < 2 && maxLen >= 2) {
            const std::size_t reach = std::min<std::size_t>(256, pos);
            for (std::size_t dist = 1; dist <= reach; ++dist) {
                if (data[pos - dist] == data[pos] && data[pos - dist + 1] == data[pos + 1]) {
                    bestLen = 2;
                    bestDist = dist;
                    break;
                }
            }
        }

        if (bestLen >= 2 && bestLen <= 5 && bestDist <= 256) {
            w.ShortCopy(static_cast<unsigned>(bestLen), static_cast<unsigned>(bestDist));
        } else if (bestLen >= 3) {
            // Three bytes cost 18 bits here against 27 as literals; two would cost 26 against 18,
            // so a far pair stays literal.
            w.LongCopy(static_cast<unsigned>(bestLen), static_cast<unsigned>(bestDist));
        } else {
            // A hash collision can leave a length of 0 or 2 here; setting 1 keeps the advance
            // equal to what was written.
            bestLen = 1;
            w.Literal(data[pos]);
        }
        // Positions inside a copy are indexed too, and only after the search, so no position finds
        // itself at distance 0.
        for (std::size_t i = 0; i < bestLen; ++i) insert(pos + i);
        pos += bestLen;
    }
    w.End();
    return w.bytes();
}

std::vector<std::uint8_t> CompressLiterals(const std::uint8_t* data, std::size_t size) {
    PrsWriter w;
    for (std::size_t i = 0; i < size; ++i) w.Literal(data[i]);
    w.End();
    return w.bytes();
}

} // namespace prstool
