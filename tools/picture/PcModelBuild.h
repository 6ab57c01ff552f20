#pragma once
// The platform model file (little-endian, no tag): two skipped blocks, the
// object count, then per object a skipped block, the mesh count and per mesh a
// skipped block, 64 skipped bytes, the texture name ("NoTexture": none), the
// vertices (36 bytes each) and the indices into them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pcmodelbuild {

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour; // red in the top byte, alpha in the low byte
    float u, v;
};

struct Mesh {
    std::string texture = "NoTexture";
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // Damaged files: a recorded count other than the real one.
    std::optional<std::uint32_t> vertexCountField;
    std::optional<std::uint32_t> indexCountField;
};

struct Object {
    std::vector<Mesh> meshes;
};

std::string BuildPcModel(const std::vector<Object>& objects);

// The sample cube: one object of three meshes, each two faces of a unit cube
// (12 triangles in all, indexed): mesh 0 textured with "cube_a.dds", mesh 1
// with "NoTexture" (vertex colours), mesh 2 textured with "cube_b.png".
std::vector<Object> SampleCube();
inline constexpr const char* kSampleCubeTextureA = "cube_a.dds";
inline constexpr const char* kSampleCubeTextureB = "cube_b.png";

} // namespace pcmodelbuild
