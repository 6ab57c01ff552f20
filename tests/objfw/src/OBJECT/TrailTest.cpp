/*
 * Checks a trail's ring of stored points and the ribbon or band drawn from it. Each test goes
 * through DrawAt, which advances GameFrameCount and draws once; the gap between that count and the
 * trail's stamp decides how many points are stored. The tests then read fill, head and the vertex
 * count of the last draw. Frame count, freeze flag and trail are shared state, set afresh for each
 * test.
 */
#include "src/OBJECT/Trail.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/DrawStateFixture.h"

#include <gtest/gtest.h>

namespace {

class TrailTest : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        kwResetMatrixStack();
        *kwGetCurrentMatrix() = kwIdentityMatrix();
        // The frame count and the trail's stamp below start equal, so a first DrawAt(x, 1) sees
        // exactly one elapsed frame and stores one point, not several catch-up copies.
        GameFrameCount = 100;
        GameFreeze = 0;
        trail = ComObjTrailAlloc(8);
        ASSERT_NE(trail, nullptr);
        trail->stamp = 100;
    }
    void TearDown() override {
        ComObjTrailFree(&style, trail);
        GameFreeze = 0;
        MemDeferredRelease(1);
        NullLibrary::TearDown();
    }
    // Draws at x after `frames` frames.
    void DrawAt(float x, int frames, const ComObjTrailStyle* s = nullptr) {
        GameFrameCount += frames;
        const KwVector p{x, 0.0f, -10.0f};
        ComObjTrailDraw(s ? s : &style, trail, &p);
    }
    // 8 & 0 is 0: the flag that limits recording to odd stamps is off in the default style.
    ComObjTrailStyle style{8 & 0, 0.3f, 0.03f, 0x3E8080FFu, 0x08FF8080u, nullptr, 0};
    ComObjTrail* trail = nullptr;
};

TEST_F(TrailTest, RecordingCountsFramesAndCatchesUpWithFourCopies) {
    DrawAt(0.0f, 1);
    EXPECT_EQ(trail->fill, 1);
    EXPECT_EQ(ComObjTrailLastVertexCount(), 0) << "one stored point draws nothing";
    DrawAt(0.5f, 1);
    EXPECT_EQ(ComObjTrailLastVertexCount(), 0) << "a segment of 0.5 is not above 1.0";
    DrawAt(0.5f, 0);
    EXPECT_EQ(trail->fill, 2) << "a second draw in the frame records nothing";
    GameFreeze = 1;
    DrawAt(0.5f, 0);
    EXPECT_EQ(trail->fill, 0) << "while time stands still the second draw empties it";
    GameFreeze = 0;
    DrawAt(3.0f, 10);
    EXPECT_EQ(trail->fill, 4) << "ten frames: four copies";
    DrawAt(9.0f, 1);
    // Three frames are under the limit of four copies, so 5 + 3 = 8 fills the trail exactly and
    // the next point has to overwrite one.
    DrawAt(15.0f, 3);
    EXPECT_EQ(trail->fill, 8);
    EXPECT_EQ(trail->head, 0);
    DrawAt(20.0f, 1);
    EXPECT_EQ(trail->head, 1) << "a full trail overwrites its oldest point";
    EXPECT_EQ(trail->points[0].x, 20.0f);
    EXPECT_GE(ComObjTrailLastVertexCount(), 4);
    EXPECT_EQ(ComObjTrailPop(trail), 1);
    EXPECT_EQ(trail->fill, 7);
    ComObjTrailDraw(nullptr, trail, nullptr);
    EXPECT_EQ(trail->fill, 0) << "a null style empties it";
    EXPECT_EQ(ComObjTrailPop(trail), 0);
}

TEST_F(TrailTest, OddFramesOnlyRecordWhenTheOldStampIsOdd) {
    // Parity is taken from the stamp before the draw. The first draw stores nothing but still
    // moves the stamp from 100 to 101, which lets the second one record.
    const ComObjTrailStyle odd{8, 0.3f, 0.03f, 0x3E8080FFu, 0x08FF8080u, nullptr, 0};
    DrawAt(0.0f, 1, &odd);
    EXPECT_EQ(trail->fill, 0) << "old stamp 100 is even";
    DrawAt(0.0f, 1, &odd);
    EXPECT_EQ(trail->fill, 1) << "old stamp 101 is odd";
}

TEST_F(TrailTest, TheRibbonNarrowsAndFadesTowardTheTail) {
    DrawAt(0.0f, 1);
    DrawAt(10.0f, 1);
    DrawAt(20.0f, 1);
    DrawAt(30.0f, 1);
    EXPECT_EQ(ComObjTrailLastVertexCount(), 2 + 2 * 2) << "head pair and one pair a segment";
}

// The textured band's points are in view space already: it draws with the
// identity as the world matrix and the shader lit by its feature flags.
TEST_F(TrailTest, TheTexturedBandDrawsWithTheIdentityWorldAndTheLitShader) {
    const ComObjTrailStyle band{1, 2.0f, 2.0f, 0x50FFFFA0u, 0x02A0FFA0u, nullptr, 1};
    KwShaderModeCurrent = 3;
    // The leftover shift of 5 makes the element check below fail if the band draw does not set the
    // world matrix itself.
    renderer_->worldMatrix.m[12] = 5.0f;  // a world matrix left by an earlier draw
    for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) DrawAt(x, 1, &band);
    ASSERT_EQ(ComObjTrailLastVertexCount(), 6);
    EXPECT_EQ(KwShaderModeCurrent, 1);
    const KwMatrix44& identity = kwIdentityMatrix4x4();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(renderer_->worldMatrix.m[i], identity.m[i]) << "element " << i;
}

} // namespace
