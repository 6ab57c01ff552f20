/*
 * Pins down how the ini reader splits a text into sections and keys, and which result code and
 * value its integer lookup gives. Most tests write a text to a temporary file, load it and then
 * query it by section and key. The loading step and the lookup report through the same set of
 * result codes, and a lookup that finds no usable number hands back the caller's default. The last
 * test covers finding the file itself through a Windows-style path.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runix/base/IniFile.h"
#include "tests/support/TestSupport.h"

using Runix::Base::IniFile;

namespace {

// Writes the text to a file in its own temporary folder and loads it at once, leaving the load's
// code in result for the test to check. dir is declared first, so it is built before the others
// and destroyed after them.
struct IniFileTestLoaded {
    explicit IniFileTestLoaded(const std::string& text) {
        path = dir.write("Config/Test.ini", text).string();
        result = ini.Load(path);
    }
    odytest::TempDir dir;
    std::string path;
    IniFile ini;
    IniFile::Result result;
};

} // namespace

TEST(IniFile, LoadResultCodes) {
    IniFile ini;
    EXPECT_EQ(ini.Load(""), IniFile::kFileMissing);
    EXPECT_EQ(ini.Load("/no/such/folder/file.ini"), IniFile::kFileMissing);
    EXPECT_FALSE(ini.IsLoaded());
    int out = 0;
    // Even when nothing is loaded the default is written to out, so a caller that ignores the code
    // still gets a defined value.
    EXPECT_EQ(ini.GetInt("a", "b", 9, out), IniFile::kNotLoaded);
    EXPECT_EQ(out, 9);

    IniFileTestLoaded empty("");
    EXPECT_EQ(empty.result, IniFile::kOk);
    EXPECT_TRUE(empty.ini.IsLoaded());
    EXPECT_FALSE(empty.ini.IsModified());
    // Empty names are refused before any lookup: this file has no keys at all, yet the code is not
    // kKeyNotFound. Find does accept the empty section, as the next test shows.
    EXPECT_EQ(empty.ini.GetInt("", "b", 3, out), IniFile::kEmptyName);
    EXPECT_EQ(empty.ini.GetInt("a", "", 3, out), IniFile::kEmptyName);
    EXPECT_EQ(empty.ini.GetInt("a", "b", 3, out), IniFile::kKeyNotFound);
    EXPECT_EQ(out, 3);
}

TEST(IniFile, ParsesSectionsKeysAndComments) {
    // The text mixes \r\n and \n line ends, and neither may end up in a value.
    IniFileTestLoaded f(
        "top = 5\r\n"
        "[ in_game_debug ]\r\n"
        "  debug   =   1  \r\n"
        "commented = 12 # twelve\n"
        "slashed = 13 // thirteen\n"
        "glued = 14#x\n"
        "emptyvalue =   \n"
        "   = 3\n"
        "#hidden = 1\n"
        "//hidden2 = 1\n"
        " #shown = 2\n"
        "noequals\n"
        "dup = 1\n"
        "dup = 2\n"
        "Case = 1\n"
        "header = [other]\n"
        "x = 4\n");
    ASSERT_EQ(f.result, IniFile::kOk);
    const auto value = [&](const char* section, const char* key) {
        // Find returns null for a key that is not there. The lambda turns that into a marker, so a
        // missing key cannot pass for an empty value.
        const std::string* v = f.ini.Find(section, key);
        return v ? *v : std::string("<none>");
    };
    EXPECT_EQ(value("", "top"), "5") << "lines before the first header belong to the empty section";
    EXPECT_EQ(value("in_game_debug", "debug"), "1");
    EXPECT_EQ(value("in_game_debug", "commented"), "12");
    EXPECT_EQ(value("in_game_debug", "slashed"), "13");
    EXPECT_EQ(value("in_game_debug", "glued"), "14#x") << "only a blank before the mark starts a comment";
    // A key with only blanks after its equals sign is not stored at all.
    EXPECT_EQ(value("in_game_debug", "emptyvalue"), "<none>");
    EXPECT_EQ(value("in_game_debug", ""), "<none>");
    EXPECT_EQ(value("in_game_debug", "#hidden"), "<none>");
    EXPECT_EQ(value("in_game_debug", "//hidden2"), "<none>");
    EXPECT_EQ(value("in_game_debug", "#shown"), "2") << "a blank before '#' makes it part of the key";
    // Of two lines with the same key, the later one wins.
    EXPECT_EQ(value("in_game_debug", "dup"), "2");
    EXPECT_EQ(value("in_game_debug", "case"), "<none>") << "names are case-sensitive";
    // This line opens the section "other" instead of storing a key, which is why x, on the line
    // after it, is found there.
    EXPECT_EQ(value("in_game_debug", "header"), "<none>");
    EXPECT_EQ(value("other", "x"), "4") << "a line with both brackets is a section header";

    int out = 0;
    EXPECT_EQ(f.ini.GetInt("in_game_debug", "debug", 0, out), IniFile::kOk);
    EXPECT_EQ(out, 1);
}

TEST(IniFile, GetIntTable) {
    IniFileTestLoaded f(
        "[n]\n"
        "six = 123456\n"
        "five = 12345\n"
        "neg = -12\n"
        "plus = +7\n"
        "trail = 7a\n"
        "letter = a1\n"
        "word = abc\n"
        "mid = 1 2\n");
    ASSERT_EQ(f.result, IniFile::kOk);
    // The default passed below is -1, so -1 in the last column means the default came back. The
    // "letter" row does so with kOk: that code alone does not prove a number was read. The length
    // limit lets 12345 through and stops 123456.
    const struct { const char* key; IniFile::Result result; int out; } cases[] = {
        {"six", IniFile::kNotInteger, -1},  // more than 5 characters
        {"five", IniFile::kOk, 12345},
        {"neg", IniFile::kOk, -12},
        {"plus", IniFile::kOk, 7},
        {"trail", IniFile::kOk, 7},
        {"letter", IniFile::kOk, -1},       // has a digit but does not start with a number
        {"word", IniFile::kNotInteger, -1}, // no digit
        {"mid", IniFile::kOk, 1},
        {"none", IniFile::kKeyNotFound, -1},
    };
    for (const auto& c : cases) {
        // No row expects 0, so a lookup that failed to write out would show.
        int out = 0;
        EXPECT_EQ(f.ini.GetInt("n", c.key, -1, out), c.result) << c.key;
        EXPECT_EQ(out, c.out) << c.key;
    }
}

TEST(IniFile, FindsTheFileByWindowsPathInAnyCase) {
    odytest::TempDir dir;
    dir.write("Config/StageSelectConfig.ini", "[in_game_debug]\ndebug=1\n");
    // The path loaded below is relative, so the working folder has to be the temporary one first.
    odytest::ScopedCwd cwd(dir.path());
    IniFile ini;
    ASSERT_EQ(ini.Load(".\\config\\STAGESELECTCONFIG.INI"), IniFile::kOk);
    int debug = 0;
    EXPECT_EQ(ini.GetInt("in_game_debug", "debug", 0, debug), IniFile::kOk);
    EXPECT_EQ(debug, 1);
}
