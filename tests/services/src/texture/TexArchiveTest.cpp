/*
 * Loads packed texture archives into texture lists and checks which surfaces the entries end up
 * sharing. The fixture writes small archives to a temporary tree and makes it the working
 * directory, because the loader looks for its files under resource/gd_PC from there. Each load
 * fills the memEntry pointers of the caller's list, and global indices tell which archive a
 * surface came from. The texture tables are global, so every test has to set them up first and
 * leave them empty or reset.
 */
#include "graphics/kw/KwTexTable.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/texture/TexArchive.h"
#include "tests/support/TestSupport.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A PRS-packed console texture archive: one 4 x 4 RGB5A3 texture per name, the
// global indices starting at `firstIndex`.
std::string ArchiveOf(const std::vector<std::string>& names, std::uint32_t firstIndex) {
    // Texture i gets the global index firstIndex + i, so "Goal_Ring" in the archive starting at
    // 100 is 102. A 4 x 4 texture at two bytes per pixel needs the 32 bytes of data given here.
    std::vector<texbuild::GvmArchiveTexture> textures;
    for (std::size_t i = 0; i < names.size(); ++i)
        textures.push_back({static_cast<std::uint16_t>(i), names[i], firstIndex + static_cast<std::uint32_t>(i),
                            std::nullopt, texbuild::GvrtChunk(0, 5, 4, 4, std::string(32, '\x80'))});
    const std::string image = texbuild::GvmArchiveImage(textures);
    const auto packed = prstool::Compress(std::vector<std::uint8_t>(image.begin(), image.end()));
    return std::string(packed.begin(), packed.end());
}

class TexArchives : public ::testing::Test {
protected:
    // Memory and the two tables must be ready before any load. The directory is changed last, once
    // the files are written.
    void SetUp() override {
        GameMemoryInstall();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        dir_.write("resource/gd_PC/CONSOLE.PRS", ArchiveOf({"ring", "spring", "Goal_Ring"}, 100));
        dir_.write("resource/gd_PC/obj/extra.prs", ArchiveOf({"extra0", "extra1"}, 200));
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
    }
    // The working directory is restored first, so that the process is no longer inside the
    // temporary tree when dir_ is destroyed.
    void TearDown() override {
        cwd_.reset();
        kwResetTextureTables();
        MemDeferredRelease(1);
    }
    odytest::TempDir dir_;
    // Declared after dir_ so that it is destroyed before it.
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(TexArchives, ArchiveFillsAsManyEntriesAsTheListHas) {
    TexListEntry entries[2] = {};
    // The list has room for two of the archive's three textures; the third is left out and nothing
    // is written past the entries.
    TexList list{entries, 2};
    TexArchiveLoad("CONSOLE", &list);
    ASSERT_NE(entries[0].memEntry, nullptr);
    ASSERT_NE(entries[1].memEntry, nullptr);
    EXPECT_EQ(entries[0].memEntry->surface->globalIndex, 100);
    EXPECT_EQ(entries[1].memEntry->surface->globalIndex, 101);

    // The same archive again shares the entries by global index.
    TexList* whole = TexListFromArchive("console");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->count, 3u);
    EXPECT_EQ(whole->textures[0].name, nullptr);
    EXPECT_EQ(whole->textures[1].memEntry, entries[1].memEntry);
    // Indices 100 and 101 are shared with the first list and only 102 is new: three surfaces, not
    // five.
    EXPECT_EQ(kwTextureSurfacesInUse(), 3);
    // The list made by TexListFromArchive belongs to the caller, unlike the ones on the stack.
    MemFree(whole, "test", 1);

    TexListEntry missing[1] = {};
    TexList none{missing, 1};
    TexArchiveLoad("NOSUCH", &none);
    EXPECT_EQ(missing[0].memEntry, nullptr);
}

TEST_F(TexArchives, PackIsPreferredToTheConsoleArchive) {
    // The indices 500 and 501 cannot be mistaken for the console archive's 100 and 101. The third
    // entry stays null and is not filled from that archive.
    const std::string inf = texbuild::PakTextureInfoTable({{"ring", 500, {}}, {"spring", 501, {}}});
    dir_.write("resource/gd_PC/prs/CONSOLE.pak", texbuild::TexturePackImage("CONSOLE", inf, {}));
    TexListEntry entries[3] = {};
    TexList list{entries, 3};
    TexArchiveLoad("CONSOLE", &list);
    ASSERT_NE(entries[0].memEntry, nullptr);
    EXPECT_EQ(entries[0].memEntry->surface->globalIndex, 500);
    EXPECT_EQ(entries[1].memEntry->surface->globalIndex, 501);
    EXPECT_EQ(entries[2].memEntry, nullptr);  // the pack has two textures
}

TEST_F(TexArchives, ObjectListsLinkByNameWithoutCaseAndUnlinkOnFree) {
    // The archive's list carries its own names (as the game's texture lists do).
    TexListEntry archiveEntries[3] = {{"ring", 0, nullptr}, {"spring", 0, nullptr}, {"goal_ring", 0, nullptr}};
    TexList archive{archiveEntries, 3};
    TexListEntry objectEntries[3] = {{"GOAL_RING", 0, nullptr}, {"ring", 0, nullptr}, {"ring-2", 0, nullptr}};
    TexList objectList{objectEntries, 3};
    // The lists, the groups and the archive pairs each end with a null element, which is the only
    // sign of their length.
    TexList* lists[] = {&objectList, nullptr};
    TexList* const* groups[] = {lists, nullptr};
    const TexArchivePair archives[] = {{"CONSOLE", &archive}, {nullptr, nullptr}};

    TexArchiveListLoad(archives, groups);
    EXPECT_NE(archiveEntries[2].memEntry, nullptr);
    // Linking copies the archive entry's pointer and makes no new surface, so the count stays at
    // 3. Names must match in full: "ring-2" gets nothing from "ring".
    EXPECT_EQ(objectEntries[0].memEntry, archiveEntries[2].memEntry);
    EXPECT_EQ(objectEntries[1].memEntry, archiveEntries[0].memEntry);
    EXPECT_EQ(objectEntries[2].memEntry, nullptr);
    EXPECT_EQ(kwTextureSurfacesInUse(), 3);

    // Freeing unlinks the object lists and releases the archive's entries.
    TexArchiveListFree(archives, groups);
    // The object entries point at the archive's entries, so they have to be cleared too or they
    // would outlive what they point to.
    for (const auto& e : objectEntries) EXPECT_EQ(e.memEntry, nullptr);
    for (const auto& e : archiveEntries) EXPECT_EQ(e.memEntry, nullptr);
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
}

TEST_F(TexArchives, PathFormExpandsIntoTheCallersBufferOnlyWhenItFits) {
    TexListEntry entries[2] = {};
    TexList list{entries, 2};
    // The two textures hold 64 bytes of pixels alone, so 16 cannot take the expanded archive. The
    // load then leaves the list untouched, and it can be used again with the larger buffer.
    std::vector<std::uint8_t> small(16);
    TexArchiveLoadFromPath("obj/extra.prs", &list, small.data(), small.size());
    EXPECT_EQ(entries[0].memEntry, nullptr);
    std::vector<std::uint8_t> room(4096);
    TexArchiveLoadFromPath("obj/extra.prs", &list, room.data(), room.size());
    ASSERT_NE(entries[0].memEntry, nullptr);
    ASSERT_NE(entries[1].memEntry, nullptr);
    EXPECT_EQ(entries[1].memEntry->surface->globalIndex, 201);
}

TEST(TexArchiveSample, ConsoleArchiveOfTheSampleTreeLoads) {
    // Without the fixture, the test sets up memory and tables itself.
    GameMemoryInstall();
    kwInitTextureMemTable();
    kwInitTextureInfoTable();
    {
        odytest::ScopedCwd sample(odytest::SampleRoot());
        TexListEntry entries[2] = {};
        TexList list{entries, 2};
        TexArchiveLoad("AL_PANEL", &list);
        ASSERT_NE(entries[1].memEntry, nullptr);
        EXPECT_EQ(entries[1].memEntry->surface->globalIndex, 0x5101);
        EXPECT_EQ(entries[1].memEntry->surface->width, 16u);
        // Releasing the list gives back its surfaces, so the count below is 0 without a reset of
        // the tables.
        EXPECT_EQ(kwReleaseTextureList(&list), 1);
    }
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
    MemDeferredRelease(1);
}

} // namespace
