/*
 * Reads a file through FileStream straight into the free end of a MemoryBuffer, chunk by chunk. A
 * load that stops early returns false but keeps the bytes read so far, so the result of Load, not
 * Data, tells whether the file is complete.
 */
#include "platform/runix/base/FileLoader.h"

#include <algorithm>

#include "platform/runix/base/FileStream.h"

namespace Runix::Base {

bool FileLoader::Load(const std::string& path) {
    if (path.empty()) return false;
    data_.reset();
    path_ = path;

    FileStream file;
    if (!file.Open(path, FileStream::kModeRead)) return false;
    const std::int64_t size = file.GetSize();
    if (size < 0) return false;
    const auto total = static_cast<std::uint64_t>(size);
    data_ = std::make_unique<MemoryBuffer>();
    if (!data_->Reserve(static_cast<std::size_t>(total))) return false;

    std::uint64_t done = 0;
    while (done < total) {
        if (progress_ && !progress_(path_, 1, done, total)) break;
        const std::uint64_t chunk = chunkSize_ != 0 ? chunkSize_ : total - done;
        // The last chunk is cut to what remains: 10000 bytes in chunks of 4096 are read as 4096,
        // 4096 and 1808.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, total - done));
        std::size_t got = 0;
        // Read returns true at the end of the file as well, so without the zero test a file that
        // shrank would loop forever.
        if (!file.Read(data_->End(), want, &got) || got == 0) break;
        data_->Advance(got);
        done += got;
    }
    file.Close();
    return done == total;
}

std::uint8_t* FileLoader::Data() const { return data_ ? data_->Begin() : nullptr; }

std::size_t FileLoader::DataSize() const { return data_ ? data_->Size() : 0; }

void FileLoader::Release() { data_.reset(); }

} // namespace Runix::Base
