// The garden file's load and save tasks on a temporary save folder: what they read,
// write and leave alone, and which warning messages they show.
#include "src/Lumo/Lumo.h"
#include "src/main_gc/PadRecords.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "tests/support/GameTree.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace lumotest {
namespace {

// Runs the real load and save tasks frame by frame against files in a temporary folder, with a
// clock that moves only when the tests move it. A test prepares a file, starts a task, lets Run
// step the task levels until the task's running flag drops, and then compares the file bytes, the
// global flags and the messages seen. The globals outlive a test, so the fixture resets them
// before and after. Saving depends on an earlier load having set AL_SaveRequest, which is why
// several tests load first.
std::uint32_t FakeNow = 0;
std::uint32_t FakeClock() { return FakeNow; }

class GardenFileTasks : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_LoadRunning = AL_SaveRunning = AL_SaveRequest = AL_GardenFileDamaged = 0;
        GardenNewFileFlag = 0;
        SaveSlotSelected = 0;
        FakeNow = 0;
        AL_SaveClockSet(FakeClock);
    }
    void TearDown() override {
        // The clock is handed back before the base fixture is torn down, so that no later test
        // reads FakeNow by accident.
        AL_SaveClockSet(nullptr);
        Garden::TearDown();
        // After the teardown no user of the warning messages or their font may be left; a count
        // above 0 means that a task ended without releasing them.
        EXPECT_EQ(AL_MsgWarnUses, 0);
        EXPECT_EQ(AL_MsgFont.uses, 0);
        AL_LoadRunning = AL_SaveRunning = AL_SaveRequest = AL_GardenFileDamaged = 0;
        GardenNewFileFlag = 0;
    }
    std::filesystem::path File() const { return tree_.saveFolder() / "TAVIK2B__ALF"; }
    std::vector<std::uint8_t> Bytes() const {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A good file image of a garden with this id, `size` bytes long.
    std::vector<std::uint8_t> GoodFile(std::uint32_t id, std::size_t size) const {
        // The image is built from a copy, so the id and the checksum never reach the live garden.
        // The id goes in before the stamp, or the checksum would not match it.
        GardenBlock block{};
        std::memcpy(block.bytes, GardenBuffers[0].bytes, GardenBlockSize);
        GardenPut32(block.bytes + GardenOff::GardenId + 4, id);
        AL_SaveStampChecksum(block.bytes);
        std::vector<std::uint8_t> image(GardenFileSize);
        AL_CardMakeImage(image.data(), block.bytes);
        // A shorter size cuts the image and a longer one pads it with 0x5A, so extra bytes read by
        // mistake would not look like the zero tail.
        image.resize(size, 0x5A);
        return image;
    }
    // Frames of the task levels until the load (or save) task has ended; the
    // warning window's texts (glyph counts) and whether it ever opened are noted.
    struct Seen {
        bool opened = false;
        std::vector<int> texts;
        int frames = 0;
    };
    // The flag is taken by reference because the task clears the global while the loop runs; a
    // copy would never change. The limit of 2000 frames ends the loop if a task hangs.
    Seen Run(const std::int32_t& running, bool pressButton = true) {
        Seen seen;
        std::vector<const AL_MsgString*> known;
        while (running && seen.frames < 2000) {
            TaskRunLevels();
            ++seen.frames;
            const AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
            // Releasing the button in each frame makes a press last for one frame only, so that
            // one press cannot answer two waits.
            PadStates[0].pressed = 0;
            if (slot.open && slot.window) {
                seen.opened = true;
                for (int i = 0; i < slot.window->queueCount; ++i) {
                    const AL_MsgWinCmd& c = slot.window->queue[i];
                    if (c.kind != MsgCmdText || !c.string) continue;
                    // A text stays in the queue for many frames. Remembering its string pointer
                    // notes it once, in the order of first appearance.
                    if (std::find(known.begin(), known.end(), c.string) != known.end()) continue;
                    known.push_back(c.string);
                    seen.texts.push_back(c.string->count);
                }
                // The button is pressed only when a wait command heads the queue, so texts before
                // it are not skipped.
                if (pressButton && slot.window->queueCount > 0 && slot.window->queue[0].kind == MsgCmdWait)
                    PadStates[0].pressed = 0x4;
            }
            ++FakeNow;
        }
        PadStates[0].pressed = 0;
        return seen;
    }
    // The glyph count of warning message n.
    int Glyphs(int n) const {
        AL_MsgTable* table = AL_MsgFileLoad(TextLanguage, "MsgAlWarn");
        std::uint16_t codes[256];
        AL_MsgStrToCode(AL_MsgTableText(table, n), TextLanguage == 0, codes, 256);
        int count = 0;
        // Codes up to the space are left out, which makes the result comparable with the glyph
        // count of a shown string.
        for (const std::uint16_t* c = codes; *c; ++c) count += *c > ' ';
        AL_MsgFileFree(table);
        return count;
    }
    // The working directory is set from the tree's root, so the tree must be declared first.
    // Members are destroyed in reverse order, so cwd_ goes before the folder it points into.
    odytest::GameTree tree_;
    odytest::ScopedCwd cwd_{tree_.root()};
};

TEST_F(GardenFileTasks, AMissingFileIsCreatedWithMessage54) {
    ASSERT_FALSE(std::filesystem::exists(File()));
    AL_ConfirmLoadStart();
    const Seen seen = Run(AL_LoadRunning);
    EXPECT_EQ(seen.texts, std::vector<int>{Glyphs(54)});
    EXPECT_EQ(Bytes().size(), GardenFileSize);
    EXPECT_EQ(AL_SaveRequest, 1);
    EXPECT_EQ(GardenNewFileFlag, 1);
    std::vector<std::uint8_t> file = Bytes();
    EXPECT_EQ(AL_SaveCheckChecksum(file.data() + GardenFileBlockAt), 1);
}

// Good files, short or long, damaged or empty files, and the copy a slot reads into.
TEST_F(GardenFileTasks, LoadingByFile) {
    struct Case {
        const char* what;
        std::size_t size;
        bool damage;
        int slot;
        bool loaded;
    };
    const Case cases[] = {
        {"a good file", GardenFileSize, false, 0, true},
        {"a longer file (its first 64,512 bytes)", 70000, false, 0, true},
        {"a file just holding its block", GardenFileBlockAt + GardenBlockSize, false, 0, true},
        {"save slot 1 (copy 1)", GardenFileSize, false, 1, true},
        {"an empty file", 0, false, 0, false},
        {"a file too short for its block", GardenFileBlockAt + GardenBlockSize - 1, false, 0, false},
        {"a damaged block", GardenFileSize, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lumotest::ResetGarden();
        SaveSlotSelected = c.slot;
        // The size is part of the id, so each file length has its own: 70,000 bytes give
        // 0xABCE1170. A garden left over from a case of another length cannot pass for this one.
        std::vector<std::uint8_t> image = GoodFile(0xABCD0000u + static_cast<std::uint32_t>(c.size), c.size);
        // The bit is flipped after the stamp and inside the block, so only the checksum can reveal
        // it.
        if (c.damage) image[GardenFileBlockAt + 100] ^= 0x40;
        Write(image);
        AL_ConfirmLoadStart();
        const Seen seen = Run(AL_LoadRunning);
        EXPECT_EQ(AL_SaveRequest, c.loaded ? 1 : 0);
        EXPECT_EQ(GardenNewFileFlag, 0);
        // This holds for the refused files too: a load that fails makes a new garden in memory but
        // must not write it over the player's file.
        EXPECT_EQ(Bytes(), image) << "the file stays as it was";
        const std::uint8_t* copy = GardenBuffers[c.slot].bytes;
        if (c.loaded) {
            EXPECT_FALSE(seen.opened) << "no window after a good load";
            EXPECT_LE(seen.frames, 3) << "ends at once";
            EXPECT_EQ(GardenGet32(copy + GardenOff::GardenId + 4), 0xABCD0000u + c.size);
            EXPECT_EQ(AL_GardenFileDamaged, 0);
        } else {
            EXPECT_EQ(seen.texts, (std::vector<int>{Glyphs(59), Glyphs(61)}));
            EXPECT_NE(GardenGet32(copy + GardenOff::GardenId + 4), 0xABCD0000u + c.size) << "a new garden";
            EXPECT_EQ(AL_GardenFileDamaged, 1);
        }
    }
}

// The save task writes the garden and keeps its window at least one second after
// its last file operation; the hook of the runtime's save writes only a loaded garden.
TEST_F(GardenFileTasks, SavingKeepsItsWindowASecond) {
    // No file exists yet, so this load creates one and sets AL_SaveRequest, which the save below
    // needs.
    AL_ConfirmLoadStart();
    Run(AL_LoadRunning);
    ASSERT_EQ(AL_SaveRequest, 1);
    GardenPut32(AL_SaveGetActive() + GardenOff::Flags, 0x04);
    FakeNow = 5000;
    AL_ConfirmSaveStart();
    // A second start while the first is running must not add another task; the single message 54
    // below confirms it.
    AL_ConfirmSaveStart();
    std::uint32_t started = FakeNow, ended = 0;
    const Seen seen = Run(AL_SaveRunning);
    ended = FakeNow;
    EXPECT_EQ(seen.texts, std::vector<int>{Glyphs(54)});
    // Each frame moves the clock by 1, so the window must close within 100 frames after its 1000
    // have passed.
    EXPECT_GT(ended - started, 1000u);
    EXPECT_LT(ended - started, 1100u);
    std::vector<std::uint8_t> file = Bytes();
    ASSERT_EQ(file.size(), GardenFileSize);
    EXPECT_EQ(GardenGet32(file.data() + GardenFileBlockAt + GardenOff::Flags), 0x04u);

    // Slot 7's write: the active copy while loaded, nothing otherwise.
    GardenPut32(AL_SaveGetActive() + GardenOff::Flags, 0x06);
    EXPECT_EQ(AL_CardSlotHook(0), 1);
    file = Bytes();
    EXPECT_EQ(GardenGet32(file.data() + GardenFileBlockAt + GardenOff::Flags), 0x06u);
    std::vector<std::uint8_t> checked = file;
    EXPECT_EQ(AL_SaveCheckChecksum(checked.data() + GardenFileBlockAt), 1) << "stamped";
    // With the request at 0 the hook returns 0, and the changed flags must stay in memory only.
    AL_SaveRequest = 0;
    GardenPut32(AL_SaveGetActive() + GardenOff::Flags, 0x16);
    EXPECT_EQ(AL_CardSlotHook(0), 0);
    EXPECT_EQ(Bytes(), file);
}

// The garden is written but the game's own save after it fails: message 58 follows 54.
TEST_F(GardenFileTasks, AFailedGameSaveIsTold) {
    AL_ConfirmLoadStart();
    Run(AL_LoadRunning);
    ASSERT_EQ(AL_SaveRequest, 1);
    const std::filesystem::path blocked = std::filesystem::path(SaveFilePathS());
    std::filesystem::remove(blocked);
    // A folder with something in it now has the save file's name, so opening that path for writing
    // fails, while the garden's own path stays free.
    std::filesystem::create_directories(blocked / "in the way");
    AL_ConfirmSaveStart();
    const Seen seen = Run(AL_SaveRunning);
    EXPECT_EQ(seen.texts, (std::vector<int>{Glyphs(54), Glyphs(58)}));
    EXPECT_EQ(Bytes().size(), GardenFileSize) << "the garden itself was written";
    std::filesystem::remove_all(blocked);
}

TEST_F(GardenFileTasks, LeavingAfterADamagedFileWarnsOnceAndWritesNothing) {
    std::vector<std::uint8_t> image = GoodFile(7, GardenFileSize);
    // The flipped bit lies in the block, so the load refuses the file and sets
    // AL_GardenFileDamaged, which the warning below depends on.
    image[GardenFileBlockAt + 9] ^= 1;
    Write(image);
    AL_ConfirmLoadStart();
    Run(AL_LoadRunning);
    ASSERT_EQ(AL_GardenFileDamaged, 1);
    AL_ConfirmNotSavedStart();
    // The warning task reports through the same running flag as the save task, although it writes
    // nothing.
    const Seen seen = Run(AL_SaveRunning);
    EXPECT_EQ(seen.texts, std::vector<int>{Glyphs(61)});
    EXPECT_EQ(AL_GardenFileDamaged, 0) << "told once";
    EXPECT_EQ(Bytes(), image);
}

// Another player's garden comes from its own file and goes back only there:
// written when a visit changed one of its records, never over the player's
// garden file, and never when no other garden was accepted.
TEST_F(GardenFileTasks, AnotherGardenIsReadFromAndWrittenToItsOwnFileOnly) {
    const std::filesystem::path another = tree_.saveFolder() / "TAVIK2B__ALF_ANOTHER";
    const auto bytesOf = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
    };
    const std::vector<std::uint8_t> own = GoodFile(7, GardenFileSize);
    Write(own);
    AL_ConfirmLoadStart();
    Run(AL_LoadRunning);
    ASSERT_EQ(AL_GardenFileDamaged, 0);
    EXPECT_STREQ(AL_GardenFileOf(AL_SaveActiveIndex()), GardenFileName);
    EXPECT_STREQ(AL_GardenFileOf(1 - AL_SaveActiveIndex()), GardenAnotherFileName);

    // None there: nothing read, nothing to write, no file made.
    OtherGardenPresent = 0;
    // With no file of that name, both the read and the write must return 0, and neither may create
    // one.
    EXPECT_EQ(AL_SaveCardReadSlot(AL_SaveGetOther()), 0);
    EXPECT_EQ(AL_SaveCardWriteSlot(1 - AL_SaveActiveIndex()), 0);
    EXPECT_FALSE(std::filesystem::exists(another));

    const std::vector<std::uint8_t> visitor = GoodFile(9, GardenFileSize);
    {
        std::ofstream out(another, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(visitor.data()), static_cast<std::streamsize>(visitor.size()));
    }
    ASSERT_EQ(AL_SaveCardReadSlot(AL_SaveGetOther()), 1);
    // Reading only fills the other copy. This check accepts it, as its id of 9 differs from the
    // player's 7.
    AL_OtherGardenCheck();
    ASSERT_EQ(OtherGardenPresent, 1) << "another id";
    EXPECT_EQ(GardenGet32(AL_SaveGetOther() + GardenOff::GardenId + 4), 9u);

    // A record of the player's own garden marks nothing; unchanged, nothing is written.
    AL_OtherGardenTouched(AL_PetRecord(AL_SaveActiveIndex(), 0));
    EXPECT_EQ(AL_OtherGardenSave(), 0);
    EXPECT_EQ(bytesOf(another), visitor);

    std::uint8_t* record = AL_PetRecord(1 - AL_SaveActiveIndex(), 3);
    record[PetOff::Name] = 0x21;
    AL_OtherGardenTouched(record);
    EXPECT_EQ(AL_OtherGardenSave(), 1);
    const std::vector<std::uint8_t> written = bytesOf(another);
    ASSERT_EQ(written.size(), GardenFileSize);
    std::vector<std::uint8_t> block(written.begin() + GardenFileBlockAt,
                                    written.begin() + GardenFileBlockAt + GardenBlockSize);
    EXPECT_TRUE(AL_SaveCheckChecksum(block.data()));
    EXPECT_EQ(GardenGet32(block.data() + GardenOff::GardenId + 4), 9u);
    // The file block has the layout of the copy in memory, so the record's distance from the start
    // of the copy also finds it in the file.
    EXPECT_EQ(block[static_cast<std::size_t>(record - AL_SaveGetOther()) + PetOff::Name], 0x21);
    EXPECT_EQ(Bytes(), own) << "the player's garden file untouched";
    EXPECT_EQ(AL_OtherGardenSave(), 0) << "written once per change";
    // The fixture's own SetUp and TearDown do not touch these three, so they are cleared here
    // before another test can see them.
    OtherGardenPresent = OtherGardenLoaded = OtherGardenChanged = 0;
}

} // namespace
} // namespace lumotest
