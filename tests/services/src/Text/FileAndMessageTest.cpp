/*
 * Checks loading plain and packed files, looking up texts in message files, and comparing texture
 * names. Helpers build message files in memory and pack them, and the fixture puts them in a
 * temporary resource tree that the loaders reach through the working directory. Message texts
 * follow a fixed order: make the buffers, load, read, free. Language and prompt kind are globals
 * read at load time, so they are set before loading and put back at the end. Bad or missing input
 * must give an empty text, a null pointer or a negative result, and some kinds of damage also
 * raise a diagnostic.
 */
#include "src/Text/Message.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/texture/TexName.h"
#include "tests/support/TestSupport.h"
#include "tools/prs/PrsCompress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies by range, so zero bytes inside packed data are kept.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The file is a table of 4-byte big-endian offsets followed by the zero-terminated texts, with no
// count field. For "first", "second" and "" the table takes 12 bytes and the texts start at 12, 18
// and 25, which makes 26 bytes in all.
Bytes MessageFileOf(const std::vector<std::string>& texts) {
    Bytes file(4 * texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The offset is the file's size before the text is added, so it counts from the start of
        // the file, table included.
        const std::uint32_t offset = static_cast<std::uint32_t>(file.size());
        file[4 * i] = static_cast<std::uint8_t>(offset >> 24);
        file[4 * i + 1] = static_cast<std::uint8_t>(offset >> 16);
        file[4 * i + 2] = static_cast<std::uint8_t>(offset >> 8);
        file[4 * i + 3] = static_cast<std::uint8_t>(offset);
        file.insert(file.end(), texts[i].begin(), texts[i].end());
        file.push_back(0);
    }
    return file;
}

std::string Packed(const Bytes& data) { return AsString(prstool::Compress(data)); }

// Gives a test its own resource tree. The message buffers are freed in TearDown, so a test that
// stops early does not leave its texts to the next one.
class ResourceTree : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
    }
    void TearDown() override {
        MessageBuffersFree();
        cwd_.reset();
        MemDeferredRelease(1);
    }
    void Put(const std::string& name, const std::string& bytes) { dir_.write("resource/gd_PC/" + name, bytes); }
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST(MessageLookup, IsBoundedByTheFile) {
    Bytes file = MessageFileOf({"first", "second", ""});
    EXPECT_EQ(MessageCount(file.data(), file.size()), 3u);
    EXPECT_STREQ(MessageFromFile(file.data(), file.size(), 1), "second");
    EXPECT_STREQ(MessageFromFile(file.data(), file.size(), 2), "");

    struct Case {
        const char* what;
        Bytes bytes;
        int index;
    };
    Bytes badOffset = file;
    // This is the high byte of the second offset, so 0x00000012 becomes 0x7F000012.
    badOffset[4] = 0x7F; // message 1 points far outside
    Bytes unterminated = MessageFileOf({"abc"});
    // Without its last byte the file is 7 bytes long and "abc" runs right up to the end, so a
    // search for the end byte must stop at the file size.
    unterminated.pop_back();
    const Case cases[] = {
        {"index past the table", file, 3},
        {"negative index", file, -1},
        {"offset outside the file", badOffset, 1},
        {"text without its end byte", unterminated, 0},
        {"file shorter than one offset", {0, 0}, 0},
        {"zeroed buffer", Bytes(64, 0), 5},
    };
    // Bad input gives an empty string and never null, so callers can use the result without a
    // check.
    for (const Case& c : cases) EXPECT_STREQ(MessageFromFile(c.bytes.data(), c.bytes.size(), c.index), "") << c.what;
}

TEST_F(ResourceTree, MessageTextsLoadOnceFromTheLanguagesFolder) {
    Put("Message/text_f.prs", Packed(MessageFileOf({"pad zero", "pad one"})));
    Put("MessageK/text_f.prs", Packed(MessageFileOf({"key zero", "key one"})));
    Put("mcwarn_f.prs", Packed(MessageFileOf({"warning zero"})));
    // Language 2 picks the _f files. With KeyboardPrompts at 1 the main text comes from Message,
    // with 0 from MessageK; the card warnings have one file for both.
    TextLanguage = 2;
    KeyboardPrompts = 1;
    MessageBuffersInit();
    MessageTextsLoad();
    EXPECT_STREQ(MessageMainText(1), "pad one");
    EXPECT_STREQ(MessageCardWarningText(0), "warning zero");
    EXPECT_STREQ(MessageCardWarningText(1), "");

    // Loaded once: a change of prompts does nothing until the buffers are made again.
    KeyboardPrompts = 0;
    // The second load must keep the pad texts although the prompts now ask for the keyboard ones.
    MessageTextsLoad();
    EXPECT_STREQ(MessageMainText(0), "pad zero");
    MessageBuffersFree();
    // Reading after the buffers are freed gives an empty text, not an old pointer.
    EXPECT_STREQ(MessageMainText(0), "");
    MessageBuffersInit();
    MessageTextsLoad();
    EXPECT_STREQ(MessageMainText(0), "key zero");
    TextLanguage = 0;
    KeyboardPrompts = 0;
}

TEST_F(ResourceTree, OversizedOrMissingMessageFilesLeaveEmptyTexts) {
    // The card-warning text expands past its 4,096-byte buffer: refused, not overrun.
    std::vector<std::string> many(600, "a fairly long warning text");
    Put("mcwarn_e.prs", Packed(MessageFileOf(many)));
    TextLanguage = 1;
    KeyboardPrompts = 1;
    MessageBuffersInit();
    const unsigned before = RuntimeDiagnosticCount();
    MessageTextsLoad(); // the main text is missing altogether
    // The one new diagnostic belongs to the oversized file; the missing main text adds none.
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
    EXPECT_STREQ(MessageCardWarningText(0), "");
    EXPECT_STREQ(MessageMainText(MessageStageNameBase + 5), "");
    TextLanguage = 0;
    KeyboardPrompts = 0;
}

TEST_F(ResourceTree, FileLoadsAndPackedLoads) {
    Put("plain.bin", "12345");
    Put("PACKED.PRS", Packed(Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o', '!', '!'}));
    std::size_t size = 0;

    auto* plain = static_cast<char*>(FileLoad("plain.bin", &size));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(plain, 5), "12345");
    // The 5-byte file gets a block of 8 bytes, while the reported size stays 5.
    EXPECT_EQ(MemUsableSize(plain), 8u);
    FileFree(plain);

    auto* packed = static_cast<char*>(PrsFileLoad("packed.prs", &size)); // names ignore case
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(MemUsableSize(packed), 16u); // rounded up to 4
    EXPECT_EQ(std::string(packed, 13), "hello hello!!");
    FileFree(packed);

    // Into the caller's buffer: 0 on success with the expanded size beside it.
    char small[8];
    // The result tells the failures apart: -2 when the expanded data does not fit, -1 when the
    // file is missing. Both set the size to 0, so it cannot be taken for a valid length.
    EXPECT_EQ(PrsLoadTo("PACKED.PRS", small, sizeof small, &size), -2); // 13 bytes do not fit in 8
    EXPECT_EQ(size, 0u);
    char room[32];
    EXPECT_EQ(PrsLoadTo("PACKED.PRS", room, sizeof room, &size), 0);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(std::string(room, 13), "hello hello!!");
    EXPECT_EQ(PrsLoadTo("PACKED.PRS", room, sizeof room), 0); // the size is optional

    // FileRead refuses a file of 5 bytes for a limit of 4 instead of reading part of it.
    EXPECT_EQ(FileRead("plain.bin", room, 4, &size), -1); // larger than the buffer
    EXPECT_EQ(FileRead("plain.bin", room, sizeof room, &size), 0);
    EXPECT_EQ(size, 5u);

    EXPECT_EQ(FileLoad("missing.bin"), nullptr);
    EXPECT_EQ(PrsFileLoad("missing.prs"), nullptr);
    EXPECT_EQ(PrsLoadTo("missing.prs", room, sizeof room, &size), -1);
    EXPECT_EQ(size, 0u);
    Put("empty.bin", "");
    EXPECT_EQ(FileLoad("empty.bin"), nullptr);
}

// A missing file is the data's own way of having none and says nothing; an
// empty one is taken as absent too, but is damage: one diagnostic names it.
TEST_F(ResourceTree, AnEmptyFileIsNamedOnceAMissingOneSaysNothing) {
    Put("empty.bin", "");
    Put("EMPTY.PRS", "");
    char room[32];
    std::size_t size = 7;
    unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(FileRead("missing.bin", room, sizeof room, &size), -1);
    EXPECT_EQ(PrsFileLoad("missing.prs"), nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before);
    // Capture starts after the missing files have been tried, so the text below comes from the two
    // empty files alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileRead("empty.bin", room, sizeof room, &size), -1);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(PrsFileLoad("EMPTY.PRS"), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    // One diagnostic for each empty file, whether it is read plain or packed.
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 2);
    EXPECT_NE(said.find("empty.bin"), std::string::npos) << said;
    EXPECT_NE(said.find("EMPTY.PRS"), std::string::npos) << said;
}

TEST(TexNames, FoldOnlyLetters) {
    EXPECT_TRUE(TexNameEqual("Ring_TEX01", "ring_tex01"));
    EXPECT_FALSE(TexNameEqual("ring-tex", "ring_tex"));
    EXPECT_FALSE(TexNameEqual("ring", "rings"));
    // These two bytes differ by 0x20, just as A and a do, so folding by that bit alone would
    // wrongly match them.
    EXPECT_FALSE(TexNameEqual("\xC4", "\xE4")); // no folding beyond A..Z
    EXPECT_FALSE(TexNameEqual(nullptr, "a"));
}

} // namespace

namespace {

TEST(SampleTree, MessageTextsOfTheSampleTreeLoad) {
    // The sample tree is optional, so the test is skipped when it is absent, before any global is
    // changed.
    if (!std::filesystem::exists(odytest::SampleRoot() / "resource/gd_PC/MessageK/text_e.prs"))
        GTEST_SKIP() << "sample tree not built";
    GameMemoryInstall();
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    TextLanguage = 1;
    // Language 1 with keyboard prompts leads to MessageK/text_e.prs, the file looked for above;
    // the expected "(e, keyboard)" confirms that choice.
    KeyboardPrompts = 0;
    MessageBuffersInit();
    MessageTextsLoad();
    EXPECT_STREQ(MessageMainText(MessageStageNameBase + 14), "Stage 14");
    EXPECT_STREQ(MessageMainText(0), "Sample text 0 (e, keyboard)");
    EXPECT_STREQ(MessageCardWarningText(3), "Sample card warning 3");
    // This test has no fixture, so it frees the buffers itself.
    MessageBuffersFree();
    MemDeferredRelease(1);
    TextLanguage = 0;
}

} // namespace
