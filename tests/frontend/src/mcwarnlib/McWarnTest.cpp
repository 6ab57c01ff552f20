// The storage warnings: the code-to-entry table, the bounded reading of a
// warning file, the text task's language changes and a missing file.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/mcwarnlib/McWarn.h"
#include "tests/support/GameTree.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mcwarntest {
namespace {

using fetest::FrontEndTest;

TEST(McWarnTextIndex, MapsEverySaveStatusCode) {
    const struct {
        int code, index;
    } table[] = {{2, 3}, {5, 3}, {3, 1}, {4, 2}, {6, 5}, {7, 4}, {8, 6}, {20, 18}, {28, 26},
                 {0, -1}, {1, -1}, {29, -1}, {-3, -1}, {255, -1}};
    for (const auto& row : table) EXPECT_EQ(MCWarnTextIndex(row.code), row.index) << row.code;
}

// An expanded warning file: big-endian offsets, then the texts.
std::vector<std::uint8_t> WarnFile(const std::vector<std::uint32_t>& offsets, const std::string& texts) {
    std::vector<std::uint8_t> file;
    for (std::uint32_t offset : offsets)
        for (int b = 0; b < 4; ++b) file.push_back(static_cast<std::uint8_t>(offset >> (24 - 8 * b)));
    file.insert(file.end(), texts.begin(), texts.end());
    return file;
}

TEST(McWarnTextAt, ReadsOnlyInsideTheFile) {
    const std::string texts = std::string("first\0second\0", 13);
    std::vector<std::uint8_t> file = WarnFile({8, 14}, texts);
    EXPECT_STREQ(MCWarnTextAt(file.data(), file.size(), 0), "first");
    EXPECT_STREQ(MCWarnTextAt(file.data(), file.size(), 1), "second");
    EXPECT_EQ(MCWarnTextAt(file.data(), file.size(), 2), nullptr) << "past the table";
    EXPECT_EQ(MCWarnTextAt(file.data(), file.size(), -1), nullptr);
    // An address-like offset, one past the end, and a text without its zero.
    for (std::uint32_t bad : {0x80000010u, 0xFFFFFFFFu, 21u}) {
        file = WarnFile({8, bad}, texts);
        EXPECT_EQ(MCWarnTextAt(file.data(), file.size(), 1), nullptr) << bad;
    }
    file = WarnFile({8, 14}, "first\0sec");
    EXPECT_EQ(MCWarnTextAt(file.data(), file.size(), 1), nullptr) << "a cut-off text";
}

class McWarnTask : public FrontEndTest {
protected:
    void TearDown() override {
        TaskFreeAll();
        EXPECT_EQ(ManTxtTask, nullptr) << "the destructor forgets the task";
        TextLanguage = 1;
        FrontEndTest::TearDown();
    }
};

TEST_F(McWarnTask, FollowsTheTextLanguageAndAnswersTheLoadErrorWithoutAFile) {
    EXPECT_STREQ(MCWarnText(8), MCWarnLoadError) << "no text task yet";
    TextLanguage = 1;
    ManTxtCreate();
    ASSERT_NE(ManTxtTask, nullptr);
    EXPECT_STREQ(MCWarnText(8), "The settings could not be saved (e).");
    EXPECT_STREQ(MCWarnText(40), MCWarnLoadError) << "a code without an entry";
    TextLanguage = 4;
    TaskRunLevel(0);
    EXPECT_STREQ(MCWarnText(8), "The settings could not be saved (g).");

    // A language whose file is missing keeps the file it has.
    odytest::GameTree tree;
    std::filesystem::remove(tree.root() / "resource" / "gd_PC" / "mcwarn_i.prs");
    odytest::ScopedCwd cwd(tree.root());
    TextLanguage = 5;
    TaskRunLevel(0);
    EXPECT_STREQ(MCWarnText(8), "The settings could not be saved (g).");
    TaskFreeAll();

    // Without the file the text task goes at once.
    ManTxtCreate();
    TaskRunLevel(0);
    EXPECT_EQ(ManTxtTask, nullptr);
    EXPECT_STREQ(MCWarnText(8), MCWarnLoadError);
}

} // namespace
} // namespace mcwarntest
