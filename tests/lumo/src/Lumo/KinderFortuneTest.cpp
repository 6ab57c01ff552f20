// The fortune teller: her name entry, her greeting by what the player carries,
// the name list's language, the one-placeholder fill and the random name.
#include "src/Lumo/KinderFortune.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace lumotest {
namespace {

// Name-font bytes of a plain text (a printable character c is c - 32).
std::string Font(const char* text) {
    std::string out;
    // 'M' is 77 and becomes 45, so "Mimi" gives 45, 73, 77, 73. A space would become 0 and end the
    // name early wherever it is read as a C string.
    for (const char* c = text; *c; ++c) out.push_back(static_cast<char>(*c - 32));
    return out;
}

// The grid cell of a code (the first one holding it).
void CellOf(std::uint8_t code, KinderNameEntry* e) {
    // The search goes row by row, so a code held by several cells gives the one highest up, then
    // furthest left.
    for (int r = 0; r < KinderNameRows; ++r)
        for (int c = 0; c < KinderNameColumns; ++c)
            if (KinderNameGrid[r][c] == code) {
                e->gridRow = static_cast<std::uint16_t>(r);
                e->gridColumn = static_cast<std::uint16_t>(c);
                return;
            }
    // FAIL leaves this function but not the test that called it, so the entry keeps its old cursor
    // and the case goes on.
    FAIL() << "no cell holds " << int(code);
}

// Keys as a player would think of them; the test turns each into a button and, where needed, a
// cursor position on the side buttons.
enum Key { Confirm, Back, End, Cancel, CaretRight };

// Codes 239 and 240 are modifiers: they change the character before the caret instead of adding
// one, so length and caret stay as they were. 170 with 239 becomes 171, while 200 has no changed
// form and is kept. Code 95 is the blank: END strips it from the tail, so 33, 34, 95, 95 is
// accepted as 33, 34, and a name of nothing else counts as cancelled.
TEST(KinderFortuneName, EntryKeysWriteTheName) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> name; // the record's name
        int caret;                      // -1: where the entry puts it
        std::uint8_t pick;              // the grid code the cursor is on (0: none)
        std::vector<Key> keys;
        std::vector<std::uint8_t> want;
        // A result of 0 means the entry is still going on, 1 that the name was accepted and 2 that
        // it was cancelled; open falls to 0 with either of the last two.
        int wantCaret, result, open;
    } cases[] = {
        {"a seventh character fills the name", {33, 34, 35, 36, 37, 38}, -1, 65, {Confirm}, {33, 34, 35, 36, 37, 38, 65}, 7, 0, 1},
        {"no eighth character", {33, 34, 35, 36, 37, 38, 39}, -1, 65, {Confirm, Confirm}, {33, 34, 35, 36, 37, 38, 39}, 7, 0, 1},
        {"END drops trailing blanks", {33, 34, 95, 95}, -1, 0, {End}, {33, 34}, 2, 1, 0},
        {"END on blanks only is cancelled", {95, 95}, -1, 0, {End}, {}, 0, 2, 0},
        {"CANCEL", {33, 34}, -1, 0, {Cancel}, {33, 34}, 2, 2, 0},
        {"239 after 170 makes 171", {170}, -1, 239, {Confirm}, {171}, 1, 0, 1},
        {"239 after 165 makes 254", {165}, -1, 239, {Confirm}, {254}, 1, 0, 1},
        {"239 after 200 changes nothing", {200}, -1, 239, {Confirm}, {200}, 1, 0, 1},
        {"240 after 206 makes 208", {206}, -1, 240, {Confirm}, {208}, 1, 0, 1},
        {"a modifier at caret 0 changes nothing", {170}, 0, 239, {Confirm}, {170}, 0, 0, 1},
        {"B at caret 0 takes the first character", {33, 34}, 0, 0, {Back}, {34}, 0, 0, 1},
        {"B at the end takes the last character", {33, 34}, -1, 0, {Back}, {33}, 1, 0, 1},
        {"B on an empty name keeps it empty", {}, -1, 0, {Back}, {}, 0, 0, 1},
        {"the caret passing the end fills blanks", {33}, -1, 0, {CaretRight, CaretRight}, {33, 95, 95}, 3, 0, 1},
        {"a character over one in the middle", {33, 34, 35}, 1, 65, {Confirm}, {33, 65, 35}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t record[64] = {};
        // The name sits at byte 18 of the record. The record is zeroed, so the byte after the
        // copied name ends it and the entry can find its length.
        if (!c.name.empty()) std::memcpy(record + 18, c.name.data(), c.name.size());
        KinderNameEntry e;
        AL_KinderFoNameEntryOpen(&e, record);
        EXPECT_EQ(e.length, static_cast<int>(c.name.size()));
        // Opening puts the caret behind the last character, so a case that wants another place has
        // to set it after the open.
        if (c.caret >= 0) e.caret = static_cast<std::int8_t>(c.caret);
        if (c.pick) CellOf(c.pick, &e);
        for (Key k : c.keys) {
            // 0x04 is the confirm button and 0x02 takes a character away. END, CANCEL and the
            // caret key are also pressed with confirm, after the cursor is put on them.
            std::uint32_t pressed = 0x04;
            if (k == Back) pressed = 0x02;
            if (k == End || k == Cancel || k == CaretRight) {
                // Columns 16 and 17 lie beside the letters, and sideRow picks the button there:
                // row 0 holds the caret keys, with the right one in column 17, row 1 is END and
                // row 2 is CANCEL.
                e.gridColumn = k == CaretRight ? 17 : 16;
                e.sideRow = k == End ? 1 : k == Cancel ? 2 : 0;
            }
            // The menu argument is 0, so the cursor stays where the case put it between two
            // presses.
            AL_KinderFoNameInput(&e, 0, pressed);
        }
        // Two CaretRight presses on the name 33 give 33, 95, 95: moving past the end writes blanks
        // and lengthens the name.
        EXPECT_EQ(std::vector<std::uint8_t>(e.name, e.name + e.length), c.want);
        EXPECT_EQ(e.name[e.length], 0) << "terminated";
        EXPECT_EQ(e.caret, c.wantCaret);
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.open, c.open);
    }
}

// The letters fill columns 0 to 15 and rows 0 to 14; the side buttons fill columns 16 and 17 and
// side rows 0 to 2. Up and down (0x10, 0x20) move gridRow among the letters but sideRow among the
// buttons. Left and right (0x40, 0x80) step between 16 and 17 on side row 0, but on side row 1
// both columns count as one button: left from 17 goes to 15, right from 16 goes to 0.
TEST(KinderFortuneName, CursorWrapsAroundTheGridAndTheSideButtons) {
    struct Case {
        std::uint16_t side, row, column;
        std::uint32_t menu;
        std::uint16_t wantSide, wantRow, wantColumn;
    } cases[] = {
        {0, 0, 3, 0x10, 0, 14, 3},   {0, 14, 3, 0x20, 0, 0, 3},  {0, 5, 16, 0x10, 2, 5, 16},
        {2, 5, 17, 0x20, 0, 5, 17},  {0, 5, 0, 0x40, 0, 5, 17},  {0, 5, 17, 0x40, 0, 5, 16},
        {1, 5, 17, 0x40, 1, 5, 15},  {0, 5, 16, 0x80, 0, 5, 17}, {1, 5, 16, 0x80, 1, 5, 0},
        {0, 5, 17, 0x80, 0, 5, 0},   {0, 5, 15, 0x80, 0, 5, 16},
    };
    for (const Case& c : cases) {
        KinderNameEntry e;
        AL_KinderFoNameEntryOpen(&e, nullptr);
        e.sideRow = c.side;
        e.gridRow = c.row;
        e.gridColumn = c.column;
        // A value other than 0 is needed here to show that moving the cursor restarts its
        // blinking.
        e.cursorBlink = 30;
        EXPECT_EQ(AL_KinderFoNameInput(&e, c.menu, 0), 0x8000);
        EXPECT_EQ(e.sideRow, c.wantSide) << c.side << "," << c.row << "," << c.column << " menu " << c.menu;
        EXPECT_EQ(e.gridRow, c.wantRow);
        EXPECT_EQ(e.gridColumn, c.wantColumn);
        EXPECT_EQ(e.cursorBlink, 0);
    }
}

TEST(KinderFortuneTalk, GreetingDependsOnWhatThePlayerCarries) {
    struct Case {
        const char* what;
        bool pet;
        int group;
        bool named;
        std::vector<int> said;
        int next;
    } cases[] = {
        {"no pet", false, -1, false, {0, 1, 2, 10}, 17},
        {"an egg (group 0)", true, 0, false, {0, 1, 2, 9, 10}, 17},
        {"a named child", true, 1, true, {0, 1, 2, 3, 4}, 2},
        {"an unnamed child", true, 1, false, {0, 1, 2, 5, 6}, 4},
        {"an unnamed adult", true, 3, false, {0, 1, 2, 7, 8}, 4},
    };
    for (const Case& c : cases) {
        int script[KinderFoScriptMax], count = 0;
        EXPECT_EQ(AL_KinderFoGreeting(c.pet, c.group, c.named, script, &count), c.next) << c.what;
        std::vector<int> said;
        // The script also holds negative entries, which are not spoken lines; they are left out
        // before the comparison.
        for (int i = 0; i < count; ++i)
            if (script[i] >= 0) said.push_back(script[i]);
        EXPECT_EQ(said, c.said) << c.what;
    }
}

TEST(KinderFortuneTalk, NamesComeFromTheJapaneseListOnlyInJapanese) {
    // Language 0 is the one that takes list 0; the other five share list 1.
    const int want[6] = {0, 1, 1, 1, 1, 1};
    for (int language = 0; language < 6; ++language)
        EXPECT_EQ(AL_KinderFoNameListLanguage(language), want[language]) << "language " << language;
}

TEST(KinderFortuneTalk, ANameFillsOnlyTheFirstPlaceholder) {
    struct Case {
        const char* templ;
        const char* insert;
        const char* want;
    } cases[] = {
        {"Its name is %s! I am 100% sure.", "Mimi", "Its name is Mimi! I am 100% sure."},
        {"%s and %s", "Pip", "Pip and %s"},
        {"%d %s %n", "%s%n", "%d %s%n %n"},
        {"no placeholder", "Pip", "no placeholder"},
        {nullptr, "Pip", ""},
    };
    // The third case has "%s%n" as the name itself: it must come out as plain text, and the "%n"
    // behind it in the template must stay. A printf call with the template as its format would
    // treat both templates' other signs as conversions. A null template gives an empty string.
    for (const Case& c : cases) EXPECT_EQ(AL_KinderFillOne(c.templ, "%s", c.insert), c.want);
    // The name goes in as font bytes and comes out as plain characters between two control codes;
    // for argument 1 each code has an extra byte before and after it, for argument 0 it hasn't.
    EXPECT_EQ(AL_KinderFoNameText(Font("Mimi").c_str(), 1), "\x0E\xFF\x11\x0F" "Mimi" "\x0E\xFF\x10\x0F");
    EXPECT_EQ(AL_KinderFoNameText(Font("Mimi").c_str(), 0), "\xFF\x11" "Mimi" "\xFF\x10");
}

// An expanded message file of the given strings in the game's layout.
AL_MsgTable* Table(const std::vector<std::string>& texts) {
    // There is one offset more than there are texts. It is never written below and keeps its 0xFF
    // bytes, which closes the offset list.
    std::vector<std::uint8_t> bytes(4 * (texts.size() + 1), 0xFF);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The offset is the size before the text is added. For Mimi, Pip and Bobo the list takes 4
        // * 4 = 16 bytes, so the texts start at 16, 21 and 25.
        const auto at = static_cast<std::uint32_t>(bytes.size());
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(at >> (24 - 8 * b));
        bytes.insert(bytes.end(), texts[i].c_str(), texts[i].c_str() + texts[i].size() + 1);
    }
    // The vector ends with this function while the table is returned, so the decoder gets a block
    // from the game's own allocator.
    auto* data = static_cast<std::uint8_t*>(MemAlloc(bytes.size(), "KinderFortuneTest", 1));
    std::memcpy(data, bytes.data(), bytes.size());
    return AL_KinderMsgDecode(data, bytes.size(), "test");
}

class KinderFortuneRoomTest : public Garden {
protected:
    // Whatever name list the room was created with is dropped, so each test starts without names
    // and adds its own if it needs them. The pointer is cleared with it so that freeing the room
    // doesn't meet the old list again.
    void SetUp() override {
        Garden::SetUp();
        room_ = AL_KinderFoRoomCreate(nullptr);
        AL_MsgFileFree(room_->names);
        room_->names = nullptr;
        room_->nameCount = 0;
        room_->answered = 1;
    }
    void TearDown() override {
        AL_KinderFoRoomFree(room_);
        Garden::TearDown();
    }
    KinderFortuneRoom* room_ = nullptr;
};

// With nameCount at 0 there is nothing to draw in step 4, so the room goes to 13 and from there
// opens the entry and waits in 14.
TEST_F(KinderFortuneRoomTest, WithoutNamesTheTellerGoesStraightToTheNameEntry) {
    room_->step = 4;
    AlgKinderFoStep(room_);
    EXPECT_EQ(room_->step, 13u);
    AlgKinderFoStep(room_);
    EXPECT_EQ(room_->step, 14u);
    EXPECT_EQ(room_->entry.open, 1);
}

TEST_F(KinderFortuneRoomTest, ARandomNameComesFromTheList) {
    const std::vector<std::string> names = {Font("Mimi"), Font("Pip"), Font("Bobo")};
    room_->names = Table(names);
    // The count is kept apart from the table and has to match the three texts put into it.
    room_->nameCount = 3;
    room_->step = 4;
    AlgKinderFoStep(room_);
    EXPECT_EQ(room_->step, 5u);
    const std::string drawn(room_->entry.name);
    // The draw is random, so any of the three names is right; the test makes no claim about which
    // one comes.
    EXPECT_TRUE(drawn == names[0] || drawn == names[1] || drawn == names[2]) << drawn;
}

} // namespace
} // namespace lumotest
