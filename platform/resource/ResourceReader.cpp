/*
 * Reads files below `root` either into the caller's memory (ReadInto) or into a buffer the reader
 * owns (LoadWhole). Both drop the earlier buffer once the new file has opened; if it does not
 * open, `data` and `size` stay as they were.
 */
#include "platform/resource/ResourceReader.h"

#include <cstdlib>
#include <limits>

#include "platform/memory/DeferredFree.h"
#include "platform/runix/base/FileStream.h"
#include "platform/runix/base/Path.h"

ResourceReader::ResourceReader() : root(kResourceRoot) {}

ResourceReader::~ResourceReader() { DropData(); }

void ResourceReader::DropData() {
    if (data != nullptr) DeferredFree(data);
    // Cleared so that a later drop, such as the destructor's, cannot queue the same buffer twice.
    data = nullptr;
}

bool ResourceReader::ReadInto(void* destination, std::size_t capacity, const std::string& name,
                              std::uint64_t* fileLength) {
    Runix::Base::FileStream stream;
    if (!stream.Open(Runix::Base::NormalizePath(root + name), Runix::Base::FileStream::kModeRead))
        return false;
    const std::int64_t length = stream.GetSize();
    DropData();
    if (fileLength != nullptr) *fileLength = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (wanted > capacity) wanted = capacity;
    // `size` has 32 bits, so the count is held to what it can express.
    if (wanted > std::numeric_limits<std::uint32_t>::max()) wanted = std::numeric_limits<std::uint32_t>::max();
    // A null destination reads nothing but still reports the file's length.
    if (destination == nullptr) wanted = 0;
    std::size_t done = 0;
    stream.Read(destination, wanted, &done);
    stream.Close();
    size = static_cast<std::uint32_t>(done);
    return true;
}

bool ResourceReader::LoadWhole(const std::string& name) {
    Runix::Base::FileStream stream;
    if (!stream.Open(Runix::Base::NormalizePath(root + name), Runix::Base::FileStream::kModeRead))
        return false;
    const std::int64_t length = stream.GetSize();
    DropData();
    size = 0;
    if (length < 0 || static_cast<std::uint64_t>(length) > std::numeric_limits<std::uint32_t>::max())
        return false;
    const auto bytes = static_cast<std::size_t>(length);
    // malloc(0) may return null, which would look like a failed allocation; asking for 1 byte lets
    // an empty file succeed with a size of 0.
    data = static_cast<std::uint8_t*>(std::malloc(bytes > 0 ? bytes : 1));
    if (data == nullptr) return false;
    std::size_t done = 0;
    stream.Read(data, bytes, &done);
    stream.Close();
    if (done != bytes) {
        DropData();
        return false;
    }
    size = static_cast<std::uint32_t>(bytes);
    return true;
}
