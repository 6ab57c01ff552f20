// The pets' body trees "AL_RootObject": one 40-node tree of small chunk models
// (position-and-normal vertices, a body texture of "AL_BODY" over a white
// material), used for every entry of the table (all types, all variants, both
// alternative child sets). The pet faces +z: a round torso with arms, feet and
// a tail, a head with ears, two eyes with their lids (textures of "AL_EYE"), a
// mouth (two textures of "AL_MOUTH"), a pair of small wings, and the empty
// nodes the face, the head mark and the accessory hang on. Beside them the
// three cube cocoons "MayuObjectList".
#include "tools/datalib/writer/DataLibraryWriter.h"

#include <array>
#include <bit>
#include <vector>

namespace {

struct BoxDesc {
    float hx, hy, hz;    // half sizes
    float cx, cy, cz;    // centre in the node's frame
    std::uint16_t texA;  // texture of the front face
    std::uint16_t texB;  // texture of the other faces
    std::uint32_t colour;
};

struct PetModel {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
};

void BuildModel(PetModel& m, const BoxDesc& b) {
    // Six faces of four vertices each, with flat normals: normal, across, up.
    const float faces[6][3][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    const float half[3] = {b.hx, b.hy, b.hz}, centre[3] = {b.cx, b.cy, b.cz};
    m.vertices = {41u | ((1u + 24u * 6u) << 16), 24u << 16};
    for (const auto& f : faces) {
        for (int c = 0; c < 4; ++c) {
            const float su = (c & 1) ? 1.0f : -1.0f, sv = (c & 2) ? 1.0f : -1.0f;
            for (int k = 0; k < 3; ++k)
                m.vertices.push_back(std::bit_cast<std::uint32_t>(centre[k] + (f[0][k] + f[1][k] * su + f[2][k] * sv) * half[k]));
            for (int k = 0; k < 3; ++k) m.vertices.push_back(std::bit_cast<std::uint32_t>(f[0][k]));
        }
    }
    m.vertices.push_back(255u);
    const std::uint32_t c = b.colour;
    // The material colour as the chunk drawer reads it: red, green, then blue, alpha.
    m.polygons = {17, 2, static_cast<std::uint16_t>(((c >> 16) & 0xFF) | (((c >> 8) & 0xFF) << 8)),
                  static_cast<std::uint16_t>((c & 0xFF) | ((c >> 24) << 8))};
    auto strip = [&](int first, int faces) {
        m.polygons.push_back(8);
        m.polygons.push_back(first == 0 ? b.texA : b.texB);
        m.polygons.push_back(65 | 0x1000); // double-sided
        m.polygons.push_back(static_cast<std::uint16_t>(1 + faces * (1 + 4 * 3)));
        m.polygons.push_back(static_cast<std::uint16_t>(faces));
        for (int f = first; f < first + faces; ++f) {
            m.polygons.push_back(4);
            for (int k : {0, 1, 2, 3}) {
                m.polygons.push_back(static_cast<std::uint16_t>(f * 4 + k));
                m.polygons.push_back((k & 1) ? 255 : 0);
                m.polygons.push_back((k & 2) ? 0 : 255);
            }
        }
    };
    strip(0, 1);
    strip(1, 5);
    m.polygons.push_back(255);
    m.model = {m.vertices.data(), m.polygons.data(), {b.cx, b.cy, b.cz}, 0.0f,
               static_cast<std::uint32_t>(m.vertices.size()), static_cast<std::uint32_t>(m.polygons.size())};
}

struct NodeRow {
    int parent;
    float x, y, z;
    int model; // index into Boxes, -1 none
};

constexpr std::uint32_t White = 0xFFFFFFFFu;
const BoxDesc Boxes[] = {
    {1.3f, 1.2f, 1.1f, 0, 0, 0, 0, 0, White},          // 0 torso
    {0.4f, 0.28f, 0.28f, 0.1f, 0, 0, 0, 0, White},     // 1 arm
    {0.4f, 0.22f, 0.55f, 0, 0, 0.1f, 0, 0, White},     // 2 foot
    {0.22f, 0.22f, 0.4f, 0, 0, -0.2f, 0, 0, White},    // 3 tail
    {1.25f, 1.05f, 1.05f, 0, 0, 0, 0, 0, White},       // 4 head
    {0.28f, 0.36f, 0.06f, 0, 0, 0, 0, 0, White},       // 5 eye
    {0.3f, 0.03f, 0.2f, 0, 0, 0.2f, 0, 0, White},      // 6 lid
    {0.2f, 0.45f, 0.2f, 0, 0.3f, 0, 0, 0, White},      // 7 ear
    {0.32f, 0.14f, 0.06f, 0, 0, 0, 0, 0, White},       // 8 mouth
    {0.45f, 0.3f, 0.08f, 0, 0, 0, 0, 0, White},        // 9 wing
};
constexpr int BoxCount = sizeof Boxes / sizeof Boxes[0];

const NodeRow Nodes[40] = {
    {-1, 0, 0, 0, -1},          // 0 root
    {0, 0, 1.3f, 0, 0},         // 1 torso
    {1, 1.3f, 0.3f, 0, -1},     // 2 shoulder
    {2, 0.3f, 0, 0, 1},         // 3 arm
    {3, 0.55f, 0, 0, -1},       // 4 hand
    {1, 0.65f, -1.1f, 0, -1},   // 5 hip
    {5, 0, -0.05f, 0.1f, 2},    // 6 foot
    {1, 0, -0.6f, -1.1f, -1},   // 7 tail base
    {7, 0, 0, -0.2f, 3},        // 8 tail
    {1, -1.3f, 0.3f, 0, -1},    // 9 shoulder
    {9, -0.3f, 0, 0, 1},        // 10 arm
    {10, -0.55f, 0, 0, -1},     // 11 hand
    {1, -0.65f, -1.1f, 0, -1},  // 12 hip
    {12, 0, -0.05f, 0.1f, 2},   // 13 foot
    {1, 0, 1.2f, 0, -1},        // 14 neck
    {14, 0, 0, 0, -1},          // 15 head frame
    {15, 0, 1.1f, 0, 4},        // 16 head
    {16, 0.48f, 0.15f, 1.02f, -1}, // 17 side
    {17, 0, 0, 0.03f, 5},       // 18 eye
    {17, 0, 0.36f, 0.06f, 6},   // 19 lid
    {16, -0.48f, 0.15f, 1.02f, -1}, // 20 side
    {20, 0, 0, 0.03f, 5},       // 21 eye
    {20, 0, 0.36f, 0.06f, 6},   // 22 lid
    {16, 0.75f, 0.9f, 0, -1},   // 23 ear base
    {23, 0, 0, 0, 7},           // 24 ear
    {16, -0.75f, 0.9f, 0, -1},  // 25 ear base
    {25, 0, 0, 0, 7},           // 26 ear
    {16, 0, -0.45f, 1.06f, 8},  // 27 mouth
    {16, 0, -1.25f, 1.0f, -1},  // 28 front (the chest below the face)
    {16, 0, 0, 0, -1},          // 29
    {16, 0, 0, 0, -1},          // 30
    {16, 0, 0, 0, -1},          // 31
    {16, 0, 0, 0, -1},          // 32
    {15, 0, 3.2f, 0, -1},       // 33 head mark
    {33, 0, 0, 0, -1},          // 34
    {1, 0, 0, 1.1f, -1},        // 35 accessory
    {1, 0, 0.6f, -1.1f, -1},    // 36 back
    {36, 0.5f, 0, 0, 9},        // 37 wing
    {36, 0, 0, 0, -1},          // 38
    {38, -0.5f, 0, 0, 9},       // 39 wing
};

struct PetBody {
    PetModel models[BoxCount];
    KwObject nodes[40];
    KwObject* table[144];
};

PetBody& Build() {
    static PetBody body;
    for (int i = 0; i < BoxCount; ++i) BuildModel(body.models[i], Boxes[i]);
    // The mouth shows two textures: its front and the rest.
    body.models[8].polygons[5] = 2;
    body.models[8].polygons[5 + 3 + 1 + 13 + 1] = 1;
    for (int i = 0; i < 40; ++i) {
        const NodeRow& r = Nodes[i];
        body.nodes[i] = KwObject{0u, r.model >= 0 ? &body.models[r.model].model : nullptr, {r.x, r.y, r.z}, {0, 0, 0},
                                 {1, 1, 1}, nullptr, nullptr, 0.0f};
    }
    // Children and siblings from the parents, in pre-order.
    for (int i = 1; i < 40; ++i) {
        KwObject* parent = &body.nodes[Nodes[i].parent];
        if (!parent->child) {
            parent->child = &body.nodes[i];
        } else {
            KwObject* last = parent->child;
            while (last->sibling) last = last->sibling;
            last->sibling = &body.nodes[i];
        }
    }
    for (KwObject*& entry : body.table) entry = &body.nodes[0];
    return body;
}

PetBody& Body = Build();
const datalib::Exported PetBodyExport{"AL_RootObject", Body.table, DataKind::ChunkObjectList, 144};

// The cocoons "MayuObjectList", by kind: evolution (pale cream), rebirth (pink)
// and death (grey); each one cube over a pet, drawn with the body texture.
struct Cocoons {
    PetModel models[3];
    KwObject nodes[3];
    KwObject* list[3];
};

Cocoons& BuildCocoons() {
    static Cocoons c;
    const std::uint32_t colours[3] = {0xFFFFF0C8u, 0xFFFFA0C8u, 0xFF8C8C9Cu};
    for (int i = 0; i < 3; ++i) {
        BuildModel(c.models[i], {2.6f, 2.8f, 2.6f, 0.0f, 2.6f, 0.0f, 0, 0, colours[i]});
        c.nodes[i] = KwObject{0u, &c.models[i].model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        c.list[i] = &c.nodes[i];
    }
    return c;
}

Cocoons& CocoonSet = BuildCocoons();
const datalib::Exported CocoonExport{"MayuObjectList", CocoonSet.list, DataKind::ChunkObjectList, 3};

} // namespace
