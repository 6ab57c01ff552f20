// The players' model and motion files: a big-endian index of entries, then
// console object trees or motions linked by offsets from the start of the
// file. Each file is decoded once, whole, into native objects (an offset that
// several entries or nodes name is one shared object), and its entries fill
// the empty slots of the shared model and motion tables: the first file that
// names a slot keeps it, and freeing a file empties only the slots that still
// hold its own objects.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "platform/runix/base/ByteOrder.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/file_ctl/FileCtl.h"
#include "src/misc/Diagnostic.h"

#include <cstring>
#include <string>
#include <vector>

PlayerModelSlot PlayerModelTable[PlayerModelSlots];
PlayerMotionSlot PlayerMotionTable[PlayerMotionSlots];

namespace {

struct PlayerIndexEntry {
    std::int32_t number;
    std::uint32_t nodeCount;
    std::uint32_t offset;
};

// Model index: {i32 number, u32 offset} entries ended by the number -1.
// Motion index: {u16 number, u16 node count, u32 offset} entries ended by the
// number 0xFFFF. False (one diagnostic) when the index runs off the file.
bool PlayerFileReadIndex(const std::uint8_t* data, std::size_t size, std::uint32_t kind, const char* what,
                         std::vector<PlayerIndexEntry>* entries, std::uint32_t* indexBytes) {
    const std::size_t endBytes = kind == PlayerFileModels ? 4 : 2;
    std::size_t at = 0;
    for (;;) {
        const bool room = size - at >= endBytes;
        const bool end = room && (kind == PlayerFileModels ? ReadBe32(data + at) == 0xFFFFFFFFu
                                                           : ReadBe16(data + at) == 0xFFFFu);
        if (end) break;
        if (size - at < 8) {
            RuntimeDiagnostic("%s: the index has no end marker (%zu bytes)\n", what, size);
            return false;
        }
        PlayerIndexEntry entry{};
        if (kind == PlayerFileModels) {
            entry.number = static_cast<std::int32_t>(ReadBe32(data + at));
        } else {
            entry.number = static_cast<std::int16_t>(ReadBe16(data + at));
            entry.nodeCount = ReadBe16(data + at + 2);
        }
        entry.offset = ReadBe32(data + at + 4);
        entries->push_back(entry);
        at += 8;
    }
    *indexBytes = static_cast<std::uint32_t>(at + endBytes);
    return true;
}

// name: the file the data came from, for the diagnostics (null: none).
PlayerFile* PlayerFileDecode(const void* data, std::size_t size, std::uint32_t kind, const char* name) {
    std::string named = kind == PlayerFileModels ? "player model file" : "player motion file";
    if (name) named = named + " " + name;
    const char* what = named.c_str();
    if (!data) return nullptr;
    std::vector<PlayerIndexEntry> index;
    std::uint32_t indexBytes = 0;
    if (size > 0xFFFFFFFFu) {
        RuntimeDiagnostic("%s: %zu bytes is too large\n", what, size);
        return nullptr;
    }
    if (!PlayerFileReadIndex(static_cast<const std::uint8_t*>(data), size, kind, what, &index, &indexBytes))
        return nullptr;
    std::vector<KwOffsetRoot> roots(index.size());
    for (std::size_t i = 0; i < index.size(); ++i) roots[i] = {index[i].offset, index[i].nodeCount, nullptr};
    const std::size_t headBytes = sizeof(PlayerFile) + index.size() * sizeof(PlayerFileEntry);
    void* head = kwDecodeOffsetRoots(data, size, indexBytes,
                                     kind == PlayerFileModels ? KwOffsetRootKind::ObjectTree : KwOffsetRootKind::Motion,
                                     roots.data(), roots.size(), headBytes, what);
    if (!head) return nullptr;
    auto* file = static_cast<PlayerFile*>(head);
    file->kind = kind;
    file->entryCount = static_cast<std::uint32_t>(index.size());
    file->entries = reinterpret_cast<PlayerFileEntry*>(static_cast<std::uint8_t*>(head) + sizeof(PlayerFile));
    for (std::size_t i = 0; i < index.size(); ++i)
        file->entries[i] = {index[i].number, index[i].nodeCount, roots[i].object};
    return file;
}

PlayerFile* PlayerFileLoad(const char* name, std::uint32_t kind) {
    std::size_t size = 0;
    void* image = PrsFileLoad(name, &size);
    if (!image) return nullptr;
    PlayerFile* file = PlayerFileDecode(image, size, kind, name);
    FileFree(image);
    return file;
}

} // namespace

PlayerFile* PlayerModelFileDecode(const void* data, std::size_t size) {
    return PlayerFileDecode(data, size, PlayerFileModels, nullptr);
}

PlayerFile* PlayerMotionFileDecode(const void* data, std::size_t size) {
    return PlayerFileDecode(data, size, PlayerFileMotions, nullptr);
}

// Fills the empty slots the file's entries name: the first file keeps a slot.
void PlayerFileRegister(const PlayerFile* file) {
    if (!file) return;
    const bool models = file->kind == PlayerFileModels;
    const int slots = models ? PlayerModelSlots : PlayerMotionSlots;
    for (std::uint32_t i = 0; i < file->entryCount; ++i) {
        const PlayerFileEntry& e = file->entries[i];
        if (e.number < 0 || e.number >= slots || !e.object) continue;
        if (models) {
            PlayerModelSlot& slot = PlayerModelTable[e.number];
            if (!slot.model) slot.model = static_cast<KwObject*>(e.object);
        } else {
            PlayerMotionSlot& slot = PlayerMotionTable[e.number];
            if (slot.motion) continue;
            slot.motion = static_cast<KwMotion*>(e.object);
            slot.nodeCount = static_cast<std::uint16_t>(e.nodeCount);
        }
    }
}

namespace {

// Empties the slots that still hold this file's own objects, then frees it.
void PlayerFileRelease(PlayerFile* file, std::uint32_t kind) {
    if (!file || file->kind != kind) return;
    for (std::uint32_t i = 0; i < file->entryCount; ++i) {
        const PlayerFileEntry& e = file->entries[i];
        if (e.number < 0 || !e.object) continue;
        if (kind == PlayerFileModels) {
            if (e.number < PlayerModelSlots && PlayerModelTable[e.number].model == e.object)
                PlayerModelTable[e.number].model = nullptr;
        } else if (e.number < PlayerMotionSlots && PlayerMotionTable[e.number].motion == e.object) {
            PlayerMotionTable[e.number].motion = nullptr;
            PlayerMotionTable[e.number].nodeCount = 0;
        }
    }
    kwFreeChunk(file);
}

} // namespace

PlayerFile* PlayerModelFileLoad(const char* name) {
    PlayerFile* file = PlayerFileLoad(name, PlayerFileModels);
    PlayerFileRegister(file);
    return file;
}

void PlayerModelFileFree(PlayerFile* file) { PlayerFileRelease(file, PlayerFileModels); }

PlayerFile* PlayerMotionFileLoad(const char* name) {
    PlayerFile* file = PlayerFileLoad(name, PlayerFileMotions);
    PlayerFileRegister(file);
    return file;
}

void PlayerMotionFileFree(PlayerFile* file) { PlayerFileRelease(file, PlayerFileMotions); }
