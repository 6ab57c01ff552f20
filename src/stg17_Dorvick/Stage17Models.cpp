// Stage 17's program data: the looks of the lanes, cars, presses, slabs, road
// objects, lamps and signs (coloured boxes of the console form), the solid
// land shapes of the lanes, presses and slabs (basic boxes), the fall zones,
// the sky, the fragment tables and the car and road-object kind rows.
#include "src/stg17_Dorvick/Stage17Internal.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/texture/TexArchive.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Both lists are fixed at 64 slots and start empty. The object list's slots also back the glow
// list and the sign list further down, so whatever is put in these entries shows in all three.
TexListEntry DvObjEntries[64] = {};
TexList DvObjList = {{DvObjEntries, 64}};
TexListEntry DvSkyEntries[64] = {};
TexList DvSkyList = {{DvSkyEntries, 64}};

// A solid shape of the basic form made of boxes {x0, y0, z0, x1, y1, z1}.
struct DvSolid {
    // The mesh set and model built below keep raw pointers into these vectors and to their sibling
    // members. Once Build has run, the vectors must not grow and the object must not be copied or
    // moved, or the node would lead to stale data.
    std::vector<KwVector> points;
    std::vector<std::uint16_t> indices;
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel model{};
    KwObject node{};
    // Each box adds 8 corners and 24 indices, which make 6 quads; the three-box lane deck ends
    // with 24 points and 18 quads. Pointers into the vectors are taken after the loop, when they
    // have stopped growing. Nothing is cleared first, so a second call would append to the earlier
    // boxes.
    void Build(std::initializer_list<std::array<float, 6>> boxes) {
        float radius = 0.0f;
        for (const auto& b : boxes) {
            // Index of this box's first corner: 0 for the first box, 8 for the second, whose first
            // quad is then 8, 9, 10, 11. Indices are 16 bits wide, which limits how many boxes one
            // shape can hold.
            const auto base = static_cast<std::uint16_t>(points.size());
            for (int i = 0; i < 8; ++i) {
                // The bits of i choose the corner: bit 0 takes x1 over x0, bit 1 y1 over y0, bit 2
                // z1 over z0. Corner 5 is therefore (x1, y0, z1).
                const KwVector p = {(i & 1) ? b[3] : b[0], (i & 2) ? b[4] : b[1], (i & 4) ? b[5] : b[2]};
                points.push_back(p);
                // The radius is measured from the origin, which is also the centre given to the
                // model, and not from the box's own middle. The first fall zone, far below the
                // origin, gets about 2280 although the sheet is just 20 thick.
                radius = std::fmax(radius, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
            }
            // The six faces as corner numbers: z0, z1, y0, y1, x0, x1. The four corners of a face
            // run in zigzag order, as in a strip, and not around its edge; 0, 1, 2, 3 is the z0
            // face. New faces must keep that order.
            for (std::uint16_t f : {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7})
                indices.push_back(static_cast<std::uint16_t>(base + f));
        }
        const auto quads = static_cast<std::uint16_t>(indices.size() / 4);
        meshSet = {kKwBasicQuads, quads, indices.data(), nullptr, nullptr, nullptr, nullptr,
                   static_cast<std::uint32_t>(indices.size())};
        material = {0xFF808080u, 0, 0, 0, kKwBasicDoubleSided};
        model = {points.data(), nullptr, static_cast<std::int32_t>(points.size()), &meshSet, &material, 1, 1,
                 {0.0f, 0.0f, 0.0f}, radius};
        node.flags = 0x17u;
        node.model = &model;
        node.form = KwModelForm::Basic;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// One object owns all the looks, and its parts refer to each other by address: nodes to models,
// chains to nodes, fragment tables and lane looks to models. It has to stay where it was
// constructed, which the static in Models() ensures.
struct DvModels {
    // Tells the entry points whether BuildModels has run. A second run would append to the solids
    // and the sand vectors and leave earlier pointers stale.
    bool built = false;
    LorneckPiece sky;
    DvSolid zones[Stage17ZoneCount];
    // Lanes: plain and lit decks, their fading chunk forms, the marker chain.
    LorneckPiece lanePlain, laneLit;
    CnkColourModel laneFadePlain, laneFadeLit;
    LorneckPiece markerRoot, markers[6];
    DvSolid deck, deckTurned;
    ShakeLaneLooks looks{};
    // Cars: three bodies, their wrecks, a see-through body, lamps.
    LorneckPiece carBody[3], carWreck[3], carGhost, carLight, carBeacon[2];
    LorneckPiece pressBody, pressGlow, slab, slabGlow;
    DvSolid pressLand, slabLand;
    // Road objects: one look per kind of each table, two lamps and a wreck.
    LorneckPiece robj[21], robjLamp[21][3], pole[3], piece, pieceLamp, wreck[4];
    CnkColourModel fragment, paper, sand;
    EfCrash3DPart gcFragments[12];
    EfCrash3DPart cnkFragments[5];
    LorneckPiece sign, signLarge, panel, lamp, barrier, barrierNear, glow, fanHousing, fanBlade;
    // The small sign's textured board (front and back in one texture run).
    CnkTexQuadModel signFace;
    // The sand mound: a low cone whose shape motion rises from a flat patch
    // (frame 0) to the full mound (frame 7); its node motion holds no tracks.
    std::vector<KwVector> sandFlat, sandFull;
    // The two keys point into sandFlat and sandFull, so those vectors must keep their size once
    // the keys are set.
    KwPointsKey sandKeys[2]{};
    std::vector<std::uint8_t> sandTables;
    KwMotion sandShape{}, sandMotion{};
    KwObject sandNode{};
};

// Constructs the set on the first call but does not fill it. Callers that need finished looks test
// built themselves and run BuildModels.
DvModels& Models() {
    static DvModels m;
    return m;
}

// Colours here are in RGBA order, while the chunk builders below take ARGB: 0x707078FF here and
// 0xFF707078 there are the same opaque grey.
void Box(LorneckPiece& p, float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba) {
    p.Build(x0, y0, z0, x1, y1, z1, rgba);
}

// A cube of half-size h. The bounding radius uses 1.74, just above the square root of 3, so it
// encloses the corners: for h = 2.5 they lie 4.33 from the middle and the radius is 4.35.
void CnkBox(CnkColourModel& m, float h, std::uint32_t argb) {
    const std::vector<KwVector> pts = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                                       {-h, -h, h},  {h, -h, h},  {-h, h, h},  {h, h, h}};
    m.Build(pts, argb, {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}},
            h * 1.74f);
}

// Builds both ends of the shape motion with the same nine points in the same order: 0 to 7 around
// the rim, 8 at the top. The keys replace points by index, so a point added to one list must be
// added to the other at the same place.
void SandMound(DvModels& m) {
    constexpr int ring = 8;
    constexpr float radius = 8.0f, height = 6.0f;
    for (int i = 0; i < ring; ++i) {
        const float a = static_cast<float>(i) * 6.2831855f / ring;
        m.sandFull.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
        // The flat form keeps the rim's directions but shrinks its radius from 8 to 1.2; its top,
        // set below, stands 0.3 high instead of 6.
        m.sandFlat.push_back({0.15f * radius * std::cos(a), 0.0f, 0.15f * radius * std::sin(a)});
    }
    m.sandFull.push_back({0.0f, height, 0.0f});
    m.sandFlat.push_back({0.0f, 0.05f * height, 0.0f});
    std::vector<std::vector<std::uint16_t>> strips;
    // One triangle per side, from a rim point to the top to the next rim point. The remainder
    // closes the cone: the last side is 7, 8, 0. There is no bottom face.
    for (int i = 0; i < ring; ++i)
        strips.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(ring),
                          static_cast<std::uint16_t>((i + 1) % ring)});
    // The model starts as the full mound, and its radius of 8 also covers the flat form, whose
    // points all lie nearer the origin.
    m.sand.Build(m.sandFull, 0xFFC0A070u, strips, radius);
    m.sandKeys[0] = {0, m.sandFlat.data()};
    m.sandKeys[1] = {7, m.sandFull.data()};
    // The table buffer must have its size before the next lines, because the key and count entries
    // are written into it through sandShape.
    m.sandTables.assign(kwMotionNodeTableBytes(1), 0);
    m.sandShape = {m.sandTables.data(), 8, kKwMotionVertices, 1, 1};
    // Links the single node's first track to the two keys, at frames 0 and 7; the count of 2 must
    // match the length of sandKeys.
    kwMotionNodeKeys(&m.sandShape, 0)[0] = m.sandKeys;
    kwMotionNodeCounts(&m.sandShape, 0)[0] = 2;
    m.sandMotion = {nullptr, 8, 0, 0, 0};
    // This node is a bare zeroed one, without a builder to set it up, so its model and unit scale
    // are filled in by hand.
    m.sandNode.model = &m.sand.model;
    m.sandNode.scale = {1.0f, 1.0f, 1.0f};
}

// The fading deck is 100 wide, without the 6 units that the plain and lit boxes extend past each x
// edge. Its corners lie about 72.3 from the origin, within the radius of 75.07.
void CnkDeck(CnkColourModel& m, std::uint32_t argb) {
    const std::vector<KwVector> pts = {{-50, 0, -50}, {50, 0, -50}, {-50, 0, 50}, {50, 0, 50},
                                       {-50, -15, -50}, {50, -15, -50}, {-50, -15, 50}, {50, -15, 50}};
    m.Build(pts, argb, {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}}, 75.07f);
}

// Hangs the nodes under root in list order: the first becomes root's child, the others follow as
// siblings. The last node's sibling is left as it was, so it must be null beforehand, and a node
// can belong to one chain at a time. An empty list changes nothing.
void Chain(KwObject& root, std::initializer_list<KwObject*> children) {
    KwObject* previous = nullptr;
    for (KwObject* c : children) {
        if (previous) previous->sibling = c;
        else root.child = c;
        previous = c;
    }
}

// Fills the whole set, and is meant to run once. Order matters where a later step takes the
// address of an earlier piece or hangs nodes together, as with the lane looks and the fragment
// tables.
void BuildModels(DvModels& m) {
    // A dusky violet room of sky around the camera (its root sits below the
    // camera by the sky's height; the display lifts it back).
    Box(m.sky, -2400.0f, -200.0f, -2400.0f, 2400.0f, 2000.0f, 2400.0f, 0x7060A8FFu);
    m.sky.node.position = {0.0f, Stage17SkyRoot, 0.0f};
    // Three sheets far below the road and its gap (caught within reach of
    // their top); seven wide ones out beside the road, whose catch reaches
    // any height above them (nothing walkable stands over them).
    for (int i = 0; i < 3; ++i) {
        // The three sheets join edge to edge along x: -2000 to 800, 800 to 3600 and 3600 to 6400,
        // each 400 to either side of z = 0.
        const float x0 = -2000.0f + 2800.0f * static_cast<float>(i);
        m.zones[i].Build({{x0, -1020.0f, -400.0f, x0 + 2800.0f, -1000.0f, 400.0f}});
    }
    for (int i = 3; i < Stage17ZoneCount; ++i) {
        // Odd and even sheets take opposite sides while x advances by 1200: sheet 3 covers x -2000
        // to -800 at z 600 to 2600, sheet 4 covers x -800 to 400 at z -2600 to -600, and sheet 5
        // is back on the first side.
        const float x0 = -2000.0f + 1200.0f * static_cast<float>(i - 3);
        const float z0 = (i & 1) ? 600.0f : -2600.0f;
        m.zones[i].Build({{x0, -1020.0f, z0, x0 + 1200.0f, -1000.0f, z0 + 2000.0f}});
    }
    // The lane deck (100 x 100, kerbs along its x edges); lit: its lamps on.
    Box(m.lanePlain, -56.0f, -15.0f, -50.0f, 56.0f, 0.0f, 50.0f, 0x707078FFu);
    // Same box as the plain deck, so changing between the two alters the colour and nothing else.
    Box(m.laneLit, -56.0f, -15.0f, -50.0f, 56.0f, 0.0f, 50.0f, 0xE0A040FFu);
    CnkDeck(m.laneFadePlain, 0xFF707078u);
    CnkDeck(m.laneFadeLit, 0xFFE0A040u);
    const KwVector markerAt[6] = {{48, 7.6f, 34}, {-48, 7.6f, 34}, {48, 8.1f, 0},
                                  {-48, 8.1f, 0}, {48, 7.6f, -34}, {-48, 7.6f, -34}};
    // The zero-sized boxes are built to set up the nodes; removing the model afterwards leaves
    // nodes that carry a position and draw nothing.
    Box(m.markerRoot, 0, 0, 0, 0, 0, 0, 0);
    m.markerRoot.node.model = nullptr;
    for (int i = 0; i < 6; ++i) {
        Box(m.markers[i], 0, 0, 0, 0, 0, 0, 0);
        m.markers[i].node.model = nullptr;
        m.markers[i].node.position = markerAt[i];
    }
    // The sibling order follows markerAt: pairs at x 48 and -48, for z 34, then 0, then -34. Code
    // that walks the chain by count depends on it.
    Chain(m.markerRoot.node, {&m.markers[0].node, &m.markers[1].node, &m.markers[2].node, &m.markers[3].node,
                              &m.markers[4].node, &m.markers[5].node});
    // The road slab has its top at y = 0, with two kerbs 15 high along the x edges. The turned
    // version has the kerbs along z instead, as for a lane turned a quarter.
    m.deck.Build({{-50, -15, -50, 50, 0, 50}, {52, -15, -50, 56, 15, 50}, {-56, -15, -50, -52, 15, 50}});
    m.deckTurned.Build({{-50, -15, -50, 50, 0, 50}, {-50, -15, 52, 50, 15, 56}, {-50, -15, -56, 50, 15, -52}});
    // Holds addresses of members of m, so the pieces named here must already be built. A lane look
    // pairs the solid form with the fading form of the same colour.
    m.looks = {{DorvickObjectTexList(), &m.lanePlain.look.model, &m.laneFadePlain.model},
               {DorvickObjectTexList(), &m.laneLit.look.model, &m.laneFadeLit.model},
               &m.markerRoot.node,
               &m.deck.node,
               &m.deckTurned.node};
    // Cars: a long sedan, a short one, a van; wrecks darker.
    const float halfW[3] = {12.6f, 12.4f, 15.0f}, halfL[3] = {26.4f, 24.2f, 30.0f}, high[3] = {14.0f, 13.0f, 18.0f};
    // The index is the look number used by CarValues, so bodies, wrecks and the sizes above must
    // stay in the same order.
    const std::uint32_t body[3] = {0xD0B020FFu, 0x3050C0FFu, 0xE0E0E0FFu};
    for (int i = 0; i < 3; ++i) {
        Box(m.carBody[i], -halfW[i], 1.0f, -halfL[i], halfW[i], high[i], halfL[i], body[i]);
        // The wreck is the body shifted down by 7, which brings its middle near the node's origin:
        // the sedan's body spans y 1 to 14, its wreck -6 to 7. The mask clears the top bit of each
        // colour channel and keeps the alpha, so 0xD0B020FF becomes 0x503020FF.
        Box(m.carWreck[i], -halfW[i], -6.0f, -halfL[i], halfW[i], high[i] - 7.0f, halfL[i], body[i] & 0x7F7F7FFFu);
    }
    // One see-through body, with alpha 0x60, serves all the car kinds.
    Box(m.carGhost, -13.0f, 1.0f, -27.0f, 13.0f, 14.0f, 27.0f, 0xFFFFFF60u);
    Box(m.carLight, -10.0f, 15.0f, -2.0f, 10.0f, 17.0f, 2.0f, 0xFF2020FFu);
    Box(m.carBeacon[0], -2, -2, -2, 2, 2, 2, 0xFF3030FFu);
    Box(m.carBeacon[1], -2, -2, -2, 2, 2, 2, 0x3060FFFFu);
    m.carBeacon[0].node.position = {-6.0f, 19.0f, 0.0f};
    m.carBeacon[1].node.position = {6.0f, 19.0f, 0.0f};
    // The order matters to DvCarDisplay, which takes the first child as the light bar and the next
    // two siblings as the flashing beacons.
    Chain(m.carBody[2].node, {&m.carLight.node, &m.carBeacon[0].node, &m.carBeacon[1].node});
    // The press and the slab (with their glows) and their solid shapes.
    Box(m.pressBody, -25.0f, 0.0f, -25.0f, 25.0f, 50.0f, 25.0f, 0x606068FFu);
    // The glow sticks out 1 unit past the press on its sides and below its foot, so it shows
    // around the press instead of being hidden inside it.
    Box(m.pressGlow, -26.0f, -1.0f, -26.0f, 26.0f, 2.0f, 26.0f, 0xFF8040FFu);
    m.pressLand.Build({{-25, 0, -25, 25, 50, 25}});
    Box(m.slab, -12.5f, -50.0f, -21.65f, 12.5f, 50.0f, 21.65f, 0x8C8070FFu);
    // The slab's origin is at its middle, unlike the press, whose origin is at its foot, so this
    // glow wraps the top face at y = 50.
    Box(m.slabGlow, -13.0f, 48.0f, -22.0f, 13.0f, 51.0f, 22.0f, 0xFFD060FFu);
    m.slabLand.Build({{-12.5f, -50, -21.65f, 12.5f, 50, 21.65f}});
    // Road objects: posts, lamps, signals, boxes; each kind its own colour.
    for (int k = 0; k < 21; ++k) {
        // Heights run from 20 to 32 in steps of 2 and start over after seven kinds: kind 6 is 32
        // high, kind 7 is 20 again.
        const float h = 20.0f + 2.0f * static_cast<float>(k % 7);
        // For the last kind, 20, this reaches 0xEC, so it still fits in one colour byte.
        const auto shade = static_cast<std::uint32_t>(0x60 + 7 * k);
        Box(m.robj[k], -3.0f, 0.0f, -3.0f, 3.0f, h, 3.0f, shade << 24 | 0x6000u | (0x80 + 3 * k) << 8 | 0xFFu);
        // Three lamps are built for all 21 kinds, but just those linked by Chain below become part
        // of a road object.
        KwObject* lamps[3] = {};
        for (int j = 0; j < 3; ++j) {
            Box(m.robjLamp[k][j], -2.5f, -2.5f, -1.0f, 2.5f, 2.5f, 1.0f, j == 0 ? 0xFF2020FFu : (j == 1 ? 0xFFD020FFu : 0x20E040FFu));
            // Kind 7 sets its lamps side by side at x -18, 0 and 18, level with the post's top.
            // The others stack downwards by 11 from the top: kind 8, 22 high, has them at 22, 11
            // and 0. A z of 3.5 brings them in front of the post's face at 3.
            m.robjLamp[k][j].node.position = {k == 7 ? -18.0f + 18.0f * j : 0.0f, k == 7 ? h : h - 11.0f * j, 3.5f};
            lamps[j] = &m.robjLamp[k][j].node;
        }
        // Kind 6 replaces the stacked heights for the two lamps it uses.
        if (k == 6) {
            m.robjLamp[k][0].node.position = {0.0f, 21.5f, 3.5f};
            m.robjLamp[k][1].node.position = {0.0f, 34.0f, 3.5f};
        }
        // Two lamps for kinds 0 to 3 and 6, three for 7, 8 and 14, none for the rest. The
        // three-lamp kinds are the ones that DorvickModelsBind gives the signal display.
        const int lampCount = (k <= 3 || k == 6) ? 2 : ((k == 7 || k == 8 || k == 14) ? 3 : 0);
        if (lampCount == 2) Chain(m.robj[k].node, {lamps[0], lamps[1]});
        if (lampCount == 3) Chain(m.robj[k].node, {lamps[0], lamps[1], lamps[2]});
    }
    for (int k = 0; k < 3; ++k) Box(m.pole[k], -2.0f, 0.0f, -2.0f, 2.0f, 62.0f, 2.0f, 0x505058FFu);
    Box(m.piece, -6.0f, -4.0f, -2.0f, 6.0f, 4.0f, 2.0f, 0xC0C0C0FFu);
    Box(m.pieceLamp, -5.0f, -3.0f, -2.5f, 5.0f, 3.0f, 2.5f, 0xFFFFA0FFu);
    // The lamp is half a unit thicker than the piece on both faces, so it shows from the front and
    // the back.
    Chain(m.piece.node, {&m.pieceLamp.node});
    for (int i = 0; i < 4; ++i) Box(m.wreck[i], -3.0f, 0.0f, -3.0f, 3.0f, 6.0f, 3.0f, 0x404040FFu);
    CnkBox(m.fragment, 2.5f, 0xFF909090u);
    CnkBox(m.paper, 1.2f, 0xFFF8F8F0u);
    SandMound(m);
    for (int i = 0; i < 12; ++i) {
        // 0.5236 radians is 30 degrees, so the twelve fragments form a full circle of radius 4
        // around the post.
        const float a = static_cast<float>(i) * 0.5236f;
        // Heights cycle through 6, 8, 10 and 12 along with the four wreck models. The turn of 5461
        // is a twelfth of 65536, so each fragment is turned 30 degrees further than the one
        // before.
        m.gcFragments[i] = {DorvickObjectTexList(), &m.wreck[i % 4].look.model,
                            {4.0f * std::cos(a), 6.0f + 2.0f * static_cast<float>(i % 4), 4.0f * std::sin(a)},
                            {0, static_cast<Angle>(i * 5461), 0}};
    }
    // Five fragments in a row at x -8, -4, 0, 4 and 8, which stays inside the barrier's width of
    // 20.
    for (int i = 0; i < 5; ++i)
        m.cnkFragments[i] = {DorvickObjectTexList(), &m.fragment.model,
                             {-8.0f + 4.0f * static_cast<float>(i), 8.0f, 0.0f}, {0, 0, 0}};
    Box(m.sign, -12.0f, 30.0f, -1.0f, 12.0f, 42.0f, 1.0f, 0x2060C0FFu);
    // The front starts at x = -12 and runs right; the back starts at x = 12 and runs left, so its
    // picture is not mirrored when seen from behind. The radius of 14 around the board's middle
    // covers corners about 13.5 away.
    m.signFace.Build({{{-12.0f, 30.0f, 1.0f}, {24.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f}, 1, 5},
                      {{12.0f, 30.0f, -1.0f}, {-24.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f}, 1, 5}},
                     {0.0f, 36.0f, 0.0f}, 14.0f);
    Box(m.signLarge, -30.0f, 50.0f, -1.0f, 30.0f, 70.0f, 1.0f, 0x208040FFu);
    Box(m.panel, -20.0f, 0.0f, -1.0f, 20.0f, 30.0f, 1.0f, 0xE0E0E0FFu);
    Box(m.lamp, -2.0f, 0.0f, -2.0f, 2.0f, 11.0f, 2.0f, 0xFF6010FFu);
    Box(m.barrier, -10.0f, 0.0f, -4.0f, 10.0f, 25.0f, 4.0f, 0xF0C020FFu);
    // Same box as the barrier but with alpha 0x60, so one can replace the other without a jump in
    // shape.
    Box(m.barrierNear, -10.0f, 0.0f, -4.0f, 10.0f, 25.0f, 4.0f, 0xF0C02060u);
    Box(m.glow, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    Box(m.fanHousing, -40.0f, 40.0f, -5.0f, 40.0f, 45.0f, 5.0f, 0x909098FFu);
    Box(m.fanBlade, -38.0f, -1.0f, -3.0f, 38.0f, 1.0f, 3.0f, 0x404048FFu);
    // The blade's box is centred on its own origin so that it can turn about its middle; the
    // height of 50 above the housing's origin is kept in the node, which FanBladeNode hands out.
    m.fanBlade.node.position = {0.0f, 50.0f, 0.0f};
    // Set last, after the pieces and links above are in place.
    m.built = true;
}

} // namespace

KwTexList* DorvickObjectTexList() { return &DvObjList; }
KwTexList* DorvickSkyTexList() { return &DvSkyList; }
// The glow sprites share the object list, so their texture numbers count from the start of that
// list.
KwTexList* DorvickGlowTexList() { return &DvObjList; }
// This list has no entries of its own: it is a window on slots 3 to 10 of the object list, so face
// 0 here is slot 3 there.
KwTexList* DorvickSignTexList() {
    // The archive's eight sign faces follow its first three textures.
    static TexList signs = {{DvObjEntries + 3, 8}};
    return &signs;
}

// Builds on demand, so it can be called before DorvickModelsBind; whichever entry point comes
// first does the work.
KwObject* DorvickSky() {
    DvModels& m = Models();
    if (!m.built) BuildModels(m);
    return &m.sky.node;
}

// An index outside 0 to Stage17ZoneCount - 1 gives null, which the caller has to expect.
KwObject* DorvickFallZone(int i) {
    DvModels& m = Models();
    if (!m.built) BuildModels(m);
    return i >= 0 && i < Stage17ZoneCount ? &m.zones[i].node : nullptr;
}

KwModel* DorvickPaperModel() {
    DvModels& m = Models();
    if (!m.built) BuildModels(m);
    return &m.paper.model;
}

// ---- Kind tables ---------------------------------------------------------------------------------

namespace {

// Three spheres of radius 15 at z 20, 0 and -20 overlap to cover the car's length, from -35 to 35.
// DvCarInit puts just these three on a parked car; the fourth is for the wreck.
const CollisionShape CarShapesA[4] = {
    {0, ColliFormSphere, 0x70, 0, 0x800020u, {0, 0, 20}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0, 0x800020u, {0, 0, 0}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0, 0x800020u, {0, 0, -20}, 15, 0, 0, 0, 0, 0, 0},
    // The wreck's shape follows the wreck itself (not a world centre).
    {0, ColliFormSphere, 0x55, 0, 0x400u, {0, 0, 0}, 20, 0, 0, 0, 0, 0, 0},
};
// Differs from the first table in the wreck's sphere alone, 15 instead of 20.
const CollisionShape CarShapesB[4] = {
    {0, ColliFormSphere, 0x70, 0, 0x800020u, {0, 0, 20}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0, 0x800020u, {0, 0, 0}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0, 0x800020u, {0, 0, -20}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x55, 0, 0x400u, {0, 0, 0}, 15, 0, 0, 0, 0, 0, 0},
};

// The values that differ between cars; DorvickModelsBind adds the shared ones. The look member
// indexes carBody and carWreck, so it must be 0 to 2.
struct CarRowValues {
    const char* name;
    float shadeW, shadeL, pushX, pushY, pushZ;
    std::uint32_t flags;
    int look;
};
constexpr CarRowValues CarValues[9] = {
    {"C RND", 15, 30, 15, 11, 30, 0, 0},          {"C RND(NOPUSH)", 15, 30, 20, 11, 30, 0x02, 0},
    {"CS'TAXI", 12.6f, 26.4f, 13, 8, 27, 0, 0},   {"CS'BLACK", 12.6f, 26.4f, 13, 7, 27, 0, 1},
    {"CS'BLUE", 12.6f, 26.8f, 13.5f, 8.5f, 28, 0, 1}, {"CS'RED", 12.6f, 26.8f, 13.5f, 8.5f, 28, 0, 0},
    {"CS'CIVIC", 12.4f, 24.2f, 13, 7, 25, 0, 1},  {"CS'POLICE", 15, 30, 15, 8, 30, 0x10, 2},
    {"CS'DPT", 15, 20, 15, 8, 20, 0x20, 2},
};

// Collision shapes of the road objects (one post-sized cylinder; the kinds
// with more shapes repeat it up the post), the barrier and the pole.
const CollisionShape PostShapes[7] = {
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 12, 0}, 4, 12, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 24, 0}, 4, 12, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 36, 0}, 4, 12, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 48, 0}, 4, 12, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 60, 0}, 4, 12, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 72, 0}, 4, 12, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 84, 0}, 4, 12, 0, 0, 0, 0, 0},
};

// The kind rows keep pointers to these records, so they live at file level and are filled on each
// bind.
RoadObjCrashRecord SignalCrash7, SignalCrash8, BoxCrash9, BoxCrash11, BoxCrash12, SignalCrash14, PieceCrash;
RoadObjKindRow RoadRows[21] = {};
RoadObjKindRow PoleRows[3] = {};
RoadObjKindRow PieceRows[1] = {};
const RoadObjPieceEntry PoleEntries[1] = {{{6.8f, 59.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, RoadObjPieceInit}};

} // namespace

// The rows are blank until DorvickModelsBind fills them, but their addresses are fixed, so the
// tables can be referred to earlier.
CarKindRow DvCarKindRows[DvCarKindCount] = {};
RoadObjKindTable RoadObjTable = {RoadRows, 21};
RoadObjKindTable PoleObjTable = {PoleRows, 3};
RoadObjKindTable RoadObjPieceTable = {PieceRows, 1};


// Builds the looks if needed, then writes the car, road-object, pole and piece rows that the
// objects read. It must run before an object uses a row. Running it again rewrites the rows with
// the same values and does not rebuild the looks.
void DorvickModelsBind() {
    DvModels& m = Models();
    if (!m.built) BuildModels(m);
    ShakeLaneLookSet = &m.looks;
    KwTexList* tex = DorvickObjectTexList();
    for (int k = 0; k < DvCarKindCount; ++k) {
        // Kinds from 9 on reuse the named cars: 9 takes row 2, 10 takes row 3, and so on. The
        // index stays within the nine rows as long as DvCarKindCount is at most 16.
        const CarRowValues& v = CarValues[k <= 8 ? k : k - 7];
        CarKindRow& row = DvCarKindRows[k];
        // The values are positional. The wreck comes before the whole body, which the display
        // reads as bodyB, and the see-through body near the end is read as wheels.
        row = {v.name, 200.0f, tex, &m.carWreck[v.look].node, tex, &m.carBody[v.look].node, 9,
               k <= 1 ? CarShapesA : CarShapesB, 3, v.shadeW, 100.0f, v.shadeL, v.pushX, v.pushY, v.pushZ,
               15.0f, -15.0f, v.flags, &m.carGhost.node, 0};
    }
    // Road objects.
    const auto crash = [&](RoadObjCrashRecord& r, KwObject* wreck, const EfCrash3DPart* parts, int count) {
        r = {tex, wreck, parts, count, 0};
    };
    // Each record uses the first count entries of gcFragments, so a count may not exceed 12.
    // Twelve make a full ring of debris, six cover half of it.
    crash(SignalCrash7, &m.wreck[0].node, m.gcFragments, 12);
    crash(SignalCrash8, &m.wreck[1].node, m.gcFragments, 6);
    // This wreck is kind 9's own unbroken look rather than one of the dark stumps.
    crash(BoxCrash9, &m.robj[9].node, m.gcFragments, 1);
    crash(BoxCrash11, &m.wreck[2].node, m.gcFragments, 5);
    crash(BoxCrash12, &m.wreck[3].node, m.gcFragments, 4);
    crash(SignalCrash14, nullptr, m.gcFragments, 12);
    crash(PieceCrash, &m.wreck[0].node, m.gcFragments, 8);
    struct KindLook {
        std::uint32_t flags;
        TaskFunc display;
        RoadObjHook hook;
        int shapes;
        const RoadObjCrashRecord* crash;
    };
    // The position in this list is the kind number and must match robj[k]. Kinds 12 and 13 share
    // one crash record.
    const KindLook kinds[21] = {
        {0x01, RoadObjDisplayTilt, RoadObjHookCollide, 7, nullptr},
        {0x01, RoadObjDisplayTilt, RoadObjHookCollide, 7, nullptr},
        {0x01, RoadObjDisplayTilt, RoadObjHookCollide, 7, nullptr},
        {0x01, RoadObjDisplayTilt, RoadObjHookCollide, 7, nullptr},
        {0x01, RoadObjDisplayModel, nullptr, 0, nullptr},
        {0x01, RoadObjDisplayTilt, RoadObjHookKnockOver, 1, nullptr},
        {0x00, RoadObjDisplayTilt, RoadObjHookKnockOver, 1, nullptr},
        {0x01, RoadObjDisplaySignal, RoadObjHookChildBreak, 1, &SignalCrash7},
        {0x01, RoadObjDisplaySignal, RoadObjHookChildBreak, 1, &SignalCrash8},
        {0x0D, RoadObjDisplayBreakable, RoadObjHookDirectBreak, 1, &BoxCrash9},
        {0x01, RoadObjDisplayModel, nullptr, 1, nullptr},
        {0x01, RoadObjDisplayBreakable, RoadObjHookDirectBreak, 1, &BoxCrash11},
        {0x09, RoadObjDisplayBreakable, RoadObjHookChildBreak, 1, &BoxCrash12},
        {0x09, RoadObjDisplayBreakable, RoadObjHookChildBreak, 1, &BoxCrash12},
        {0x11, RoadObjDisplaySignal, RoadObjHookDirectBreak, 1, &SignalCrash14},
        {0x01, RoadObjDisplayTilt, RoadObjHookKnockOver, 1, nullptr},
        {0x01, RoadObjDisplayTilt, RoadObjHookKnockOver, 1, nullptr},
        {0x01, RoadObjDisplayTilt, RoadObjHookKnockOver, 0, nullptr},
        {0x01, RoadObjDisplayModel, nullptr, 0, nullptr},
        {0x01, RoadObjDisplayStretched, nullptr, 0, nullptr},
        {0x01, RoadObjDisplayModel, nullptr, 1, nullptr},
    };
    // A shape count takes that many entries from the bottom of PostShapes: 1 gives the cylinder at
    // height 12, 7 goes up to the one at 84. With a count of 0 the shape pointer is null too.
    for (int k = 0; k < 21; ++k) {
        const KindLook& s = kinds[k];
        RoadRows[k] = {s.flags, tex, &m.robj[k].node, s.shapes ? PostShapes : nullptr, s.shapes, s.display, s.hook,
                       s.crash, nullptr, 1};
    }
    // The three poles look alike but differ in solid height: their topmost cylinders are centred
    // at 48, 60 and 36. The third alone spawns a hanging piece, from PoleEntries.
    const int poleShapes[3] = {4, 5, 3};
    for (int k = 0; k < 3; ++k)
        PoleRows[k] = {0x01, tex, &m.pole[k].node, PostShapes, poleShapes[k], RoadObjDisplayModel,
                       k == 2 ? RoadObjHookSpawnPieces : nullptr, nullptr, k == 2 ? PoleEntries : nullptr, k == 2 ? 1 : 0};
    // 0x8000 is half of a 65536-unit turn, so the first pole faces the opposite way.
    m.pole[0].node.angles[1] = 0x8000;
    PieceRows[0] = {0x01, tex, &m.piece.node, PostShapes, 1, RoadObjDisplayPiece, RoadObjHookPieceBreak, &PieceCrash,
                    nullptr, 1};
}

// Looks the road-side objects, presses and slabs draw (after the bind).
namespace dorvick {
// These accessors do not test built. Called too early they return valid, lasting addresses, but
// the looks behind them are still blank.
KwGcModel* PressModel() { return &Models().pressBody.look.model; }
KwGcModel* PressGlow() { return &Models().pressGlow.look.model; }
KwObject* PressLand() { return &Models().pressLand.node; }
KwGcModel* SlabModel() { return &Models().slab.look.model; }
KwGcModel* SlabGlow() { return &Models().slabGlow.look.model; }
KwObject* SlabLand() { return &Models().slabLand.node; }
KwGcModel* SignModel() { return &Models().sign.look.model; }
KwGcModel* SignLargeModel() { return &Models().signLarge.look.model; }
KwGcModel* PanelModel() { return &Models().panel.look.model; }
KwGcModel* LampModel() { return &Models().lamp.look.model; }
KwGcModel* BarrierModel() { return &Models().barrier.look.model; }
KwGcModel* BarrierNearModel() { return &Models().barrierNear.look.model; }
KwModel* SandModel() { return &Models().sand.model; }
KwObject* SandTree() { return &Models().sandNode; }
const KwMotion* SandMotion() { return &Models().sandMotion; }
const KwMotion* SandShape() { return &Models().sandShape; }
KwModel* SignBoardModel() { return &Models().signFace.model; }
// Points straight into the shared board's polygon data, so a written texture number applies to all
// small signs until it is changed; a sign has to write its own before it draws. Before the build
// the data is empty and the result is null.
std::uint16_t* SignBoardTextureWord() {
    CnkTexQuadModel& face = Models().signFace;
    return face.polygons.empty() ? nullptr : &face.polygons[face.textureWord];
}
const EfCrash3DPart* BarrierFragments() { return Models().cnkFragments; }
KwGcModel* FanHousing() { return &Models().fanHousing.look.model; }
KwGcModel* FanBlade() { return &Models().fanBlade.look.model; }
const KwObject* FanBladeNode() { return &Models().fanBlade.node; }
} // namespace dorvick
