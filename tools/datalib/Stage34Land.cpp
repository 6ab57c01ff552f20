// Stage 34's records in the sample data library: the land table
// "objLandTable0034", the six paths "pathList0034" and a few of the scenery
// symbols the stage draws and places colliders at.
//
// The course (world units): a corridor floor at y -500 over x -150..150 from
// z -1000 down to z -3500, in 50-unit cells, then the final shaft's floor at
// y -800 from z -3450 to -4600 with a water surface over its far end; the side
// walls belong to the sections (block bits), so the land draws only those in
// view. Every floor has block bits 0: it is always there to stand on.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/datalib/Stage34Quad.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The textured water square (Stage34Machines.cpp).
KwModel* Stg34WaterFrameModel();

namespace {

using basicbuild::MeshSetDesc;
using basicbuild::ModelDesc;

// One built piece of land together with everything its land entry points at. The entry points to
// node and node is made from the model inside data, so a piece has to stay at one address for as
// long as a table uses it. That is why pieces are made on the heap and passed around as
// unique_ptr: moving the pointer leaves all the inner addresses valid, while copying or moving the
// struct itself would leave entry.node pointing at the old object.
struct Stg34Piece {
    // Owns the mesh that node draws; freeing it while the entry is still in a table leaves the
    // node with a dangling model.
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    // Complete but not yet in any table; Stg34Entries copies it out later, and the copy still
    // points at this piece's node.
    LandEntry entry;
};

// A level floor over [x0, x1] x [z1, z0] (z0 > z1) at height y in 50-unit cells.
std::unique_ptr<Stg34Piece> Stg34Floor(float x0, float x1, float z0, float z1, float y, std::uint32_t colour,
                                       std::uint32_t flags) {
    // The floor becomes one triangle strip per 50-unit band in z. Neighbouring bands do not share
    // points: each band adds its own two rows, so a 300 by 500 floor has 10 bands of 14 points,
    // 140 in all, although many of them coincide.
    ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = colour;
    m.materials.push_back(material);
    MeshSetDesc strips;
    strips.kind = kKwBasicStrips;
    // This counts points across, one more than the cells: -150 to 150 gives 300 / 50 + 1 = 7.
    const int columns = static_cast<int>((x1 - x0) / 50.0f) + 1;
    // This counts cells, not points, so nothing is added: 500 / 50 = 10. Both casts cut off a
    // remainder, so a span that is not a multiple of 50 would leave an uncovered edge while the
    // centre and radius still describe the full rectangle. The spans passed in this file are 300
    // wide and 400, 500, 550 or 600 long, which all divide evenly.
    const int bands = static_cast<int>((z0 - z1) / 50.0f);
    for (int band = 0; band < bands; ++band) {
        std::vector<std::uint16_t> strip;
        for (int column = 0; column < columns; ++column)
            for (int side = 0; side < 2; ++side) {
                // The index is taken before the point is added, so it is exactly the place the
                // next line fills. Swapping the two lines would shift every index by one. Indices
                // are 16 bits wide, which limits a piece to 65536 points; the largest floor here
                // has 12 * 14 = 168.
                strip.push_back(static_cast<std::uint16_t>(m.points.size()));
                // Side 0 is the band's far row and side 1 its near row. With z0 = -1000 the first
                // band starts at z -1050, then -1000, then moves on to the next x. That order
                // makes the first triangle run counter-clockwise seen from above, so its normal
                // points up; swapping the sides would turn the floor over.
                m.points.push_back({x0 + 50.0f * column, y, z0 - 50.0f * (band + 1 - side)});
            }
        // Closing the strip here, once per band, keeps the bands separate. One strip run through
        // all of them would join the right end of a band to the left end of the next with long
        // stray triangles.
        strips.polygons.push_back(strip);
    }
    m.meshSets.push_back(strips);
    const KwVector centre = {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f};
    // Half the diagonal reaches from the centre to the corners, and the extra 1 keeps them
    // strictly inside the sphere. For 300 by 500 the diagonal is about 583.1, so the radius is
    // about 292.5.
    const float radius = std::sqrt((x1 - x0) * (x1 - x0) + (z0 - z1) * (z0 - z1)) * 0.5f + 1.0f;
    m.centre = centre;
    m.radius = radius;
    // The order from here on matters: data must exist before node can take the address of its
    // model, and the piece must already be at its final heap address before the entry takes the
    // address of node.
    auto piece = std::make_unique<Stg34Piece>();
    piece->data = basicbuild::Build(m);
    piece->node = basicbuild::Node(&piece->data->model);
    // The same centre and radius go into the model and the entry; change them together. The second
    // 0 is the place of the block bits, where Stg34Wall passes its own value.
    piece->entry = {centre, radius, &piece->node, 0, 0, flags};
    return piece;
}

// A side wall in the plane x over [z1, z0], y -500..-300, with the sections' block bits.
std::unique_ptr<Stg34Piece> Stg34Wall(float x, float z0, float z1, std::uint32_t bits) {
    // A wall is a single quad, however long the run is, unlike the floors with their 50-unit
    // cells. Only x, the two z ends and the block bits vary; height and colour are fixed here.
    ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = 0xFF505868u;
    m.materials.push_back(material);
    MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    // The points go bottom near, bottom far, top near, top far, which is a zigzag and not a walk
    // round the edge. Triangles 0-1-2 and 1-2-3 therefore cover the rectangle between them;
    // reordering the points means reordering the polygon below too.
    m.points = {{x, -500.0f, z0}, {x, -500.0f, z1}, {x, -300.0f, z0}, {x, -300.0f, z1}};
    quads.polygons.push_back({0, 1, 2, 3});
    m.meshSets.push_back(quads);
    const KwVector centre = {x, -400.0f, (z0 + z1) * 0.5f};
    // The sphere is built from half the height, 100, and half the length; the factor 0.25 is that
    // half, squared. For z -1000 to -1250 this is the root of 10000 + 15625, about 160.1, plus 1
    // of margin.
    const float radius = std::sqrt(100.0f * 100.0f + (z0 - z1) * (z0 - z1) * 0.25f) + 1.0f;
    m.centre = centre;
    m.radius = radius;
    auto piece = std::make_unique<Stg34Piece>();
    piece->data = basicbuild::Build(m);
    piece->node = basicbuild::Node(&piece->data->model);
    // The fifth value takes the caller's block bits, so the wall is tied to its sections, where a
    // floor has 0 in the same place.
    piece->entry = {centre, radius, &piece->node, 0, bits, LandFlagDrawn | LandFlagSolid};
    return piece;
}

// Makes the whole course, 20 pieces: five corridor floors, two shaft floors, the water and twelve
// walls. The order of the pieces becomes the order of the land entries, and the number of pieces
// becomes the table's count without any other edit.
std::vector<std::unique_ptr<Stg34Piece>> Stg34Build() {
    std::vector<std::unique_ptr<Stg34Piece>> pieces;
    constexpr std::uint32_t Solid = LandFlagDrawn | LandFlagSolid;
    // Five floors start at z -1000, -1500, -2000, -2500 and -3000; the last ends at -3500, where
    // the test fails. Multiples of 500 are exact in float, so the comparison cannot drift and add
    // or drop a floor.
    for (float z = -1000.0f; z > -3500.0f; z -= 500.0f)
        pieces.push_back(Stg34Floor(-150.0f, 150.0f, z, z - 500.0f, -500.0f, 0xFF707880u, Solid));
    // The shaft starts 50 units before the corridor's end at -3500, so the two floors overlap in
    // z, 300 units apart in height. It is built in two pieces meeting at -4050, which gives each a
    // smaller bounding sphere than a single floor would have.
    pieces.push_back(Stg34Floor(-150.0f, 150.0f, -3450.0f, -4050.0f, -800.0f, 0xFF606070u, Solid));
    pieces.push_back(Stg34Floor(-150.0f, 150.0f, -4050.0f, -4600.0f, -800.0f, 0xFF606070u, Solid));
    // The water lies 10 above the shaft floor and ends at the same far edge, -4600. Its colour has
    // 0x80 in the top byte where the floors have 0xFF, and its flags leave out LandFlagSolid,
    // which the floors and walls carry.
    pieces.push_back(Stg34Floor(-150.0f, 150.0f, -4200.0f, -4600.0f, -790.0f, 0x804060C0u, LandFlagDrawn | 0x2u));
    // The walls of the sections, each only where its section is seen.
    const struct {
        // Each row's z1 is the next row's z0, so the walls run without a gap from -1000 to -3500.
        // When one boundary moves, its twin in the next row must move too.
        float z0, z1;
        // A row can carry more than one bit: 0x18 and 0xc0 have two each, so those runs of wall
        // belong to two sections.
        std::uint32_t bits;
    } walls[] = {{-1000.0f, -1250.0f, 0x2}, {-1250.0f, -1650.0f, 0x4}, {-1650.0f, -2150.0f, 0x18},
                 {-2150.0f, -2450.0f, 0x20}, {-2450.0f, -2940.0f, 0xc0}, {-2940.0f, -3500.0f, 0x100}};
    // Both sides of a run get the same bits, so they are tied to the same sections. Six rows give
    // twelve walls.
    for (const auto& w : walls) {
        pieces.push_back(Stg34Wall(-150.0f, w.z0, w.z1, w.bits));
        pieces.push_back(Stg34Wall(150.0f, w.z0, w.z1, w.bits));
    }
    return pieces;
}

// Owns every piece for the life of the program. Globals in one source file are initialised from
// top to bottom, so this has to stay above the entries copied from it and above the land table
// that uses those entries.
std::vector<std::unique_ptr<Stg34Piece>> Stg34Pieces = Stg34Build();

// A land table needs its entries side by side in one array, while the pieces are scattered over
// the heap. The entries are copied for that reason, and their node pointers still lead back into
// Stg34Pieces, which must not be cleared or rebuilt afterwards.
std::vector<LandEntry> Stg34Entries() {
    std::vector<LandEntry> entries;
    for (const auto& p : Stg34Pieces) entries.push_back(p->entry);
    return entries;
}
// The land table keeps this vector's data pointer and size. Adding an entry after the table is
// initialised could move the storage and would leave the old count in place.
std::vector<LandEntry> Stage34LandEntries = Stg34Entries();

// The six paths down the course, straight runs along -z at the corridor floor.
struct Stg34Path {
    // The storage behind data.points. Resizing it after the paths are linked would leave that
    // pointer stale.
    std::vector<PathPoint1> points;
    PathData data;
};
// Spreads count points evenly over length, starting at z and going towards -z. For count 4, length
// 510 and z -2200 the step is 170 and the points lie at -2200, -2370, -2540 and -2710. Each point
// stores the distance to the next one and the last stores 0, so the stored distances add up to
// length, apart from rounding.
Stg34Path Stg34MakePath(int count, float length, float x, float y, float z) {
    Stg34Path path;
    // There is one gap fewer than there are points. The test avoids dividing by zero for a single
    // point, which then gets a step of 0.
    const float step = count > 1 ? length / static_cast<float>(count - 1) : 0.0f;
    for (int i = 0; i < count; ++i)
        path.points.push_back({0, static_cast<std::int16_t>(0x8000), i + 1 < count ? step : 0.0f, x, y, z - step * i});
    // The pointer to the points stays null here because the path is still a local being returned
    // by value. Stg34PathsLinked fills it in once the paths stand in their final array.
    path.data = {1, static_cast<std::int16_t>(count), length, nullptr, nullptr};
    return path;
}
// Each row gives the number of points, the total length and the starting x, y and z. The heights
// are 10 above the floors: -490 over the corridor at -500 and -790 over the shaft at -800. The
// last path has 117 points, so its step is 10012.28 / 116, about 86.3.
Stg34Path Stg34Paths[6] = {
    Stg34MakePath(14, 1196.93f, 0.0f, -490.0f, -1200.0f), Stg34MakePath(13, 842.55f, 60.0f, -490.0f, -1300.0f),
    Stg34MakePath(4, 510.0f, -60.0f, -490.0f, -2200.0f),  Stg34MakePath(7, 1128.72f, 0.0f, -490.0f, -2300.0f),
    Stg34MakePath(5, 668.09f, 0.0f, -790.0f, -3600.0f),   Stg34MakePath(117, 10012.28f, 0.0f, -790.0f, -3500.0f),
};
// Runs for its side effect during initialisation; the bool only gives the lambda a place to run.
// It must stay below Stg34Paths, or it would walk paths that are not built yet.
[[maybe_unused]] bool Stg34PathsLinked = [] {
    // The loop variable has to be a reference, since a copy would take the pointer and then be
    // thrown away together with its own points.
    for (Stg34Path& p : Stg34Paths) p.data.points = p.points.data();
    return true;
}();

// Scenery: a marker quad as every frame's model, and the objects whose child
// nodes place the electric columns and the wheels (their colliders too).
std::uint16_t Stg34Strip[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
// The vertex words of the marker quad. Stg34GlowM and the two kabe2 models further down all point
// at this one object, so a change of size or colour shows in each of them.
Stg34QuadVertices Stg34GlowV = Stg34Quad(25.0f, 0xFF60A0FFu);
KwModel Stg34GlowM = {Stg34GlowV.words, Stg34Strip, {0, 0, 0}, 36.0f};
// Every texture list in this file points at this one-name table, so each gives a count of 1; a
// second name would need the count raised in every list that should see it.
KwTexName Stg34TexNames[1] = {{"bz_marker", 0, nullptr}};

// Fills a frame array of n frames (the marker quad, or the textured water
// square for the water) ended by a null entry.
bool Stg34Frames(KwModel** frames, int n, KwModel* model = &Stg34GlowM) {
    for (int i = 0; i < n; ++i) frames[i] = model;
    frames[n] = nullptr;
    return true;
}

// Makes a node that has a position but no model or child. Its sibling must already be declared to
// be named, so chains are written last node first, as with the nodes below.
KwObject Stg34Child(float x, float y, float z, KwObject* sibling) {
    return KwObject{0u, nullptr, {x, y, z}, {0, 0, 0}, {1, 1, 1}, nullptr, sibling, 0.0f};
}
KwObject Stg34DenkiA2 = Stg34Child(100.0f, -800.0f, -3900.0f, nullptr);
// The head of the chain: A1 leads to A2, whose sibling is null and ends it. The parent object
// points only at A1, so a node left out of the sibling links is never reached.
KwObject Stg34DenkiA1 = Stg34Child(-100.0f, -800.0f, -3800.0f, &Stg34DenkiA2);
KwObject Stg34DenkiB1 = Stg34Child(0.0f, -800.0f, -4300.0f, nullptr);
// Works on its own copy, so the position and sibling set by Stg34Child are kept and only the model
// is added. The denki nodes do not pass through it and remain bare positions.
KwObject Stg34Shown(KwObject node) {
    node.model = &Stg34GlowM;
    return node;
}
KwObject Stg34KurumaA2 = Stg34Shown(Stg34Child(100.0f, -450.0f, -1900.0f, nullptr));
KwObject Stg34KurumaA1 = Stg34Shown(Stg34Child(-100.0f, -450.0f, -1800.0f, &Stg34KurumaA2));
// Three lights 150 apart, at z -1200, -1350 and -1500, again declared from the far end so that
// each can name the one after it.
KwObject Stg34Light3 = Stg34Shown(Stg34Child(0.0f, -320.0f, -1500.0f, nullptr));
KwObject Stg34Light2 = Stg34Shown(Stg34Child(0.0f, -320.0f, -1350.0f, &Stg34Light3));
KwObject Stg34Light1 = Stg34Shown(Stg34Child(0.0f, -320.0f, -1200.0f, &Stg34Light2));
// At x 140 and -140 the lamps stand 10 units in from the walls at 150 and -150.
KwObject Stg34Lamp2 = Stg34Shown(Stg34Child(140.0f, -380.0f, -2000.0f, nullptr));
KwObject Stg34Lamp1 = Stg34Shown(Stg34Child(-140.0f, -380.0f, -1900.0f, &Stg34Lamp2));

} // namespace

namespace {

// Takes its count and pointer from Stage34LandEntries at initialisation, so it must stay below
// that vector. The count is narrowed to 16 bits; the 20 pieces built above fit easily.
LandTable objLandTable0034 = {
    static_cast<std::int16_t>(Stage34LandEntries.size()), -1, 0, 0, 0, 0, 6000.0f, Stage34LandEntries.data(),
    nullptr, nullptr, nullptr};

// The position in this list is the path's number, so reordering it renumbers the paths. The null
// ends the list and must stay last. The addresses are those of the data members, which is why
// filling in their points separately works.
PathData* pathList0034[] = {
    &Stg34Paths[0].data, &Stg34Paths[1].data, &Stg34Paths[2].data, &Stg34Paths[3].data,
    &Stg34Paths[4].data, &Stg34Paths[5].data, nullptr};

// The parent has no model, sits at the origin and has no rotation and unit scale, so its
// children's positions are already world positions. Moving or scaling the parent would shift all
// of them together.
KwObject object_ltavik_un5_denki_BK0809__un5_denki_BK0809_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34DenkiA1, nullptr, 0.0f};
KwObject object_ltavik_un5_denki_BK0910__un5_denki_BK0910_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34DenkiB1, nullptr, 0.0f};
KwObject object_ltavik_un1_light_BK010203__un1_light_BK010203_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Light1, nullptr, 0.0f};
KwObject object_ltavik_un3_light_BK0304__un3_light_BK0304_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Lamp1, nullptr, 0.0f};
KwTexList texlist_ltavik_un1_light_BK010203_ = {Stg34TexNames, 1};
KwTexList texlist_ltavik_un3_light_BK0304_ = {Stg34TexNames, 1};
KwTexList texlist_ltavik_un4_kuruma_BK040506_ = {Stg34TexNames, 1};
KwTexList texlist_ltavik_un2_kabe2_BK01020304_ = {Stg34TexNames, 1};
// This and the next model repeat Stg34GlowM's contents as separate objects, because each exported
// name needs an address of its own. They share the vertex and polygon words and copy only the
// centre and radius.
KwModel model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe21_ = {Stg34GlowV.words, Stg34Strip, {0, 0, 0}, 36.0f};
KwModel model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe22_ = {Stg34GlowV.words, Stg34Strip, {0, 0, 0}, 36.0f};
KwObject object_ltavik_un4_kuruma_BK040506__un4_kuruma_BK040506_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34KurumaA1, nullptr, 0.0f};
}
// The scenery's places: each object one child node in its section.
namespace {
// These nodes only mark places: none has a model or sibling, and each becomes the single child of
// an object below. Their coordinates are world ones because those parents sit at the origin.
KwObject Stg34Place0 = Stg34Child(0.0f, -300.0f, -1100.0f, nullptr);
KwObject Stg34Place1 = Stg34Child(0.0f, -300.0f, -2700.0f, nullptr);
KwObject Stg34Place2 = Stg34Child(0.0f, -300.0f, -1150.0f, nullptr);
KwObject Stg34Place3 = Stg34Child(0.0f, -300.0f, -1400.0f, nullptr);
KwObject Stg34Place4 = Stg34Child(0.0f, -300.0f, -2800.0f, nullptr);
KwObject Stg34Place5 = Stg34Child(0.0f, -300.0f, -1500.0f, nullptr);
KwObject Stg34Place6 = Stg34Child(0.0f, -300.0f, -3000.0f, nullptr);
KwObject Stg34Place7 = Stg34Child(0.0f, -350.0f, -1640.0f, nullptr);
// Places 8 to 17 are all at x 140 or -140, just inside the side walls' planes, while the other
// places lie on the centre line.
KwObject Stg34Place8 = Stg34Child(-140.0f, -400.0f, -1700.0f, nullptr);
KwObject Stg34Place9 = Stg34Child(140.0f, -400.0f, -2000.0f, nullptr);
KwObject Stg34Place10 = Stg34Child(-140.0f, -400.0f, -2400.0f, nullptr);
KwObject Stg34Place11 = Stg34Child(-140.0f, -700.0f, -3800.0f, nullptr);
KwObject Stg34Place12 = Stg34Child(140.0f, -700.0f, -3900.0f, nullptr);
KwObject Stg34Place13 = Stg34Child(140.0f, -700.0f, -4300.0f, nullptr);
KwObject Stg34Place14 = Stg34Child(-140.0f, -700.0f, -4000.0f, nullptr);
KwObject Stg34Place15 = Stg34Child(-140.0f, -700.0f, -4400.0f, nullptr);
KwObject Stg34Place16 = Stg34Child(140.0f, -600.0f, -3000.0f, nullptr);
KwObject Stg34Place17 = Stg34Child(140.0f, -700.0f, -4500.0f, nullptr);
KwObject Stg34Place18 = Stg34Child(0.0f, -330.0f, -1300.0f, nullptr);
KwObject Stg34Place19 = Stg34Child(0.0f, -330.0f, -1800.0f, nullptr);
KwObject Stg34Place20 = Stg34Child(0.0f, -330.0f, -2100.0f, nullptr);
// From here on the places are at y -790, the height Stg34Build gives the water surface. If that
// height changes, these six have to follow.
KwObject Stg34Place21 = Stg34Child(0.0f, -790.0f, -3800.0f, nullptr);
KwObject Stg34Place22 = Stg34Child(0.0f, -790.0f, -4300.0f, nullptr);
KwObject Stg34Place23 = Stg34Child(0.0f, -790.0f, -4500.0f, nullptr);
KwObject Stg34Place24 = Stg34Child(0.0f, -790.0f, -4550.0f, nullptr);
KwObject Stg34Place25 = Stg34Child(0.0f, -790.0f, -4580.0f, nullptr);
KwObject Stg34Place26 = Stg34Child(0.0f, -790.0f, -4590.0f, nullptr);
} // namespace

namespace {
// Each object here is an unmoved, unscaled parent whose only content is its place node, so to move
// a piece of scenery edit the Stg34Place node and not the object.
KwObject object_ltavik_un0_tuuro0_BK01__un0_tuuro0_BK01_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place0, nullptr, 0.0f};
KwObject object_ltavik_un0_tuuro0_BK060708__un0_tuuro0_BK060708_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place1, nullptr, 0.0f};
KwObject object_ltavik_un0_tuuro1_BK01__un0_tuuro1_BK01_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place2, nullptr, 0.0f};
KwObject object_ltavik_un0_tuuro1_BK0102__un0_tuuro1_BK0102_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place3, nullptr, 0.0f};
KwObject object_ltavik_un0_tuuro1_BK060708__un0_tuuro1_BK060708_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place4, nullptr, 0.0f};
KwObject object_ltavik_un0_tuuro2_BK0102__un0_tuuro2_BK0102_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place5, nullptr, 0.0f};
KwObject object_ltavik_un0_tuuro2_BK070809__un0_tuuro2_BK070809_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place6, nullptr, 0.0f};
KwObject object_ltavik_un1_back_BK010203__un1_back_BK010203_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place7, nullptr, 0.0f};
KwObject object_ltavik_un2_kabe1_BK01020304__un2_kabe1_BK01020304_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place8, nullptr, 0.0f};
KwObject object_ltavik_un3_kabe1_BK03040506__un3_kabe1_BK03040506_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place9, nullptr, 0.0f};
KwObject object_ltavik_un4_kabelig_BK050607__un4_kabelig_BK050607_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place10, nullptr, 0.0f};
// Some names, from this one on, have a single underscore in the middle and none at the end. The
// exported strings below are spelled the same way, and making them uniform would change the name
// that is looked up.
KwObject object_ltavik_un5_kabee1_BK0809_un5_kabee1_BK0809 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place11, nullptr, 0.0f};
KwObject object_ltavik_un5_kabee2_BK0809_un5_kabee2_BK0809 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place12, nullptr, 0.0f};
KwObject object_ltavik_un5_kabee2_BK0910_un5_kabee2_BK0910 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place13, nullptr, 0.0f};
KwObject object_ltavik_un5_kabee3_BK0809_un5_kabee3_BK0809 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place14, nullptr, 0.0f};
KwObject object_ltavik_un5_kabee3_BK0910_un5_kabee3_BK0910 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place15, nullptr, 0.0f};
KwObject object_ltavik_un5_kabee4_BK070809__un5_kabee4_BK070809_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place16, nullptr, 0.0f};
KwObject object_ltavik_un5_kabee4_BK0910__un5_kabee4_BK0910_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place17, nullptr, 0.0f};
KwObject object_ltavik_un1_beam1_BK010203__un1_beam1_BK010203_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place18, nullptr, 0.0f};
KwObject object_ltavik_un2_beam_BK020304__un2_beam_BK020304_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place19, nullptr, 0.0f};
KwObject object_ltavik_un3_beam_BK030405__un3_beam_BK030405_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place20, nullptr, 0.0f};
KwObject object_ltavik_un5_water_BK0809_un5_water_BK0809 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place21, nullptr, 0.0f};
KwObject object_ltavik_un5_water_BK0910_un5_water_BK0910 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place22, nullptr, 0.0f};
KwObject object_ltavik_un6_water_BK1011_un6_water_BK1011 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place23, nullptr, 0.0f};
KwObject object_ltavik_un6_water_BK1112_un6_water_BK1112 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place24, nullptr, 0.0f};
KwObject object_ltavik_un6_water_BK1213_un6_water_BK1213 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place25, nullptr, 0.0f};
KwObject object_ltavik_un7_water1_BK13_un7_water1_BK13 = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place26, nullptr, 0.0f};
// This object and the next reuse places 21 and 22, which un5_water_BK0809 and un5_water_BK0910
// already have as children. Sharing works because the nodes have no sibling, but moving either
// place moves both objects that use it.
KwObject object_ltavik_un5_water6_BK07080910__un5_water6_BK07080910_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place21, nullptr, 0.0f};
KwObject object_ltavik_un5_water5_BK0809__un5_water5_BK0809_ = {0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Place22, nullptr, 0.0f};
// Separate lists with the same contents, so that each exported name has its own address. Renaming
// the texture in Stg34TexNames changes all of them at once.
KwTexList texlist_ltavik_pt_un0_tuuro0 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un0_tuuro1 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un0_tuuro2 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un1_back = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un2_kabe1 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un3_kabe1 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un4_kabelight1 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un5_kabee1 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un5_kabee2 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un5_kabee3 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un5_kabee4 = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un1_beam = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un2_beam = {Stg34TexNames, 1};
KwTexList texlist_ltavik_pt_un3_beam = {Stg34TexNames, 1};
// Frame arrays end with a null entry after their frames.
KwModel* sUn0Tuuro0[17] = {};
// The arrays start out all null and are filled by Stg34FramesFilled. Each size is the number of
// frames plus one for the closing null, so 17 holds 16 frames.
KwModel* sUn0Tuuro1[17] = {};
KwModel* sUn0Tuuro2[17] = {};
KwModel* sUn1Back[17] = {};
KwModel* sUn2Kabe[9] = {};
KwModel* sUn3Kabe[17] = {};
KwModel* sUn4Kabe[9] = {};
KwModel* sUn5Kabe1[17] = {};
KwModel* sUn5Kabe2[17] = {};
KwModel* sUn5Kabe3[17] = {};
KwModel* sUn5Kabe4[17] = {};
// The beams have longer runs of 49, 79 and 80 frames, with one slot more in each array. A length
// appears three times, here, in the fill call and in the export, and all three must change
// together.
KwModel* sUn1Beam[50] = {};
KwModel* sUn2Beam[80] = {};
KwModel* sUn3Beam[81] = {};
KwModel* sUn5Denki[31] = {};
KwModel* sUn5Water6[31] = {};
KwModel* sUn5Water5[61] = {};
KwModel* sUn5Water5_2[61] = {};
}

namespace {
// Every call returns true, so the && chain runs all of them from left to right; a false result
// would leave the remaining arrays null. Each n is one less than its array's size. The water
// arrays take their model from another source file, and initialisation order between files is not
// fixed, so Stg34WaterFrameModel must be able to return a usable pointer before that file's own
// globals are set up.
[[maybe_unused]] bool Stg34FramesFilled = Stg34Frames(sUn0Tuuro0, 16) && Stg34Frames(sUn0Tuuro1, 16) && Stg34Frames(sUn0Tuuro2, 16) && Stg34Frames(sUn1Back, 16) && Stg34Frames(sUn2Kabe, 8) && Stg34Frames(sUn3Kabe, 16) && Stg34Frames(sUn4Kabe, 8) && Stg34Frames(sUn5Kabe1, 16) && Stg34Frames(sUn5Kabe2, 16) && Stg34Frames(sUn5Kabe3, 16) && Stg34Frames(sUn5Kabe4, 16) && Stg34Frames(sUn1Beam, 49) && Stg34Frames(sUn2Beam, 79) && Stg34Frames(sUn3Beam, 80) && Stg34Frames(sUn5Denki, 30) && Stg34Frames(sUn5Water6, 30, Stg34WaterFrameModel()) && Stg34Frames(sUn5Water5, 60, Stg34WaterFrameModel()) && Stg34Frames(sUn5Water5_2, 60, Stg34WaterFrameModel());
} // namespace

// The records the library exports, under the names the game looks up.
namespace {
// Each export ties a name string to an address and a kind. The string is typed by hand, so the
// compiler will not notice when it stops matching the variable. The land goes out as LandTable,
// its models being made by basicbuild, while the scenery's models are word streams and use the
// Chunk kinds.
const datalib::Exported objLandTable0034Export{"objLandTable0034", &objLandTable0034, DataKind::LandTable};
// The count comes from the array itself and includes the closing null: six paths give 7.
const datalib::Exported pathList0034Export{"pathList0034", pathList0034, DataKind::PathList, sizeof pathList0034 / sizeof pathList0034[0]};
const datalib::Exported object_ltavik_un5_denki_BK0809__un5_denki_BK0809_Export{"object_ltavik_un5_denki_BK0809__un5_denki_BK0809_", &object_ltavik_un5_denki_BK0809__un5_denki_BK0809_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_denki_BK0910__un5_denki_BK0910_Export{"object_ltavik_un5_denki_BK0910__un5_denki_BK0910_", &object_ltavik_un5_denki_BK0910__un5_denki_BK0910_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un1_light_BK010203__un1_light_BK010203_Export{"object_ltavik_un1_light_BK010203__un1_light_BK010203_", &object_ltavik_un1_light_BK010203__un1_light_BK010203_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un3_light_BK0304__un3_light_BK0304_Export{"object_ltavik_un3_light_BK0304__un3_light_BK0304_", &object_ltavik_un3_light_BK0304__un3_light_BK0304_, DataKind::ChunkObject};
const datalib::Exported texlist_ltavik_un1_light_BK010203_Export{"texlist_ltavik_un1_light_BK010203_", &texlist_ltavik_un1_light_BK010203_, DataKind::TexList};
const datalib::Exported texlist_ltavik_un3_light_BK0304_Export{"texlist_ltavik_un3_light_BK0304_", &texlist_ltavik_un3_light_BK0304_, DataKind::TexList};
const datalib::Exported texlist_ltavik_un4_kuruma_BK040506_Export{"texlist_ltavik_un4_kuruma_BK040506_", &texlist_ltavik_un4_kuruma_BK040506_, DataKind::TexList};
const datalib::Exported texlist_ltavik_un2_kabe2_BK01020304_Export{"texlist_ltavik_un2_kabe2_BK01020304_", &texlist_ltavik_un2_kabe2_BK01020304_, DataKind::TexList};
// A bare model is exported under ChunkModel rather than ChunkObject, since there is no node around
// it; the kind has to agree with what the address points at.
const datalib::Exported model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe21_Export{"model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe21_", &model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe21_, DataKind::ChunkModel};
const datalib::Exported model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe22_Export{"model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe22_", &model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe22_, DataKind::ChunkModel};
const datalib::Exported object_ltavik_un4_kuruma_BK040506__un4_kuruma_BK040506_Export{"object_ltavik_un4_kuruma_BK040506__un4_kuruma_BK040506_", &object_ltavik_un4_kuruma_BK040506__un4_kuruma_BK040506_, DataKind::ChunkObject};
// Exporting the parent is enough to bring its place along, as the place node hangs from it by
// pointer and has no export of its own.
const datalib::Exported object_ltavik_un0_tuuro0_BK01__un0_tuuro0_BK01_Export{"object_ltavik_un0_tuuro0_BK01__un0_tuuro0_BK01_", &object_ltavik_un0_tuuro0_BK01__un0_tuuro0_BK01_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un0_tuuro0_BK060708__un0_tuuro0_BK060708_Export{"object_ltavik_un0_tuuro0_BK060708__un0_tuuro0_BK060708_", &object_ltavik_un0_tuuro0_BK060708__un0_tuuro0_BK060708_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un0_tuuro1_BK01__un0_tuuro1_BK01_Export{"object_ltavik_un0_tuuro1_BK01__un0_tuuro1_BK01_", &object_ltavik_un0_tuuro1_BK01__un0_tuuro1_BK01_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un0_tuuro1_BK0102__un0_tuuro1_BK0102_Export{"object_ltavik_un0_tuuro1_BK0102__un0_tuuro1_BK0102_", &object_ltavik_un0_tuuro1_BK0102__un0_tuuro1_BK0102_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un0_tuuro1_BK060708__un0_tuuro1_BK060708_Export{"object_ltavik_un0_tuuro1_BK060708__un0_tuuro1_BK060708_", &object_ltavik_un0_tuuro1_BK060708__un0_tuuro1_BK060708_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un0_tuuro2_BK0102__un0_tuuro2_BK0102_Export{"object_ltavik_un0_tuuro2_BK0102__un0_tuuro2_BK0102_", &object_ltavik_un0_tuuro2_BK0102__un0_tuuro2_BK0102_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un0_tuuro2_BK070809__un0_tuuro2_BK070809_Export{"object_ltavik_un0_tuuro2_BK070809__un0_tuuro2_BK070809_", &object_ltavik_un0_tuuro2_BK070809__un0_tuuro2_BK070809_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un1_back_BK010203__un1_back_BK010203_Export{"object_ltavik_un1_back_BK010203__un1_back_BK010203_", &object_ltavik_un1_back_BK010203__un1_back_BK010203_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un2_kabe1_BK01020304__un2_kabe1_BK01020304_Export{"object_ltavik_un2_kabe1_BK01020304__un2_kabe1_BK01020304_", &object_ltavik_un2_kabe1_BK01020304__un2_kabe1_BK01020304_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un3_kabe1_BK03040506__un3_kabe1_BK03040506_Export{"object_ltavik_un3_kabe1_BK03040506__un3_kabe1_BK03040506_", &object_ltavik_un3_kabe1_BK03040506__un3_kabe1_BK03040506_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un4_kabelig_BK050607__un4_kabelig_BK050607_Export{"object_ltavik_un4_kabelig_BK050607__un4_kabelig_BK050607_", &object_ltavik_un4_kabelig_BK050607__un4_kabelig_BK050607_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_kabee1_BK0809_un5_kabee1_BK0809Export{"object_ltavik_un5_kabee1_BK0809_un5_kabee1_BK0809", &object_ltavik_un5_kabee1_BK0809_un5_kabee1_BK0809, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_kabee2_BK0809_un5_kabee2_BK0809Export{"object_ltavik_un5_kabee2_BK0809_un5_kabee2_BK0809", &object_ltavik_un5_kabee2_BK0809_un5_kabee2_BK0809, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_kabee2_BK0910_un5_kabee2_BK0910Export{"object_ltavik_un5_kabee2_BK0910_un5_kabee2_BK0910", &object_ltavik_un5_kabee2_BK0910_un5_kabee2_BK0910, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_kabee3_BK0809_un5_kabee3_BK0809Export{"object_ltavik_un5_kabee3_BK0809_un5_kabee3_BK0809", &object_ltavik_un5_kabee3_BK0809_un5_kabee3_BK0809, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_kabee3_BK0910_un5_kabee3_BK0910Export{"object_ltavik_un5_kabee3_BK0910_un5_kabee3_BK0910", &object_ltavik_un5_kabee3_BK0910_un5_kabee3_BK0910, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_kabee4_BK070809__un5_kabee4_BK070809_Export{"object_ltavik_un5_kabee4_BK070809__un5_kabee4_BK070809_", &object_ltavik_un5_kabee4_BK070809__un5_kabee4_BK070809_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_kabee4_BK0910__un5_kabee4_BK0910_Export{"object_ltavik_un5_kabee4_BK0910__un5_kabee4_BK0910_", &object_ltavik_un5_kabee4_BK0910__un5_kabee4_BK0910_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un1_beam1_BK010203__un1_beam1_BK010203_Export{"object_ltavik_un1_beam1_BK010203__un1_beam1_BK010203_", &object_ltavik_un1_beam1_BK010203__un1_beam1_BK010203_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un2_beam_BK020304__un2_beam_BK020304_Export{"object_ltavik_un2_beam_BK020304__un2_beam_BK020304_", &object_ltavik_un2_beam_BK020304__un2_beam_BK020304_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un3_beam_BK030405__un3_beam_BK030405_Export{"object_ltavik_un3_beam_BK030405__un3_beam_BK030405_", &object_ltavik_un3_beam_BK030405__un3_beam_BK030405_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_water_BK0809_un5_water_BK0809Export{"object_ltavik_un5_water_BK0809_un5_water_BK0809", &object_ltavik_un5_water_BK0809_un5_water_BK0809, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_water_BK0910_un5_water_BK0910Export{"object_ltavik_un5_water_BK0910_un5_water_BK0910", &object_ltavik_un5_water_BK0910_un5_water_BK0910, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un6_water_BK1011_un6_water_BK1011Export{"object_ltavik_un6_water_BK1011_un6_water_BK1011", &object_ltavik_un6_water_BK1011_un6_water_BK1011, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un6_water_BK1112_un6_water_BK1112Export{"object_ltavik_un6_water_BK1112_un6_water_BK1112", &object_ltavik_un6_water_BK1112_un6_water_BK1112, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un6_water_BK1213_un6_water_BK1213Export{"object_ltavik_un6_water_BK1213_un6_water_BK1213", &object_ltavik_un6_water_BK1213_un6_water_BK1213, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un7_water1_BK13_un7_water1_BK13Export{"object_ltavik_un7_water1_BK13_un7_water1_BK13", &object_ltavik_un7_water1_BK13_un7_water1_BK13, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_water6_BK07080910__un5_water6_BK07080910_Export{"object_ltavik_un5_water6_BK07080910__un5_water6_BK07080910_", &object_ltavik_un5_water6_BK07080910__un5_water6_BK07080910_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un5_water5_BK0809__un5_water5_BK0809_Export{"object_ltavik_un5_water5_BK0809__un5_water5_BK0809_", &object_ltavik_un5_water5_BK0809__un5_water5_BK0809_, DataKind::ChunkObject};
const datalib::Exported texlist_ltavik_pt_un0_tuuro0Export{"texlist_ltavik_pt_un0_tuuro0", &texlist_ltavik_pt_un0_tuuro0, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un0_tuuro1Export{"texlist_ltavik_pt_un0_tuuro1", &texlist_ltavik_pt_un0_tuuro1, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un0_tuuro2Export{"texlist_ltavik_pt_un0_tuuro2", &texlist_ltavik_pt_un0_tuuro2, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un1_backExport{"texlist_ltavik_pt_un1_back", &texlist_ltavik_pt_un1_back, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un2_kabe1Export{"texlist_ltavik_pt_un2_kabe1", &texlist_ltavik_pt_un2_kabe1, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un3_kabe1Export{"texlist_ltavik_pt_un3_kabe1", &texlist_ltavik_pt_un3_kabe1, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un4_kabelight1Export{"texlist_ltavik_pt_un4_kabelight1", &texlist_ltavik_pt_un4_kabelight1, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un5_kabee1Export{"texlist_ltavik_pt_un5_kabee1", &texlist_ltavik_pt_un5_kabee1, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un5_kabee2Export{"texlist_ltavik_pt_un5_kabee2", &texlist_ltavik_pt_un5_kabee2, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un5_kabee3Export{"texlist_ltavik_pt_un5_kabee3", &texlist_ltavik_pt_un5_kabee3, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un5_kabee4Export{"texlist_ltavik_pt_un5_kabee4", &texlist_ltavik_pt_un5_kabee4, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un1_beamExport{"texlist_ltavik_pt_un1_beam", &texlist_ltavik_pt_un1_beam, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un2_beamExport{"texlist_ltavik_pt_un2_beam", &texlist_ltavik_pt_un2_beam, DataKind::TexList};
const datalib::Exported texlist_ltavik_pt_un3_beamExport{"texlist_ltavik_pt_un3_beam", &texlist_ltavik_pt_un3_beam, DataKind::TexList};
// The last number is the full array size with the null included, 17 for 16 frames. It is a plain
// literal here, unlike the path list's computed count, so resizing an array means editing this
// line as well.
const datalib::Exported sUn0Tuuro0Export{"sUn0Tuuro0", sUn0Tuuro0, DataKind::ChunkModelList, 17};
const datalib::Exported sUn0Tuuro1Export{"sUn0Tuuro1", sUn0Tuuro1, DataKind::ChunkModelList, 17};
const datalib::Exported sUn0Tuuro2Export{"sUn0Tuuro2", sUn0Tuuro2, DataKind::ChunkModelList, 17};
const datalib::Exported sUn1BackExport{"sUn1Back", sUn1Back, DataKind::ChunkModelList, 17};
const datalib::Exported sUn2KabeExport{"sUn2Kabe", sUn2Kabe, DataKind::ChunkModelList, 9};
const datalib::Exported sUn3KabeExport{"sUn3Kabe", sUn3Kabe, DataKind::ChunkModelList, 17};
const datalib::Exported sUn4KabeExport{"sUn4Kabe", sUn4Kabe, DataKind::ChunkModelList, 9};
const datalib::Exported sUn5Kabe1Export{"sUn5Kabe1", sUn5Kabe1, DataKind::ChunkModelList, 17};
const datalib::Exported sUn5Kabe2Export{"sUn5Kabe2", sUn5Kabe2, DataKind::ChunkModelList, 17};
const datalib::Exported sUn5Kabe3Export{"sUn5Kabe3", sUn5Kabe3, DataKind::ChunkModelList, 17};
const datalib::Exported sUn5Kabe4Export{"sUn5Kabe4", sUn5Kabe4, DataKind::ChunkModelList, 17};
const datalib::Exported sUn1BeamExport{"sUn1Beam", sUn1Beam, DataKind::ChunkModelList, 50};
const datalib::Exported sUn2BeamExport{"sUn2Beam", sUn2Beam, DataKind::ChunkModelList, 80};
const datalib::Exported sUn3BeamExport{"sUn3Beam", sUn3Beam, DataKind::ChunkModelList, 81};
const datalib::Exported sUn5DenkiExport{"sUn5Denki", sUn5Denki, DataKind::ChunkModelList, 31};
// The three water lists repeat one model pointer in every frame slot, 30 or 60 times, followed by
// the null that the counts 31 and 61 include.
const datalib::Exported sUn5Water6Export{"sUn5Water6", sUn5Water6, DataKind::ChunkModelList, 31};
const datalib::Exported sUn5Water5Export{"sUn5Water5", sUn5Water5, DataKind::ChunkModelList, 61};
const datalib::Exported sUn5Water5_2Export{"sUn5Water5_2", sUn5Water5_2, DataKind::ChunkModelList, 61};
} // namespace
