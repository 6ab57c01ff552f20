/*
 * Checks land drawing with small hand-built tables: which entries survive culling, how a colour
 * bitmap selects blocks, and what the manager task does between start and kill. The culling and
 * manager tests collect entries with AddAt, hand them over with UseEntries, then adjust table_ and
 * call LandCull or LandManagerInit. Results are read back from globals such as LandVisibleList,
 * LandVisibleBlocks and the draw counters. The camera view, block map and lighting switch are
 * global as well, so SetUp and TearDown put them into a known state around each test.
 */
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwTexTable.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwMotion.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/texture/TexArchive.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LandCameraView.h"
#include "tests/support/LandTestModels.h"
#include "tools/gcmodel/GcModelBuild.h"
#include "tools/land/BlockMapBuild.h"

#include <gtest/gtest.h>


#include <algorithm>

namespace {

using landtest::LandFixture;

// Pairs a bitmap colour with the block bits it stands for. Blue is listed with 0 on purpose: a
// listed colour without bits gives 0, while an unlisted colour gives all bits.
const LandColourRow TestColours[] = {{0xFF0000u, 1}, {0x00FF00u, 2}, {0x0000FFu, 0}};
// Columns run towards +x and rows towards -z from this corner. With 80-unit cells, the point
// (-150, 0) falls in column (-150 + 200) / 80 = 0 and row (200 - 0) / 80 = 2, fractions dropped.
const KwVector TestOrigin = {-200.0f, 0.0f, 200.0f};
const KwVector TestCell = {80.0f, 0.0f, 80.0f};

class LandManagerTest : public LandFixture {
protected:
    void SetUp() override {
        LandFixture::SetUp();
        landtest::SetCameraView(0, {0, 0, 0});
        DisplayHide = 0;
        CameraCurrentScreen = 0;
    }
    // The map and the lighting switch outlive the fixture object, so without this the next test
    // would cull or draw under them.
    void TearDown() override {
        LandBlockMapFree();
        LandPointLighting = 0;
        landtest::ClearCameraViews();
        LandFixture::TearDown();
    }
    // Builds one triangle around the model's own origin and places it through the node's position,
    // so each marker drawn adds exactly one polygon to the counters.
    KwObject* Marker(float x, float y, float z, float radius = 1.0f) {
        landtest::Model& m = NewModel();
        m.Strip({{-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}});
        KwObject* node = m.Finish({0, 0, 0}, radius);
        node->position = {x, y, z};
        return node;
    }
    // The entry's centre repeats the node's position, with the same radius of 1. Add everything
    // before UseEntries: a later push_back can move the vector's storage and leave pointers into
    // it dangling.
    void AddAt(float x, float y, float z, std::uint32_t flags = LandFlagDrawn | LandFlagSolid,
               std::uint32_t blocks = 0) {
        KwObject* node = Marker(x, y, z);
        entries_.push_back({{x, y, z}, 1.0f, node, 0, blocks, flags});
    }
    // Turns the visible pointers into table indices by subtraction, in list order. This holds only
    // while the list points into the array of table_.entries.
    std::vector<int> Visible() {
        std::vector<int> out;
        for (int i = 0; i < LandVisibleCount; ++i)
            out.push_back(static_cast<int>(LandVisibleList[i] - table_.entries));
        return out;
    }
    // ASSERT_EQ returns from the enclosing function without a value, so this helper has to return
    // void.
    void LoadTestMap() {
        const auto bytes = landtool::BuildTestLandBlockMap();
        ASSERT_EQ(LandBlockMapFromImage(bytes.data(), bytes.size(), TestColours, 3, &TestOrigin, &TestCell), 1);
    }
};

TEST_F(LandManagerTest, CullKeepsEntriesInTheSphereAheadOfTheCamera) {
    AddAt(0, 0, -50);                                 // 0: at the cull centre
    AddAt(0, 0, 60);                                  // 1: behind the camera
    AddAt(0, 0, -90);                                 // 2: ahead, inside
    AddAt(0, 0, 60, LandFlagDrawn | LandFlagFar);     // 3: behind, but far entries reach further
    AddAt(0, 0, -50, LandFlagSolid);                  // 4: not drawn
    UseEntries();
    // A draw distance of 100 puts the cull centre 50 ahead, at z -50. Entry 2 is then 40 from it,
    // while entries 1 and 3 are 110 away and only the far flag keeps entry 3.
    table_.drawDistance = 100.0f;

    LandCull(0);
    EXPECT_EQ(Visible(), (std::vector<int>{0, 2, 3}));

    // Turned around (Y angle 0x8000), the sphere lies behind.
    landtest::SetCameraView(0, {0, 0, 0}, 0, 0x8000);
    // The centre is now at z 50: entries 1 and 3 are 10 away, entry 0 is 100 away and entry 2 is
    // 140.
    LandCull(0);
    EXPECT_EQ(Visible(), (std::vector<int>{1, 3}));

    // With a visible count of 2 only the first two entries are ever drawn.
    landtest::SetCameraView(0, {0, 0, 0});
    table_.visibleCount = 2;
    // Entry 1 is within the count but behind the camera; entry 2 would pass the sphere but its
    // index is past the count.
    LandCull(0);
    EXPECT_EQ(Visible(), (std::vector<int>{0}));
}

TEST_F(LandManagerTest, BlockBitsFollowTheMapUnderTheCamera) {
    AddAt(0, 0, -100, LandFlagDrawn, 0); // every block
    AddAt(0, 0, -100, LandFlagDrawn, 1); // red
    AddAt(0, 0, -100, LandFlagDrawn, 2); // green
    UseEntries();
    // All three entries share one place and the distance is large, so the block bits alone decide
    // the result.
    table_.drawDistance = 1000.0f;
    LoadTestMap();

    landtest::SetCameraView(0, {-150, 0, 0});
    LandCull(0);
    EXPECT_EQ(LandVisibleBlocks[0], 1u);
    EXPECT_EQ(Visible(), (std::vector<int>{0, 1}));

    // Blue has no block bits: only the entries of every block.
    landtest::SetCameraView(0, {150, 0, 0});
    LandCull(0);
    EXPECT_EQ(Visible(), (std::vector<int>{0}));

    // Outside the map the screen's mask stands unchanged.
    LandBlockMask[0] = 0x2;
    // Row (200 - 500) / 80 is negative, so no cell is found and the mask 2 set above selects
    // green. The entry with no block bits still passes.
    landtest::SetCameraView(0, {-150, 0, 500});
    LandCull(0);
    EXPECT_EQ(LandVisibleBlocks[0], 2u);
    EXPECT_EQ(Visible(), (std::vector<int>{0, 2}));
}

TEST_F(LandManagerTest, BlockMapRowsArePaddedAndEveryDepthIsRead) {
    struct Case {
        int bits;
        int width;
    };
    // Bitmap rows are padded to four bytes. These widths need 11, 20 and 24 bits, so every row
    // ends in padding, and a reader that ignored it would go wrong from the second row on.
    for (const Case c : {Case{1, 11}, Case{4, 5}, Case{8, 3}}) {
        SCOPED_TRACE(c.bits);
        // Colour index = (column + row) mod 2 on a 3-row map.
        const auto bytes = landtool::BuildBlockMap(c.width, 3, c.bits, {0x000001u, 0x000002u},
                                                   [](int column, int row) { return (column + row) % 2; });
        const LandColourRow rows[] = {{0x000001u, 0x10}, {0x000002u, 0x20}};
        const KwVector origin = {0, 0, 0}, cell = {1, 0, 1};
        ASSERT_EQ(LandBlockMapFromImage(bytes.data(), bytes.size(), rows, 2, &origin, &cell), 1);
        // Adding 0.5 aims at the middle of a cell, clear of rounding at its edges. The mask passed
        // in is 0, so a point wrongly taken as outside would show up as 0.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < c.width; ++column)
                EXPECT_EQ(LandBlockLookup(0, column + 0.5f, -(row + 0.5f)), (column + row) % 2 ? 0x20u : 0x10u)
                    << column << "," << row;
        // Just past the last column the caller's mask comes back, whereas with no map loaded the
        // mask is ignored and all bits are returned.
        EXPECT_EQ(LandBlockLookup(7, c.width + 0.5f, -0.5f), 7u);
        LandBlockMapFree();
        EXPECT_EQ(LandBlockLookup(7, 0.5f, -0.5f), 0xFFFFFFFFu);
    }
}

TEST_F(LandManagerTest, MalformedBlockMapsAreRefused) {
    const auto good = landtool::BuildTestLandBlockMap();
    // Overwrites four bytes in place, lowest byte first as bitmap headers store them: 100000 is
    // written as A0 86 01 00.
    auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Each case spoils one property of a valid map, so a refusal can be traced to that property. A
    // colour count of 16 still fits 4 bits but its palette runs into the pixels; 17 is too many
    // for the depth itself.
    const Case cases[] = {
        {"two bits per pixel", [](auto& b) { b[28] = 2; }},
        {"compressed", [&](auto& b) { put32(b, 30, 2); }},
        {"pixels cut short", [](auto& b) { b.resize(b.size() - 1); }},
        {"pixel offset past the end", [&](auto& b) { put32(b, 10, 100000); }},
        {"palette over the pixels", [&](auto& b) { put32(b, 46, 16); }},
        {"more colours than 4 bits", [&](auto& b) { put32(b, 46, 17); }},
        {"zero width", [&](auto& b) { put32(b, 18, 0); }},
        {"huge height", [&](auto& b) { put32(b, 22, 0x7FFFFFFF); }},
        {"headers cut", [](auto& b) { b.resize(40); }},
        {"not a bitmap", [](auto& b) { b[0] = 'X'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = good;
        c.damage(bytes);
        // The count is compared as a difference because it keeps growing from case to case; each
        // refusal must report exactly once.
        const unsigned before = RuntimeDiagnosticCount();
        EXPECT_EQ(LandBlockMapFromImage(bytes.data(), bytes.size(), TestColours, 3, &TestOrigin, &TestCell), 0);
        EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
        EXPECT_EQ(LandBlocks.present, 0);
        EXPECT_EQ(LandBlockLookup(5, 0, 0), 0xFFFFFFFFu);
    }
}

TEST_F(LandManagerTest, RandomlyDamagedBlockMapsNeverReadOutside) {
    // A simple seeded generator of our own: the test must not depend on the game's.
    std::uint32_t state = 12345u;
    // Returns 0 to 32767 from the upper bits, since the low bits of such a generator repeat in
    // short cycles. The fixed seed gives the same damage on every run.
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    const auto good = landtool::BuildBlockMap(13, 7, 1, {0xFF0000u, 0x00FF00u}, [](int c, int r) { return (c * r) & 1; });
    for (int round = 0; round < 300; ++round) {
        auto bytes = good;
        const int flips = 1 + static_cast<int>(next() % 6);
        for (int i = 0; i < flips; ++i) bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next());
        // About one round in four also cuts the file, to anything from empty to one byte short.
        if (next() % 4 == 0) bytes.resize(next() % bytes.size());
        const KwVector origin = {0, 0, 0}, cell = {1, 0, 1};
        // Either result is accepted, as some damage leaves a readable map. There is no expectation
        // here: a bad read shows only as a crash or through a memory checker.
        if (LandBlockMapFromImage(bytes.data(), bytes.size(), TestColours, 3, &origin, &cell)) {
            for (int probe = 0; probe < 20; ++probe)
                LandBlockLookup(0, static_cast<float>(next() % 300) - 20.0f, -static_cast<float>(next() % 300) + 20.0f);
        }
        LandBlockMapFree();
    }
}

TEST_F(LandManagerTest, BlockMapLoadsFromTheSampleTree) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(LandBlockMapLoad(landtool::TestLandBlockMapName, TestColours, 3, &TestOrigin, &TestCell), 1);
    EXPECT_EQ(LandBlockLookup(0, -150, 0), 1u);
    EXPECT_EQ(LandBlockLookup(0, 0, 0), 2u);
    EXPECT_EQ(LandBlockLookup(0, 150, 0), 0u);
    // A table shorter than the palette: a colour it does not list hides nothing
    // (every block), it is not left without blocks.
    ASSERT_EQ(LandBlockMapLoad(landtool::TestLandBlockMapName, TestColours, 1, &TestOrigin, &TestCell), 1);
    // The second load replaced the first map with no LandBlockMapFree in between.
    EXPECT_EQ(LandBlockLookup(0, -150, 0), 1u);
    EXPECT_EQ(LandBlockLookup(0, 0, 0), 0xFFFFFFFFu);
    // A table longer than the palette is searched to its last row.
    const LandColourRow longer[] = {{0x123456u, 4}, {0x654321u, 8}, {0xABCDEFu, 16}, {0x0000FFu, 32}};
    ASSERT_EQ(LandBlockMapLoad(landtool::TestLandBlockMapName, longer, 4, &TestOrigin, &TestCell), 1);
    EXPECT_EQ(LandBlockLookup(0, 150, 0), 32u);
    EXPECT_EQ(LandBlockLookup(0, -150, 0), 0xFFFFFFFFu);
    EXPECT_EQ(LandBlockMapLoad("no_such_map.bmp", TestColours, 3, &TestOrigin, &TestCell), 0);
    EXPECT_EQ(LandBlockMapLoad("no_extension", TestColours, 3, &TestOrigin, &TestCell), 0);
}

TEST_F(LandManagerTest, ManagerAnimatesDrawsAndResets) {
    AddAt(0, 0, -50);
    AddAt(3, 0, -40, LandFlagDrawn | LandFlagNoFog);
    UseEntries();
    // The animation is tied to entry 0 by sharing its node. The table keeps the address of this
    // local, so the manager has to be killed before the test returns.
    LandAnimEntry anim = {0.0f, 1.0f, 30.0f, entries_[0].object, nullptr};
    table_.animEntries = &anim;
    table_.animCount = 1;
    table_.drawDistance = 100.0f;

    ASSERT_EQ(LandManagerInit(&table_), 1);
    ASSERT_NE(LandManagerTask, nullptr);
    EXPECT_EQ(LandCurrentTable, &table_);
    // The frame advances by 1 per run, reaching 27 here; the next run would make it 28 and
    // restarts it at 0 instead.
    for (int i = 0; i < 27; ++i) TaskRunLevel(1);
    EXPECT_FLOAT_EQ(anim.frame, 27.0f);
    TaskRunLevel(1);
    EXPECT_FLOAT_EQ(anim.frame, 0.0f);

    // The animated entry is walked through the motion drawing: every node of
    // its tree reaches the node hook once per display, under the land draw
    // flags, which are cleared again afterwards. Drawing may change the
    // constant attribute masks (the hook does); the display puts them back.
    static std::vector<KwObject*> hooked;
    // The hook is a lambda without captures, so it can reach only variables of static duration.
    // They survive a repeated run of the test and are therefore cleared first.
    static std::vector<std::uint32_t> hookedFlags;
    hooked.clear();
    hookedFlags.clear();
    kwSetNodeHook([](KwObject* node) {
        hooked.push_back(node);
        hookedFlags.push_back(kwDrawControlFlags);
        kwConstantAttrOrMask = 0x99u;
    });
    kwBasicDrawCounters() = {};
    kwDrawControlFlags = 0;
    // A value other than 0 tells a true restore from a mere reset.
    kwConstantAttrOrMask = 0x40u;
    LandManagerDisplay(LandManagerTask);
    // The hook goes before the first ASSERT, which could otherwise leave the test with it still
    // installed.
    kwSetNodeHook(nullptr);
    // Only the animated entry takes the motion walk; the other one is drawn without reaching the
    // hook.
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0], entries_[0].object);
    EXPECT_EQ(hookedFlags[0] & 0x2400u, 0x2400u);
    EXPECT_EQ(kwDrawControlFlags & 0x2400u, 0u);
    EXPECT_EQ(kwConstantAttrOrMask, 0x40u);
    kwConstantAttrOrMask = 0;
    kwDrawControlFlags = 0;
    // Both entries are drawn as the basic models they hold (the animated
    // entry's walk hands a basic model to no chunk draw).
    EXPECT_EQ(kwBasicDrawCounters().models, 2u);
    EXPECT_EQ(kwBasicDrawCounters().polygons, 2u);

    // A skipped screen draws nothing; with point lighting the models are drawn lit.
    kwBasicDrawCounters() = {};
    DisplayHide = 1;
    LandManagerDisplay(LandManagerTask);
    EXPECT_EQ(kwBasicDrawCounters().models, 0u);
    DisplayHide = 0;
    // Point-lit land pieces are console-format models.
    auto lit = gcbuild::CubeModel();
    // Model and form change together, because the form tells the drawing how to read the model
    // pointer.
    for (LandEntry& e : entries_) {
        e.object->model = &lit->model;
        e.object->form = KwModelForm::ChunkOrGc;
    }
    LandPointLighting = 1;
    kwResetGcDrawCounters();
    kwChunkDrawCounters() = {};
    LandManagerDisplaySorted(LandManagerTask);
    // One opaque mesh per cube, and no strip chunks, shows that the models took the console-format
    // path.
    EXPECT_EQ(kwGcDrawCounters().opaqueMeshes, 2u);
    EXPECT_EQ(kwChunkDrawCounters().stripChunks, 0u);

    EXPECT_EQ(LandManagerKill(), 1);
    EXPECT_EQ(LandManagerTask, nullptr);
    EXPECT_EQ(LandCurrentTable, nullptr);
    EXPECT_EQ(LandManagerKill(), 0);

    // No table: the stage runs without land drawing and collision.
    ASSERT_EQ(LandManagerInit(nullptr), 1);
    EXPECT_EQ(LandDrawSwitch, 0u);
    EXPECT_EQ(LandCollisionSwitch, 0u);
    LandManagerKill();
}

TEST_F(LandManagerTest, RestartingReleasesTheTextureListAndLoadsItAgain) {
    AddAt(0, 0, -50);
    UseEntries();
    // Starting from empty tables lets the surface count further down be compared with 0.
    kwInitTextureMemTable();
    kwInitTextureInfoTable();
    KwTexSurface* surface = kwAllocTextureSurface(12);
    ASSERT_NE(surface, nullptr);
    // One reference each, the surface held by the memory entry and the entry by the name, so a
    // single release of the list frees both.
    surface->referenceCount = 1;
    KwTexMemEntry* entry = kwAllocTextureMemEntry(surface);
    entry->referenceCount = 1;
    TexListEntry names[1] = {};
    names[0].memEntry = entry;
    TexList list = {names, 1};
    // The archive does not exist, so loading leaves the prepared entry alone and its later
    // disappearance can come only from a release.
    table_.textureArchive = "no_such_land_archive";
    table_.texList = &list;

    ASSERT_EQ(LandManagerInit(&table_), 1);
    EXPECT_EQ(table_.textureLoadCount, 1);
    EXPECT_EQ(names[0].memEntry, entry);
    ASSERT_EQ(LandManagerInit(&table_), 1); // the old manager's destructor releases first
    // The old manager takes the count from 1 to 0 and the new one back to 1. The entry stays null
    // because the release cleared it and the failed load put nothing there.
    EXPECT_EQ(table_.textureLoadCount, 1);
    EXPECT_EQ(names[0].memEntry, nullptr);
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
    // Ending a manager clears this pointer, so the old one must be gone before the new one sets
    // it.
    EXPECT_EQ(LandCurrentTable, &table_);
    LandManagerKill();
    EXPECT_EQ(table_.textureLoadCount, 0);
}

} // namespace
