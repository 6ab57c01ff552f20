#pragma once
// Random-access byte sources the stream decoders read from: a file, a slice of a
// file (an archive entry) or a block of memory the caller keeps alive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Runix::Sound {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to n bytes from offset; returns the count copied (0 at the end or on error).
    virtual std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t n) = 0;
};

// Null when the file cannot be opened. `offset`/`size` restrict the source to a slice
// (size 0 = to the end of the file); a slice reaching past the end is cut at the end.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, uint64_t offset = 0,
                                           uint64_t size = 0);
// Does not copy: the memory must outlive the source.
std::unique_ptr<ByteSource> OpenMemorySource(const void* data, std::size_t size);

// Reads the first min(limit, file size) bytes of a file; false when it cannot be opened.
bool ReadFileHead(const std::string& path, std::size_t limit, std::string& out);

} // namespace Runix::Sound
