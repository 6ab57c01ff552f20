// STAND-INS: see FileSeams.h.
#include "src/file_ctl/FileSeams.h"

#include "platform/runix/base/PathResolver.h"

#include <cstdio>
#include <string>

namespace {

std::string FileSeamFullPath(const char* name) {
    return std::string("./resource/") + "gd_PC/" + name;
}

// Measures by seeking to the end, then rewinds so that the caller can read from the first byte. A
// failed seek or ftell gives -1.
long FileSeamLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

} // namespace

void RuntimeLoadingJob(void (*job)(void*), void* argument) {
    job(argument); // STAND-IN: inline until the loading jobs run it on their worker
}

bool ResourceSizeInline(const char* name, std::size_t* sizeOut) {
    std::FILE* file = Runix::Base::OpenFile(FileSeamFullPath(name), "rb");
    if (!file) return false;
    const long length = FileSeamLength(file);
    // Closed before the length is checked, so a failed measurement does not leak the handle.
    std::fclose(file);
    if (length < 0) return false;
    if (sizeOut) *sizeOut = static_cast<std::size_t>(length);
    return true;
}

void ResourceReadJob(void* argument) {
    auto* record = static_cast<ResourceReadRecord*>(argument);
    // Cleared first, so every early way out already reports failure.
    record->bytesRead = 0;
    std::FILE* file = Runix::Base::OpenFile(FileSeamFullPath(record->name), "rb");
    if (!file) return;
    const long length = FileSeamLength(file);
    // An empty file fails this test too, so its result looks the same as a missing file's.
    if (length > 0 && static_cast<unsigned long>(length) <= record->capacity) {
        const std::size_t got = std::fread(record->buffer, 1, static_cast<std::size_t>(length), file);
        // A short read leaves the count at 0, though the buffer may already hold part of the data.
        if (got == static_cast<std::size_t>(length)) record->bytesRead = got;
    }
    std::fclose(file);
}
