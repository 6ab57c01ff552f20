#pragma once
// Numbers out of outside data in a fixed byte order. Every decoder of files,
// archives and console data reads through these, never by casting a buffer.
//
//   ReadBe16/32, ReadLe16/32, ReadBeFloat, ReadLeFloat, WriteLe16/32
//       at a pointer whose bytes the caller has already checked;
//   ByteCursor
//       a bounded cursor over a buffer: every read checks what is left. A read
//       that does not fit returns false, gives 0, keeps the position and marks
//       the cursor failed (Ok() stays false), so a decoder may read a run of
//       fields and test once at the end.
//   ConsoleAddressOffset
//       the console-address rule of console memory images.
#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint16_t ReadBe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint16_t ReadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t ReadBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
inline float FloatFromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline float ReadBeFloat(const std::uint8_t* p) { return FloatFromBits(ReadBe32(p)); }
inline float ReadLeFloat(const std::uint8_t* p) { return FloatFromBits(ReadLe32(p)); }
inline void WriteLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Console memory images store absolute console addresses: a stored address A
// names byte A - base of the buffer the image was loaded at, and 0 is null.
// An address must land inside the buffer on a multiple of `align` (a power of
// two); anything else is refused, never followed.
enum class ConsoleAddress : std::uint8_t { Null, Inside, Outside, Unaligned };
inline ConsoleAddress ConsoleAddressOffset(std::uint32_t address, std::uint32_t base, std::size_t size,
                                           std::uint32_t align, std::uint32_t* offset) {
    *offset = 0;
    if (address == 0) return ConsoleAddress::Null;
    const std::uint32_t at = address - base;  // modulo 2^32, as the console computed it
    if (at >= size) return ConsoleAddress::Outside;
    if (align > 1 && (at & (align - 1)) != 0) return ConsoleAddress::Unaligned;
    *offset = at;
    return ConsoleAddress::Inside;
}

enum class ByteOrder : std::uint8_t { Big, Little };

class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size, ByteOrder order)
        : data_(data), size_(data ? size : 0), order_(order) {}

    void SetOrder(ByteOrder order) { order_ = order; }
    std::size_t Size() const { return size_; }
    std::size_t Position() const { return pos_; }
    std::size_t Left() const { return size_ - pos_; }
    // False once any read, skip or seek did not fit.
    bool Ok() const { return ok_; }
    // Whether `bytes` bytes at `offset` lie inside the buffer.
    bool Fits(std::size_t offset, std::size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }

    bool Seek(std::size_t position) {
        if (position > size_) return Fail();
        pos_ = position;
        return true;
    }
    bool Skip(std::size_t bytes) { return Take(bytes) != nullptr || bytes == 0; }
    // The next `bytes` bytes (null, and failed, when fewer are left).
    const std::uint8_t* Take(std::size_t bytes) {
        if (bytes > Left()) {
            Fail();
            return nullptr;
        }
        const std::uint8_t* at = data_ + pos_;
        pos_ += bytes;
        return at;
    }
    const std::uint8_t* Here() const { return data_ + pos_; }

    bool U8(std::uint8_t* out) {
        const std::uint8_t* p = Take(1);
        *out = p ? *p : 0;
        return p != nullptr;
    }
    bool U16(std::uint16_t* out) {
        const std::uint8_t* p = Take(2);
        *out = p ? (order_ == ByteOrder::Big ? ReadBe16(p) : ReadLe16(p)) : 0;
        return p != nullptr;
    }
    bool U32(std::uint32_t* out) {
        const std::uint8_t* p = Take(4);
        *out = p ? (order_ == ByteOrder::Big ? ReadBe32(p) : ReadLe32(p)) : 0;
        return p != nullptr;
    }
    bool I32(std::int32_t* out) {
        std::uint32_t bits = 0;
        const bool read = U32(&bits);
        *out = static_cast<std::int32_t>(bits);
        return read;
    }
    bool F32(float* out) {
        std::uint32_t bits = 0;
        const bool read = U32(&bits);
        *out = FloatFromBits(bits);
        return read;
    }

private:
    bool Fail() {
        ok_ = false;
        return false;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    ByteOrder order_;
    bool ok_ = true;
};
