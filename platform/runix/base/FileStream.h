#pragma once
// A file opened through the path resolver, in one of five numbered modes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace Runix::Base {

class FileStream {
public:
    // Open modes: 0 "wb+", 1 "rb", 2 "wb", 3 "ab+", 4 "rb+"; any other fails.
    enum Mode : int {
        kModeReadWriteNew = 0,
        kModeRead = 1,
        kModeWrite = 2,
        kModeAppendRead = 3,
        kModeReadWrite = 4,
    };
    // The C mode text of a mode number, empty for an unknown number.
    static const char* ModeText(int mode);

    FileStream();
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Keeps the path, closes any open file, opens the path in the given mode.
    bool Open(const std::string& path, int mode);
    // False when closed. Otherwise reads up to count bytes, stores the count
    // read when `done` is given, and returns true.
    bool Read(void* buffer, std::size_t count, std::size_t* done = nullptr);
    bool Write(const void* buffer, std::size_t count, std::size_t* done = nullptr);
    // -1 when closed; else the file length (the position is kept).
    std::int64_t GetSize();
    // True when closed; else the end-of-file indicator.
    bool IsEOF();
    // False when closed; else whether seeking to the start succeeded.
    bool Rewind();
    // Moves the position (origin SEEK_SET, SEEK_CUR or SEEK_END). False when closed.
    bool Seek(std::int64_t offset, int origin);
    // The position, or -1 when closed.
    std::int64_t Tell();
    // False when already closed.
    bool Close();
    bool IsOpen() const;
    const std::string& GetPath() const { return path_; }

    // Whether the path opens for reading.
    static bool Exists(const std::string& path);
    // Deletes the file; true on success.
    static bool Delete(const std::string& path);

private:
    struct FileObject {
        std::FILE* handle = nullptr;
    };
    std::unique_ptr<FileObject> file_;
    std::string path_;
};

} // namespace Runix::Base
