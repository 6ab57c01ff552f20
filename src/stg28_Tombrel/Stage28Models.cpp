// Stage 28's object models, data of the program: coloured boxes with a colour
// per vertex (so the see-through and pulsing draws can tint them) and box land
// nodes for the doors, the keyhole platform and the key door.
#include "src/stg28_Tombrel/Stage28.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/land/LandBox.h"
#include "src/OBJECT/GcColourModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct TrBox {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t colour;
};

// The sandglass parts stand about its centre (the matrix is raised by 10);
// the doors' panels are 50 wide and 50 high on their sill (hatches lie flat).
constexpr TrBox TrBoxes[TrModelCount] = {
    {-7.5f, -10, -7.5f, 7.5f, -8, 7.5f, 0xFF8A6A40u},     // body (its base plate)
    {-6, -8, -6, 6, 8, 6, 0xFFB0D0E0u},                   // glass
    {-6.5f, 8, -6.5f, 6.5f, 10, 6.5f, 0xFFB08850u},       // cap
    {-4, -7, -4, 4, -1, 4, 0xFFE0C080u},                  // sand heap
    {-0.6f, -1, -0.6f, 0.6f, 1, 0.6f, 0xFFE0C080u},       // stream
    {-4, -3, -4, 4, 3, 4, 0xFFE0C080u},                   // turning sand
    {-31, 0, -4, 31, 6, 4, 0xFF6A5A48u},                  // door frame (the lintel over the opening)
    {-25, 0, -2, 25, 50, 2, 0xFF9A8A70u},                 // upright panel
    {-25, -2, -25, 25, 0, 25, 0xFF9A8A70u},               // hatch panel
    {-1.5f, 0, -6, 1.5f, 4, 6, 0xFFFFFFFFu},              // key (pulsing)
    {-2.5f, 1, -7, 2.5f, 3, -5, 0xFFC0A040u},             // key fittings
    {-8, 0, -8, 8, 3, 8, 0xFF706050u},                    // key's pedestal
    {-20, 0, -20, 20, 8, 20, 0xFF605060u},                // keyhole base
    {-12, 0, -12, 12, 10, 12, 0xFF8090A0u},               // keyhole platform
    {-1, 10, -1, 1, 14, 1, 0xFFFFFFFFu},                  // keyhole lamp
    {-35, 0, -5, 35, 60, 5, 0xFF504840u},                 // key door frame
    {-30, 0, -2.5f, 30, 50, 2.5f, 0xFF8A7A90u},           // key door panel
    {-400, -200, -400, 400, 600, 400, 0xFF283040u},       // far background
    {-4, -4, -4, 4, 4, 4, 0xFFFFFFFFu},                   // lamp
    {-6, 0, -6, 6, 20, 6, 0xFF505060u},                   // neon lamp's base
    {-10, 20, -2, 10, 24, 2, 0xFF8080A0u},                // neon lamp's spinning top
    {-4, 24, -4, 4, 32, 4, 0xFFFFFFFFu},                  // neon glow (tinted by its brightness)
    {-1, 0, -1, 1, 2, 1, 0xFF3A8A30u},                    // plant (2 high, 4 across at size 1)
    {-30, 0, -80, 30, 40, 80, 0xFF6A4A30u},               // ship
    {-20, -20, -0.2f, 20, 20, 0.2f, 0x80E0E0E0u},         // spider web
    {-8, -100, -8, 8, 0, 8, 0xFF705A40u},                 // windmill's tower (under its hub)
    {-2, -100, -10, 2, 100, 10, 0xFFB09070u},             // windmill's vanes (a cross turned about x)
    {-100, -100, -100, 100, 100, 100, 0xFF706860u},       // block (200 on a side at scale 0)
    {-3.5f, 0, -3.5f, 3.5f, 5, 3.5f, 0xFFC0A060u},        // pyramid
    {-10, -2, -2, 38, 2, 2, 0xFF7A7068u},                 // ring bar's end bracket and bar
    {0, -8, -8, 22, 8, 8, 0xFF8A6A48u},                   // ring bar's drum half
    {-3, -3, -3, 3, 3, 3, 0xFFC0B090u},                   // ring bar's hub
    {-50, 15, -20, 50, 60, -10, 0xFF8A7A68u},             // crouch wall (the gap under it to crawl through)
    {-50, 58, -21, 50, 61, -9, 0xFFFFE080u},              // its glowing trim (tinted by the blink)
    {-25, 0, -1, 25, 50, 1, 0xFF6A5A48u},                 // board
    {-22, 3, 1, 22, 47, 1.5f, 0xFFFFFFFFu},               // its glow (tinted by the blink)
    {-15, -15, -6, 15, 15, 6, 0xFFE8E0D0u},               // wall eye
    {-10, -10, -0.5f, 10, 10, 0.5f, 0x60FFD080u},         // its glow, faced to the camera
    {-25, -490, -25, 25, 110, 25, 0xFF5A4A40u},           // chimney (swells by its eruption step)
    {-12, -12, -0.5f, 12, 12, 0.5f, 0xC0FF8020u},         // chimney flame (grows by its step)
    {-30, 0, -3, 30, 10, 3, 0xFF4A7040u},                 // snake rail
    {-20, 0, -20, 20, 62, 20, 0xFF8A7050u},               // torch cup on its stand
    {-28, 0, -28, 28, 52, 28, 0xFF7A5A40u},               // fire pot on its plinth
    {-135, -30, -35, 135, 62, 35, 0xFF5A7050u},           // snake dish (the bowl and its snakes)
    {-90, -40, -60, 90, 40, 40, 0xFF4A6A40u},             // snake head
    {-40, 0, -40, 40, 110, 40, 0xFF6A8050u},              // snake statue, upright
    {-30, 0, -60, 30, 80, 60, 0xFF6A8050u},               // snake statue, coiled
    {-35, 22, -5, 35, 28, 25, 0xFF8A6A50u},               // awning over its doorway
    {35, -60, -3, 41, 3, 3, 0xFF4A4A50u},                 // iron bar's post (drawn on both ends)
    {-37, -1.2f, -1.2f, 37, 1.2f, 1.2f, 0xFFA0A0B0u},     // iron bar
    {-1, -1, -1, 1, 1, 1, 0xFFFFFFFFu},                   // release arc (built apart)
};

constexpr TrBox TrLandBoxes[TrLandCount] = {
    {-25, 0, -2, 25, 50, 2, 0},
    {-25, -2, -25, 25, 0, 25, 0},
    {-25, -2, -25, 25, 0, 25, 0},
    {-12, 0, -12, 12, 10, 12, 0},
    {-30, 0, -2.5f, 30, 50, 2.5f, 0},
    {-2, -100, -10, 2, 100, 10, 0},
    {-100, -100, -100, 100, 100, 100, 0},
    {-50, 15, -20, 50, 60, -10, 0},
    {-15, -15, -6, 15, 15, 6, 0},
    {-30, 0, -3, 30, 10, 3, 0},
    {-28, 0, -28, 28, 52, 28, 0},
    {-90, -40, -60, 90, 40, 40, 0},
    {-40, 0, -40, 40, 110, 40, 0},
    {-30, 0, -60, 30, 80, 60, 0},
    {-35, 22, -5, 35, 28, 25, 0},
};

std::vector<KwVector> TrBoxPoints(const TrBox& b) {
    std::vector<KwVector> p;
    for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? b.x1 : b.x0, (i & 2) ? b.y1 : b.y0, (i & 4) ? b.z1 : b.z0});
    return p;
}

float TrBoxRadius(const TrBox& b) {
    float r = 0.0f;
    for (const KwVector& p : TrBoxPoints(b)) r = std::max(r, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    return r;
}


struct TrModelSet {
    CnkColourModel cnk[TrModelCount];
    LandBoxModel land[TrLandCount];
    CnkTexQuadModel flame;
};

TrModelSet& TrModels() {
    static TrModelSet* built = nullptr;
    if (built) return *built;
    static TrModelSet storage;
    built = &storage;
    const std::vector<std::vector<std::uint16_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                            {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back(f);
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    for (int i = 0; i < TrModelCount; ++i) storage.cnk[i].Build(TrBoxPoints(TrBoxes[i]), TrBoxes[i].colour, strips, TrBoxRadius(TrBoxes[i]));
    for (int i = 0; i < TrLandCount; ++i) {
        const auto& b = TrLandBoxes[i];
        storage.land[i].Build(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, TrBoxRadius(b));
    }
    // The release arc: a band a third of a turn round the bar, 8 to 12 out,
    // eleven pairs of points in one strip.
    std::vector<KwVector> arc;
    std::vector<std::uint16_t> strip;
    for (int i = 0; i < IronArcPoints / 2; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(IronArcPoints / 2 - 1) * 2.0943951f;
        arc.push_back({8.0f * std::cos(a), 8.0f * std::sin(a), 0.0f});
        arc.push_back({12.0f * std::cos(a), 12.0f * std::sin(a), 0.0f});
        strip.push_back(static_cast<std::uint16_t>(2 * i));
        strip.push_back(static_cast<std::uint16_t>(2 * i + 1));
    }
    std::vector<std::uint16_t> back(strip.size());
    for (std::size_t i = 0; i < strip.size(); i += 2) back[i] = strip[i + 1], back[i + 1] = strip[i];
    storage.cnk[TrIronArc].Build(arc, 0x30804000u, {strip, back}, 12.0f);
    // The flame stands on its foot, 16 wide and 28 high, facing +z.
    storage.flame.Build({{{-8.0f, 0.0f, 0.0f}, {16.0f, 0.0f, 0.0f}, {0.0f, 28.0f, 0.0f}, 1, 0}}, {0.0f, 14.0f, 0.0f}, 17.0f);
    return storage;
}

} // namespace

KwModel* TombrelModel(TombrelModelId id) { return id >= 0 && id < TrModelCount ? &TrModels().cnk[id].model : nullptr; }

const KwObject* TombrelLandNode(TombrelLandId id) {
    return id >= 0 && id < TrLandCount ? &TrModels().land[id].node : nullptr;
}

KwModel* TombrelFlameModel(std::uint16_t** textureWord) {
    CnkTexQuadModel& f = TrModels().flame;
    if (textureWord) *textureWord = &f.polygons[f.textureWord];
    return &f.model;
}
