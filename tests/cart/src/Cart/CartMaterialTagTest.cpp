// The course models' material tags: a tag's texture written into the tagged
// materials of one model tree only, and the gate's panel places found in a tree.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwBasicModel.h"

#include <gtest/gtest.h>

namespace {

// Two trees: a gate (root with a panel child) and a poster, three materials each.
struct TaggedTrees {
    // Each node has its own materials, so a write that reaches the wrong node shows up in that
    // node's array.
    KwBasicMaterial gateMaterials[3] = {};
    KwBasicMaterial panelMaterials[3] = {};
    KwBasicMaterial posterMaterials[3] = {};
    KwBasicModel gateModel{}, panelModel{}, posterModel{};
    KwObject gate{}, panel{}, poster{};
    DataMaterialTag gateTags[4] = {};
    DataMaterialTag posterTags[1] = {};
    DataMaterialTagRow table[3] = {};

    // The nodes, models and table rows point into this object's own members, so it must not be
    // copied or moved once built.
    TaggedTrees() {
        auto node = [](KwObject& o, KwBasicModel& m, KwBasicMaterial* materials) {
            m.materials = materials;
            m.materialCount = 3;
            o.model = &m;
            o.form = KwModelForm::Basic;
        };
        node(gate, gateModel, gateMaterials);
        node(panel, panelModel, panelMaterials);
        node(poster, posterModel, posterMaterials);
        // Makes the panel part of the gate's tree, so tags in the gate's row may name it although
        // the row names only the root.
        gate.child = &panel;
        // The panel's material 1 keeps attribute bits above the texture number.
        panelMaterials[1].texture = 0x8000u | 5u;
        // A tag holds its number, the node and the index of the material on that node. The number
        // 0x49 appears three times here and once more in the poster's row.
        gateTags[0] = {0x48, &gate, 0};
        gateTags[1] = {0x49, &gate, 2};
        gateTags[2] = {0x49, &panel, 1};
        gateTags[3] = {0x49, &panel, 7}; // past the panel's materials
        posterTags[0] = {0x49, &poster, 0};
        table[0] = {&gate, 4, gateTags};
        table[1] = {&poster, 1, posterTags};
        // A row without a tree ends the table.
        table[2] = {nullptr, 0, nullptr};
    }
};

TEST(MaterialTags, ATagChangesItsMaterialsInTheNamedTreeOnly) {
    struct Case {
        const char* name;
        std::uint32_t tag;
        int texture;
        int changed;
        std::uint32_t gate0, gate2, panel1, poster0;
    };
    const Case cases[] = {
        {"the plate of the gate and its panel", 0x49, 0x45, 2, 0, 0x45, 0x8000u | 0x45, 0},
        {"one lamp", 0x48, 0x0D, 1, 0x0D, 0, 0x8000u | 5u, 0},
        {"a tag the tree does not carry", 0x27, 12, 0, 0, 0, 0x8000u | 5u, 0},
        {"a number past 14 bits keeps its low bits", 0x49, 0x4000 | 0x49, 2, 0, 0x49, 0x8000u | 0x49, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh trees for each case, so textures written by one case do not reach the next.
        TaggedTrees t;
        // The result counts the materials written. Tag 0x49 has three entries in the gate's row,
        // but index 7 lies past the panel's three materials and is skipped, which leaves 2.
        EXPECT_EQ(MaterialTagSet(t.table, &t.gate, c.tag, c.texture), c.changed);
        EXPECT_EQ(t.gateMaterials[0].texture, c.gate0);
        EXPECT_EQ(t.gateMaterials[2].texture, c.gate2);
        // Only the low 14 bits are replaced: 0x8000 | 5 becomes 0x8000 | 0x45, and a texture of
        // 0x4000 | 0x49 is written as 0x49 with the 0x8000 kept.
        EXPECT_EQ(t.panelMaterials[1].texture, c.panel1);
        EXPECT_EQ(t.posterMaterials[0].texture, c.poster0) << "another tree's tag of the same number";
    }
    TaggedTrees t;
    EXPECT_EQ(MaterialTagSet(nullptr, &t.gate, 0x49, 1), 0);
    EXPECT_EQ(MaterialTagSet(t.table, &t.panel, 0x49, 1), 0) << "a panel is no row's tree";
}

// A plate of two quads: the arrows (material 0, tagged 0x42) and a lamp
// (material 1, tagged 0x49), each with its own texture coordinates.
struct ScrolledPlate {
    // Both quads use indices 0 to 3, but each into its own coordinates, so moving one leaves the
    // other alone.
    std::uint16_t indices[2][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}};
    KwBasicUv uvs[2][4] = {{{0, 255}, {255, 255}, {0, 0}, {255, 0}}, {{0, 255}, {255, 255}, {0, 0}, {255, 0}}};
    KwBasicMeshSet sets[2] = {};
    KwBasicMaterial materials[2] = {};
    KwBasicModel model{};
    KwObject plate{}, other{};
    DataMaterialTag tags[2] = {};
    DataMaterialTagRow table[2] = {};

    ScrolledPlate() {
        for (int i = 0; i < 2; ++i) {
            // One word holds both the mesh kind and the material number, and that number is what
            // ties a tag's material to its mesh set.
            sets[i].kindMaterial = static_cast<std::uint16_t>(kKwBasicQuads | i);
            sets[i].polygonCount = 1;
            sets[i].indices = indices[i];
            sets[i].indexWords = 4;
            sets[i].uvs = uvs[i];
        }
        model.meshSets = sets;
        model.meshSetCount = 2;
        model.materials = materials;
        model.materialCount = 2;
        plate.model = &model;
        plate.form = KwModelForm::Basic;
        // The UV tag names material 0 only. The lamp's tag sits in the same row to show that other
        // tag numbers are passed over.
        tags[0] = {MaterialTagUv, &plate, 0};
        tags[1] = {0x49, &plate, 1};
        table[0] = {&plate, 2, tags};
        table[1] = {nullptr, 0, nullptr};
    }
    // The scroll keeps the base of coordinates that live in this object, so it has to be undone
    // before they go, also when a test ends early. The test below restores by hand first, so this
    // second call finds nothing left to undo.
    ~ScrolledPlate() { MaterialUvScrollRestore(); }
};

TEST(MaterialTags, AUvScrollMovesTheTaggedCoordinatesFromTheirBase) {
    ScrolledPlate t;
    struct Case {
        int u, v;
        std::int16_t firstU, firstV; // the first corner (0, 255) moved
    };
    // Each scroll moves from the stored base, not from the last scroll; the
    // 16-bit coordinates wrap as the stored words do.
    const Case cases[] = {{0, 100, 0, 355}, {0, 300, 0, 555}, {10, 0, 10, 255}, {0, 0x3FFF, 0, 16638},
                          {0, 32767, 0, -32514}};
    // The first corner's v starts at 255. A scroll of 300 after one of 100 gives 555, not 655, and
    // 255 + 32767 = 33022 wraps to 33022 - 65536 = -32514.
    for (const Case& c : cases) {
        EXPECT_EQ(MaterialUvScroll(t.table, &t.plate, c.u, c.v), 1);
        EXPECT_EQ(t.uvs[0][0].u, c.firstU) << c.v;
        EXPECT_EQ(t.uvs[0][0].v, c.firstV) << c.v;
        EXPECT_EQ(t.uvs[1][0].v, 255) << "the lamp's coordinates are no UV entry";
    }
    EXPECT_EQ(t.uvs[0][3].u, 255);
    // This corner's v starts at 0, so the same scroll just fits in 16 bits and does not wrap.
    EXPECT_EQ(t.uvs[0][3].v, static_cast<std::int16_t>(32767));
    EXPECT_EQ(MaterialUvScroll(t.table, &t.other, 0, 5), 0) << "a tree no row names";
    EXPECT_EQ(MaterialUvScroll(nullptr, &t.plate, 0, 5), 0);
    MaterialUvScrollRestore();
    // Checked after a scroll that wrapped, so the base must come from the stored copy.
    EXPECT_EQ(t.uvs[0][0].v, 255) << "the course's end puts the base back";
    EXPECT_EQ(t.uvs[0][3].v, 0);
}

TEST(MaterialTags, NodeFindParentFindsTheChildOrSiblingLink) {
    // The links run root to a by child, a to b by sibling, and b to c by child.
    KwObject root{}, a{}, b{}, c{}, stray{};
    root.child = &a;
    a.sibling = &b;
    b.child = &c;
    struct Case {
        // Mode 0 looks for the node whose child link leads to the given one, mode 1 for the node
        // whose sibling link does. So b is found from a in mode 1, but has no parent in mode 0.
        int mode;
        const KwObject* node;
        const KwObject* parent;
    };
    const Case cases[] = {
        {0, &a, &root}, {1, &b, &a}, {0, &c, &b}, {1, &a, nullptr}, {0, &b, nullptr}, {0, &stray, nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(NodeFindParent(k.mode, &root, k.node), k.parent);
    // An empty tree gives null as well.
    EXPECT_EQ(NodeFindParent(0, nullptr, &a), nullptr);
}

TEST(MaterialTags, PostersShowTheirFourPictures) {
    const int textures[] = {12, 39, 67, 68};
    for (int picture = 0; picture < 4; ++picture) EXPECT_EQ(PosterPictureTexture(picture), textures[picture]);
    EXPECT_EQ(PosterPictureTexture(4), 12) << "a picture past the four shows the first";
    EXPECT_EQ(PosterPictureTexture(-1), 12);
}

} // namespace
