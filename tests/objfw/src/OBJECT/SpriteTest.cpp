#include "src/OBJECT/ObjectFramework.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/main_gc/GameMemory.h"
#include "tests/support/DrawStateFixture.h"
#include "tests/support/SolidTexture.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTexTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SpriteTest : public drawstatetest::NullLibrary {
protected:
    std::size_t Draws() const { return Null()->CountCalls("Draw"); }
};

// The view z of the centre decides: on the camera plane it is drawn, any
// positive z hides it; a roll of 0x10000 counts as none.
TEST_F(SpriteTest, BillboardsBehindTheCameraAreNotDrawn) {
    kwResetMatrixStack();
    struct Case {
        float z;
        Angle roll;
        bool drawn;
    };
    const Case cases[] = {{-50.0f, 0, true}, {0.0f, 0, true}, {0.5f, 0, false}, {-50.0f, 0x10000, true}, {-50.0f, 0x2000, true}};
    for (const Case& c : cases) {
        Null()->ClearCalls();
        const KwVector centre = {0, 0, c.z};
        SpriteBillboardDraw(&centre, 0.0f, 2.0f, 2.0f, c.roll, 0xFFFFFFFFu, 0);
        EXPECT_EQ(Draws() > 0, c.drawn) << c.z << " " << c.roll;
        EXPECT_EQ(kwGetMatrixStackDepth(), 0) << "every push given back";
    }
}

// A chain's quads share one draw: the point behind the camera is skipped; a
// few quads go out as one strip joined by two empty triangles each, many as
// one indexed draw of four vertices a quad (two triangles each) from the
// vertex ring, 1024 quads at most a draw.
TEST_F(SpriteTest, ChainQuadsShareOneDraw) {
    kwResetMatrixStack();
    const auto draws = [this] {
        std::vector<std::string> out;
        for (const std::string& call : Null()->Calls())
            if (call.rfind("DrawFromMemory", 0) == 0 || call.rfind("DrawIndexed", 0) == 0) out.push_back(call);
        return out;
    };
    const KwVector chain[3] = {{0, 0, -10}, {0, 0, 10}, {0, 0, -20}};
    Null()->ClearCalls();
    SpriteChainDraw(chain, 1, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(draws(), std::vector<std::string>{"DrawFromMemory 4 2 24"}) << "one quad: two triangles";
    Null()->ClearCalls();
    SpriteChainDraw(chain, 3, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(draws(), std::vector<std::string>{"DrawFromMemory 4 8 24"}) << "two quads, joined";
    std::vector<KwVector> longChain(1030, KwVector{0, 0, -10});
    Null()->ClearCalls();
    SpriteChainDraw(longChain.data(), 70, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    SpriteChainDraw(longChain.data(), 1030, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(draws(), (std::vector<std::string>{"DrawIndexed 3 140 base 0 start 0",
                                                 "DrawIndexed 3 2048 base 280 start 0", "DrawFromMemory 4 32 24"}))
        << "70 quads after the ring's start; then 1024 quads after them, and 6 joined";
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

// A sprite blends as its own render state asks, whether the translucent
// polygon strips were left switched on or off before it, and gives that
// switch back as it found it.
TEST_F(SpriteTest, SpritesBlendTheSameWhateverTheStripsWereLeftAt) {
    kwResetMatrixStack();
    const KwVector at = {0, 0, -20};
    struct Case {
        const char* name;
        void (*draw)(const KwVector*);
        std::uint32_t blended;
    };
    const Case cases[] = {
        {"texture sprite", [](const KwVector* p) { SpriteDrawTex(0, p, 0, 2.0f, 2.0f, 0x80FFFFFFu, 0, 0.0f); }, 1},
        {"translucent billboard",
         [](const KwVector* p) {
             SpriteRenderStateSet(1);
             SpriteBillboardDraw(p, 0.0f, 2.0f, 2.0f, 0, 0x80FFFFFFu, 0);
         },
         1},
        {"opaque billboard",
         [](const KwVector* p) {
             SpriteRenderStateSet(0);
             SpriteBillboardDraw(p, 0.0f, 2.0f, 2.0f, 0, 0xFFFFFFFFu, 0);
         },
         0},
        {"chain",
         [](const KwVector* p) {
             SpriteRenderStateSet(1);
             SpriteChainDraw(p, 1, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
         },
         1},
        {"turned chain", [](const KwVector* p) { SpriteChainDrawRotated(p, 1, 0.0f, 1.0f, 1.0f, 0x2000); }, 1},
    };
    for (const Case& c : cases)
        for (const int stripsBefore : {0, 1}) {
            kwBeginColoredPolygons(stripsBefore);
            Null()->ClearCalls();
            c.draw(&at);
            EXPECT_GT(Draws(), 0u) << c.name;
            EXPECT_EQ(State(rc::kRsAlphaBlendEnable), c.blended) << c.name << ", strips were " << stripsBefore;
            EXPECT_EQ(kwColoredPolygonsTranslucent(), stripsBefore) << c.name << " gives the switch back";
        }
    kwBeginColoredPolygons(0);
    SpriteRenderStateSet(1);
}

TEST_F(SpriteTest, ScreenFillDrawsNothingForAlphaZero) {
    const std::uint32_t colours[] = {0x00FF0000u, 0x80FF0000u, 0xFF00FF00u};
    std::vector<std::size_t> draws;
    for (std::uint32_t c : colours) {
        Null()->ClearCalls();
        ScreenFillColor(&c);
        draws.push_back(Draws());
        if (c >> 24) {
            EXPECT_EQ(kwFogSettings().enable, 1) << "fog on again";
        }
    }
    EXPECT_EQ(draws[0], 0u);
    EXPECT_GT(draws[1], 0u);
    EXPECT_GT(draws[2], 0u);
}

TEST_F(SpriteTest, TopViewTextureRendersAndComesBack) {
    TopViewTexture record;
    TopViewTexCreate(&record, 64);
    ASSERT_NE(record.target, nullptr);
    EXPECT_EQ(record.light.texture, record.target);
    EXPECT_EQ(record.light.words[5], 0xFFFFFFFFu);
    kwFogSettings().enable = 1;
    kwResetMatrixStack();
    const KwVector point = {100.0f, 5.0f, -40.0f};
    TopViewTexRenderBegin(&record, 50.0f, 1.0f, 0.0f, &point);
    EXPECT_EQ(kwRenderToTexture, 1);
    EXPECT_EQ(kwFogSettings().enable, 0);
    EXPECT_EQ(kwGetMatrixStackDepth(), 1);
    TopViewTexRenderEnd();
    EXPECT_EQ(kwRenderToTexture, 0);
    EXPECT_EQ(kwFogSettings().enable, 1);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    // Points either side of the centre map to either side of its image alike.
    auto image = [&](float dx) {
        const KwVector p = {point.x + dx, point.y, point.z};
        KwVector out;
        kwTransformPoint(&record.projection, &out, &p, 0);
        return out;
    };
    const KwVector c = image(0), r = image(10), l = image(-10);
    EXPECT_NEAR(r.x - c.x, c.x - l.x, 1e-3f);
    EXPECT_NE(r.x, c.x);
    TopViewTexRelease(&record);
    EXPECT_EQ(record.target, nullptr) << "given back, the record is empty";
    TopViewTexRelease(&record);  // and may be released again
}

// Particles drawn one after the other on one frame of their kind's pictures
// go out as one joined strip; a change of frame binds the next picture and
// starts the next strip, so the order (and the blending) is kept.
TEST_F(SpriteTest, ParticlesOnOneFrameShareOneDraw) {
    kwResetMatrixStack();
    KwTexSurface* red = odytest::SolidTextureSurface(93, 0xFFFF0000u);
    KwTexSurface* blue = odytest::SolidTextureSurface(94, 0xFF0000FFu);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    KwTexName names[2] = {{"r", 0, kwAllocTextureMemEntry(red)}, {"b", 0, kwAllocTextureMemEntry(blue)}};
    KwTexList list{names, 2};
    ParticleKind kind = {ParticleModeAdditive, &list, 0, 2, 0.0f, 1.0f, 0.0f, 0.0f, nullptr, 0.0f, nullptr, 0,
                         nullptr, nullptr};
    ParticleCoreCreate();
    TaskRunLevel(1);
    // Spawned newest first: drawn as frames 1, 0, 0, 0 (one of them behind the eye), 1.
    const float frames[5] = {1, 0, 0, 0, 1};
    const float depths[5] = {-10, -10, 10, -10, -10};
    for (int i = 4; i >= 0; --i) {
        Particle* p = ParticleSpawn(&kind);
        ASSERT_NE(p, nullptr);
        p->frame = frames[i];
        p->position = {0.0f, 0.0f, depths[i]};
    }
    Null()->ClearCalls();
    ParticleDrawAll(ParticleTask);
    std::vector<std::string> draws;
    for (const std::string& call : Null()->Calls())
        if (call.rfind("DrawFromMemory", 0) == 0) draws.push_back(call.substr(call.find(' ', 15)));
    EXPECT_EQ(draws, (std::vector<std::string>{" 2 24", " 8 24", " 2 24"})) << "one, two joined, one";
    ParticleCoreDelete();
    TaskFreeAll();
    MemDeferredRelease(1);
    // The list lived on this stack: the next test finds no texture context of it.
    kwSelectContextTexture(nullptr, 0);
    kwResetTextureTables();
}

} // namespace
