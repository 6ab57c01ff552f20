// The garden's model drawer on the null device: strip kinds in the plain and
// the effect walk, the material colour with the fade.
#include "src/Lumo/Lumo.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/Kwutil/KwMotion.h"
#include "tests/support/DrawStateFixture.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include <vector>

namespace gardendrawtest {
namespace {

using GardenDrawNull = drawstatetest::NullLibrary;

// A quad of code-41 vertices whose polygon list is a white material chunk and
// one strip chunk of the given code and flag byte.
struct Quad {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    Quad(std::uint8_t code, std::uint8_t flags) {
        std::vector<std::uint32_t> words;
        const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
            for (float f : {c[0], c[1], 0.5f, 0.0f, 0.0f, -1.0f}) words.push_back(chunkbuild::FloatWord(f));
        vertices = chunkbuild::VertexChunk(41, 0, 0, 4, words);
        vertices.push_back(0xFF);
        polygons = {17, 2, 0xFFFF, 0x80FF};
        chunkbuild::StripDesc strip;
        for (std::uint16_t i = 0; i < 4; ++i) strip.vertices.push_back({i, 0, 255});
        const auto s = chunkbuild::StripChunk(code, flags, {strip});
        polygons.insert(polygons.end(), s.begin(), s.end());
        polygons.push_back(0xFF);
        model = {vertices.data(), polygons.data(), {0, 0, 0}, 0.0f, static_cast<std::uint32_t>(vertices.size()),
                 static_cast<std::uint32_t>(polygons.size())};
    }
};

TEST_F(GardenDrawNull, EnvironmentStripsInThePlainWalk) {
    struct Case {
        std::uint8_t code, flags;
        std::uint32_t strips;
    };
    // Textured strips with the environment flag draw nothing in the plain walk;
    // untextured ones draw environment-mapped.
    for (const Case c : {Case{65, 0x00, 1}, Case{66, 0x00, 1}, Case{65, 0x40, 0}, Case{66, 0x40, 0},
                         Case{64, 0x00, 1}, Case{64, 0x40, 1}}) {
        Quad quad(c.code, c.flags);
        AL_DrawState = {};
        AL_DrawCounters = {};
        AL_DrawSingleModel(&quad.model);
        EXPECT_EQ(AL_DrawCounters.strips, c.strips) << int(c.code) << " " << int(c.flags);
    }
}

TEST_F(GardenDrawNull, PlainColourKindsDrawTexturedStripsFlat) {
    Quad quad(65, 0x40);
    AL_DrawState = {};
    AL_DrawCounters = {};
    AL_DrawModelTex(&quad.model, 3); // plain + override: the effect walk draws it
    EXPECT_EQ(AL_DrawCounters.strips, 1u);
    EXPECT_EQ(AL_DrawCounters.materialSets, 0u) << "the override colour stands in for the material";
    EXPECT_EQ(AL_DrawState.colourMode, 0u) << "cleared after the draw";
}

// A one-node pet motion: position keys of 16 bytes and the pets' 8-byte angle
// keys, turning about y from 0 to `turn` over frames 0..10.
struct PetTurn {
    PetPositionKey at[2] = {{0, 0, 0, 0}, {10, 0, 0, 0}};
    PetAngleKey turns[2];
    struct {
        void* keys[2];
        std::uint32_t counts[2];
    } node;
    KwMotion motion{};
    explicit PetTurn(std::uint16_t turn) : turns{{0, 0, 0, 0}, {10, 0, turn, 0}} {
        node = {{at, turns}, {2, 2}};
        motion = {&node, 11, kKwMotionPosition | kKwMotionAngles, 2, 1};
    }
};

// The trace of the current rotation at the node (3 unturned, 1 a quarter turn).
float NodeTrace = 0.0f;
void TraceHook(KwObject*) {
    const KwMatrix* m = kwGetCurrentMatrix();
    NodeTrace = m->m[0] + m->m[5] + m->m[10];
}

TEST_F(GardenDrawNull, AMotionControllerPosesTheTreeWithThePetsAngleKeys) {
    PetTurn still(0), quarter(0x4000);
    KwObject node{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    kwSetNodeHook(TraceHook);
    struct Case {
        bool blending;
        float frame, blend, trace;
    };
    // At and past the last key its angles stand; halfway an eighth turn; a
    // blend halfway between unturned and a quarter turn is an eighth turn too.
    for (const Case c : {Case{false, 10.0f, 0.0f, 1.0f}, Case{false, 14.0f, 0.0f, 1.0f},
                         Case{false, 5.0f, 0.0f, 2.4142f}, Case{true, 10.0f, 0.5f, 2.4142f}}) {
        MotionCtrl ctrl{};
        ctrl.motion = &quarter.motion;
        ctrl.frame = c.frame;
        if (c.blending) {
            ctrl.flags = kMotionCtrlBlending;
            ctrl.motion = &still.motion;
            ctrl.nextMotion = &quarter.motion;
            ctrl.nextFrame = c.frame;
            ctrl.blend = c.blend;
        }
        kwResetMatrixStack();
        NodeTrace = 0.0f;
        AL_DrawMotionObject(&ctrl, &node);
        EXPECT_NEAR(NodeTrace, c.trace, 1e-3f) << "blending " << c.blending << " frame " << c.frame;
    }
    kwSetNodeHook(nullptr);
}

// The egg's models go through the garden drawer with their colour kind, posed
// by a motion or not, and leave the colour mode off.
TEST_F(GardenDrawNull, ColouredMotionDrawsGoThroughTheGardenDrawer) {
    Quad quad(65, 0x00);
    KwObject node{0u, &quad.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    KwVectorKey at[1] = {{0, 0, 0, 0}};
    KwAngleKey turn[1] = {{0, 0, 0x4000, 0}};
    struct {
        void* keys[2];
        std::uint32_t counts[2];
    } table{{at, turn}, {1, 1}};
    KwMotion motion{&table, 1, kKwMotionPosition | kKwMotionAngles, 2, 1};
    for (const KwMotion* m : {static_cast<const KwMotion*>(&motion), static_cast<const KwMotion*>(nullptr)}) {
        AL_DrawState = {};
        AL_DrawCounters = {};
        kwResetMatrixStack();
        if (m) AL_DrawMotionColor(&node, 3, m, 0.0f);
        else AL_DrawModelColor(&node, 3);
        EXPECT_EQ(AL_DrawCounters.models, 1u) << (m ? "posed" : "still");
        EXPECT_EQ(AL_DrawCounters.strips, 1u);
        EXPECT_EQ(AL_DrawState.colourMode, 0u);
    }
}

} // namespace
} // namespace gardendrawtest
