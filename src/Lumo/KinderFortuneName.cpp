// The fortune teller's name entry and the texts she says a name in: a grid of
// name-font characters with two modifier keys, a caret, END and CANCEL; and the
// one-placeholder fill that puts a name into a message.
#include "src/Lumo/KinderFortune.h"

#include <cstring>

// Edits a pet's name of up to seven font codes and prepares texts that contain it.
// AL_KinderFoNameEntryOpen fills a KinderNameEntry, and AL_KinderFoNameInput then takes one frame
// of buttons at a time, moving a cursor over this grid and the side buttons until END or CANCEL
// clears `open` and sets `result`. All editing state lives in that entry, where the caret stays
// within 0 to `length` and the name keeps its final zero. The text helpers at the end are
// independent of the entry.
const std::uint8_t KinderNameGrid[KinderNameRows][KinderNameColumns] = {
    {161, 170, 180, 190, 201, 206, 221, 227, 232, 238, 237, 160, 226, 243, 248, 252},
    {163, 172, 182, 192, 202, 209, 222, 95, 233, 95, 195, 162, 95, 244, 249, 253},
    {165, 174, 184, 194, 203, 212, 223, 229, 234, 241, 95, 164, 228, 95, 250, 95},
    {167, 176, 186, 197, 204, 215, 224, 95, 235, 95, 240, 166, 95, 246, 247, 95},
    {169, 178, 188, 199, 205, 218, 225, 231, 236, 242, 239, 168, 230, 251, 245, 95},
    {95, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
    {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47},
    {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63},
    {64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79},
    {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95},
    {96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111},
    {112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127},
    {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143},
    {144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159},
};

namespace kinder_fortune {

constexpr int SoundCursor = 0x8000, SoundConfirm = 0x1007, SoundBack = 0x100A, SoundRefuse = 0x8009;

// Plain char may be signed, so codes above 127 must pass through this cast before they are
// compared with grid codes.
std::uint8_t At(const KinderNameEntry* e, int i) { return static_cast<std::uint8_t>(e->name[i]); }

} // namespace kinder_fortune

void AL_KinderFoNameEntryOpen(KinderNameEntry* e, const std::uint8_t* record) {
    std::memset(e, 0, sizeof *e);
    // The record holds seven bytes with no terminator of their own; the eighth byte of `name`
    // supplies it, and strlen below relies on that.
    if (record) std::memcpy(e->name, record + 18, KinderNameMax);
    e->name[KinderNameMax] = 0;
    e->open = 1;
    e->result = 0;
    e->length = e->caret = static_cast<std::int8_t>(std::strlen(e->name));
    // The cursor starts on CANCEL, so confirming at once closes the entry with result 2. Row 7 is
    // where the grid is entered when the cursor moves off the side buttons.
    e->sideRow = 2;
    e->gridRow = 7;
    e->gridColumn = 16;
}

// Results are not themselves accepted as input: 170 becomes 171 with key 239, and pressing it
// again leaves 171 alone.
std::uint8_t AL_KinderFoModified(std::uint8_t c, std::uint8_t modifier) {
    if (modifier == 239) {
        if (c == 165) return 254;
        if (c >= 170 && c <= 192 && c % 2 == 0) return static_cast<std::uint8_t>(c + 1);
        if (c == 197 || c == 199 || c == 206 || c == 209 || c == 212 || c == 215 || c == 218)
            return static_cast<std::uint8_t>(c + 1);
        // 194 skips a code because 195 is a grid character in its own right.
        if (c == 194) return 196;
    } else if (modifier == 240) {
        // These five codes stand three apart, leaving room for two forms each: 206 gives 207 with
        // key 239 and 208 with key 240.
        if (c == 206 || c == 209 || c == 212 || c == 215 || c == 218) return static_cast<std::uint8_t>(c + 2);
    }
    return c;
}

// Movement is handled first, so a confirm in the same frame acts on the new position. Back comes
// before confirm and returns, so with both pressed only back takes effect.
int AL_KinderFoNameInput(KinderNameEntry* e, std::uint32_t menu, std::uint32_t pressed) {
    using namespace kinder_fortune;
    if (!e->open) return 0;
    if (++e->cursorBlink >= 40) e->cursorBlink = 0;
    if (++e->caretBlink >= 40) e->caretBlink = 0;
    const bool side = e->gridColumn >= 16;
    int sound = 0;
    if (menu & 0xF0) {
        if (menu & 0x10) {
            if (side) e->sideRow = e->sideRow == 0 ? 2 : e->sideRow - 1;
            else e->gridRow = e->gridRow == 0 ? KinderNameRows - 1 : e->gridRow - 1;
        } else if (menu & 0x20) {
            if (side) e->sideRow = e->sideRow >= 2 ? 0 : e->sideRow + 1;
            else e->gridRow = e->gridRow >= KinderNameRows - 1 ? 0 : e->gridRow + 1;
        } else if (menu & 0x40) {
            // END and CANCEL span columns 16 and 17, while row 0 has a separate caret button in
            // each. Moving left from 17 therefore stops at 16 on row 0 but jumps to 15 on the
            // others.
            if (e->gridColumn == 0) e->gridColumn = 17;
            else if (e->gridColumn == 17) e->gridColumn = e->sideRow == 0 ? 16 : 15;
            else --e->gridColumn;
        } else if (menu & 0x80) {
            if (e->gridColumn >= 17) e->gridColumn = 0;
            else if (e->gridColumn == 16) e->gridColumn = e->sideRow == 0 ? 17 : 0;
            else ++e->gridColumn;
        }
        e->cursorBlink = 0;
        sound = SoundCursor;
    }
    if (pressed & 0x02) {
        if (e->caret > 0) --e->caret;
        if (e->length > 0) {
            if (e->caret < e->length) {
                // The count includes the terminator. With "ABC" and the caret at 3, the caret
                // drops to 2, one byte moves and the length becomes 2. With the caret already at
                // 0, the first character is removed.
                std::memmove(e->name + e->caret, e->name + e->caret + 1, static_cast<std::size_t>(e->length - e->caret));
                --e->length;
                e->name[e->length] = 0;
            }
            return SoundBack;
        }
        return SoundRefuse;
    }
    if (!(pressed & 0x04)) return sound;
    if (e->gridColumn >= 16) {
        // Trailing blanks are trimmed before the length is judged, so a name made only of blanks
        // gives result 2. Leading and inner blanks stay.
        if (e->sideRow == 1) {
            while (e->length > 0 && At(e, e->length - 1) == KinderNameBlank) --e->length;
            e->name[e->length] = 0;
            if (e->caret > e->length) e->caret = e->length;
            e->result = e->length > 0 ? 1 : 2;
            e->open = 0;
        } else if (e->sideRow == 2) {
            e->result = 2;
            e->open = 0;
        } else if (e->gridColumn == 16) {
            if (e->caret > 0) --e->caret;
        } else if (e->caret < KinderNameMax) {
            // Stepping past the end pads with a blank: length 2 and caret 2 become 3 and 3, with
            // 95 in the new place.
            ++e->caret;
            while (e->length < e->caret) e->name[e->length++] = static_cast<char>(KinderNameBlank);
            e->name[e->length] = 0;
        }
        return SoundConfirm;
    }
    const std::uint8_t c = KinderNameGrid[e->gridRow % KinderNameRows][e->gridColumn];
    if (c == 239 || c == 240) {
        if (e->caret > 0) {
            char& before = e->name[e->caret - 1];
            before = static_cast<char>(AL_KinderFoModified(static_cast<std::uint8_t>(before), c));
        }
    } else if (e->caret < KinderNameMax) {
        // Typing overwrites at the caret instead of inserting, so the length grows only at the
        // end. With the caret at 7 nothing is written.
        e->name[e->caret++] = static_cast<char>(c);
        if (e->length < e->caret) e->length = e->caret;
        e->name[e->length] = 0;
    }
    return SoundConfirm;
}

std::string AL_KinderFillOne(const char* templ, const char* token, const std::string& insert) {
    const std::string t = templ ? templ : "";
    const std::size_t at = token && *token ? t.find(token) : std::string::npos;
    // This return also covers a null or empty token, which must not reach the strlen below.
    if (at == std::string::npos) return t;
    return t.substr(0, at) + insert + t.substr(at + std::strlen(token));
}

std::string AL_KinderFoNameText(const char* name, int language) {
    std::uint16_t codes[KinderNameMax + 1];
    std::uint8_t bytes[KinderNameMax + 1] = {};
    // At most seven bytes go into a zeroed buffer of eight, so the name ends in a zero even when
    // the source has none within that range.
    if (name) std::memcpy(bytes, name, strnlen(name, KinderNameMax));
    AL_MsgNameToCode(bytes, codes, KinderNameMax + 1);
    // Each code may take two bytes and a mode switch around it.
    char text[4 * (KinderNameMax + 1) + 4];
    AL_MsgCodeToStr(codes, language == 0, text, static_cast<int>(sizeof text));
    const std::string on = "\xFF\x11", off = "\xFF\x10";
    if (language == 0) return on + text + off;
    return "\x0E" + on + "\x0F" + text + "\x0E" + off + "\x0F";
}

int AL_KinderFoNameListLanguage(int language) { return language == 0 ? 0 : 1; }
