// The cut scenes' file builders.
#include "tools/event/EventBuild.h"

#include "tools/chunk/ChunkBuild.h"
#include "tools/prs/PrsCompress.h"

#include <cstring>

namespace eventbuild {

namespace {

// Stores the value big-endian, top byte first: 0x8125FE60 becomes 81 25 FE 60. The vector is not
// grown, so the caller must already have made room for all four bytes.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// The 16-bit counterpart of Put32, with the same need for room. Signed fields are cast to unsigned
// before they come here, so -1 is stored as FF FF.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// The faces of the sample cube model (tools/chunk CubeModel): normal, then
// the two axes across the face.
struct CubeFace {
    float n[3], a[3], b[3];
};
// A corner of face f is half * (n + ca * a + cb * b) with ca and cb each -1 or 1. CameraMotionFile
// rebuilds the cube's vertices from this, so the order of the faces here is the order of its
// vectors.
constexpr CubeFace kCubeFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

} // namespace

// Works on a copy, so the body keeps its offsets from the start. Each listed word is read back
// big-endian and has the base added: offset 44 with SceneBase 0x8125FE60 becomes 0x8125FE8C.
std::vector<std::uint8_t> ConsoleImage(const chunkbuild::BodyWriter& body, std::uint32_t base) {
    std::vector<std::uint8_t> bytes(body.bytes().begin(), body.bytes().end());
    for (std::uint32_t word : body.pointerWords()) {
        // The top byte is widened to unsigned before its shift, since a value of 0x80 or more
        // shifted by 24 would not fit an int.
        const std::uint32_t v = static_cast<std::uint32_t>(bytes[word]) << 24 | bytes[word + 1] << 16 |
                                bytes[word + 2] << 8 | bytes[word + 3];
        // An offset of 0 means null and is left alone, so nothing that sits at the very start of
        // the body can be pointed at.
        if (v) Put32(bytes, word, v + base);
    }
    return bytes;
}

// Reserves the fixed blocks first, so that their offsets are known before anything refers to them,
// then writes the object trees and fills the blocks in. Every address is an offset until
// ConsoleImage adds the base at the end.
std::vector<std::uint8_t> SceneFile(const SceneDesc& scene) {
    chunkbuild::BodyWriter b;
    const std::uint32_t head = b.Reserve(44);
    // Index of the last scene, not the count: the table has lastScene + 1 records. Three cuts give
    // scenes 0 to 3, with scene s taken from cuts[s - 1]; no cuts still give scenes 0 and 1.
    const int lastScene = scene.cuts.empty() ? 1 : static_cast<int>(scene.cuts.size());
    const std::uint32_t scenes = b.Reserve(32 * (lastScene + 1));
    std::vector<std::uint32_t> cutEntries;
    // An empty cut gets offset 0, which becomes a null entry pointer. It still takes its place in
    // cutEntries, so the list stays in step with scene.cuts.
    for (const CutDesc& cut : scene.cuts)
        cutEntries.push_back(cut.entries.empty() ? 0 : b.Reserve(44 * static_cast<std::uint32_t>(cut.entries.size())));
    // Must equal the length that entryNodes reaches below, as it sizes the entry block and bounds
    // the loop that fills it. A shared model, two slabs and a deformer give 1 + 1 + 2 + 1 = 5.
    const int entryCount = 1 + (scene.sharedModel ? 1 : 0) + static_cast<int>(scene.slabs.size()) + (scene.deformer ? 1 : 0);
    const std::uint32_t entries = b.Reserve(44 * entryCount);
    const std::uint32_t cameras = b.Reserve(4);
    const std::uint32_t texList = b.Reserve(8);
    const std::uint32_t texEntries = b.Reserve(12);
    const std::uint32_t texName = b.Reserve(16);
    const std::uint32_t sizes = b.Reserve(4);
    const std::uint32_t afterimages = scene.afterimage ? b.Reserve(8) : 0;
    // 136 bytes are a count word, 32 strength words and the pointer to the plane at 4 + 32 * 4 =
    // 132. The plane's 48 bytes are four corners of three floats.
    const std::uint32_t mirror = scene.mirror ? b.Reserve(136) : 0;
    const std::uint32_t mirrorPlane = scene.mirror ? b.Reserve(48) : 0;
    chunkbuild::TreeDesc tree = chunkbuild::CubeTree(scene.half);
    // A white, opaque diffuse material ahead of the cube's strips, as the
    // scene's models carry: the light and the texture give its colour.
    const std::uint16_t material[] = {static_cast<std::uint16_t>(17u | (4u << 3 | 5u) << 8), 2, 0xFFFF, 0xFFFF};
    // Has to happen before WriteObjectTree. All nodes added below use model 0, so this one
    // insertion gives the slabs and the deforming object the same material.
    tree.models[0].polygonWords.insert(tree.models[0].polygonWords.begin(), std::begin(material), std::end(material));
    // The entry list below refers to this node as 1, which relies on CubeTree supplying exactly
    // one node.
    if (scene.sharedModel) {
        chunkbuild::NodeDesc second;
        second.model = 0;
        second.position = {scene.half * 3.0f, 0.0f, 0.0f};
        tree.nodes.push_back(second);
    }
    // Taken after the optional shared node, so the slabs start at node 1 without it and at node 2
    // with it. The entry loop uses this index to tell slabs from other nodes.
    const int firstSlab = static_cast<int>(tree.nodes.size());
    for (std::size_t i = 0; i < scene.slabs.size(); ++i) {
        chunkbuild::NodeDesc slab;
        slab.model = 0;
        // With the default half-size of 20 the cube becomes a slab of 60 x 4 x 60.
        slab.scale = {1.5f, 0.1f, 1.5f};
        tree.nodes.push_back(slab);
    }
    int deformRoot = -1;
    if (scene.deformer) {
        // The links are node indices worked out before the nodes exist, so root, a and b must be
        // pushed in exactly this order: a root at 3 has its child at 4 and that child's sibling at
        // 5. Inside this block b is a node and hides the body writer.
        deformRoot = static_cast<int>(tree.nodes.size());
        chunkbuild::NodeDesc root, a, b;
        root.position = {-70.0f, -10.0f, -40.0f};
        root.child = deformRoot + 1;
        a.model = 0;
        a.sibling = deformRoot + 2;
        b.model = 0;
        b.position = {0.0f, 0.0f, -50.0f};
        tree.nodes.push_back(root);
        tree.nodes.push_back(a);
        tree.nodes.push_back(b);
    }
    chunkbuild::TreeLayout layout;
    // Runs once every node is in the tree. It fills layout.nodeOffsets, through which the entries,
    // the afterimage list and the deformer's cell find their trees by node index.
    chunkbuild::WriteObjectTree(b, tree, &layout);

    b.Pointer(head + 0, scenes);
    b.Pointer(head + 4, texList);
    b.U32(head + 8, static_cast<std::uint32_t>(lastScene));
    b.Pointer(head + 12, sizes);
    // The six words from 16 to 36 start as null. The mirror, afterimage and deformer blocks fill
    // 16, 20 and 28 when they are asked for; 24, 32 and 36 stay null.
    for (std::uint32_t w = 16; w < 40; w += 4) b.Pointer(head + w, 0);
    if (scene.mirror) {
        b.Pointer(head + 16, mirror);
        b.U32(mirror, 1);
        // Only the first of the 32 strength words is set, to go with the single mirror counted in
        // the word before them.
        for (int i = 0; i < 32; ++i) b.U32(mirror + 4 + 4 * i, i == 0 ? static_cast<std::uint32_t>(scene.mirrorStrength) : 0);
        b.Pointer(mirror + 132, mirrorPlane);
        // The corners run round the square so that its first two edges, (200, 0, 0) and (0, 0,
        // -200), have a cross product pointing along +y. Reversing the order would turn the plane
        // to face down.
        const float corners[4][3] = {{-100.0f, scene.mirrorY, 100.0f},
                                     {100.0f, scene.mirrorY, 100.0f},
                                     {100.0f, scene.mirrorY, -100.0f},
                                     {-100.0f, scene.mirrorY, -100.0f}};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k) b.F32(mirrorPlane + 12 * c + 4 * k, corners[c][k]);
    }
    // The list is two words long: the cube's tree, then a null.
    if (scene.afterimage) {
        b.Pointer(head + 20, afterimages);
        b.Pointer(afterimages, layout.nodeOffsets[0]);
        b.Pointer(afterimages + 4, 0);
    }
    if (scene.deformer) {
        // The head names a word that holds the tree's address.
        const std::uint32_t cell = b.Reserve(4);
        b.Pointer(head + 28, cell);
        b.Pointer(cell, layout.nodeOffsets[deformRoot]);
    }
    b.U32(head + 40, scene.shadeCaster ? 1 : 0);

    // The bound is inclusive because lastScene is an index.
    for (int s = 0; s <= lastScene; ++s) {
        const std::uint32_t at = scenes + 32 * s;
        // Null for scene 0, and for scene 1 when no cuts were given. The fields below use that to
        // tell a real cut from the empty stand-by scene.
        const CutDesc* cut = s > 0 && !scene.cuts.empty() ? &scene.cuts[static_cast<std::size_t>(s - 1)] : nullptr;
        b.Pointer(at, s == 0 ? entries : cut ? cutEntries[static_cast<std::size_t>(s - 1)] : 0);
        b.U32(at + 4, s == 0 ? entryCount : cut ? static_cast<std::uint32_t>(cut->entries.size()) : 0);
        // Scene 0 and all cuts share one camera list of one word. The empty scene 1 gets a null
        // list and a count of 0.
        b.Pointer(at + 8, s == 0 || cut ? cameras : 0);
        b.U32(at + 12, s == 0 || cut ? 1 : 0);
        b.Pointer(at + 16, 0);
        b.U32(at + 20, 0);
        b.Pointer(at + 24, 0);
        // A cut has its own length; scene 0, and scene 1 without cuts, take scene.frames.
        b.U32(at + 28, static_cast<std::uint32_t>(cut ? cut->frames : scene.frames));
        // Scene 0's entries are filled after this loop, and the empty scene has none.
        if (!cut) continue;
        // Every cut entry shows the cube's tree, node 0; entries differ only in motion and flags.
        // They lie 44 bytes apart from the cut's own offset.
        for (std::size_t e = 0; e < cut->entries.size(); ++e) {
            const std::uint32_t entry = cutEntries[static_cast<std::size_t>(s - 1)] + 44 * static_cast<std::uint32_t>(e);
            b.Pointer(entry, layout.nodeOffsets[0]);
            b.U32(entry + 4, cut->entries[e].motion);
            b.U32(entry + 8, 0);
            b.Pointer(entry + 12, 0);
            b.Pointer(entry + 16, 0);
            b.F32(entry + 24, 0.0f);
            b.U32(entry + 36, cut->entries[e].flags);
        }
    }
    // The entries' trees in file order: the cube, the shared model's node,
    // the floor, the deforming object.
    std::vector<int> entryNodes = {0};
    // The pushes follow the terms of entryCount. With two slabs and a deformer but no shared
    // model, the list is {0, 1, 2, 3}.
    if (scene.sharedModel) entryNodes.push_back(1);
    for (std::size_t i = 0; i < scene.slabs.size(); ++i) entryNodes.push_back(firstSlab + static_cast<int>(i));
    if (scene.deformer) entryNodes.push_back(deformRoot);
    for (int e = 0; e < entryCount; ++e) {
        const std::uint32_t at = entries + 44 * e;
        // Position within scene.slabs, or -1 for a node outside the slab range. Without slabs the
        // range is empty, so every entry gets -1.
        const int slab = entryNodes[e] >= firstSlab && entryNodes[e] < firstSlab + static_cast<int>(scene.slabs.size())
                             ? entryNodes[e] - firstSlab
                             : -1;
        // Stands in for the shared and deforming entries, whose motion and shape motion are
        // therefore 0. The cube, entry 0, takes its values from the scene instead.
        const SlabDesc none{};
        const SlabDesc& desc = slab >= 0 ? scene.slabs[static_cast<std::size_t>(slab)] : none;
        b.Pointer(at, layout.nodeOffsets[entryNodes[e]]);
        b.U32(at + 4, e == 0 ? scene.entryMotion : desc.motion);
        b.U32(at + 8, e == 0 ? scene.entryShapeMotion : desc.shapeMotion);
        b.Pointer(at + 12, 0);
        b.Pointer(at + 16, e == 0 && scene.shadeCaster ? layout.nodeOffsets[0] : 0);
        b.F32(at + 24, 0.0f);
        b.U32(at + 36, e == 0 ? scene.entryFlags : slab >= 0 ? 0x4u : 0u);
    }
    b.U32(cameras, scene.cameraMotion);
    b.Pointer(texList, texEntries);
    b.U32(texList + 4, 1);
    b.Pointer(texEntries, texName);
    b.Bytes(texName, std::string("e0000tex") + '\0');
    b.U16(sizes, 64);
    b.U16(sizes + 2, 64);
    // Comes last because it converts only the pointer words listed so far.
    return ConsoleImage(b, SceneBase);
}

std::vector<std::uint8_t> PlaneFile(const std::string& texture) {
    chunkbuild::BodyWriter b;
    const std::uint32_t head = b.Reserve(16);
    const std::uint32_t texList = b.Reserve(8);
    const std::uint32_t texEntries = b.Reserve(12);
    // Adding 4 before clearing the low two bits leaves room for the closing zero and rounds up to
    // whole words: 7 characters take 8 bytes, and 8 take 12.
    const std::uint32_t texName = b.Reserve(static_cast<std::uint32_t>((texture.size() + 4) & ~std::size_t{3}));
    chunkbuild::TreeDesc tree = chunkbuild::CubeTree(10.0f);
    const std::uint16_t material[] = {static_cast<std::uint16_t>(17u | (4u << 3 | 5u) << 8), 2, 0xFFFF, 0xFFFF};
    tree.models[0].polygonWords.insert(tree.models[0].polygonWords.begin(), std::begin(material), std::end(material));
    // The cube is 20 across, so these factors give the 60 x 8 x 20 box.
    tree.nodes[0].scale = {3.0f, 0.4f, 1.0f};
    chunkbuild::TreeLayout layout;
    chunkbuild::WriteObjectTree(b, tree, &layout);
    chunkbuild::MotionDesc body;
    // Frames count from 0, so 61 of them put the last key at frame 60.
    body.frameCount = 61;
    body.typeBits = 0x1;  // position
    body.trackWord = 1;
    body.tracks = {{{{0, {-40.0f, 45.0f, 0.0f, 0.0f}}, {60, {40.0f, 45.0f, 0.0f, 0.0f}}}}};
    const std::uint32_t bodyAt = chunkbuild::WriteMotion(b, body);
    chunkbuild::MotionDesc camera;
    camera.frameCount = 61;
    // Four bits are set, 0, 6, 7 and 8, matching the track word of 4 and the four tracks below,
    // which follow in the order the bits are named.
    camera.typeBits = 0x1C1;  // position, target, roll, view angle
    camera.trackWord = 4;
    // Both keys of each track hold the same value, so the camera stays still while the box moves.
    camera.tracks = {{
        {{0, {0.0f, 0.0f, 200.0f, 0.0f}}, {60, {0.0f, 0.0f, 200.0f, 0.0f}}},
        {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {60, {0.0f, 0.0f, 0.0f, 0.0f}}},
        {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {60, {0.0f, 0.0f, 0.0f, 0.0f}}},
        {{0, {10922.0f, 0.0f, 0.0f, 0.0f}}, {60, {10922.0f, 0.0f, 0.0f, 0.0f}}},
    }};
    const std::uint32_t cameraAt = chunkbuild::WriteMotion(b, camera);
    b.Pointer(head, texList);
    b.Pointer(head + 4, layout.nodeOffsets[0]);
    b.Pointer(head + 8, bodyAt);
    b.Pointer(head + 12, cameraAt);
    b.Pointer(texList, texEntries);
    b.U32(texList + 4, 1);
    b.Pointer(texEntries, texName);
    b.Bytes(texName, texture + '\0');
    return ConsoleImage(b, PlaneBase);
}

// Unlike the scene and plane files, this one is not passed through ConsoleImage: its addresses
// stay offsets from the start of the file, written as plain words.
std::vector<std::uint8_t> CameraMotionFile(std::uint32_t frames, bool shape,
                                           const std::vector<std::array<float, 3>>& bodies) {
    chunkbuild::BodyWriter b;
    const std::uint32_t entries = 1 + (shape ? 1u : 0u) + static_cast<std::uint32_t>(bodies.size());
    // Motion n has its 8 bytes at directory + 8 * n, so slot 0 is left over in front and one more
    // slot closes the list. A camera, a shape and two bodies need 8 + 32 + 8 = 48 bytes.
    const std::uint32_t directory = b.Reserve(8 + 8 * entries + 8);
    chunkbuild::MotionDesc motion;
    motion.frameCount = frames;
    motion.typeBits = 0x1C1;  // position, target, roll, view angle
    motion.trackWord = 4;
    // Guards against wrapping when frames is 0. With 0 or 1 frames both keys fall on frame 0.
    const std::uint32_t last = frames ? frames - 1 : 0;
    motion.tracks = {{
        {{0, {0.0f, 40.0f, 160.0f, 0.0f}}, {last, {60.0f, 40.0f, 140.0f, 0.0f}}},
        {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {last, {0.0f, 0.0f, 0.0f, 0.0f}}},
        {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {last, {0.0f, 0.0f, 0.0f, 0.0f}}},
        {{0, {10922.0f, 0.0f, 0.0f, 0.0f}}, {last, {10922.0f, 0.0f, 0.0f, 0.0f}}},
    }};
    const std::uint32_t at = chunkbuild::WriteMotion(b, motion);
    b.U32(directory + 8, at);
    b.U32(directory + 12, 1);
    // A zero offset closes the directory after motion 1. If a shape or body motion follows, it
    // overwrites this word and puts a new zero one slot further on.
    b.U32(directory + 16, 0);
    if (shape) {
        // Vectors of both keys and both sets, then the key arrays, the node
        // table and the head: the vectors end where the next record begins.
        std::uint32_t sets[2][2] = {};
        for (int set = 0; set < 2; ++set) {
            for (int key = 0; key < 2; ++key) {
                // Half-size of the cube at this key. It scales only the vertices, so the normals
                // of set 1 are equal at both keys.
                const float half = key == 0 ? 20.0f : 30.0f;
                sets[set][key] = b.Reserve(24 * 12);
                // The cube model's own 24 vertices, four per face in its
                // strip order, and their face normals.
                for (int v = 0; v < 24; ++v) {
                    // v / 4 picks the face and v % 4 the corner, in the order (ca, cb) = (-1, 1),
                    // (-1, -1), (1, 1), (1, -1). Vertex 0 lies on the +x face at (20, 20, 20) and
                    // vertex 3 at (20, -20, -20), both for half-size 20.
                    const CubeFace& f = kCubeFaces[v / 4];
                    const float ca = v % 4 < 2 ? -1.0f : 1.0f;
                    const float cb = v % 2 == 0 ? 1.0f : -1.0f;
                    for (int i = 0; i < 3; ++i)
                        b.F32(sets[set][key] + 12 * v + 4 * i,
                              set == 0 ? half * (f.n[i] + ca * f.a[i] + cb * f.b[i]) : f.n[i]);
                }
            }
        }
        std::uint32_t arrays[2] = {};
        for (int set = 0; set < 2; ++set) {
            // Two key records per set, each a frame number followed by the offset of that key's 24
            // vectors.
            arrays[set] = b.Reserve(16);
            b.U32(arrays[set], 0);
            b.U32(arrays[set] + 4, sets[set][0]);
            b.U32(arrays[set] + 8, last);
            b.U32(arrays[set] + 12, sets[set][1]);
        }
        // The offsets of the vertex and normal key arrays, then a 2 for each, matching the two
        // keys both arrays hold.
        const std::uint32_t table = b.Reserve(16);
        b.U32(table, arrays[0]);
        b.U32(table + 4, arrays[1]);
        b.U32(table + 8, 2);
        b.U32(table + 12, 2);
        const std::uint32_t head = b.Reserve(12);
        b.U32(head, table);
        b.U32(head + 4, frames);
        b.U16(head + 8, 0x30);               // vertices and normals
        b.U16(head + 10, (1u << 4) | 2u);  // one node, two elements
        b.U32(directory + 16, head);
        b.U32(directory + 20, 1);
        b.U32(directory + 24, 0);
    }
    // The first free slot, where the last closing zero was put: 3 after a shape motion, otherwise
    // 2.
    std::uint32_t entry = directory + 8 * (shape ? 3 : 2);
    for (const std::array<float, 3>& p : bodies) {
        chunkbuild::MotionDesc body;
        body.frameCount = frames;
        body.typeBits = 0x1;  // position
        body.trackWord = 1;
        // The same position at both keys holds the node in place for the whole motion.
        body.tracks = {{{{0, {p[0], p[1], p[2], 0.0f}}, {last, {p[0], p[1], p[2], 0.0f}}}}};
        b.U32(entry, chunkbuild::WriteMotion(b, body));
        b.U32(entry + 4, 1);
        // Closes the directory again after each body; the last one lands in the extra slot
        // reserved at the start.
        b.U32(entry + 8, 0);
        entry += 8;
    }
    return std::vector<std::uint8_t>(b.bytes().begin(), b.bytes().end());
}

// The head and the 12-byte entries are sized up front and the names are appended behind them.
// Names "ab" and "cde" start at 36 and 39, and the file is padded from 43 to 44 bytes. An empty
// list leaves just the 12 bytes in front.
std::vector<std::uint8_t> TexListFile(const std::vector<std::string>& names) {
    std::vector<std::uint8_t> b(12 + 12 * names.size(), 0);
    Put32(b, 0, 4);
    Put32(b, 4, 12);
    Put32(b, 8, static_cast<std::uint32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Must come before the insertion, while the size is still the offset at which this name
        // will start.
        Put32(b, 12 + 12 * i, static_cast<std::uint32_t>(b.size()));
        b.insert(b.end(), names[i].begin(), names[i].end());
        b.push_back(0);
    }
    while (b.size() % 4) b.push_back(0);
    return b;
}

// Every section has a fixed offset and capacity, and together they fill the block exactly: the 64
// movie records of 64 bytes from 0x39800 end at 0x3A800, which is 239,616. Keys past a section's
// capacity are dropped, and unused slots stay zero except among the cues.
std::vector<std::uint8_t> Timeline(const std::vector<std::pair<std::int32_t, std::int32_t>>& subtitles,
                                   const std::vector<CueDesc>& cues, const TimelineKeys& keys) {
    std::vector<std::uint8_t> b(239616, 0);
    for (std::size_t i = 0; i < subtitles.size() && i < 256; ++i) {
        Put32(b, 8 * i, static_cast<std::uint32_t>(subtitles[i].first));
        Put32(b, 8 * i + 4, static_cast<std::uint32_t>(subtitles[i].second));
    }
    // Runs over all 512 slots, not just the given cues, because an empty cue is not all zero: its
    // effect is stored as FF and its voice as FF FF.
    for (std::size_t i = 0; i < 512; ++i) {
        const std::size_t at = 0x800 + 72 * i;
        const CueDesc cue = i < cues.size() ? cues[i] : CueDesc{};
        Put32(b, at, static_cast<std::uint32_t>(cue.frame));
        b[at + 4] = static_cast<std::uint8_t>(cue.effect);
        b[at + 5] = 0xFF;
        Put16(b, at + 6, static_cast<std::uint16_t>(cue.voice));
        // Shorter names are padded by the zeros already there. A name of 16 bytes or more fills
        // the field and has no closing zero.
        std::memcpy(b.data() + at + 8, cue.music.data(), cue.music.size() < 16 ? cue.music.size() : 16);
    }
    // Copies the float's bit pattern into an integer so that it can be stored big-endian like the
    // other words.
    const auto f32 = [&](std::size_t at, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(b, at, bits);
    };
    const auto i32 = [&](std::size_t at, std::int32_t v) { Put32(b, at, static_cast<std::uint32_t>(v)); };
    for (std::size_t i = 0; i < keys.screens.size() && i < 64; ++i) {
        const ScreenKeyDesc& k = keys.screens[i];
        const std::size_t at = 0x9800 + 64 * i;
        i32(at, k.frame);
        b[at + 4] = k.kind;
        Put32(b, at + 8, k.value);
        Put16(b, at + 12, k.fadeOut);
        Put16(b, at + 14, static_cast<std::uint16_t>(k.texture));
        i32(at + 16, k.duration);
        Put16(b, at + 20, static_cast<std::uint16_t>(k.x));
        Put16(b, at + 22, static_cast<std::uint16_t>(k.y));
        f32(at + 24, k.scaleX);
        f32(at + 28, k.scaleY);
    }
    for (std::size_t i = 0; i < keys.particles.size() && i < 2048; ++i) {
        const ParticleKeyDesc& k = keys.particles[i];
        const std::size_t at = 0xA800 + 56 * i;
        i32(at, k.frame);
        b[at + 4] = k.kind;
        b[at + 5] = static_cast<std::uint8_t>(k.locator);
        f32(at + 8, k.size);
        for (int a = 0; a < 3; ++a) f32(at + 12 + 4 * a, k.vector[a]);
    }
    // Next free slot in each of the four light tracks. Keys of different tracks may be mixed in
    // the input, but each track keeps the order in which its keys arrive.
    int used[4] = {};
    for (const LightKeyDesc& k : keys.lights) {
        // A key with a track outside 0 to 3, or for a track that already has 256 keys, is skipped
        // without using a slot.
        if (k.track < 0 || k.track > 3 || used[k.track] >= 256) continue;
        // Each track owns 256 consecutive records of 68 bytes. The third key of track 1 goes to
        // record 258, at 0x26800 + 17,544 = 0x2AC88.
        const std::size_t at = 0x26800 + 68 * (256 * k.track + used[k.track]++);
        i32(at, k.frame);
        i32(at + 4, k.mode);
        for (int w = 0; w < 10; ++w) f32(at + 8 + 4 * w, k.values[w]);
    }
    for (std::size_t i = 0; i < keys.afterimages.size() && i < 64; ++i) {
        const AfterimageKeyDesc& k = keys.afterimages[i];
        const std::size_t at = 0x37800 + 64 * i;
        i32(at, k.frame);
        i32(at + 4, k.length);
        // Six signed bytes at 8 to 13; the default of -1 is stored as FF.
        for (int s = 0; s < 6; ++s) b[at + 8 + s] = static_cast<std::uint8_t>(k.slots[s]);
        i32(at + 16, k.lifetime);
    }
    for (std::size_t i = 0; i < keys.modelEffects.size() && i < 64; ++i) {
        const ModelEffectKeyDesc& k = keys.modelEffects[i];
        const std::size_t at = 0x38800 + 64 * i;
        // In this record the position and vector come first and the frame sits at 32, whereas the
        // other sections start with the frame.
        for (int a = 0; a < 3; ++a) {
            f32(at + 4 * a, k.position[a]);
            f32(at + 12 + 4 * a, k.vector[a]);
        }
        Put16(b, at + 26, static_cast<std::uint16_t>(k.angleX));
        Put16(b, at + 28, static_cast<std::uint16_t>(k.angleY));
        i32(at + 32, k.frame);
        f32(at + 36, k.spread);
        f32(at + 40, k.speed);
        f32(at + 44, k.scale);
        i32(at + 48, k.pieces);
        i32(at + 52, k.model);
        i32(at + 56, k.trailKind);
        i32(at + 60, k.trailInterval);
    }
    for (std::size_t i = 0; i < keys.movies.size() && i < 64; ++i) {
        const MovieKeyDesc& k = keys.movies[i];
        const std::size_t at = 0x39800 + 64 * i;
        i32(at, k.frame);
        Put16(b, at + 4, static_cast<std::uint16_t>(k.x));
        Put16(b, at + 6, static_cast<std::uint16_t>(k.y));
        i32(at + 8, k.depth);
        b[at + 12] = k.kind;
        b[at + 13] = k.texture;
        // Holds up to 32 bytes, zero-padded when shorter and without a closing zero when full.
        std::memcpy(b.data() + at + 16, k.name.data(), k.name.size() < 32 ? k.name.size() : 32);
    }
    return b;
}

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& bytes) { return prstool::Compress(bytes); }

std::vector<std::string> SampleLines(int language) {
    // Only language 0 has its own text; every other value gets the second pair, which differs in
    // its last line.
    if (language == 0) return {"Tavik: Here we go!", "The city is ahead."};
    return {"Tavik: Here we go!", "The city lies ahead."};
}

} // namespace eventbuild
