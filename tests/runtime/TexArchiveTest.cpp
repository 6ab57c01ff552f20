/*
 * Builds small packed texture archives in a temporary directory and checks how the archive code
 * fills texture lists from them. The fixture writes two archives and moves the working directory
 * there, so the relative resource paths resolve inside it. The tests then load by archive name,
 * link object lists to archive entries by texture name, and expand through a buffer of the
 * caller's own. Texture pointers carry the result: null means an entry was not filled or has been
 * unlinked.
 */
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/texture/TexArchive.h"
#include "tests/support/TestSupport.h"
#include "tools/prs/PrsCompress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A console texture archive header with named entries (the texture chunks after it
// are not needed by the list code).
std::string ArchiveOf(const std::vector<std::string>& names) {
    // The body is a 4-byte head followed by 34 bytes per name: a 2-byte index, a 28-byte name
    // field and 4 zero bytes. Three names give 4 + 3 * 34 = 106 bytes.
    std::vector<std::uint8_t> body;
    auto be16 = [&](unsigned v) {
        body.push_back(static_cast<std::uint8_t>(v >> 8));
        body.push_back(static_cast<std::uint8_t>(v));
    };
    be16(0x0001); // entries hold names
    be16(static_cast<unsigned>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        be16(static_cast<unsigned>(i));
        char name[28] = {};
        // Copying at most 27 characters into the zeroed field keeps its last byte zero, so a
        // longer name is cut but still terminated.
        std::strncpy(name, names[i].c_str(), 27);
        body.insert(body.end(), name, name + 28);
        for (int b = 0; b < 4; ++b) body.push_back(0);
    }
    std::vector<std::uint8_t> image = {'G', 'V', 'M', 'H'};
    const auto length = static_cast<std::uint32_t>(body.size());
    // The length goes low byte first, unlike the big-endian body: 106 becomes 6A 00 00 00.
    for (int b = 0; b < 4; ++b) image.push_back(static_cast<std::uint8_t>(length >> (8 * b)));
    image.insert(image.end(), body.begin(), body.end());
    const auto packed = prstool::Compress(image);
    return std::string(packed.begin(), packed.end());
}

class TexArchives : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        dir_.write("resource/gd_PC/CONSOLE.PRS", ArchiveOf({"ring", "spring", "Goal_Ring"}));
        dir_.write("resource/gd_PC/obj/extra.prs", ArchiveOf({"extra0", "extra1"}));
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
    }
    void TearDown() override {
        cwd_.reset();
        MemDeferredRelease(1);
    }
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(TexArchives, ArchiveFillsAsManyEntriesAsTheListHas) {
    // The archive holds three names but the list has room for two, so the list's count has to stop
    // the filling.
    TexListEntry entries[2] = {};
    TexList list{entries, 2};
    TexArchiveLoad("CONSOLE", &list);
    EXPECT_NE(entries[0].texture, nullptr);
    EXPECT_NE(entries[1].texture, nullptr);
    EXPECT_NE(entries[0].texture, entries[1].texture);

    TexList* whole = TexListFromArchive("console");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->count, 3u);
    EXPECT_EQ(whole->textures[0].name, nullptr);
    // The second entry of both lists must hold the same pointer, so a repeated load shares the
    // texture instead of making another.
    EXPECT_EQ(whole->textures[1].texture, entries[1].texture);
    MemFree(whole, "test", 1);

    TexListEntry missing[1] = {};
    TexList none{missing, 1};
    TexArchiveLoad("NOSUCH", &none);
    EXPECT_EQ(missing[0].texture, nullptr);
}

TEST_F(TexArchives, ObjectListsLinkByNameWithoutCaseAndUnlinkOnFree) {
    // The archive's list carries its own names (as the game's texture lists do).
    TexListEntry archiveEntries[3] = {{"ring", 0, nullptr}, {"spring", 0, nullptr}, {"goal_ring", 0, nullptr}};
    TexList archive{archiveEntries, 3};
    TexListEntry objectEntries[3] = {{"GOAL_RING", 0, nullptr}, {"ring", 0, nullptr}, {"ring-2", 0, nullptr}};
    TexList objectList{objectEntries, 3};
    // Both levels of the groups end with a null pointer, and the archive table ends with a pair of
    // nulls.
    TexList* lists[] = {&objectList, nullptr};
    TexList* const* groups[] = {lists, nullptr};
    const TexArchivePair archives[] = {{"CONSOLE", &archive}, {nullptr, nullptr}};

    TexArchiveListLoad(archives, groups);
    // GOAL_RING is first in the object list but third in the archive, so the link follows the name
    // and not the position. "ring-2" only begins like "ring" and stays null.
    EXPECT_EQ(objectEntries[0].texture, archiveEntries[2].texture);
    EXPECT_EQ(objectEntries[1].texture, archiveEntries[0].texture);
    EXPECT_EQ(objectEntries[2].texture, nullptr);

    TexArchiveListFree(archives, groups);
    for (const auto& e : objectEntries) EXPECT_EQ(e.texture, nullptr);
    for (const auto& e : archiveEntries) EXPECT_EQ(e.texture, nullptr);
}

TEST_F(TexArchives, PathFormExpandsIntoTheCallersBufferOnlyWhenItFits) {
    TexListEntry entries[2] = {};
    TexList list{entries, 2};
    // The archive with two names expands to 8 + 4 + 2 * 34 = 80 bytes, too many for 16 and well
    // within 4096.
    std::vector<std::uint8_t> small(16);
    TexArchiveLoadFromPath("obj/extra.prs", &list, small.data(), small.size());
    EXPECT_EQ(entries[0].texture, nullptr);
    std::vector<std::uint8_t> room(4096);
    TexArchiveLoadFromPath("obj/extra.prs", &list, room.data(), room.size());
    EXPECT_NE(entries[0].texture, nullptr);
    EXPECT_NE(entries[1].texture, nullptr);
}

} // namespace
