// The garden's model drawer on the null device: strip kinds in the plain and
// the effect walk, the material colour with the fade.
#include "src/Lumo/Lumo.h"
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

} // namespace
} // namespace gardendrawtest
