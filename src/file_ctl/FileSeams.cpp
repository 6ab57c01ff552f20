// STAND-IN: see FileSeams.h.
#include "src/file_ctl/FileSeams.h"

#include "platform/runix/base/PathResolver.h"

#include <cstdio>
#include <string>

namespace {

std::string FileSeamFullPath(const char* name) {
    return std::string("./resource/") + "gd_PC/" + name;
}

long FileSeamLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

} // namespace

bool ResourceSizeInline(const char* name, std::size_t* sizeOut) {
    std::FILE* file = Runix::Base::OpenFile(FileSeamFullPath(name), "rb");
    if (!file) return false;
    const long length = FileSeamLength(file);
    std::fclose(file);
    if (length < 0) return false;
    if (sizeOut) *sizeOut = static_cast<std::size_t>(length);
    return true;
}

bool ResourceReadJobInline(const char* name, void* buffer, std::size_t capacity, std::size_t* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    std::FILE* file = Runix::Base::OpenFile(FileSeamFullPath(name), "rb");
    if (!file) return false;
    const long length = FileSeamLength(file);
    bool ok = length > 0 && static_cast<unsigned long>(length) <= capacity;
    std::size_t got = 0;
    if (ok) {
        got = std::fread(buffer, 1, static_cast<std::size_t>(length), file);
        ok = got == static_cast<std::size_t>(length);
    }
    std::fclose(file);
    if (ok && sizeOut) *sizeOut = got;
    return ok;
}
