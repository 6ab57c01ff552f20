// The data library read as data: every sample record read back from a
// tool-written PE32 library as it was written, and damaged libraries and
// records refused with one diagnostic and null lookups.
#include "src/main_gc/DataDll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwSprite.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/misc/Diagnostic.h"
#include "tests/support/TestSupport.h"
#include "tools/datalib/writer/DataLibraryWriter.h"

namespace {

// The stored bytes of a record and everything it points at, as the tools
// write them: two records with equal bytes hold equal fields.
std::vector<std::uint8_t> Stored(const datalib::Export& e, const void* record) {
    datalib::PeLayout layout;
    datalib::Export copy = e;
    copy.record = record;
    std::string error;
    EXPECT_TRUE(datalib::EncodeRecords({copy}, &layout, &error)) << e.name << ": " << error;
    return layout.data;
}

// The context a lookup of the export gives (a motion's node count is the
// caller's: the tools keep it on the record).
std::uint32_t LookupContext(const datalib::Export& e) {
    if (e.kind == DataKind::Motion) return static_cast<const KwMotion*>(e.record)->nodeCount;
    return e.context;
}

class DataLibrary : public ::testing::Test {
protected:
    void SetUp() override { DataDllRelease(); }
    void TearDown() override { DataDllRelease(); }
    std::filesystem::path LibraryPath() const { return dir_.path() / "resource/gd_PC/DLL/Win32/Data_DLL.dll"; }
    void Install(const std::vector<std::uint8_t>& file) {
        std::filesystem::create_directories(LibraryPath().parent_path());
        std::ofstream(LibraryPath(), std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                             static_cast<std::streamsize>(file.size()));
    }
    void InstallRecords(const std::vector<datalib::Export>& exports) {
        datalib::PeLayout layout;
        std::string error;
        ASSERT_TRUE(datalib::EncodeRecords(exports, &layout, &error)) << error;
        Install(datalib::WritePe(layout));
    }
    odytest::TempDir dir_;
};

// Every kind the sample holds, each export read back field for field.
TEST_F(DataLibrary, EverySampleRecordReadsBackAsItWasWritten) {
    const std::vector<datalib::Export>& exports = datalib::SampleExports();
    ASSERT_FALSE(exports.empty());
    InstallRecords(exports);
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);
    std::vector<bool> kindsSeen(static_cast<std::size_t>(DataKind::Count));
    for (const datalib::Export& e : exports) {
        SCOPED_TRACE(e.name);
        void* decoded = DataDllLookupAs(e.name.c_str(), e.kind, e.count, LookupContext(e));
        ASSERT_NE(decoded, nullptr);
        EXPECT_NE(decoded, e.record);
        EXPECT_EQ(Stored(e, decoded), Stored(e, e.record));
        EXPECT_EQ(DataDllLookupAs(e.name.c_str(), e.kind, e.count, LookupContext(e)), decoded) << "decoded once";
        kindsSeen[static_cast<std::size_t>(e.kind)] = true;
    }
    for (DataKind kind : {DataKind::LandTable, DataKind::ChunkLandTable, DataKind::TexList, DataKind::TexAnim,
                          DataKind::ChunkObject, DataKind::BasicObject, DataKind::ChunkModel, DataKind::GcModel,
                          DataKind::Motion, DataKind::PathList, DataKind::ChunkModelList, DataKind::TexListList,
                          DataKind::UvScroll, DataKind::Words32, DataKind::Text, DataKind::MotionRow,
                          DataKind::SeTable, DataKind::KartSpecialInfo, DataKind::KartExParam,
                          DataKind::CoursePartKind, DataKind::UvAnimRow, DataKind::LampRow, DataKind::MaterialTagRow,
                          DataKind::PetMotionRow, DataKind::BattleChara})
        EXPECT_TRUE(kindsSeen[static_cast<std::size_t>(kind)]) << DataKindName(kind);
}

// What the stored form does not hold comes back as the game wants it: model
// forms, measured lengths, node counts, runtime fields cleared.
TEST_F(DataLibrary, DecodedRecordsCarryTheirFormsAndMeasuredLengths) {
    InstallRecords(datalib::SampleExports());
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);

    LandTable* land = DataDllLookupLandTable("objLandTable0001");
    ASSERT_NE(land, nullptr);
    ASSERT_GT(land->entryCount, 0);
    ASSERT_NE(land->entries[0].object, nullptr);
    EXPECT_EQ(land->entries[0].object->form, KwModelForm::Basic);
    const auto* basic = static_cast<const KwBasicModel*>(land->entries[0].object->model);
    ASSERT_NE(basic, nullptr);
    ASSERT_GT(basic->meshSetCount, 0);
    EXPECT_GT(basic->meshSets[0].indexWords, 0u);
    ASSERT_GT(land->animCount, 0);
    const LandAnimEntry& animated = land->animEntries[0];
    ASSERT_NE(animated.motion, nullptr);
    EXPECT_EQ(animated.motion->nodeCount, DataObjectNodeCount(animated.object));
    EXPECT_EQ(animated.object->form, KwModelForm::ChunkOrGc);
    const auto* chunk = static_cast<const KwModel*>(animated.object->child ? animated.object->child->model
                                                                            : animated.object->model);
    if (chunk) {
        EXPECT_GT(chunk->vertexWords, 0u);
        EXPECT_EQ(chunk->vertexList[chunk->vertexWords - 1] & 0xFFu, kKwChunkEnd);
    }

    PathData** paths = DataDllLookupPathList("pathList0001");
    ASSERT_NE(paths, nullptr);
    ASSERT_NE(paths[0], nullptr);
    EXPECT_EQ(paths[1], nullptr);
    EXPECT_EQ(paths[0]->control, nullptr);

    KwGcModel* gc = DataDllLookupGcModel("objGcSampleCube");
    ASSERT_NE(gc, nullptr);
    ASSERT_GT(gc->attributeEntries, 0u);
    EXPECT_EQ(gc->attributes[gc->attributeEntries - 1].type, kKwGcAttrEnd);

    KwTexList* names = DataDllLookupTexList("texlist_landtx05");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->count, 2u);
    EXPECT_STREQ(names->textures[0].name, "gk_grass");
    EXPECT_EQ(names->textures[0].memEntry, nullptr);
    EXPECT_STREQ(DataDllLookupText("SampleDataLibraryName"), "odyssa2 sample data");
}

// The UV records the scroll rows and the stage's record rows point at come
// back with their key tables measured and their key lengths counted by them.
TEST_F(DataLibrary, UvRecordsComeBackWithTheirTables) {
    InstallRecords(datalib::SampleExports());
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);
    DataUvScroll* scroll = DataDllLookupUvScrolls("uvcinfo_stg40", 2);
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll[0].uvKeys, nullptr) << "the scroll row's record";
    const UvAnim& a = *scroll[0].uvKeys;
    ASSERT_NE(a.keys, nullptr);
    EXPECT_EQ(a.keys[0], 1);
    EXPECT_EQ(a.keys[1], 1);
    EXPECT_EQ(a.keyTimes, nullptr) << "one key: no lengths";
    EXPECT_EQ(scroll[1].uvKeys, nullptr) << "the pulse row has none";
    DataUvAnimRow* rows = DataDllLookupUvAnimRows("uvcd_stg22", 2);
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows[0].anim, nullptr);
    EXPECT_EQ(rows[0].mode, 0u);
    EXPECT_EQ(rows[1].mode, 1u);
    ASSERT_NE(rows[0].anim->keys, nullptr);
    EXPECT_EQ(rows[0].anim->keys[1], 2);
    ASSERT_NE(rows[0].anim->keyTimes, nullptr) << "two keys: one length";
    EXPECT_FLOAT_EQ(rows[0].anim->keyTimes[0], 1.0f);
    ASSERT_NE(rows[0].object, nullptr);
    EXPECT_NE(rows[0].object->model, nullptr);
}

// A key table's and an index table's length from their own counts, refused
// when a count is negative or the table runs past the words there are.
TEST(DataUvTables, LengthsComeFromTheirCountsWithinTheWordsThereAre) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> words;
        std::uint32_t keys, index;
    };
    const Case cases[] = {
        {"no groups", {0, 3}, 2, 0},
        {"one group of two pairs, two keys", {1, 2, 5, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 12, 0},
        {"a group running past the words", {1, 2, 5, 2, 1, 2, 3, 4, 5}, 0, 0},
        {"a negative group count", {-1, 1}, 0, 0},
        {"a negative key count", {1, -1, 0, 0}, 0, 0},
        {"a negative pair count", {1, 1, 0, -3}, 0, 0},
        {"a group header cut short", {2, 0, 0, 0, 0}, 0, 0},
        {"one index entry", {1, 4, 0, 3}, 0, 4},
        {"an index entry cut short", {2, 4, 0, 3, 5}, 0, 0},
        {"no words", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = static_cast<std::uint32_t>(c.words.size());
        EXPECT_EQ(DataUvKeysLength(c.words.data(), n), c.keys);
        if (c.index || std::string(c.what).find("index") != std::string::npos) {
            EXPECT_EQ(DataUvIndexLength(c.words.data(), n), c.index);
        }
    }
}

// A stored chunk list measured where the section runs on far past it, at an
// odd byte offset: its length is the same as the native list's, however far
// past the first few kilobytes it reaches, and a list whose end or last chunk
// lies beyond the section measures nothing.
TEST(DataChunkLists, StoredListsMeasureLikeNativeOnesWhereverTheyEnd) {
    // One position chunk per 1,000 vertices (3,002 words), then the end marker.
    auto vertexList = [](std::uint32_t chunks) {
        std::vector<std::uint32_t> words;
        for (std::uint32_t c = 0; c < chunks; ++c) {
            words.push_back(34u | (1u + 3000u) << 16);
            words.push_back(c * 1000u | 1000u << 16);
            words.insert(words.end(), 3000, 0x3F800000u);
        }
        words.push_back(kKwChunkEnd);
        return words;
    };
    // Material chunks of 500 words each (the second word counts what follows).
    auto polygonList = [](std::uint32_t chunks) {
        std::vector<std::uint16_t> words;
        for (std::uint32_t c = 0; c < chunks; ++c) {
            words.push_back(17);
            words.push_back(498);
            words.insert(words.end(), 498, 7);
        }
        words.push_back(kKwChunkEnd);
        return words;
    };
    auto stored = [](const auto& words, std::size_t pastEnd) {
        std::vector<std::uint8_t> bytes(1 + words.size() * sizeof(words[0]) + pastEnd, 0xAB);
        std::memcpy(bytes.data() + 1, words.data(), words.size() * sizeof(words[0]));
        return bytes;
    };
    for (const std::uint32_t chunks : {0u, 1u, 2u, 11u}) {
        SCOPED_TRACE(chunks);
        const std::vector<std::uint32_t> v = vertexList(chunks);
        const std::vector<std::uint16_t> p = polygonList(chunks * 4);
        const auto vn = static_cast<std::uint32_t>(v.size()), pn = static_cast<std::uint32_t>(p.size());
        ASSERT_EQ(DataKindMeasure(DataKind::ChunkVertices, 0, v.data(), vn, true), vn);
        ASSERT_EQ(DataKindMeasure(DataKind::ChunkPolygons, 0, p.data(), pn, true), pn);
        for (const std::size_t pastEnd : {std::size_t{0}, std::size_t{1} << 20}) {
            const std::vector<std::uint8_t> sv = stored(v, pastEnd), sp = stored(p, pastEnd);
            const auto vAvail = static_cast<std::uint32_t>((sv.size() - 1) / 4);
            const auto pAvail = static_cast<std::uint32_t>((sp.size() - 1) / 2);
            EXPECT_EQ(DataKindMeasure(DataKind::ChunkVertices, 0, sv.data() + 1, vAvail, false), vn);
            EXPECT_EQ(DataKindMeasure(DataKind::ChunkPolygons, 0, sp.data() + 1, pAvail, false), pn);
            // The section ends one word short of the end marker.
            EXPECT_EQ(DataKindMeasure(DataKind::ChunkVertices, 0, sv.data() + 1, vn - 1, false), 0u);
            EXPECT_EQ(DataKindMeasure(DataKind::ChunkPolygons, 0, sp.data() + 1, pn - 1, false), 0u);
        }
    }
    // A chunk that claims more words than the section holds.
    std::vector<std::uint32_t> v = vertexList(3);
    v[0] = 34u | 0xFFFFu << 16;
    const std::vector<std::uint8_t> sv = stored(v, 0);
    EXPECT_EQ(DataKindMeasure(DataKind::ChunkVertices, 0, sv.data() + 1, static_cast<std::uint32_t>(v.size()), false), 0u);
}

// Records several exports share are one record after decoding too, and a
// write into a looked-up record stays until the library is released.
TEST_F(DataLibrary, WritesIntoARecordLastAsLongAsTheLibrary) {
    InstallRecords(datalib::SampleExports());
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);
    KwTexList* a = DataDllLookupTexList("texlist_ltavik_pt_un0_tuuro0");
    KwTexList* b = DataDllLookupTexList("texlist_ltavik_pt_un0_tuuro1");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->textures, b->textures) << "one name array shared by both lists";

    LandTable* land = DataDllLookupLandTable("objLandTable0005");
    ASSERT_NE(land, nullptr);
    const float written = land->drawDistance;
    land->drawDistance = 1234.0f;
    EXPECT_EQ(DataDllLookupLandTable("objLandTable0005")->drawDistance, 1234.0f);
    ASSERT_EQ(DataDllLoad(), 1);
    EXPECT_EQ(DataDllLookupLandTable("objLandTable0005")->drawDistance, written) << "a new load reads anew";
}

TEST_F(DataLibrary, AbsentNamesAndNoLibraryLookUpNull) {
    EXPECT_EQ(DataDllLookupLandTable("objLandTable0001"), nullptr) << "before any load";
    InstallRecords(datalib::SampleExports());
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);
    EXPECT_EQ(DataDllLookupLandTable("objLandTable9998"), nullptr);
    EXPECT_EQ(DataDllLookupTexList(""), nullptr);
    EXPECT_EQ(DataDllLookupTexList(nullptr), nullptr);
    EXPECT_EQ(DataDllLookupTexAnims("advShareDataPvr", 0), nullptr);
    DataDllRelease();
    EXPECT_EQ(DataDllHandle, nullptr);
    EXPECT_EQ(DataDllLookupLandTable("objLandTable0001"), nullptr);
}

// A model tree whose sibling points back at its parent is refused, once.
TEST_F(DataLibrary, APointerCycleInAModelTreeIsRefused) {
    KwObject parent{}, child{};
    parent.scale = child.scale = {1, 1, 1};
    parent.child = &child;
    child.sibling = &parent;
    KwTexName name{"cycle", 0, nullptr};
    KwTexList list{&name, 1};
    InstallRecords({{"object_loop", &parent, DataKind::ChunkObject, 1, 0},
                    {"texlist_fine", &list, DataKind::TexList, 1, 0}});
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(DataDllLookupObject("object_loop"), nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
    EXPECT_EQ(DataDllLookupObject("object_loop"), nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1) << "one diagnostic per record";
    EXPECT_NE(DataDllLookupTexList("texlist_fine"), nullptr) << "the rest of the library reads";
}

// Records whose pointers or counts leave their section.
TEST_F(DataLibrary, PointersAndCountsOutsideTheirSectionAreRefused) {
    datalib::PeLayout layout;
    auto word = [&](std::uint32_t value) {
        const std::size_t at = layout.data.size();
        layout.data.resize(at + 4);
        std::memcpy(layout.data.data() + at, &value, 4);
        return datalib::DataRva + static_cast<std::uint32_t>(at);
    };
    const std::uint32_t names = word(0);
    word(0);
    word(0);
    // A list pointing past the image, one whose count runs past the section,
    // one pointing below the image base, and a sound one.
    const std::uint32_t past = word(datalib::ImageBase + 0x00F00000u);
    word(1);
    const std::uint32_t counted = word(datalib::ImageBase + names);
    word(100000);
    const std::uint32_t below = word(0x1000u);
    word(1);
    const std::uint32_t fine = word(datalib::ImageBase + names);
    word(1);
    layout.relocations = {past, counted, below, fine};
    layout.exports = {{"texlist_past", past}, {"texlist_counted", counted}, {"texlist_below", below},
                      {"texlist_fine", fine}};
    Install(datalib::WritePe(layout));
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(DataDllLookupTexList("texlist_past"), nullptr);
    EXPECT_EQ(DataDllLookupTexList("texlist_counted"), nullptr);
    EXPECT_EQ(DataDllLookupTexList("texlist_below"), nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 3);
    KwTexList* list = DataDllLookupTexList("texlist_fine");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 1u);
    EXPECT_EQ(list->textures[0].name, nullptr);
}

// The kart course's part kinds: a poster count beyond the part's four slots
// places no posters, one within them reads its placements; a cue table whose
// rows run past the section is refused.
TEST_F(DataLibrary, CoursePostersBeyondFourSlotsAndLongCueTablesAreRefused) {
    datalib::PeLayout layout;
    auto word = [&](std::uint32_t value) {
        const std::size_t at = layout.data.size();
        layout.data.resize(at + 4);
        std::memcpy(layout.data.data() + at, &value, 4);
        return datalib::DataRva + static_cast<std::uint32_t>(at);
    };
    float poster[4] = {10.0f, 0.0f, -20.0f, 0.0f};
    std::uint32_t posterWords[4];
    std::memcpy(posterWords, poster, sizeof poster);
    posterWords[3] = 0x4000;
    const std::uint32_t placements = word(posterWords[0]);
    for (int i = 1; i < 4; ++i) word(posterWords[i]);
    std::vector<std::uint32_t> relocations;
    auto partKind = [&](std::int32_t posters) {
        const std::uint32_t at = word(0);
        for (int i = 1; i < 25; ++i) word(i == 5 ? 0x1000u : 0u);
        relocations.push_back(word(datalib::ImageBase + placements));
        word(static_cast<std::uint32_t>(posters));
        return at;
    };
    const std::uint32_t good = partKind(1), tooMany = partKind(7);
    const std::uint32_t cues = word(100000);
    relocations.push_back(word(datalib::ImageBase + placements));
    layout.relocations = relocations;
    layout.exports = {{"part_good", good}, {"part_many", tooMany}, {"cues_long", cues}};
    Install(datalib::WritePe(layout));
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);

    const auto* kind = static_cast<const DataCoursePartKind*>(DataDllLookupAs("part_good", DataKind::CoursePartKind));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->turn, 0x1000);
    ASSERT_EQ(kind->posterCount, 1);
    EXPECT_EQ(kind->posters[0].z, -20.0f);
    EXPECT_EQ(kind->posters[0].yaw, 0x4000);
    kind = static_cast<const DataCoursePartKind*>(DataDllLookupAs("part_many", DataKind::CoursePartKind));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->posterCount, 0);
    EXPECT_EQ(kind->posters, nullptr);
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(DataDllLookupAs("cues_long", DataKind::SeTable), nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
}

// A material tag table is read up to its end row; a row claiming more entries
// than a model has materials tags nothing.
TEST_F(DataLibrary, MaterialTagTablesEndAtTheirEndRowAndRowsPastTheLimitTagNothing) {
    KwObject node{};
    node.form = KwModelForm::Basic;
    DataMaterialTag entries[2] = {{0x27, &node, 0}, {0x49, &node, 1}};
    DataMaterialTagRow rows[3] = {{&node, 2, entries}, {&node, DataMaterialTagLimit + 1, entries}, {nullptr, 0, nullptr}};
    InstallRecords({{"tags", rows, DataKind::MaterialTagRow, 3, 0}});
    odytest::ScopedCwd cwd(dir_.path());
    ASSERT_EQ(DataDllLoad(), 1);
    const DataMaterialTagRow* table = DataDllLookupMaterialTags("tags");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table[0].count, 2u);
    EXPECT_EQ(table[0].entries[1].tag, 0x49u);
    EXPECT_EQ(table[0].entries[1].material, 1u);
    EXPECT_EQ(table[0].entries[0].node, table[0].object) << "one node, decoded once";
    EXPECT_EQ(table[1].count, 0u);
    EXPECT_EQ(table[2].object, nullptr) << "the end row";
}

// Whatever sits at the library's path and is no library: one diagnostic
// naming the file, every lookup null, nothing run.
TEST_F(DataLibrary, ADamagedLibraryLeavesEveryLookupNull) {
    datalib::PeLayout layout;
    std::string error;
    ASSERT_TRUE(datalib::EncodeRecords(datalib::SampleExports(), &layout, &error)) << error;
    std::vector<std::uint8_t> file = datalib::WritePe(layout);
    file.resize(0x120);
    Install(file);
    odytest::ScopedCwd cwd(dir_.path());
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(DataDllLoad(), 0);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
    EXPECT_EQ(DataDllLookupLandTable("objLandTable0001"), nullptr);
    EXPECT_EQ(DataDllLookupText("SampleDataLibraryName"), nullptr);
}

} // namespace
