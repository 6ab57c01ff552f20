/*
 * Wraps a C file handle that OpenFile supplies for a path and mode. A null handle means closed,
 * and the operations on the stream test IsOpen before touching it. Open closes the previous file
 * first, and the destructor closes the last one, so the handle has a single owner.
 */
#include "platform/runix/base/FileStream.h"

#include "platform/runix/base/PathResolver.h"

namespace Runix::Base {

const char* FileStream::ModeText(int mode) {
    switch (mode) {
    case kModeReadWriteNew: return "wb+";
    case kModeRead: return "rb";
    case kModeWrite: return "wb";
    case kModeAppendRead: return "ab+";
    case kModeReadWrite: return "rb+";
    default: return "";
    }
}

FileStream::FileStream() : file_(std::make_unique<FileObject>()) {}

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const std::string& path, int mode) {
    path_ = path;
    Close();
    file_->handle = OpenFile(path, ModeText(mode));
    return file_->handle != nullptr;
}

// True means only that the stream was open: a short read, the end of the file or a read error
// shows in `done` alone. A count of 0 never touches the buffer.
bool FileStream::Read(void* buffer, std::size_t count, std::size_t* done) {
    if (!IsOpen()) return false;
    const std::size_t n = count == 0 ? 0 : std::fread(buffer, 1, count, file_->handle);
    if (done != nullptr) *done = n;
    return true;
}

bool FileStream::Write(const void* buffer, std::size_t count, std::size_t* done) {
    if (!IsOpen()) return false;
    const std::size_t n = count == 0 ? 0 : std::fwrite(buffer, 1, count, file_->handle);
    if (done != nullptr) *done = n;
    return true;
}

// Finds the length by seeking to the end and back. The seek also writes out buffered data, so
// bytes just written are counted, and it clears the end-of-file indicator.
std::int64_t FileStream::GetSize() {
    if (!IsOpen()) return -1;
    std::FILE* f = file_->handle;
    const off_t here = ::ftello(f);
    if (here < 0 || ::fseeko(f, 0, SEEK_END) != 0) return -1;
    const off_t size = ::ftello(f);
    ::fseeko(f, here, SEEK_SET);
    return size;
}

bool FileStream::IsEOF() {
    if (!IsOpen()) return true;
    // Set only once a read has run into the end; standing exactly at the end after reading the
    // last byte is not enough.
    return std::feof(file_->handle) != 0;
}

bool FileStream::Rewind() {
    if (!IsOpen()) return false;
    return ::fseeko(file_->handle, 0, SEEK_SET) == 0;
}

bool FileStream::Seek(std::int64_t offset, int origin) {
    if (!IsOpen()) return false;
    return ::fseeko(file_->handle, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t FileStream::Tell() {
    if (!IsOpen()) return -1;
    return ::ftello(file_->handle);
}

bool FileStream::Close() {
    if (!IsOpen()) return false;
    std::fclose(file_->handle);
    file_->handle = nullptr;
    return true;
}

bool FileStream::IsOpen() const { return file_ && file_->handle != nullptr; }

bool FileStream::Exists(const std::string& path) {
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

bool FileStream::Delete(const std::string& path) { return RemoveFile(path); }

} // namespace Runix::Base
