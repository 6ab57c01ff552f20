/*
 * Serialises objects, meshes and vertices into one byte string, and supplies a small cube to feed
 * it. BuildPcModel walks the nested lists in order, putting a count before each list; a reader has
 * no offsets to go by, so the order and size of every write are part of the format. Words and
 * floats both end up in PcmPut32, which fixes the byte order.
 */
#include "tools/picture/PcModelBuild.h"

#include <cstring>

namespace pcmodelbuild {

namespace {

void PcmPut32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Copies the float's bits unchanged into a word: 1.0f is 0x3F800000 and is written 00 00 80 3F.
void PcmPutFloat(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PcmPut32(out, bits);
}

// A block nothing reads: its length and some bytes.
void PcmPutBlock(std::string& out, const std::string& bytes) {
    PcmPut32(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
}

// Two faces of the unit cube: the faces along the axis, at -1 and +1.
Mesh PcmFaces(int axis, const std::string& texture, std::uint32_t colour) {
    Mesh mesh;
    mesh.texture = texture;
    for (int side = -1; side <= 1; side += 2) {
        // Indices count from the mesh's first vertex, so the second face starts at 4 and uses 4,
        // 5, 6 and 4, 6, 7.
        const std::uint32_t base = static_cast<std::uint32_t>(mesh.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c) {
            float p[3] = {0, 0, 0};
            p[axis] = static_cast<float>(side);
            // The modulo turns the face into the other two axes: for axis 1 the corners run along
            // z and x.
            p[(axis + 1) % 3] = corners[c][0];
            p[(axis + 2) % 3] = corners[c][1];
            float n[3] = {0, 0, 0};
            n[axis] = static_cast<float>(side);
            // Corner coordinates of -1 and 1 map to texture coordinates 0 and 1, so each face
            // shows the whole texture.
            mesh.vertices.push_back(Vertex{p[0], p[1], p[2], n[0], n[1], n[2], colour, (corners[c][0] + 1) / 2,
                                           (corners[c][1] + 1) / 2});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
    }
    return mesh;
}

} // namespace

std::string BuildPcModel(const std::vector<Object>& objects) {
    std::string out;
    PcmPutBlock(out, "pcmodel");
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // byte.
    PcmPutBlock(out, std::string("\x01\x00\x00\x00", 4));
    PcmPut32(out, static_cast<std::uint32_t>(objects.size()));
    for (const Object& object : objects) {
        PcmPutBlock(out, "object");
        PcmPut32(out, static_cast<std::uint32_t>(object.meshes.size()));
        for (const Mesh& mesh : object.meshes) {
            PcmPutBlock(out, "mesh");
            // Unlike the blocks, these bytes have no length before them.
            out.append(64, '\0');
            PcmPut32(out, static_cast<std::uint32_t>(mesh.texture.size()));
            out += mesh.texture;
            // An override alters only the recorded count; all the vertices are still written.
            PcmPut32(out, mesh.vertexCountField.value_or(static_cast<std::uint32_t>(mesh.vertices.size())));
            for (const Vertex& v : mesh.vertices) {
                for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz}) PcmPutFloat(out, f);
                PcmPut32(out, v.colour);
                PcmPutFloat(out, v.u);
                PcmPutFloat(out, v.v);
            }
            PcmPut32(out, mesh.indexCountField.value_or(static_cast<std::uint32_t>(mesh.indices.size())));
            for (std::uint32_t index : mesh.indices) PcmPut32(out, index);
        }
    }
    return out;
}

std::vector<Object> SampleCube() {
    Object cube;
    cube.meshes.push_back(PcmFaces(0, kSampleCubeTextureA, 0xFFFFFFFFu));
    // With no texture the colour shows: red 0x20, green 0xC0, blue 0x40, opaque.
    cube.meshes.push_back(PcmFaces(1, "NoTexture", 0x20C040FFu));
    cube.meshes.push_back(PcmFaces(2, kSampleCubeTextureB, 0xFFFFFFFFu));
    return {cube};
}

} // namespace pcmodelbuild
