// Texture lists from texture packs, console archives, loose files and pictures
// held in memory, over the null render device.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/rendercore/Resources.h"
#include "platform/texlist/TexList.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/main_gc/Game.h"
#include "tests/support/DrawStateFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

namespace {

// Every texel has the same opaque colour, so tests tell these pictures apart by their side alone,
// read back with GetWidth.
std::string TexListTestDds(std::uint32_t side) {
    return texbuild::DdsArgb(side, side, std::vector<std::uint32_t>(side * side, 0xFF336699u));
}

// A GVRT RGB5A3 chunk of side x side texels.
std::string TexListTestGvrt(std::uint16_t side) {
    // Two bytes per texel, so side 4 gives 32 bytes. The cast to size_t comes first so that the
    // product is not computed in int.
    return texbuild::GvrtChunk(0, 5, side, side, std::string(std::size_t(side) * side * 2, '\xFF'));
}

// Global indices count up from firstIndex: (3, 90) gives t0, t1 and t2 the indices 90, 91 and 92.
// The pictures are identical 4 x 4 chunks, so a test recognises a texture by its index or its
// entry.
std::vector<texbuild::GvmArchiveTexture> TexListTestTextures(int count, std::uint32_t firstIndex) {
    std::vector<texbuild::GvmArchiveTexture> textures;
    for (int i = 0; i < count; ++i)
        textures.push_back({std::uint16_t(i), "t" + std::to_string(i), firstIndex + std::uint32_t(i), std::nullopt,
                            TexListTestGvrt(4)});
    return textures;
}

// Runs each test with freshly initialised texture tables and a temporary working folder. The
// loaders take bare names and look under the relative path resource/gd_PC, so they find only what
// the test itself has written there, unless it changes folder again.
class TexListTest : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        // The error word is a global that the loaders set, so a value left by an earlier test has
        // to be cleared.
        kwTextureMemError = 0;
        savedInputWay_ = InputWay[0];
        sampleRoot_ = odytest::SampleRoot();  // before the working folder changes
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
    }
    void TearDown() override {
        // The working folder is left here, while the temporary folder still exists; dir_ goes only
        // with the fixture.
        cwd_.reset();
        InputWay[0] = savedInputWay_;
        // Surfaces hold textures of the null device, so the tables are emptied before the base
        // fixture is torn down.
        kwResetTextureTables();
        NullLibrary::TearDown();
    }
    // The name serves twice, as the file name and inside the image. The inf text is the table of
    // texture records; an empty one makes a pack that has pictures but no records.
    void WritePack(const std::string& name, const std::string& inf, const std::vector<texbuild::TexturePackFile>& files) {
        dir_.write("resource/gd_PC/prs/" + name + ".pak", texbuild::TexturePackImage(name, inf, files));
    }
    // Copies by range rather than as a C string, so zero bytes inside an image survive.
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

    // Declared before cwd_, so it is destroyed after it.
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
    std::int32_t savedInputWay_ = 1;
    std::filesystem::path sampleRoot_;
};

// ---- Texture packs --------------------------------------------------------------------------

TEST_F(TexListTest, PackInfOf130BytesGivesTwoRecordsWithTheirWordsAndPictures) {
    // A record takes 60 bytes, so two records and ten stray bytes make 130. The loader must use
    // the whole records, 130 / 60 = 2, and ignore the tail.
    const std::string inf =
        texbuild::PakTextureInfoTable({{"ring", 40, {1, 2, 3, 8, 8, 256, 0x80000000u}}, {"spring", 41, {}}}) +
        std::string(10, '\x7F');
    ASSERT_EQ(inf.size(), 130u);
    WritePack("OBJ", inf, {{"ring.dds", TexListTestDds(8)}, {"spring.dds", TexListTestDds(4)}});
    KwTexName names[4] = {};
    KwTexList list{names, 0};
    // The list carries no capacity of its own; the caller passes it, here 4. The count is an
    // output: it starts at 0 and comes back as 2, with the unused names left null.
    ASSERT_EQ(TexArchiveLoadFromPak("OBJ", &list, 4), 1);
    EXPECT_EQ(list.count, 2u);
    ASSERT_NE(names[0].memEntry, nullptr);
    const KwTexSurface& ring = *names[0].memEntry->surface;
    EXPECT_EQ(ring.globalIndex, 40);
    EXPECT_EQ(ring.formatWord, 1u);
    EXPECT_EQ(ring.textureType, 3u);
    EXPECT_EQ(ring.memorySize, 256u);
    EXPECT_EQ(ring.flags, 0x80000000u);
    EXPECT_EQ(ring.referenceCount, 1u);
    ASSERT_NE(ring.texture, nullptr);
    EXPECT_EQ(ring.texture->GetWidth(), 8u);
    EXPECT_EQ(names[0].memEntry->word2, -1);
    // The entry and its surface keep separate reference counts: after one load the surface stands
    // at 1 and the entry at 0.
    EXPECT_EQ(names[0].memEntry->referenceCount, 0);
    // The second picture has another size, which shows that each record is matched with its own
    // picture.
    EXPECT_EQ(names[1].memEntry->surface->texture->GetWidth(), 4u);
    EXPECT_EQ(names[2].memEntry, nullptr);
}

// Each name has a plain picture 2 wide and a K picture 4 wide, so the width tells which one was
// taken. With input way 0 matome01 gives 4, while ring stays at 2 although ringK.dds is in the
// pack.
TEST_F(TexListTest, KeyboardPicturesOnlyForTheTenNamesWhilePlayerOneUsesTheKeyboard) {
    WritePack("MENU", texbuild::PakTextureInfoTable({{"matome01", 1, {}}, {"ring", 2, {}}}),
              {{"matome01.dds", TexListTestDds(2)}, {"matome01K.dds", TexListTestDds(4)},
               {"ring.dds", TexListTestDds(2)}, {"ringK.dds", TexListTestDds(4)}});
    struct Case {
        std::int32_t inputWay;
        std::uint32_t matomeWidth, ringWidth;
    } cases[] = {{0, 4, 2}, {1, 2, 2}, {2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputWay);
        // The pack is loaded again for each input way under the same global indices, so the widths
        // read below belong to the latest load.
        InputWay[0] = c.inputWay;
        KwTexName names[2] = {};
        KwTexList list{names, 0};
        ASSERT_EQ(TexArchiveLoadFromPak("MENU", &list, 2), 1);
        EXPECT_EQ(names[0].memEntry->surface->texture->GetWidth(), c.matomeWidth);
        EXPECT_EQ(names[1].memEntry->surface->texture->GetWidth(), c.ringWidth);
    }
    EXPECT_TRUE(TexIsKeyboardPicture("add_select_race_ja"));
    // The K form is not itself one of the names, so the suffix is not looked for a second time.
    EXPECT_FALSE(TexIsKeyboardPicture("matome01K"));
}

// Global indices 7 and 8 are what ties the two loads together: the second load finds the entries
// of the first and puts new textures into their surfaces. Both lists then point at the same
// entries, and two surfaces are in use, not four.
TEST_F(TexListTest, SamePackTwiceSharesEntriesAndReplacesTheTextures) {
    WritePack("HUD", texbuild::PakTextureInfoTable({{"a", 7, {}}, {"b", 8, {}}}),
              {{"a.dds", TexListTestDds(2)}, {"b.dds", TexListTestDds(2)}});
    KwTexName first[2] = {}, second[2] = {};
    KwTexList one{first, 0}, two{second, 0};
    ASSERT_EQ(TexArchiveLoadFromPak("HUD", &one, 2), 1);
    // Kept only as an address to compare with; the second load replaces this texture, so it must
    // not be read through afterwards.
    const Runix::RenderCore::Texture* old = first[0].memEntry->surface->texture;
    ASSERT_EQ(TexArchiveLoadFromPak("HUD", &two, 2), 1);
    EXPECT_EQ(second[0].memEntry, first[0].memEntry);
    EXPECT_EQ(second[1].memEntry, first[1].memEntry);
    EXPECT_NE(first[0].memEntry->surface->texture, nullptr);
    EXPECT_NE(first[0].memEntry->surface->texture, old);
    EXPECT_EQ(kwTextureSurfacesInUse(), 2);
}

// The array has three names but the loader is told of two, so the third stands guard behind the
// list and must keep its null entry.
TEST_F(TexListTest, PackRecordsBeyondTheListsCapacityAreNotLoaded) {
    WritePack("BIG", texbuild::PakTextureInfoTable({{"a", 1, {}}, {"b", 2, {}}, {"c", 3, {}}}), {});
    KwTexName names[3] = {{"keep", 0, nullptr}, {"keep", 0, nullptr}, {"beyond", 0, nullptr}};
    KwTexList list{names, 0};
    testing::internal::CaptureStderr();
    // A pack cut short by the capacity still returns 1 and only logs the fact, whereas
    // GvmArchiveLoad returns 0 in the same situation.
    ASSERT_EQ(TexArchiveLoadFromPak("BIG", &list, 2), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("room for 2"), std::string::npos) << log;
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(kwTextureSurfacesInUse(), 2);
    EXPECT_EQ(names[2].memEntry, nullptr);
    // Missing pictures leave the surfaces without a texture.
    EXPECT_EQ(names[0].memEntry->surface->texture, nullptr);
}

// The count starts at 5 to separate two outcomes: a pack that cannot be found returns 0 and leaves
// it alone, while a pack without records returns 1 and sets it to 0.
TEST_F(TexListTest, MissingPackChangesNothingAndAPackWithoutInfLoadsNone) {
    KwTexName names[1] = {};
    KwTexList list{names, 5};
    EXPECT_EQ(TexArchiveLoadFromPak("NOPE", &list, 1), 0);
    EXPECT_EQ(list.count, 5u);
    WritePack("NOINF", "", {{"x.dds", TexListTestDds(2)}});
    EXPECT_EQ(TexArchiveLoadFromPak("NOINF", &list, 1), 1);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
}

TEST_F(TexListTest, NoFreeEntryLeavesTheListEntryAndSetsTheErrorWord) {
    // Index -1 matches no existing entry, so each call takes a new one until the table is full and
    // the result turns negative.
    while (TexMemNew(-1) >= 0) {
    }
    // Cleared again so that the value checked below comes from the pack load and not from filling
    // the table.
    kwTextureMemError = 0;
    WritePack("FULL", texbuild::PakTextureInfoTable({{"a", 1, {}}}), {{"a.dds", TexListTestDds(2)}});
    KwTexName names[1] = {};
    KwTexList list{names, 0};
    // Drops the calls recorded so far, so that the counts below cover this load alone.
    Null()->ClearCalls();
    ASSERT_EQ(TexArchiveLoadFromPak("FULL", &list, 1), 1);
    EXPECT_EQ(names[0].memEntry, nullptr);
    EXPECT_EQ(kwTextureMemError, kKwTexErrorTablesFull);
    // The picture made for it is not kept.
    EXPECT_EQ(Null()->CountCalls("CreateTextureFromMemory"), 1u);
    EXPECT_EQ(Null()->CountCalls("ReleaseTexture"), 1u);
    EXPECT_EQ(ConsoleTextureLoad(5, nullptr, 0), nullptr);
}

// ---- Console archives -----------------------------------------------------------------------

TEST_F(TexListTest, ArchiveWithoutBitThreeGivesEveryTextureItsOwnEntryWithIndexMinusOne) {
    // Flags 0x0001 lack bit 0x0008, the one that puts global indices into the header. The indices
    // 90 to 92 are therefore not available, and each texture takes a fresh entry with index -1.
    // The 555 in front of the second texture must not become its index either.
    auto textures = TexListTestTextures(3, 90);
    textures[1].gbixBefore = 555;  // skipped between the textures of an archive
    const auto image = Bytes(texbuild::GvmArchiveImage(textures, {"GVMH", 0x0001, {}, {}}));
    KwTexName names[3] = {};
    KwTexList list{names, 0};
    ASSERT_EQ(GvmArchiveLoad(&list, 3, image.data(), image.size()), 1);
    EXPECT_EQ(list.count, 3u);
    for (const KwTexName& n : names) {
        ASSERT_NE(n.memEntry, nullptr);
        EXPECT_EQ(n.memEntry->surface->globalIndex, -1);
        EXPECT_NE(n.memEntry->surface->texture, nullptr);
    }
    EXPECT_NE(names[0].memEntry, names[1].memEntry);
    EXPECT_NE(names[1].memEntry->surface, names[2].memEntry->surface);
    EXPECT_EQ(kwTextureSurfacesInUse(), 3);
}

// The image holds four textures with indices 10 to 13, but its header says three. Loading stops
// after index 12 and leaves the fourth name null.
TEST_F(TexListTest, ArchiveStopsAfterTheHeadersCountAndCanBeLoadedAgain) {
    texbuild::GvmArchiveOptions options;
    options.countOverride = 3;
    const auto image = Bytes(texbuild::GvmArchiveImage(TexListTestTextures(4, 10), options));
    const auto copy = image;
    KwTexName names[4] = {};
    KwTexList list{names, 0};
    ASSERT_EQ(GvmArchiveLoad(&list, 4, image.data(), image.size()), 1);
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(names[2].memEntry->surface->globalIndex, 12);
    EXPECT_EQ(names[3].memEntry, nullptr);
    EXPECT_EQ(image, copy);  // the header is decoded, never rewritten
    KwTexName again[4] = {};
    KwTexList second{again, 0};
    // The second load reads the same bytes, so it would fail if the first had swapped the header
    // in place. Equal global indices lead it back to the same entries.
    ASSERT_EQ(GvmArchiveLoad(&second, 4, image.data(), image.size()), 1);
    EXPECT_EQ(again[0].memEntry, names[0].memEntry);
    EXPECT_EQ(again[2].memEntry->surface->globalIndex, 12);
}

// Running out of list or of image gives 0, and what was loaded up to that point stays in the list.
// A result of -1 is kept for a null list or a null image.
TEST_F(TexListTest, ArchiveIsBoundedByTheListsCapacityAndTheImagesEnd) {
    const auto image = Bytes(texbuild::GvmArchiveImage(TexListTestTextures(3, 20)));
    {
        KwTexName names[2] = {};
        KwTexList list{names, 0};
        EXPECT_EQ(GvmArchiveLoad(&list, 2, image.data(), image.size()), 0);
        EXPECT_EQ(list.count, 2u);
        EXPECT_NE(names[1].memEntry, nullptr);
    }
    // Every cut of the image loads what it holds and stops at its end.
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        KwTexName names[3] = {};
        KwTexList list{names, 0};
        EXPECT_EQ(GvmArchiveLoad(&list, 3, image.data(), size), 0);
    }
    KwTexName names[3] = {};
    KwTexList list{names, 0};
    EXPECT_EQ(GvmArchiveLoad(nullptr, 3, image.data(), image.size()), -1);
    EXPECT_EQ(GvmArchiveLoad(&list, 3, nullptr, 0), -1);
}

TEST_F(TexListTest, DamagedArchivesStayInsideTheImageAndTheList) {
    // A fixed seed makes the same damage in every run, so the round number in a failure message is
    // enough to find it again.
    std::mt19937 rng(1123);
    texbuild::GvmArchiveOptions options;
    options.flags = 0x000F;
    auto textures = TexListTestTextures(3, 400);
    textures[2].gbixBefore = 9;
    const auto original = Bytes(texbuild::GvmArchiveImage(textures, options));
    // A recognisable value for the two names behind the capacity of 2. It encodes an index and
    // points at no real entry, so it is only compared, never followed.
    const KwTexMemEntry* const guard = TexNameGlobalIndexWord(0x7777);
    testing::internal::CaptureStderr();
    for (int round = 0; round < 400; ++round) {
        auto image = original;
        // One to four bytes are overwritten, and about one round in four also cuts the image to a
        // shorter length, possibly zero.
        const int damage = 1 + static_cast<int>(rng() % 4);
        for (int d = 0; d < damage; ++d) image[rng() % image.size()] = static_cast<std::uint8_t>(rng());
        if (rng() % 4 == 0) image.resize(rng() % image.size());
        KwTexName names[4] = {};
        names[2].memEntry = names[3].memEntry = const_cast<KwTexMemEntry*>(guard);
        KwTexList list{names, 0};
        const int result = GvmArchiveLoad(&list, 2, image.data(), image.size());
        // Damage may miss everything that matters, so both 0 and 1 are accepted; only -1, meant
        // for null arguments, would be wrong.
        ASSERT_GE(result, 0);
        ASSERT_LE(list.count, 2u);
        ASSERT_EQ(names[2].memEntry, guard) << "round " << round;
        // Damaged indices can claim new entries round after round, so the tables are emptied after
        // every hundredth round.
        if (round % 100 == 99) kwResetTextureTables();
    }
    testing::internal::GetCapturedStderr();
}

// The low flag bits add other fields to an entry ahead of the global index, so its offset varies
// while it remains the last word. For 0x0F, 0x09 and 0x08 entry 1 gives 301. Flags 0x07 have no
// index, and entry 2 lies past the count of two; both give -1.
TEST_F(TexListTest, EntryGlobalIndexReadsTheLastWordOfEachEntry) {
    struct Case {
        std::uint16_t flags;
        std::uint32_t i;
        std::int32_t expected;
    } cases[] = {{0x0F, 0, 300}, {0x0F, 1, 301}, {0x09, 1, 301}, {0x08, 1, 301}, {0x07, 1, -1}, {0x0F, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        texbuild::GvmArchiveOptions options;
        options.flags = c.flags;
        const auto image = Bytes(texbuild::GvmArchiveImage(TexListTestTextures(2, 300), options));
        GvmHeader header;
        ASSERT_TRUE(GvmHeaderDecode(image.data(), image.size(), header));
        EXPECT_EQ(GvmEntryGlobalIndex(header, c.i), c.expected);
    }
}

// ---- Texture memory -------------------------------------------------------------------------

TEST_F(TexListTest, SurfaceWithoutGlobalIndexIsNotHandedOutWhileInUse) {
    // The same image is loaded twice without an index. Since -1 is never found by a lookup, the
    // second load must take its own entry and surface rather than replace the first.
    const auto image = Bytes(TexListTestGvrt(4));
    KwTexMemEntry* a = ConsoleTextureLoad(-1, image.data(), image.size());
    KwTexMemEntry* b = ConsoleTextureLoad(-1, image.data(), image.size());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->surface, b->surface);
    EXPECT_EQ(a->surface->globalIndex, -1);
    EXPECT_EQ(TexMemFindByGlobalIndex(-1), -1);
    KwTexMemEntry* entry = nullptr;
    KwTexSurface* surface = nullptr;
    // Allocation hands out an entry and a surface without joining them; the entry's surface is
    // still null, and linking the two is left to the caller.
    ASSERT_GE(TexMemAlloc(&entry, &surface), 0);
    EXPECT_NE(surface, a->surface);
    EXPECT_NE(surface, b->surface);
    EXPECT_EQ(entry->surface, nullptr);
}

// Covers surfaces with and without a global index: pack record b has -1, as do both console
// textures, which come from an archive with flags 0x0001. Two from each list make the four
// surfaces in use.
TEST_F(TexListTest, ReleasingTheListsFreesEntriesSurfacesAndTextures) {
    WritePack("REL", texbuild::PakTextureInfoTable({{"a", 1, {}}, {"b", -1u, {}}}),
              {{"a.dds", TexListTestDds(2)}, {"b.dds", TexListTestDds(2)}});
    KwTexName names[2] = {};
    KwTexList list{names, 0};
    ASSERT_EQ(TexArchiveLoadFromPak("REL", &list, 2), 1);
    const auto image = Bytes(texbuild::GvmArchiveImage(TexListTestTextures(2, 60), {"GVMH", 0x0001, {}, {}}));
    KwTexName console[2] = {};
    KwTexList consoleList{console, 0};
    ASSERT_EQ(GvmArchiveLoad(&consoleList, 2, image.data(), image.size()), 1);
    EXPECT_EQ(kwTextureSurfacesInUse(), 4);
    // Releasing the list nulls names[1].memEntry, so the pointer is saved first. Entries live in a
    // table, which is why this one can still be read after its release.
    KwTexMemEntry* entry = names[1].memEntry;

    EXPECT_EQ(kwReleaseTextureList(&list), 1);
    EXPECT_EQ(kwReleaseTextureList(&consoleList), 1);
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
    EXPECT_EQ(names[1].memEntry, nullptr);
    EXPECT_EQ(entry->surface, nullptr);
    EXPECT_EQ(entry->word2, -1);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(kwTextureSurfaceInUse(&kwTextureSurfaces()[i]));
}

// ---- Loading by names -----------------------------------------------------------------------

TEST_F(TexListTest, HeldInMemoryPicturesTakeTheirTypeFromTheFormatWord) {
    // Sixteen texels at four bytes each, 64 bytes in all.
    const std::string texels(4 * 4 * 4, '\x7F');
    struct Case {
        std::uint32_t format;
        std::uint32_t type;
    } cases[] = {{0, 5}, {0x15, 5}, {6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TexMemoryPicture picture{reinterpret_cast<const std::uint8_t*>(texels.data()), c.format, 0, 0, 4, 4};
        // For a picture held in memory the name pointer carries the address of the description,
        // and the flag tells the loader so. The memEntry field goes in as an encoded global index,
        // 3000, and comes out as the real entry. Both picture and texels must live through the
        // call.
        KwTexName names[1] = {{reinterpret_cast<const char*>(&picture), kTexNameHeldInMemory | 0x800000u,
                               TexNameGlobalIndexWord(3000)}};
        KwTexList list{names, 1};
        EXPECT_EQ(TexListLoadByNames(&list), 1);
        ASSERT_NE(names[0].memEntry, nullptr);
        const KwTexSurface& s = *names[0].memEntry->surface;
        EXPECT_EQ(s.globalIndex, 3000);
        EXPECT_EQ(s.textureType, c.type);
        EXPECT_EQ(s.formatWord, c.format);
        EXPECT_NE(s.texture, nullptr);
    }
    EXPECT_EQ(kwTextureSurfacesInUse(), 1);  // one global index, replaced in place
}

// One name for each route: own has a pack, loose only a file, missing neither, and short a pack
// whose table is unusable. Only missing brings its own index, 73; those of own and loose come from
// their data.
TEST_F(TexListTest, NamesTryTheirOwnPackThenTheLooseFile) {
    WritePack("own", texbuild::PakTextureInfoTable({{"own", 71, {}}}), {{"own.dds", TexListTestDds(4)}});
    // One byte less than a 60-byte record.
    WritePack("short", std::string(59, '\0'), {{"short.dds", TexListTestDds(4)}});
    dir_.write("resource/gd_PC/loose.GVR", texbuild::TextureImage(72, TexListTestGvrt(8)));
    KwTexName names[4] = {{"own", 0, nullptr},
                          {"loose", 0, nullptr},
                          {"missing", 0, TexNameGlobalIndexWord(73)},
                          {"short", 0, nullptr}};
    // Here the count is an input, the number of names to load, unlike the pack loader, which fills
    // it in.
    KwTexList list{names, 4};
    testing::internal::CaptureStderr();
    // The result is 1 although two of the four names yield no picture, so callers have to look at
    // the entries.
    EXPECT_EQ(TexListLoadByNames(&list), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(names[0].memEntry, nullptr);
    EXPECT_EQ(names[0].memEntry->surface->globalIndex, 71);
    EXPECT_EQ(names[0].memEntry->surface->texture->GetWidth(), 4u);
    ASSERT_NE(names[1].memEntry, nullptr);
    EXPECT_EQ(names[1].memEntry->surface->globalIndex, 72);
    EXPECT_EQ(names[1].memEntry->surface->width, 8u);
    EXPECT_NE(names[1].memEntry->surface->texture, nullptr);
    // A missing loose file still gets an entry, with an empty description.
    ASSERT_NE(names[2].memEntry, nullptr);
    EXPECT_EQ(names[2].memEntry->surface->globalIndex, 73);
    EXPECT_EQ(names[2].memEntry->surface->texture, nullptr);
    // An .inf shorter than a record loads nothing, with one diagnostic.
    EXPECT_EQ(names[3].memEntry, nullptr);
    EXPECT_NE(log.find("shorter than a record"), std::string::npos) << log;

    // Loading the list again replaces the textures in the same entries.
    KwTexMemEntry* before = names[1].memEntry;
    EXPECT_EQ(TexListLoadByNames(&list), 1);
    EXPECT_EQ(names[1].memEntry, before);
    // Own, loose and missing hold a surface each; short never received one.
    EXPECT_EQ(kwTextureSurfacesInUse(), 3);
}

// A loose file that is there but gives no picture (empty or cut) is named once;
// a missing one is the usual case and says nothing.
TEST_F(TexListTest, AnEmptyOrCutLooseFileIsNamedAndAMissingOneIsQuiet) {
    dir_.write("resource/gd_PC/empty.GVR", "");
    std::string cut = texbuild::TextureImage(74, TexListTestGvrt(8));
    // Half the file cannot hold the 128 bytes of texels that an 8 x 8 picture needs.
    cut.resize(cut.size() / 2);
    dir_.write("resource/gd_PC/cut.GVR", cut);
    KwTexName names[3] = {{"empty", 0, nullptr}, {"cut", 0, nullptr}, {"missing", 0, TexNameGlobalIndexWord(75)}};
    KwTexList list{names, 3};
    testing::internal::CaptureStderr();
    TexListLoadByNames(&list);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("loose texture empty.GVR (0 bytes) gives no picture"), std::string::npos) << log;
    // The match ends at the bracket because the byte count depends on the headers the builder
    // writes.
    EXPECT_NE(log.find("loose texture cut.GVR ("), std::string::npos) << log;
    EXPECT_EQ(log.find("missing"), std::string::npos) << log;
}

} // namespace

namespace {

TEST_F(TexListTest, SampleTreeTexturesLoadFromTheirPackAndLooseFile) {
    // Nested inside the fixture's own folder change and undone when the test body ends, so the
    // folders are restored in reverse order.
    odytest::ScopedCwd sample(sampleRoot_);
    KwTexName names[24] = {};
    KwTexList list{names, 0};
    ASSERT_EQ(TexArchiveLoadFromPak("CONSOLE", &list, 24), 1);
    // An assertion, because the lines below follow names[1] and need it to be filled.
    ASSERT_EQ(list.count, 18u);
    EXPECT_EQ(names[1].memEntry->surface->globalIndex, 0x5001);
    ASSERT_NE(names[1].memEntry->surface->texture, nullptr);
    EXPECT_EQ(names[1].memEntry->surface->texture->GetWidth(), 32u);

    KwTexName icon[1] = {{"zanki_tavik", 0, nullptr}};
    KwTexList icons{icon, 1};
    EXPECT_EQ(TexListLoadByNames(&icons), 1);
    ASSERT_NE(icon[0].memEntry, nullptr);
    EXPECT_EQ(icon[0].memEntry->surface->globalIndex, 0x5200);
    EXPECT_NE(icon[0].memEntry->surface->texture, nullptr);
}

} // namespace
