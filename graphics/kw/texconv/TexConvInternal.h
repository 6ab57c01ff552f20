#pragma once
// Helpers shared by the texture converter files (not for other subsystems).
#include <cstddef>
#include <cstdint>

#include "graphics/kw/texconv/TexConv.h"

namespace texconv_detail {

inline bool IsPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

inline bool SideOk(std::uint32_t v) { return v >= 1 && v <= kTexConvMaxSide; }

// The locked level holds at least `width` x `height` texels (or blocks) whose
// rows take `rowBytes` bytes.
inline bool LockFits(const TexConvLock& lock, std::uint32_t width, std::uint32_t height,
                     std::uint64_t rowBytes) {
    return lock.data != nullptr && lock.width >= width && lock.height >= height &&
           lock.pitch >= rowBytes;
}

inline std::uint16_t ReadLe16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
inline std::uint16_t ReadBe16(const std::uint8_t* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}
inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint32_t ReadBe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}
inline void WriteLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// One line on the engine log for refused texture data.
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace texconv_detail
