#include "platform/runix/base/MappedFile.h"

#include "platform/runix/base/PathResolver.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>

namespace Runix::Base {

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

bool MappedFile::Open(const std::string& path) {
    if (data_ || path.empty()) return false;
    std::FILE* file = OpenFile(path, "rb");
    if (!file) return false;
    struct stat info {};
    bool opened = ::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
    if (opened && info.st_size > 0) {
        // Populated at once: one call maps every page instead of one fault
        // per page as the archive's entries are read.
        const auto size = static_cast<std::size_t>(info.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(file), 0);
        opened = mapped != MAP_FAILED;
        if (opened) {
            data_ = static_cast<const std::uint8_t*>(mapped);
            size_ = size;
        }
    }
    std::fclose(file);
    return opened;
}

} // namespace Runix::Base
