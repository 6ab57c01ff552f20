/*
 * Gives the save code its file operations by normalising each path and passing it to the Runix
 * file layer. Create, delete and exists go through PcFileSetStatus, which leaves their result in
 * PcFileLastStatus; the read, write, open and Path functions do not set it here.
 */
#include "platform/resource/PcFile.h"

#include "platform/runix/base/Path.h"
#include "platform/runix/base/PathResolver.h"

std::int32_t PcFileLastStatus = 0;

namespace {

int PcFileSetStatus(int result) {
    PcFileLastStatus = result;
    return result;
}

} // namespace

int PcFileWrite(const std::string& path, const void* buffer, std::size_t count) {
    // A null buffer is accepted only with a count of 0.
    if (buffer == nullptr && count > 0) return kPcFileError;
    return Runix::Base::WriteFileAtomic(Runix::Base::NormalizePath(path), buffer, count) ? kPcFileOk
                                                                                         : kPcFileError;
}

int PcFileRead(const std::string& path, void* buffer, std::size_t count) {
    Runix::Base::FileStream stream;
    if (!stream.Open(Runix::Base::NormalizePath(path), Runix::Base::FileStream::kModeRead))
        return kPcFileError;
    if (buffer == nullptr && count > 0) return kPcFileError;
    std::size_t done = 0;
    stream.Read(buffer, count, &done);
    stream.Close();
    // The count must match exactly: asking for 16 bytes of a 10-byte file gives -4, though the 10
    // bytes may already be in the buffer. A longer file succeeds, its tail unread.
    return done == count ? kPcFileOk : kPcFileError;
}

int PcFileCreate(const std::string& path) {
    Runix::Base::FileStream stream;
    if (!stream.Open(Runix::Base::NormalizePath(path), Runix::Base::FileStream::kModeAppendRead))
        return PcFileSetStatus(kPcFileError);
    stream.Close();
    return PcFileSetStatus(kPcFileOk);
}

int PcFileDelete(const std::string& path) {
    // Differs from calling PathDelete directly only in the result codes and in recording the
    // status.
    return PcFileSetStatus(PathDelete(path) ? kPcFileOk : kPcFileError);
}

int PcFileExists(const std::string& path) {
    Runix::Base::FileStream stream;
    if (!stream.Open(Runix::Base::NormalizePath(path), Runix::Base::FileStream::kModeRead))
        return PcFileSetStatus(kPcFileError);
    stream.Close();
    return PcFileSetStatus(kPcFileOk);
}

bool PcFileOpen(Runix::Base::FileStream& stream, const std::string& path, int mode) {
    // The stream is the caller's and stays open on success.
    return stream.Open(Runix::Base::NormalizePath(path), mode);
}

bool PathDelete(const std::string& path) {
    return Runix::Base::FileStream::Delete(Runix::Base::NormalizePath(path));
}

bool PathExists(const std::string& path) {
    return Runix::Base::FileStream::Exists(Runix::Base::NormalizePath(path));
}
