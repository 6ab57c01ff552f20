#pragma once
// Builds chunk files from native descriptions: tagged big-endian bodies, each
// followed by its "POF0" pointer-offset chunk. Used by the `chunkbuild`
// command-line tool, the sample-tree builders and the tests (which can also
// write damaged files: a body writer marks pointers at will, and chunk heads
// take a size override).
#include "tools/basicmodel/BasicModelBuild.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chunkbuild {

// A console body under construction: big-endian fields and the pointer words
// that its pointer-offset chunk will list.
class BodyWriter {
public:
    // Zeroed room for `bytes` bytes at the next multiple of `align`; returns its offset.
    std::uint32_t Reserve(std::size_t bytes, std::size_t align = 4);
    void U32(std::uint32_t at, std::uint32_t value);
    void U16(std::uint32_t at, std::uint16_t value);
    void F32(std::uint32_t at, float value);
    void Bytes(std::uint32_t at, const std::string& bytes);
    // Writes `target` as a pointer word at `at` and lists it in the
    // pointer-offset chunk (a target of 0 is a listed null pointer).
    void Pointer(std::uint32_t at, std::uint32_t target);
    // Lists a word as a pointer without writing it (for damaged files).
    void MarkPointer(std::uint32_t at);

    const std::string& bytes() const { return bytes_; }
    // Word offsets of the listed pointers, sorted, each once.
    std::vector<std::uint32_t> pointerWords() const;

private:
    std::string bytes_;
    std::vector<std::uint32_t> pointers_;
};

// The code list of a pointer-offset chunk for these sorted word offsets: each
// step from the previous word (the first from offset 0) in words, as 1, 2 or
// 4 bytes.
std::string PointerOffsetCodes(const std::vector<std::uint32_t>& words);
// A chunk: tag, little-endian size (the body's unless overridden), body.
std::string Chunk(const std::string& tag, const std::string& body, std::optional<std::uint32_t> sizeField = {});
// The data chunk followed by its pointer-offset chunk.
std::string ChunkWithPointers(const std::string& tag, const BodyWriter& body);

// ---- Chunk models --------------------------------------------------------------------

struct ModelDesc {
    std::vector<std::uint32_t> vertexWords;   // ends with its end marker; empty = no list
    std::vector<std::uint16_t> polygonWords;  // ends with its end marker; empty = no list
    std::array<float, 3> centre{};
    float radius = 0.0f;
};

struct NodeDesc {
    std::uint32_t flags = 0;
    int model = -1;                           // index into TreeDesc::models, -1 = none
    std::array<float, 3> position{};
    std::array<std::int32_t, 3> angles{};     // quaternion nodes: float bits of x, y, z
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    int child = -1;                           // index into TreeDesc::nodes, -1 = none
    int sibling = -1;
    float w = 1.0f;                           // written when flag bit 10 is set
};

// nodes[0] is the root. Nodes and models may be shared by index (and, for
// damaged files, form loops: the builder writes what it is told).
struct TreeDesc {
    std::vector<NodeDesc> nodes;
    std::vector<ModelDesc> models;
};

// Where ObjectTreeBody put each record.
struct TreeLayout {
    std::vector<std::uint32_t> nodeOffsets;
    std::vector<std::uint32_t> modelOffsets;
    std::vector<std::uint32_t> vertexListOffsets;   // 0 = no list
    std::vector<std::uint32_t> polygonListOffsets;  // 0 = no list
};

// Body layout: the nodes (root at 0), then the models (24 bytes each), then
// each model's vertex list and polygon list.
BodyWriter ObjectTreeBody(const TreeDesc& tree, TreeLayout* layout = nullptr);
// The same records appended to a body (their offsets count from the body's start).
void WriteObjectTree(BodyWriter& body, const TreeDesc& tree, TreeLayout* layout = nullptr);
std::string ObjectTreeChunk(const TreeDesc& tree, const std::string& tag = "KWCM");

// ---- Basic models ------------------------------------------------------------------------

// A tree of basic models: nodes as above, whose model indices name `models`.
struct BasicTreeDesc {
    std::vector<NodeDesc> nodes;
    std::vector<basicbuild::ModelDesc> models;
};
// Writes one basic model (40-byte record, then its points, normals,
// materials, mesh sets and each set's index data, colours and coordinates)
// and returns the record's offset.
std::uint32_t BasicModelRecord(BodyWriter& body, const basicbuild::ModelDesc& model);
// Body layout: the nodes (root at 0), then the models.
BodyWriter BasicTreeBody(const BasicTreeDesc& tree);
std::string BasicTreeChunk(const BasicTreeDesc& tree, const std::string& tag = "KWBM");
// A square plate over x, z in -half..half at y = 0, facing up: one quad of a
// quad set whose material has the given diffuse colour and attributes.
basicbuild::ModelDesc BasicPlateModel(float half, std::uint32_t diffuse = 0xFFFFFFFFu, std::uint32_t attributes = 0);

// Vertex chunk words: header (type, flags, size), index word (first, count),
// then the given words of every vertex.
std::vector<std::uint32_t> VertexChunk(std::uint8_t type, std::uint8_t flags, std::uint16_t first,
                                       std::uint16_t count, const std::vector<std::uint32_t>& vertexWords);
std::uint32_t FloatWord(float value);

// Polygon chunks. A strip vertex is its index, then its texture coordinates
// for types 65 and 66.
struct StripDesc {
    bool reversed = false;
    std::vector<std::array<std::uint16_t, 3>> vertices;  // index, u, v
};
std::vector<std::uint16_t> TextureChunk(std::uint8_t flags, std::uint16_t index);
// extraWords (0..3) goes into bits 14-15 of the third word; every vertex then
// carries that many zero words after its index and coordinates. On a textured
// strip chunk the same value opens a layer group of that many more strip chunks.
std::vector<std::uint16_t> StripChunk(std::uint8_t type, std::uint8_t flags, const std::vector<StripDesc>& strips,
                                      std::uint8_t extraWords = 0);

// A box from low to high: 24 vertices (position and normal), the texture
// `texture` of the current list and one textured four-vertex strip a face,
// the picture once across each face.
ModelDesc BoxModel(const std::array<float, 3>& low, const std::array<float, 3>& high, std::uint16_t texture);
// Several boxes in one model: one vertex chunk of 24 vertices a box, then per
// box its texture and its strip chunk (in the order given).
struct BoxDesc {
    std::array<float, 3> low, high;
    std::uint16_t texture;
};
ModelDesc BoxesModel(const std::vector<BoxDesc>& boxes);
// A cube of half-size `half` centred on the origin: 24 vertices (position and
// normal, type 41), one texture chunk of texture 0 and a strip chunk (type 65)
// with one four-vertex strip per face, coordinates 0 or 255.
ModelDesc CubeModel(float half);
// A quad over x, y in -1..1 at depth z facing -z (four type-41 vertices, one
// strip over vertices 0..3) drawn as a layer group of `layers` (1..4) textured
// strip chunks: a texture chunk of entry j before layer j's strip chunk, the
// first strip chunk opening the group. Layer j's coordinates run from 0 to
// (j + 1) x 255 across the quad (the texture repeated j + 1 times).
ModelDesc LayeredQuadModel(std::uint8_t layers, float z = 0.5f);
// The same quad with vertex colour `argb` (type 35: position and colour, no
// normal), a blend chunk of the two codes and one untextured strip chunk
// (type 64) with the given flag byte.
ModelDesc VertexColourQuadModel(std::uint32_t argb, std::uint8_t stripFlags, std::uint8_t sourceCode = 4,
                                std::uint8_t destinationCode = 5, float z = 0.5f);
// One node holding the cube.
TreeDesc CubeTree(float half);

// ---- Texture-name lists ------------------------------------------------------------------

// Body: the list (pointer, count) at 0, the entries (name pointer, attributes,
// zero memory word) at 8, then the names.
std::string TextureListChunk(const std::vector<std::string>& names, std::uint32_t attributes = 0,
                             const std::string& tag = "KWTL");

// ---- Palettes -------------------------------------------------------------------------------

// "GVPL", little-endian size (8 + entries), four big-endian fields, entries.
std::string PaletteBlock(const std::array<std::uint16_t, 4>& fields, const std::string& entries);

} // namespace chunkbuild

namespace chunkbuild {

// ---- Motions ----------------------------------------------------------------------------------

// One key: its frame and up to four values (vector keys x, y, z; angle keys
// as integers in the floats; quaternion keys real, x, y, z; single-angle keys
// the first value).
struct MotionKeyDesc {
    std::uint32_t frame = 0;
    std::array<float, 4> values{};
};
// tracks[node][track]: the keys of each track in the order of the type bits;
// an empty track is a null key array.
struct MotionDesc {
    std::uint32_t frameCount = 0;
    std::uint16_t typeBits = 0;
    std::uint16_t trackWord = 0;
    std::vector<std::vector<std::vector<MotionKeyDesc>>> tracks;
};
// Body: the motion (12 bytes) at 0, the key arrays, then the node tables
// (n pointers, then n counts per node). Reader quirk of motion chunks: every
// single-word step between pointer words is ORed into the track word's low
// byte, so tools write motions whose node tables hold one track (n = 1) or
// whose single-word steps come in multiples of 16.
std::string MotionChunk(const MotionDesc& motion, const std::string& tag = "KMDM");
// The motion's records appended to a body; returns the offset of its 12-byte head.
std::uint32_t WriteMotion(BodyWriter& body, const MotionDesc& motion);

} // namespace chunkbuild
