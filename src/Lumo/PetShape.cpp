// The pet's body shape: every pet owns a private copy of one of the body trees
// of "AL_RootObject", blended from the six variants of its type by its body
// axes (and, for a child, towards one of the two alternative child sets), so
// that colours, textures and vertices can change per pet and the body can be
// made soft. The blend runs when the shape is built and whenever the pet marks
// it stale; the per-frame motion and springs are in PetSoftBody.cpp.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char ShapeSource[] = "Lumo\\al_shape";

// While this is set it takes the place of the loaded table; setting it back to null through
// AL_ShapeTableSet returns to the lookup in ShapeTable.
KwObject* const* ShapeTableOverride = nullptr;
// The table last checked and whether it passed: a table that fails is refused
// for every pet, with one diagnostic.
KwObject* const* CheckedTable = nullptr;
bool CheckedGood = false;
// Counts the models with vertices met during a build, in pre-order. AL_ShapeInit must zero it
// before each build, because its value picks the parameter row a node gets.
std::uint32_t ParamRowCounter = 0;
std::uint16_t NodeCounter = 0;

// Blend flags per node index: bit 0 vertices and material colour, bit 1 position
// and angles.
constexpr std::uint8_t BlendFlags[ShapeNodeCount] = {
    2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 1, 2, 1, 2, 2, 1, 2, 4, 5,
    2, 4, 5, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 0, 2, 2, 2, 3, 2, 3,
};

// Bound for walking a list whose model states no length of its own, so that a list without an end
// marker cannot be scanned for ever.
constexpr std::size_t ListLimit = std::size_t{1} << 20;

// Returns the length in words including the end marker, or 0 when no marker lies within the limit;
// BuildOne treats 0 as a failed build. The whole 32-bit word must equal 255 here, unlike the
// polygon lists, where only the low byte counts.
std::size_t VertexListWords(const KwModel* model) {
    const std::size_t limit = model->vertexWords ? model->vertexWords : ListLimit;
    for (std::size_t i = 0; i < limit; ++i)
        if (model->vertexList[i] == 255u) return i + 1;
    return 0;
}

// The first vertex chunk: code, count and its data (6 floats a vertex for code 41).
struct VertexChunkView {
    std::uint32_t code = 0, count = 0;
    float* data = nullptr;
};
// Looks at the first chunk only. A missing model, a missing list or a list that starts with the
// end marker all give an empty view with null data, so callers test data or count. The data
// pointer leads into the model's own list and is not a copy.
VertexChunkView VertexChunkOf(const KwModel* model) {
    VertexChunkView v;
    if (!model || !model->vertexList) return v;
    v.code = model->vertexList[0] & 0xFFu;
    if (v.code == 255u) return {};
    v.count = model->vertexList[1] >> 16;
    v.data = reinterpret_cast<float*>(model->vertexList + 2);
    return v;
}

KwModel* NodeModel(const KwObject* node) { return node ? static_cast<KwModel*>(kwNodeConsoleModel(node)) : nullptr; }

// Counts a tree's nodes in pre-order, stopping past `limit` (and past that
// depth, so a tree that loops ends too).
int CountNodes(const KwObject* node, int limit, int depth = 0) {
    int n = 0;
    for (; node; node = node->sibling) {
        if (++n > limit || depth > ShapeNodeCount) return limit + 1;
        n += CountNodes(node->child, limit - n, depth + 1);
        if (n > limit) return limit + 1;
    }
    return n;
}

// Writes the nodes in pre-order (node, its children, then its siblings) and returns the next free
// index. AL_ShapeFlatten must keep the same order, since index i has to mean the same body part in
// the pet's tree, in each variant and in BlendFlags.
int FlattenSource(KwObject* node, KwObject** array, int index) {
    for (; node && index < ShapeNodeCount; node = node->sibling) {
        array[index++] = node;
        index = FlattenSource(node->child, array, index);
    }
    return index;
}

int AL_ShapeFlatten(ShapeNode* node, ShapeNode** array, int index) {
    for (; node && index < ShapeNodeCount; node = node->sibling) {
        array[index++] = node;
        index = AL_ShapeFlatten(node->child, array, index);
    }
    return index;
}

// Frees the node, everything below it and all siblings after it, so passing a node from the middle
// of a chain takes the rest of the chain along. The sibling link is read before the node is
// released. vertexData is not freed by itself because it points into vertexList.
void AL_ShapeFreeNode(ShapeNode* node) {
    while (node) {
        AL_ShapeFreeNode(node->child);
        ShapeNode* next = node->sibling;
        if (ShapeModel* m = node->model) {
            MemFree(m->model.vertexList, ShapeSource, 760);
            MemFree(m->model.polygonList, ShapeSource, 761);
            MemFree(m->savedPositions, ShapeSource, 762);
            MemFree(m->savedNormals, ShapeSource, 763);
            MemFree(m->springs, ShapeSource, 764);
            MemFree(m, ShapeSource, 765);
        }
        MemFree(node, ShapeSource, 767);
        node = next;
    }
}

// The extra units a copied polygon list is given past its walked length: each
// strip chunk adds (its units + 2 x its strips - 1) / 3 + 3.
std::size_t StripExtraUnits(const std::uint16_t* list, std::size_t units) {
    std::size_t extra = 0;
    for (std::size_t at = 0; at < units;) {
        const std::size_t size = AL_PolygonChunkUnits(list, at, units);
        if (!size) break;
        if ((list[at] & 0xFFu) >= 64u && at + 2 < units)
            extra += (list[at + 1] + 2u * (list[at + 2] & 0x3FFFu) - 1u) / 3u + 3u;
        at += size;
    }
    return extra;
}

ShapeNode* AL_ShapeBuildNode(const KwObject* source, const KwObject* reference, ShapeNode* parent);

// Copies a single node and its model data, leaving child and sibling unset for AL_ShapeBuildNode
// to link. That is why the error paths can hand the half-built node to AL_ShapeFreeNode: it
// reaches this node alone and not the rest of the tree.
ShapeNode* BuildOne(const KwObject* source, const KwObject* reference, ShapeNode* parent) {
    auto* node = static_cast<ShapeNode*>(MemCalloc(1, sizeof(ShapeNode), ShapeSource, 640));
    if (!node) return nullptr;
    node->flags = source->flags;
    node->position = source->position;
    std::copy(std::begin(source->angles), std::end(source->angles), node->angles);
    node->scale = source->scale;
    node->restPosition = source->position;
    // Without a matching reference node the offset is simply the source position. With x at 1.5 in
    // the source and 1.0 in the reference, the offset is 0.5.
    const KwVector r = reference ? reference->position : KwVector{0.0f, 0.0f, 0.0f};
    node->referenceOffset = {source->position.x - r.x, source->position.y - r.y, source->position.z - r.z};
    node->parent = parent;
    const KwModel* from = NodeModel(source);
    if (from) {
        auto* m = static_cast<ShapeModel*>(MemCalloc(1, sizeof(ShapeModel), ShapeSource, 652));
        if (!m) {
            AL_ShapeFreeNode(node);
            return nullptr;
        }
        node->model = m;
        m->model.centre = from->centre;
        m->model.radius = 0.0f;
        std::fill(std::begin(m->savedTex), std::end(m->savedTex), std::int16_t{-1});
        if (from->vertexList) {
            // The list is copied whole, end marker included, so the pet can change its vertices
            // without touching the shared source tree.
            const std::size_t words = VertexListWords(from);
            auto* copy = words ? static_cast<std::uint32_t*>(MemCalloc(words, 4, ShapeSource, 664)) : nullptr;
            if (!copy) {
                AL_ShapeFreeNode(node);
                return nullptr;
            }
            std::memcpy(copy, from->vertexList, words * 4);
            m->model.vertexList = copy;
            m->model.vertexWords = static_cast<std::uint32_t>(words);
            // Rows are handed out by build order, and only to models that have vertices: the first
            // such model gets row 0. Once the rows run out the node keeps no parameter row, though
            // the counter goes on.
            if (ParamRowCounter < ShapeModelLimit) node->param = &AL_ShapeNodeParams[ParamRowCounter];
            ++ParamRowCounter;
        }
        if (from->polygonList) {
            const std::size_t units =
                AL_PolygonListUnits(from->polygonList, from->polygonWords ? from->polygonWords : ListLimit);
            if (!units) {
                AL_ShapeFreeNode(node);
                return nullptr;
            }
            // The copy is larger than the list it holds, leaving room for the list to grow in
            // place. polygonWords and polygonUnits still record the walked length, not this
            // capacity.
            const std::size_t total = units + 23 + StripExtraUnits(from->polygonList, units);
            auto* copy = static_cast<std::uint16_t*>(MemCalloc(total, 2, ShapeSource, 690));
            if (!copy) {
                AL_ShapeFreeNode(node);
                return nullptr;
            }
            std::memcpy(copy, from->polygonList, units * 2);
            m->model.polygonList = copy;
            m->model.polygonWords = static_cast<std::uint32_t>(units);
            m->polygonUnits = static_cast<std::uint32_t>(units);
        }
    }
    return node;
}

// Copies a whole sibling chain with everything below it, walking the reference tree in step.
// Returns null on any failure, after freeing what this call had built, so a caller never receives
// a partial tree.
ShapeNode* AL_ShapeBuildNode(const KwObject* source, const KwObject* reference, ShapeNode* parent) {
    ShapeNode* first = nullptr;
    ShapeNode** link = &first;
    for (; source; source = source->sibling, reference = reference ? reference->sibling : nullptr) {
        ShapeNode* node = BuildOne(source, reference, parent);
        if (!node) {
            AL_ShapeFreeNode(first);
            return nullptr;
        }
        *link = node;
        // The node is linked into the chain before its children are built, so that freeing from
        // first also releases this node if the children fail.
        link = &node->sibling;
        if (source->child) {
            node->child = AL_ShapeBuildNode(source->child, reference ? reference->child : nullptr, node);
            // A null result can only mean failure here, because the source is known to have a
            // child.
            if (!node->child) {
                AL_ShapeFreeNode(first);
                return nullptr;
            }
        }
    }
    return first;
}

// Sets up the vertex pointers and the rest copies for the whole tree. The live list interleaves 6
// floats per vertex while the saved arrays hold 3 each: vertex 2 has its position at floats 12 to
// 14 and is saved at 6 to 8. On failure it returns false without cleaning up; AL_ShapeInit then
// frees the tree.
bool VertexArrays(ShapeNode* node) {
    for (; node; node = node->sibling) {
        ++NodeCounter;
        if (ShapeModel* m = node->model; m && m->model.vertexList) {
            const VertexChunkView v = VertexChunkOf(&m->model);
            m->vertexCount = v.count;
            m->vertexData = v.data;
            if (v.count) {
                m->savedPositions = static_cast<float*>(MemCalloc(v.count * 3, 4, ShapeSource, 720));
                m->savedNormals = static_cast<float*>(MemCalloc(v.count * 3, 4, ShapeSource, 721));
                m->springs = static_cast<VertexSpring*>(MemCalloc(v.count, sizeof(VertexSpring), ShapeSource, 722));
                if (!m->savedPositions || !m->savedNormals || !m->springs) return false;
                for (std::uint32_t i = 0; i < v.count; ++i) {
                    std::memcpy(m->savedPositions + 3 * i, v.data + 6 * i, 12);
                    std::memcpy(m->savedNormals + 3 * i, v.data + 6 * i + 3, 12);
                }
            }
        }
        if (!VertexArrays(node->child)) return false;
    }
    return true;
}

KwObject* const* ShapeTable() {
    if (ShapeTableOverride) return ShapeTableOverride;
    return static_cast<KwObject* const*>(DataDllLookupAs("AL_RootObject", DataKind::ChunkObjectList, ShapeTableEntries));
}

float Lerp(float p, float q, float t) { return p + (q - p) * t; }

// The blend of one value over the own-type variants.
struct BlendWeights {
    // a and b are the sizes of the two axes, g is the growth, and wa and wb share out the
    // influence between the axes, adding up to 1.
    float a, b, g, wa, wb;
    // The colour counterparts use axes and growth limited to the range -1 to 1, whereas the
    // geometry values are unlimited and an axis of 1.2 extrapolates past its variant.
    float ca, cb, cg, wca, wcb;
    int vx, vy; // variant of the first axis (2/3) and of the second (4/5)
};

// x0 is the value at growth 0; x1 is the neutral grown value, pulled towards xX by b and towards
// xY by a. Example: x0 = 0, x1 = 10, xX = 20, xY = 30, b = 0.25, a = 0.5, g = 0.5 gives 12.5 / 3 +
// 20 * 2 / 3 = 17.5, then 8.75 after growth.
float Blend(const BlendWeights& w, float x0, float x1, float xX, float xY) {
    const float m = Lerp(x1, xX, w.b) * w.wb + Lerp(x1, xY, w.a) * w.wa;
    return Lerp(x0, m, w.g);
}
float BlendColour(const BlendWeights& w, float x0, float x1, float xX, float xY) {
    const float m = Lerp(x1, xX, w.cb) * w.wcb + Lerp(x1, xY, w.ca) * w.wca;
    return Lerp(x0, m, w.cg);
}

// The node of one variant set (0 own, 1 or 2 a child set) for node i.
KwObject* Variant(const PetShapeBlock& s, int set, int v, int i) {
    // The arrays are laid out variant after variant with 40 nodes each, so node 7 of variant 4
    // sits at index 167. A set that is not allocated gives null.
    return s.variants[set] ? s.variants[set][v * ShapeNodeCount + i] : nullptr;
}

// Blends node i over the variants of `set` into the out values.
struct NodeValues {
    float position[3];
    float angles[3];
};
NodeValues BlendNode(const PetShapeBlock& s, const BlendWeights& w, int set, int i) {
    KwObject* v0 = Variant(s, set, 0, i);
    KwObject* v1 = Variant(s, set, 1, i);
    KwObject* vx = Variant(s, set, w.vx, i);
    KwObject* vy = Variant(s, set, w.vy, i);
    NodeValues out{};
    if (!v0 || !v1 || !vx || !vy) return out;
    // The loop below indexes from x to reach y and z, so it relies on the three floats of a
    // position lying next to each other.
    const float* p[4] = {&v0->position.x, &v1->position.x, &vx->position.x, &vy->position.x};
    for (int k = 0; k < 3; ++k) {
        out.position[k] = Blend(w, p[0][k], p[1][k], p[2][k], p[3][k]);
        out.angles[k] = Blend(w, static_cast<float>(v0->angles[k]), static_cast<float>(v1->angles[k]),
                              static_cast<float>(vx->angles[k]), static_cast<float>(vy->angles[k]));
    }
    return out;
}

// Blends node i's vertices, normals and first material colour into the own node
// (the other set's blend mixed in by h when `other` is not negative).
void BlendVertices(PetShapeBlock& s, const BlendWeights& w, int i, int other, float h) {
    ShapeNode* n = s.nodes[i];
    if (!n || !n->model || !n->model->savedPositions) return;
    ShapeModel* m = n->model;
    const KwModel* models[2][4] = {};
    for (int set = 0; set < 2; ++set) {
        const int which = set == 0 ? 0 : other;
        if (which < 0) continue;
        const int vs[4] = {0, 1, w.vx, w.vy};
        for (int k = 0; k < 4; ++k) {
            models[set][k] = NodeModel(Variant(s, which, vs[k], i));
            if (!models[set][k]) return;
        }
    }
    const float* data[2][4] = {};
    for (int set = 0; set < (other >= 0 ? 2 : 1); ++set)
        for (int k = 0; k < 4; ++k) {
            const VertexChunkView v = VertexChunkOf(models[set][k]);
            // All variants must match the pet's own vertex count, as they are read with one shared
            // index. This is tested before the first write, so a mismatch leaves the node's old
            // values whole.
            if (v.count != m->vertexCount || !v.data) return;
            data[set][k] = v.data;
        }
    for (std::uint32_t vtx = 0; vtx < m->vertexCount; ++vtx)
        for (int c = 0; c < 6; ++c) {
            // Components 0 to 2 are the position and 3 to 5 the normal. For vertex 2, component 4
            // is read at float 16 and stored in savedNormals at index 7.
            const std::size_t at = 6 * vtx + c;
            float r = Blend(w, data[0][0][at], data[0][1][at], data[0][2][at], data[0][3][at]);
            if (other >= 0) r = Lerp(r, Blend(w, data[1][0][at], data[1][1][at], data[1][2][at], data[1][3][at]), h);
            (c < 3 ? m->savedPositions : m->savedNormals)[3 * vtx + (c % 3)] = r;
        }
    // The colour occupies units 2 and 3 of the list, so a list shorter than 4 units has none to
    // blend.
    if (!m->model.polygonList || m->polygonUnits < 4) return;
    std::uint8_t bytes[2][4][4] = {};
    for (int set = 0; set < (other >= 0 ? 2 : 1); ++set)
        for (int k = 0; k < 4; ++k) {
            const KwModel* src = models[set][k];
            if (!src->polygonList) return;
            std::memcpy(bytes[set][k], src->polygonList + 2, 4);
        }
    std::uint8_t out[4];
    for (int b = 0; b < 4; ++b) {
        // The four bytes are blended one at a time, since blending them as one number would carry
        // from one channel into the next.
        float r = BlendColour(w, bytes[0][0][b], bytes[0][1][b], bytes[0][2][b], bytes[0][3][b]);
        if (other >= 0)
            r = Lerp(r, BlendColour(w, bytes[1][0][b], bytes[1][1][b], bytes[1][2][b], bytes[1][3][b]), h);
        // The fraction is dropped and the result limited before narrowing; otherwise an
        // extrapolated 260 would wrap round to 4.
        out[b] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(r), 0, 255));
    }
    std::memcpy(m->model.polygonList + 2, out, 4);
}

// Angles lose their fraction in the cast. restPosition is left alone and keeps the value from the
// build.
void ApplyNodeValues(ShapeNode* n, const NodeValues& v) {
    n->position = {v.position[0], v.position[1], v.position[2]};
    for (int k = 0; k < 3; ++k) n->angles[k] = static_cast<Angle>(v.angles[k]);
}

} // namespace

// A row belongs to a place in the build order, not to a named part, so inserting or moving a row
// shifts the parameters of the models after it.
const ShapeNodeParam AL_ShapeNodeParams[ShapeModelLimit] = {
#define ROW(t, b, s, x, y, z) {{0.123f, -0.043f, 0.86f, 0.032f}, 1.0f, 0.5f, t, b, s, {x, y, z}}
    ROW(0.6f, 0.02f, 0.2f, 0, 0.2f, 0.2f),  ROW(0, 0.2f, 0.1f, 0, 0, 0),       ROW(0.1f, 0.01f, 0.1f, 0, -1.5f, -0.2f),
    ROW(0, 0.3f, 0.25f, 0, 0.2f, 0.5f),     ROW(0, 0.2f, 0.1f, 0, 0, 0),       ROW(0.1f, 0.01f, 0.1f, 0, -1.5f, -0.2f),
    ROW(0.8f, 0, 0.05f, 0, 1.2f, 1.25f),    ROW(0, 0, 0, 0, 0, 0),             ROW(0, 0, 0, 0, 0, 0),
    ROW(0, 0, 0, 0, 0, 0),                  ROW(0, 0, 0, 0, 0, 0),             ROW(0, 0.25f, 0.2f, 0, 0, 0),
    ROW(0, 0.25f, 0.2f, 0, 0, 0),           ROW(0, 0.15f, 0, 0, 0.5f, 0.25f),  ROW(0, 0.25f, 0.2f, 0, 0, 0),
    ROW(0, 0.25f, 0.2f, 0, 0, 0),           ROW(0, 0.25f, 0.2f, 0, 0, 0),      ROW(0, 0.25f, 0.2f, 0, 0, 0),
    ROW(0, 0.25f, 0.2f, 0, 0, 0),           ROW(0, 0.25f, 0.2f, 0, 0, 0),
#undef ROW
};

// Gives a chunk's size in 16-bit units, header included, or 0 at the end marker, past the limit,
// or when the length unit is out of reach. Code 17 gives 2 + 2 = 4 units, code 23 gives 8, and
// code 64 followed by a length of 10 gives 12. The size itself may still reach past the limit;
// callers have to check that.
std::size_t AL_PolygonChunkUnits(const std::uint16_t* list, std::size_t at, std::size_t limit) {
    if (at >= limit) return 0;
    const std::uint32_t code = list[at] & 0xFFu;
    if (code == 255u) return 0;
    if (code < 8) return 1;
    if (code < 16) return 2;
    if (code < 32)
        return 2 + ((code == 17 || code == 18 || code == 20)   ? 2
                    : (code == 19 || code == 21 || code == 22) ? 4
                    : code == 23                               ? 6
                                                               : 0);
    if (at + 1 >= limit) return 0;
    return 2 + static_cast<std::size_t>(list[at + 1]);
}

// Returns the length including the end marker, or 0 for a list that is null, broken or
// unterminated. Chunks of 4 and 12 units followed by the marker give 17. A chunk that overruns the
// limit ends the loop and so gives 0 too.
std::size_t AL_PolygonListUnits(const std::uint16_t* list, std::size_t limit) {
    if (!list) return 0;
    std::size_t at = 0;
    while (at < limit) {
        if ((list[at] & 0xFFu) == 255u) return at + 1;
        const std::size_t size = AL_PolygonChunkUnits(list, at, limit);
        if (!size) return 0;
        at += size;
    }
    return 0;
}

// Checks what the blend relies on when it reads different trees with one node index: the same node
// total, vertices of 6 floats, and equal vertex counts. It stops at the first problem, and why, if
// given, receives null on success.
bool AL_ShapeTableCheck(KwObject* const* table, int entries, const char** why) {
    const char* reason = nullptr;
    int counts[ShapeNodeCount] = {};
    bool seen = false;
    for (int e = 0; e < entries && !reason; ++e) {
        KwObject* tree = table[e];
        if (!tree) {
            reason = "an entry is empty";
            break;
        }
        if (CountNodes(tree, ShapeNodeCount) != ShapeNodeCount) {
            reason = "a tree does not hold exactly 40 nodes";
            break;
        }
        KwObject* nodes[ShapeNodeCount] = {};
        FlattenSource(tree, nodes, 0);
        int models = 0;
        for (int i = 0; i < ShapeNodeCount && !reason; ++i) {
            const KwModel* m = NodeModel(nodes[i]);
            // -1 stands for a node without vertices, so a node that has vertices in one tree and
            // none in another is refused as well.
            int count = -1;
            if (m) {
                ++models;
                if (m->vertexList) {
                    const VertexChunkView v = VertexChunkOf(m);
                    if (v.code != 41u) reason = "a model's vertices are not of the position-and-normal kind";
                    else if (m->vertexWords && 2u + 6u * v.count >= m->vertexWords) reason = "a vertex chunk runs past its list";
                    count = static_cast<int>(v.count);
                }
            }
            // The first tree sets the counts that every later entry, of whatever type, must match.
            if (!seen) counts[i] = count;
            else if (counts[i] != count) reason = "the variants' vertex counts differ";
        }
        if (models > ShapeModelLimit) reason = "a tree carries more than 20 models";
        seen = true;
    }
    if (why) *why = reason;
    return reason == nullptr;
}

// Forgetting the checked table forces a new check at the next AL_ShapeInit, even if the same
// pointer is set again with changed contents.
void AL_ShapeTableSet(KwObject* const* table) {
    ShapeTableOverride = table;
    CheckedTable = nullptr;
}

// Builds the complete shape and returns 1, or returns 0 with no shape when the table is refused,
// the type is out of range or memory runs out. The type is read from the pet's record, so it has
// to be stored there first.
int AL_ShapeInit(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return 0;
    PetShapeBlock& s = pet->shape;
    ParamRowCounter = 0;
    NodeCounter = 0;
    KwObject* const* table = ShapeTable();
    if (!table) return 0;
    if (CheckedTable != table) {
        const char* why = nullptr;
        CheckedGood = AL_ShapeTableCheck(table, ShapeTableEntries, &why);
        CheckedTable = table;
        if (!CheckedGood) RuntimeDiagnostic("Garden: the body trees \"AL_RootObject\" are refused: %s.\n", why);
    }
    if (!CheckedGood) return 0;
    const int type = pet->record[PetOff::Type];
    if (type < 2 || type > PetTypeLast) return 0;
    // Each type owns six consecutive entries: type 2 starts at 0, type 5 at 18. Entries 6 and 12,
    // where types 3 and 4 would start, hold the two alternative child sets.
    const int base = (type - 2) * 6;
    // The pet's tree starts as a copy of variant 0 of its type. The reference is table[2] for
    // every type, so the offsets of all types are measured against one common tree.
    s.root = AL_ShapeBuildNode(table[base], table[2], nullptr);
    if (!s.root) return 0;
    AL_ShapeFlatten(s.root, s.nodes, 0);
    const int firsts[3] = {base, 6, 12};
    for (int set = 0; set < 3; ++set) {
        // These arrays only borrow pointers into the shared table: the arrays belong to the pet,
        // the trees do not.
        s.variants[set] = static_cast<KwObject**>(
            MemCalloc(ShapeVariantCount * ShapeNodeCount, sizeof(KwObject*), ShapeSource, 800 + set));
        if (!s.variants[set]) {
            AL_ShapeFree(task);
            return 0;
        }
        for (int v = 0; v < ShapeVariantCount; ++v)
            FlattenSource(table[firsts[set] + v], s.variants[set] + v * ShapeNodeCount, 0);
    }
    // This has to come before the morph, which skips the vertices of any node that has no saved
    // arrays yet.
    if (!VertexArrays(s.root)) {
        AL_ShapeFree(task);
        return 0;
    }
    AL_PaletteBlockAlloc(task);
    AL_ShapeMorph(task);
    // The morph has filled only the saved copy; this step carries the blended vertices into the
    // live lists before springs and matrices are set up.
    AL_ShapeRestoreVertices(task, s.root);
    AL_ShapeSetSprings(task);
    AL_ShapeCalcMatrices(task);
    AL_ShapeReapplyColor(task);
    return 1;
}

// Turns the axes, growth and alignment in the pet's record into weights and rewrites the node
// values, rest vertices and colours from the variants. It starts from the source trees each time,
// so repeated calls do not add up.
void AL_ShapeMorph(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record || !pet->shape.root) return;
    PetShapeBlock& s = pet->shape;
    const std::uint8_t* r = pet->record;
    float b = PetGetF(r, PetOff::AxisB), a = PetGetF(r, PetOff::AxisA), g = PetGetF(r, PetOff::Growth);
    const int type = r[PetOff::Type];
    BlendWeights w{};
    // The sign of an axis picks the variant and its size gives the strength. With A at -0.5 and B
    // at 0.25, variants 4 and 3 are used with wa = 0.667 and wb = 0.333.
    if (a < 0) {
        w.vy = 4;
        a = -a;
    } else {
        w.vy = 5;
    }
    if (b < 0) {
        w.vx = 2;
        b = -b;
    } else {
        w.vx = 3;
    }
    // Keeps the divisions below defined when both axes are 0: the weights then become 0.5 each,
    // and the result stays practically at variant 1.
    if (a == 0.0f) a = 1e-6f;
    if (b == 0.0f) b = 1e-6f;
    w.a = a;
    w.b = b;
    w.g = g;
    w.wa = a / (a + b);
    w.wb = b / (a + b);
    w.ca = std::clamp(a, -1.0f, 1.0f);
    w.cb = std::clamp(b, -1.0f, 1.0f);
    w.cg = std::clamp(g, -1.0f, 1.0f);
    w.wca = w.ca / (a + b);
    w.wcb = w.cb / (a + b);
    AL_PaletteCompute(pet->record, task, s.paletteSlot);
    AL_HeadBallColor(task);
    if (type == PetTypeChild) {
        const float value = PetGetF(r, PetOff::AlignmentValue);
        float h = std::fabs(value);
        if (h == 0.0f) h = 1e-7f;
        // The sign of the alignment picks the child set and its size the share. At -0.25, set 2 is
        // mixed in by a quarter, so an own value of 8 and an alternative of 12 give 9.
        const int other = value < 0 ? 2 : 1;
        for (int i = 0; i < ShapeNodeCount; ++i) {
            ShapeNode* n = s.nodes[i];
            if (!n) continue;
            if (BlendFlags[i] & 1) BlendVertices(s, w, i, other, h);
            // A child's nodes all take the blended position and angles, whatever bit 1 of their
            // flags says; only the other types obey that bit.
            const NodeValues own = BlendNode(s, w, 0, i), alt = BlendNode(s, w, other, i);
            NodeValues mix;
            for (int k = 0; k < 3; ++k) {
                mix.position[k] = Lerp(own.position[k], alt.position[k], h);
                mix.angles[k] = Lerp(own.angles[k], alt.angles[k], h);
            }
            ApplyNodeValues(n, mix);
        }
    } else {
        for (int i = 0; i < ShapeNodeCount; ++i) {
            ShapeNode* n = s.nodes[i];
            if (!n) continue;
            if (BlendFlags[i] & 1) BlendVertices(s, w, i, -1, 0.0f);
            if (BlendFlags[i] & 2) ApplyNodeValues(n, BlendNode(s, w, 0, i));
        }
    }
    // The blend has just overwritten material bytes in the polygon lists, so a pet with a colour
    // of its own needs it applied again afterwards.
    if (r[PetOff::Colour]) AL_ShapeReapplyColor(task);
    s.flags &= static_cast<std::uint16_t>(~ShapeFlagStale);
}

// Copies the saved rest vertices back over the live ones, undoing any deformation. It covers the
// node, its later siblings and everything below them, so passing the root covers the whole pet.
void AL_ShapeRestoreVertices(Task* task, ShapeNode* node) {
    for (; node; node = node->sibling) {
        if (ShapeModel* m = node->model; m && m->vertexData && m->savedPositions)
            for (std::uint32_t i = 0; i < m->vertexCount; ++i) {
                std::memcpy(m->vertexData + 6 * i, m->savedPositions + 3 * i, 12);
                std::memcpy(m->vertexData + 6 * i + 3, m->savedNormals + 3 * i, 12);
            }
        AL_ShapeRestoreVertices(task, node->child);
    }
}

void AL_ShapeExec(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->shape.root) return;
    PetShapeBlock& s = pet->shape;
    // The rebuild comes before the motion step, so the motion of this frame already works on the
    // new shape. AL_ShapeMorph clears the flag, which keeps this from running every frame.
    if (s.flags & ShapeFlagStale) {
        AL_ShapeMorph(task);
        AL_ShapeSetSprings(task);
    }
    ColliHitCursorReset();
    const CollisionHit* hit = task->work && task->work->collision ? ColliFindHitOnShapeByCode(task, 1, 150) : nullptr;
    // The flag describes the current frame only: it is cleared as soon as no such hit is found.
    if (hit && hit->other) {
        s.flags |= ShapeFlagSurface150;
    } else {
        s.flags &= static_cast<std::uint16_t>(~ShapeFlagSurface150);
    }
    for (PetHeldModel& held : s.held) {
        if (!held.object) continue;
        // The target acts as a switch, not a size: 0 shrinks the model by 0.1 a frame and then
        // drops it, while any other value, even 0.5, grows it to full size. Only the pointer is
        // dropped here; the object is not freed.
        if (held.target == 0.0f) {
            held.scale -= 0.1f;
            if (held.scale < 0.0f) {
                held.scale = 0.0f;
                held.object = nullptr;
            }
        } else {
            held.scale = std::min(held.scale + 0.1f, 1.0f);
        }
    }
    AL_ShapeMotionExec(task);
}

void AL_ShapeFree(Task* task) { AL_ShapeFreeWork(AL_PetWorkOf(task)); }

// Releases what the pet owns and clears every pointer into the freed tree, including the flat node
// array and the face's nodes, so that none is left dangling. For the variants only the pointer
// arrays go; the shared source trees remain.
void AL_ShapeFreeWork(PetWork* pet) {
    if (!pet) return;
    PetShapeBlock& s = pet->shape;
    for (KwObject**& v : s.variants) {
        MemFree(v, ShapeSource, 900);
        v = nullptr;
    }
    MemFree(s.palette, ShapeSource, 903);
    s.palette = nullptr;
    AL_ShapeFreeNode(s.root);
    s.root = nullptr;
    std::fill(std::begin(s.nodes), std::end(s.nodes), nullptr);
    pet->face.eyeNodes[0] = pet->face.eyeNodes[1] = pet->face.mouthNode = nullptr;
}

// Rebuilds the pet as another type. Types 3 and 4 are refused, as their entries in the table serve
// as the alternative child sets; a refused type leaves the present shape untouched.
int AL_ShapeChangeType(Task* task, int type) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return 0;
    if (type > PetTypeLast || type < 2 || type == 3 || type == 4) return 0;
    AL_ShapeFree(task);
    // The new type must be in the record before AL_ShapeInit, which picks the trees from it. The
    // face, head mark and parts follow because the tree they were set up on has been freed.
    pet->record[PetOff::Type] = static_cast<std::uint8_t>(type);
    AL_ShapeInit(task);
    AL_FaceInit(task);
    AL_HeadMarkInit(task);
    AL_PartsApply(task);
    AL_PerceptionInit(task);
    return 1;
}
