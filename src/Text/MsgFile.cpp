/*
 * Loads offset-run text files and hands out their entries by number. A load builds three names and
 * takes the first file that MsgFileTry accepts; the table then owns the expanded data, and
 * MsgTableText reads entries from it until MsgTableFree. HintTextTable and HintTextCount hold one
 * such set for the running stage.
 */
#include "src/Text/MsgFile.h"

#include "src/Text/Message.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <cstdio>

namespace {

const char MsgFileSource[] = "..\\..\\src\\OBJECT\\ef_message.c";

// One try: null when the file is missing or unreadable (silently) or broken
// (one diagnostic).
MsgTable* MsgFileTry(const std::string& name) {
    std::size_t size = 0;
    auto* data = static_cast<std::uint8_t*>(PrsFileLoad(name.c_str(), &size));
    if (!data) return nullptr;
    const std::int32_t count = MessageRunCount(data, size);
    if (count < 0) {
        RuntimeDiagnostic("%s: the offset run has no end word or names a text outside the file; "
                          "taken as missing", name.c_str());
        FileFree(data);
        return nullptr;
    }
    // From here the table is to own the data; if it cannot be made, the data must be freed here or
    // it is lost.
    auto* table = static_cast<MsgTable*>(MemCalloc(1, sizeof(MsgTable), MsgFileSource, 40));
    if (!table) {
        FileFree(data);
        return nullptr;
    }
    table->data = data;
    table->size = size;
    table->count = count;
    return table;
}

MsgTable* MsgFileLoadFrom(const char* folder, const char* baseName, std::int32_t* count) {
    if (!baseName) return nullptr;
    std::string names[3];
    MsgFileNames(folder, baseName, TextLanguage, names);
    for (const std::string& name : names) {
        if (MsgTable* table = MsgFileTry(name)) {
            if (count) *count = table->count;
            return table;
        }
    }
    return nullptr;
}

} // namespace

MsgTable* HintTextTable = nullptr;
std::int32_t HintTextCount = -1;

void MsgFileNames(const char* folder, const char* baseName, int language, std::string (&names)[3]) {
    const std::string stem = std::string(folder ? folder : "") + (baseName ? baseName : "");
    names[0] = stem + TextLanguageLetter(language) + ".prs";
    names[1] = stem + "j.prs";
    names[2] = stem + ".prs";
}

// Writes HintTextCount even when the caller keeps the table itself.
MsgTable* MsgFileLoad(const char* baseName) { return MsgFileLoadFrom("", baseName, &HintTextCount); }

MsgTable* MsgFileLoadCount(const char* baseName, std::int32_t* count) {
    return MsgFileLoadFrom(InputWay[0] != 0 ? "Message/" : "MessageK/", baseName, count);
}

void MsgTableFree(MsgTable* table) {
    if (!table) return;
    // The data pointer lives in the table, so the data goes first.
    FileFree(table->data);
    MemFree(table, MsgFileSource, 80);
}

const char* MsgTableText(const MsgTable* table, int n) {
    if (!table) return nullptr;
    return MessageRunText(table->data, table->size, table->count, n);
}

// A failed load leaves the table null, so the next call tries the files again.
void HintTextsLoad(int stage) {
    if (HintTextTable) return;
    char name[16];
    // Stage 30 gives bh0030, a negative stage bh0000 and 12345 bh2345, so the name takes seven
    // bytes with its zero.
    std::snprintf(name, sizeof name, "bh%04d", stage < 0 ? 0 : stage % 10000);
    HintTextTable = MsgFileLoad(name);
}

void HintTextsFree() {
    MsgTableFree(HintTextTable);
    HintTextTable = nullptr;
    HintTextCount = -1;
}
