// The kindergarten's texts: its message file (one per text language), the
// message index that chains strings into messages, text pictures of messages,
// the insertion of a name into a message, and the placeholder picture kept
// while the kindergarten runs.
#include "src/Lumo/Kinder.h"

#include "src/Text/MsgFont.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <cstring>
#include <string>

// Turns message numbers into text and pictures through two slots, each pairing a loaded message
// file with an index. A number picks an index entry, the entry names a string in the file, and its
// link may chain further strings, which are joined with line breaks before a picture is made.
// Loading fills slot 0 and first empties it, index included, so the index has to be set after the
// load. Lookups give null or false while either half of a slot is absent.
KinderMsgSlot KinderMsgSlots[2] = {};
// Owned by the create and free pair at the end of the file; null while there is no picture.
EfMsgTex* AL_KinderDummyText = nullptr;

namespace kinder_text {

// Passed to both the allocation and its release, with 60 for the message table and 150 for
// inserted text; keep each pair the same.
const char KinderTextSource[] = "Lumo\\alg_kinder_messagebar";

// Ends a message after this string, while N goes on with the entry that follows it in the index.
constexpr KinderIndexEntry E(int string) { return {static_cast<std::int16_t>(string), -1}; }
constexpr KinderIndexEntry N(int string) { return {static_cast<std::int16_t>(string), KinderLinkNext}; }

} // namespace

// The position of an entry is its message number, and N relies on the next entry, so inserting or
// moving one changes other messages. Message 68 joins strings 189, 190, 191 and 192 from entries
// 68 to 71. A string may appear in several entries, as 239 does in 132 and 133.
const KinderIndexEntry KinderMessageIndex[KinderMessageCount] = {
    kinder_text::E(0),   kinder_text::E(1),   kinder_text::E(2),   kinder_text::E(3),   kinder_text::E(4),   kinder_text::E(5),   kinder_text::E(6),   kinder_text::E(7),   kinder_text::E(8),   kinder_text::N(9),   // 0-9
    kinder_text::E(10),  kinder_text::E(11),  kinder_text::N(12),  kinder_text::N(13),  kinder_text::E(14),  kinder_text::E(15),  kinder_text::E(16),  kinder_text::E(17),  kinder_text::E(18),  kinder_text::E(19),  // 10-19
    kinder_text::E(20),  kinder_text::E(21),  kinder_text::E(50),  kinder_text::N(51),  kinder_text::E(52),  kinder_text::E(53),  kinder_text::E(58),  kinder_text::E(59),  kinder_text::N(55),  kinder_text::E(56),  // 20-29
    kinder_text::E(23),  kinder_text::E(24),  kinder_text::E(25),  kinder_text::E(26),  kinder_text::E(27),  kinder_text::E(28),  kinder_text::E(29),  kinder_text::E(30),  kinder_text::E(31),  kinder_text::E(32),  // 30-39
    kinder_text::E(33),  kinder_text::E(34),  kinder_text::E(35),  kinder_text::E(36),  kinder_text::E(37),  kinder_text::E(38),  kinder_text::E(39),  kinder_text::E(40),  kinder_text::E(41),  kinder_text::E(42),  // 40-49
    kinder_text::E(43),  kinder_text::E(44),  kinder_text::E(45),  kinder_text::E(46),  kinder_text::E(47),  kinder_text::N(62),  kinder_text::E(63),  kinder_text::N(67),  kinder_text::E(68),  kinder_text::N(86),  // 50-59
    kinder_text::E(87),  kinder_text::N(88),  kinder_text::E(89),  kinder_text::E(96),  kinder_text::E(97),  kinder_text::E(161), kinder_text::N(162), kinder_text::E(163), kinder_text::N(189), kinder_text::N(190), // 60-69
    kinder_text::N(191), kinder_text::E(192), kinder_text::N(168), kinder_text::E(169), kinder_text::N(170), kinder_text::E(171), kinder_text::N(172), kinder_text::E(173), kinder_text::N(174), kinder_text::E(175), // 70-79
    kinder_text::E(180), kinder_text::N(181), kinder_text::N(182), kinder_text::N(183), kinder_text::E(184), kinder_text::N(194), kinder_text::E(195), kinder_text::E(187), kinder_text::N(197), kinder_text::N(198), // 80-89
    kinder_text::E(199), kinder_text::N(200), kinder_text::E(201), kinder_text::N(202), kinder_text::E(203), kinder_text::N(204), kinder_text::E(205), kinder_text::N(206), kinder_text::E(207), kinder_text::E(210), // 90-99
    kinder_text::E(209), kinder_text::E(212), kinder_text::E(211), kinder_text::E(213), kinder_text::E(215), kinder_text::E(220), kinder_text::E(222), kinder_text::E(216), kinder_text::E(221), kinder_text::E(219), // 100-109
    kinder_text::E(218), kinder_text::E(217), kinder_text::E(223), kinder_text::E(224), kinder_text::E(225), kinder_text::E(214), kinder_text::E(227), kinder_text::E(228), kinder_text::E(229), kinder_text::E(230), // 110-119
    kinder_text::E(231), kinder_text::N(177), kinder_text::E(178), kinder_text::N(194), kinder_text::E(195), kinder_text::E(156), kinder_text::E(157), kinder_text::E(158), kinder_text::N(235), kinder_text::E(236), // 120-129
    kinder_text::E(237), kinder_text::N(238), kinder_text::E(239), kinder_text::N(239), kinder_text::E(240), kinder_text::N(241), kinder_text::E(242), kinder_text::E(243), kinder_text::E(244), kinder_text::E(245), // 130-139
    kinder_text::E(246), kinder_text::N(277), kinder_text::E(278), kinder_text::E(279), kinder_text::E(280), kinder_text::E(281), kinder_text::E(282),                         // 140-146
};

// Takes ownership of data: it is released here on failure, and on success the table holds it until
// AL_KinderMsgFileFree releases both. Null data gives null with no diagnostic, since the loader
// has already reported the missing file.
AL_MsgTable* AL_KinderMsgDecode(std::uint8_t* data, std::size_t size, const char* name) {
    using namespace kinder_text;
    if (!data) return nullptr;
    const std::int32_t count = AL_MsgRunCount(data, size);
    if (count <= 0) {
        RuntimeDiagnostic("%s: the message file holds no offset table; its texts stay blank.\n", name ? name : "?");
        FileFree(data);
        return nullptr;
    }
    auto* table = static_cast<AL_MsgTable*>(MemCalloc(1, sizeof(AL_MsgTable), KinderTextSource, 60));
    if (!table) {
        FileFree(data);
        return nullptr;
    }
    *table = {data, size, count};
    return table;
}

AL_MsgTable* AL_KinderMsgFileLoad() {
    using namespace kinder_text;
    // The old file goes before the new one is read, so a failed load leaves slot 0 empty instead
    // of showing the former language.
    AL_KinderMsgFileFree(0);
    static const char Suffix[] = "jefsgi";
    // An out-of-range language falls back to 1, the letter e. Language 3 gives
    // msgLumoKinWhole_s.prs, and 9 gives msgLumoKinWhole_e.prs.
    const int language = TextLanguage >= 0 && TextLanguage < 6 ? TextLanguage : 1;
    const std::string name = std::string("msgLumoKinWhole_") + Suffix[language] + ".prs";
    std::size_t size = 0;
    auto* data = static_cast<std::uint8_t*>(PrsFileLoad(name.c_str(), &size));
    if (!data) {
        RuntimeDiagnostic("%s: missing; the kindergarten shows no texts.\n", name.c_str());
        return nullptr;
    }
    KinderMsgSlots[0].file = AL_KinderMsgDecode(data, size, name.c_str());
    return KinderMsgSlots[0].file;
}

// Any slot value other than 1 means slot 0. The data is released before the table because the
// table holds the only pointer to it used here.
void AL_KinderMsgFileFree(int slot) {
    using namespace kinder_text;
    KinderMsgSlot& s = KinderMsgSlots[slot == 1 ? 1 : 0];
    if (s.file) {
        FileFree(s.file->data);
        MemFree(s.file, KinderTextSource, 60);
    }
    // Clears the index and its count as well, and makes a second call harmless.
    s = {};
}

// The index is not copied, so the array must stay alive while the slot uses it. A null index
// forces the count to 0, which makes every number out of range.
void AL_KinderSetMessageIndex(int slot, const KinderIndexEntry* index, int count) {
    using namespace kinder_text;
    KinderMsgSlot& s = KinderMsgSlots[slot == 1 ? 1 : 0];
    s.index = index;
    s.indexCount = index ? count : 0;
}

// Gives the string of this one entry and ignores its link; AL_KinderJoinMessage follows the chain.
const char* AL_KinderGetMessage(int number, int slot) {
    using namespace kinder_text;
    if (slot < 0 || slot > 1) return nullptr;
    const KinderMsgSlot& s = KinderMsgSlots[slot];
    if (!s.file || !s.index || number < 0 || number >= s.indexCount) return nullptr;
    return AL_MsgTableText(s.file, s.index[number].string);
}

// Returns whether at least one string was found, even an empty one; out is emptied first in every
// case. For message 12 it visits entries 12, 13 and 14, then stops at the link -1.
bool AL_KinderJoinMessage(int number, int slot, std::string* out) {
    using namespace kinder_text;
    out->clear();
    if (number < 0 || slot < 0 || slot > 1) return false;
    const KinderMsgSlot& s = KinderMsgSlots[slot];
    bool any = false;
    // A chain is at most as long as the index; a link back into it ends it.
    for (int steps = 0; number >= 0 && number < s.indexCount && steps < s.indexCount; ++steps) {
        // An entry whose string is absent adds no text and no line break, but its link is still
        // followed.
        const char* text = AL_KinderGetMessage(number, slot);
        if (text) {
            if (any) *out += '\n';
            *out += text;
            any = true;
        }
        const std::int16_t link = s.index[number].link;
        // The step to the next entry is tested before the end conditions. Other than these, a link
        // is the number of the entry to jump to.
        if (link == KinderLinkNext) ++number;
        else if (link < 0 || link == 8192) break;
        else number = link;
    }
    return any;
}

// The caller owns the picture and releases it with AL_KinderFreePicture. On failure width and
// height are not written, so they keep what the caller put there.
EfMsgTex* AL_KinderMakeTextPicture(const char* text, std::uint16_t* width, std::uint16_t* height) {
    using namespace kinder_text;
    if (!text) return nullptr;
    EfMsgTex* picture = EfMsgTexCreate(text, TextLanguage);
    if (!picture) return nullptr;
    std::uint16_t w = 0, h = 0;
    EfMsgTextMeasure(text, picture, TextLanguage, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return picture;
}

EfMsgTex* AL_KinderMakeMessagePicture(int number, int slot, std::uint16_t* width, std::uint16_t* height) {
    using namespace kinder_text;
    std::string text;
    if (!AL_KinderJoinMessage(number, slot, &text)) return nullptr;
    return AL_KinderMakeTextPicture(text.c_str(), width, height);
}

void AL_KinderFreePicture(EfMsgTex* picture) {
    using namespace kinder_text;
    if (picture) EfMsgTexFree(picture);
}

// Replaces the first '<' and the character after it; later tokens stay as they are. With "Hi <n!"
// and "Bo", before is 3, after is 5 and total is 3 + 2 + 1 = 6, giving "Hi Bo!". On success the
// caller owns the result and releases it with AL_KinderTextFree; on failure the result pointer is
// null.
int AL_KinderInsertText(const char* templ, const char* insert, char** out) {
    using namespace kinder_text;
    if (!out) return 0;
    *out = nullptr;
    if (!templ) templ = "";
    if (!insert) insert = "";
    const std::size_t length = std::strlen(templ), added = std::strlen(insert);
    const char* token = std::strchr(templ, '<');
    // The result is sized from what it will hold: the template unchanged without a
    // token; else the text around the token (two characters, or one at the end).
    std::size_t before = length, after = length;
    if (token) {
        before = static_cast<std::size_t>(token - templ);
        // A '<' that ends the template has only the terminator behind it. Skipping two there would
        // put after beyond length, and the unsigned length - after would wrap to a huge copy size.
        after = token[1] ? before + 2 : before + 1;
    }
    const std::size_t total = token ? before + added + (length - after) : length;
    char* text = static_cast<char*>(MemAlloc(total + 1, KinderTextSource, 150));
    if (!text) return 0;
    // Without a token before equals length, so this copies the whole template and the insert is
    // dropped.
    std::memcpy(text, templ, before);
    if (token) {
        std::memcpy(text + before, insert, added);
        std::memcpy(text + before + added, templ + after, length - after);
    }
    text[total] = 0;
    *out = text;
    return 1;
}

// Only for text from AL_KinderInsertText, whose allocation uses the same source and number.
void AL_KinderTextFree(char* text) {
    using namespace kinder_text;
    if (text) MemFree(text, KinderTextSource, 150);
}

// Frees the former picture first, so repeated calls do not leak one. The text is seven lines of 50
// characters, each ended by a line break.
void AL_KinderDummyTextCreate() {
    using namespace kinder_text;
    AL_KinderDummyTextFree();
    std::string text;
    for (int line = 0; line < 7; ++line) {
        for (int i = 0; i < 10; ++i) text += "DUMMY";
        text += '\n';
    }
    AL_KinderDummyText = AL_KinderMakeTextPicture(text.c_str(), nullptr, nullptr);
}

void AL_KinderDummyTextFree() {
    using namespace kinder_text;
    AL_KinderFreePicture(AL_KinderDummyText);
    // Reset so that a second free, or the one at the start of the next create, finds nothing to
    // release.
    AL_KinderDummyText = nullptr;
}
