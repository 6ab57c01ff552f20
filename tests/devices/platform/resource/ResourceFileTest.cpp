/*
 * Checks how resource files are found, sized and read, using small files written to a temporary
 * working folder. A name is looked up below the current data folder, its size is reported rounded
 * up to a multiple of four, and a read returns the true byte count after running through one of
 * the loading waits. ResourceReader adds buffer ownership on top, and the buffers it gives up are
 * followed through the deferred-free count. Data folder, loading mode and hooks are globals, so
 * the fixture sets them before each test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/loading/Loading.h"
#include "platform/memory/DeferredFree.h"
#include "platform/resource/Resource.h"
#include "tests/support/TestSupport.h"

namespace {

// A resource tree in a temporary folder, made the working folder.
class ResourceFileTest : public ::testing::Test {
protected:
    ResourceFileTest() : cwd_(dir_.path()) {}
    void SetUp() override {
        ResetLoadingHooks();
        SetResourceDataFolder(kResourceDefaultDataFolder);
        NowLoadingMode = 1;
    }
    void TearDown() override {
        SetResourceDataFolder(kResourceDefaultDataFolder);
        ResetLoadingHooks();
        NowLoadingMode = 1;
        DeferredFreeUpdate(1);
    }
    void Write(const std::string& relative, const std::string& bytes) { dir_.write(relative, bytes); }

    odytest::TempDir dir_;
    odytest::ScopedCwd cwd_;
};

TEST_F(ResourceFileTest, FiveByteFileReportsEightThenReadsFive) {
    Write("resource/gd_PC/five.bin", "ABCDE");
    std::uint32_t size = 0;
    ASSERT_EQ(ResourceFileSize("five.bin", &size), 0);
    // Sizes are rounded up to a multiple of four: (5 + 3) / 4 * 4 = 8. A caller who needs the
    // exact length has to take it from the read.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(ResourceFileSize("five.bin", nullptr), 0);

    // The filler shows which bytes the read touched: the three bytes of rounding keep their '#'.
    std::vector<char> buffer(size, '#');
    std::uint32_t read = 99;
    EXPECT_EQ(ResourceFileRead("five.bin", buffer.data(), size, &read), 0);
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(std::string(buffer.data(), 8), "ABCDE###");
    EXPECT_EQ(LoadingActive, 1); // it waited in the loading loop
}

TEST_F(ResourceFileTest, MissingOrEmptyFileFailsAndLeavesTheBuffersAlone) {
    Write("resource/gd_PC/empty.bin", "");
    for (const char* name : {"missing.bin", "empty.bin"}) {
        SCOPED_TRACE(name);
        char buffer[4] = {'#', '#', '#', '#'};
        std::uint32_t read = 99;
        // An empty file fails to read just like a missing one, and in both cases the count is set
        // to 0 rather than left at 99.
        EXPECT_EQ(ResourceFileRead(name, buffer, sizeof buffer, &read), -1);
        EXPECT_EQ(read, 0u);
        EXPECT_EQ(std::string(buffer, 4), "####");
        // The count pointer is optional, on the failure path as well.
        EXPECT_EQ(ResourceFileRead(name, buffer, sizeof buffer, nullptr), -1);
    }
    std::uint32_t size = 1234;
    // Unlike the read, a failed size query leaves the caller's variable as it was. An empty file
    // is no failure here: it reports size 0.
    EXPECT_EQ(ResourceFileSize("missing.bin", &size), -1);
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(ResourceFileSize("empty.bin", &size), 0);
    EXPECT_EQ(size, 0u);
}

TEST_F(ResourceFileTest, ReadStopsAtTheCapacity) {
    // The file grew after its size was taken: the read must not run past the
    // room the caller has.
    Write("resource/gd_PC/grown.bin", std::string(100, 'x'));
    // The buffer has 40 bytes but the read is told 32, so the last 8 act as a guard against
    // writing too far.
    std::vector<char> buffer(40, '#');
    std::uint32_t read = 0;
    EXPECT_EQ(ResourceFileRead("grown.bin", buffer.data(), 32, &read), 0);
    EXPECT_EQ(read, 32u);
    EXPECT_EQ(std::string(buffer.data(), 32), std::string(32, 'x'));
    EXPECT_EQ(std::string(buffer.data() + 32, 8), std::string(8, '#'));
    // No room at all reads nothing.
    EXPECT_EQ(ResourceFileRead("grown.bin", buffer.data(), 0, &read), -1);
    // Zero capacity is reported as a failure, with the count reset from the 32 of the read before.
    EXPECT_EQ(read, 0u);
}

TEST_F(ResourceFileTest, NamesResolveWhateverTheirCaseAndSeparators) {
    Write("resource/gd_PC/Stage01/TexList.BIN", "tex");
    Write("resource/gd_PC/EVENT/e0101/Scene.dat", "scene");
    struct Case {
        std::string folder, name, expected;
    };
    // The cases mix letter case, slash direction and a doubled separator, both in the name and in
    // the folder. The files on disk keep the spelling they were written with.
    const std::vector<Case> cases = {
        {"gd_PC/", "stage01\\texlist.bin", "tex"},
        {"gd_PC/", "STAGE01/TEXLIST.bin", "tex"},
        {"", "Stage01\\\\TexList.BIN", "tex"}, // empty folder: "gd_PC/"
        {"gd_PC/event/", "E0101\\scene.DAT", "scene"},
        {"GD_pc/Event/", "e0101/scene.dat", "scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " + " + c.name);
        SetResourceDataFolder(c.folder);
        char buffer[16] = {};
        std::uint32_t read = 0;
        ASSERT_EQ(ResourceFileRead(c.name, buffer, sizeof buffer, &read), 0);
        EXPECT_EQ(std::string(buffer, read), c.expected);
        std::uint32_t size = 0;
        EXPECT_EQ(ResourceFileSize(c.name, &size), 0);
        // The size is the padded one again: "tex" has 3 bytes and gives 4, "scene" has 5 and gives
        // 8.
        EXPECT_EQ(size, (c.expected.size() + 3) / 4 * 4);
    }
}

TEST_F(ResourceFileTest, LoadingModeChoosesTheStillFrameWait) {
    Write("resource/gd_PC/a.bin", "a");
    int captures = 0;
    GetLoadingHooks().captureFrame = [&] { ++captures; };
    CaptureFrameRequest = 1;
    // Mode 0 selects the wait that shows a still picture of the current frame, which is why the
    // capture hook fires once and the request is cleared.
    NowLoadingMode = 0;
    char c = 0;
    EXPECT_EQ(ResourceFileRead("a.bin", &c, 1, nullptr), 0);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(CaptureFrameRequest, 0);
    // TearDown does not restore this global, so the test sets the request again itself.
    CaptureFrameRequest = 1;
}

TEST_F(ResourceFileTest, ReaderHandsReplacedBuffersToTheDeferredFreeList) {
    Write("resource/gd_PC/one.bin", "first");
    Write("resource/gd_PC/Two.bin", "second!");
    DeferredFreeUpdate(1);
    // Counts are compared with this starting value, so entries already on the list do not disturb
    // the test.
    const int before = DeferredFreeCount();
    {
        ResourceReader reader;
        EXPECT_EQ(reader.root, "./resource/");
        // The first load has no older buffer to hand over. The check for before + 1 after the
        // second load also proves that this one added nothing.
        ASSERT_TRUE(reader.LoadWhole("gd_PC/one.bin"));
        EXPECT_EQ(reader.size, 5u);
        EXPECT_EQ(std::memcmp(reader.data, "first", 5), 0);
        ASSERT_TRUE(reader.LoadWhole("GD_PC\\two.BIN"));
        // The reader keeps the exact length, 7, not the size rounded up to 8.
        EXPECT_EQ(reader.size, 7u);
        EXPECT_EQ(std::memcmp(reader.data, "second!", 7), 0);
        EXPECT_EQ(DeferredFreeCount(), before + 1);
        // A failed open keeps what the reader holds.
        EXPECT_FALSE(reader.LoadWhole("gd_PC/none.bin"));
        EXPECT_EQ(reader.size, 7u);

        char out[8] = {};
        // The bytes go to the caller's buffer, so the reader gives up its own one and afterwards
        // holds a size but no data.
        ASSERT_TRUE(reader.ReadInto(out, sizeof out, "gd_PC/one.bin"));
        EXPECT_EQ(reader.size, 5u);
        EXPECT_EQ(reader.data, nullptr); // its own buffer went to the list
        EXPECT_EQ(DeferredFreeCount(), before + 2);
        EXPECT_FALSE(reader.ReadInto(out, sizeof out, "gd_PC/none.bin"));
        // The reader owns nothing at this point, so this load adds no entry. It gives the
        // destructor a buffer to hand over at the end of the block, which makes the third.
        ASSERT_TRUE(reader.LoadWhole("gd_PC/one.bin"));
    }
    EXPECT_EQ(DeferredFreeCount(), before + 3); // the destructor's too
}

TEST(ResourceText, StringToLowerChangesOnlyLetters) {
    EXPECT_EQ(StringToLower("VKC\\Model\\Cube2.PNG"), "vkc\\model\\cube2.png");
    EXPECT_EQ(StringToLower(""), "");
    // In Latin-1 the byte C9 is a capital letter with the lower-case form E9, so a conversion that
    // followed such a locale would change it.
    const std::string high = "A\xC9z\x80";
    EXPECT_EQ(StringToLower(high), "a\xC9z\x80"); // the C locale leaves bytes above 127 alone
}

} // namespace
