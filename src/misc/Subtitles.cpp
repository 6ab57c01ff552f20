// The shared subtitle files of the cut scenes and the mini events.
#include "src/misc/Subtitles.h"

#include "platform/runix/base/ByteOrder.h"
#include "src/misc/Diagnostic.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t SubtitleRecordBytes = 12;
constexpr std::size_t SubtitleLineBytes = 8;

// The shared exit for damage found in the file: it reports the offending byte offset and empties
// the caller's list, so partial lines do not get out.
SubtitleFind SubtitleDamaged(const char* file, const char* why, std::size_t at, std::vector<SubtitleLine>* lines) {
    RuntimeDiagnostic("subtitle file %s is damaged: %s (byte %zu); its lines are not shown\n", file ? file : "(data)",
                      why, at);
    if (lines) lines->clear();
    return SubtitleFind::Damaged;
}

} // namespace

SubtitleFind SubtitleFileFind(const std::uint8_t* data, std::size_t size, int event,
                              std::vector<SubtitleLine>* lines, const char* file) {
    if (lines) lines->clear();
    // Missing data is treated as an empty file and so ends as Damaged, not Absent.
    if (!data) size = 0;
    for (std::size_t at = 0;; at += SubtitleRecordBytes) {
        // The size is tested first because the unsigned subtraction would wrap for files under 12
        // bytes. With 30 bytes, records at 0 and 12 fit, but 24 is beyond the last start, 18.
        if (size < SubtitleRecordBytes || at > size - SubtitleRecordBytes)
            return SubtitleDamaged(file, "the record list has no end record", at, lines);
        const auto number = static_cast<std::int32_t>(ReadBe32(data + at));
        // The end test precedes the comparison, so a negative event cannot match the end record.
        if (number < 0) return SubtitleFind::Absent;
        if (number != event) continue;
        const auto count = static_cast<std::int32_t>(ReadBe32(data + at + 8));
        if (count < 0) return SubtitleDamaged(file, "negative line count", at + 8, lines);
        // An empty record counts as found, and its table address is not examined.
        if (count == 0) return SubtitleFind::Found;
        std::uint32_t table = 0;
        const ConsoleAddress kind = ConsoleAddressOffset(ReadBe32(data + at + 4), SubtitleBufferBase, size, 4, &table);
        if (kind != ConsoleAddress::Inside)
            return SubtitleDamaged(file, kind == ConsoleAddress::Null ? "line table missing" : "line table outside the file",
                                   at + 4, lines);
        // The product is taken in 64 bits so a large count cannot wrap, and it is checked before
        // memory is reserved. With 60 bytes left, 7 lines fit and 8 do not.
        if (static_cast<std::uint64_t>(count) * SubtitleLineBytes > size - table)
            return SubtitleDamaged(file, "line count beyond the file", at + 8, lines);
        // Lines are gathered locally and handed over only when the whole table has passed.
        std::vector<SubtitleLine> found;
        found.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            const std::size_t line = table + SubtitleLineBytes * static_cast<std::size_t>(i);
            std::uint32_t text = 0;
            // Text may start at any byte, hence alignment 1 instead of the table's 4.
            if (ConsoleAddressOffset(ReadBe32(data + line + 4), SubtitleBufferBase, size, 1, &text) !=
                ConsoleAddress::Inside)
                return SubtitleDamaged(file, "line text outside the file", line + 4, lines);
            // The search for the zero stops at the end of the data.
            const void* end = std::memchr(data + text, 0, size - text);
            if (!end) return SubtitleDamaged(file, "line text without its end", text, lines);
            found.push_back({ReadBe32(data + line),
                             std::string(reinterpret_cast<const char*>(data + text),
                                         static_cast<const std::uint8_t*>(end) - (data + text))});
        }
        if (lines) *lines = std::move(found);
        return SubtitleFind::Found;
    }
}

std::string SubtitleFileName(int event, int language) {
    // Event 350 in language 3 gives "evmesL3.prs"; a language outside 0 to 9 falls back to 1.
    const char range = event < 100 ? 'H' : event < 200 ? 'D' : 'L';
    char name[32];
    std::snprintf(name, sizeof name, "evmes%c%1d.prs", range, language >= 0 && language <= 9 ? language : 1);
    return name;
}
