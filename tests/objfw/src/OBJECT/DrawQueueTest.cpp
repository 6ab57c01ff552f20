#include "src/OBJECT/ObjectFramework.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwScreen.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/main_gc/GameMemory.h"
#include "tests/support/DrawStateFixture.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Drawn;

void DrawA(Task*) { Drawn.push_back("a"); }
void DrawB(Task*) { Drawn.push_back("b"); }
void DrawC(Task*) { Drawn.push_back("c"); }
void DrawD(Task*) { Drawn.push_back("d"); }
void SortedSelf(Task* t) { Drawn.push_back(t->name); }
float SeenZ = 0.0f;
void DrawAtMatrix(Task*) { SeenZ = kwGetCurrentMatrix()->m[11]; }

class DrawQueueTest : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        TaskFreeAll();
        MemDeferredRelease(1);
        kwSetClipDistances(-1.0f, -60000.0f);
        kwResetMatrixStack();
        kwFogSettings() = {0xFF808080u, 100.0f, 1000.0f, 1, 1, 0};
        Drawn.clear();
    }
    void TearDown() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        NullLibrary::TearDown();
    }
    static Task* At(const char* name, float z) {
        Task* t = TaskCreateWithWork(2, name, EmptyFunc, TaskWithWork);
        t->work->position = {0.0f, 0.0f, z};
        t->displaySorted = SortedSelf;
        return t;
    }
    std::size_t DeviceDraws() const { return Null()->CountCalls("Draw"); }
};

TEST_F(DrawQueueTest, EntriesDrawFarToNearAndEqualKeysKeepTheirOrder) {
    ASSERT_NE(EpTaskCreate(128, nullptr), nullptr);
    Task* owner = At("owner", -10.0f);
    const KwVector near = {0, 0, -50}, far = {0, 0, -400}, middle = {0, 0, -200};
    EpQueueDrawFunc(&near, owner, DrawA, 1.0f);
    EpQueueDrawFunc(&middle, owner, DrawB, 1.0f);
    EpQueueDrawFunc(&far, owner, DrawC, 1.0f);
    EpQueueDrawFunc(&middle, owner, DrawD, 1.0f);  // same key as b, queued later
    EpQueueTask(At("task", -300.0f), -1.0f);        // keyed on its position, never culled
    ASSERT_EQ(EpQueueCount(), 5);
    EXPECT_FLOAT_EQ(EpQueueEntryAt(0)->key, -51.0f) << "view z minus the radius";
    EpQueueDraw();
    EXPECT_EQ(Drawn, (std::vector<std::string>{"c", "task", "b", "d", "a"}));
    EXPECT_EQ(EpQueueCount(), 0);
}

// A draw function queued at the current matrix runs under that matrix later,
// also when it was queued without a task.
TEST_F(DrawQueueTest, DrawFunctionsKeepTheirMatrix) {
    ASSERT_NE(EpTaskCreate(8, nullptr), nullptr);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0, 0, -30);
    EpQueueDrawFuncAtMatrix(nullptr, DrawAtMatrix, 2.0f);
    ASSERT_EQ(EpQueueCount(), 1);
    EXPECT_FLOAT_EQ(EpQueueEntryAt(0)->key, -32.0f);
    kwResetMatrixStack();
    EpQueueDraw();
    EXPECT_FLOAT_EQ(SeenZ, -30.0f);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

TEST_F(DrawQueueTest, CullingAndTheNegativeRadius) {
    ASSERT_NE(EpTaskCreate(128, nullptr), nullptr);
    Task* behind = At("behind", 50.0f);
    const KwVector behindPoint = {0, 0, 50}, aside = {5000, 0, -100}, tooFar = {0, 0, -70000};
    EpQueueDrawFunc(&behindPoint, behind, DrawA, 1.0f);
    EpQueueDrawFunc(&aside, behind, DrawA, 1.0f);
    EpQueueDrawFunc(&tooFar, behind, DrawA, 1.0f);
    EpQueueTask(behind, 1.0f);
    EXPECT_EQ(EpQueueCount(), 0);
    EpQueueTask(behind, -1.0f);
    ASSERT_EQ(EpQueueCount(), 1);
    EXPECT_FLOAT_EQ(EpQueueEntryAt(0)->key, 50.0f);
}

TEST_F(DrawQueueTest, AFullQueueDropsTaskEntriesAndDrawsModelsAtOnce) {
    ASSERT_NE(EpTaskCreate(1, nullptr), nullptr);
    auto cube = gcbuild::CubeModel();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0, 0, -10);
    const KwVector p = {0, 0, -20};
    EpQueueDrawFunc(&p, nullptr, DrawA, 1.0f);
    EpQueueDrawFunc(&p, nullptr, DrawB, 1.0f);
    EXPECT_EQ(EpQueueCount(), 1);
    Null()->ClearCalls();
    EpDrawModel(&cube->model);
    EXPECT_EQ(EpQueueCount(), 1);
    EXPECT_GT(DeviceDraws(), 0u) << "the whole model drawn at once";
}

TEST_F(DrawQueueTest, ModelsQueueTheirTranslucentMeshesOnly) {
    ASSERT_NE(EpTaskCreate(128, nullptr), nullptr);
    auto cube = gcbuild::CubeModel();
    auto opaqueOnly = gcbuild::CubeModel();
    opaqueOnly->model.translucentMeshes = nullptr;
    opaqueOnly->model.translucentCount = 0;
    // A camera's projection: the models 10 before it are on the screen (the
    // device is not sent what lies outside the picture).
    kwSetFieldOfView(0x2AAA);
    kwSetPerspective(4.0f / 3.0f, 1.0f, 100000.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0, 0, -10);

    Null()->ClearCalls();
    EpDrawModel(&opaqueOnly->model);
    EXPECT_EQ(EpQueueCount(), 0) << "never queued";
    EXPECT_GT(DeviceDraws(), 0u);

    kwFogSettings().enable = 0;
    EpDrawModelColor(&cube->model, 0x80FFFFFFu);
    kwFogSettings().enable = 1;
    ASSERT_EQ(EpQueueCount(), 1);
    const DrawQueueEntry* e = EpQueueEntryAt(0);
    EXPECT_EQ(e->task, nullptr);
    EXPECT_EQ(e->draw.model, &cube->model);
    EXPECT_EQ(e->colour, 0x80FFFFFFu);
    EXPECT_EQ(e->flags & EpEntryFogOff, EpEntryFogOff);
    EXPECT_FLOAT_EQ(e->matrix.m[11], -10.0f);
    EXPECT_EQ(kwGcDrawParts, kKwGcPartsOpaque | kKwGcPartsTranslucent);

    // Behind the camera: neither drawn nor queued, the opaque part included.
    kwResetMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0, 0, 40);
    Null()->ClearCalls();
    EpDrawModel(&cube->model);
    EXPECT_EQ(EpQueueCount(), 1);
    EXPECT_EQ(DeviceDraws(), 0u);

    Null()->ClearCalls();
    EpQueueDraw();
    EXPECT_GT(DeviceDraws(), 0u);
    ASSERT_NE(KwRendererInstance, nullptr);
    EXPECT_EQ(KwRendererInstance->fogMode, 1) << "fog on again after the queue";
    EXPECT_EQ(cube->model.attributes[1].data, cube->colours.data()) << "colours restored";
}

TEST_F(DrawQueueTest, WithoutAQueueEverythingDrawsAtOnce) {
    EXPECT_EQ(EpTaskCreate(0, nullptr), nullptr) << "capacity 0: no queue task";
    EXPECT_EQ(EpTask, nullptr);
    auto cube = gcbuild::CubeModel();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0, 0, -10);
    Null()->ClearCalls();
    EpDrawModel(&cube->model);
    EXPECT_EQ(EpQueueCount(), 0);
    EXPECT_GT(DeviceDraws(), 0u);
    const KwVector p = {0, 0, -20};
    EpQueueDrawFunc(&p, nullptr, DrawA, 1.0f);
    EXPECT_EQ(EpQueueCount(), 0);

    ASSERT_NE(EpTaskCreate(16, nullptr), nullptr);
    EXPECT_EQ(EpTaskCreate(16, nullptr), nullptr) << "a second queue is refused";
    TaskFree(EpTask);
    EXPECT_EQ(EpTask, nullptr);
    EXPECT_EQ(EpQueueCapacity(), 0);
}

// The frame's sorted pass queues the game levels' sorted displays through the hooks.
TEST_F(DrawQueueTest, TheFramesSortedPassDrawsThroughTheQueue) {
    ObjectFrameworkConnect();
    ASSERT_NE(EpTaskCreate(128, nullptr), nullptr);
    At("near", -20.0f);
    At("far", -500.0f);
    Task* parent = At("parent", -100.0f);
    Task* child = TaskCreateChild(TaskWithWork, EmptyFunc, parent);
    child->name = "child";
    child->displaySorted = SortedSelf;
    TaskDisplayAll();
    EXPECT_EQ(Drawn, (std::vector<std::string>{"far", "parent", "child", "near"}));
}

// Colour and texture-coordinate copies go through the scratch ring: a draw never
// writes over its own earlier blocks, a block without room is left unmodified,
// and every changed attribute gets its own data back.
TEST_F(DrawQueueTest, ScratchBlocksOfOneDrawNeverOverlap) {
    struct Case {
        const char* what;
        std::size_t colourWords;  // per attribute
        int attributes;
        int unmodified;
    };
    const Case cases[] = {
        {"small blocks", 8, 40, 0},                    // more than 32 changed attributes
        {"two blocks filling the ring", 6000, 3, 1},    // 24,032 bytes each: the third would wrap onto the first
        {"one block larger than the ring", 12300, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (EpTask) TaskFree(EpTask);
        ASSERT_NE(EpTaskCreate(4, nullptr), nullptr);  // the ring's fill at its start
        std::vector<std::vector<std::uint32_t>> colours(c.attributes, std::vector<std::uint32_t>(c.colourWords, 0xFFFFFFFFu));
        auto model = gcbuild::CubeModel();
        std::vector<KwGcVertexAttr> attrs;
        for (auto& v : colours)
            attrs.push_back({kKwGcAttrColour0, 0, static_cast<std::uint16_t>(std::min<std::size_t>(v.size(), 0xFFFF)),
                             0xA6, v.data(), static_cast<std::uint32_t>(v.size() * 4)});
        attrs.push_back({kKwGcAttrEnd, 0, 0, 0, nullptr, 0});
        model->model.attributes = attrs.data();
        model->model.attributeEntries = static_cast<std::uint32_t>(attrs.size());
        EXPECT_EQ(GcModelDrawColorMul(&model->model, 0x80808080u), c.unmodified);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            EXPECT_EQ(attrs[i].data, colours[i].data());
            EXPECT_EQ(colours[i][0], 0xFFFFFFFFu) << "the model's own colours are not written";
        }
    }
}

// The copies the draw used stay in the ring until overwritten: a fresh queue's
// first block starts at the ring's start.
TEST_F(DrawQueueTest, ColourAndUvRewrites) {
    auto model = gcbuild::CubeModel();
    model->colours = {0xFFFFFFFFu, 0x10204080u};
    model->texCoords = {0, 0, 255, 0, 0x7FFF, 255, -5, 255};
    model->MakeAttributes();
    model->Link({0, 0, 0}, 1.0f);
    const std::uint32_t* colours = nullptr;
    const std::int16_t* uv = nullptr;

    ASSERT_NE(EpTaskCreate(4, nullptr), nullptr);
    kwSetDisplayListCaching(true);
    GcModelDrawColorMul(&model->model, 0x80FFFF40u);
    EXPECT_TRUE(kwDisplayListCaching()) << "caching back on after the draw";
    colours = reinterpret_cast<const std::uint32_t*>(EpScratchRingData());
    // Bytes from the lowest (alpha) times alpha, blue, green, red: (c x t) >> 8.
    EXPECT_EQ(colours[0], 0xFEFE3F7Fu);
    EXPECT_EQ(colours[1], 0x0F1F1040u);
    EXPECT_EQ(model->colours[1], 0x10204080u);
    TaskFree(EpTask);

    ASSERT_NE(EpTaskCreate(4, nullptr), nullptr);
    GcModelDrawUVOffset(&model->model, 2, -10);
    uv = reinterpret_cast<const std::int16_t*>(EpScratchRingData());
    EXPECT_EQ(uv[0], 2);
    EXPECT_EQ(uv[1], -10);
    EXPECT_EQ(uv[4], -0x7FFF) << "16-bit wrap-around";
    EXPECT_EQ(uv[6], -3);
    EXPECT_EQ(model->texCoords[4], 0x7FFF);
}

// The stage's land table split in two: its first draw-count entries are drawn
// by the queue (with a land record each), the rest by the land manager.
TEST_F(DrawQueueTest, TheLandTableSplitsBetweenQueueAndLandManager) {
    auto cube = gcbuild::CubeModel();  // positions from -0.3 to 0.3
    KwObject nodes[3] = {};
    LandEntry entries[3] = {};
    const float z[3] = {-50.0f, -80.0f, -120.0f};
    for (int i = 0; i < 3; ++i) {
        nodes[i].model = &cube->model;
        nodes[i].position = {0.0f, 10.0f, z[i]};
        nodes[i].scale = {2.0f, 2.0f, 2.0f};
        entries[i] = {{0.0f, 10.0f, z[i]}, 2.0f, &nodes[i], 0, 0, LandFlagDrawn};
    }
    LandTable table = {};
    table.entryCount = 3;
    table.visibleCount = 2;
    table.drawDistance = 1000.0f;
    table.entries = entries;
    DisplayHide = 0;
    EpLandTableSet(128, &table);
    ASSERT_NE(EpTask, nullptr);
    EXPECT_EQ(EpBandLight, 0);
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_EQ(LandCurrentTable->entryCount, 1) << "the land manager keeps the rest";
    EXPECT_EQ(LandCurrentTable->visibleCount, 0);
    EXPECT_EQ(LandCurrentTable->entries, &entries[2]);
    EXPECT_EQ(LandPointLighting, 1u);

    std::int32_t n = 0;
    const EpLandRecord* records = EpLandRecords(&n);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(records[1].matrix.m[11], -80.0f);
    EXPECT_FLOAT_EQ(records[1].matrix.m[0], 2.0f) << "scale included";
    EXPECT_FLOAT_EQ(records[0].topY, 10.6f);
    EXPECT_FLOAT_EQ(records[0].bottomY, 9.4f);

    // The queue task's display draws the queued part and queues its translucent meshes.
    EpTaskDisplay(EpTask);
    EXPECT_EQ(EpQueueCount(), 2);
    LandManagerKill();
    LandPointLighting = 0;
}

// A negative draw count (every entry drawn and collidable) queues nothing
// apart: the land manager keeps the whole table, solid.
TEST_F(DrawQueueTest, ANegativeDrawCountLeavesTheWholeTableToTheLandManager) {
    LandEntry entries[2] = {};
    LandTable table = {};
    table.entryCount = 2;
    table.visibleCount = -1;
    table.drawDistance = 1000.0f;
    table.entries = entries;
    EpLandTableSet(128, &table);
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_EQ(LandCurrentTable->entryCount, 2);
    EXPECT_EQ(LandCurrentTable->visibleCount, -1);
    EXPECT_EQ(LandCurrentTable->entries, &entries[0]);
    std::int32_t n = -1;
    EpLandRecords(&n);
    EXPECT_EQ(n, 0);
    LandManagerKill();
    LandPointLighting = 0;
}

} // namespace
