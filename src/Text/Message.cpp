/*
 * Loads the main and the card-warning message files, both packed, into heap buffers and hands out
 * single texts by index. A file starts with a table of big-endian offsets, counted from the start
 * of the file, to zero-terminated texts. MessageBuffersInit has to come before MessageTextsLoad;
 * returned texts point into the buffers, so they end with MessageBuffersFree. A second pair of
 * functions reads runs, tables closed by an end word in which 0 stands for no text. Bad indexes
 * and offsets give an empty string for files and null for runs.
 */
#include "src/Text/Message.h"
#include "platform/runix/base/ByteOrder.h"

#include "src/file_ctl/FileCtl.h"
#include "src/file_ctl/Prs.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <cstring>

namespace {

const char TextSource[] = "..\\..\\src\\Text.c";

// loaded is null until a load has been tried and equals buffer afterwards, even if the load
// failed; size is then 0.
struct MessageText {
    std::uint8_t* buffer = nullptr;
    std::size_t capacity = 0;
    bool tried = false;             // loading is tried once per buffer
    const std::uint8_t* loaded = nullptr;
    std::size_t size = 0;           // expanded bytes in the buffer
};

MessageText MessageMain{nullptr, MessageMainSize};
MessageText MessageCard{nullptr, MessageCardWarningSize};


void MessageLoadOne(MessageText& text, const char* name) {
    // Without a buffer, tried stays false, so a call made too early does not use up the one
    // attempt. Loading another language needs the buffers freed and set up again first.
    if (text.tried || !text.buffer) return;
    text.tried = true;
    text.loaded = text.buffer;
    text.size = 0;
    std::size_t packed = 0;
    if (FileRead(name, FileStagingArea, FileStagingSize, &packed) != 0) {
        std::memset(text.buffer, 0, text.capacity);
        return;
    }
    // The staging area holds the packed bytes only until they are expanded here, which lets both
    // files use it one after the other.
    const std::ptrdiff_t expanded = PrsDecode(FileStagingArea, packed, text.buffer, text.capacity, name);
    if (expanded < 0) {
        // Refused (one diagnostic printed): no texts rather than half of them.
        std::memset(text.buffer, 0, text.capacity);
        return;
    }
    text.size = static_cast<std::size_t>(expanded);
}

const char* MessageLookup(const MessageText& text, int index) {
    if (!text.loaded) return "";
    // A zeroed buffer (missing file) reads as empty texts.
    return MessageFromFile(text.loaded, text.size, index);
}

// Leaves capacity alone and clears tried, so the record is ready for a new buffer and a new load.
void MessageFreeOne(MessageText& text, int line) {
    if (text.buffer) MemFree(text.buffer, TextSource, line);
    text.buffer = nullptr;
    text.tried = false;
    text.loaded = nullptr;
    text.size = 0;
}

} // namespace

// The file stores no count: the first text follows the table, so the first offset is also the
// table's length. A first offset of 64 means 16 texts. It is capped at the file size, so the
// entries counted can all be read.
std::size_t MessageCount(const std::uint8_t* file, std::size_t size) {
    if (!file || size < 4) return 0;
    const std::uint32_t first = ReadBe32(file);
    const std::size_t tableEnd = first < size ? first : size;
    return tableEnd / 4;
}

namespace {

// The text at a byte offset of the file: null unless the offset lies inside the
// file and the text ends there with its zero byte.
const char* MessageTextAt(const std::uint8_t* file, std::size_t size, std::uint32_t offset) {
    if (offset >= size) return nullptr;
    if (!std::memchr(file + offset, 0, size - offset)) return nullptr;
    return reinterpret_cast<const char*>(file + offset);
}

} // namespace

const char* MessageFromFile(const std::uint8_t* file, std::size_t size, int index) {
    if (!file || index < 0) return "";
    const std::size_t i = static_cast<std::size_t>(index);
    if (i >= MessageCount(file, size)) return "";
    const char* text = MessageTextAt(file, size, ReadBe32(file + 4 * i));
    return text ? text : "";
}

// Returns the number of words before the end word, or -1 if the file ends first or an offset is
// bad. The words 12, 0, end give 2, with the second entry having no text.
std::int32_t MessageRunCount(const std::uint8_t* file, std::size_t size) {
    if (!file) return -1;
    // The run and every text it names must lie inside the file: a word read past
    // the end or a text cut off would be someone else's memory.
    for (std::size_t i = 0; 4 * i + 4 <= size; ++i) {
        const std::uint32_t word = ReadBe32(file + 4 * i);
        if (word == MessageRunEnd) return static_cast<std::int32_t>(i);
        if (word != 0 && !MessageTextAt(file, size, word)) return -1;
    }
    return -1;
}

// Expects the count from MessageRunCount; its -1 makes each index fail the range test and return
// null.
const char* MessageRunText(const std::uint8_t* file, std::size_t size, std::int32_t count, int index) {
    if (!file || index < 0 || index >= count || 4 * static_cast<std::size_t>(index) + 4 > size) return nullptr;
    const std::uint32_t word = ReadBe32(file + 4 * static_cast<std::size_t>(index));
    if (word == 0 || word == MessageRunEnd) return nullptr;
    return MessageTextAt(file, size, word);
}

const char* MessageMainFileName(int language, bool padPrompts) {
    static const char* const pad[] = {"Message/text_j.prs", "Message/text_e.prs", "Message/text_f.prs",
                                      "Message/text_s.prs", "Message/text_g.prs", "Message/text_i.prs"};
    static const char* const keys[] = {"MessageK/text_j.prs", "MessageK/text_e.prs", "MessageK/text_f.prs",
                                       "MessageK/text_s.prs", "MessageK/text_g.prs", "MessageK/text_i.prs"};
    // A language outside 0..5 falls back to entry 1, the "_e" file.
    const int l = language >= 0 && language < 6 ? language : 1;
    return padPrompts ? pad[l] : keys[l];
}

const char* MessageCardWarningFileName(int language) {
    static const char* const names[] = {"mcwarn_j.prs", "mcwarn_e.prs", "mcwarn_f.prs",
                                        "mcwarn_s.prs", "mcwarn_g.prs", "mcwarn_i.prs"};
    return names[language >= 0 && language < 6 ? language : 1];
}

void MessageBuffersInit() {
    // Allocates only what is missing, so a repeated call keeps the buffers and their loaded texts.
    if (!MessageMain.buffer)
        MessageMain.buffer = static_cast<std::uint8_t*>(MemCalloc(1, MessageMainSize, TextSource, 23));
    if (!MessageCard.buffer)
        MessageCard.buffer = static_cast<std::uint8_t*>(MemCalloc(1, MessageCardWarningSize, TextSource, 25));
}

void MessageTextsLoad() {
    MessageLoadOne(MessageMain, MessageMainFileName(TextLanguage, KeyboardPrompts != 0));
    MessageLoadOne(MessageCard, MessageCardWarningFileName(TextLanguage));
}

void MessageBuffersFree() {
    MessageFreeOne(MessageMain, 96);
    MessageFreeOne(MessageCard, 100);
}

const char* MessageMainText(int index) { return MessageLookup(MessageMain, index); }
const char* MessageCardWarningText(int index) { return MessageLookup(MessageCard, index); }
// Not null after a failed load either, so the size, then 0, tells whether there is anything to
// read.
const std::uint8_t* MessageMainData() { return MessageMain.loaded; }
std::size_t MessageMainDataSize() { return MessageMain.size; }
