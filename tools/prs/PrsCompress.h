#pragma once
// PRS compressor for the sample tree, test fixtures and benchmarks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace prstool {

// Packs `size` bytes into a PRS stream ending with the end mark.
std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size);

inline std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& data) {
    return Compress(data.data(), data.size());
}

// Packs the data with literals only (largest stream; handy to test the reader).
std::vector<std::uint8_t> CompressLiterals(const std::uint8_t* data, std::size_t size);

// Builds streams op by op, for tests that need a particular sequence of codes.
class PrsWriter {
public:
    void Literal(std::uint8_t value);
    // Short copy: length 2..5, distance 1..256.
    void ShortCopy(unsigned length, unsigned distance);
    // Long copy: distance 1..8191; length 3..9 in the word, else 1..256 in an extra byte.
    void LongCopy(unsigned length, unsigned distance, bool forceExtraByte = false);
    void End();
    const std::vector<std::uint8_t>& bytes() const { return out_; }
private:
    void Bit(unsigned bit);
    std::vector<std::uint8_t> out_;
    std::size_t controlAt_ = 0;
    int bitsUsed_ = 8;
};

} // namespace prstool
