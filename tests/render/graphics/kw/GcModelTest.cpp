// Console-format models on the null device: the translucent depth choice,
// the parameter cache, ignored parameter types, the depth lock, the ten-model
// queue, the colour-0 alpha scan, the hooks of draw-control bit 19, and trees
// posed by motions.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/rendercore/Resources.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"
#include "tests/support/DrawStateFixture.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <utility>
#include <vector>

namespace gcmodeltest {
namespace {

namespace rc = Runix::RenderCore;

// Fixture for the model tests. The drawing code keeps its flags, depth state, matrix stack,
// counters and texture tables in globals, so a test that inherited them from the one before could
// pass or fail by run order. SetUp puts them in a known state and TearDown undoes what a test
// installed.
class GcModelNull : public drawstatetest::NullLibrary {
protected:
    // The base fixture is set up first and torn down last, so the resets here run while it is in
    // place. kwDepthState starts at kKwDepthResend, which no test expects, so an expected depth
    // state has to come from the drawing itself.
    void SetUp() override {
        NullLibrary::SetUp();
        savedFlags_ = kwDrawControlFlags;
        kwDrawControlFlags = 0;
        kwDepthStateLock = 0;
        kwDepthState = kKwDepthResend;
        kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
        kwResetMatrixStack();
        kwResetGcDrawCounters();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
    }
    // The texture list is unset because it points at list_, a member that dies with the fixture.
    // The draw function and the parameter hooks are test functions and must not stay installed for
    // the next test. The control flags return to the value SetUp saved.
    void TearDown() override {
        kwSetTextureList(nullptr);
        kwSetGcQueueDrawFunction(nullptr);
        kwGcParamHooks = {nullptr, nullptr, nullptr};
        kwGcHookBase = {0, 0, 0};
        kwDrawControlFlags = savedFlags_;
        kwDepthStateLock = 0;
        kwClearPrimitiveCaches();
        kwResetTextureTables();
        NullLibrary::TearDown();
    }
    // A one-entry texture list whose surface has the format word (and a texture object to bind).
    void UseTexture(std::uint32_t formatWord) {
        KwTexSurface* s = kwAllocTextureSurface(static_cast<std::int32_t>(100 + names_.size()));
        ASSERT_NE(s, nullptr);
        s->formatWord = formatWord;
        s->texture = new rc::Texture();
        names_.assign(1, KwTexName{"gctex", 0, kwAllocTextureMemEntry(s)});
        // The list holds a raw pointer into names_, so it is rebuilt after assign, which may move
        // the storage. Both are members because the library is handed a pointer and reads through
        // it after this helper has returned.
        list_ = KwTexList{names_.data(), 1};
        kwSetTextureList(&list_);
    }

    std::uint32_t savedFlags_ = 0;
    std::vector<KwTexName> names_;
    KwTexList list_{};
};

// The cube has one opaque and one translucent mesh, so the states read after the draw are those
// the translucent mesh left behind. Source 4 and destination 5 over format 14 keep depth writes on
// and add the alpha test; changing any one of the three values turns both off.
TEST_F(GcModelNull, TranslucentMeshDepthFollowsBlendCodesAndTextureFormat) {
    struct Case {
        std::uint32_t formatWord, source, destination;
        bool alphaTested;
    } cases[] = {
        {14, 4, 5, true},   // ordinary alpha blending over a format-14 texture: alpha-tested
        {14, 1, 5, false},  // additive source: translucent
        {14, 4, 1, false},  // additive destination: translucent
        {3, 4, 5, false},   // any other texture format: translucent
    };
    for (const Case& c : cases) {
        UseTexture(c.formatWord);
        gcbuild::GcCubeDesc desc;
        desc.blendSource = c.source;
        desc.blendDestination = c.destination;
        auto cube = gcbuild::CubeModel(desc);
        // The counters add up over draws, so without this reset the second case would see two
        // opaque meshes instead of one.
        kwResetGcDrawCounters();
        EXPECT_EQ(kwDrawGcModel(&cube->model), 0);
        const KwGcDrawCounters& n = kwGcDrawCounters();
        EXPECT_EQ(n.opaqueMeshes, 1u);
        EXPECT_EQ(n.translucentMeshes, 1u);
        EXPECT_EQ(kwDepthState, c.alphaTested ? kKwDepthAlphaTest : kKwDepthTranslucent) << c.formatWord << " " << c.source;
        EXPECT_EQ(State(rc::kRsZWriteEnable), c.alphaTested ? 1u : 0u);
        EXPECT_EQ(State(rc::kRsAlphaTestEnable), c.alphaTested ? 1u : 0u);
        // The model stores a blend code, not a device value, so the expectation goes through the
        // same conversion.
        EXPECT_EQ(State(rc::kRsSrcBlend), kwBlendFactorFromCode(static_cast<std::int32_t>(c.source)));
        // Blending stays on in the alpha-tested case too; the cases differ in depth writes and the
        // alpha test.
        EXPECT_EQ(State(rc::kRsAlphaBlendEnable), 1u);
        // The model's lists are released while the cube still exists, as it goes out of scope at
        // the end of the round.
        kwReleaseGcModelLists(&cube->model);
    }
    // Only the opaque list: the depth state is opaque, nothing translucent drawn.
    UseTexture(14);
    auto cube = gcbuild::CubeModel();
    // The mask is not put back here, because SetUp sets both parts again before the next test.
    kwGcDrawParts = kKwGcPartsOpaque;
    kwResetGcDrawCounters();
    kwDrawGcModel(&cube->model);
    EXPECT_EQ(kwGcDrawCounters().translucentMeshes, 0u);
    EXPECT_EQ(kwDepthState, kKwDepthOpaque);
}

// Both meshes carry the same five parameters, so whatever runs once was held back by the cache on
// the second mesh, and whatever counts twice was never cached.
TEST_F(GcModelNull, CacheRunsAHandlerOnlyForChangedValuesAndSkipsTypesPastTheTable) {
    gcbuild::GcModelData m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.MakeAttributes();
    // By type the list is 4 (blend), 5 (material colour), then 11 and 0xFFFFFFFF, which lie past
    // the table, and 3, which is inside the table but has no handler. The largest 32-bit type
    // checks that the bound holds for huge values as well as for near misses.
    const std::vector<KwGcParam> params = {gcbuild::Blend(1, 4, 5), gcbuild::MaterialColour(0xFF102030u),
                                           {11, 7}, {0xFFFFFFFFu, 1}, {3, 9}};
    m.AddMesh(false, params, {});
    m.AddMesh(false, params, {});
    m.Link({0, 0, 0}, 0);
    kwDrawGcModel(&m.model);
    // This is a reference to the live counters, so the last check of the test sees the second draw
    // without fetching them again.
    const KwGcDrawCounters& n = kwGcDrawCounters();
    EXPECT_EQ(n.opaqueMeshes, 2u);
    EXPECT_EQ(n.handlerRuns[4], 1u) << "the same blend value on the second mesh is not applied again";
    EXPECT_EQ(n.handlerRuns[5], 1u);
    EXPECT_EQ(n.handlerRuns[3], 0u) << "type 3 has no handler";
    // Two ignored types on two meshes make 4: an ignored parameter is counted again each time it
    // is met.
    EXPECT_EQ(n.ignoredParams, 4u) << "types 11 and 0xFFFFFFFF on both meshes";
    // A type without a handler still has its value stored in the cache.
    EXPECT_EQ(kwGcParamState().values[3], 9u);
    EXPECT_EQ(State(rc::kRsSrcBlend), kwBlendFactorFromCode(4));
    EXPECT_EQ(State(rc::kRsDestBlend), kwBlendFactorFromCode(5));
    // The next model resets the cache: the handler runs again.
    kwDrawGcModel(&m.model);
    // The counters were not reset between the draws: one run from the first draw and one from the
    // second make 2. The second mesh of the second draw is again held back by the cache.
    EXPECT_EQ(n.handlerRuns[4], 2u);
}

TEST_F(GcModelNull, DepthLockKeepsTheDeviceStatesOfEveryMesh) {
    UseTexture(14);
    auto cube = gcbuild::CubeModel();
    // The state is set before the lock goes on, so the device has depth writes off when drawing
    // starts. An opaque mesh that ignored the lock would turn them on.
    kwSetTranslucentDepthState();
    kwDepthStateLock = 1;
    kwDrawGcModel(&cube->model);
    EXPECT_EQ(kwGcDrawCounters().opaqueMeshes, 1u);
    EXPECT_EQ(kwDepthState, kKwDepthTranslucent);
    EXPECT_EQ(State(rc::kRsZWriteEnable), 0u) << "the opaque mesh left the locked state alone";
}

TEST_F(GcModelNull, SampleDataLibraryHoldsADrawableModel) {
    {
        // The working directory is changed just for the load; the inner block ends the change
        // before the model is looked up and drawn.
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        ASSERT_EQ(DataDllLoad(), 1);
    }
    auto* model = DataDllLookupGcModel("objGcSampleCube");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->opaqueCount, 1u);
    EXPECT_EQ(model->translucentCount, 1u);
    EXPECT_EQ(kwDrawGcModel(model), 0);
    EXPECT_EQ(kwGcDrawCounters().opaqueMeshes, 1u);
    EXPECT_EQ(kwGcDrawCounters().translucentMeshes, 1u);
    // The lists are released before the library, since the model comes from the library and must
    // not be touched once that is gone.
    kwReleaseGcModelLists(model);
    DataDllRelease();
}

// Records what the queue draws: the model and the world matrix's x translation.
std::vector<std::pair<const KwGcModel*, float>> gRecorded;
std::vector<std::uint32_t> gQueueAtDraw;
// Stands in for the real model draw. The queue count is sampled inside the call, which shows
// whether a model is still counted as queued while it is being drawn.
int RecordGcDraw(KwGcModel* model) {
    gRecorded.emplace_back(model, KwRendererInstance->worldMatrix.m[12]);
    gQueueAtDraw.push_back(kwGcModelQueueCount());
    return 0;
}

// The queue takes ten models. The eleventh forces a flush, during which the count reads 10 for
// each of the ten draws; the eleventh is then queued alone and drawn at the end with a count of 1.
TEST_F(GcModelNull, EleventhModelOfATreeIsDrawnAfterTheFirstTenAreFlushed) {
    std::vector<KwGcModel> models(11, KwGcModel{});
    std::vector<KwObject> nodes(11, KwObject{});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // With rotation and scaling switched off, the position alone makes a node's matrix. The
        // nodes are siblings, not children, so their offsets do not add up and node 7 lands at x =
        // 7.
        nodes[i].flags = kKwObjectNoRotate | kKwObjectNoScale;
        nodes[i].position = {static_cast<float>(i), 0, 0};
        // Both vectors have their full size from the start, so these addresses stay valid while
        // the links are made and the tree is drawn.
        nodes[i].model = &models[i];
        nodes[i].sibling = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    }
    gRecorded.clear();
    gQueueAtDraw.clear();
    kwSetGcQueueDrawFunction(RecordGcDraw);
    kwDrawGcObject(&nodes[0]);
    ASSERT_EQ(gRecorded.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(gRecorded[i].first, &models[i]);
        EXPECT_FLOAT_EQ(gRecorded[i].second, static_cast<float>(i)) << "each model draws with its own matrix";
        EXPECT_EQ(gQueueAtDraw[i], i < 10 ? 10u : 1u) << i;
    }
    EXPECT_EQ(kwGcModelQueueCount(), 0u);
    // A depth of 0 shows that the tree walk popped as many matrices as it pushed.
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

TEST_F(GcModelNull, ColourZeroAlphaIsScannedOnceAtTheFirstDraw) {
    // Colours here are RGBA with alpha in the lowest byte, so 0x00FF00FF is fully opaque and the
    // 0x00FF0010 written later has alpha 0x10.
    auto opaque = gcbuild::CubeModel(gcbuild::GcCubeDesc{.quadColour = 0x00FF00FFu});
    auto translucent = gcbuild::CubeModel();
    KwGcVertexAttr* colour = &opaque->attributes[1];
    ASSERT_EQ(colour->type, kKwGcAttrColour0);
    kwDrawGcModel(&opaque->model);
    // Masking with both flags checks two things at once: the scan has run, and it found nothing
    // translucent.
    EXPECT_EQ(colour->flags & (kKwGcAttrScanned | kKwGcAttrTranslucent), kKwGcAttrScanned);
    EXPECT_FALSE(kwGcParamState().translucentColours);
    // A colour turned translucent afterwards is not seen: the list is not scanned again.
    opaque->colours[1] = 0x00FF0010u;
    kwDrawGcModel(&opaque->model);
    EXPECT_EQ(kwGcDrawCounters().colourScans, 1u);
    EXPECT_EQ(colour->flags & kKwGcAttrTranslucent, 0u);

    kwDrawGcModel(&translucent->model);
    EXPECT_EQ(translucent->attributes[1].flags & (kKwGcAttrScanned | kKwGcAttrTranslucent),
              kKwGcAttrScanned | kKwGcAttrTranslucent);
    EXPECT_TRUE(kwGcParamState().translucentColours);
    // One scan for the opaque cube, whose second draw added none, and one for the translucent
    // cube.
    EXPECT_EQ(kwGcDrawCounters().colourScans, 2u);

    // An array whose count is below its byte size is read only up to the
    // count: the translucent colour behind it is neither scanned nor drawn.
    auto counted = gcbuild::CubeModel();
    // The first colour of the cube is opaque, so a count of 1 ends the scan before the translucent
    // one.
    counted->attributes[1].count = 1;
    kwDrawGcModel(&counted->model);
    EXPECT_EQ(counted->attributes[1].flags & (kKwGcAttrScanned | kKwGcAttrTranslucent), kKwGcAttrScanned);
}

TEST_F(GcModelNull, AttributeListWithoutItsEndStopsAtTheWalkLimit) {
    std::vector<float> positions(9, 0.0f);
    // Twice the limit of entries, none of them the end entry; only the first
    // kKwGcAttrWalkLimit are read.
    std::vector<KwGcVertexAttr> attributes(2 * kKwGcAttrWalkLimit,
                                           KwGcVertexAttr{kKwGcAttrPosition, 0, 3, 0x41, positions.data(), 36});
    // Indexes 0 to kKwGcAttrWalkLimit - 1 are read, so this is the first entry beyond the walk. It
    // is a colour entry with no data but a large size: a walk one step too long would raise
    // colourScans or read through the null pointer.
    attributes[kKwGcAttrWalkLimit] = KwGcVertexAttr{kKwGcAttrColour0, 0, 0xFFFF, 0xA6, nullptr, 0x40000};
    // The model has no meshes, so the draw does little more than walk the attributes.
    KwGcModel model{};
    model.attributes = attributes.data();
    EXPECT_EQ(kwDrawGcModel(&model), 0);
    EXPECT_EQ(kwGcDrawCounters().unendedAttributes, 1u);
    EXPECT_EQ(kwGcDrawCounters().colourScans, 0u) << "the entry past the limit is never read";
}

std::vector<std::int32_t> gHookChannels, gHookCoords;
void HookChannels(std::int32_t count, std::uint32_t) { gHookChannels.push_back(count); }
void HookCoords(std::int32_t count) { gHookCoords.push_back(count); }

// The hooks are installed from the start, and the first draw shows that they stay unused until the
// bit is set.
TEST_F(GcModelNull, DrawControlBit19HandsTheLightingCountsToTheHooks) {
    auto cube = gcbuild::CubeModel();
    kwGcParamHooks = {HookChannels, HookCoords, nullptr};
    kwGcHookBase = {1, 2, 0};
    // The recording vectors are globals and keep their contents between tests.
    gHookChannels.clear();
    gHookCoords.clear();
    kwDrawGcModel(&cube->model);
    EXPECT_TRUE(gHookChannels.empty()) << "without bit 19 the device calls stay";
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsStageCount)[0], 0.0f) << "the translucent mesh reads no texture";

    // Bit 19 set between two mesh lists of one tree: the lighting parameter is
    // forced again and goes to the hooks with the base counts added.
    kwDrawControlFlags |= kKwDrawGcHooks;
    // This draws the lists without going through kwDrawGcModel, which resets the parameter cache.
    // With a reset the handlers would run anyway, and the test would say nothing about the change
    // of the bit.
    kwDrawGcMeshLists(&cube->model);
    // One channel of the cube's own plus the base of 1 gives 2.
    EXPECT_EQ(gHookChannels, (std::vector<std::int32_t>{2}));
    // The base is 2: the opaque mesh with one texture coordinate gives 3, the translucent mesh
    // with none gives 2.
    EXPECT_EQ(gHookCoords, (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(kwGcParamState().channelCounts[0], 2);
    EXPECT_EQ(kwGcParamState().channelCounts[1], 2);
}

// ---- Trees posed by motions --------------------------------------------------------------

struct GcMotionFixture {
    KwGcModel models[2] = {};
    KwObject root{}, child{};
    // The key frames are 0 and 10 with x at 0 and 10, so the root's x equals the frame number. The
    // child's single key holds x = 1 at any frame.
    KwVectorKey rootKeys[2] = {{0, 0, 0, 0}, {10, 10, 0, 0}};
    KwVectorKey childKeys[1] = {{0, 1, 0, 0}};
    std::vector<std::uint8_t> tables;
    KwMotion motion{};
    GcMotionFixture() {
        // The nodes leave scaling on, so the scales have to be 1; the root's scale would otherwise
        // stretch the child's offset too.
        root.scale = child.scale = {1, 1, 1};
        root.model = &models[0];
        child.model = &models[1];
        root.child = &child;
        tables.assign(2 * kwMotionNodeTableBytes(1), 0);
        // The motion has to know its tables before the lines below, since kwMotionNodeKeys and
        // kwMotionNodeCounts find a node's slots through it. Node 0 is the root and node 1 the
        // child, the order in which the tree is walked.
        motion = {tables.data(), 11, kKwMotionPosition, 1, 2};
        kwMotionNodeKeys(&motion, 0)[0] = rootKeys;
        kwMotionNodeCounts(&motion, 0)[0] = 2;
        kwMotionNodeKeys(&motion, 1)[0] = childKeys;
        kwMotionNodeCounts(&motion, 1)[0] = 1;
    }
};

TEST_F(GcModelNull, MotionPosesEveryQueuedModelAndBlendsTwoFrames) {
    GcMotionFixture f;
    gRecorded.clear();
    gQueueAtDraw.clear();
    kwSetGcQueueDrawFunction(RecordGcDraw);
    kwDrawGcMotion(&f.motion, &f.root, 5.0f);
    ASSERT_EQ(gRecorded.size(), 2u);
    EXPECT_EQ(gRecorded[0].first, &f.models[0]);
    EXPECT_FLOAT_EQ(gRecorded[0].second, 5.0f);
    EXPECT_FLOAT_EQ(gRecorded[1].second, 6.0f) << "the child sits on its parent";
    EXPECT_EQ(kwGcModelQueueCount(), 0u);

    // The blend of the motion at frames 2 and 8, half way: frame 5's pose.
    gRecorded.clear();
    // Frame 2 puts the root at 2 and frame 8 puts it at 8; half way is 5, and the child adds its 1
    // to make 6.
    const KwMotionPair pair{&f.motion, &f.motion, 2.0f, 8.0f};
    kwDrawBlendedGcMotion(&pair, &f.root, 0.5f);
    ASSERT_EQ(gRecorded.size(), 2u);
    EXPECT_NEAR(gRecorded[0].second, 5.0f, 1e-4f);
    EXPECT_NEAR(gRecorded[1].second, 6.0f, 1e-4f);

    // The controller draws through the same path: hidden nodes are not queued.
    gRecorded.clear();
    f.child.flags = kKwObjectHidden;
    MotionCtrl ctrl{};
    ctrl.motion = &f.motion;
    // Frame 10 lies exactly on the root's last key, so x is 10 with nothing to interpolate
    // towards.
    ctrl.frame = 10.0f;
    DrawMotionCtrlGc(&ctrl, &f.root);
    ASSERT_EQ(gRecorded.size(), 1u);
    EXPECT_FLOAT_EQ(gRecorded[0].second, 10.0f);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

} // namespace
} // namespace gcmodeltest
