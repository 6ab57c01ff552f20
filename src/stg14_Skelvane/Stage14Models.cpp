// Stage 14's program data: the looks of the lanes, presses, drums, ramp, road
// structures and scenery (coloured boxes of the console form), the solid land
// shapes of the lanes, presses, drums, ramp, gate and arrow boards (basic
// boxes), the sixteen fall zones and the sky.
#include "src/stg14_Skelvane/Stage14Internal.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/texture/TexArchive.h"

#include <initializer_list>
#include <vector>

namespace {

TexListEntry KxObjEntries[64] = {};
TexList KxObjList = {{KxObjEntries, 64}};
TexListEntry KxSkyEntries[64] = {};
TexList KxSkyList = {{KxSkyEntries, 64}};

// One holder for the stage's models. Child links and the looks record point at members of this
// same object, so a copy or a move after the build would leave them aimed at the old one.
struct KxModels {
    bool built = false;
    LorneckPiece sky;
    LandBoxModel zones[Stage14ZoneCount];
    LorneckPiece lanePlain, laneLit;
    CnkColourModel laneFadePlain, laneFadeLit;
    LandBoxModel deck, deckTurned;
    ShakeLaneLooks looks{};
    LorneckPiece press, pressGlow, drum, drumGlow, arc, ramp, belt, railBlock, tollgate, fork;
    LandBoxModel pressLand, drumLand, drumBaseLand, rampLand, tollgateLand, arrowLand;
    LorneckPiece robj[10], robjLamp[10][2], pole[3], poleLight[3], arrow[2], arrowLight[2][3];
    LorneckPiece block, blockLamp[3];
    LorneckPiece letters[QuorinLetters];
    LorneckPiece airship[2], searchlight[2];
    LorneckPiece picture;
};

// A function-local static is created on the first call and stays at one address until the program
// ends, so the pointers the getters give out remain valid.
KxModels& Models() {
    static KxModels m;
    return m;
}

// Makes the first child root.child and hangs each later one on the sibling of the one before: for
// lamps 0, 1, 2 the root points to 0, 0 to 1 and 1 to 2. An earlier root.child is replaced, and an
// empty list changes nothing.
void Chain(KwObject& root, std::initializer_list<KwObject*> children) {
    KwObject* previous = nullptr;
    for (KwObject* c : children) {
        if (previous) previous->sibling = c;
        else root.child = c;
        previous = c;
    }
}

void CnkDeck(CnkColourModel& m, std::uint32_t argb) {
    // Points 0 to 3 are the top corners at y 0, 4 to 7 the same corners at y -15. The four indices
    // of a face run zigzag, as in a triangle strip, not round its edge.
    const std::vector<KwVector> pts = {{-50, 0, -50}, {50, 0, -50}, {-50, 0, 50}, {50, 0, 50},
                                       {-50, -15, -50}, {50, -15, -50}, {-50, -15, 50}, {50, -15, 50}};
    m.Build(pts, argb, {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}}, 75.07f);
}

void BuildModels(KxModels& m) {
    // A dusk room of sky around the camera: deep blue above an amber horizon band.
    m.sky.Build(-3000.0f, -1500.0f, -3000.0f, 3000.0f, 2500.0f, 3000.0f, 0x28305AFFu);
    // Sixteen wide sheets far below the road, a row of eight either side of it.
    for (int i = 0; i < Stage14ZoneCount; ++i) {
        // The column is i mod 8 and the row is i < 8. Zone 10 is column 2 of the second row: x
        // 1000 to 2000, z 0 to 2000. Beyond 16 zones the boxes would repeat the second row.
        const float x0 = -1000.0f + 1000.0f * static_cast<float>(i % 8);
        const float z0 = i < 8 ? -2000.0f : 0.0f;
        m.zones[i].BuildFlagged(x0, -1020.0f, z0, x0 + 1000.0f, -1000.0f, z0 + 2000.0f, 0x17u);
    }
    // The lane deck (100 x 100); lit: its warning lamps on.
    m.lanePlain.Build(-50.0f, -15.0f, -50.0f, 50.0f, 0.0f, 50.0f, 0x6A6A74FFu);
    m.laneLit.Build(-50.0f, -15.0f, -50.0f, 50.0f, 0.0f, 50.0f, 0xE06030FFu);
    // The fading decks take their colour as ARGB, the solid ones above as RGBA, so 0x6A6A74FF
    // there is 0xFF6A6A74 here. Change both together or the lane changes colour when its model is
    // swapped.
    CnkDeck(m.laneFadePlain, 0xFF6A6A74u);
    CnkDeck(m.laneFadeLit, 0xFFE06030u);
    m.deck.BuildFlagged(-50, -15, -50, 50, 0, 50, 0x17u);
    m.deckTurned.BuildFlagged(-50, -15, -50, 50, 0, 50, 0x17u);
    // Plain look first, then lit, each with its texture list, solid model and fading model. The
    // texture list getter does not go through Built(), so calling it in the middle of the build
    // cannot start the build again.
    m.looks = {{SkelvaneObjectTexList(), &m.lanePlain.look.model, &m.laneFadePlain.model},
               {SkelvaneObjectTexList(), &m.laneLit.look.model, &m.laneFadeLit.model},
               nullptr,
               &m.deck.node,
               &m.deckTurned.node};
    // The press (50 tall, 50 square) with its glowing rim, the drum and its base.
    m.press.Build(-25.0f, 0.0f, -25.0f, 25.0f, 50.0f, 25.0f, 0x585C68FFu);
    // One unit wider than the press on each side, so that the faces do not coincide and flicker
    // against each other.
    m.pressGlow.Build(-26.0f, -1.0f, -26.0f, 26.0f, 2.0f, 26.0f, 0x40C0FFFFu);
    m.pressLand.BuildFlagged(-25, 0, -25, 25, 50, 25, 0x17u);
    // Centred on its origin in height and depth, so it turns in place about its long axis, while
    // the press stands on its origin.
    m.drum.Build(-50.0f, -25.0f, -25.0f, 50.0f, 25.0f, 25.0f, 0x70787EFFu);
    m.drumGlow.Build(-51.0f, -3.0f, -26.0f, 51.0f, 3.0f, 26.0f, 0x40C0FFFFu);
    m.drumLand.BuildFlagged(-50, -25, -25, 50, 25, 25, 0x17u);
    m.drumBaseLand.BuildFlagged(-50, -2.5f, -12.5f, 50, 2.5f, 12.5f, 0x17u);
    // The bar's launch arc marker, the ramp and its belt, the rail block.
    m.arc.Build(-1.0f, 28.0f, -1.0f, 1.0f, 34.0f, 1.0f, 0xFF8000FFu);
    m.ramp.Build(-40.0f, 0.0f, -30.0f, 40.0f, 20.0f, 30.0f, 0x807060FFu);
    // The belt lies on the ramp's top at y 20; a change of ramp height must be made here and in
    // rampLand too.
    m.belt.Build(-38.0f, 20.0f, -8.0f, 38.0f, 21.0f, 8.0f, 0xF0E040FFu);
    m.rampLand.BuildFlagged(-40, 0, -30, 40, 20, 30, 0x17u);
    m.railBlock.Build(-10.0f, 0.0f, -50.0f, 10.0f, 18.0f, 50.0f, 0xB0B0B8FFu);
    // The toll gate: two booths and a roof; the fork.
    m.tollgate.Build(-90.0f, 0.0f, -10.0f, 100.0f, 80.0f, 40.0f, 0x3870B0FFu);
    // Solid from y 60 up, although the look reaches down to 0: the space under the roof stays open
    // to pass through.
    m.tollgateLand.BuildFlagged(-90, 60, -10, 100, 80, 40, 0x17u);
    m.fork.Build(-10.0f, 0.0f, -20.0f, 10.0f, 60.0f, 40.0f, 0xD0D0D0FFu);
    // Road objects: posts and cones; variants 1 to 4 carry two lamps.
    for (int v = 0; v < 10; ++v) {
        const float h = 15.0f + 4.0f * static_cast<float>(v);
        // The shift by 17 adds 2 x v to the green byte: variant 9 gets 0x50 + 0x12 = 0x62. The sum
        // stays below 0x100, so nothing carries into red.
        m.robj[v].Build(-3.0f, 0.0f, -3.0f, 3.0f, h, 3.0f, (0x905020FFu + (static_cast<std::uint32_t>(v) << 17)));
        if (v >= 1 && v <= 4) {
            for (int j = 0; j < 2; ++j) {
                m.robjLamp[v][j].Build(-2.0f, -2.0f, -1.0f, 2.0f, 2.0f, 1.0f, j ? 0xFF3020FFu : 0xFFD020FFu);
                // Lamp 0 sits 3 below the top and lamp 1 another 6 lower: variant 4 is 31 tall,
                // with lamps at 28 and 22. At z 3.5 they stand out from the post's face at z 3.
                m.robjLamp[v][j].node.position = {0.0f, h - 3.0f - 6.0f * static_cast<float>(j), 3.5f};
            }
            Chain(m.robj[v].node, {&m.robjLamp[v][0].node, &m.robjLamp[v][1].node});
        }
    }
    for (int v = 0; v < 3; ++v) {
        m.pole[v].Build(-2.0f, 0.0f, -2.0f, 2.0f, 70.0f, 2.0f, 0x505058FFu);
        // Pole 0 stays bare: its poleLight entry is not built and it has no child.
        if (v > 0) {
            m.poleLight[v].Build(-6.0f, -1.0f, -2.0f, 6.0f, 1.0f, 2.0f, 0xFFF0C0FFu);
            m.poleLight[v].node.position = {0.0f, 70.0f, 0.0f};
            Chain(m.pole[v].node, {&m.poleLight[v].node});
        }
    }
    for (int v = 0; v < 2; ++v) {
        m.arrow[v].Build(-30.0f, 20.0f, -1.0f, 30.0f, 40.0f, 1.0f, v ? 0x202060FFu : 0x204020FFu);
        for (int j = 0; j < 3; ++j) {
            m.arrowLight[v][j].Build(-6.0f, -6.0f, -1.5f, 6.0f, 6.0f, 1.5f, 0xFFFFFFFFu);
            // Lights 0, 1, 2 stand at x -18, 0 and 18, halfway up the board, and reach z 2.5, in
            // front of its face at z 1. The chain below keeps this order, so walking the children
            // gives the light's number.
            m.arrowLight[v][j].node.position = {-18.0f + 18.0f * static_cast<float>(j), 30.0f, 1.0f};
        }
        Chain(m.arrow[v].node, {&m.arrowLight[v][0].node, &m.arrowLight[v][1].node, &m.arrowLight[v][2].node});
    }
    // One shape serves both boards, as they have the same size.
    m.arrowLand.BuildFlagged(-30, 20, -1, 30, 40, 1, 0x17u);
    // The road block and its three lamps.
    m.block.Build(-10.0f, 0.0f, -50.0f, 10.0f, 18.0f, 50.0f, 0xC0B040FFu);
    for (int j = 0; j < 3; ++j) {
        m.blockLamp[j].Build(-3.0f, 0.0f, -3.0f, 3.0f, 5.0f, 3.0f, 0xFF4020FFu);
        // The lamps stand on the block's top, y 18, at z -30, 0 and 30.
        m.blockLamp[j].node.position = {0.0f, 18.0f, -30.0f + 30.0f * static_cast<float>(j)};
    }
    Chain(m.block.node, {&m.blockLamp[0].node, &m.blockLamp[1].node, &m.blockLamp[2].node});
    // The sign's six letters in a row, 40 wide each.
    for (int i = 0; i < QuorinLetters; ++i) {
        // Centres run from -100 to 100 in steps of 40; each letter is 30 wide, leaving gaps of 10.
        // The offset is part of the geometry because QuorinLetter gives out the bare model,
        // without a node position.
        const float x = -100.0f + 40.0f * static_cast<float>(i);
        m.letters[i].Build(x - 15.0f, -25.0f, -3.0f, x + 15.0f, 25.0f, 3.0f, 0xFFFFFFFFu);
    }
    // Airships: the hull, the searchlight below it.
    for (int k = 0; k < 2; ++k) {
        // Half the hull's length: the kinds are 220 and 320 long.
        const float len = k ? 160.0f : 110.0f;
        m.airship[k].Build(-len, -25.0f, -30.0f, len, 25.0f, 30.0f, k ? 0x8090A0FFu : 0xA08070FFu);
        // The box hangs down from its own origin, which the next line puts at the hull's
        // underside, so a turn of the node swings the beam about its top. Its alpha byte is 0x80,
        // about half.
        m.searchlight[k].Build(-4.0f, -60.0f, -4.0f, 4.0f, 0.0f, 4.0f, 0xFFFFC080u);
        m.searchlight[k].node.position = {0.0f, -25.0f, 0.0f};
        Chain(m.airship[k].node, {&m.searchlight[k].node});
    }
    m.picture.Build(-10.0f, 0.0f, -1.0f, 10.0f, 14.0f, 1.0f, 0xE0D0B0FFu);
    // Set last, once every model and link is in place.
    m.built = true;
}

// The model getters below come through here, so whichever is called first builds the whole set and
// their order does not matter.
KxModels& Built() {
    KxModels& m = Models();
    if (!m.built) BuildModels(m);
    return m;
}

} // namespace

KwTexList* SkelvaneObjectTexList() { return &KxObjList; }
KwTexList* SkelvaneSkyTexList() { return &KxSkyList; }

// Stores an address inside the static set, so a repeated call sets the same pointer again without
// rebuilding.
void SkelvaneModelsBind() { ShakeLaneLookSet = &Built().looks; }

KwObject* SkelvaneSky() { return &Built().sky.node; }

KwObject* SkelvaneFallZone(int i) { return i >= 0 && i < Stage14ZoneCount ? &Built().zones[i].node : nullptr; }

namespace skelvane {
// Getters of a bare model leave the placing to the caller; those that return a node also give its
// children. Every object of a kind shares the one copy, so a change made to a node for one object
// stays for the next.
KwGcModel* PressModel() { return &Built().press.look.model; }
KwGcModel* PressGlow() { return &Built().pressGlow.look.model; }
const KwObject* PressLand() { return &Built().pressLand.node; }
KwGcModel* DrumModel() { return &Built().drum.look.model; }
KwGcModel* DrumGlow() { return &Built().drumGlow.look.model; }
const KwObject* DrumLand() { return &Built().drumLand.node; }
const KwObject* DrumBaseLand() { return &Built().drumBaseLand.node; }
KwGcModel* BarArc() { return &Built().arc.look.model; }
const KwObject* RampLand() { return &Built().rampLand.node; }
KwGcModel* RampModel() { return &Built().ramp.look.model; }
KwGcModel* BeltModel() { return &Built().belt.look.model; }
KwObject* RailBlock() { return &Built().railBlock.node; }
KwGcModel* TollgateModel() { return &Built().tollgate.look.model; }
const KwObject* TollgateLand() { return &Built().tollgateLand.node; }
KwGcModel* ForkModel() { return &Built().fork.look.model; }
KwObject* RoadObject(int variant) {
    // Variant 8 gives null although its post is built, and KxRoadVariant can return 8 (rotation x
    // 8 or 18), so callers must expect null.
    return variant >= 0 && variant < 10 && variant != 8 ? &Built().robj[variant].node : nullptr;
}
KwObject* Pole(int variant) { return variant >= 0 && variant < 3 ? &Built().pole[variant].node : nullptr; }
// The lowest bit picks the board, so any number gives a valid node and null is not possible.
KwObject* ArrowBoard(int variant) { return &Built().arrow[variant & 1].node; }
const KwObject* ArrowLand() { return &Built().arrowLand.node; }
KwObject* RoadBlockLamps() { return &Built().block.node; }
// No range check here: i must be 0 to 5.
KwGcModel* QuorinLetter(int i) { return &Built().letters[i].look.model; }
KwObject* Airship(int kind) { return &Built().airship[kind ? 1 : 0].node; }
KwGcModel* PictureModel() { return &Built().picture.look.model; }
} // namespace skelvane
