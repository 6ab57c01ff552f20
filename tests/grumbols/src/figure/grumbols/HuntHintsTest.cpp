// Hint texts: the path of a stage's hint file, the sample stage's file and
// table, the first and next lookups, and hint files and tables that do not
// agree with each other.
#include <gtest/gtest.h>

#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace grumbolstest {
namespace {

// The flag picks the folder, Message when set and MessageK when clear, and the language number
// picks one letter before the ending: 0 gives j, 1 gives e, 2 gives f and 5 gives i. So eh0012
// with language 5 and the flag clear becomes MessageK/eh0012i.prs.
TEST(HintPath, JoinsThePromptFolderTheNameTheLanguageAndTheEnding) {
    struct Case {
        const char* name;
        int language;
        bool pad;
        const char* path;
    };
    const std::string longName(40, 'x');
    const Case cases[] = {
        {"eh0005", 1, true, "Message/eh0005e.prs"},
        {"eh0005", 1, false, "MessageK/eh0005e.prs"},
        {"eh0012", 0, true, "Message/eh0012j.prs"},
        {"eh0012", 5, false, "MessageK/eh0012i.prs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(HintMessagePath(c.name, c.language, c.pad), c.path);
    }
    // A name longer than the original's 32-character buffer is kept whole.
    EXPECT_EQ(HintMessagePath(longName.c_str(), 2, false), "MessageK/" + longName + "f.prs");
}

// The sample stage's table: three hiding places with hints 0..8.
constexpr HintRow SampleHints[] = {
    {1, 0, {0, 1, 2}}, {0, 3, {3, 4, 5}}, {4, 2, {6, 7, 8}}, {HintTableEnd, 0, {0, 0, 0}}};

// The lookups work through three globals: the hunt, the hint table and the loaded file. This
// fixture points the first two at a hand-made hunt and SampleHints, with no manager task running,
// and lets the tests load the file.
class HuntHintsTest : public testing::Test {
protected:
    void SetUp() override {
        hunt_ = {};
        // A zeroed slot would read as kind 0, which is a real kind with its own row in
        // SampleHints, so unused slots must be marked empty explicitly.
        for (HuntTarget& t : hunt_.targets) t.kind = HuntSlotEmpty;
        // The kinds and ids repeat the first three rows of SampleHints in order; a target is
        // matched to its hints by this pair.
        hunt_.targets[0] = {1, 0, {0, 0, 0}};
        hunt_.targets[1] = {0, 3, {0, 0, 0}};
        hunt_.targets[2] = {4, 2, {0, 0, 0}};
        CurrentHunt = &hunt_;
        CurrentHintTable = SampleHints;
        TextLanguage = 1;
        KeyboardPrompts = 1;
    }
    // The pointer to hunt_ is cleared because the member dies with the test. file_ can be null
    // here, either because the test loaded nothing or because it freed the file itself.
    void TearDown() override {
        CurrentHunt = nullptr;
        CurrentHintTable = nullptr;
        HintMessageFree(file_);
        CurrentHintFile = nullptr;
    }
    // Hint paths are relative, so the load has to run from the sample tree's root. The caller
    // stores the result in file_ to have it freed at the end.
    HintFile* Load(const char* name) {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        return HintMessageLoad(name);
    }
    HuntManagerWork hunt_{};
    HintFile* file_ = nullptr;
};

TEST_F(HuntHintsTest, TheSampleFileGivesFirstSecondThirdAndThenTheThirdAgain) {
    file_ = Load("eh0001");
    ASSERT_NE(file_, nullptr);
    EXPECT_EQ(CurrentHintFile, file_);
    const char* expected[] = {"Hint 1 of place 0 (e)", "Hint 2 of place 0 (e)", "Hint 3 of place 0 (e)",
                              "Hint 3 of place 0 (e)"};
    // The level says how many hints were read and selects the next one: levels 0, 1 and 2 give
    // hints 1, 2 and 3 and go up by one, while level 3 repeats the third hint and stays.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const char* text = HintTextNext();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, expected[i]);
        EXPECT_EQ(hunt_.hintLevel, i < 3 ? i + 1 : 3);
    }
    // The first piece found: the hints are about the second one.
    hunt_.targets[0] = {HuntSlotFound, 0, {0, 0, 0}};
    // The find is written by hand here, so the level is reset by hand too. The next open target is
    // then (0, 3), whose row starts at message 3, the first hint of place 1.
    hunt_.hintLevel = 0;
    EXPECT_STREQ(HintTextNext(), "Hint 1 of place 1 (e)");
    // The first lookup goes by the kind and id it is given and ignores the level, which is already
    // 1 at this point.
    EXPECT_STREQ(HintTextFirst(4, 2), "Hint 1 of place 2 (e)");
    EXPECT_EQ(HintTextFirst(4, 9), nullptr) << "a place the table does not list";
    // All found: no row matches, the level stays.
    for (HuntTarget& t : hunt_.targets) t.kind = HuntSlotFound;
    const std::int8_t level = hunt_.hintLevel;
    EXPECT_EQ(HintTextNext(), nullptr);
    EXPECT_EQ(hunt_.hintLevel, level);
}

TEST_F(HuntHintsTest, KeyboardPromptsReadTheOtherFolder) {
    KeyboardPrompts = 0;
    TextLanguage = 2;
    file_ = Load("eh0001");
    ASSERT_NE(file_, nullptr);
    EXPECT_STREQ(HintTextNext(), "Hint 1 of place 0 (f)");
}

TEST_F(HuntHintsTest, AFailedLoadAndAFreeLeaveNoFileBehind) {
    file_ = Load("eh0001");
    ASSERT_NE(file_, nullptr);
    HintMessageFree(file_);
    // The pointer is cleared so that TearDown does not free the same file a second time.
    file_ = nullptr;
    EXPECT_EQ(CurrentHintFile, nullptr) << "freed at the stage end";
    EXPECT_EQ(HintTextNext(), nullptr);

    file_ = Load("eh0001");
    ASSERT_NE(file_, nullptr);
    // The failed load clears only the global. The earlier file still belongs to file_ and is freed
    // in TearDown.
    EXPECT_EQ(Load("eh0099"), nullptr);
    EXPECT_EQ(CurrentHintFile, nullptr) << "a failed load points at nothing";
    EXPECT_EQ(HintTextNext(), nullptr);
}

// Hint files and tables that disagree: message numbers the file does not hold,
// offsets outside it, a file cut short. Each lookup gives a text within the
// file or none.
TEST_F(HuntHintsTest, NumbersAndOffsetsOutsideTheFileGiveNoText) {
    // Words are written high byte first, the order of the hint files: 5000 becomes 00 00 13 88.
    auto be32 = [](std::vector<std::uint8_t>& bytes, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * b)));
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int16_t number;
        const char* text;  // null: none
    };
    // Three offset words take 12 bytes, so the first text starts at 12 and the second, after "ab"
    // and its zero, at 15. The third word, all ones, ends the table. The file is 18 bytes long.
    std::vector<std::uint8_t> good;
    be32(good, 12);
    be32(good, 15);
    be32(good, 0xFFFFFFFFu);
    // The length 6 is given because the literal contains zeros; without it the string would stop
    // after "ab".
    for (char c : std::string("ab\0cd\0", 6)) good.push_back(static_cast<std::uint8_t>(c));
    // Two words take 8 bytes and the text 3 more, so the second offset, 5000, points far beyond
    // the 11 bytes.
    std::vector<std::uint8_t> outside;
    be32(outside, 8);
    be32(outside, 5000);
    for (char c : std::string("ok\0", 3)) outside.push_back(static_cast<std::uint8_t>(c));
    // The single offset leads to 4, inside the file, but no zero follows the two letters, so
    // reading the text as a string would run past the end.
    std::vector<std::uint8_t> unended = {0, 0, 0, 4, 'a', 'b'};
    const Case cases[] = {
        {"first", good, 0, "ab"},
        {"second", good, 1, "cd"},
        {"the end word", good, 2, nullptr},
        {"past the table", good, 7, nullptr},
        {"negative", good, -1, nullptr},
        {"offset past the file", outside, 1, nullptr},
        {"a text without its end", unended, 0, nullptr},
        {"shorter than an offset", {0, 0}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = c.bytes;
        HintFile file = {bytes.data(), bytes.size()};
        // The number fills all three columns, so the hint level cannot change which message is
        // asked for. The row is (1, 0) to match the first target, which lets both lookups reach
        // it.
        const HintRow table[] = {{1, 0, {c.number, c.number, c.number}}, {HintTableEnd, 0, {0, 0, 0}}};
        CurrentHintTable = table;
        CurrentHintFile = &file;
        hunt_.hintLevel = 0;
        const char* first = HintTextFirst(1, 0);
        const char* next = HintTextNext();
        if (c.text) {
            EXPECT_STREQ(first, c.text);
            EXPECT_STREQ(next, c.text);
        } else {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(next, nullptr);
        }
        // The file and table are locals of this pass, so the globals must let go of them before it
        // ends.
        CurrentHintFile = nullptr;
        CurrentHintTable = SampleHints;
    }
}

} // namespace
} // namespace grumbolstest
