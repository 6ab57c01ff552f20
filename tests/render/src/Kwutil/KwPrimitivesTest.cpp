// Vertex generation of the immediate 2D and 3D primitives.
#include "src/Kwutil/KwPrimitives.h"

#include <gtest/gtest.h>

namespace kwutil_primitives_test {

TEST(KwPrimitivesVertices, ScreenVerticesAreScaledByMinusOneOverDepth) {
    const KwTexturedVertex in[3] = {{100, 50, -2, 0.25f, 0.5f, 0xFF102030u},
                                    {640, 480, -1, 1, 1, 0x80FFFFFFu},
                                    {0, 0, -4, 0, 0, 0}};
    KwPrimitiveVertex out[3];
    kwBuildScreenVertices(in, 3, out);
    struct Expect { float x, y, w; };
    const Expect e[3] = {{50, 25, 0.5f}, {640, 480, 1}, {0, 0, 0.25f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, e[i].x);
        EXPECT_FLOAT_EQ(out[i].y, e[i].y);
        EXPECT_FLOAT_EQ(out[i].z, e[i].w);
        EXPECT_EQ(out[i].color, in[i].color);
        EXPECT_EQ(out[i].u, in[i].u);
        EXPECT_EQ(out[i].v, in[i].v);
    }
    const KwColorVertex colour[1] = {{320, 240, -0.5f, 0xFF00FF00u}};
    kwBuildScreenColorVertices(colour, 1, out);
    EXPECT_FLOAT_EQ(out[0].x, 640);
    EXPECT_FLOAT_EQ(out[0].y, 480);
    EXPECT_FLOAT_EQ(out[0].z, 2);
    EXPECT_EQ(out[0].color, 0xFF00FF00u);
}

TEST(KwPrimitivesVertices, ScreenRectFlipsYAgainstTheViewportHeight) {
    const KwScreenRect r = {10, 0, 110, 40, 0.0f, 0.1f, 1.0f, 0.9f};
    KwPrimitiveVertex out[4];
    // Rotated colour word: red 0x11, green 0x22, blue 0x33, alpha 0x80 from the top byte down.
    kwBuildScreenRectVertices(&r, -2.0f, 0x11223380u, 480.0f, out);
    const float w = 0.5f;
    struct Expect { float x, y, u, v; };
    const Expect e[4] = {{10, 480, 0.0f, 0.9f}, {10, 440, 0.0f, 0.1f}, {110, 480, 1.0f, 0.9f}, {110, 440, 1.0f, 0.1f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(out[i].x, e[i].x * w);
        EXPECT_FLOAT_EQ(out[i].y, e[i].y * w);
        EXPECT_FLOAT_EQ(out[i].z, w);
        EXPECT_FLOAT_EQ(out[i].u, e[i].u);
        EXPECT_FLOAT_EQ(out[i].v, e[i].v);
        EXPECT_EQ(out[i].color, 0x80112233u);
    }
}

TEST(KwPrimitivesVertices, PointSizeByte) {
    struct Case { float size; int byte; };
    const Case cases[] = {{1.0f, 12}, {0.5f, 6}, {0.99f, 11}, {21.25f, 255}, {22.0f, 264 & 0xFF}, {0.0f, 0}, {1e30f, 0}};
    for (const Case& c : cases) EXPECT_EQ(kwPointSizeByte(c.size), c.byte) << c.size;
}

TEST(KwPrimitivesCalls, BadCountsAndNullInputsDrawNothing) {
    // Reaching the seam with nothing to draw would be harmless, but the calls
    // must not read through null pointers or size buffers from negative counts.
    kwDrawTexturedStrip2D(-1, 0, nullptr, 0);
    kwDrawPolygon2D(0, 3, nullptr);
    kwDrawLines3D(nullptr, 2);
    kwDrawPoints3D(nullptr, -5, 1.0f);
    kwDrawScreenRect(nullptr, -1.0f);
    const KwVector pts[2] = {{0, 0, 0}, {1, 1, 1}};
    kwBeginLines3D(0xFFFF0000u, 1);
    kwDrawLines3D(pts, 2);
    SUCCEED();
}

} // namespace kwutil_primitives_test
