#pragma once
// A file's bytes mapped read-only: its pages come from the file cache, none
// is copied. The mapping lives as long as the object.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Runix::Base {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file at path (through the path resolver), every page of it in
    // at once: the caller reads it all. True when mapped; an empty file maps
    // as no bytes.
    bool Open(const std::string& path);
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace Runix::Base
