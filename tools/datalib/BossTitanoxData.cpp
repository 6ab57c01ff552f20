// The first Titanox fight's sample records in the data library: the arena
// land "objLandTableBossTitanox" (a sandy floor), the three texture lists of
// the start, the boss body "object_kihon2_titanox_titanox" (a root and nine
// coloured body parts: column, head, arms, hands, shoulders, hips), its
// motion (131 frames, the hands swinging once), the nine collision boxes
// "sTitanoxColiTbl_titanox" (a land table whose entries are the parts'
// land), the correspondence table from the parts to the body's nodes, and the
// land of the three body stairs, a staircase up the column's back (-z).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// ---- The floor -------------------------------------------------------------------------------
std::vector<quadland::Quad> TxFloorQuads() {
    std::vector<quadland::Quad> q;
    // Four steps each way give 16 squares. Both coordinates are multiples of 200, so the division
    // is exact, and & 1 also works for negative sums: x = -400, z = -200 gives -600 / 200 = -3,
    // which is odd and takes the first colour.
    for (float x = -400.0f; x < 400.0f; x += 200.0f)
        for (float z = -400.0f; z < 400.0f; z += 200.0f)
            q.push_back({{x, 0, z}, {0, 0, 200}, {200, 0, 0}, ((static_cast<int>(x + z) / 200) & 1) ? 0xFFB09070u : 0xFFA08060u});
    return q;
}
// The entries built next point into these pieces, so this vector must be filled first and never
// resized.
std::vector<quadland::Piece> TxFloorPieces = quadland::Build(TxFloorQuads());
std::vector<LandEntry> TxFloorEntries = quadland::Entries(TxFloorPieces);

// ---- Coloured boxes (chunk models, vertex kind 35) --------------------------------------------
struct TxBox {
    // Two header words, four words for each of eight corners (x, y, z, colour) and an end word: 35
    // in all.
    std::uint32_t words[2 + 8 * 4 + 1];
    // Three header words, twelve strips of a length and four indices, and an end word: 64 in all.
    std::uint16_t strips[3 + 12 * 5 + 1];
    // Points into the two arrays above, so a box has to be built where it will stay; a copied box
    // would still refer to the arrays of the source.
    KwModel model;
};

void TxBoxBuild(TxBox& b, float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
    // The vertex kind sits in the low half and the number of words that follow in the high half: 1
    // + 32 = 33, the count word and the corners.
    b.words[0] = 35u | ((1u + 8u * 4u) << 16);
    b.words[1] = 8u << 16;
    // The bits of i choose the corner: bit 0 takes x1 over x0, bit 1 takes y1, bit 2 takes z1.
    // Corner 5 is therefore (x1, y0, z1). The face table relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        b.words[2 + i * 4] = std::bit_cast<std::uint32_t>((i & 1) ? x1 : x0);
        b.words[3 + i * 4] = std::bit_cast<std::uint32_t>((i & 2) ? y1 : y0);
        b.words[4 + i * 4] = std::bit_cast<std::uint32_t>((i & 4) ? z1 : z0);
        // Each corner its own shade, so that the faces read apart.
        const std::uint32_t shade = 0xC0u + static_cast<std::uint32_t>(i) * 8u;
        // The shade runs from 192 to 248 out of 255, so a channel can only get darker and never
        // spills into its neighbour. A channel of 0x8A (138) becomes 103 at corner 0 and 134 at
        // corner 7.
        const std::uint32_t r = ((argb >> 16) & 0xFF) * shade / 255u, g = ((argb >> 8) & 0xFF) * shade / 255u,
                            bl = (argb & 0xFF) * shade / 255u;
        // Alpha is forced to opaque, because the colours passed in, such as 0x8A7D6A, leave that
        // byte zero.
        b.words[5 + i * 4] = 0xFF000000u | r << 16 | g << 8 | bl;
    }
    b.words[2 + 8 * 4] = 255u;
    // One row per side in the order z0, z1, y0, y1, x0, x1. The corners are in strip order,
    // zigzag, not in order round the edge.
    const std::uint16_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    int k = 0;
    b.strips[k++] = 64;
    // The length counts the strip count word and twelve strips of five words, 61. It must agree
    // with what the loop below writes.
    b.strips[k++] = 1 + 12 * 5;
    b.strips[k++] = 12;
    for (const auto& f : faces) {
        // Each face is written twice. The null pointer stands for the second pass, which swaps the
        // corners of each pair (1, 0, 3, 2) and so reverses the winding, making the face visible
        // from behind as well.
        for (const std::uint16_t* order : {f, static_cast<const std::uint16_t*>(nullptr)}) {
            b.strips[k++] = 4;
            if (order) {
                for (int i = 0; i < 4; ++i) b.strips[k++] = order[i];
            } else {
                for (int i : {1, 0, 3, 2}) b.strips[k++] = f[i];
            }
        }
    }
    // By now k is 3 + 60 = 63, the last slot of the array.
    b.strips[k] = 255;
    const float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    // The bounding sphere is centred on the box with half its diagonal as radius. The column, 80
    // by 230 by 80, gets centre (0, -85, 0) and a radius of about 128.
    b.model = {b.words, b.strips, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f},
               0.5f * std::sqrt(dx * dx + dy * dy + dz * dz)};
}

// Part boxes in each part node's frame; the nodes sit at the part's origin.
// The stairs stand out of the column's back (its local -z, away from the
// player whom the boss faces).
struct TxPartRow {
    // Position of the node under the root. The parts are siblings, so a hand is not placed
    // relative to its arm.
    float px, py, pz;
    std::int32_t turn;
    // The box in the node's own frame, low corner first. The head's y of 90 to 140 on a node at
    // 160 puts it at 250 to 300 in the body's frame.
    float x0, y0, z0, x1, y1, z1;
    // Red, green and blue only; the builders supply the alpha.
    std::uint32_t colour;
};
constexpr int TxPartCount = 9;
// The order of the rows is shared: row i is node i + 1 of both bodies, entry i + 1 of the motion
// table and element i of the part land. Moving a row means changing TxMotionNodes and the exports
// that pick a part land by index.
constexpr TxPartRow TxParts[TxPartCount] = {
    {0, 200, 0, 0, -40, -200, -40, 40, 30, 40, 0x8A7D6A},        // column
    {0, 160, 0, 0, -30, 90, 20, 30, 140, 60, 0xB0A088},          // head, in front of the weak point
    {70, 200, 0, 0, -30, -15, -20, 30, 15, 20, 0x7A6E5E},        // right arm
    {110, 120, 0, 0, -20, -40, -20, 20, 0, 20, 0x6E6252},        // right hand
    {30, 40, 0, 0, -20, 0, -25, 20, 40, 25, 0x7A6E5E},           // right hip
    {-70, 200, 0, 0, -30, -15, -20, 30, 15, 20, 0x7A6E5E},       // left arm
    {-110, 120, 0, 0, -20, -40, -20, 20, 0, 20, 0x6E6252},       // left hand
    {-30, 40, 0, 0, -20, 0, -25, 20, 40, 25, 0x7A6E5E},          // left hip
    {0, 0, 0, 0, -70, 0, -70, 70, 20, 70, 0x5E5446},             // base
};

// Boxes and nodes live together because the nodes point at the boxes' models and at one another;
// the whole must stay at one address.
struct TxBody {
    TxBox boxes[TxPartCount];
    KwObject nodes[1 + TxPartCount];
};
// The body is a function's static, so it is built once, in place, and the reference returned stays
// valid for the rest of the run.
TxBody& TxBodyBuild() {
    static TxBody body;
    for (int i = 0; i < TxPartCount; ++i) {
        const TxPartRow& r = TxParts[i];
        TxBoxBuild(body.boxes[i], r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.colour);
        // Each part has no child and names the next part as its sibling; the last one ends the
        // chain with null.
        body.nodes[1 + i] = KwObject{0u, &body.boxes[i].model, {r.px, r.py, r.pz}, {0, r.turn, 0}, {1, 1, 1},
                                     nullptr, i + 1 < TxPartCount ? &body.nodes[2 + i] : nullptr, 0.0f};
    }
    // The root has no model of its own. Its child link to the column's node leads to all nine
    // parts.
    body.nodes[0] = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &body.nodes[1], nullptr, 0.0f};
    return body;
}
// Binding the reference here makes the body get built during start-up, before the export below
// takes the address of its root.
TxBody& TxBodyRecords = TxBodyBuild();

// The motion: every node holds its pose but the hands, which swing down and
// back once over the 131 frames.
KwAngleKey TxHandKeys[] = {{0, 0, 0, 0}, {65, 0x1800, 0, 0}, {130, 0, 0, 0}};
// One track a node, angles only, so one key pointer and one count. The assertion below checks that
// the size matches the library's node table.
struct TxMotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(TxMotionNode) == kwMotionNodeTableBytes(1));
// Entry 0 is the root, so the hands in part rows 3 and 6 are entries 4 and 7. Both share one key
// list, which turns them about x by 0x1800, 33.75 degrees where 0x10000 is a whole turn, by frame
// 65 and back by frame 130.
TxMotionNode TxMotionNodes[1 + TxPartCount] = {{nullptr, 0, 0}, {nullptr, 0, 0}, {nullptr, 0, 0}, {nullptr, 0, 0},
                                                {TxHandKeys, 3, 0}, {nullptr, 0, 0}, {nullptr, 0, 0}, {TxHandKeys, 3, 0},
                                                {nullptr, 0, 0}, {nullptr, 0, 0}};

// ---- Land of the parts and stairs (basic boxes) ----------------------------------------------
struct TxLand {
    // Owns the model on the heap. Moving a TxLand therefore leaves the model's address, which the
    // node holds, unchanged, but the node itself gets a new address.
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
};
TxLand TxLandBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    basicbuild::ModelDesc m;
    // One double-sided material serves all six faces, so the box does not depend on which way a
    // face is wound.
    m.materials.push_back(basicbuild::MaterialDesc{0xFFFFFFFFu, 0, 0.0f, 0, kKwBasicDoubleSided});
    // Same corner numbering as in TxBoxBuild: bit 0 for x, bit 1 for y, bit 2 for z.
    for (int i = 0; i < 8; ++i) m.points.push_back({(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0});
    basicbuild::MeshSetDesc set;
    set.kind = kKwBasicQuads;
    // Corners go in zigzag order, as in a strip. Unlike the table in TxBoxBuild, all six faces are
    // wound the same way relative to the box, which is why some rows have their middle corners
    // exchanged.
    for (const auto& f : std::vector<std::vector<std::uint16_t>>{
             {0, 1, 2, 3}, {4, 6, 5, 7}, {0, 4, 1, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 5, 3, 7}})
        set.polygons.push_back(f);
    m.meshSets.push_back(set);
    m.centre = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    const float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    m.radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    TxLand land;
    // The node is made from the model inside the heap data, so the data has to exist first and
    // must go along with the node when the result is returned.
    land.data = basicbuild::Build(m);
    land.node = basicbuild::Node(&land.data->model);
    return land;
}

std::vector<TxLand> TxPartLands() {
    std::vector<TxLand> lands;
    // One land per part row, in the same order, in the part's own frame: the row's position and
    // turn are not used here.
    for (const TxPartRow& r : TxParts) lands.push_back(TxLandBox(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1));
    return lands;
}
// Has to be complete before TxPartEntries takes the addresses of its nodes. Adding an element
// later could move the nodes and leave those addresses dangling.
std::vector<TxLand> TxPartLand = TxPartLands();
std::vector<LandEntry> TxPartEntries() {
    std::vector<LandEntry> entries;
    // Goes through the lands by reference, since the address of each node is kept; a copy in the
    // loop would be gone after each step. The entries carry the solid flag but not the drawn one,
    // unlike the floor pieces of other lands.
    for (TxLand& l : TxPartLand)
        entries.push_back({l.data->model.centre, l.data->model.radius, &l.node, 0, 0, LandFlagSolid});
    return entries;
}
std::vector<LandEntry> TxPartLandEntries = TxPartEntries();

// The stairs' land in the column's frame (its origin 200 up), each about
// its own slide offset:
// from the ring's height up to the column's top.
TxLand TxStair3 = TxLandBox(-25, 20, -20, 25, 30, 0);
// Before any slide, the tops of the three stairs lie at 30, 20 and 10 in the column's frame, which
// is 230, 220 and 210 in the body's. The highest is level with the top of the column's box.
TxLand TxStair4 = TxLandBox(-25, 10, -20, 25, 20, 10);
TxLand TxStair5 = TxLandBox(-25, 0, -20, 25, 10, 10);

// The head's steps (in the head's frame, each about its slide offset): a
// climb up its right side from the column's top; and the head mechanism's
// ledge under the weak point.
TxLand TxStair0 = TxLandBox(35, 80, 20, 50, 85, 40);
// The column's top at 230 is 70 in the head's frame, whose origin is at 160. The step tops at 85,
// 100 and 115 therefore climb 15 at a time, starting 15 above the column.
TxLand TxStair1 = TxLandBox(35, 95, 20, 50, 100, 40);
// Set 5 nearer the middle than the two below it, so its inner edge at x = 30 meets the side of the
// head's box.
TxLand TxStair2 = TxLandBox(30, 110, 20, 45, 115, 40);
TxLand TxHead1 = TxLandBox(-20, 85, -10, 20, 90, 30);

// The steps' display: unlit console boxes over their land, seen from both
// sides; the head steps' target glows small bright boxes through their
// steps, 5 in front of the middle.
std::unique_ptr<gcbuild::GcModelData> TxGcBox(float x0, float y0, float z0, float x1, float y1, float z1,
                                              std::uint32_t rgba) {
    // The data stays on the heap behind a unique_ptr, so the model address that the exports take
    // does not change when the pointer is handed back.
    auto out = std::make_unique<gcbuild::GcModelData>();
    gcbuild::GcModelData& m = *out;
    for (int i = 0; i < 8; ++i)
        m.positions.insert(m.positions.end(), {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0});
    // A single colour for the whole box; each vertex below refers to it with index 0.
    m.colours = {rgba};
    // Called once the positions and the colour are in place.
    m.MakeAttributes();
    // The same corner numbering and strip order as in TxBoxBuild.
    const std::uint16_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::uint8_t> list;
    for (const auto& f : faces)
        for (const std::uint16_t* order : {f, static_cast<const std::uint16_t*>(nullptr)}) {
            // Each vertex is a pair of indices, position and colour. On the second pass c ^ 1
            // turns 0, 1, 2, 3 into 1, 0, 3, 2, which reverses the winding and shows the face from
            // the other side.
            std::vector<std::vector<std::uint16_t>> v;
            for (int c = 0; c < 4; ++c) v.push_back({order ? order[c] : f[c ^ 1], 0});
            gcbuild::AppendPrimitive(list, 0x98, v, {1, 1});
        }
    m.AddMesh(false,
              {gcbuild::VertexFormat(9, 1, 4), gcbuild::VertexFormat(11, 1, 5), gcbuild::IndexFormats(2, 0, 2, 0),
               gcbuild::Lighting(1, true, true, false, 0, 0), gcbuild::Blend(0, 4, 5), gcbuild::TexGen(8, 8, 0)},
              std::move(list));
    const float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    // Comes last, after the mesh has been added, and passes the same bounding sphere as the other
    // box builders use: the middle of the box and half its diagonal.
    m.Link({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f}, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
    return out;
}
constexpr std::uint32_t TxStepColour = 0x9A8A70FFu;  // RGBA
// The six display boxes repeat the corners of the land boxes with the same numbers. Change both
// together, or the player will stand beside what is drawn.
const auto TxStairShow3 = TxGcBox(-25, 20, -20, 25, 30, 0, TxStepColour);
const auto TxStairShow4 = TxGcBox(-25, 10, -20, 25, 20, 10, TxStepColour);
const auto TxStairShow5 = TxGcBox(-25, 0, -20, 25, 10, 10, TxStepColour);
const auto TxStairShow0 = TxGcBox(35, 80, 20, 50, 85, 40, TxStepColour);
const auto TxStairShow1 = TxGcBox(35, 95, 20, 50, 100, 40, TxStepColour);
const auto TxStairShow2 = TxGcBox(30, 110, 20, 45, 115, 40, TxStepColour);
// In the same channel order as the step colour: red 0x60 with green, blue and alpha full, a pale
// cyan.
constexpr std::uint32_t TxGlowColour = 0x60FFFFFFu;
// A column 6 wide, centred on the step's middle at x = 42.5. Its y from 78 to 87 stands out 2
// below and 3.. above?
const auto TxStairGlow0 = TxGcBox(39.5f, 78, 22, 45.5f, 87, 28, TxGlowColour);
const auto TxStairGlow1 = TxGcBox(39.5f, 93, 22, 45.5f, 102, 28, TxGlowColour);
const auto TxStairGlow2 = TxGcBox(34.5f, 108, 22, 40.5f, 117, 28, TxGlowColour);

// Maps each part land to its body node. The numbers start at 1 because node 0 is the root, which
// has no box.
std::int32_t TxCorrespondence[TxPartCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

KwTexName TxFloorNames[1] = {{"dz_bs1_ryuusa_0001", 0, nullptr}};
KwTexName TxObjNames[2] = {{"kd_bs1_kabe1", 0, nullptr}, {"kd_bs1_kabe2", 0, nullptr}};
KwTexName TxBossNames[1] = {{"kd_bs1_hasira4", 0, nullptr}};
// Eight entries, and the list below repeats that count.
KwTexName TxTitleNames[8] = {{"tt_ttx_t", 0, nullptr}, {"tt_ttx_i", 0, nullptr}, {"tt_ttx_t2", 0, nullptr},
                             {"tt_ttx_a", 0, nullptr}, {"tt_ttx_n", 0, nullptr}, {"tt_ttx_o", 0, nullptr},
                             {"tt_ttx_x", 0, nullptr}, {"tt_ttx_blank", 0, nullptr}};

} // namespace

// Reads the size and address of the entries at start-up, so it must stand below them. The counts
// are narrowed to 16 bits.
LandTable objLandTableBossTitanox = {
    static_cast<std::int16_t>(TxFloorEntries.size()), static_cast<std::int16_t>(TxFloorPieces.size()), 0, 0, 0, 0,
    3000.0f, TxFloorEntries.data(), nullptr, nullptr, nullptr};
// The boxes are in the parts' own frames, so these entries mean nothing without the node that
// TxCorrespondence gives for each.
LandTable sTitanoxColiTbl_titanox = {static_cast<std::int16_t>(TxPartLandEntries.size()), -1, 0, 0, 0, 0, 3000.0f,
                                     TxPartLandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtxBossTitanox = {TxFloorNames, 1};
KwTexList texlist_objtex_titanox = {TxObjNames, 2};
KwTexList texlist_bosstx_titanox = {TxBossNames, 1};
KwTexList texlist_titletex_titanox = {TxTitleNames, 8};
// The frame count is one more than the last key frame, 130. One track for each of ten nodes, the
// root included, has to match the length of TxMotionNodes.
KwMotion motion_kihon2_titanox = {TxMotionNodes, 131, kKwMotionAngles, 1, 1 + TxPartCount};

const datalib::Exported objLandTableBossTitanoxExport{"objLandTableBossTitanox", &objLandTableBossTitanox,
                                                      DataKind::LandTable};
const datalib::Exported sTitanoxColiTblExport{"sTitanoxColiTbl_titanox", &sTitanoxColiTbl_titanox, DataKind::LandTable};
// Exported as plain 32-bit words, one for each entry of the collision table and in the same order.
const datalib::Exported sTitanoxColiCorrespondenceTblExport{"sTitanoxColiCorrespondenceTbl_titanox", TxCorrespondence,
                                                            DataKind::Words32, TxPartCount};
const datalib::Exported texlist_objtex_titanoxExport{"texlist_objtex_titanox", &texlist_objtex_titanox,
                                                     DataKind::TexList};
const datalib::Exported texlist_bosstx_titanoxExport{"texlist_bosstx_titanox", &texlist_bosstx_titanox,
                                                     DataKind::TexList};
const datalib::Exported texlist_titletex_titanoxExport{"texlist_titletex_titanox", &texlist_titletex_titanox,
                                                       DataKind::TexList};
// Only the root is exported; the parts are reached through its child and sibling links.
const datalib::Exported object_kihon2_titanox_titanoxExport{"object_kihon2_titanox_titanox", &TxBodyRecords.nodes[0],
                                                            DataKind::ChunkObject};
const datalib::Exported motion_kihon2_titanoxExport{"motion_kihon2_titanox", &motion_kihon2_titanox, DataKind::Motion};
// The land of a step is exported as an object, while its display below is exported as a bare model
// without a node.
const datalib::Exported stairs3Export{"object_kihon2_cl_stairs3_cl_stairs3", &TxStair3.node, DataKind::BasicObject};
const datalib::Exported stairs4Export{"object_kihon2_cl_stairs4_cl_stairs4", &TxStair4.node, DataKind::BasicObject};
const datalib::Exported stairs5Export{"object_kihon2_cl_stairs5_cl_stairs5", &TxStair5.node, DataKind::BasicObject};
const datalib::Exported stairsShow3Export{"object_kihon2_stairs3_stairs3", &TxStairShow3->model, DataKind::GcModel};
const datalib::Exported stairsShow4Export{"object_kihon2_stairs4_stairs4", &TxStairShow4->model, DataKind::GcModel};
const datalib::Exported stairsShow5Export{"object_kihon2_stairs5_stairs5", &TxStairShow5->model, DataKind::GcModel};
const datalib::Exported stairsShow0Export{"object_kihon2_stairs0_stairs0", &TxStairShow0->model, DataKind::GcModel};
const datalib::Exported stairsShow1Export{"object_kihon2_stairs1_stairs1", &TxStairShow1->model, DataKind::GcModel};
const datalib::Exported stairsShow2Export{"object_kihon2_stairs2_stairs2", &TxStairShow2->model, DataKind::GcModel};
// The glow of a step has the step's name with an underscore added to each half, so the two names
// are easily confused.
const datalib::Exported stairsGlow0Export{"object_kihon2_stairs0__stairs0_", &TxStairGlow0->model, DataKind::GcModel};
const datalib::Exported stairsGlow1Export{"object_kihon2_stairs1__stairs1_", &TxStairGlow1->model, DataKind::GcModel};
const datalib::Exported stairsGlow2Export{"object_kihon2_stairs2__stairs2_", &TxStairGlow2->model, DataKind::GcModel};
const datalib::Exported stairs0Export{"object_kihon2_cl_stairs0_cl_stairs0", &TxStair0.node, DataKind::BasicObject};
const datalib::Exported stairs1Export{"object_kihon2_cl_stairs1_cl_stairs1", &TxStair1.node, DataKind::BasicObject};
const datalib::Exported stairs2Export{"object_kihon2_cl_stairs2_cl_stairs2", &TxStair2.node, DataKind::BasicObject};
const datalib::Exported head1Export{"object_kihon2_cl_titanox_cl_head1_boss_titanox", &TxHead1.node,
                                    DataKind::BasicObject};

// ---- The second fight (stage 67) ----------------------------------------------------------------
// The villain's Titanox stands on the same sample body, motion and part land
// under the second fight's names; its three armour plates sit in the column's
// frame in front of the head (where the boss code places the weak points),
// the machine, its two lamps and the armour fragments are small boxes about
// the weak point's own origin.

namespace {

// The second fight's body: the same boxes with normals and one diffuse
// material each (vertex kind 41), so that the boss's flash, which replaces
// the material colour, shows on it.
struct TxLitBox {
    // Six words a corner here, position and normal, instead of the four in TxBox: 2 + 48 + 1 = 51.
    std::uint32_t words[2 + 8 * 6 + 1];
    // As in TxBox but with four words for the material in front: 68 in all.
    std::uint16_t strips[4 + 3 + 12 * 5 + 1];
    KwModel model;
};

void TxLitBoxBuild(TxLitBox& b, const TxPartRow& r) {
    const float x0 = r.x0, y0 = r.y0, z0 = r.z0, x1 = r.x1, y1 = r.y1, z1 = r.z1;
    // The length is 1 + 48 = 49 words, for the larger corners of this vertex kind.
    b.words[0] = 41u | ((1u + 8u * 6u) << 16);
    b.words[1] = 8u << 16;
    for (int i = 0; i < 8; ++i) {
        // A corner's normal points out along the box's diagonal; 0.577 is about 1 / sqrt(3), which
        // gives it unit length. The three faces that meet at a corner share it, so the light runs
        // smoothly across the edges.
        const float nx = (i & 1) ? 0.577f : -0.577f, ny = (i & 2) ? 0.577f : -0.577f, nz = (i & 4) ? 0.577f : -0.577f;
        const float v[6] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0, nx, ny, nz};
        for (int k = 0; k < 6; ++k) b.words[2 + i * 6 + k] = std::bit_cast<std::uint32_t>(v[k]);
    }
    b.words[2 + 8 * 6] = 255u;
    const std::uint32_t rgb = r.colour;
    int k = 0;
    // The material goes in front of the strips so that it applies to them. The 2 after it counts
    // the two colour words.
    b.strips[k++] = 17;  // diffuse material
    b.strips[k++] = 2;
    b.strips[k++] = static_cast<std::uint16_t>(((rgb >> 16) & 0xFF) | (((rgb >> 8) & 0xFF) << 8));
    b.strips[k++] = static_cast<std::uint16_t>((rgb & 0xFF) | (0xFFu << 8));
    b.strips[k++] = 64;
    b.strips[k++] = 1 + 12 * 5;
    b.strips[k++] = 12;
    const std::uint16_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    for (const auto& f : faces) {
        // Both passes use the same eight corners, so the reversed copy of a face keeps the outward
        // normals of the first.
        for (int side = 0; side < 2; ++side) {
            b.strips[k++] = 4;
            if (side == 0) {
                for (int i = 0; i < 4; ++i) b.strips[k++] = f[i];
            } else {
                for (int i : {1, 0, 3, 2}) b.strips[k++] = f[i];
            }
        }
    }
    // Here k is 7 + 60 = 67, the last slot.
    b.strips[k] = 255;
    const float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    b.model = {b.words, b.strips, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f},
               0.5f * std::sqrt(dx * dx + dy * dy + dz * dz)};
}

// Laid out like TxBody, with the same node order, because the second fight plays the same motion
// and uses the same correspondence table on it.
struct TxLitBody {
    TxLitBox boxes[TxPartCount];
    KwObject nodes[1 + TxPartCount];
};
TxLitBody& TxLitBodyBuild() {
    // Static for the same reason as in TxBodyBuild: the nodes and models hold addresses inside
    // this object.
    static TxLitBody body;
    for (int i = 0; i < TxPartCount; ++i) {
        const TxPartRow& r = TxParts[i];
        TxLitBoxBuild(body.boxes[i], r);
        body.nodes[1 + i] = KwObject{0u, &body.boxes[i].model, {r.px, r.py, r.pz}, {0, r.turn, 0}, {1, 1, 1},
                                     nullptr, i + 1 < TxPartCount ? &body.nodes[2 + i] : nullptr, 0.0f};
    }
    body.nodes[0] = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &body.nodes[1], nullptr, 0.0f};
    return body;
}
TxLitBody& TxLitBodyRecords = TxLitBodyBuild();

// The boxes are built in place by the constructor, since each model points into its own box.
struct TxWeakModels {
    TxBox armour[3], mech, yellow, blue, cube, particle;
    TxWeakModels() {
        // One row per plate. A plate is 28 wide and high about the point and reaches from 8 to 30
        // in front of it: the first covers x -64 to -36, y 46.6 to 74.6 and z 63.5 to 85.5.
        constexpr float at[3][3] = {{-50.0f, 60.6f, 55.5f}, {16.0f, 57.5f, 66.5f}, {77.0f, 47.0f, 37.0f}};
        for (int i = 0; i < 3; ++i)
            TxBoxBuild(armour[i], at[i][0] - 14, at[i][1] - 14, at[i][2] + 8, at[i][0] + 14, at[i][1] + 14, at[i][2] + 30,
                       0xD0C090);
        // The housing reaches up to y = 12 and forward to z = 14. The lamps, at y 8 to 16 and z 10
        // to 18, straddle that edge and stick out 4 both ways.
        TxBoxBuild(mech, -12, -12, 0, 12, 12, 14, 0x505868);
        TxBoxBuild(yellow, -4, 8, 10, 4, 16, 18, 0xFFE040);
        // The same box as the yellow lamp; only the colour differs, so one can stand in for the
        // other.
        TxBoxBuild(blue, -4, 8, 10, 4, 16, 18, 0x40A0FF);
        TxBoxBuild(cube, -3, -3, -3, 3, 3, 3, 0xC0B080);
        TxBoxBuild(particle, -2, -2, -2, 2, 2, 2, 0xA09070);
    }
};
TxWeakModels TxWeak;

// Glowing bands of 16 sides seen from both sides: the head's effect ring
// (radius 12.5, 6 high, pale cyan), the shock wave (radius 15, 10 high,
// sandy) and the wave's ring (radius 15, 2 high, gold).
struct TxRingBand {
    // Each side of the ring has a lower and an upper vertex, 32 in all. The strip is two longer
    // because it ends on the first pair again, which closes the ring.
    static constexpr int Sides = 16, Verts = 2 * Sides, StripLength = Verts + 2;
    std::uint32_t words[2 + Verts * 4 + 1];
    std::uint16_t strips[3 + 2 * (1 + StripLength) + 1];
    KwModel model;
    KwObject node;
    TxRingBand(float radius, float height, std::uint32_t low, std::uint32_t high) {
        words[0] = 35u | ((1u + Verts * 4u) << 16);
        words[1] = static_cast<std::uint32_t>(Verts) << 16;
        for (int i = 0; i < Verts; ++i) {
            // Both vertices of a pair share an angle through i / 2: vertices 2 and 3 stand at 22.5
            // degrees, the even one at the bottom and the odd one at the top.
            const float a = 6.2831853f * static_cast<float>(i / 2) / Sides;
            words[2 + i * 4] = std::bit_cast<std::uint32_t>(radius * std::cos(a));
            words[3 + i * 4] = std::bit_cast<std::uint32_t>((i & 1) ? height : 0.0f);
            words[4 + i * 4] = std::bit_cast<std::uint32_t>(radius * std::sin(a));
            words[5 + i * 4] = (i & 1) ? high : low;
        }
        words[2 + Verts * 4] = 255u;
        int k = 0;
        strips[k++] = 64;
        strips[k++] = 1 + 2 * (1 + StripLength);
        strips[k++] = 2;
        for (int side = 0; side < 2; ++side) {
            strips[k++] = StripLength;
            for (int i = 0; i < StripLength; ++i) {
                // Indices 32 and 33 wrap to 0 and 1, the pair that the strip started with.
                const int v = i % Verts;
                // The other side: each pair swapped, which turns every triangle over.
                strips[k++] = static_cast<std::uint16_t>(side ? (v ^ 1) : v);
            }
        }
        strips[k] = 255;
        // The sphere sits at half the height and reaches the rims: for radius 15 and height 10 it
        // is sqrt(225 + 25), about 15.8.
        model = {words, strips, {0.0f, height * 0.5f, 0.0f}, std::sqrt(radius * radius + height * height * 0.25f)};
        node = KwObject{0u, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    }
};
// The head's effect ring: the same band wrapped once round in its texture
// (u along the ring, v up it), with the UV record that runs the light round:
// one key per side, scrolled 2 units of u a step.
struct TxTexturedRing {
    static constexpr int Sides = 16, Verts = 2 * Sides, StripLength = Verts + 2;
    // A length word, then three words for each vertex: index, u and v. That makes 103.
    static constexpr int StripWords = 1 + 3 * StripLength;
    std::uint32_t words[2 + Verts * 4 + 1];
    std::uint16_t polygons[2 + 3 + 2 * StripWords + 1];
    // Two words for the whole table, then for each side two words and 34 pairs of u and v.
    std::int16_t keys[2 + 2 * (2 + 2 * StripLength)];
    KwModel model;
    KwObject node;
    UvAnim anim;
    TxTexturedRing(float radius, float height, std::uint32_t low, std::uint32_t high) {
        words[0] = 35u | ((1u + Verts * 4u) << 16);
        words[1] = static_cast<std::uint32_t>(Verts) << 16;
        for (int i = 0; i < Verts; ++i) {
            const float a = 6.2831853f * static_cast<float>(i / 2) / Sides;
            words[2 + i * 4] = std::bit_cast<std::uint32_t>(radius * std::cos(a));
            words[3 + i * 4] = std::bit_cast<std::uint32_t>((i & 1) ? height : 0.0f);
            words[4 + i * 4] = std::bit_cast<std::uint32_t>(radius * std::sin(a));
            words[5 + i * 4] = (i & 1) ? high : low;
        }
        words[2 + Verts * 4] = 255u;
        int k = 0, g = 0;
        polygons[k++] = 8; // texture 0
        polygons[k++] = 0;
        polygons[k++] = 65;
        // Counts the strip count word and both strips, 1 + 206 = 207.
        polygons[k++] = static_cast<std::uint16_t>(1 + 2 * StripWords);
        polygons[k++] = 2;
        keys[g++] = 2; // one group per side
        keys[g++] = 1; // of one key
        for (int side = 0; side < 2; ++side) {
            polygons[k++] = StripLength;
            // By now k is the slot of the first vertex's index, so k + 1 is that of its u. That
            // gives 7 for the first side and 110 for the second. Any change to the words written
            // before the vertices shifts these offsets, which is why they are taken from k.
            keys[g++] = static_cast<std::int16_t>(k + 1);
            keys[g++] = StripLength;
            for (int i = 0; i < StripLength; ++i) {
                // The other side: each pair swapped, which turns every triangle over.
                const int v = side ? ((i % Verts) ^ 1) : i % Verts;
                // Each pair advances u by 16. The closing pair gets 256, not 0, so the last side
                // runs from 240 to 256 instead of back across the whole texture.
                const auto u = static_cast<std::int16_t>((i / 2) * 256 / Sides);
                // Taken from the swapped vertex number, so the upper rim has 0 and the lower 255
                // on both sides of the band.
                const auto t = static_cast<std::int16_t>((v & 1) ? 0 : 255);
                polygons[k++] = static_cast<std::uint16_t>(v);
                polygons[k++] = static_cast<std::uint16_t>(u);
                polygons[k++] = static_cast<std::uint16_t>(t);
                // The key repeats the u and v just written to the strip, in the same order, so key
                // and model agree at the start.
                keys[g++] = u;
                keys[g++] = t;
            }
        }
        polygons[k] = 255;
        // This model also states the sizes of its arrays, 131 vertex words and 212 polygon words.
        model = {words, polygons, {0.0f, height * 0.5f, 0.0f}, std::sqrt(radius * radius + height * height * 0.25f),
                 sizeof words / 4, sizeof polygons / 2};
        node = KwObject{0u, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        // The record points at this object's own keys, whose offsets fit only this object's
        // polygon words.
        anim = UvAnim{2u, 2u, 1u, nullptr, keys, nullptr, nullptr};
    }
    // Copying is forbidden because model, node and anim point into the object; a copy would go on
    // using the arrays of the source.
    TxTexturedRing(const TxTexturedRing&) = delete;
    TxTexturedRing& operator=(const TxTexturedRing&) = delete;
};
// The lower rim is the darker colour and the upper the lighter one, given as ARGB.
TxTexturedRing TxHeadRing(12.5f, 6.0f, 0xFF40C0E0u, 0xFFA0F0FFu);
TxRingBand TxWave(15.0f, 10.0f, 0xFFE0C890u, 0xFFFFF0D0u);
TxRingBand TxWaveRing(15.0f, 2.0f, 0xFFFFD040u, 0xFFFFF0A0u);
// The body's stone debris: a small cube.
struct TxDebris {
    TxBox box;
    // Same size and colour as the particle in TxWeakModels, but exported under a different name.
    TxDebris() { TxBoxBuild(box, -2, -2, -2, 2, 2, 2, 0xA09070); }
};
TxDebris TxDebrisPiece;

// The head mechanism: a dark housing under the weak point's ring.
struct TxMechanism {
    TxBox box;
    KwObject node;
    TxMechanism() {
        TxBoxBuild(box, -10, 92, 0, 10, 96, 20, 0x505868);
        // The node points at the box in the same object, so the object has to stay where it was
        // constructed.
        node = KwObject{0u, &box.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    }
};
TxMechanism TxHeadMechanism;

// Six lists below share this one entry, so whatever is changed in it shows in all of them.
KwTexName TxWeakNames[1] = {{"kd_bs1_kabe1", 0, nullptr}};
// The same picture names as in the first fight, but in separate entries, so the two fights' lists
// do not share state.
KwTexName TxObjENames[2] = {{"kd_bs1_kabe1", 0, nullptr}, {"kd_bs1_kabe2", 0, nullptr}};
KwTexName TxBossENames[1] = {{"kd_bs1_hasira4", 0, nullptr}};

} // namespace

// Uses the first fight's floor entries, not a copy; a change to them reaches both tables.
LandTable objLandTableBossTitanoxE = {
    static_cast<std::int16_t>(TxFloorEntries.size()), static_cast<std::int16_t>(TxFloorPieces.size()), 0, 0, 0, 0,
    3000.0f, TxFloorEntries.data(), nullptr, nullptr, nullptr};
LandTable sTitanoxColiTbl_titanox_E = {static_cast<std::int16_t>(TxPartLandEntries.size()), -1, 0, 0, 0, 0, 3000.0f,
                                       TxPartLandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_objtex_titanox_e = {TxObjENames, 2};
KwTexList texlist_bosstx_titanox_e = {TxBossENames, 1};
KwTexList texlist_weakpoint_titanox = {TxWeakNames, 1};
KwTexList texlist_stand0_effectring1 = {TxWeakNames, 1};
KwTexList texlist_stand0_emecha1 = {TxWeakNames, 1};
KwTexList texlist_wave01_boss_titanox = {TxWeakNames, 1};
KwTexList texlist_magic_ring03_boss_titanox = {TxWeakNames, 1};
KwTexList texlist_stand0_particle_boss_titanox = {TxWeakNames, 1};

const datalib::Exported objLandTableBossTitanoxEExport{"objLandTableBossTitanoxE", &objLandTableBossTitanoxE,
                                                       DataKind::LandTable};
const datalib::Exported sTitanoxColiTblEExport{"sTitanoxColiTbl_titanox_E", &sTitanoxColiTbl_titanox_E,
                                               DataKind::LandTable};
// The first fight's table fits here too, because the lit body has its parts in the same order.
const datalib::Exported sTitanoxColiCorrespondenceTblEExport{"sTitanoxColiCorrespondenceTbl_titanox_E", TxCorrespondence,
                                                             DataKind::Words32, TxPartCount};
// Index 1 is the head's row in TxParts.
const datalib::Exported titanoxEHeadLandExport{"object_kihon2_cl_titanox_cl_head_boss_titanoxE", &TxPartLand[1].node,
                                               DataKind::BasicObject};
const datalib::Exported titanoxEBodyLandExport{"object_kihon2_cl_titanox_cl_body1_boss_titanoxE", &TxPartLand[2].node,
                                               DataKind::BasicObject};
const datalib::Exported texlist_objtex_titanox_eExport{"texlist_objtex_titanox_e", &texlist_objtex_titanox_e,
                                                       DataKind::TexList};
const datalib::Exported texlist_bosstx_titanox_eExport{"texlist_bosstx_titanox_e", &texlist_bosstx_titanox_e,
                                                       DataKind::TexList};
const datalib::Exported texlist_weakpoint_titanoxExport{"texlist_weakpoint_titanox", &texlist_weakpoint_titanox,
                                                        DataKind::TexList};
// The lit body takes the place of the vertex-coloured one here.
const datalib::Exported object_weakpoint_titanox_titanoxExport{"object_weakpoint_titanox_titanox", &TxLitBodyRecords.nodes[0],
                                                               DataKind::ChunkObject};
// The same motion record as in the first fight, under a second name.
const datalib::Exported motion_weakpoint_titanoxExport{"motion_weakpoint_titanox", &motion_kihon2_titanox,
                                                       DataKind::Motion};
// The plates are exported as bare models; their place is already in their vertices.
const datalib::Exported weakp0Export{"model_weakpoint_weakp0_weakp0", &TxWeak.armour[0].model, DataKind::ChunkModel};
const datalib::Exported weakp1Export{"model_weakpoint_weakp1_weakp1", &TxWeak.armour[1].model, DataKind::ChunkModel};
const datalib::Exported weakp2Export{"model_weakpoint_weakp2_weakp2", &TxWeak.armour[2].model, DataKind::ChunkModel};
const datalib::Exported weakp0ListExport{"texlist_weakpoint_weakp0_boss_titanoxE", &texlist_weakpoint_titanox,
                                         DataKind::TexList};
const datalib::Exported weakp1ListExport{"texlist_weakpoint_weakp1_boss_titanoxE", &texlist_weakpoint_titanox,
                                         DataKind::TexList};
const datalib::Exported weakp2ListExport{"texlist_weakpoint_weakp2_boss_titanoxE", &texlist_weakpoint_titanox,
                                         DataKind::TexList};
const datalib::Exported wMechExport{"model_weakpoint_w_mech_w_mech", &TxWeak.mech.model, DataKind::ChunkModel};
const datalib::Exported wMechListExport{"texlist_weakpoint_w_mech", &texlist_weakpoint_titanox, DataKind::TexList};
const datalib::Exported wYellowExport{"model_weakpoint_w_mech_l_yell", &TxWeak.yellow.model, DataKind::ChunkModel};
const datalib::Exported wBlueExport{"model_weakpoint_w_mech_l_blue", &TxWeak.blue.model, DataKind::ChunkModel};
const datalib::Exported weakcubeExport{"model_weakpoint_weakcube_weakcube", &TxWeak.cube.model, DataKind::ChunkModel};
const datalib::Exported weakcubeListExport{"texlist_weakpoint_weakcube", &texlist_weakpoint_titanox, DataKind::TexList};
const datalib::Exported particleEExport{"model_stand0_particle_particle_boss_titanoxE", &TxWeak.particle.model,
                                        DataKind::ChunkModel};
const datalib::Exported particleEListExport{"texlist_stand0_particle_boss_titanoxE", &texlist_weakpoint_titanox,
                                            DataKind::TexList};
const datalib::Exported effectRingExport{"object_stand0_effectring1_effectring1", &TxHeadRing.node,
                                         DataKind::ChunkObject};
// Must come from the same object as the ring's node, since the keys hold offsets into that ring's
// polygon words.
const datalib::Exported effectRingUvExport{"stand0_effectring_uvcinfo", &TxHeadRing.anim, DataKind::UvAnim};
const datalib::Exported effectRingListExport{"texlist_stand0_effectring1", &texlist_stand0_effectring1,
                                             DataKind::TexList};
const datalib::Exported emechaExport{"object_stand0_emecha1_emecha1", &TxHeadMechanism.node, DataKind::ChunkObject};
const datalib::Exported emechaListExport{"texlist_stand0_emecha1", &texlist_stand0_emecha1, DataKind::TexList};
// A bare model, while the wave's ring below is exported with its node, although both are
// TxRingBand.
const datalib::Exported waveExport{"model_wave01_wave01_titanox", &TxWave.model, DataKind::ChunkModel};
const datalib::Exported waveListExport{"texlist_wave01_boss_titanox", &texlist_wave01_boss_titanox, DataKind::TexList};
const datalib::Exported waveRingExport{"object_magic_ring03_magic_ring03_boss_titanox", &TxWaveRing.node,
                                       DataKind::ChunkObject};
const datalib::Exported waveRingListExport{"texlist_magic_ring03_boss_titanox", &texlist_magic_ring03_boss_titanox,
                                           DataKind::TexList};
const datalib::Exported debrisExport{"model_stand0_particle_particle_boss_titanox", &TxDebrisPiece.box.model,
                                     DataKind::ChunkModel};
const datalib::Exported debrisListExport{"texlist_stand0_particle_boss_titanox", &texlist_stand0_particle_boss_titanox,
                                         DataKind::TexList};
