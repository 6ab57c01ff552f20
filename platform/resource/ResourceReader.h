#pragma once
// Whole-file reads below the resource folder.
#include <cstddef>
#include <cstdint>
#include <string>

// The folder every resource name is read below.
constexpr const char* kResourceRoot = "./resource/";

class ResourceReader {
public:
    ResourceReader();
    // The buffer goes to the deferred-free list, never straight back.
    ~ResourceReader();
    ResourceReader(const ResourceReader&) = delete;
    ResourceReader& operator=(const ResourceReader&) = delete;

    // Reads the file root + name (normalised, through the path resolver) into
    // the destination, at most `capacity` bytes of it. True when the file
    // opened; `size` then holds the number of bytes placed in the destination
    // (less than the file's length when it did not fit or the read fell short);
    // `fileLength`, when given, receives the file's length.
    bool ReadInto(void* destination, std::size_t capacity, const std::string& name,
                  std::uint64_t* fileLength = nullptr);
    // Reads the whole file root + name into a buffer of exactly its length,
    // held in `data` (any earlier buffer goes to the deferred-free list). True
    // when the file opened and every byte was read; on a short read the buffer
    // is dropped again and false returned.
    bool LoadWhole(const std::string& name);

    std::string root;
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;

private:
    void DropData();
};
