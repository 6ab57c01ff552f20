// The principal's room: which pages a topic reads, the reader's navigation
// buttons by row, the topic list's cursor and scroll, the buttons' texts.
#include "src/Lumo/KinderPrincipal.h"

#include "src/main_gc/GameMemory.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace lumotest {
namespace {

// "MsgAlKinderPr" as the room reads it: 190 texts, the listed ones empty.
AL_MsgTable* PrincipalFile(const std::vector<int>& empty) {
    std::vector<std::string> texts;
    for (int i = 0; i < 190; ++i) texts.push_back("m" + std::to_string(i));
    for (int e : empty) texts[static_cast<std::size_t>(e)].clear();
    // One 4-byte offset for each text and one more left at 0xFF to end the table. With 190 texts
    // the table takes 4 x 191 = 764 bytes, which is where the first text starts.
    std::vector<std::uint8_t> bytes(4 * (texts.size() + 1), 0xFF);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto at = static_cast<std::uint32_t>(bytes.size());
        // High byte first: offset 764 is stored as 00 00 02 FC.
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(at >> (24 - 8 * b));
        // The extra byte is the closing zero, so an emptied text still has an offset and one byte
        // of its own.
        bytes.insert(bytes.end(), texts[i].c_str(), texts[i].c_str() + texts[i].size() + 1);
    }
    auto* data = static_cast<std::uint8_t*>(MemAlloc(bytes.size(), "KinderPrincipalTest", 1));
    std::memcpy(data, bytes.data(), bytes.size());
    return AL_KinderMsgDecode(data, bytes.size(), "MsgAlKinderPr");
}

TEST(KinderPrincipal, TopicsReadTheirPagesUpToTheNextTitle) {
    struct Case {
        // Empty pages are left out, except the topic's first: topic 1 without text 6 reads 5 and
        // 7, but topic 2 keeps 9 though it is empty. A topic therefore has a page to open on in
        // each row.
        int topic;
        std::vector<int> empty;
        std::vector<int> pages;
    } cases[] = {
        {0, {}, {1, 2, 3}},
        {20, {}, {88, 89}},
        {26, {}, {174, 175, 176, 177, 178, 179, 180, 181}},
        {1, {6}, {5, 7}},
        {2, {9}, {9, 10, 11, 12, 13}},
        {4, {19, 20}, {18}},
    };
    for (const Case& c : cases) {
        AL_MsgTable* file = PrincipalFile(c.empty);
        ASSERT_NE(file, nullptr);
        int pages[64];
        const int n = AL_KinderPrTopicPages(c.topic, file, pages, 64);
        EXPECT_EQ(std::vector<int>(pages, pages + n), c.pages) << "topic " << c.topic;
        AL_MsgFileFree(file);
    }
    // Without the room's file a topic still opens on its first page (shown empty).
    int pages[64];
    const int n = AL_KinderPrTopicPages(20, nullptr, pages, 64);
    EXPECT_EQ(std::vector<int>(pages, pages + n), std::vector<int>{88});
}

TEST(KinderPrincipal, NavigationButtonsFollowTheRow) {
    struct Case {
        // Button 0 goes back, 1 goes forward and 2 leaves. A move skips a button the row lacks and
        // stays put at the end: on row 26, left from 2 passes over 1 and lands on 0, and on row 0,
        // left from 1 stays on 1.
        int row;
        bool previous, next;
        int choice, direction, want;
    } cases[] = {
        {0, false, true, 2, -1, 1},   {0, false, true, 1, -1, 1},  {0, false, true, 1, +1, 2},
        {26, true, false, 2, -1, 0},  {26, true, false, 0, +1, 2}, {26, true, false, 0, -1, 0},
        {5, true, true, 2, -1, 1},    {5, true, true, 1, -1, 0},   {5, true, true, 2, +1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AL_KinderPrHasNav(c.row, 0), c.previous) << "row " << c.row;
        EXPECT_EQ(AL_KinderPrHasNav(c.row, 1), c.next) << "row " << c.row;
        EXPECT_TRUE(AL_KinderPrHasNav(c.row, 2));
        EXPECT_EQ(AL_KinderPrNavMove(c.row, c.choice, c.direction), c.want)
            << "row " << c.row << " from " << c.choice << " by " << c.direction;
    }
}

TEST(KinderPrincipal, TheListScrollsAndBackJumpsToTheLastRow) {
    enum Key { Up, Down, Back };
    struct Case {
        // `cursor` is the place in a window of five rows, 0 to 4, and `scroll` the topic at its
        // top, at most 23. The list scrolls only when the cursor is at the window's edge: up from
        // {0, 3} gives {0, 2}, but up from {2, 3} gives {1, 3}.
        std::int8_t cursor, scroll;
        Key key;
        bool moved;
        std::int8_t wantCursor, wantScroll;
    } cases[] = {
        {0, 0, Up, false, 0, 0},    {0, 3, Up, true, 0, 2},     {2, 3, Up, true, 1, 3},
        {4, 0, Down, true, 4, 1},   {4, 23, Down, false, 4, 23}, {1, 23, Down, true, 2, 23},
        {2, 5, Back, true, 4, 23},  {1, 23, Back, true, 4, 23}, {4, 23, Back, false, 4, 23},
    };
    for (const Case& c : cases) {
        KinderTopicCursor k{c.cursor, c.scroll};
        const bool moved = c.key == Up ? AL_KinderPrListUp(&k) : c.key == Down ? AL_KinderPrListDown(&k)
                                                                               : AL_KinderPrListBack(&k);
        EXPECT_EQ(moved, c.moved) << int(c.cursor) << "," << int(c.scroll) << " key " << c.key;
        EXPECT_EQ(k.cursor, c.wantCursor);
        EXPECT_EQ(k.scroll, c.wantScroll);
    }
    const KinderTopicCursor last{4, 23};
    EXPECT_EQ(KinderTopicTable[last.Row()], 182) << "the last row is the way back";
}

TEST(KinderPrincipal, ButtonTextsByLanguageAsStoredBytes) {
    struct Case {
        int language;
        // The literals are split after the accented byte because a hex escape swallows the hex
        // digits that follow: unsplit, the C of "CK" would join \xDC. Language 9 has no texts of
        // its own and gets those of language 0.
        const char* texts[3];
    } cases[] = {
        {0, {"BACK", "NEXT", "EXIT"}},
        {2, {"RETOUR", "SUIVANT", "SORTIE"}},
        {3, {"ATR\xC1" "S", "SIGUIENTE", "SALIR"}},
        {4, {"ZUR\xDC" "CK", "WEITER", "VERLASSEN"}},
        {5, {"INDIETRO", "AVANTI", "ESCI"}},
        {9, {"BACK", "NEXT", "EXIT"}},
    };
    for (const Case& c : cases)
        for (int b = 0; b < 3; ++b) EXPECT_STREQ(AL_KinderPrNavText(c.language, b), c.texts[b]) << c.language;
    EXPECT_EQ(std::strlen(AL_KinderPrNavText(3, 0)), 5u) << "one byte for the accented letter";
}

} // namespace
} // namespace lumotest
