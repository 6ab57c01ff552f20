// The gimmicks drawn on the GL device, seen by a camera at the origin looking
// along -z: the silo shows its base's picture and opens its doors by its
// motion, the crusher's lamps go dark while its switch holds it, a fading
// skull is blended over what lies behind it, a popped balloon's ghost is left
// to its own pass, the dynamite's spark lights its fuse tip and the collected
// key flies over everything. The launch bases and the iron container are lit
// by the scene's light and brightened by the point lights around them; the
// balloon's ghost and the ripples are lit, the whole balloon is not.
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/stageobj/src/OBJECT/GimmickTestSupport.h"

#include "src/OBJECT/GimmickInternal.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/SolidTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using namespace stageobjtest;

class GimmickPixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        ResetWorld();
        kwClearPrimitiveCaches();  // the program's models may have cached their lists on another device
        camera_ = {};
        CameraTaskWorkPtr = &camera_;  // placed objects stay in range
        std::memset(SwitchTable, 0, sizeof SwitchTable);
        // The objects' scene light of a plain stage: white, all ambient.
        SceneLight({0.0f, -1.0f, 0.0f}, 0.0f, 1.0f);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        ResetWorld();
        LightTable[2] = {};
        PointLightListClear();
        WaterRippleTexList = nullptr;
        ObjLinkClear();
        std::memset(SwitchTable, 0, sizeof SwitchTable);
        // The pictures put in here belong to the library scope, not to the lists.
        for (auto& [list, entry] : shown_) GimTexList(list)->textures[entry].memEntry = nullptr;
        GimmickTexturesRelease();
        ObjectPixelTest::TearDown();
    }
    // Entry `entry` of the gimmick list shows one solid colour.
    void Show(GimTex list, int entry, std::uint32_t argb) {
        KwTexSurface* surface = odytest::SolidTextureSurface(0x6A00 + static_cast<int>(shown_.size()), argb);
        ASSERT_NE(surface, nullptr);
        KwTexMemEntry* mem = kwAllocTextureMemEntry(surface);
        ASSERT_NE(mem, nullptr);
        GimTexList(list)->textures[entry].memEntry = mem;
        shown_.push_back({list, entry});
    }
    static int Brightness(const odytest::Rgba& p) { return p[0] + p[1] + p[2]; }
    // The pixel where the view point lands through the library's projection.
    odytest::Rgba At(float x, float y, float z) const {
        const KwMatrix44& p = kwProjectionState().projection;
        const float nx = p.m[0] * x / -z, ny = p.m[5] * y / -z;
        return ctx_.Pixel(static_cast<std::uint32_t>(32.0f + 32.0f * nx), static_cast<std::uint32_t>(32.0f - 32.0f * ny));
    }
    // The objects' scene light (entry 2), shining along the direction, selected
    // as the objects' drawing selects it (the camera at the origin).
    static void SceneLight(KwVector direction, float intensity, float ambient) {
        const LightEntry light = {direction, intensity, ambient, 1.0f, 1.0f, 1.0f};
        LightSetEntry(2, &light);
        kwResetMatrixStack();
        LightSelect(2);
    }
    void Begin() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
    }

    TaskWork camera_{};
    std::vector<std::pair<GimTex, int>> shown_;
};

TEST_F(GimmickPixels, SiloBaseShowsItsPicturesAndOpensItsDoors) {
    Show(GimTex::SiloBase, 0, 0xFFFF0000u);  // the base red
    Show(GimTex::SiloBase, 1, 0xFF00FF00u);  // the doors green
    // The base 24 wide and 9 deep, its front at z -58; the doors on its top 2 high.
    Task* silo = Place(RocketMissileInit, {0, 0, -70}, {0, 100, -70});
    Frame();
    ASSERT_NE(silo->display, nullptr);
    Begin();
    silo->display(silo);
    const odytest::Rgba base = At(0.0f, -5.0f, -58.0f);
    EXPECT_TRUE(base[0] > 200 && base[1] < 40) << "the base in its first picture: " << odytest::PixelText(base);
    EXPECT_TRUE(odytest::IsDark(At(17.0f, 1.0f, -59.0f))) << "the doors closed over the base";

    // A link row lets the missile rise: the doors open over 20 frames.
    const KwVector* word = nullptr;
    ASSERT_NE(ObjLinkAdd(0, &word), nullptr);
    Frames(25);
    ASSERT_EQ(silo->work->mode, SiloRising);
    Begin();
    silo->display(silo);
    const odytest::Rgba door = At(17.0f, 1.0f, -59.0f);
    EXPECT_TRUE(door[1] > 200 && door[0] < 40) << "a door slid out beside the base: " << odytest::PixelText(door);
    ObjLinkRemove(&word);
}

TEST_F(GimmickPixels, CrusherLampsGoDarkWhileItsSwitchHoldsIt) {
    Show(GimTex::CrusherLamp, 0, 0xFFFFFFFFu);
    GameFrameCount = 0;  // the first lamp at half its pulse
    const struct {
        int mode;
        bool switchOn;
        bool lit;
    } cases[] = {{3, true, false}, {2, true, false}, {0, false, true}, {3, false, true}};
    for (const auto& c : cases) {
        SwitchTable[5] = c.switchOn ? 1 : 0;
        // Its top hangs 50 above the base: the first lamp at 0 to 6 high,
        // sticking out of the block's right side (x -21 to -17), in view.
        Task* t = Place(ObjectCrusher, {-40, -40, -70}, {0, 0, 0}, c.mode, 0, 5);
        Frame();
        ASSERT_NE(t->display, nullptr);
        Begin();
        t->display(t);
        const odytest::Rgba lamp = At(-18.5f, 3.0f, -67.0f);
        if (c.lit)
            EXPECT_GT(lamp[0], 90) << "mode " << c.mode << " pulses: " << odytest::PixelText(lamp);
        else
            EXPECT_LT(lamp[0], 48) << "mode " << c.mode << " held dark: " << odytest::PixelText(lamp);
        TaskFree(t);  // gives its render target back
        TaskRunLevel(2);
    }
}

TEST_F(GimmickPixels, DynamiteSparkLightsTheScreenAtItsFuseTip) {
    Show(GimTex::DynamiteSpark, 0, 0xFFFFFFFFu);
    Task* stick = Place(ObjectDynamite, {0, -5, -60});
    Frame();
    ASSERT_NE(stick->displaySorted, nullptr);
    // The tip (0, 10, 5) in the stick's frame on the 640 x 480 screen, the
    // square 6 above it before the blast.
    kwResetMatrixStack();
    const KwVector tip = {0, 5, -55};
    KwVector screen{};
    ASSERT_TRUE(CalcScreenPos(&tip, &screen));
    Begin();
    stick->displaySorted(stick);
    const odytest::Rgba spark = ctx_.Pixel(static_cast<std::uint32_t>(screen.x * 64.0f / 640.0f),
                                           static_cast<std::uint32_t>((screen.y - 6.0f) * 64.0f / 480.0f));
    EXPECT_GT(spark[0], 200) << "the spark's square, red to white: " << odytest::PixelText(spark);
    EXPECT_TRUE(odytest::IsDark(ctx_.Pixel(2, 2))) << "nothing far from it";
    EXPECT_EQ(kwMaterialBlendWord & 0xFC000000u, 0x94000000u) << "alpha blending again after the added square";
}

TEST_F(GimmickPixels, FlyingKeyIsDrawnOverWhatIsNearer) {
    Show(GimTex::Skull, 0, 0xFFFFFFFFu);
    Show(GimTex::Key, 0, 0xFF00FF00u);
    Show(GimTex::Key, 1, 0xFF00FF00u);
    // A white skull close to the camera, the key's flight behind it.
    Task* skull = Place(ObjectSkullStatic, {0, -2, -10}, {1.5f, 0, 0});
    Frame();
    Task* flight = LumoKeyTaskStart(nullptr);
    ASSERT_NE(flight, nullptr);
    flight->work->position = {0.0f, 0.0f, -20.0f};
    Begin();
    skull->display(skull);
    const odytest::Rgba before = At(0.0f, 2.0f, -20.0f);
    EXPECT_GT(Brightness(before), 600) << "the skull covers the spot: " << odytest::PixelText(before);
    // Something see-through was drawn last: the key's own draw must not turn
    // the depth test back on.
    kwSetTranslucentDepthState();
    flight->display(flight);
    // The key's bow (2 high at 0.8 of its size) over the skull.
    const odytest::Rgba key = At(0.0f, 2.0f, -20.0f);
    EXPECT_TRUE(key[1] > 200 && key[0] < 40) << "the key over everything: " << odytest::PixelText(key);
    EXPECT_EQ(kwDepthStateLock, 0) << "the depth switches are free again";
    TaskFree(flight);
    LumoKeyTaken = 0;
}

TEST_F(GimmickPixels, FadingSkullIsBlendedFainter) {
    Show(GimTex::Skull, 0, 0xFFFFFFFFu);
    Task* skull = Place(ObjectSkullStatic, {0, -2, -40}, {1.5f, 0, 0});
    Frame();
    ASSERT_NE(skull->display, nullptr);
    int seen[2] = {};
    const float alphas[2] = {1.0f, 0.25f};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(&skull->userData.word, &alphas[i], sizeof(float));
        ASSERT_EQ(SkullAlpha(skull), alphas[i]);
        Begin();
        skull->display(skull);
        seen[i] = Brightness(At(0.0f, 0.0f, -38.0f));
    }
    EXPECT_GT(seen[0], 600) << "whole, in its white picture";
    EXPECT_GT(seen[1], 60) << "fading, still there";
    EXPECT_LT(seen[1], seen[0] / 2) << "fading: a quarter of its front and of its back over the black";
    EXPECT_EQ(kwConstantMaterialColour[0], 0.0f) << "the override's colour is reset";
}

TEST_F(GimmickPixels, PoppedBalloonsGhostLeavesTheNormalPass) {
    Show(GimTex::Balloon, 0, 0xFFFFFFFFu);
    Task* balloon = Place(ObjectItemBalloon, {0, -3, -80}, {3.0f, 0, 0});
    Frames(12);
    ASSERT_EQ(balloon->work->mode, 2) << "floating";
    Begin();
    balloon->display(balloon);
    const int whole = Brightness(At(0.0f, 0.0f, -72.0f));
    // Swollen to twice its size while vanishing (alpha 0.7 x 0.5), it leaves
    // the normal pass.
    balloon->work->scale.z = 2.0f;
    Begin();
    balloon->display(balloon);
    EXPECT_TRUE(odytest::IsDark(At(0.0f, 0.0f, -72.0f))) << "the normal pass leaves the ghost out";
    EXPECT_GT(whole, 600) << "the whole balloon in its picture";
    // The ghost's own pass draws it through the override, which puts its
    // colour and alpha in place and gives them back.
    balloon->displaySorted(balloon);
    EXPECT_EQ(kwConstantMaterialColour[0], 0.0f);
    EXPECT_EQ(kwConstantAttrOrMask, 0u);
}

// A white light picture projected along -z onto world x 0 to 24 (its
// texture coordinate u = x / 24): the parts of a model at negative x lie
// outside it and take no glow.
struct ProjectedLight {
    KwTexDesc desc{};
    KwMatrix matrix{};
    bool Make() {
        KwTexSurface* surface = odytest::SolidTextureSurface(0x6B00, 0xFFFFFFFFu);
        if (!surface) return false;
        kwInitTextureDesc(&desc, surface->texture, 0, 0, 0);
        kwSetTextureDescFilter(&desc, 1, 1);
        desc.paletteBank = -1;
        matrix.m[0] = 1.0f / 24.0f;
        matrix.m[5] = 1.0f / 100.0f;
        matrix.m[7] = 0.5f;
        matrix.m[11] = 1.0f;  // the divisor row: 1 everywhere
        return true;
    }
};

// The gimmicks the point lights reach, each with a point on its front face
// at x = -at and at x = +at.
struct LitGimmick {
    const char* what;
    TaskFunc init;
    TaskVector position, scale;
    GimTex list;
    float at, y, front;
};
const LitGimmick LitGimmicks[] = {
    {"silo base", RocketMissileInit, {0, 0, -70}, {0, 100, -70}, GimTex::SiloBase, 6.0f, -5.0f, -58.0f},
    {"launcher", ObjectRocketLauncher, {0, 0, -70}, {100, 0, -70}, GimTex::Launcher, 5.0f, -5.0f, -60.0f},
    {"iron container", ObjectIronContainer, {0, -10, -70}, {0, 0, 0}, GimTex::IronContainer, 5.0f, 0.0f, -60.0f},
};

TEST_F(GimmickPixels, PointLightsBrightenTheLaunchBasesAndTheIronContainerWhereTheyReach) {
    ProjectedLight light;
    ASSERT_TRUE(light.Make());
    for (const LitGimmick& g : LitGimmicks) {
        SCOPED_TRACE(g.what);
        Show(g.list, 0, 0xFF808080u);  // grey, so that a glow can show
        Task* t = Place(g.init, g.position, g.scale);
        Frame();
        ASSERT_NE(t->display, nullptr);
        int seen[2][2] = {};  // without and with the light; the far and the near side
        for (int withLight = 0; withLight < 2; ++withLight) {
            PointLightListClear();
            const KwVector at = {12.0f, g.y, g.front};
            if (withLight) PointLightAdd(&at, 1, 20.0f, &light.desc, 0, &light.matrix);
            Begin();
            t->display(t);
            seen[withLight][0] = Brightness(At(-g.at, g.y, g.front));
            seen[withLight][1] = Brightness(At(g.at, g.y, g.front));
            EXPECT_EQ(KwShaderFeatures & kKwFeaturePointLights, 0u) << "point lighting is off after the draw";
        }
        EXPECT_NEAR(seen[0][0], 3 * 130, 30) << "grey in the white scene light";
        EXPECT_NEAR(seen[0][1], 3 * 130, 30);
        EXPECT_NEAR(seen[1][0], seen[0][0], 12) << "the side the light does not reach";
        EXPECT_GT(seen[1][1], 3 * 230) << "the lit side twice as bright";
        PointLightListClear();
        TaskFree(t);
        TaskRunLevel(2);
    }
}

TEST_F(GimmickPixels, LaunchBasesAndTheIronContainerAreShadedByTheSceneLight) {
    for (const LitGimmick& g : LitGimmicks) {
        SCOPED_TRACE(g.what);
        Show(g.list, 0, 0xFFFFFFFFu);
        Task* t = Place(g.init, g.position, g.scale);
        Frame();
        ASSERT_NE(t->display, nullptr);
        int front[2] = {};
        // A light toward the camera's view (on their faces) and one from behind them.
        const KwVector directions[2] = {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}};
        for (int i = 0; i < 2; ++i) {
            SceneLight(directions[i], 1.0f, 0.25f);
            Begin();
            t->display(t);
            front[i] = Brightness(At(g.at, g.y, g.front));
        }
        EXPECT_GT(front[0], 3 * 230) << "the face the light shines on";
        EXPECT_NEAR(front[1], 3 * 64, 30) << "the face turned from it: the ambient quarter";
        TaskFree(t);
        TaskRunLevel(2);
    }
}

TEST_F(GimmickPixels, PoppedBalloonsGhostIsLitAndTheWholeBalloonIsNot) {
    Show(GimTex::Balloon, 0, 0xFFFFFFFFu);
    Task* balloon = Place(ObjectItemBalloon, {0, -3, -80}, {3.0f, 0, 0});
    Frames(12);
    ASSERT_EQ(balloon->work->mode, 2) << "floating";
    // Its front face at z -72 whole, at -64 swollen to twice its size.
    const KwVector directions[2] = {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}};
    int whole[2] = {}, ghost[2] = {};
    for (int i = 0; i < 2; ++i) {
        SceneLight(directions[i], 1.0f, 0.0f);
        balloon->work->scale.z = 1.0f;
        Begin();
        balloon->display(balloon);
        whole[i] = Brightness(At(0.0f, 0.0f, -72.0f));
        balloon->work->scale.z = 2.0f;
        Begin();
        balloon->displaySorted(balloon);
        ghost[i] = Brightness(At(0.0f, 0.0f, -64.0f));
    }
    EXPECT_GT(whole[0], 600) << "the whole balloon shows its picture";
    EXPECT_NEAR(whole[1], whole[0], 12) << "whatever the light";
    // Alpha 0.35 over black: the lit front alone, or the lit back seen
    // through the dark front.
    EXPECT_NEAR(ghost[0], 3 * 89, 30) << "the ghost's face the light shines on";
    EXPECT_LT(ghost[1], ghost[0] - 45) << "the ghost lit from behind";
}

TEST_F(GimmickPixels, RipplesAreLitFromAbove) {
    KwTexSurface* white = odytest::SolidTextureSurface(0x6B01, 0xFFFFFFFFu);
    ASSERT_NE(white, nullptr);
    KwTexName names[1] = {{"watercolumn01", 0, kwAllocTextureMemEntry(white)}};
    KwTexList list{names, 1};
    WaterRippleTexList = &list;
    // A ring of radius 20 below the camera; its far side at z -67 to -70.
    // Alpha 0 draws it in plain white.
    const KwVector at = {0.0f, -10.0f, -50.0f};
    Task* ripple = BubbleRippleCreate(&at, 0.0f, 0.0f, 20.0f);
    ASSERT_NE(ripple, nullptr);
    ASSERT_NE(ripple->displayLate, nullptr);
    const KwVector directions[2] = {{0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    int seen[2] = {};
    for (int i = 0; i < 2; ++i) {
        SceneLight(directions[i], 1.0f, 0.0f);
        Begin();
        ripple->displayLate(ripple);
        // Seen almost edge on, the ring is a line a pixel high.
        for (float z = -69.5f; z <= -67.5f; z += 0.5f)
            for (float y = -10.5f; y <= -9.5f; y += 0.25f) seen[i] = std::max(seen[i], Brightness(At(0.0f, y, z)));
    }
    EXPECT_GT(seen[0], 600) << "the sun above the water lights the ring";
    EXPECT_LT(seen[1], 60) << "a light from below leaves it dark";
    TaskFree(ripple);
}

} // namespace
