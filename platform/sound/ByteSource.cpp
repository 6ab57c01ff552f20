/*
 * Gives the decoders one way to read bytes at any offset, whether they come from a file, a slice
 * of one or memory. Offsets are relative to the slice, and requests are cut at its end, so a short
 * count is normal there. The file source holds its stream for its whole life and locks around each
 * read; the memory source keeps just a pointer and needs no lock.
 */
#include "platform/sound/ByteSource.h"

#include "platform/runix/base/FileStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Runix::Sound {

namespace {

// A file (or a slice of one) read through the engine's file stream, which opens
// through the path resolver. Reads may come from the decode thread while the main
// thread asks for the size, so the stream is guarded.
class ByteSourceFile final : public ByteSource {
public:
    // Takes over the stream and expects a slice already cut to the file's length, as
    // OpenFileSource does.
    ByteSourceFile(std::unique_ptr<Runix::Base::FileStream> file, uint64_t offset, uint64_t size)
        : file_(std::move(file)), offset_(offset), size_(size) {}
    uint64_t Size() const override { return size_; }
    std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t n) override {
        if (offset >= size_) return 0;
        // Subtracting is safe from wrapping because offset is below size_ here; offset + n could
        // overflow.
        if (n > size_ - offset) n = std::size_t(size_ - offset);
        // Seek and Read share one file position, so both must happen under the same lock or
        // another thread could move it between them.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!file_->Seek(int64_t(offset_ + offset), SEEK_SET)) return 0;
        std::size_t done = 0;
        if (!file_->Read(buffer, n, &done)) return 0;
        return done;
    }
private:
    std::unique_ptr<Runix::Base::FileStream> file_;
    uint64_t offset_;
    uint64_t size_;
    std::mutex mutex_;
};

class ByteSourceMemory final : public ByteSource {
public:
    // Null data counts as size 0, so ReadAt returns before it touches the pointer.
    ByteSourceMemory(const void* data, std::size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
    uint64_t Size() const override { return size_; }
    std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t n) override {
        if (offset >= size_) return 0;
        if (n > size_ - offset) n = std::size_t(size_ - offset);
        std::memcpy(buffer, data_ + offset, n);
        return n;
    }
private:
    const uint8_t* data_;
    std::size_t size_;
};

} // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, uint64_t offset, uint64_t size) {
    auto file = std::make_unique<Runix::Base::FileStream>();
    if (!file->Open(path, Runix::Base::FileStream::kModeRead)) return nullptr;
    const int64_t length = file->GetSize();
    const uint64_t fileSize = length > 0 ? uint64_t(length) : 0;
    // An offset past the end gives an empty source instead of a failure. In a 100-byte file,
    // offset 80 with size 50 gives 20 bytes.
    if (offset > fileSize) offset = fileSize;
    const uint64_t avail = fileSize - offset;
    if (size == 0 || size > avail) size = avail;
    return std::make_unique<ByteSourceFile>(std::move(file), offset, size);
}

std::unique_ptr<ByteSource> OpenMemorySource(const void* data, std::size_t size) {
    return std::make_unique<ByteSourceMemory>(data, size);
}

bool ReadFileHead(const std::string& path, std::size_t limit, std::string& out) {
    auto src = OpenFileSource(path);
    if (!src) return false;
    const std::size_t n = std::size_t(std::min<uint64_t>(limit, src->Size()));
    out.assign(n, '\0');
    // Shrinks the string to what was really read; a failed read gives an empty string but still
    // returns true.
    out.resize(src->ReadAt(0, out.data(), n));
    return true;
}

} // namespace Runix::Sound
