/*
 * Manages one heap block that holds bytes already read, bytes still unread and spare room, in that
 * order. A writer reserves room, writes at the end pointer and then advances it, while a reader
 * moves the cursor towards that end. The size stays within the capacity, so subtracting one from
 * the other cannot wrap.
 */
#include "platform/runix/base/MemoryBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace Runix::Base {

MemoryBuffer::~MemoryBuffer() { Clear(); }

// The source is left with null pointers, so its destructor frees nothing.
MemoryBuffer::MemoryBuffer(MemoryBuffer&& other) noexcept
    : begin_(std::exchange(other.begin_, nullptr)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)) {}

MemoryBuffer& MemoryBuffer::operator=(MemoryBuffer&& other) noexcept {
    // Without this test, assigning a buffer to itself would free its own data.
    if (this != &other) {
        Clear();
        begin_ = std::exchange(other.begin_, nullptr);
        cursor_ = std::exchange(other.cursor_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

bool MemoryBuffer::Reserve(std::size_t n) {
    const std::size_t used = Size();
    if (n <= capacity_ - used) return true;
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    if (used == 0) {
        const std::size_t size = n < 512 ? 512 : n;
        auto* block = static_cast<std::uint8_t*>(std::malloc(size));
        if (block == nullptr) return false;
        std::free(begin_);
        begin_ = cursor_ = end_ = block;
        capacity_ = size;
        return true;
    }
    // Limiting the sum to a third of the maximum keeps the multiplication by 3 below from
    // wrapping.
    if (n > kMax - used || (used + n) > kMax / 3) return false;
    // With 600 bytes used of 1000, reserving 500 more gives 1100 * 3 / 2 = 1650.
    const std::size_t newCapacity = (used + n) * 3 / 2;
    auto* block = static_cast<std::uint8_t*>(std::realloc(begin_, newCapacity));
    if (block == nullptr) return false;
    begin_ = cursor_ = block;
    end_ = begin_ + used;
    capacity_ = newCapacity;
    return true;
}

bool MemoryBuffer::Read(void* destination, std::size_t& size) {
    if (size == 0) return false;
    const std::size_t left = static_cast<std::size_t>(end_ - cursor_);
    if (size <= left) {
        std::memcpy(destination, cursor_, size);
        cursor_ += size;
        return true;
    }
    if (left > 0) std::memcpy(destination, cursor_, left);
    cursor_ = end_;
    size = left;
    return false;
}

bool MemoryBuffer::Advance(std::size_t n) {
    if (n > capacity_ - Size()) return false;
    end_ += n;
    return true;
}

void MemoryBuffer::Clear() {
    std::free(begin_);
    begin_ = cursor_ = end_ = nullptr;
    capacity_ = 0;
}

} // namespace Runix::Base
