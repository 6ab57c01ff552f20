#pragma once
// A growable byte buffer: data is written at its end and read from a cursor.
#include <cstddef>
#include <cstdint>

namespace Runix::Base {

class MemoryBuffer {
public:
    MemoryBuffer() = default;
    ~MemoryBuffer();
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;
    MemoryBuffer(MemoryBuffer&& other) noexcept;
    MemoryBuffer& operator=(MemoryBuffer&& other) noexcept;

    // Makes room for n more bytes at End(). An empty buffer gets at least 512
    // bytes; a used one grows to 1.5 x (used + n), which moves the read
    // cursor back to the beginning. False (buffer unchanged) when memory runs out.
    bool Reserve(std::size_t n);
    // Copies size bytes from the cursor on. When fewer are left, copies those,
    // moves the cursor to the end, stores the count in size and returns false.
    // A size of 0 fails.
    bool Read(void* destination, std::size_t& size);
    // Takes n bytes written at End() into the data. False (nothing changes)
    // when that would pass the reserved room.
    bool Advance(std::size_t n);

    std::uint8_t* Begin() const { return begin_; }
    std::uint8_t* End() const { return end_; }
    std::uint8_t* Cursor() const { return cursor_; }
    std::size_t Size() const { return static_cast<std::size_t>(end_ - begin_); }
    std::size_t Capacity() const { return capacity_; }
    // Frees the block and empties the buffer.
    void Clear();

private:
    std::uint8_t* begin_ = nullptr;
    std::uint8_t* cursor_ = nullptr;
    std::uint8_t* end_ = nullptr;
    std::size_t capacity_ = 0;
};

} // namespace Runix::Base
