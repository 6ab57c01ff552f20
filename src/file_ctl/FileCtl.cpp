#include "src/file_ctl/FileCtl.h"

#include "platform/resource/Resource.h"

#include "src/file_ctl/Prs.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"

#include <cstring>

alignas(16) std::uint8_t FileStagingArea[FileStagingSize];

namespace {
const char FileCtlSource[] = "..\\..\\src\\file_ctl.c";

// The resource file's length rounded up to whole words; false when it does not open.
bool FileCtlSize(const char* name, std::size_t* sizeOut) {
    std::uint32_t size = 0;
    if (ResourceFileSize(name, &size) != 0) return false;
    *sizeOut = size;
    return true;
}
} // namespace

int FileRead(const char* name, void* buffer, std::size_t capacity, std::size_t* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    if (!name || !buffer) return -1;
    std::size_t size = 0;
    if (!FileCtlSize(name, &size)) return -1;
    // The size is rounded up to whole words, so compare with the capacity's words.
    if (size > ((capacity + 3) & ~std::size_t{3})) {
        RuntimeDiagnostic("file %s refused: %zu bytes do not fit a buffer of %zu", name, size, capacity);
        return -1;
    }
    // A file that is there but holds nothing is taken as absent, as a missing
    // one is; unlike a missing one it is damage worth a word.
    if (size == 0) {
        RuntimeDiagnostic("file %s refused: it is empty; taken as absent", name);
        return -1;
    }
    std::uint32_t got = 0;
    if (ResourceFileRead(name, buffer, static_cast<std::uint32_t>(capacity), &got) != 0 || got == 0) {
        RuntimeDiagnostic("file %s refused: it could not be read; taken as absent", name);
        return -1;
    }
    if (sizeOut) *sizeOut = got;
    return 0;
}

void* FileLoad(const char* name, std::size_t* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    std::size_t size = 0;
    if (!name || !FileCtlSize(name, &size)) return nullptr;
    void* block = MemAlloc((size + 3) & ~std::size_t{3}, FileCtlSource, 1041);
    if (!block) return nullptr;
    std::size_t got = 0;
    if (FileRead(name, block, size, &got) != 0) {
        MemFree(block, FileCtlSource, 1055);
        return nullptr;
    }
    if (sizeOut) *sizeOut = got;
    return block;
}

void FileFree(void* pointer) { MemFree(pointer, FileCtlSource, 1091); }

void* PrsFileLoad(const char* name, std::size_t* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    std::size_t packed = 0;
    if (!name || !FileCtlSize(name, &packed)) return nullptr;
    // Packed data at the top of the staging area, expansion from the bottom up to it.
    const std::size_t rounded = (packed + 2047) & ~std::size_t{2047};
    if (rounded > FileStagingSize) {
        RuntimeDiagnostic("packed file %s refused: %zu bytes exceed the staging area", name, packed);
        return nullptr;
    }
    std::uint8_t* top = FileStagingArea + (FileStagingSize - rounded);
    std::size_t got = 0;
    if (FileRead(name, top, rounded, &got) != 0) return nullptr;
    const std::ptrdiff_t expanded =
        PrsDecode(top, got, FileStagingArea, FileStagingSize - rounded, name);
    if (expanded < 0) return nullptr;
    const std::size_t size = static_cast<std::size_t>(expanded);
    const std::size_t blockSize = (size + 3) & ~std::size_t{3};
    void* block = MemAlloc(blockSize, FileCtlSource, 1128);
    if (!block) return nullptr;
    std::memcpy(block, FileStagingArea, size);
    std::memset(static_cast<std::uint8_t*>(block) + size, 0, blockSize - size);
    if (sizeOut) *sizeOut = size;
    return block;
}

int PrsLoadTo(const char* name, void* destination, std::size_t capacity, std::size_t* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    std::size_t got = 0;
    const int read = FileRead(name, FileStagingArea, FileStagingSize, &got);
    if (read != 0) return read;
    const std::ptrdiff_t expanded =
        PrsDecode(FileStagingArea, got, static_cast<std::uint8_t*>(destination), capacity, name);
    if (expanded < 0) return -2;
    if (sizeOut) *sizeOut = static_cast<std::size_t>(expanded);
    return 0;
}
