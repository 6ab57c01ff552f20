/*
 * Decodes the table of a cue sheet held in memory and looks cues up by number. The decoder builds
 * a local list while it checks each entry, and moves it into the caller's index once the last
 * entry has passed. The index holds offsets, not sound data, so the file bytes are still needed to
 * reach a stream.
 */
#include "src/sound/CueSheet.h"
#include "platform/runix/base/ByteOrder.h"

#include "platform/sound/AdxHeader.h"
#include "src/misc/Diagnostic.h"

#include <string>

namespace {


} // namespace

const CueSheetEntry* CueSheetIndex::Find(int number) const {
    for (const auto& e : entries)
        if (e.number == number) return &e;
    return nullptr;
}

bool CueSheetDecode(const std::uint8_t* data, std::size_t size, CueSheetIndex& out, const char* what) {
    // Emptied first, so a refused sheet leaves no entries of an earlier one behind.
    out.entries.clear();
    if (!what) what = "cue sheet";
    if (!data || size < 8 || data[0] != 'C' || data[1] != 'S' || data[2] != 'B' || data[3] != '1') {
        RuntimeDiagnostic("%s refused: not a cue sheet", what);
        return false;
    }
    const std::uint32_t count = ReadBe16(data + 4);
    const std::size_t tableEnd = 8 + std::size_t(12) * count;
    if (tableEnd > size) {
        RuntimeDiagnostic("%s refused: %u cues do not fit %zu bytes", what, count, size);
        return false;
    }
    std::vector<CueSheetEntry> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 8 + 12 * std::size_t(i);
        CueSheetEntry e;
        e.number = std::uint16_t(ReadBe16(p));
        e.flags = p[2];
        e.offset = ReadBe32(p + 4);
        e.size = ReadBe32(p + 8);
        // The offset is checked before the subtraction, which therefore cannot wrap: in a file of
        // 1000 bytes a cue at 900 may hold at most 100.
        if (e.offset < tableEnd || e.offset > size || e.size > size - e.offset) {
            RuntimeDiagnostic("%s refused: cue %u lies outside the file", what, e.number);
            return false;
        }
        Runix::Sound::AdxHeaderInfo header;
        std::string why;
        if (!Runix::Sound::ParseAdxHeader(data + e.offset, e.size, header, &why)) {
            RuntimeDiagnostic("%s refused: cue %u: %s", what, e.number, why.c_str());
            return false;
        }
        entries.push_back(e);
    }
    out.entries = std::move(entries);
    return true;
}
