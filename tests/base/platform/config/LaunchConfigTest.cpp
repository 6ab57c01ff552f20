/*
 * Checks how launch settings are read from the user and keyboard files, which values fall back to
 * defaults, and how key indices become key bindings. Each fixture test writes its files into a
 * temporary folder and then calls Load or ReadLanguage, which look under the current directory.
 * Results are checked both in the returned settings and in the global InputWay array, which Load
 * also changes. The number scanner and the file name lookup are tested without the fixture.
 */
#include <gtest/gtest.h>

#include "platform/config/LaunchConfig.h"
#include "src/main_gc/Game.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

namespace {

class LaunchConfigTest : public ::testing::Test {
protected:
    // InputWay is global and outlives a test, so it is put back to 1 here; otherwise a 0 loaded by
    // one test would leak into the next.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) InputWay[i] = 1;
    }
    // The attribute text goes into the element unchanged, so a test can pass odd or malformed
    // values.
    void WriteUserConfig(const std::string& attributes) {
        dir.write("Config/UserConfig.cfg", "<?xml version=\"1.0\"?>\n<UserConfig " + attributes + " />\n");
    }
    void WriteKeyboard(const std::string& players) {
        dir.write("Config/Keyboard.cfg", "<?xml version=\"1.0\"?>\n<Players>" + players + "</Players>\n");
    }
    // Checks the whole table, not just the changed slots, so a binding written to the wrong slot
    // fails too. Changes are matched by slot number, not by position in the list.
    static void ExpectDefaultKeysExcept(const LaunchSettings& s, std::initializer_list<KeyBinding> changed) {
        for (int i = 0; i < kKeyBindingCount; ++i) {
            int32_t expected = DefaultKeyTable[i].key;
            for (const KeyBinding& c : changed)
                if (c.slot == DefaultKeyTable[i].slot) expected = c.key;
            EXPECT_EQ(s.keys[i].slot, DefaultKeyTable[i].slot);
            EXPECT_EQ(s.keys[i].key, expected) << "slot " << s.keys[i].slot;
        }
    }

    // The order of these members matters: cwd takes dir's path, so dir must be built first, and as
    // members are destroyed in reverse it also outlives cwd.
    odytest::TempDir dir;
    odytest::ScopedCwd cwd{dir.path()};
    LaunchConfig config;
};

TEST_F(LaunchConfigTest, NoConfigFolderIsCreatedAndEveryValueIsTheDefault) {
    const LaunchSettings* s = config.Load();
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Config"));
    EXPECT_EQ(s->fullScreen, 0);
    EXPECT_EQ(s->width, 853);
    EXPECT_EQ(s->height, 480);
    EXPECT_EQ(s->refreshRate, 60);
    EXPECT_EQ(s->language, 1);
    EXPECT_EQ(s->display, 0);
    EXPECT_EQ(s->analytics, 1);
    EXPECT_EQ(s->multisampleCode, 0);
    EXPECT_EQ(s->keyboardLoaded, 0);
    ExpectDefaultKeysExcept(*s, {});
}

// The keyboard file here would set InputWay to 0 and bind a key, so unchanged values show that it
// was skipped.
TEST_F(LaunchConfigTest, KeyboardFileIsNotReadWithoutUserConfig) {
    WriteKeyboard(R"(<P1 InputWay="0"><K index="0"/></P1>)");
    const LaunchSettings* s = config.Load();
    EXPECT_EQ(s->keyboardLoaded, 0);
    EXPECT_EQ(InputWay[0], 1);
    ExpectDefaultKeysExcept(*s, {});
}

// The expected numbers stand in the order width, height, refresh rate, display, full screen,
// language, analytics.
struct UserConfigCase {
    const char* attributes;
    int32_t width, height, refreshRate, display, fullScreen, language, analytics;
};

class UserConfigTable : public LaunchConfigTest, public ::testing::WithParamInterface<UserConfigCase> {};

TEST_P(UserConfigTable, AttributesScanAsDecimalAndBadSizesFallBack) {
    const UserConfigCase& c = GetParam();
    WriteUserConfig(c.attributes);
    const LaunchSettings* s = config.Load();
    EXPECT_EQ(s->width, c.width);
    EXPECT_EQ(s->height, c.height);
    EXPECT_EQ(s->refreshRate, c.refreshRate);
    EXPECT_EQ(s->display, c.display);
    EXPECT_EQ(s->fullScreen, c.fullScreen);
    EXPECT_EQ(s->language, c.language);
    EXPECT_EQ(s->analytics, c.analytics);
}

// Each value falls back on its own: a lone Width of 1280 keeps the default height of 480. Digits
// before other text count, so "1280abc" gives 1280, while "abc1280" has no leading number and
// gives 853.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserConfigTable,
    ::testing::Values(
        UserConfigCase{R"(Width="1280")", 1280, 480, 60, 0, 0, 1, 1},
        UserConfigCase{R"(Width="1280abc")", 1280, 480, 60, 0, 0, 1, 1},
        UserConfigCase{R"(Width="abc1280")", 853, 480, 60, 0, 0, 1, 1},
        UserConfigCase{R"(Width=" 1024" Height="+768")", 1024, 768, 60, 0, 0, 1, 1},
        UserConfigCase{R"(FullScreen="1" Width="1920" Height="1080" RefreshRate="144" Display="1" Language="5" Analytics="0" Res="3")",
                       1920, 1080, 144, 1, 1, 5, 0},
        // Sizes the renderer would divide by, refresh rates and adapters that cannot be.
        UserConfigCase{R"(Width="0" Height="-480")", 853, 480, 60, 0, 0, 1, 1},
        UserConfigCase{R"(Width="99999" Height="20000")", 853, 480, 60, 0, 0, 1, 1},
        UserConfigCase{R"(RefreshRate="0" Display="-1")", 853, 480, 60, 0, 0, 1, 1},
        UserConfigCase{R"(RefreshRate="-60" Display="64")", 853, 480, 60, 0, 0, 1, 1},
        UserConfigCase{R"(Width="99999999999999")", 853, 480, 60, 0, 0, 1, 1}));

// The element is never closed, so even its complete Width attribute is dropped and 853 remains.
TEST_F(LaunchConfigTest, BrokenUserConfigKeepsDefaults) {
    dir.write("Config/UserConfig.cfg", "<UserConfig Width=\"1280\"");
    const LaunchSettings* s = config.Load();
    EXPECT_EQ(s->width, 853);
    EXPECT_EQ(s->keyboardLoaded, 0);
}

// A child's position picks the slot and its index picks the key: index 22 on the first child puts
// key 16 in slot 1, and index 18 on the second puts key 30 in slot 2. InputWay of the second
// player must stay 1.
TEST_F(LaunchConfigTest, FirstPlayerWithTwoChildrenChangesOnlySlotsOneAndTwo) {
    WriteUserConfig(R"(Width="1280")");
    WriteKeyboard(R"(<Player InputWay="0" Vibrate="0"><Up index="22"/><Down index="18"/></Player>)");
    const LaunchSettings* s = config.Load();
    EXPECT_EQ(s->keyboardLoaded, 1);
    EXPECT_EQ(s->inputWay[0], 0);
    EXPECT_EQ(s->vibrate[0], 0);
    EXPECT_EQ(InputWay[0], 0);
    EXPECT_EQ(InputWay[1], 1);
    ExpectDefaultKeysExcept(*s, {{1, 16}, {2, 30}});
}

TEST_F(LaunchConfigTest, ChildOrderMapsToSlotsAndOddIndicesAreHandled) {
    // The user file may be without attributes but must exist, or the keyboard file would not be
    // read.
    WriteUserConfig("");
    // Player 1: child 1 index 63 (Convert), child 2 index 37 (a Japanese-layout key),
    // child 3 without index, child 4 index 64 (out of range) keep their bindings;
    // child 9 (and 11, 12, 14, 15) is read and ignored, child 16 binds slot 0, child 17 is
    // ignored. Player 2: child 1 binds slot 20. A third player changes nothing.
    std::string p1 = R"(<A index="63"/><B index="37"/><C/><D index="64"/>)";
    // E is child 5, and its index 18 shows up below as key 30 in slot 8, so from here on slot
    // numbers no longer follow child numbers.
    p1 += R"(<E index="18"/><F index="1"/><G index="2"/><H index="3"/><I index="4"/>)";
    p1 += R"(<J index="5"/><K index="6"/><L index="7"/><M index="8"/><N index="9"/><O index="10"/>)";
    p1 += R"(<P index="50"/><Q index="51"/>)";
    WriteKeyboard("<P1 InputWay=\"0\">" + p1 + "</P1>" +
                  R"(<P2 InputWay="0" Vibrate="0"><A index="25"/></P2>)" +
                  R"(<P3 InputWay="0"><A index="0"/><B index="0"/></P3>)");
    const LaunchSettings* s = config.Load();
    // Slots missing from this list are compared with their defaults, which shows that the ignored
    // children and the third player bound nothing.
    ExpectDefaultKeysExcept(*s, {{1, 91}, {2, 97}, {8, 30}, {5, 47}, {7, 45}, {6, 31},
                                 {11, 32}, {12, 22}, {0, 56}, {20, 43}});
    EXPECT_EQ(InputWay[0], 0);
    EXPECT_EQ(InputWay[1], 0);
    EXPECT_EQ(InputWay[2], 1);
    EXPECT_EQ(s->vibrate[1], 0);
}

// The second argument is a key index, not a key: index 0 stores key 29. Slots 36 and -1 are not in
// the table and must be refused.
TEST_F(LaunchConfigTest, SetKeyFindsTheSlotOrFails) {
    EXPECT_TRUE(config.SetKey(31, 0));
    EXPECT_EQ(config.settings.keys[31].key, 29);
    EXPECT_FALSE(config.SetKey(36, 0));
    EXPECT_FALSE(config.SetKey(-1, 0));
}

// ReadLanguage is static and needs no Load; each rewrite of the file must show in the next call.
// "0x" scans as 0 and is returned as such, while a missing file, attribute or root element gives
// 1.
TEST_F(LaunchConfigTest, ReadLanguageReadsTheFileAfresh) {
    EXPECT_EQ(LaunchConfig::ReadLanguage(), 1);  // no file
    WriteUserConfig(R"(Language="3")");
    EXPECT_EQ(LaunchConfig::ReadLanguage(), 3);
    WriteUserConfig(R"(Language="0x")");
    EXPECT_EQ(LaunchConfig::ReadLanguage(), 0);
    WriteUserConfig(R"(Width="1")");
    EXPECT_EQ(LaunchConfig::ReadLanguage(), 1);
    dir.write("Config/UserConfig.cfg", "<?xml version=\"1.0\"?>\n");
    EXPECT_EQ(LaunchConfig::ReadLanguage(), 1);
}

// Out-of-range numbers stop at the 32-bit limits instead of wrapping, and a sign must be followed
// directly by a digit. Since out starts at 0, the failing cases also show that no other value is
// left in it.
TEST(ScanDecimal, ReadsAsPercentDDoes) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"1280", true, 1280}, {"1280abc", true, 1280}, {"  -12", true, -12}, {"+7x", true, 7},
        {"abc", false, 0},    {"", false, 0},          {"-", false, 0},      {"- 1", false, 0},
        {"99999999999", true, 2147483647}, {"-99999999999", true, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        int32_t out = 0;
        EXPECT_EQ(ScanDecimal(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

} // namespace

namespace {

// Folder and file names are written in a different case from the one the fixture uses. Index 0 on
// the first child must arrive as key 29 in slot 1, which proves the keyboard file was really read.
TEST(LaunchConfigPaths, SettingsFilesAreFoundWhateverTheirCase) {
    odytest::TempDir dir;
    odytest::ScopedCwd cwd(dir.path());
    dir.write("config/USERCONFIG.CFG", R"(<UserConfig Width="1280" Language="4"/>)");
    dir.write("config/keyboard.cfg", R"(<Players><P InputWay="1"><A index="0"/></P></Players>)");
    LaunchConfig config;
    const LaunchSettings* s = config.Load();
    EXPECT_EQ(s->width, 1280);
    EXPECT_EQ(s->keyboardLoaded, 1);
    EXPECT_EQ(s->keys[1].key, 29);
    EXPECT_EQ(LaunchConfig::ReadLanguage(), 4);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Config"));  // the existing folder is used
}

} // namespace
