#pragma once
// Loads a whole file into a MemoryBuffer, optionally in chunks with progress.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runix/base/MemoryBuffer.h"

namespace Runix::Base {

class FileLoader {
public:
    // (path, 1, bytes done, bytes total); returning false stops the load.
    using Progress = std::function<bool(const std::string&, int, std::uint64_t, std::uint64_t)>;

    FileLoader() = default;
    ~FileLoader() = default;
    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;

    // 0 (the default) reads the whole file in one read.
    void SetChunkSize(std::uint32_t chunkSize) { chunkSize_ = chunkSize; }
    void SetProgress(Progress progress) { progress_ = std::move(progress); }

    // Reads the file at path (through the path resolver). True when every byte
    // was read; an empty file loads as an empty buffer.
    bool Load(const std::string& path);
    // The loaded bytes, or null.
    std::uint8_t* Data() const;
    // The number of loaded bytes, or 0.
    std::size_t DataSize() const;
    // Frees the loaded bytes.
    void Release();
    const std::string& GetPath() const { return path_; }

private:
    std::unique_ptr<MemoryBuffer> data_;
    std::uint32_t chunkSize_ = 0;
    Progress progress_;
    std::string path_;
};

} // namespace Runix::Base
