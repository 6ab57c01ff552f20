// Reading and decoding the pair of set files into native placement rows.
#include "src/set/SetObject.h"
#include "platform/runix/base/ByteOrder.h"

#include "src/file_ctl/FileCtl.h"
#include "platform/resource/Resource.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns the "_s" and "_u" files of a stage into one SetFile block. SetFileLoad picks the two
// names, SetFileRead loads the raw bytes and SetFileDecode converts them, with SetRowsOf bounding
// each file's row count and SetDecodeRow converting one row at a time. The raw buffers are
// released before the result is returned, so the caller holds a single block and gives it back
// through SetFileFree.
const char SetFileSource[] = "..\\..\\src\\set.c";


// Reads 32 big-endian bytes with no bounds check of its own; the caller's row count must keep the
// row inside the file. Rotations are reinterpreted as signed, so 0xC000 becomes -16384.
SetEntry SetDecodeRow(const std::uint8_t* row) {
    SetEntry e;
    e.id = ReadBe16(row);
    e.rotX = static_cast<std::int16_t>(ReadBe16(row + 2));
    e.rotY = static_cast<std::int16_t>(ReadBe16(row + 4));
    e.rotZ = static_cast<std::int16_t>(ReadBe16(row + 6));
    for (int i = 0; i < 3; ++i) e.pos[i] = ReadBeFloat(row + 8 + 4 * i);
    for (int i = 0; i < 3; ++i) e.param[i] = ReadBeFloat(row + 20 + 4 * i);
    return e;
}

// Rows of one file: its header's count, bounded by the rows its data really holds.
std::uint32_t SetRowsOf(const std::uint8_t* file, std::size_t size, const char* which) {
    if (!file) return 0;
    if (size < SetFileHeaderSize) {
        RuntimeDiagnostic("set file %s: %zu bytes hold no header; no rows", which, size);
        return 0;
    }
    const std::uint32_t declared = ReadBe32(file);
    // Integer division drops a partial row at the end.
    const std::size_t present = (size - SetFileHeaderSize) / SetFileRowSize;
    // The header's count is not taken on its word, since the decode loops would read past the
    // buffer: 10 declared with 7 present gives 7.
    if (declared > present) {
        RuntimeDiagnostic("set file %s: %u rows declared, %zu present; the rest is ignored", which, declared,
                          present);
        return static_cast<std::uint32_t>(present);
    }
    return declared;
}

std::string SetName(const char* base, const char* suffix) { return std::string(base) + suffix; }

// Existence is judged by whether the size lookup succeeds (returns 0); the size itself is dropped.
bool SetFileExists(const std::string& name) {
    std::uint32_t size = 0;
    return ResourceFileSize(name, &size) == 0;
}

bool SetFileSize(const char* name, std::size_t* size) {
    std::uint32_t rounded = 0;
    if (ResourceFileSize(name, &rounded) != 0) return false;
    *size = rounded;
    return true;
}

} // namespace

SetFile* SetFileDecode(std::uint32_t capacity, const std::uint8_t* fileS, std::size_t sizeS,
                       const std::uint8_t* fileU, std::size_t sizeU, const char* nameS, const char* nameU) {
    const std::uint32_t rowsS = SetRowsOf(fileS, sizeS, nameS);
    // The size test comes first so that a short "_u" file is not reported a second time here;
    // SetFileRead has already done so.
    const std::uint32_t rowsU = sizeU > SetFileHeaderSize ? SetRowsOf(fileU, sizeU, nameU) : 0;
    // Added in 64 bits so that the sum of two 32-bit counts cannot wrap.
    const std::uint64_t count = std::uint64_t{rowsS} + rowsU;
    // Capacity is a minimum, not a limit: 50 rows with capacity 100 get room for 100, while 120
    // rows get room for 120.
    const std::uint64_t room = count > capacity ? count : capacity;
    // Rounds the header up to a multiple of 16, where the entries start; 24 bytes would become 32.
    const std::size_t headerBytes = (sizeof(SetFile) + 15) & ~std::size_t{15};
    auto* block = static_cast<std::uint8_t*>(
        MemCalloc(1, headerBytes + static_cast<std::size_t>(room) * sizeof(SetEntry), SetFileSource, 120));
    if (!block) return nullptr;
    auto* file = reinterpret_cast<SetFile*>(block);
    file->count = static_cast<std::uint32_t>(count);
    file->capacity = static_cast<std::uint32_t>(room);
    // The entries lie in the same block as the header, so they must not be freed separately.
    file->entries = reinterpret_cast<SetEntry*>(block + headerBytes);
    for (std::uint32_t i = 0; i < rowsS; ++i)
        file->entries[i] = SetDecodeRow(fileS + SetFileHeaderSize + SetFileRowSize * i);
    // The "_u" rows follow directly after the "_s" rows, so an entry's index depends on rowsS.
    for (std::uint32_t i = 0; i < rowsU; ++i)
        file->entries[rowsS + i] = SetDecodeRow(fileU + SetFileHeaderSize + SetFileRowSize * i);
    return file;
}

SetFile* SetFileRead(std::uint32_t capacity, const char* nameS, const char* nameU) {
    if (!nameS || !nameU) return nullptr;
    std::size_t sizeS = 0, sizeU = 0;
    // Both files must be found, even though a "_u" file without rows is accepted.
    if (!SetFileSize(nameS, &sizeS) || !SetFileSize(nameU, &sizeU)) return nullptr;
    auto* dataS = static_cast<std::uint8_t*>(FileLoad(nameS, &sizeS));
    if (!dataS) return nullptr;
    std::uint8_t* dataU = nullptr;
    // A "_u" file of a header alone holds no rows and is not read; an empty
    // one is damage, worth a word, and places nothing either.
    if (sizeU == 0) RuntimeDiagnostic("set file %s: empty; no rows", nameU);
    else if (sizeU < SetFileHeaderSize) RuntimeDiagnostic("set file %s: %zu bytes hold no header; no rows", nameU, sizeU);
    if (sizeU > SetFileHeaderSize) {
        dataU = static_cast<std::uint8_t*>(FileLoad(nameU, &sizeU));
        if (!dataU) {
            FileFree(dataS);
            return nullptr;
        }
    }
    SetFile* file = SetFileDecode(capacity, dataS, sizeS, dataU, dataU ? sizeU : 0, nameS, nameU);
    // Decoding copied the rows, so the raw data can go whether or not a block was obtained.
    FileFree(dataS);
    if (dataU) FileFree(dataU);
    return file;
}

SetFile* SetFileLoad(const char* base, std::uint32_t capacity) {
    // Declared outside the if because base points into it until the names are built; stage 7 gives
    // "set0007".
    char stageBase[16];
    if (!base) {
        std::snprintf(stageBase, sizeof stageBase, "set%04d", StageNumber);
        base = stageBase;
    }
    const char* variant = nullptr;
    // Two-player mode takes precedence over mission 4.
    if (TwoPlayerMode)
        variant = "_2p";
    else if (MissionNumber == 4)
        variant = "_hd";
    std::string nameS = SetName(base, "_s.bin");
    std::string nameU = SetName(base, "_u.bin");
    if (variant) {
        const std::string altS = SetName(base, (std::string(variant) + "_s.bin").c_str());
        const std::string altU = SetName(base, (std::string(variant) + "_u.bin").c_str());
        // Each file falls back on its own, so a "_2p_s.bin" may be paired with the plain "_u.bin".
        if (SetFileExists(altS)) nameS = altS;
        if (SetFileExists(altU)) nameU = altU;
    }
    return SetFileRead(capacity, nameS.c_str(), nameU.c_str());
}

// Accepts null, so a failed load can be passed straight in. Pointers into the entries die with the
// block.
void SetFileFree(SetFile* file) {
    if (file) MemFree(file, SetFileSource, 170);
}
