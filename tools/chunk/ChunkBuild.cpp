/*
 * Builds console-format chunk data in memory: model trees, motions, texture-name lists and palette
 * blocks. The writers reserve zero-filled space in a shared BodyWriter, fill it by offset and link
 * records through Pointer, which also notes where each pointer sits. ChunkWithPointers then wraps
 * the finished body and appends a POF0 chunk listing those places. Body fields are big-endian
 * while the chunk size words are little-endian. Links are offsets from the start of the body, so a
 * target has to be reserved before a pointer to it is written, and an absent target stays zero and
 * unmarked.
 */
#include "tools/chunk/ChunkBuild.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace chunkbuild {

namespace {

// Least significant byte first, the opposite of BodyWriter::U32: 0x00000118 gives 18 01 00 00. It
// serves the chunk and palette size words, which sit outside the big-endian body.
std::string LeWord(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

// Copies the bit pattern instead of converting the number, so 1.0f becomes 0x3F800000.
std::uint32_t FloatWord(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Grows the body and returns an offset, not an address, so results stay valid when later calls
// enlarge the buffer. The new bytes and any alignment gap are zero, and callers rely on this for
// null pointers, unused fields and string terminators.
std::uint32_t BodyWriter::Reserve(std::size_t bytes, std::size_t align) {
    std::size_t at = bytes_.size();
    // Rounds up to the next multiple of align: an end at 10 with align 4 gives 13 / 4 * 4 = 12,
    // and an end at 12 stays there.
    if (align > 1) at = (at + align - 1) / align * align;
    bytes_.resize(at + bytes, '\0');
    return static_cast<std::uint32_t>(at);
}

// The setters overwrite space that Reserve has already handed out and do not grow the body, so the
// whole field must lie within a reserved range.
void BodyWriter::U32(std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

void BodyWriter::U16(std::uint32_t at, std::uint16_t value) {
    bytes_[at] = static_cast<char>(value >> 8);
    bytes_[at + 1] = static_cast<char>(value & 0xFF);
}

void BodyWriter::F32(std::uint32_t at, float value) { U32(at, FloatWord(value)); }

// Replaces exactly as many bytes as it is given, so the offsets behind the text do not shift as
// long as the range was reserved.
void BodyWriter::Bytes(std::uint32_t at, const std::string& bytes) { bytes_.replace(at, bytes.size(), bytes); }

// Use this rather than U32 for any link: a plain U32 would store the same offset but leave it out
// of the POF0 list.
void BodyWriter::Pointer(std::uint32_t at, std::uint32_t target) {
    U32(at, target);
    MarkPointer(at);
}

void BodyWriter::MarkPointer(std::uint32_t at) { pointers_.push_back(at); }

// Pointers are marked in whatever order the writers fill records, often backwards through the
// body. PointerOffsetCodes needs them ascending, and a word marked twice must yield one code only.
std::vector<std::uint32_t> BodyWriter::pointerWords() const {
    std::vector<std::uint32_t> words = pointers_;
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Encodes each pointer's distance from the previous one in 4-byte words, starting from offset 0.
// The input must be ascending and hold multiples of 4, because the division by 4 drops any
// remainder and a step backwards would wrap.
std::string PointerOffsetCodes(const std::vector<std::uint32_t>& words) {
    std::string codes;
    std::uint32_t cursor = 0;
    for (std::uint32_t at : words) {
        const std::uint32_t step = (at - cursor) / 4;
        cursor = at;
        // The top two bits of the first byte tell the code's length: 01 for one byte, 10 for two,
        // 11 for four. Pointers at 4, 44 and 400 are steps of 1, 10 and 89 words, giving 41, 4A
        // and 80 59. A step of 0, possible for a pointer at offset 0, is 40 and so differs from
        // the padding byte.
        if (step < 0x40) {
            codes += static_cast<char>(0x40 | step);
        } else if (step < 0x4000) {
            codes += static_cast<char>(0x80 | (step >> 8));
            codes += static_cast<char>(step & 0xFF);
        } else {
            codes += static_cast<char>(0xC0 | ((step >> 24) & 0x3F));
            codes += static_cast<char>((step >> 16) & 0xFF);
            codes += static_cast<char>((step >> 8) & 0xFF);
            codes += static_cast<char>(step & 0xFF);
        }
    }
    // Code lists are padded to whole words with no-op bytes.
    while (codes.size() % 4) codes += '\0';
    return codes;
}

// The tag is cut or space-padded to four characters. The size word counts the body without the
// 8-byte header; a given sizeField is written in its place and leaves the body itself unchanged.
std::string Chunk(const std::string& tag, const std::string& body, std::optional<std::uint32_t> sizeField) {
    std::string out = tag.substr(0, 4);
    out.resize(4, ' ');
    out += LeWord(sizeField ? *sizeField : static_cast<std::uint32_t>(body.size()));
    out += body;
    return out;
}

// The body goes out at its exact length, so one that may end off a word boundary has to be padded
// by its writer first, as TextureListChunk does.
std::string ChunkWithPointers(const std::string& tag, const BodyWriter& body) {
    return Chunk(tag, body.bytes()) + Chunk("POF0", PointerOffsetCodes(body.pointerWords()));
}

// ---- Chunk models ----------------------------------------------------------------------

namespace {

// Reserves every node before any is written, since child and sibling links may point forward in
// the list. In an empty body the first node lands at offset 0. Flag bit 10 adds one word for w,
// making the record 56 bytes instead of 52.
std::vector<std::uint32_t> ReserveNodes(BodyWriter& body, const std::vector<NodeDesc>& nodes) {
    std::vector<std::uint32_t> offsets;
    for (const NodeDesc& node : nodes) offsets.push_back(body.Reserve((node.flags & (1u << 10)) ? 56 : 52));
    return offsets;
}

// Fills the reserved records: flags at 0, model at 4, position at 8, angles at 20, scale at 32,
// child at 44, sibling at 48 and, with flag bit 10, w at 52. The flag test must match the one in
// ReserveNodes, or w would spill into whatever follows.
void WriteNodes(BodyWriter& body, const std::vector<NodeDesc>& nodes, const std::vector<std::uint32_t>& nodeOffsets,
                const std::vector<std::uint32_t>& modelOffsets) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeDesc& node = nodes[i];
        const std::uint32_t at = nodeOffsets[i];
        body.U32(at, node.flags);
        // Model, child and sibling are list indices, and a negative one means none. Index 0 is a
        // real entry, and a link to node 0 at offset 0 still gets marked as a pointer.
        if (node.model >= 0) body.Pointer(at + 4, modelOffsets[node.model]);
        for (int k = 0; k < 3; ++k) {
            body.F32(at + 8 + 4 * k, node.position[k]);
            body.U32(at + 20 + 4 * k, static_cast<std::uint32_t>(node.angles[k]));
            body.F32(at + 32 + 4 * k, node.scale[k]);
        }
        if (node.child >= 0) body.Pointer(at + 44, nodeOffsets[node.child]);
        if (node.sibling >= 0) body.Pointer(at + 48, nodeOffsets[node.sibling]);
        if (node.flags & (1u << 10)) body.F32(at + 52, node.w);
    }
}

// Returns 0 for an empty list. The caller can read that as "no array" because it has reserved its
// own record first, so a real array cannot start at offset 0.
std::uint32_t WriteVectors(BodyWriter& body, const std::vector<KwVector>& vectors) {
    if (vectors.empty()) return 0;
    const std::uint32_t at = body.Reserve(vectors.size() * 12);
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(at + i * 12);
        body.F32(v, vectors[i].x);
        body.F32(v + 4, vectors[i].y);
        body.F32(v + 8, vectors[i].z);
    }
    return at;
}

} // namespace

// Writes a 40-byte model record followed by its arrays, and returns the record's offset. The
// record is reserved first but filled last, once the offsets of the arrays are known.
std::uint32_t BasicModelRecord(BodyWriter& body, const basicbuild::ModelDesc& model) {
    const std::uint32_t at = body.Reserve(40);
    const std::uint32_t points = WriteVectors(body, model.points);
    const std::uint32_t normals = WriteVectors(body, model.normals);
    std::uint32_t materials = 0;
    if (!model.materials.empty()) {
        materials = body.Reserve(model.materials.size() * 20);
        for (std::size_t i = 0; i < model.materials.size(); ++i) {
            const basicbuild::MaterialDesc& m = model.materials[i];
            const auto r = static_cast<std::uint32_t>(materials + i * 20);
            body.U32(r, m.diffuse);
            body.U32(r + 4, m.specular);
            body.F32(r + 8, m.exponent);
            body.U32(r + 12, m.texture);
            body.U32(r + 16, m.attributes);
        }
    }
    std::uint32_t sets = 0;
    // All 24-byte set records are reserved together so that they form one contiguous array; the
    // index, colour and uv data of each set follow behind them. Bytes 8 to 15 of a set record are
    // not written and stay zero.
    if (!model.meshSets.empty()) sets = body.Reserve(model.meshSets.size() * 24);
    for (std::size_t i = 0; i < model.meshSets.size(); ++i) {
        const basicbuild::MeshSetDesc& set = model.meshSets[i];
        const auto r = static_cast<std::uint32_t>(sets + i * 24);
        // Kind and material index share one halfword, each masked to its own bits so that an
        // oversized material index cannot change the kind.
        body.U16(r, static_cast<std::uint16_t>((set.kind & kKwBasicKindMask) | (set.material & kKwBasicMaterialMask)));
        body.U16(r + 2, static_cast<std::uint16_t>(set.polygons.size()));
        // For strips these words include a header before each polygon: a reversed strip of four
        // indices is stored as 0x8004 and then the four indices. The polygon count above does not
        // include those headers.
        const std::vector<std::uint16_t> words = basicbuild::IndexWords(set);
        if (!words.empty()) {
            const std::uint32_t indices = body.Reserve(words.size() * 2);
            for (std::size_t k = 0; k < words.size(); ++k) body.U16(static_cast<std::uint32_t>(indices + k * 2), words[k]);
            body.Pointer(r + 4, indices);
        }
        if (!set.colours.empty()) {
            const std::uint32_t colours = body.Reserve(set.colours.size() * 4);
            for (std::size_t k = 0; k < set.colours.size(); ++k)
                body.U32(static_cast<std::uint32_t>(colours + k * 4), set.colours[k]);
            body.Pointer(r + 16, colours);
        }
        if (!set.uvs.empty()) {
            const std::uint32_t uvs = body.Reserve(set.uvs.size() * 4);
            for (std::size_t k = 0; k < set.uvs.size(); ++k) {
                body.U16(static_cast<std::uint32_t>(uvs + k * 4), static_cast<std::uint16_t>(set.uvs[k].u));
                body.U16(static_cast<std::uint32_t>(uvs + k * 4 + 2), static_cast<std::uint16_t>(set.uvs[k].v));
            }
            body.Pointer(r + 20, uvs);
        }
    }
    // Empty arrays leave their pointer words zero and unmarked, while the counts are written in
    // any case. Normals have no count of their own and share the point count.
    if (points) body.Pointer(at, points);
    if (normals) body.Pointer(at + 4, normals);
    body.U32(at + 8, static_cast<std::uint32_t>(model.points.size()));
    if (sets) body.Pointer(at + 12, sets);
    if (materials) body.Pointer(at + 16, materials);
    body.U16(at + 20, static_cast<std::uint16_t>(model.meshSets.size()));
    body.U16(at + 22, static_cast<std::uint16_t>(model.materials.size()));
    body.F32(at + 24, model.centre.x);
    body.F32(at + 28, model.centre.y);
    body.F32(at + 32, model.centre.z);
    body.F32(at + 36, model.radius);
    return at;
}

// Nodes come first so that the root is at the start of the body, but they are written last because
// they need the model offsets.
BodyWriter BasicTreeBody(const BasicTreeDesc& tree) {
    BodyWriter body;
    const std::vector<std::uint32_t> nodeOffsets = ReserveNodes(body, tree.nodes);
    std::vector<std::uint32_t> modelOffsets;
    for (const basicbuild::ModelDesc& model : tree.models) modelOffsets.push_back(BasicModelRecord(body, model));
    WriteNodes(body, tree.nodes, nodeOffsets, modelOffsets);
    return body;
}

std::string BasicTreeChunk(const BasicTreeDesc& tree, const std::string& tag) {
    return ChunkWithPointers(tag, BasicTreeBody(tree));
}

basicbuild::ModelDesc BasicPlateModel(float half, std::uint32_t diffuse, std::uint32_t attributes) {
    basicbuild::ModelDesc model;
    basicbuild::MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    // The z edge comes before the x edge because AddQuad faces along a x b: z x x is +y, so the
    // plate faces up.
    basicbuild::AddQuad(model, quads, {-half, 0.0f, -half}, {0.0f, 0.0f, 2.0f * half}, {2.0f * half, 0.0f, 0.0f});
    model.meshSets.push_back(quads);
    basicbuild::MaterialDesc material;
    material.diffuse = diffuse;
    material.attributes = attributes;
    model.materials.push_back(material);
    // The corners lie at half * 1.414 from the centre, so 1.5 encloses them with a little to
    // spare.
    model.radius = half * 1.5f;
    return model;
}

BodyWriter ObjectTreeBody(const TreeDesc& tree, TreeLayout* layout) {
    BodyWriter body;
    WriteObjectTree(body, tree, layout);
    return body;
}

// Appends to whatever the body already holds: nodes, then all model records, then the vertex and
// polygon lists. Offsets count from the start of the body, not of this tree. A non-null layout
// receives where everything landed.
void WriteObjectTree(BodyWriter& body, const TreeDesc& tree, TreeLayout* layout) {
    TreeLayout where;
    where.nodeOffsets = ReserveNodes(body, tree.nodes);
    // 24 bytes per model: vertex list and polygon list pointers, centre, radius. Reserving them
    // all before the lists keeps the records adjacent.
    for (std::size_t i = 0; i < tree.models.size(); ++i) where.modelOffsets.push_back(body.Reserve(24));
    for (const ModelDesc& model : tree.models) {
        std::uint32_t vertices = 0, polygons = 0;
        if (!model.vertexWords.empty()) {
            vertices = body.Reserve(model.vertexWords.size() * 4);
            for (std::size_t i = 0; i < model.vertexWords.size(); ++i)
                body.U32(vertices + static_cast<std::uint32_t>(i * 4), model.vertexWords[i]);
        }
        if (!model.polygonWords.empty()) {
            polygons = body.Reserve(model.polygonWords.size() * 2);
            for (std::size_t i = 0; i < model.polygonWords.size(); ++i)
                body.U16(polygons + static_cast<std::uint32_t>(i * 2), model.polygonWords[i]);
        }
        where.vertexListOffsets.push_back(vertices);
        where.polygonListOffsets.push_back(polygons);
    }
    for (std::size_t i = 0; i < tree.models.size(); ++i) {
        const ModelDesc& model = tree.models[i];
        const std::uint32_t at = where.modelOffsets[i];
        // An offset of 0 marks an empty list. Model records already precede the lists, so no real
        // list can have that offset.
        if (where.vertexListOffsets[i]) body.Pointer(at, where.vertexListOffsets[i]);
        if (where.polygonListOffsets[i]) body.Pointer(at + 4, where.polygonListOffsets[i]);
        for (int k = 0; k < 3; ++k) body.F32(at + 8 + 4 * k, model.centre[k]);
        body.F32(at + 20, model.radius);
    }
    WriteNodes(body, tree.nodes, where.nodeOffsets, where.modelOffsets);
    if (layout) *layout = where;
}

std::string ObjectTreeChunk(const TreeDesc& tree, const std::string& tag) {
    return ChunkWithPointers(tag, ObjectTreeBody(tree));
}

// Builds a two-word header and appends the vertex data as given. The caller must keep count in
// step with the words per vertex that the type calls for; nothing here compares them.
std::vector<std::uint32_t> VertexChunk(std::uint8_t type, std::uint8_t flags, std::uint16_t first,
                                       std::uint16_t count, const std::vector<std::uint32_t>& vertexWords) {
    std::vector<std::uint32_t> words;
    // The size counts the words after the first one, so the index word is included. Four vertices
    // of type 41 at six words each give 1 + 24 = 25 and a first word of 0x00190029. It has 16
    // bits, so the vertex data must stay below 65535 words.
    const auto follow = static_cast<std::uint32_t>(1 + vertexWords.size());
    words.push_back(type | (std::uint32_t{flags} << 8) | (follow << 16));
    words.push_back(first | (std::uint32_t{count} << 16));
    words.insert(words.end(), vertexWords.begin(), vertexWords.end());
    return words;
}

// A two-halfword chunk of type 8 without a size field. The index keeps 13 bits, so values above
// 8191 lose their upper part.
std::vector<std::uint16_t> TextureChunk(std::uint8_t flags, std::uint16_t index) {
    return {static_cast<std::uint16_t>(8 | (flags << 8)), static_cast<std::uint16_t>(index & 0x1FFF)};
}

// Lays out a type halfword, a size, a strip count and then each strip as a length and its
// vertices. The count field holds 14 bits, and the two bits above it carry extraWords.
std::vector<std::uint16_t> StripChunk(std::uint8_t type, std::uint8_t flags, const std::vector<StripDesc>& strips,
                                      std::uint8_t extraWords) {
    // Masked up front so that the header bits and the words actually appended agree; 4 would
    // become 0 in both.
    extraWords &= 3;
    std::vector<std::uint16_t> words = {static_cast<std::uint16_t>(type | (flags << 8)), 0,
                                        static_cast<std::uint16_t>((strips.size() & 0x3FFF) | (extraWords << 14))};
    for (const StripDesc& strip : strips) {
        const auto count = static_cast<std::int16_t>(strip.vertices.size());
        // The sign of the length carries the winding, so a reversed strip of 4 is stored as 0xFFFC
        // and a strip may hold at most 32767 vertices.
        words.push_back(static_cast<std::uint16_t>(strip.reversed ? -count : count));
        for (const auto& vertex : strip.vertices) {
            words.push_back(vertex[0]);
            // Type 64 strips store the vertex index alone; any uv in the description is dropped.
            if (type != 64) {
                words.push_back(vertex[1]);
                words.push_back(vertex[2]);
            }
            words.insert(words.end(), extraWords, 0);
        }
    }
    // Filled in last, when the length is known, and counts the halfwords after this field. One
    // four-vertex strip of type 65 without extra words takes 3 + 1 + 12 = 16 halfwords, so the
    // size is 14.
    words[1] = static_cast<std::uint16_t>(words.size() - 2);
    return words;
}

// All boxes share one vertex chunk, while each gets its own texture and strip chunks. Each face
// has four vertices of its own, because the normal is stored per vertex and differs between faces
// meeting at a corner.
ModelDesc BoxesModel(const std::vector<BoxDesc>& boxes) {
    struct Face {
        float n[3], a[3], b[3];
    };
    // Normal, then the two axes across the face (a x b = n).
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Strip order: (-a, +b), (-a, -b), (+a, +b), (+a, -b).
    const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    const std::uint16_t uv[4][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}};
    ModelDesc model;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    std::vector<std::uint32_t> vertexWords;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const BoxDesc& box = boxes[b];
        float centre[3], half[3];
        for (int k = 0; k < 3; ++k) {
            centre[k] = (box.low[k] + box.high[k]) * 0.5f;
            half[k] = (box.high[k] - box.low[k]) * 0.5f;
            // The first box sets the bounds outright; starting from the zeros above would stretch
            // them to the origin. With no boxes they stay zero, giving a zero centre and radius.
            lo[k] = b == 0 ? box.low[k] : std::min(lo[k], box.low[k]);
            hi[k] = b == 0 ? box.high[k] : std::max(hi[k], box.high[k]);
        }
        std::vector<StripDesc> strips;
        for (int f = 0; f < 6; ++f) {
            StripDesc strip;
            for (int c = 0; c < 4; ++c) {
                // Each corner starts at the box centre and moves by half an extent along the
                // normal and both face axes. For a box from 0 to 2, face 0 with corner (-1, 1)
                // sums to (1, 1, 1) and lands at (2, 2, 2).
                for (int k = 0; k < 3; ++k)
                    vertexWords.push_back(FloatWord(
                        centre[k] +
                        half[k] * (faces[f].n[k] + corners[c][0] * faces[f].a[k] + corners[c][1] * faces[f].b[k])));
                for (int k = 0; k < 3; ++k) vertexWords.push_back(FloatWord(faces[f].n[k]));
                // Each box takes 24 consecutive indices, four per face, in the order the vertices
                // were pushed: box 1, face 2, corner 3 is 24 + 8 + 3 = 35.
                strip.vertices.push_back({static_cast<std::uint16_t>(b * 24 + f * 4 + c), uv[c][0], uv[c][1]});
            }
            strips.push_back(strip);
        }
        const auto texture = TextureChunk(0, box.texture);
        model.polygonWords.insert(model.polygonWords.end(), texture.begin(), texture.end());
        const auto stripWords = StripChunk(65, 0, strips);
        model.polygonWords.insert(model.polygonWords.end(), stripWords.begin(), stripWords.end());
    }
    model.vertexWords = VertexChunk(41, 0, 0, static_cast<std::uint16_t>(24 * boxes.size()), vertexWords);
    // 0xFF closes both lists. It is added after the last chunk and is not part of any chunk's
    // size.
    model.vertexWords.push_back(0xFF);
    model.polygonWords.push_back(0xFF);
    float half2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        model.centre[k] = (lo[k] + hi[k]) * 0.5f;
        // Sums the squared half extents, so the radius is half the diagonal of the common bounds
        // and encloses every box. A 2 x 2 x 2 box gives 1 + 1 + 1 and a radius of about 1.732.
        half2 += (hi[k] - lo[k]) * (hi[k] - lo[k]) * 0.25f;
    }
    model.radius = std::sqrt(half2);
    return model;
}

ModelDesc BoxModel(const std::array<float, 3>& low, const std::array<float, 3>& high, std::uint16_t texture) {
    return BoxesModel({{low, high, texture}});
}

ModelDesc CubeModel(float half) {
    ModelDesc model = BoxModel({-half, -half, -half}, {half, half, half}, 0);
    model.radius = half * 1.7320508f;
    return model;
}

// The layers are separate texture and strip chunks drawn over the same four vertices, with layer j
// using texture index j.
ModelDesc LayeredQuadModel(std::uint8_t layers, float z) {
    // Four is the limit because layers - 1 goes into StripChunk's two-bit extraWords field; the
    // lower bound keeps that subtraction from going below zero.
    if (layers < 1) layers = 1;
    if (layers > 4) layers = 4;
    ModelDesc model;
    std::vector<std::uint32_t> vertexWords;
    const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (const auto& c : corners)
        for (float f : {c[0], c[1], z, 0.0f, 0.0f, -1.0f}) vertexWords.push_back(FloatWord(f));
    model.vertexWords = VertexChunk(41, 0, 0, 4, vertexWords);
    model.vertexWords.push_back(0xFF);
    for (std::uint8_t layer = 0; layer < layers; ++layer) {
        StripDesc strip;
        for (std::uint16_t i = 0; i < 4; ++i) {
            // Layer 0 spans the texture once; layer j repeats it j + 1 times across the quad.
            const auto u = static_cast<std::uint16_t>((i < 2 ? 0 : 255) * (layer + 1));
            // Corners 0 and 1 are the left side and corners 0 and 2 the top, so u and v start at
            // the upper left. Layer 1 runs to 510, twice the 255 of layer 0.
            const auto v = static_cast<std::uint16_t>((i % 2 == 0 ? 0 : 255) * (layer + 1));
            strip.vertices.push_back({i, u, v});
        }
        const auto texture = TextureChunk(0, layer);
        model.polygonWords.insert(model.polygonWords.end(), texture.begin(), texture.end());
        const auto s = StripChunk(65, 0, {strip}, layer == 0 ? static_cast<std::uint8_t>(layers - 1) : 0);
        model.polygonWords.insert(model.polygonWords.end(), s.begin(), s.end());
    }
    model.polygonWords.push_back(0xFF);
    model.radius = 1.5f;
    return model;
}

// Type 35 vertices are a position and a colour word, four words each, with no normal. The strip
// type is 64, so the zero uvs filled in below never reach the output.
ModelDesc VertexColourQuadModel(std::uint32_t argb, std::uint8_t stripFlags, std::uint8_t sourceCode,
                                std::uint8_t destinationCode, float z) {
    ModelDesc model;
    std::vector<std::uint32_t> vertexWords;
    const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (const auto& c : corners) {
        for (float f : {c[0], c[1], z}) vertexWords.push_back(FloatWord(f));
        vertexWords.push_back(argb);
    }
    model.vertexWords = VertexChunk(35, 0, 0, 4, vertexWords);
    model.vertexWords.push_back(0xFF);
    // A one-halfword chunk of type 1 with the source code in bits 11 to 13 and the destination
    // code in bits 8 to 10. Source 4 and destination 5 give 0x2501.
    const auto blend = static_cast<std::uint16_t>(1 | (((sourceCode & 7u) << 3 | (destinationCode & 7u)) << 8));
    model.polygonWords.push_back(blend);
    StripDesc strip;
    for (std::uint16_t i = 0; i < 4; ++i) strip.vertices.push_back({i, 0, 0});
    const auto s = StripChunk(64, stripFlags, {strip});
    model.polygonWords.insert(model.polygonWords.end(), s.begin(), s.end());
    model.polygonWords.push_back(0xFF);
    model.radius = 1.5f;
    return model;
}

TreeDesc CubeTree(float half) {
    TreeDesc tree;
    tree.models.push_back(CubeModel(half));
    NodeDesc root;
    root.model = 0;
    tree.nodes.push_back(root);
    return tree;
}

// ---- Texture-name lists --------------------------------------------------------------------

std::string TextureListChunk(const std::vector<std::string>& names, std::uint32_t attributes, const std::string& tag) {
    BodyWriter body;
    const std::uint32_t list = body.Reserve(8);
    const std::uint32_t entries = body.Reserve(names.size() * 12);
    // With no names the pointer stays null and the count is 0.
    if (!names.empty()) body.Pointer(list, entries);
    body.U32(list + 4, static_cast<std::uint32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Strings are packed without alignment, and the extra byte stays zero as the terminator.
        const std::uint32_t text = body.Reserve(names[i].size() + 1, 1);
        body.Bytes(text, names[i]);
        // Entries are 12 bytes: name pointer, attributes and a third word left at zero.
        const auto at = static_cast<std::uint32_t>(entries + i * 12);
        body.Pointer(at, text);
        body.U32(at + 4, attributes);
    }
    // Reserves nothing but rounds the end up to a word boundary, so that the POF0 chunk after the
    // strings starts aligned.
    body.Reserve(0, 4);
    return ChunkWithPointers(tag, body);
}

// ---- Palettes -----------------------------------------------------------------------------------

std::string PaletteBlock(const std::array<std::uint16_t, 4>& fields, const std::string& entries) {
    // The size covers the four big-endian halfword fields (8 bytes) plus the entries, which are
    // appended unchanged and must already be in their stored byte order.
    std::string out = "GVPL" + LeWord(static_cast<std::uint32_t>(8 + entries.size()));
    for (std::uint16_t field : fields) {
        out += static_cast<char>(field >> 8);
        out += static_cast<char>(field & 0xFF);
    }
    return out + entries;
}

} // namespace chunkbuild

namespace chunkbuild {

namespace {
// A track number is a position among the type bits that are set, not a bit number. Keys are a
// frame word plus values: 8 bytes hold one value, 16 three and 20 four. With 0x0011, track 0 has
// 16-byte keys and track 1 has 8-byte keys; with 0x2001, track 1 has 20-byte keys.
std::uint32_t MotionKeyBytes(std::uint16_t typeBits, int track) {
    // Track kinds in the order of the type bits; the quaternion takes the angle track's place.
    std::vector<std::uint32_t> sizes;
    if (typeBits & 0x0001) sizes.push_back(16);
    if (typeBits & 0x0002) sizes.push_back(16);
    else if (typeBits & 0x2000) sizes.push_back(20);
    if (typeBits & 0x0004) sizes.push_back(16);
    if (typeBits & 0x0008) sizes.push_back(16);
    if (typeBits & 0x0010) sizes.push_back(8);
    if (typeBits & 0x0020) sizes.push_back(8);
    if (typeBits & 0x0040) sizes.push_back(16);
    if (typeBits & 0x0080) sizes.push_back(8);
    if (typeBits & 0x0100) sizes.push_back(8);
    // Tracks beyond those the type bits announce fall back to three-value keys.
    return track < static_cast<int>(sizes.size()) ? sizes[track] : 16;
}
// Decides whether values are stored as integers or floats. The angle track comes second when bit 0
// is set and first otherwise; a quaternion track in that place keeps floats because bit 1 is then
// clear or has taken precedence.
bool MotionTrackIsAngle(std::uint16_t typeBits, int track, std::uint32_t size) {
    if (size == 8) return true;
    const int angleTrack = (typeBits & 0x0001) ? 1 : 0;
    return (typeBits & 0x0002) && track == angleTrack;
}
} // namespace

std::string MotionChunk(const MotionDesc& motion, const std::string& tag) {
    BodyWriter body;
    WriteMotion(body, motion);
    return ChunkWithPointers(tag, body);
}

// Reserves the 12-byte motion header, writes all key arrays, then the per-node tables that point
// at them. Returns the header's offset, so a motion can be placed behind other data in the same
// body.
std::uint32_t WriteMotion(BodyWriter& body, const MotionDesc& motion) {
    const std::uint32_t base = body.Reserve(12);
    body.U32(base + 4, motion.frameCount);
    body.U16(base + 8, motion.typeBits);
    body.U16(base + 10, motion.trackWord);
    // Bits 6 and 7 of the track word are not part of the track count: 0x0042 gives n = 2.
    const std::uint32_t n = motion.trackWord & 0xFF3Fu;
    std::vector<std::vector<std::uint32_t>> arrays(motion.tracks.size());
    for (std::size_t node = 0; node < motion.tracks.size(); ++node) {
        for (std::size_t t = 0; t < motion.tracks[node].size(); ++t) {
            const auto& keys = motion.tracks[node][t];
            const std::uint32_t size = MotionKeyBytes(motion.typeBits, static_cast<int>(t));
            const bool angle = MotionTrackIsAngle(motion.typeBits, static_cast<int>(t), size);
            // Stays 0 for a track without keys. The header lies in front of the arrays, so no real
            // one can have this offset.
            std::uint32_t at = 0;
            if (!keys.empty()) {
                at = body.Reserve(keys.size() * size);
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    const auto key = static_cast<std::uint32_t>(at + k * size);
                    body.U32(key, keys[k].frame);
                    for (std::uint32_t v = 0; v + 1 < size / 4; ++v) {
                        // Goes through a signed integer so that negative angles keep their two's
                        // complement form: -1.0 becomes 0xFFFFFFFF. Fractions are cut off towards
                        // zero.
                        if (angle) body.U32(key + 4 + v * 4, static_cast<std::uint32_t>(static_cast<std::int32_t>(keys[k].values[v])));
                        else body.F32(key + 4 + v * 4, keys[k].values[v]);
                    }
                }
            }
            arrays[node].push_back(at);
        }
    }
    // Without nodes or with n at 0 there is no table, and the header's first word stays null.
    if (!motion.tracks.empty() && n > 0) {
        const std::uint32_t tables = body.Reserve(motion.tracks.size() * 8 * n);
        body.Pointer(base, tables);
        for (std::size_t node = 0; node < motion.tracks.size(); ++node) {
            // Each node's table is n array pointers followed by n key counts. With n = 2 that is
            // 16 bytes, with pointers at 0 and 4 and counts at 8 and 12.
            const auto table = static_cast<std::uint32_t>(tables + node * 8 * n);
            // Table slots for tracks a node lacks stay zero, and tracks past n get no slot.
            for (std::uint32_t t = 0; t < n && t < arrays[node].size(); ++t) {
                if (arrays[node][t]) body.Pointer(table + 4 * t, arrays[node][t]);
                body.U32(table + 4 * n + 4 * t, static_cast<std::uint32_t>(motion.tracks[node][t].size()));
            }
        }
    }
    return base;
}

} // namespace chunkbuild
