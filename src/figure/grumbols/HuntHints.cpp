// Hint texts of a hunting stage: the stage start loads its hint file and sets
// its table of hiding places; the hint objects then ask for the next hint of
// the current target, and the two-player registration for the first hint of a
// hiding place. Texts are read through the bounded message decoder: a message
// number the file does not hold, or an offset outside it, gives no text.
#include "src/figure/grumbols/Grumbols.h"

#include "src/Text/Message.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <string>

const HintRow* CurrentHintTable = nullptr;
HintFile* CurrentHintFile = nullptr;

namespace {

// The text of message `number`, or null when the file does not hold it.
const char* HintText(const HintFile* file, int number) {
    if (!file || !file->data) return nullptr;
    const char* text = MessageFromFile(file->data, file->size, number);
    const auto* at = reinterpret_cast<const std::uint8_t*>(text);
    const bool inside = at >= file->data && at < file->data + file->size;
    if (!inside) {
        RuntimeDiagnostic("hints: message %d is not in the hint file\n", number);
        return nullptr;
    }
    return text;
}

const HintRow* HintRowOf(std::uint8_t kind, std::uint8_t id) {
    for (const HintRow* row = CurrentHintTable; row && row->kind != HintTableEnd; ++row) {
        if (row->kind == kind && row->id == id) return row;
    }
    return nullptr;
}

} // namespace

std::string HintMessagePath(const char* name, int language, bool padPrompts) {
    std::string path = padPrompts ? "Message/" : "MessageK/";
    path += name ? name : "";
    path += TextLanguageLetter(language);
    path += ".prs";
    return path;
}

HintFile* HintMessageLoad(const char* name) {
    // The stage end has freed the previous file: nothing may point at it any more.
    CurrentHintFile = nullptr;
    const std::string path = HintMessagePath(name, TextLanguage, KeyboardPrompts != 0);
    std::size_t size = 0;
    auto* data = static_cast<std::uint8_t*>(PrsFileLoad(path.c_str(), &size));
    if (!data) {
        RuntimeDiagnostic("hints: no hint file %s\n", path.c_str());
        return nullptr;
    }
    auto* file = static_cast<HintFile*>(MemCalloc(1, sizeof(HintFile), __FILE__, __LINE__));
    if (!file) {
        FileFree(data);
        return nullptr;
    }
    file->data = data;
    file->size = size;
    CurrentHintFile = file;
    return file;
}

void HintMessageFree(HintFile* file) {
    if (!file) return;
    if (CurrentHintFile == file) CurrentHintFile = nullptr;
    if (file->data) FileFree(file->data);
    MemFree(file, __FILE__, __LINE__);
}

const char* HintTextFirst(std::uint8_t kind, std::uint8_t id) {
    if (!CurrentHunt || !CurrentHintTable || !CurrentHintFile) return nullptr;
    const HintRow* row = HintRowOf(kind, id);
    return row ? HintText(CurrentHintFile, row->hints[0]) : nullptr;
}

const char* HintTextNext() {
    HuntManagerWork* hunt = CurrentHunt;
    if (!hunt || !CurrentHintTable || !CurrentHintFile) return nullptr;
    int slot = 0;
    while (slot < HuntTargetSlots - 1 && hunt->targets[slot].kind == HuntSlotFound) ++slot;
    const HuntTarget& target = hunt->targets[slot];
    const HintRow* row = HintRowOf(target.kind, target.id);
    if (!row) return nullptr;
    if (hunt->hintLevel < 3) ++hunt->hintLevel;
    if (hunt->hintLevel < 1) hunt->hintLevel = 1;
    return HintText(CurrentHintFile, row->hints[hunt->hintLevel - 1]);
}
