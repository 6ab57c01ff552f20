// Pixel tests of the GL render device on the offscreen driver (Mesa llvmpipe).
#include <gtest/gtest.h>

#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/TextureFiles.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;
using odytest::TestVertex;

constexpr Rgba kGlTestRed{255, 0, 0, 255};
constexpr Rgba kGlTestGreen{0, 255, 0, 255};
constexpr Rgba kGlTestBlue{0, 0, 255, 255};
constexpr Rgba kGlTestWhite{255, 255, 255, 255};
constexpr Rgba kGlTestGrey{0x33, 0x66, 0x99, 255};

#define GLTEST_REQUIRE_CONTEXT(ctx) \
    ASSERT_TRUE((ctx).ok()) << "no GL 3.3 context: " << (ctx).error()

// Full-screen quad as a strip, uv (0,0) at the top left.
void GlTestDrawQuad(GlTestContext& ctx, rc::Texture* texture, uint32_t argb = 0xFFFFFFFFu) {
    rc::RenderDevice* d = ctx.device();
    const TestVertex quad[4] = {
        {-1, 1, 0.5f, argb, 0, 0}, {1, 1, 0.5f, argb, 1, 0}, {-1, -1, 0.5f, argb, 0, 1}, {1, -1, 0.5f, argb, 1, 1}};
    rc::SamplerDesc point{rc::kFilterPoint, rc::kFilterPoint, rc::kFilterNone, rc::kAddressClamp, rc::kAddressClamp,
                          rc::kAddressClamp, 0};
    d->SetTexture(1, 0, texture, point);
    d->SetShaders(ctx.vertexShader(), texture ? ctx.texturedShader() : ctx.colourShader());
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    d->SetRenderState(rc::kRsZEnable, 0);
    ASSERT_EQ(d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, quad, sizeof(TestVertex), 0),
              rc::kRenderOk);
}

// The four quadrants of the picture: top left, top right, bottom left, bottom right.
void GlTestExpectQuadrants(GlTestContext& ctx, const Rgba (&expected)[4], int tolerance = 3) {
    uint32_t w = ctx.width(), h = ctx.height();
    const uint32_t xs[4] = {w / 4, 3 * w / 4, w / 4, 3 * w / 4};
    const uint32_t ys[4] = {h / 4, h / 4, 3 * h / 4, 3 * h / 4};
    for (int i = 0; i < 4; ++i) {
        Rgba p = ctx.Pixel(xs[i], ys[i]);
        EXPECT_TRUE(PixelNear(p, expected[i], tolerance))
            << "quadrant " << i << ": " << PixelText(p) << " expected " << PixelText(expected[i]);
    }
}

// A 4x4 A8R8G8B8 picture with red, green, blue and white quadrants, BGRA bytes.
std::vector<uint8_t> GlTestQuadrantTexels() {
    std::vector<uint8_t> bgra;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t argb = y < 2 ? (x < 2 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
            for (int b = 0; b < 4; ++b) bgra.push_back(static_cast<uint8_t>(argb >> (8 * b)));
        }
    return bgra;
}

// A DXT1 level of 8x8 (2x2 blocks) whose blocks are solid red, green, blue, white.
std::vector<uint8_t> GlTestDxt1Quadrants() {
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> blocks;
    for (uint16_t c : colours) {
        // c0 > c1 keeps four-colour mode; every index 0 selects c0.
        uint16_t c1 = 0;
        blocks.insert(blocks.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8), uint8_t(c1 & 0xFF), uint8_t(c1 >> 8), 0, 0, 0, 0});
    }
    return blocks;
}

TEST(GlDevice, ClearFillsTheBackBuffer) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    ASSERT_EQ(ctx.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF336699u, 1.0f, 0), rc::kRenderOk);
    EXPECT_TRUE(PixelNear(ctx.Pixel(0, 0), kGlTestGrey)) << PixelText(ctx.Pixel(0, 0));
    EXPECT_TRUE(PixelNear(ctx.Pixel(63, 63), kGlTestGrey));
    EXPECT_EQ(ctx.device()->Present(), rc::kRenderOk);
}

TEST(GlDevice, ColouredTriangleKeepsOrientationAndCullWinding) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    d->SetShaders(ctx.vertexShader(), ctx.colourShader());
    // Top-left half of the screen, listed clockwise as the game sees the
    // screen: drawn under the default "cull counter-clockwise".
    const TestVertex clockwise[3] = {
        {-1, 1, 0.5f, 0xFFFF0000u, 0, 0}, {1, 1, 0.5f, 0xFFFF0000u, 0, 0}, {-1, -1, 0.5f, 0xFFFF0000u, 0, 0}};
    ASSERT_EQ(d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleList, 1, clockwise, sizeof(TestVertex), 0),
              rc::kRenderOk);
    EXPECT_TRUE(PixelNear(ctx.Pixel(4, 4), kGlTestRed)) << PixelText(ctx.Pixel(4, 4));
    EXPECT_TRUE(PixelNear(ctx.Pixel(59, 59), {0, 0, 0, 255})) << PixelText(ctx.Pixel(59, 59));

    // The same triangle listed the other way round is culled...
    const TestVertex counter[3] = {
        {-1, 1, 0.5f, 0xFF00FF00u, 0, 0}, {-1, -1, 0.5f, 0xFF00FF00u, 0, 0}, {1, 1, 0.5f, 0xFF00FF00u, 0, 0}};
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleList, 1, counter, sizeof(TestVertex), 0);
    EXPECT_TRUE(PixelNear(ctx.Pixel(4, 4), kGlTestRed)) << PixelText(ctx.Pixel(4, 4));
    // ... and drawn once clockwise faces are the culled ones.
    d->SetRenderState(rc::kRsCullMode, rc::kCullClockwise);
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleList, 1, counter, sizeof(TestVertex), 0);
    EXPECT_TRUE(PixelNear(ctx.Pixel(4, 4), kGlTestGreen)) << PixelText(ctx.Pixel(4, 4));
}

TEST(GlDevice, VertexAndIndexBuffersDraw) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    const uint32_t c = 0xFF0000FFu;
    const TestVertex corners[4] = {{-1, 1, 0.5f, c, 0, 0}, {1, 1, 0.5f, c, 0, 0}, {-1, -1, 0.5f, c, 0, 0},
                                   {1, -1, 0.5f, c, 0, 0}};
    rc::VertexBuffer vb;
    ASSERT_TRUE(vb.Create(rc::kPrimTriangleList, corners, 4, sizeof(TestVertex)));
    rc::IndexBuffer ib;
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(ib.Create(indices, 6, 2));
    d->SetShaders(ctx.vertexShader(), ctx.colourShader());
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    ASSERT_EQ(d->Draw(ctx.declaration(), &vb, 0, 4, &ib, 0, 6), rc::kRenderOk);
    const Rgba blue[4] = {kGlTestBlue, kGlTestBlue, kGlTestBlue, kGlTestBlue};
    GlTestExpectQuadrants(ctx, blue);
}

// A shader that moves each vertex by its texture coordinate 1, read from a
// second stream: position and colour from stream 0, the move from stream 1.
constexpr char kOffsetVs[] = R"(#version 330 core
in vec3 a_Position;
in vec4 a_Color0;
in vec2 a_TexCoord1;
out vec4 v_Color;
out vec2 v_Uv;
void main() { v_Color = a_Color0; v_Uv = vec2(0.0); gl_Position = vec4(a_Position.xy + a_TexCoord1, a_Position.z, 1.0); }
)";
const rc::VertexElement kOffsetElements[] = {{0, 0, rc::kDeclFloat3, 0, rc::kUsagePosition, 0},
                                             {0, 12, rc::kDeclColor, 0, rc::kUsageColor, 0},
                                             {1, 0, rc::kDeclFloat2, 0, rc::kUsageTexCoord, 1},
                                             rc::kDeclEnd};

TEST(GlDevice, InstancedDrawTakesPerInstanceDataFromStreamOne) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::VertexShader shader;
    ASSERT_TRUE(shader.Create(kOffsetVs, sizeof(kOffsetVs)));
    rc::RenderDevice* d = ctx.device();
    rc::VertexDeclaration* decl = d->GetVertexDeclaration(kOffsetElements, 4);
    ASSERT_EQ(decl->GetStreamCount(), 2u);
    const uint32_t c = 0xFFFFFF00u;
    const float corner[4][4] = {{-0.25f, 0.25f, 0.5f, 0}, {0.25f, 0.25f, 0.5f, 0}, {-0.25f, -0.25f, 0.5f, 0},
                                {0.25f, -0.25f, 0.5f, 0}};
    std::vector<uint8_t> mesh(4 * 16);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(&mesh[i * 16], corner[i], 12);
        std::memcpy(&mesh[i * 16 + 12], &c, 4);
    }
    rc::VertexBuffer quad, offsets;
    ASSERT_TRUE(quad.Create(rc::kPrimTriangleList, mesh.data(), 4, 16));
    const float instanceOffsets[2][2] = {{-0.5f, 0.5f}, {0.5f, -0.5f}};
    ASSERT_TRUE(offsets.Create(rc::kPrimPointList, instanceOffsets, 2, 8));
    rc::IndexBuffer ib;
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(ib.Create(indices, 6, 2));
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    d->SetShaders(&shader, ctx.colourShader());
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    ASSERT_EQ(d->DrawStreamsInstanced(decl, &quad, 0, 4, &ib, 0, 6, &offsets, 0, 0, 0), rc::kRenderOk);
    const Rgba yellow{255, 255, 0, 255}, black{0, 0, 0, 255};
    const Rgba expected[4] = {yellow, black, black, yellow};
    GlTestExpectQuadrants(ctx, expected);
}

// Small vertex buffers share the device's pooled GL buffers and are drawn
// from their own place in them: after one is given back and its room taken by
// another, after a lock rewrites one, and with two streams from two buffers.
TEST(GlDevice, PooledVertexBuffersDrawTheirOwnVertices) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    d->SetShaders(ctx.vertexShader(), ctx.colourShader());
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    d->SetRenderState(rc::kRsZEnable, 0);
    auto rectangle = [](float x0, float x1, uint32_t argb) {
        std::vector<TestVertex> v = {{x0, 1, 0.5f, argb, 0, 0}, {x1, 1, 0.5f, argb, 0, 0},
                                     {x0, -1, 0.5f, argb, 0, 0}, {x1, -1, 0.5f, argb, 0, 0}};
        return v;
    };
    // A buffer of another stride first, so the next ones start off a whole
    // vertex of theirs unless the pool rounds them up.
    const float odd[5] = {1, 2, 3, 4, 5};
    rc::VertexBuffer other;
    ASSERT_TRUE(other.Create(rc::kPrimPointList, odd, 1, sizeof(odd)));
    auto left = std::make_unique<rc::VertexBuffer>();
    rc::VertexBuffer right;
    ASSERT_TRUE(left->Create(rc::kPrimTriangleStrip, rectangle(-1, 0, 0xFFFF0000u).data(), 4, sizeof(TestVertex)));
    ASSERT_TRUE(right.Create(rc::kPrimTriangleList, rectangle(0, 1, 0xFF00FF00u).data(), 4, sizeof(TestVertex)));
    rc::IndexBuffer ib;
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(ib.Create(indices, 6, 2));
    auto drawBoth = [&](rc::VertexBuffer* first) {
        d->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(d->Draw(ctx.declaration(), first, 0, 4, nullptr, 0, 0), rc::kRenderOk);
        ASSERT_EQ(d->Draw(ctx.declaration(), &right, 0, 4, &ib, 0, 6), rc::kRenderOk);
    };
    drawBoth(left.get());
    GlTestExpectQuadrants(ctx, {kGlTestRed, kGlTestGreen, kGlTestRed, kGlTestGreen});

    // The left buffer's room goes to a new one with other vertices.
    left.reset();
    rc::VertexBuffer again;
    ASSERT_TRUE(again.Create(rc::kPrimTriangleStrip, rectangle(-1, 0, 0xFF0000FFu).data(), 4, sizeof(TestVertex)));
    drawBoth(&again);
    GlTestExpectQuadrants(ctx, {kGlTestBlue, kGlTestGreen, kGlTestBlue, kGlTestGreen});

    // A lock rewrites the right buffer's colours in place.
    void* data = nullptr;
    ASSERT_TRUE(d->LockVertexBuffer(&right, &data, 0, 0, rc::kLockNone));
    auto* vertices = static_cast<TestVertex*>(data);
    EXPECT_EQ(vertices[3].argb, 0xFF00FF00u); // read back from its place in the pool
    for (int i = 0; i < 4; ++i) vertices[i].argb = 0xFFFFFFFFu;
    d->UnlockVertexBuffer(&right);
    drawBoth(&again);
    GlTestExpectQuadrants(ctx, {kGlTestBlue, kGlTestWhite, kGlTestBlue, kGlTestWhite});

    // Two per-vertex streams from two buffers at different places in the
    // pool: stream 1 moves each corner of the left rectangle right by one.
    rc::VertexShader shifted;
    ASSERT_TRUE(shifted.Create(kOffsetVs, sizeof(kOffsetVs)));
    rc::VertexDeclaration* decl = d->GetVertexDeclaration(kOffsetElements, 4);
    const float moves[4][2] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
    rc::VertexBuffer offsets;
    ASSERT_TRUE(offsets.Create(rc::kPrimPointList, moves, 4, 8));
    rc::VertexBuffer* streams[2] = {&again, &offsets};
    d->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
    d->SetShaders(&shifted, ctx.colourShader());
    ASSERT_EQ(d->DrawStreams(decl, 2, nullptr, streams, 0, 4, nullptr, 0, 0), rc::kRenderOk);
    GlTestExpectQuadrants(ctx, {{0, 0, 0, 255}, kGlTestBlue, {0, 0, 0, 255}, kGlTestBlue});
}

TEST(GlDevice, BufferLocksKeepWhatTheCallerDoesNotWrite) {
    // Every kind of lock, on two static buffers that share a pool (locked at
    // once) and on a buffer the game rewrites (a GL buffer of its own, mapped
    // by its locks): the bytes the caller writes arrive, the others stay as
    // they were, and a read-only lock changes nothing.
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    std::vector<uint32_t> start(64);
    for (uint32_t i = 0; i < 64; ++i) start[i] = 1000 + i;
    rc::VertexBuffer a, b, rewritten;
    ASSERT_TRUE(a.Create(rc::kPrimPointList, start.data(), 16, 16));
    ASSERT_TRUE(b.Create(rc::kPrimPointList, start.data(), 16, 16));
    ASSERT_TRUE(d->CreateVertexBuffer(&rewritten, start.data(), 16, 16, false));
    rc::VertexBuffer* buffers[3] = {&a, &b, &rewritten};
    std::vector<uint32_t> expect[3] = {start, start, start};
    auto read = [&](rc::VertexBuffer* vb) {
        void* data = nullptr;
        std::vector<uint32_t> out(64);
        EXPECT_TRUE(d->LockVertexBuffer(vb, &data, 0, 0, rc::kLockReadOnly));
        if (data) std::memcpy(out.data(), data, 256);
        d->UnlockVertexBuffer(vb);
        return out;
    };
    const struct {
        uint32_t flag;
        uint32_t offset;
    } cases[] = {{rc::kLockNoOverwrite, 32}, {rc::kLockNone, 64}, {rc::kLockDiscard, 0}, {rc::kLockNoOverwrite, 240}};
    for (const auto& c : cases) {
        void* data[3] = {};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(d->LockVertexBuffer(buffers[i], &data[i], c.offset, 16, c.flag));
        void* again = nullptr;
        EXPECT_FALSE(d->LockVertexBuffer(&a, &again, 0, 16, c.flag)) << "a locked buffer cannot be locked again";
        const uint32_t word = c.offset / 4;
        for (int i = 0; i < 3; ++i) {
            auto* words = static_cast<uint32_t*>(data[i]);
            // A lock that may read gives the range as the buffer holds it.
            if (c.flag == rc::kLockNone) EXPECT_EQ(words[0], expect[i][word]);
            if (c.flag == rc::kLockDiscard) {
                for (uint32_t k = 0; k < 4; ++k) words[k] = expect[i][word + k] = 50 + 10 * i + k;
            } else {
                words[1] = expect[i][word + 1] = 7 + 10 * i + c.flag; // only the second word
            }
        }
        for (int i = 2; i >= 0; --i) d->UnlockVertexBuffer(buffers[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(read(buffers[i]), expect[i]) << "buffer " << i << " flag " << c.flag;
    }
    // A buffer the device gives back while locked leaves the others usable.
    void* data = nullptr;
    ASSERT_TRUE(d->LockVertexBuffer(&rewritten, &data, 0, 16, rc::kLockNoOverwrite));
    ASSERT_TRUE(d->LockVertexBuffer(&a, &data, 0, 16, rc::kLockNoOverwrite));
    d->ReleaseVertexBuffer(&rewritten);
    d->ReleaseVertexBuffer(&a);
    EXPECT_EQ(rewritten.GetNative(), nullptr);
    ASSERT_TRUE(d->LockVertexBuffer(&b, &data, 0, 16, rc::kLockNoOverwrite));
    static_cast<uint32_t*>(data)[0] = expect[1][0] = 77;
    d->UnlockVertexBuffer(&b);
    EXPECT_EQ(read(&b), expect[1]);
}

TEST(GlDevice, TexturedQuadFromDdsKeepsRowsTopDown) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    std::vector<uint8_t> dds = odytest::MakeDds(4, 4, nullptr, {GlTestQuadrantTexels()});
    rc::Texture texture;
    ASSERT_TRUE(texture.CreateFromMemory(dds.data(), static_cast<uint32_t>(dds.size()), 1, 0));
    EXPECT_EQ(texture.GetFormat(), rc::kFormatA8R8G8B8);
    EXPECT_EQ(texture.GetWidth(), 4u);
    GlTestDrawQuad(ctx, &texture);
    const Rgba expected[4] = {kGlTestRed, kGlTestGreen, kGlTestBlue, kGlTestWhite};
    GlTestExpectQuadrants(ctx, expected);
}

TEST(GlDevice, DxtTexturesDrawTheSameWithAndWithoutS3tc) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    std::vector<uint8_t> dds = odytest::MakeDds(8, 8, "DXT1", {GlTestDxt1Quadrants()});
    const Rgba expected[4] = {kGlTestRed, kGlTestGreen, kGlTestBlue, kGlTestWhite};
    for (bool s3tc : {false, true}) {
        SCOPED_TRACE(s3tc ? "S3TC" : "CPU decode");
        ctx.device()->SetCompressedTextureSupport(s3tc);
        if (s3tc && !ctx.device()->HasCompressedTextureSupport()) continue; // driver without the extension
        rc::Texture texture;
        ASSERT_TRUE(texture.CreateFromMemory(dds.data(), static_cast<uint32_t>(dds.size()), 1, 0));
        EXPECT_EQ(texture.GetFormat(), rc::kFormatDXT1);
        EXPECT_EQ(texture.GetMemorySize(), 32u);
        ctx.device()->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
        GlTestDrawQuad(ctx, &texture);
        GlTestExpectQuadrants(ctx, expected, 4);
    }
}

TEST(GlDevice, TexturedQuadFromPng) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    // Write a PNG with the quadrant picture, then load it from memory.
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> bgra = GlTestQuadrantTexels();
    for (size_t i = 0; i < bgra.size(); i += 4) rgba.insert(rgba.end(), {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]});
    odytest::TempDir dir;
    std::string path = (dir.path() / "quad.png").string();
    ASSERT_TRUE(rc::WritePictureFile(path.c_str(), rc::kImagePNG, 4, 4, rgba.data()));
    std::string png = odytest::ReadFileBytes(path);
    rc::Texture texture;
    ASSERT_TRUE(texture.CreateFromMemory(png.data(), static_cast<uint32_t>(png.size()), 0, 0));
    EXPECT_EQ(texture.GetMipCount(), 3u); // a full chain was asked for
    GlTestDrawQuad(ctx, &texture);
    const Rgba expected[4] = {kGlTestRed, kGlTestGreen, kGlTestBlue, kGlTestWhite};
    GlTestExpectQuadrants(ctx, expected);
}

TEST(GlDevice, RenderTargetReadBackAndUseAsTexture) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    rc::Texture target;
    ASSERT_TRUE(target.CreateRenderTarget(32, 32, rc::kFormatA8R8G8B8, 1, false));
    rc::Texture depth;
    ASSERT_TRUE(depth.CreateDepthSurface(32, 32, rc::kFormatD24S8));
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);

    d->PushRenderTargets(&target, nullptr, nullptr, nullptr, &depth);
    float viewport[4];
    d->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 32.0f); // a new target makes the viewport its size
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF00FF00u, 1.0f, 0);
    d->SetShaders(ctx.vertexShader(), ctx.colourShader());
    const TestVertex tri[3] = {
        {-1, 1, 0.5f, 0xFFFF0000u, 0, 0}, {1, 1, 0.5f, 0xFFFF0000u, 0, 0}, {-1, -1, 0.5f, 0xFFFF0000u, 0, 0}};
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleList, 1, tri, sizeof(TestVertex), 0);
    d->PopRenderTargets(false);
    d->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 64.0f);

    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ctx.device()->ReadTexture(&target, &pixels));
    auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * 32 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(PixelNear(at(2, 2), kGlTestRed)) << PixelText(at(2, 2));
    EXPECT_TRUE(PixelNear(at(29, 29), kGlTestGreen)) << PixelText(at(29, 29));
    // The back buffer was left alone, and the target samples the right way up.
    EXPECT_TRUE(PixelNear(ctx.Pixel(4, 4), {0, 0, 0, 255}));
    GlTestDrawQuad(ctx, &target);
    EXPECT_TRUE(PixelNear(ctx.Pixel(4, 4), kGlTestRed)) << PixelText(ctx.Pixel(4, 4));
    EXPECT_TRUE(PixelNear(ctx.Pixel(59, 59), kGlTestGreen)) << PixelText(ctx.Pixel(59, 59));
}

// A render target given back is kept for the next one of its size: that one
// must start as a new texture does (every byte zero), and the one given back
// must not go on being sampled by the unit it was bound on.
TEST(GlDevice, RenderTargetMadeAgainStartsClearAndTheOldOneIsNotSampled) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    for (int round = 0; round < 2; ++round) {
        rc::Texture target;
        ASSERT_TRUE(target.CreateRenderTarget(32, 32, rc::kFormatA8R8G8B8, 1, false));
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ctx.device()->ReadTexture(&target, &pixels));
        ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; }))
            << "round " << round << ": a new target holds something";
        d->PushRenderTargets(&target, nullptr, nullptr, nullptr, nullptr);
        d->Clear(rc::kClearTarget, 0xFF00FF00u, 1.0f, 0);
        d->PopRenderTargets(false);
        d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        GlTestDrawQuad(ctx, &target);
        EXPECT_TRUE(PixelNear(ctx.Pixel(4, 4), kGlTestGreen)) << PixelText(ctx.Pixel(4, 4));
        target.Release();
        // The unit the target was on samples no texture now: black, not green.
        d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF0000FFu, 1.0f, 0);
        GlTestDrawQuad(ctx, nullptr, 0xFFFFFFFFu);
        d->SetShaders(ctx.vertexShader(), ctx.texturedShader());
        const TestVertex tri[3] = {
            {-1, 1, 0.5f, 0xFFFFFFFFu, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFFu, 1, 0}, {-1, -1, 0.5f, 0xFFFFFFFFu, 0, 1}};
        ASSERT_EQ(d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleList, 1, tri, sizeof(TestVertex), 0),
                  rc::kRenderOk);
        EXPECT_TRUE(PixelNear(ctx.Pixel(4, 4), {0, 0, 0, 255})) << PixelText(ctx.Pixel(4, 4));
    }
}

TEST(GlDevice, ScreenshotAndBackBufferCopy) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    d->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
    d->SetScissorRect(0, 0, 32, 64); // left half only
    GlTestDrawQuad(ctx, nullptr, 0xFFFF0000u);
    d->SetScissorRect(0, 0, 0, 0);

    odytest::TempDir dir;
    std::string path = (dir.path() / "shot.png").string();
    ASSERT_EQ(d->SaveBackBuffer(path.c_str(), rc::kImagePNG), rc::kRenderOk);
    int w = 0, h = 0, n = 0;
    stbi_uc* shot = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_TRUE(PixelNear({shot[0], shot[1], shot[2], shot[3]}, kGlTestRed));
    const stbi_uc* right = shot + (10 * 64 + 60) * 4;
    EXPECT_TRUE(PixelNear({right[0], right[1], right[2], right[3]}, {0, 0, 0, 255}));
    stbi_image_free(shot);

    rc::Texture copy;
    ASSERT_TRUE(copy.Create(rc::kTexture2D, rc::kPoolManaged, 64, 64, 1, rc::kFormatX8R8G8B8, 1, 0));
    ASSERT_TRUE(d->CopyBackBufferToTexture(&copy));
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ctx.device()->ReadTexture(&copy, &pixels));
    EXPECT_TRUE(PixelNear({pixels[0], pixels[1], pixels[2], pixels[3]}, kGlTestRed));
    rc::Texture wrongSize;
    ASSERT_TRUE(wrongSize.Create(rc::kTexture2D, rc::kPoolManaged, 32, 32, 1, rc::kFormatX8R8G8B8, 1, 0));
    EXPECT_FALSE(d->CopyBackBufferToTexture(&wrongSize));
}

TEST(GlDevice, LockWritesInTheCallersLayoutAndUploadsOnUnlock) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::Texture texture;
    ASSERT_TRUE(texture.Create(rc::kTexture2D, rc::kPoolManaged, 4, 2, 1, rc::kFormatA8R8G8B8, 1, 0));
    rc::TextureLock lock;
    ASSERT_TRUE(texture.Lock(0, &lock, rc::kLockNone));
    EXPECT_EQ(lock.pitch, 16u);
    rc::TextureLock second;
    EXPECT_FALSE(texture.Lock(0, &second, rc::kLockNone)) << "a locked texture cannot be locked again";
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            uint32_t argb = 0xFF000000u | (x * 60u << 16) | (y * 200u);
            std::memcpy(texture.GetTexelAddress(lock, x, y), &argb, 4);
        }
    texture.Unlock();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ctx.device()->ReadTexture(&texture, &pixels));
    EXPECT_EQ(pixels[(1 * 4 + 3) * 4 + 0], 180); // red of (3, 1)
    EXPECT_EQ(pixels[(1 * 4 + 3) * 4 + 2], 200); // blue of (3, 1)

    // Reading back through a lock gives what was written.
    ASSERT_TRUE(texture.Lock(0, &lock, rc::kLockReadOnly));
    uint32_t texel;
    std::memcpy(&texel, texture.GetTexelAddress(lock, 2, 0), 4);
    EXPECT_EQ(texel, 0xFF780000u);
    texture.Unlock();

    // A DXT texture on the CPU path keeps its blocks for the lock.
    ctx.device()->SetCompressedTextureSupport(false);
    rc::Texture dxt;
    ASSERT_TRUE(dxt.Create(rc::kTexture2D, rc::kPoolManaged, 4, 4, 1, rc::kFormatDXT1, 1, 0));
    ASSERT_TRUE(dxt.Lock(0, &lock, rc::kLockDiscard));
    EXPECT_EQ(lock.pitch, 8u);
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0}; // solid blue
    std::memcpy(lock.data, block, 8);
    dxt.Unlock();
    ASSERT_TRUE(ctx.device()->ReadTexture(&dxt, &pixels));
    EXPECT_TRUE(PixelNear({pixels[0], pixels[1], pixels[2], pixels[3]}, kGlTestBlue));
    ASSERT_TRUE(dxt.Lock(0, &lock, rc::kLockReadOnly));
    EXPECT_EQ(std::memcmp(lock.data, block, 8), 0);
    dxt.Unlock();
}

TEST(GlDevice, ScreenQuadsLineTexelsUpWithPixels) {
    // The game places a screen quad half a pixel up and left so that, with
    // pixel centres on integer coordinates, texel centres meet pixel centres.
    // Drawn that way with linear filtering, alternating columns stay pure.
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    std::vector<uint8_t> bgra;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t v = (x % 2 == 0) ? 255 : 0;
            bgra.insert(bgra.end(), {v, v, v, 255});
        }
    auto dds = odytest::MakeDds(64, 64, nullptr, {bgra});
    rc::Texture texture;
    ASSERT_TRUE(texture.CreateFromMemory(dds.data(), static_cast<uint32_t>(dds.size()), 1, 0));
    rc::RenderDevice* d = ctx.device();
    auto clipX = [](float px) { return px / 64.0f * 2.0f - 1.0f; };
    auto clipY = [](float py) { return 1.0f - py / 64.0f * 2.0f; };
    const float l = clipX(-0.5f), r = clipX(63.5f), t = clipY(-0.5f), b = clipY(63.5f);
    const uint32_t c = 0xFFFFFFFFu;
    const TestVertex quad[4] = {{l, t, 0.5f, c, 0, 0}, {r, t, 0.5f, c, 1, 0}, {l, b, 0.5f, c, 0, 1}, {r, b, 0.5f, c, 1, 1}};
    rc::SamplerDesc linear{rc::kFilterLinear, rc::kFilterLinear, rc::kFilterNone, rc::kAddressClamp,
                           rc::kAddressClamp, rc::kAddressClamp, 0};
    d->SetTexture(1, 0, &texture, linear);
    d->SetShaders(ctx.vertexShader(), ctx.texturedShader());
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    d->SetRenderState(rc::kRsZEnable, 0);
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, quad, sizeof(TestVertex), 0);
    for (uint32_t x : {0u, 1u, 30u, 31u, 62u, 63u}) {
        Rgba expected = x % 2 == 0 ? kGlTestWhite : Rgba{0, 0, 0, 255};
        EXPECT_TRUE(PixelNear(ctx.Pixel(x, 20), expected, 6)) << "column " << x << ": " << PixelText(ctx.Pixel(x, 20));
    }
}

TEST(GlDevice, AlphaTestDiscardsFailingPixels) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    d->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
    d->SetRenderState(rc::kRsAlphaTestEnable, 1);
    d->SetRenderState(rc::kRsAlphaFunc, rc::kCmpGreater);
    d->SetRenderState(rc::kRsAlphaRef, 0x80);
    GlTestDrawQuad(ctx, nullptr, 0x40FF0000u); // alpha 0x40 fails
    EXPECT_TRUE(PixelNear(ctx.Pixel(10, 10), {0, 0, 0, 255})) << PixelText(ctx.Pixel(10, 10));
    GlTestDrawQuad(ctx, nullptr, 0xC0FF0000u); // alpha 0xC0 passes
    EXPECT_TRUE(PixelNear(ctx.Pixel(10, 10), {255, 0, 0, 0xC0})) << PixelText(ctx.Pixel(10, 10));
}

TEST(GlDevice, ShaderConstantsReachTheRegisterArrays) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    static const char ps[] = R"(// Tint: one colour from a named register.
#version 330 core
// @register Tint c5
uniform vec4 ps_c[8];
out vec4 o_Color;
void main() { o_Color = ps_c[5]; }
)";
    rc::PixelShader shader;
    ASSERT_TRUE(shader.Create(ps, sizeof(ps)));
    static const char broken[] = "#version 330 core\nvoid main() { not glsl }\n";
    rc::PixelShader bad;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bad.Create(broken, sizeof(broken)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not compiled"), std::string::npos);
    EXPECT_FALSE(bad.IsValid());
    rc::RenderDevice* d = ctx.device();
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    const float tint[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    uint32_t handle = 0;
    d->SetShaderVector(&shader, "Tint", tint, &handle);
    EXPECT_EQ(handle, 1u);
    d->SetShaders(ctx.vertexShader(), &shader);
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    const TestVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 0, 1, 0}, {-1, -1, 0.5f, 0, 0, 1},
                                {1, -1, 0.5f, 0, 1, 1}};
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, quad, sizeof(TestVertex), 0);
    EXPECT_TRUE(PixelNear(ctx.Pixel(20, 20), {0, 255, 255, 255})) << PixelText(ctx.Pixel(20, 20));
    // A register set by number reaches the same array.
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    d->SetConstantVector(1, 5, red);
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, quad, sizeof(TestVertex), 0);
    EXPECT_TRUE(PixelNear(ctx.Pixel(20, 20), kGlTestRed)) << PixelText(ctx.Pixel(20, 20));
}

// A register written again with the value a program already holds is not sent
// to that program again; each program holds its own registers, so a value
// changed while another program drew still reaches it, and one changed back
// is what it draws with.
TEST(GlDevice, ShaderConstantsSentAgainOnlyWhereTheProgramHoldsOtherValues) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    static const char first[] = "#version 330 core\n// first\nuniform vec4 ps_c[8];\nout vec4 o_Color;\n"
                                "void main() { o_Color = ps_c[5]; }\n";
    static const char second[] = "#version 330 core\n// second\nuniform vec4 ps_c[8];\nout vec4 o_Color;\n"
                                 "void main() { o_Color = ps_c[5]; }\n";
    rc::PixelShader a, b;
    ASSERT_TRUE(a.Create(first, sizeof(first)));
    ASSERT_TRUE(b.Create(second, sizeof(second)));
    rc::RenderDevice* d = ctx.device();
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    const TestVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 0, 1, 0}, {-1, -1, 0.5f, 0, 0, 1},
                                {1, -1, 0.5f, 0, 1, 1}};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    struct Step {
        const float* value;
        rc::PixelShader* shader;
        Rgba expected;
    };
    const Step steps[] = {{red, &a, kGlTestRed},     {green, &b, kGlTestGreen}, {red, &a, kGlTestRed},
                          {red, &b, kGlTestRed},     {green, &a, kGlTestGreen}, {green, &a, kGlTestGreen}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        d->SetConstantVector(1, 5, steps[i].value);
        d->SetShaders(ctx.vertexShader(), steps[i].shader);
        d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, quad, sizeof(TestVertex), 0);
        EXPECT_TRUE(PixelNear(ctx.Pixel(20, 20), steps[i].expected)) << "step " << i << ": " << PixelText(ctx.Pixel(20, 20));
    }
}

// A shader may hold a later run of registers in an array named after its
// first register; registers that no array of the program holds are not sent.
TEST(GlDevice, ShaderConstantsReachArraysStartingAtLaterRegisters) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    static const char ps[] = "#version 330 core\nuniform vec4 ps_c[2];\nuniform vec4 ps_c160[4];\n"
                             "out vec4 o_Color;\nvoid main() { o_Color = ps_c[1] + ps_c160[2]; }\n";
    rc::PixelShader shader;
    ASSERT_TRUE(shader.Create(ps, sizeof(ps)));
    rc::RenderDevice* d = ctx.device();
    d->SetShaders(ctx.vertexShader(), &shader);
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    const TestVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 0, 1, 0}, {-1, -1, 0.5f, 0, 0, 1},
                                {1, -1, 0.5f, 0, 1, 1}};
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1}, none[4] = {0, 0, 0, 0};
    struct Step {
        uint32_t reg;
        const float* value;
        Rgba expected;
    };
    const Step steps[] = {{1, red, kGlTestRed},           {162, green, {255, 255, 0, 255}},
                          {162, blue, {255, 0, 255, 255}}, {100, green, {255, 0, 255, 255}},
                          {1, none, kGlTestBlue},          {163, red, kGlTestBlue}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        d->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
        d->SetConstantVector(1, steps[i].reg, steps[i].value);
        d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, quad, sizeof(TestVertex), 0);
        EXPECT_TRUE(PixelNear(ctx.Pixel(20, 20), steps[i].expected)) << "step " << i << ": " << PixelText(ctx.Pixel(20, 20));
    }
}

// Two triangles as a list covering the rectangle [x0, x1] x [y0, y1] of clip space.
void GlTestRectangle(TestVertex (&out)[6], float x0, float y0, float x1, float y1, uint32_t argb) {
    const TestVertex a{x0, y1, 0.5f, argb, 0, 0}, b{x1, y1, 0.5f, argb, 1, 0}, c{x0, y0, 0.5f, argb, 0, 1},
        e{x1, y0, 0.5f, argb, 1, 1};
    const TestVertex list[6] = {a, b, c, c, b, e};
    std::copy(std::begin(list), std::end(list), out);
}

TEST(GlDevice, MemoryDrawsJoinUntilSomethingChanges) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::GlRenderDevice* d = ctx.device();
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    d->SetShaders(ctx.vertexShader(), ctx.colourShader());
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    d->SetRenderState(rc::kRsZEnable, 0);
    TestVertex whole[6], left[6], right[6], top[6];
    GlTestRectangle(whole, -1, -1, 1, 1, 0xFFFF0000u);
    GlTestRectangle(left, -1, -1, 0, 1, 0xFF00FF00u);
    GlTestRectangle(right, 0, -1, 1, 1, 0xFF0000FFu);
    GlTestRectangle(top, -1, 0, 1, 1, 0xFFFFFFFFu);
    auto draw = [&](const TestVertex(&v)[6]) {
        ASSERT_EQ(d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleList, 2, v, sizeof(TestVertex), 0),
                  rc::kRenderOk);
    };

    // With nothing changed between them, three draws go out as one, in order:
    // the later ones cover the first where they overlap.
    uint64_t issued = d->IssuedDrawCount();
    draw(whole);
    d->SetViewport(0, 0, static_cast<float>(ctx.width()), static_cast<float>(ctx.height())); // the same viewport
    draw(left);
    draw(top);
    GlTestExpectQuadrants(ctx, {kGlTestWhite, kGlTestWhite, kGlTestGreen, kGlTestRed});
    EXPECT_EQ(d->IssuedDrawCount(), issued + 1);

    // Strips join too, and keep their winding under culling whatever the
    // vertex count before them: one triangle (three vertices) on the top left,
    // then squares on the bottom right and the top right.
    d->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
    d->SetRenderState(rc::kRsCullMode, rc::kCullCounterClockwise);
    const uint32_t r = 0xFFFF0000u, g = 0xFF00FF00u, b = 0xFF0000FFu;
    const TestVertex corner[3] = {{-1, 1, 0.5f, r, 0, 0}, {0.9f, 1, 0.5f, r, 0, 0}, {-1, -0.9f, 0.5f, r, 0, 0}};
    const TestVertex bottomRight[4] = {{0, 0, 0.5f, g, 0, 0}, {1, 0, 0.5f, g, 0, 0}, {0, -1, 0.5f, g, 0, 0},
                                       {1, -1, 0.5f, g, 0, 0}};
    const TestVertex topRight[4] = {{0, 1, 0.5f, b, 0, 0}, {1, 1, 0.5f, b, 0, 0}, {0, 0, 0.5f, b, 0, 0},
                                    {1, 0, 0.5f, b, 0, 0}};
    issued = d->IssuedDrawCount();
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 1, corner, sizeof(TestVertex), 0);
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, bottomRight, sizeof(TestVertex), 0);
    d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleStrip, 2, topRight, sizeof(TestVertex), 0);
    GlTestExpectQuadrants(ctx, {kGlTestRed, kGlTestBlue, {0, 0, 0, 255}, kGlTestGreen});
    EXPECT_EQ(d->IssuedDrawCount(), issued + 1);
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);

    // A constant, a state or a texture's contents changed between two draws:
    // each draw is drawn as things stood when it was made.
    static const char tintPs[] = R"(// Tint
#version 330 core
uniform vec4 ps_c[8];
uniform sampler2D ps_s0;
out vec4 o_Color;
void main() { o_Color = ps_c[5] * texture(ps_s0, vec2(0.5)); }
)";
    rc::PixelShader tint;
    ASSERT_TRUE(tint.Create(tintPs, sizeof(tintPs)));
    rc::Texture texel;
    ASSERT_TRUE(texel.Create(rc::kTexture2D, rc::kPoolManaged, 1, 1, 1, rc::kFormatA8R8G8B8, 1, 0));
    auto fillTexel = [&](uint32_t argb) {
        rc::TextureLock lock;
        ASSERT_TRUE(texel.Lock(0, &lock, rc::kLockNone));
        std::memcpy(lock.data, &argb, 4);
        texel.Unlock();
    };
    fillTexel(0xFFFFFFFFu);
    const rc::SamplerDesc point{rc::kFilterPoint, rc::kFilterPoint, rc::kFilterNone, rc::kAddressClamp,
                                rc::kAddressClamp, rc::kAddressClamp, 0};
    d->SetTexture(1, 0, &texel, point);
    d->SetShaders(ctx.vertexShader(), &tint);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1}, white[4] = {1, 1, 1, 1};
    struct Change {
        const char* what;
        std::function<void()> between;
        Rgba first, second;
    } changes[] = {
        {"constant", [&] { d->SetConstantVector(1, 5, blue); }, kGlTestRed, kGlTestBlue},
        {"state", [&] { d->SetRenderState(rc::kRsColorWriteEnable, 0xA); }, kGlTestRed, {0, 0, 0, 255}},
        {"texture", [&] { fillTexel(0xFF00FF00u); }, kGlTestRed, {0, 0, 0, 255}},
    };
    for (const Change& c : changes) {
        d->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
        d->SetRenderState(rc::kRsColorWriteEnable, 0xF);
        fillTexel(0xFFFFFFFFu);
        d->SetConstantVector(1, 5, red);
        issued = d->IssuedDrawCount();
        draw(left);
        c.between();
        draw(right);
        const Rgba expected[4] = {c.first, c.second, c.first, c.second};
        SCOPED_TRACE(c.what);
        GlTestExpectQuadrants(ctx, expected);
        EXPECT_EQ(d->IssuedDrawCount(), issued + 2);
    }

    // Present sends what waits before the picture goes out.
    d->SetRenderState(rc::kRsColorWriteEnable, 0xF);
    d->SetConstantVector(1, 5, white);
    fillTexel(0xFFFFFFFFu);
    issued = d->IssuedDrawCount();
    draw(whole);
    EXPECT_EQ(d->IssuedDrawCount(), issued);
    EXPECT_EQ(d->Present(), rc::kRenderOk);
    EXPECT_EQ(d->IssuedDrawCount(), issued + 1);
}

TEST(GlDevice, MemoryDrawsStreamThroughMoreThanOneBuffer) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::GlRenderDevice* d = ctx.device();
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    d->SetShaders(ctx.vertexShader(), ctx.colourShader());
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    d->SetRenderState(rc::kRsZEnable, 0);
    // Large draws (mostly triangles of no area, then one quadrant's square)
    // pass through the stream buffers many times over; one is larger than a
    // whole buffer. Each quadrant must show the last square drawn on it, read
    // from the vertices given, not from a buffer written since.
    const float corners[4][2] = {{-1, 0}, {0, 0}, {-1, -1}, {0, -1}}; // top left, top right, bottom left, bottom right
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    std::vector<TestVertex> vertices;
    for (int i = 0; i < 14; ++i) {
        const size_t count = (i == 9 ? 80000u : 20000u) * 3;
        const uint32_t argb = colours[i % 3];
        vertices.assign(count, TestVertex{0.5f, 0.5f, 0.5f, argb, 0, 0});
        TestVertex square[6];
        GlTestRectangle(square, corners[i % 4][0], corners[i % 4][1], corners[i % 4][0] + 1, corners[i % 4][1] + 1,
                        argb);
        std::copy(std::begin(square), std::end(square), vertices.end() - 6);
        ASSERT_EQ(d->DrawFromMemory(ctx.declaration(), rc::kPrimTriangleList, static_cast<uint32_t>(count / 3),
                                    vertices.data(), sizeof(TestVertex), 0),
                  rc::kRenderOk);
        if (i == 6) {
            EXPECT_EQ(d->Present(), rc::kRenderOk);
        }
    }
    // Draws 10..13 were last on quadrants 2, 3, 0, 1: colours 1, 2, 0, 1.
    GlTestExpectQuadrants(ctx, {kGlTestRed, kGlTestGreen, kGlTestGreen, kGlTestBlue});
    EXPECT_EQ(d->Present(), rc::kRenderOk);
}

TEST(GlDevice, PresentShowsTheBackBufferInTheWindowAndKeepsTheStates) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::RenderDevice* d = ctx.device();
    // A picture no two rows or columns of which are alike.
    const uint32_t w = ctx.width(), h = ctx.height();
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<uint8_t>(i * 7 + i / (w * 4) * 13);
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
    rc::Texture picture;
    ASSERT_TRUE(picture.Create(rc::kTexture2D, rc::kPoolManaged, static_cast<int32_t>(w), static_cast<int32_t>(h), 1,
                               rc::kFormatA8R8G8B8, 1, 0));
    rc::TextureLock lock;
    ASSERT_TRUE(picture.Lock(0, &lock, rc::kLockDiscard));
    for (uint32_t y = 0; y < h; ++y) std::memcpy(lock.data + y * lock.pitch, &bgra[y * w * 4], w * 4);
    picture.Unlock();
    // The game leaves blending, culling, a depth test, a narrow viewport and a
    // colour mask on; the window must get the whole picture all the same.
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    GlTestDrawQuad(ctx, &picture);
    d->SetRenderState(rc::kRsAlphaBlendEnable, 1);
    d->SetRenderState(rc::kRsSrcBlend, rc::kBlendZero);
    d->SetRenderState(rc::kRsDestBlend, rc::kBlendOne);
    d->SetRenderState(rc::kRsCullMode, rc::kCullClockwise);
    d->SetRenderState(rc::kRsZEnable, 1);
    d->SetRenderState(rc::kRsColorWriteEnable, 1);
    d->SetViewport(0.0f, 0.0f, w / 2.0f, h / 2.0f);
    std::vector<uint8_t> back;
    uint32_t bw = 0, bh = 0;
    ASSERT_TRUE(ctx.device()->ReadBackBuffer(&back, &bw, &bh));
    ASSERT_EQ(d->Present(), rc::kRenderOk);
    // The offscreen window keeps its picture after the swap: row 0 at the bottom.
    std::vector<uint8_t> window(back.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(bw), static_cast<GLsizei>(bh), GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_t differing = 0;
    for (uint32_t y = 0; y < bh; ++y)
        differing += std::memcmp(&window[(bh - 1 - y) * bw * 4], &back[y * bw * 4], bw * 4) != 0;
    EXPECT_EQ(differing, 0u) << "rows of the window that are not the back buffer's";
    // The states are the game's again: a quad in the top-left quarter only,
    // adding nothing (blend zero, one) to what is there.
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF336699u, 1.0f, 0);
    GlTestDrawQuad(ctx, nullptr, 0xFFFF0000u);
    GlTestExpectQuadrants(ctx, {kGlTestGrey, kGlTestGrey, kGlTestGrey, kGlTestGrey});
    d->SetRenderState(rc::kRsAlphaBlendEnable, 0);
    d->SetRenderState(rc::kRsColorWriteEnable, 15);
    GlTestDrawQuad(ctx, nullptr, 0xFFFF0000u);
    GlTestExpectQuadrants(ctx, {kGlTestRed, kGlTestGrey, kGlTestGrey, kGlTestGrey});
}

TEST(GlDevice, TextureCreatedOnAWorkerThreadRunsOnTheMainThread) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::Texture texture;
    std::atomic<bool> done{false};
    bool created = false;
    std::thread worker([&] {
        created = texture.Create(rc::kTexture2D, rc::kPoolManaged, 8, 8, 1, rc::kFormatA8R8G8B8, 0, 0);
        done.store(true, std::memory_order_release);
    });
    // The main thread's wait loop drains the queue each turn.
    while (!done.load(std::memory_order_acquire)) {
        rc::DrainMainThreadQueue();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(created);
    EXPECT_TRUE(texture.IsValid());
    EXPECT_EQ(texture.GetMipCount(), 4u);
}

TEST(GlDevice, ScreenshotRequestedForTheNextPresent) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    odytest::TempDir dir;
    std::string path = (dir.path() / "frame.png").string();
    ctx.device()->Clear(rc::kClearTarget, 0xFF0000FFu, 1.0f, 0);
    ASSERT_TRUE(rc::RequestScreenshot(path));
    ASSERT_EQ(ctx.device()->Present(), rc::kRenderOk);
    ctx.device()->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0); // the next frame starts
    int w = 0, h = 0, n = 0;
    stbi_uc* shot = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(PixelNear({shot[0], shot[1], shot[2], shot[3]}, kGlTestBlue));
    stbi_image_free(shot);
}

TEST(GlDevice, TextureKindsAndRefusals) {
    GlTestContext ctx;
    GLTEST_REQUIRE_CONTEXT(ctx);
    rc::Texture volume, cube, tooBig, depth;
    ASSERT_TRUE(volume.Create(rc::kTextureVolume, rc::kPoolManaged, 8, 8, 4, rc::kFormatA8R8G8B8, 0, 0));
    EXPECT_EQ(volume.GetDepth(), 4u);
    EXPECT_EQ(volume.GetMipCount(), 4u);
    EXPECT_EQ(volume.GetMemorySize(), (8 * 8 * 4 + 4 * 4 * 2 + 2 * 2 * 1 + 1) * 4u);
    ASSERT_TRUE(cube.Create(rc::kTextureCube, rc::kPoolManaged, 16, 0, 1, rc::kFormatX8R8G8B8, 1, 0));
    EXPECT_TRUE(cube.IsCube());
    EXPECT_EQ(cube.GetMemorySize(), 16u * 16 * 4 * 6);
    EXPECT_FALSE(tooBig.Create(rc::kTexture2D, rc::kPoolManaged, 1 << 20, 4, 1, rc::kFormatA8R8G8B8, 1, 0));
    EXPECT_FALSE(tooBig.IsValid());
    EXPECT_FALSE(depth.CreateRenderTarget(16, 16, rc::kFormatD24S8, 1, false)) << "a depth format is no colour target";
    // Rendering into a cube face.
    rc::RenderDevice* d = ctx.device();
    rc::Texture cubeTarget;
    ASSERT_TRUE(cubeTarget.CreateRenderTarget(16, 16, rc::kFormatA8R8G8B8, 1, true));
    rc::Texture holder;
    d->GetRenderTarget(0, &holder);
    d->SetRenderTargetCubeFace(0, &cubeTarget, 3);
    EXPECT_EQ(d->Clear(rc::kClearTarget, 0xFFFF0000u, 1.0f, 0), rc::kRenderOk);
    d->RestoreRenderTarget(0, &holder);
    EXPECT_EQ(holder.GetNative(), nullptr);
    float viewport[4];
    d->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 64.0f);
}

TEST(GlDevice, StartRenderCoreReportsAFailedCreation) {
    rc::DeviceCreateParams params;
    rc::RenderCoreStartResult result = rc::StartRenderCore(params, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(rc::GetRenderDevice(), nullptr);

    // A window made without SDL_WINDOW_OPENGL gets no context either.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr);
    params.width = params.height = 32;
    result = rc::StartRenderCore(params, plain);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("context"), std::string::npos) << result.error;
    EXPECT_EQ(rc::GetRenderDevice(), nullptr);
    rc::ShutdownRenderCore();
    SDL_DestroyWindow(plain);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
