// Device-side behaviour checked on the null device: caches, draws, shader
// overrides, constants, resources and the lost-device recovery.
#include <gtest/gtest.h>

#include "graphics/rendercore/DeviceLost.h"
#include "graphics/rendercore/NullRenderDevice.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace rc = Runix::RenderCore;

// A null device made current and initialised for the test's lifetime.
class NullDeviceTest : public ::testing::Test {
protected:
    // The order matters: resources such as Texture take no device argument and find the one made
    // current here, so that comes before any are created. Clearing the call log after Init keeps
    // the device's own start-up calls out of the counts. The lost flag lives outside the device,
    // so each test has to start by lowering it.
    void SetUp() override {
        device = std::make_unique<rc::NullRenderDevice>(640, 480);
        rc::SetRenderDevice(device.get());
        device->Init();
        device->ClearCalls();
        rc::SetDeviceLostFlag(false);
    }
    // The reset client goes first because a test may have registered an object on its own stack,
    // which is gone by now. Resources are released while the device is still current, and only
    // then is the global pointer dropped. The device object itself lives until the fixture is
    // destroyed.
    void TearDown() override {
        rc::SetDeviceResetClient(nullptr);
        rc::SetDeviceLostFlag(false);
        device->ReleaseResources();
        rc::SetRenderDevice(nullptr);
    }
    // Counts logged calls since the last ClearCalls by how their text begins. End the prefix with
    // a space when the number before it must match whole, as in "RenderState 3 ".
    size_t Count(const std::string& prefix) const { return device->CountCalls(prefix); }
    std::vector<std::string> Calls() const { return device->Calls(); }

    std::unique_ptr<rc::NullRenderDevice> device;
};

TEST_F(NullDeviceTest, RenderStateCacheSkipsRepeatsUntilReset) {
    device->SetRenderState(rc::kRsZEnable, 0);
    device->SetRenderState(rc::kRsZEnable, 0);
    // Two identical sets, one driver call: the second is answered by the cache.
    EXPECT_EQ(Count("RenderState 3 "), 1u);
    // The default set at Init is cached too.
    device->SetRenderState(rc::kRsZFunc, rc::kCmpLessEqual);
    EXPECT_EQ(Count("RenderState 4 "), 0u);
    // After a state-cache reset the next set of any state reaches the driver.
    rc::DisplaySettings settings;
    // The settings are read and handed back unchanged, so the display stays as it was and the
    // forgotten state cache is the effect under test.
    device->GetDisplaySettings(&settings);
    ASSERT_TRUE(device->SetDisplaySettings(settings));
    // The reset may log render states of its own; they are dropped so that the count below sees
    // just the one explicit set. The value is the same one that was skipped above.
    device->ClearCalls();
    device->SetRenderState(rc::kRsZFunc, rc::kCmpLessEqual);
    EXPECT_EQ(Count("RenderState 4 "), 1u);
}

TEST_F(NullDeviceTest, RenderStateValuesConvertBothWays) {
    uint32_t value = 0;
    // Point size is passed as the integer 3 but kept as the bits of the float 3.0f. The raw getter
    // returns that word unconverted, and memcpy reads it as a float without breaking the aliasing
    // rules.
    device->SetRenderState(rc::kRsPointSize, 3);
    device->GetRenderStateRaw(rc::kRsPointSize, &value);
    float size;
    std::memcpy(&size, &value, sizeof(size));
    EXPECT_EQ(size, 3.0f);

    // Set and read back through the converting getter, the mask must come out in engine form,
    // whatever the native form is.
    device->SetRenderState(rc::kRsColorWriteEnable, 0x5);
    device->GetRenderState(rc::kRsColorWriteEnable, &value);
    EXPECT_EQ(value, 0x5u);

    device->SetRenderState(rc::kRsZWriteEnable, 7); // any nonzero is 1
    device->GetRenderStateRaw(rc::kRsZWriteEnable, &value);
    EXPECT_EQ(value, 1u);

    // The blend factor goes through the enum mapping twice, engine to native on the set and back
    // on the get, so a one-way entry would show here.
    device->SetRenderState(rc::kRsDestBlend, rc::kBlendInvDestColor);
    device->GetRenderState(rc::kRsDestBlend, &value);
    EXPECT_EQ(value, rc::kBlendInvDestColor);

    device->SetRenderState(99, 1); // above 22 sets nothing
    device->GetRenderState(99, &value);
    EXPECT_EQ(value, 0u);
}

// Each expected string gives the primitive type, the primitive count and the start. A strip of 10
// vertices gives 10 - 2 = 8 triangles, a line strip of 5 gives 4 lines and 3 points stay 3. The
// indexed case counts from its 7 indices, not its 12 vertices: 7 / 3 = 2 triangles, with the spare
// index ignored.
TEST_F(NullDeviceTest, DrawCountsPrimitivesFromTheBufferType) {
    struct Case {
        uint32_t type, vertexCount, count;
        bool indexed;
        std::string expected;
    };
    const Case cases[] = {
        {rc::kPrimTriangleStrip, 10, 0, false, "Draw 4 8 start 2"},
        {rc::kPrimTriangleList, 12, 7, true, "DrawIndexed 3 2 base 2 start 5"},
        {rc::kPrimLineStrip, 5, 0, false, "Draw 2 4 start 2"},
        {rc::kPrimPointList, 3, 0, false, "Draw 0 3 start 2"},
    };
    rc::IndexBuffer ib;
    const uint16_t indices[16] = {};
    ASSERT_TRUE(ib.Create(indices, 16, 2));
    // Room for 16 vertices of 12 bytes. The largest case starts at vertex 2 and takes 12, which
    // ends at 14 and stays inside.
    std::vector<uint8_t> vertices(16 * 12);
    for (const Case& c : cases) {
        // The primitive type belongs to the buffer and is no argument of Draw, so each case needs
        // a buffer of its own.
        rc::VertexBuffer vb;
        ASSERT_TRUE(vb.Create(c.type, vertices.data(), 12, 16));
        device->ClearCalls();
        EXPECT_EQ(device->Draw(nullptr, &vb, 2, c.vertexCount, c.indexed ? &ib : nullptr, 5, c.count), rc::kRenderOk);
        std::vector<std::string> calls = Calls();
        ASSERT_FALSE(calls.empty());
        // Binding calls may be logged ahead of the draw, so only the last entry is compared.
        EXPECT_EQ(calls.back(), c.expected);
    }
}

TEST_F(NullDeviceTest, StreamAndDeclarationBindingsAreCached) {
    std::vector<uint8_t> vertices(64);
    rc::VertexBuffer vb;
    ASSERT_TRUE(vb.Create(rc::kPrimTriangleList, vertices.data(), 4, 16));
    // Position takes 12 bytes at offset 0 and the colour 4 bytes at offset 12, which makes the
    // stride of 16 expected below. The end marker counts as an element, hence the 3 passed with
    // the array.
    const rc::VertexElement elements[] = {{0, 0, rc::kDeclFloat3, 0, rc::kUsagePosition, 0},
                                          {0, 12, rc::kDeclColor, 0, rc::kUsageColor, 0},
                                          rc::kDeclEnd};
    rc::VertexDeclaration* decl = device->GetVertexDeclaration(elements, 3);
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(decl->GetStride(0), 16u);
    EXPECT_EQ(decl->GetStreamCount(), 1u);
    // A second lookup with the same elements must return the same object. The cache stays at one
    // entry and the driver creates one declaration.
    EXPECT_EQ(device->GetVertexDeclaration(elements, 3), decl);
    EXPECT_EQ(device->GetDeclarationCache()->Size(), 1u);
    EXPECT_EQ(Count("CreateVertexDeclaration"), 1u);

    device->ClearCalls();
    // Two equal draws: the stream and the declaration are bound by the first and found already
    // bound by the second.
    device->Draw(decl, &vb, 0, 3, nullptr, 0, 0);
    device->Draw(decl, &vb, 0, 3, nullptr, 0, 0);
    EXPECT_EQ(Count("BindStream 0"), 1u);
    EXPECT_EQ(Count("BindDecl"), 1u);
    // Drawing from memory leaves stream 0 unbound, so the next draw binds again.
    device->DrawFromMemory(decl, rc::kPrimTriangleList, 1, vertices.data(), 16, 0);
    device->Draw(decl, &vb, 0, 3, nullptr, 0, 0);
    // The log was not cleared in between, so the two are the bind of the very first draw and the
    // one forced by the draw from memory. The numbers are stream, offset and stride.
    EXPECT_EQ(Count("BindStream 0 0 16"), 2u);
}

TEST_F(NullDeviceTest, StreamsAndInstancesBindAsTheEngineSays) {
    // One block of bytes feeds every buffer; the largest use is 5 instances of 32 bytes, 160 of
    // the 256.
    std::vector<uint8_t> bytes(256);
    rc::VertexBuffer mesh, colours, instances;
    ASSERT_TRUE(mesh.Create(rc::kPrimTriangleList, bytes.data(), 6, 16));
    ASSERT_TRUE(colours.Create(rc::kPrimPointList, bytes.data(), 6, 4));
    ASSERT_TRUE(instances.Create(rc::kPrimPointList, bytes.data(), 5, 32));
    rc::IndexBuffer ib;
    ASSERT_TRUE(ib.Create(bytes.data(), 6, 2));
    device->ClearCalls();
    // The second stream starts 8 bytes in and has a stride of 4, which gives "BindStream 1 8 4".
    // The two buffers differ in primitive type, and the draw takes that of stream 0: 6 vertices as
    // a triangle list are 2 triangles.
    rc::VertexBuffer* streams[2] = {&mesh, &colours};
    const uint32_t offsets[2] = {0, 8};
    device->DrawStreams(nullptr, 2, offsets, streams, 0, 6, nullptr, 0, 0);
    EXPECT_EQ(Count("BindStream 1 8 4"), 1u);
    EXPECT_EQ(Calls().back(), "Draw 3 2 start 0");

    device->ClearCalls();
    // The zeros after the instance buffer name neither a stride nor a count. Both come from the
    // buffer, created with 5 elements of 32 bytes, and the instances go to stream 1.
    device->DrawStreamsInstanced(nullptr, &mesh, 3, 6, &ib, 0, 6, &instances, 0, 0, 0);
    EXPECT_EQ(Count("BindStream 1 0 32"), 1u) << "instance stride from the buffer";
    EXPECT_EQ(Calls().back(), "DrawIndexed 3 2 base 0 start 0 instances 5");

    // The geometry carries all that DrawGeometry needs. 3 indices from index 3 make one triangle,
    // and the logged call has no instance count although the draw before it was instanced.
    rc::Geometry geometry;
    geometry.streams[0].buffer = &mesh;
    geometry.vertexCount = 6;
    geometry.indexBuffer = &ib;
    geometry.indexCount = 3;
    geometry.startIndex = 3;
    device->DrawGeometry(nullptr, &geometry);
    EXPECT_EQ(Calls().back(), "DrawIndexed 3 1 base 0 start 3");
}

TEST_F(NullDeviceTest, PushedTargetsAreRestoredByPop) {
    rc::Texture target, depth;
    ASSERT_TRUE(target.CreateRenderTarget(64, 64, rc::kFormatA8R8G8B8, 1, false));
    ASSERT_TRUE(depth.CreateDepthSurface(64, 64, rc::kFormatD24S8));
    // The bindings are noted before the push, since the pop has to bring back these very surfaces
    // and not merely some default.
    void* backBuffer = device->CurrentTarget(0);
    void* backDepth = device->CurrentDepth();
    device->PushRenderTargets(&target, nullptr, nullptr, nullptr, &depth);
    EXPECT_EQ(device->CurrentTarget(0), target.GetNative());
    EXPECT_EQ(device->CurrentDepth(), depth.GetNative());
    device->PopRenderTargets(true);
    EXPECT_EQ(device->CurrentTarget(0), backBuffer);
    EXPECT_EQ(device->CurrentDepth(), backDepth);
    // Slot 1 was pushed as null and must be empty after the pop as well, with nothing left over
    // from the push.
    EXPECT_EQ(device->CurrentTarget(1), nullptr);
}

// Targets keep no store until something locks them; a lock then sees a blank
// surface of the target's shape, and what it writes stays.
TEST_F(NullDeviceTest, TargetsLockAsBlankSurfacesOfTheirShape) {
    rc::Texture target, cube, depth;
    ASSERT_TRUE(target.CreateRenderTarget(64, 32, rc::kFormatA8R8G8B8, 1, false));
    ASSERT_TRUE(cube.CreateRenderTarget(16, 16, rc::kFormatA8R8G8B8, 1, true));
    ASSERT_TRUE(depth.CreateDepthSurface(64, 32, rc::kFormatD24S8));
    // All three formats have 4 bytes per pixel, so the pitch is 64 * 4 = 256, or 16 * 4 = 64 for
    // the cube. The cube's size counts six faces: 64 * 16 * 6 = 6144 bytes, reached through a
    // single lock.
    struct Case { rc::Texture* texture; uint32_t pitch; size_t bytes; } cases[] = {
        {&target, 256, 256 * 32}, {&cube, 64, 64 * 16 * 6}, {&depth, 256, 256 * 32}};
    for (const Case& c : cases) {
        rc::TextureLock lock;
        ASSERT_TRUE(c.texture->Lock(0, &lock, rc::kLockNone));
        ASSERT_NE(lock.data, nullptr);
        EXPECT_EQ(lock.pitch, c.pitch);
        const auto* bytes = static_cast<uint8_t*>(lock.data);
        EXPECT_TRUE(std::all_of(bytes, bytes + c.bytes, [](uint8_t b) { return b == 0; }));
        // The last byte is the telling one: for the cube it lies in the sixth face, so both the
        // blank check and this write cover the whole store. It has to survive the unlock and show
        // up in the read-only lock.
        static_cast<uint8_t*>(lock.data)[c.bytes - 1] = 0x5A;
        c.texture->Unlock();
        ASSERT_TRUE(c.texture->Lock(0, &lock, rc::kLockReadOnly));
        EXPECT_EQ(static_cast<uint8_t*>(lock.data)[c.bytes - 1], 0x5A);
        c.texture->Unlock();
    }
}

TEST_F(NullDeviceTest, SamplerWordsAndTexturesAreCachedPerSampler) {
    rc::Texture texture;
    ASSERT_TRUE(texture.Create(rc::kTexture2D, rc::kPoolManaged, 4, 4, 1, rc::kFormatA8R8G8B8, 1, 0));
    rc::SamplerDesc desc{rc::kFilterLinear, rc::kFilterLinear, rc::kFilterPoint, rc::kAddressClamp,
                         rc::kAddressClamp, rc::kAddressWrap, 0};
    device->ClearCalls();
    // The first call sends the texture and seven sampler words; the identical second call sends
    // nothing, so the counts stay at 1 and 7.
    device->SetTexture(1, 3, &texture, desc);
    device->SetTexture(1, 3, &texture, desc);
    EXPECT_EQ(Count("BindTexture 3"), 1u);
    EXPECT_EQ(Count("Sampler 3 "), 7u);
    // One changed field sends one word: the total goes from 7 to 8 and the texture is not bound
    // again.
    desc.addressU = rc::kAddressMirror;
    device->SetTexture(1, 3, &texture, desc);
    EXPECT_EQ(Count("Sampler 3 3 1"), 1u);
    EXPECT_EQ(Count("Sampler 3 "), 8u);
    // Stage 0 is a vertex sampler: number 257 + sampler.
    device->SetTexture(0, 1, &texture, desc);
    // Sampler 1 of stage 0 is number 257 + 1 = 258, which keeps it apart from the pixel samplers
    // in the same numbering.
    EXPECT_EQ(Count("BindTexture 258"), 1u);
    // A null texture is a change like any other: it reaches the driver as an unbind of that
    // sampler.
    device->SetTexture(1, 3, nullptr, desc);
    EXPECT_EQ(Count("BindTexture 3 none"), 1u);
}

TEST_F(NullDeviceTest, ViewportAndScissorFollowTheEngineRules) {
    // Fractions are cut off, not rounded: 10.9 becomes 10 and 100.7 becomes 100. The getter
    // returns the cut values, not those passed in.
    device->SetViewport(10.9f, 2.2f, 100.7f, 50.0f);
    float v[4];
    device->GetViewport(v);
    EXPECT_EQ(v[0], 10.0f);
    EXPECT_EQ(v[2], 100.0f);
    EXPECT_EQ(Calls().back(), "Viewport 10 2 100 50");

    // The call takes a position and a size, while the log shows the edges: 5 + 0 = 5 and 6 + 20 =
    // 26. A width of zero turns the scissor off; with a width of 10 the right edge is 15 and it is
    // on.
    device->SetScissorRect(5, 6, 0, 20);
    EXPECT_EQ(Calls().back(), "Scissor off 5 6 5 26");
    device->SetScissorRect(5, 6, 10, 20);
    EXPECT_EQ(Calls().back(), "Scissor on 5 6 15 26");
}

TEST_F(NullDeviceTest, ClearWithoutFlagsDoesNothing) {
    EXPECT_EQ(device->Clear(0, 0xFFFFFFFF, 1.0f, 0), rc::kRenderOk);
    EXPECT_EQ(Count("Clear"), 0u);
    // With flags given the clear goes through, and the two combined are logged as 5.
    device->Clear(rc::kClearTarget | rc::kClearStencil, 0, 1.0f, 0);
    EXPECT_EQ(Count("Clear 5"), 1u);
}

TEST_F(NullDeviceTest, ConstantRegistersTakeOnlyTheCallersFloats) {
    const float five[5] = {1, 2, 3, 4, 5};
    // This is a reference to the live registers, so the checks after each set read the new
    // contents without asking again.
    const rc::ConstantRegisters& ps = device->Registers(1);
    float before = ps.floats[11][1];
    // Five floats from register 10 fill that register and the first float of register 11. The
    // high-water mark is one past the last register touched: 10 + 2 = 12.
    device->SetConstantFloats(1, 10, five, 5);
    EXPECT_EQ(ps.floatHighWater, 12u); // two registers
    EXPECT_EQ(ps.floats[11][0], 5.0f);
    EXPECT_EQ(ps.floats[11][1], before); // not read past the fifth float
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    // A matrix takes four registers, but from 254 only 254 and 255 exist, so the last two rows are
    // dropped. Register 255 gets m[4] to m[7], which ends in 0; a transposed upload would leave 8
    // there.
    device->SetConstantMatrix(0, 254, m); // clipped at the last register
    EXPECT_EQ(device->Registers(0).floats[255][3], 0.0f);
    EXPECT_EQ(device->Registers(0).floats[254][0], 1.0f);
    // Any nonzero byte is stored as 1, so 9 reads back as 1.
    const uint8_t on = 9;
    device->SetConstantBool(0, 2, &on, 1);
    EXPECT_EQ(device->Registers(0).bools[2], 1);
}

// A write of what the registers already hold is no change: the generation the
// device uploads by stays, so nothing is sent again; a new value moves it, and
// only the kind of register written (floats, ints, bools) is marked.
TEST_F(NullDeviceTest, RepeatedConstantsAreNoChange) {
    const rc::ConstantRegisters& vs = device->Registers(0);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->SetConstantVector(0, 40, colour);
    // Copied by value, because vs is a reference and its counter moves with later writes. The
    // register written last carries the same number as the whole stage.
    const uint64_t written = vs.generation;
    EXPECT_EQ(vs.floatGeneration[40], written);
    device->SetConstantVector(0, 40, colour);
    // A shorter write over the same register compares only the floats it brings, here two equal
    // ones, and so counts as no change.
    device->SetConstantFloats(0, 40, colour, 2);
    EXPECT_EQ(vs.generation, written) << "same floats";
    const float other[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    device->SetConstantVector(0, 40, other);
    EXPECT_GT(vs.generation, written);
    EXPECT_EQ(vs.floats[40][3], 0.5f);
    // The int counter is kept on its own, so the float writes above do not move it and the first
    // int write does.
    const uint64_t ints = vs.intGeneration;
    const int32_t four[4] = {1, 2, 3, 4};
    device->SetConstantInts(0, 3, four, 4);
    EXPECT_GT(vs.intGeneration, ints);
    const uint64_t afterInts = vs.generation;
    device->SetConstantInts(0, 3, four, 4);
    const uint8_t on = 1;
    // The bool write raises the stage's counter past the int write, and the bool counter takes
    // that new number while the int counter keeps the old one. That lets an upload tell which kind
    // of register is stale.
    device->SetConstantBool(0, 5, &on, 1);
    const uint64_t afterBool = vs.generation;
    EXPECT_EQ(vs.boolGeneration, afterBool);
    EXPECT_GT(afterBool, afterInts);
    EXPECT_EQ(vs.intGeneration, afterInts) << "the repeated ints changed nothing";
    device->SetConstantBool(0, 5, &on, 1);
    EXPECT_EQ(vs.generation, afterBool);
}

// Every size of write sees a difference in any one of its floats, the last
// (odd) one included, and a repeat of it is no change.
TEST_F(NullDeviceTest, AChangeInAnyFloatOfAWriteIsSeen) {
    const rc::ConstantRegisters& vs = device->Registers(0);
    // The sizes cover less than a register, exactly one, one and a bit, and four whole ones, all
    // starting at register 60.
    for (uint32_t count : {1u, 3u, 4u, 5u, 16u}) {
        for (uint32_t changed = 0; changed < count; ++changed) {
            float values[16];
            for (uint32_t i = 0; i < 16; ++i) values[i] = 0.5f * static_cast<float>(i + count);
            device->SetConstantFloats(0, 60, values, count);
            // Read after the first write, which may or may not have changed anything depending on
            // the round before. Only the repeat is required to leave the counter alone.
            const uint64_t before = vs.generation;
            device->SetConstantFloats(0, 60, values, count);
            EXPECT_EQ(vs.generation, before) << count << " floats repeated";
            // This always gives a different number, as the values are 0.5 or more: 0.5 turns into
            // -1.5.
            values[changed] = -values[changed] - 1.0f;
            device->SetConstantFloats(0, 60, values, count);
            EXPECT_GT(vs.generation, before) << count << " floats, float " << changed << " changed";
            // Four floats to a register: changed float 4 is the first of register 61, and that
            // register must carry the newest number.
            EXPECT_EQ(vs.floatGeneration[60 + changed / 4], vs.generation);
            EXPECT_EQ(vs.floats[60 + changed / 4][changed % 4], values[changed]);
        }
    }
}

// The scatter of single floats writes each listed register's x and nothing
// else, and a repeat of it is no change.
TEST_F(NullDeviceTest, ScalarsSetTheFirstFloatOfEachRegister) {
    const float fill[4] = {9, 9, 9, 9};
    // Filling all four floats with 9 makes a stray write to y, z or w visible, and makes each
    // scalar below a real change.
    for (uint32_t reg : {40u, 44u, 70u, 71u}) device->SetConstantVector(0, reg, fill);
    const uint32_t regs[4] = {40, 44, 70, 71};
    const float values[4] = {1, 0.5f, 0, 1};
    device->SetConstantScalars(0, regs, values, 4);
    const rc::ConstantRegisters& vs = device->Registers(0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vs.floats[regs[i]][0], values[i]) << regs[i];
        EXPECT_EQ(vs.floats[regs[i]][1], 9.0f) << regs[i];
        // Each of the four writes raises the counter by one, in list order. The first register is
        // therefore 3 behind the final count and the last one equal to it.
        EXPECT_EQ(vs.floatGeneration[regs[i]], vs.generation - static_cast<uint64_t>(3 - i)) << regs[i];
    }
    const uint64_t written = vs.generation;
    device->SetConstantScalars(0, regs, values, 4);
    EXPECT_EQ(vs.generation, written);
    EXPECT_EQ(device->Registers(1).floats[40][0], 0.0f) << "the other stage's registers";
}

TEST_F(NullDeviceTest, NamedConstantsUseTheShadersTable) {
    // The shader's table is read from these comment lines: World takes four registers from c4, and
    // Diffuse is sampler 2.
    static const char source[] = "// @register World c4,4\n// @register Diffuse s2\nvoid main() {}\n";
    rc::VertexShader vs;
    ASSERT_TRUE(vs.Create(source, sizeof(source)));
    uint32_t handle = 0;
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The handle starts at zero and is filled in by the lookup. The matrix lands in registers 4 to
    // 7, so its last float, 16, is in register 7. A name that is not in the table leaves its
    // handle at zero.
    device->SetShaderMatrix(&vs, "World", m, &handle);
    EXPECT_EQ(handle, 1u);
    EXPECT_EQ(device->Registers(0).floats[7][3], 16.0f);
    uint32_t missing = 0;
    device->SetShaderFloat(&vs, "Nothing", 1.0f, &missing);
    EXPECT_EQ(missing, 0u);

    rc::Texture texture;
    ASSERT_TRUE(texture.Create(rc::kTexture2D, rc::kPoolManaged, 4, 4, 1, rc::kFormatA8R8G8B8, 1, 0));
    rc::TextureSampler sampler;
    sampler.texture = &texture;
    int32_t samplerNumber = -1;
    uint32_t samplerHandle = 0;
    device->ClearCalls();
    // The name gives sampler 2, reported as such to the caller. The driver sees 257 + 2 = 259,
    // because the shader is a vertex shader.
    device->SetShaderTexture(&vs, "Diffuse", &sampler, &samplerHandle, &samplerNumber);
    EXPECT_EQ(samplerNumber, 2);
    EXPECT_EQ(Count("BindTexture 259"), 1u); // a vertex shader's sampler 2
}

TEST_F(NullDeviceTest, ShaderOverrideHoldsThePairUntilTheLastEnd) {
    static const char source[] = "void main() {}";
    rc::VertexShader vs1, vs2;
    rc::PixelShader ps1, ps2;
    ASSERT_TRUE(vs1.Create(source, sizeof(source)) && vs2.Create(source, sizeof(source)));
    ASSERT_TRUE(ps1.Create(source, sizeof(source)) && ps2.Create(source, sizeof(source)));
    device->SetShaders(&vs1, &ps1);
    device->ClearCalls();
    device->SetShaders(&vs1, &ps1);
    EXPECT_EQ(Count("BindVS"), 0u) << "the same shaders are not bound again";

    // Opening the override binds its pair over the one set before.
    device->BeginShaderOverride({&vs2, &ps2});
    EXPECT_TRUE(device->IsShaderOverrideActive());
    device->BeginShaderOverride({&vs1, &ps1}); // nested: the outer pair stays bound
    EXPECT_EQ(device->GetVertexShader(), &vs2);
    // While the override is open, setting and clearing shaders must both leave the bound pair
    // alone, or a nested draw could undo it.
    device->SetShaders(&vs1, &ps1);
    device->ClearShaders();
    EXPECT_EQ(device->GetPixelShader(), &ps2);
    // Begin and End are counted, so this one closes just the nested override.
    device->EndShaderOverride();
    EXPECT_EQ(device->GetVertexShader(), &vs2) << "shaders stay while an override is open";
    // The last End leaves no shader bound; it does not bring back the pair that was set before the
    // override.
    device->EndShaderOverride();
    EXPECT_FALSE(device->IsShaderOverrideActive());
    EXPECT_EQ(device->GetVertexShader(), nullptr);
    device->SetVertexShader(nullptr); // null does nothing
    EXPECT_EQ(device->GetVertexShader(), nullptr);
}

TEST_F(NullDeviceTest, TextureMemorySizesAndTexelOffsets) {
    // Nine levels from 256 x 256 down to 1 x 1 hold 87381 texels, at 4 bytes each 349524. The cube
    // is six times that. A 4 x 4 DXT1 level is one block of 8 bytes, and zero levels take no
    // memory.
    EXPECT_EQ(rc::Texture::CalcMemorySize(9, 256, 256, 1, rc::kFormatA8R8G8B8, false), 349524u);
    EXPECT_EQ(rc::Texture::CalcMemorySize(9, 256, 256, 1, rc::kFormatA8R8G8B8, true), 2097144u);
    EXPECT_EQ(rc::Texture::CalcMemorySize(1, 4, 4, 1, rc::kFormatDXT1, false), 8u);
    EXPECT_EQ(rc::Texture::CalcMemorySize(0, 4, 4, 1, rc::kFormatDXT1, false), 0u);

    rc::Texture argb, dxt;
    // A level count of 0 asks for the full chain, so the texture gets the same nine levels and
    // size as computed above.
    ASSERT_TRUE(argb.Create(rc::kTexture2D, rc::kPoolManaged, 256, 256, 1, rc::kFormatA8R8G8B8, 0, 0));
    EXPECT_EQ(argb.GetMipCount(), 9u);
    EXPECT_EQ(argb.GetMemorySize(), 349524u);
    EXPECT_EQ(argb.GetFlags() & 3u, 3u);
    argb.SetDepth(5);
    EXPECT_EQ(argb.GetDepth(), 1u) << "a 2D texture keeps depth 1";
    ASSERT_TRUE(dxt.Create(rc::kTexture2D, rc::kPoolManaged, 32, 32, 1, rc::kFormatDXT1, 1, 0));
    // Row 2 at a pitch of 1024 plus 3 texels of 4 bytes is 2048 + 12 = 2060. For DXT1, at 4 bits
    // per texel, it is one pitch of 64 plus 8 / 2 = 4, giving 68.
    EXPECT_EQ(device->GetTexelOffset(&argb, 3, 2, 1024, 0), 2060u);
    EXPECT_EQ(device->GetTexelOffset(&dxt, 8, 1, 64, 0), 68u);
    EXPECT_TRUE(argb.CopyPixelsFrom(&argb));

    // Setters keep the old value for an out-of-range one.
    argb.SetFormat(40);
    EXPECT_EQ(argb.GetFormat(), rc::kFormatA8R8G8B8);
    EXPECT_FALSE(argb.Create(rc::kTexture2D, rc::kPoolManaged, 4, 4, 1, rc::kFormatA8R8G8B8, 1, 0))
        << "a valid texture is not created twice";
}

TEST_F(NullDeviceTest, TextureFromMemoryKeepsTheFilesShape) {
    std::vector<uint8_t> dds(128, 0);
    // In a DDS header the height comes before the width, so 4 and 8 describe a picture 8 wide and
    // 4 high. The last number is the file's count of levels, one.
    const uint32_t header[] = {0x20534444u, 124, 0x1007, 4, 8, 0, 0, 1};
    std::memcpy(dds.data(), header, sizeof(header));
    const uint32_t pixelFormat[] = {32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 0x1000};
    // The pixel format block sits 76 bytes into the file, counting the magic word. 32 bits with
    // these four masks is what must be read as A8R8G8B8.
    std::memcpy(&dds[76], pixelFormat, sizeof(pixelFormat));
    dds.resize(128 + 8 * 4 * 4, 0x11);
    rc::Texture texture;
    ASSERT_TRUE(texture.CreateFromMemory(dds.data(), static_cast<uint32_t>(dds.size()), 0, 0));
    EXPECT_EQ(texture.GetWidth(), 8u);
    EXPECT_EQ(texture.GetHeight(), 4u);
    // The file has one level, but the texture gets the full chain for 8 x 4: widths 8, 4, 2 and 1.
    EXPECT_EQ(texture.GetMipCount(), 4u);
    EXPECT_EQ(texture.GetFormat(), rc::kFormatA8R8G8B8);
    EXPECT_EQ(texture.GetPool(), rc::kPoolManaged);
    rc::TextureLock lock;
    ASSERT_TRUE(texture.Lock(0, &lock, rc::kLockReadOnly));
    EXPECT_EQ(static_cast<uint8_t*>(lock.data)[5], 0x11);
    EXPECT_EQ(static_cast<uint8_t*>(lock.data)[8 * 4 * 4 - 1], 0x11) << "the whole level holds the file's texels";
    texture.Unlock();
    // Levels past the file's own are there, zeroed.
    ASSERT_TRUE(texture.Lock(1, &lock, rc::kLockReadOnly));
    EXPECT_EQ(static_cast<uint8_t*>(lock.data)[0], 0);
    EXPECT_EQ(static_cast<uint8_t*>(lock.data)[4 * 2 * 4 - 1], 0);
    texture.Unlock();
    rc::Texture broken;
    // 100 bytes do not even cover the 128 of the header. The load is refused and the texture stays
    // invalid.
    EXPECT_FALSE(broken.CreateFromMemory(dds.data(), 100, 0, 0));
    EXPECT_FALSE(broken.IsValid());
}

TEST_F(NullDeviceTest, CopyTexturePixelsChecksShapeAndCopiesEveryLevel) {
    rc::Texture a, b, other;
    ASSERT_TRUE(a.Create(rc::kTexture2D, rc::kPoolManaged, 4, 4, 1, rc::kFormatA8R8G8B8, 0, 0));
    ASSERT_TRUE(b.Create(rc::kTexture2D, rc::kPoolManaged, 4, 4, 1, rc::kFormatA8R8G8B8, 0, 0));
    ASSERT_TRUE(other.Create(rc::kTexture2D, rc::kPoolManaged, 4, 4, 1, rc::kFormatR5G6B5, 0, 0));
    rc::TextureLock lock;
    // Level 2 of a 4 x 4 texture is the single 1 x 1 texel. Marking it there shows that the copy
    // goes past level 0 down to the end of the chain.
    ASSERT_TRUE(a.Lock(2, &lock, rc::kLockNone));
    *reinterpret_cast<uint32_t*>(lock.data) = 0xCAFEF00Du;
    a.Unlock();
    // Same size but another format: the shapes do not match and nothing is copied.
    EXPECT_FALSE(b.CopyPixelsFrom(&other));
    ASSERT_TRUE(b.CopyPixelsFrom(&a));
    ASSERT_TRUE(b.Lock(2, &lock, rc::kLockReadOnly));
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(lock.data), 0xCAFEF00Du);
    b.Unlock();
    // A failed lock leaves neither texture locked.
    ASSERT_TRUE(a.Lock(0, &lock, rc::kLockNone));
    EXPECT_FALSE(b.CopyPixelsFrom(&a));
    a.Unlock();
    // This succeeds only if the refused copy gave back its lock on b.
    EXPECT_TRUE(b.CopyPixelsFrom(&a));
}

TEST_F(NullDeviceTest, ResourcesRegisterWhileTheyLive) {
    rc::ResourceTable* table = device->GetResourceTable();
    // The count is taken as a baseline, so the checks hold even if the device has textures of its
    // own.
    size_t textures = table->Count(rc::kResTexture);
    {
        // Resources register on construction, before any Create, and leave the table when the
        // scope ends.
        rc::Texture t;
        rc::VertexBuffer vb;
        rc::ShaderProgram program;
        EXPECT_EQ(table->Count(rc::kResTexture), textures + 1);
        EXPECT_TRUE(table->Contains(rc::kResVertexBuffer, &vb));
        EXPECT_TRUE(table->Contains(rc::kResShaderProgram, &program));
        // A refused Create leaves the buffer usable: the next call on the same object succeeds. 3
        // vertices of 12 bytes make the 36 bytes of memory.
        EXPECT_FALSE(vb.Create(9, nullptr, 3, 12)) << "primitive type outside 0..5";
        EXPECT_TRUE(vb.Create(rc::kPrimTriangleFan, nullptr, 3, 12));
        EXPECT_EQ(vb.GetMemorySize(), 36u);
        EXPECT_EQ(vb.GetPool(), 2u);
    }
    EXPECT_EQ(table->Count(rc::kResTexture), textures);
    EXPECT_EQ(table->Count(rc::kResVertexBuffer), 0u);
}

// ------------------------------------------------------------ lost device

// Records what the reset asked of the renderer, in order.
class NullDeviceTestResetClient : public rc::DeviceResetClient {
public:
    std::vector<std::string> steps;
    void ResetScreenState() override { steps.push_back("screen"); }
    void SelectShaderMode(int32_t mode) override { steps.push_back("mode " + std::to_string(mode)); }
    void RefreshFogAfterReset() override { steps.push_back("fog"); }
    void UploadCurrentLight() override { steps.push_back("light"); }
    // The answer is not just recorded: the reset has to apply it as the cull mode, which the
    // rebuild test reads back.
    uint32_t CullModeForLibraryCode0() override {
        steps.push_back("cull");
        return rc::kCullClockwise;
    }
};

TEST_F(NullDeviceTest, InactiveWindowSkipsTheTurnWithoutTouchingTheDevice) {
    // A result of true means skip this turn. An inactive window gives that whether or not the lost
    // flag is up, and the flag itself is left for later.
    EXPECT_TRUE(CheckDeviceLost(false));
    rc::SetDeviceLostFlag(true);
    EXPECT_TRUE(CheckDeviceLost(false));
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_EQ(device->ResetCount(), 0u);
    rc::SetDeviceLostFlag(false);
    EXPECT_FALSE(CheckDeviceLost(true));
}

TEST_F(NullDeviceTest, StillLostDeviceReleasesNothingAndSkips) {
    rc::Texture target;
    ASSERT_TRUE(target.CreateRenderTarget(64, 64, rc::kFormatA8R8G8B8, 1, false));
    device->SetStatus(rc::NullRenderDevice::Status::Lost);
    // The flag is raised the way a frame would do it, from the result of a failed Present, not by
    // setting it directly.
    rc::NotePresentResult(device->Present());
    ASSERT_TRUE(rc::IsDeviceLostFlagSet());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CheckDeviceLost(true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "check device lost! \n");
    // Resources are given up only when a reset can follow. While the device is still lost they
    // stay, no reset is tried and the flag remains up for the next turn.
    EXPECT_TRUE(target.IsValid());
    EXPECT_EQ(device->ResetCount(), 0u);
    EXPECT_TRUE(rc::IsDeviceLostFlagSet());
}

TEST_F(NullDeviceTest, NotResetDeviceIsRebuiltInTheSameTurn) {
    NullDeviceTestResetClient client;
    rc::SetDeviceResetClient(&client);
    rc::Texture target, depth, video, managed;
    ASSERT_TRUE(target.CreateRenderTarget(128, 64, rc::kFormatA8R8G8B8, 1, false));
    ASSERT_TRUE(depth.CreateDepthSurface(128, 64, rc::kFormatD24S8));
    ASSERT_TRUE(video.Create(rc::kTexture2D, rc::kPoolDefault, 16, 16, 1, rc::kFormatX8R8G8B8, 2, 0));
    ASSERT_TRUE(managed.Create(rc::kTexture2D, rc::kPoolManaged, 16, 16, 1, rc::kFormatX8R8G8B8, 1, 0));
    void* managedNative = managed.GetNative();
    // The render target, the depth surface and the default-pool texture are volatile. The managed
    // one is not, so the registry holds three.
    EXPECT_EQ(device->VolatileRegistry().size(), 3u);
    // Junk goes into a pixel register below 8 so that its zeroing by the reset can be seen.
    const float junk[4] = {5, 5, 5, 5};
    device->SetConstantVector(1, 3, junk);

    device->SetStatus(rc::NullRenderDevice::Status::NotReset);
    rc::SetDeviceLostFlag(true);
    // Creating the textures was logged too. Without this, the search below would find the original
    // CreateRenderTarget and not the rebuild.
    device->ClearCalls();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CheckDeviceLost(true));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(rc::IsDeviceLostFlagSet());
    EXPECT_EQ(device->ResetCount(), 1u);

    // Lost callback before the reset, reset callback after it.
    std::vector<std::string> calls = Calls();
    auto firstRelease = std::find(calls.begin(), calls.end(), "ReleaseTexture");
    // Matches by the start of the text, since the logged reset may carry more after the word.
    auto reset = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Reset", 0) == 0; });
    auto recreate = std::find(calls.begin(), calls.end(), "CreateRenderTarget");
    ASSERT_NE(firstRelease, calls.end());
    ASSERT_NE(reset, calls.end());
    ASSERT_NE(recreate, calls.end());
    // The three iterators point into the same copy of the log, so comparing them compares the
    // order of the calls: release, reset, create.
    EXPECT_LT(firstRelease, reset);
    EXPECT_LT(reset, recreate);

    // The client's steps run in this fixed order, each of them once.
    EXPECT_EQ(client.steps, (std::vector<std::string>{"screen", "mode 1", "fog", "light", "cull"}));
    uint32_t cull = 0;
    device->GetRenderState(rc::kRsCullMode, &cull);
    EXPECT_EQ(cull, rc::kCullClockwise);
    EXPECT_EQ(device->Registers(1).floats[3][0], 0.0f) << "pixel registers 0..7 are zeroed";
    EXPECT_EQ(device->Registers(1).floats[3][3], 0.0f);

    // Volatile resources are back with their parameters; managed ones were untouched.
    EXPECT_TRUE(target.IsValid());
    EXPECT_EQ(target.GetWidth(), 128u);
    EXPECT_EQ(target.GetHeight(), 64u);
    EXPECT_EQ(target.GetRole(), rc::kRoleRenderTarget);
    EXPECT_TRUE(depth.IsValid());
    EXPECT_EQ(depth.GetRole(), rc::kRoleDepthSurface);
    EXPECT_TRUE(video.IsValid());
    EXPECT_EQ(video.GetMipCount(), 2u);
    // The same native object as before shows that the managed texture was neither released nor
    // rebuilt.
    EXPECT_EQ(managed.GetNative(), managedNative);
}

TEST_F(NullDeviceTest, FineDeviceClearsTheFlagWithoutAReset) {
    // The flag is up but the device reports no trouble: the check lowers the flag and lets the
    // turn go on.
    rc::SetDeviceLostFlag(true);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CheckDeviceLost(true));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(rc::IsDeviceLostFlagSet());
    EXPECT_EQ(device->ResetCount(), 0u);
}

TEST_F(NullDeviceTest, FailedResetIsRetriedNextTurn) {
    rc::Texture target;
    ASSERT_TRUE(target.CreateRenderTarget(32, 32, rc::kFormatA8R8G8B8, 1, true));
    device->SetStatus(rc::NullRenderDevice::Status::NotReset);
    device->SetResetSucceeds(false);
    rc::SetDeviceLostFlag(true);
    testing::internal::CaptureStderr();
    // The target is released before the reset is tried, so a failed reset leaves it invalid. The
    // flag stays up, which is what makes the next turn try again.
    EXPECT_TRUE(CheckDeviceLost(true));
    EXPECT_FALSE(target.IsValid());
    EXPECT_TRUE(CheckDeviceLost(true)); // released nothing twice
    device->SetResetSucceeds(true);
    EXPECT_FALSE(CheckDeviceLost(true));
    testing::internal::GetCapturedStderr();
    // Attempts are counted, not successes: two failures and the one that worked.
    EXPECT_EQ(device->ResetCount(), 3u);
    EXPECT_TRUE(target.IsValid());
    // The cube shape was remembered through both failed turns and used for the rebuild.
    EXPECT_TRUE(target.IsCube());
}

TEST_F(NullDeviceTest, DestroyedVolatileTextureIsNotRebuilt) {
    auto target = std::make_unique<rc::Texture>();
    ASSERT_TRUE(target->CreateRenderTarget(32, 32, rc::kFormatA8R8G8B8, 1, false));
    device->ReleaseVolatileResources();
    EXPECT_FALSE(target->IsValid());
    // A released texture stays registered, as the registry is how the restore finds what to
    // rebuild. Only its destructor takes it out, which is why the list is empty after the object
    // is gone.
    EXPECT_EQ(device->VolatileRegistry().size(), 1u);
    target.reset();
    EXPECT_TRUE(device->VolatileRegistry().empty());
    device->RestoreVolatileResources(); // must not touch the destroyed object
}

// With no driver both ways to a reset report failure, the direct change of settings and the one
// that tests the status first, even when that status asks for a reset.
TEST_F(NullDeviceTest, DeviceWithoutDriverCannotReset) {
    device->SetHasDriver(false);
    rc::DisplaySettings settings;
    EXPECT_FALSE(device->SetDisplaySettings(settings));
    device->SetStatus(rc::NullRenderDevice::Status::NotReset);
    EXPECT_FALSE(device->TestAndReset(nullptr, nullptr));
}

} // namespace
