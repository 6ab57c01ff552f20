#pragma once
// The chunk model the stage-shared draw tests draw: a grey square of half size
// 1 facing the camera, radius 1.5.
#include "graphics/kw/KwObject.h"
#include "tools/chunk/ChunkBuild.h"

#include <cstdint>
#include <vector>

namespace stagesharedtest {

struct ChunkQuad {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    // `texturePrefix` puts six null chunks and a texture chunk before the
    // strip, so that the texture-id word sits at byte 14 as in stage models.
    explicit ChunkQuad(bool texturePrefix = false) {
        std::vector<std::uint32_t> words;
        const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            words.push_back(chunkbuild::FloatWord(c[0]));
            words.push_back(chunkbuild::FloatWord(c[1]));
            words.push_back(chunkbuild::FloatWord(0.0f));
            words.push_back(0xFF808080u);
        }
        vertices = chunkbuild::VertexChunk(35, 0, 0, 4, words);
        vertices.push_back(0xFF);
        if (texturePrefix) {
            polygons.assign(6, 0);
            const auto texture = chunkbuild::TextureChunk(0, 0);
            polygons.insert(polygons.end(), texture.begin(), texture.end());
        }
        chunkbuild::StripDesc strip;
        for (std::uint16_t i = 0; i < 4; ++i) strip.vertices.push_back({i, 0, 255});
        const auto strips = chunkbuild::StripChunk(64, 0, {strip});
        polygons.insert(polygons.end(), strips.begin(), strips.end());
        polygons.push_back(0xFF);
        model = {vertices.data(), polygons.data(), {0, 0, 0}, 1.5f,
                 static_cast<std::uint32_t>(vertices.size()), static_cast<std::uint32_t>(polygons.size())};
    }
};

} // namespace stagesharedtest
