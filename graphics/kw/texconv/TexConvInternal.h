#pragma once
// Helpers shared by the texture converter files (not for other subsystems).
#include <cstddef>
#include <cstdint>

#include "graphics/kw/texconv/TexConv.h"
#include "platform/runix/base/ByteOrder.h"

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

// One line on the engine log for refused texture data.
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace texconv_detail
