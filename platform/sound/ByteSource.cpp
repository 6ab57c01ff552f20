#include "platform/sound/ByteSource.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Runix::Sound {

namespace {

// STAND-IN file access: plain stdio on the path as given. The callers hand us paths
// already resolved by the engine path resolver; once Runix::Base::FileStream is on
// this branch this class should open through it instead.
class ByteSourceFile final : public ByteSource {
public:
    ByteSourceFile(std::FILE* file, uint64_t offset, uint64_t size)
        : file_(file), offset_(offset), size_(size) {}
    ~ByteSourceFile() override { std::fclose(file_); }
    uint64_t Size() const override { return size_; }
    std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t n) override {
        if (offset >= size_) return 0;
        if (n > size_ - offset) n = std::size_t(size_ - offset);
        std::lock_guard<std::mutex> lock(mutex_);
        if (fseeko(file_, off_t(offset_ + offset), SEEK_SET) != 0) return 0;
        return std::fread(buffer, 1, n, file_);
    }
private:
    std::FILE* file_;
    uint64_t offset_;
    uint64_t size_;
    std::mutex mutex_;
};

class ByteSourceMemory final : public ByteSource {
public:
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    if (fseeko(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return nullptr;
    }
    const off_t end = ftello(file);
    const uint64_t fileSize = end > 0 ? uint64_t(end) : 0;
    if (offset > fileSize) offset = fileSize;
    uint64_t avail = fileSize - offset;
    if (size == 0 || size > avail) size = avail;
    return std::make_unique<ByteSourceFile>(file, offset, size);
}

std::unique_ptr<ByteSource> OpenMemorySource(const void* data, std::size_t size) {
    return std::make_unique<ByteSourceMemory>(data, size);
}

bool ReadFileHead(const std::string& path, std::size_t limit, std::string& out) {
    auto src = OpenFileSource(path);
    if (!src) return false;
    const std::size_t n = std::size_t(std::min<uint64_t>(limit, src->Size()));
    out.assign(n, '\0');
    out.resize(src->ReadAt(0, out.data(), n));
    return true;
}

} // namespace Runix::Sound
