// The models of the lagoon's creatures and scenery are data of the program:
// coloured boxes in the console and chunk formats, and box land nodes for the
// pieces players stand on.
#include "src/stg18_Saltmere/SaltmereObjects.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/land/LandBox.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Two opposite corners, the low one first. Land rows leave the colour at 0 because the land build
// takes none.
struct SmBox {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t colour;  // RGBA for the console models, ARGB for the chunk models
};

// Rows are found by SmGcId, so their order must follow that enum. A row left out would compile as
// an all-zero box at the end and shift the later ones.
constexpr SmBox GcBoxes[SmGcCount] = {
    {-22, 0, -28, 22, 11, 28, 0x5A7A40FFu},   // shell
    {-5, -6, 16, 5, 2, 28, 0x8A9A60FFu},      // head
    {-25, 0, -110, 25, 18, 110, 0x3050A0FFu}, // canoe
    {-6, 0, -6, 6, 140, 6, 0x8A6A40FFu},      // palm trunk
    {-60, 0, -15, 60, 8, 15, 0xA09078FFu},    // shelf
    {-2.5f, 0, -2.5f, 2.5f, 14.5f, 2.5f, 0x806040FFu},
    {-2.5f, 0, -2.5f, 2.5f, 14.5f, 2.5f, 0x705030FFu},
    {-14, 0, -14, 14, 40, 14, 0xB07050FFu},   // large pot
    {-4, 0, -4, 4, 14, 4, 0x40A040FFu},       // bushes
    {-4, 0, -4, 4, 12, 4, 0x50B050FFu},
};

// Indexed by SmCnkId under the same rule. The three piece rows must stay adjacent, because the
// pot's parts count on from SmCnkPiece0.
constexpr SmBox CnkBoxes[SmCnkCount] = {
    {-20, 0, -20, 20, 120, 20, 0xFFA8A088u},  // pillars
    {-12, 0, -12, 12, 60, 12, 0xFFA09880u},
    {-10, 0, -10, 10, 50, 10, 0xFF989078u},
    {-25, 0, -30, 25, 9, 30, 0xFF9A9A9Au},    // well rim
    {-3.5f, 0, -3.5f, 3.5f, 8, 3.5f, 0xFFB08060u},  // small pot
    {-4, 0, -4, 4, 12, 4, 0xFFE060A0u},       // flowers
    {-4, 0, -4, 4, 12, 4, 0xFFE0E060u},
    {-6, 0, -6, 6, 4, 6, 0xFF30A040u},        // leaves
    {-6, 0, -6, 6, 4, 6, 0xFF40B050u},
    {-2, 0, -2, 2, 20, 2, 0xFF308040u},       // water plants
    {-3, 0, -3, 3, 15, 3, 0xFF409050u},
    {-0.5f, -0.4f, -1, 0.5f, 0.4f, 1, 0xFFE08040u},  // fish
    {-0.5f, -0.4f, -1, 0.5f, 0.4f, 1, 0xFF80C0E0u},
    {-0.5f, -0.4f, -1, 0.5f, 0.4f, 1, 0xFFF0E060u},
    {-10, 0, -10, 10, 20, 10, 0xFFA07040u},   // crates
    {-10, 0, -10, 10, 20, 10, 0xFF806030u},
    {-3, -1, -3, 3, 1, 3, 0xFFA07040u},       // pieces
    {-4, -1, -2, 4, 1, 2, 0xFF906030u},
    {-2, -1, -2, 2, 1, 2, 0xFFB08050u},
};

// Indexed by SmLandId. Apart from the pool floor, each row repeats the size of a drawn box above,
// so a change to one must be made to the other or players will stand off the visible surface.
constexpr SmBox LandBoxes[SmLandCount] = {
    {-22, 0, -28, 22, 11, 28, 0},    // shell
    {-25, 0, -110, 25, 18, 110, 0},  // canoe
    {-6, 0, -6, 6, 140, 6, 0},       // palm
    {-20, 0, -20, 20, 120, 20, 0},   // pillars
    {-12, 0, -12, 12, 60, 12, 0},
    {-10, 0, -10, 10, 50, 10, 0},
    {-60, 0, -15, 60, 8, 15, 0},     // shelf
    {-20, -2, -25, 20, 0, 25, 0},    // pool floor
};

// Bit 0 of the corner number picks x, bit 1 y and bit 2 z: corner 5 (binary 101) is (x1, y0, z1).
// The face lists in Models() rely on this numbering.
std::vector<KwVector> BoxPoints(const SmBox& b) {
    std::vector<KwVector> p;
    for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? b.x1 : b.x0, (i & 2) ? b.y1 : b.y0, (i & 4) ? b.z1 : b.z0});
    return p;
}

// Measured from the model's origin, not the box's centre, to the farthest corner. A crate of half
// width 10 and height 20 gives sqrt(100 + 400 + 100), about 24.5.
float BoxRadius(const SmBox& b) {
    float r = 0.0f;
    for (const KwVector& p : BoxPoints(b)) r = std::max(r, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    return r;
}


struct SmObjectModels {
    GcColourModel gc[SmGcCount];
    CnkColourModel cnk[SmCnkCount];
    LandBoxModel land[SmLandCount];
    EfCrash3DPart tsubo[6] = {};
};

// Everything is built on the first request and kept in static storage, so the pointers handed out,
// and those from the pot's parts into cnk, stay valid.
SmObjectModels& Models() {
    static SmObjectModels* built = nullptr;
    if (built) return *built;
    static SmObjectModels storage;
    built = &storage;
    // Corners are in strip order, two faces each for z, y and x: {0, 1, 2, 3} is the z0 side and
    // {1, 3, 5, 7} the x1 side.
    const std::vector<std::vector<std::uint16_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                            {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back(f);
        // The same face with each pair swapped, which reverses its winding, so that a box has a
        // strip facing either way on every side: 12 strips in all.
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    for (int i = 0; i < SmGcCount; ++i) {
        const SmBox& b = GcBoxes[i];
        storage.gc[i].Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.colour);
    }
    for (int i = 0; i < SmCnkCount; ++i) storage.cnk[i].Build(BoxPoints(CnkBoxes[i]), CnkBoxes[i].colour, strips, BoxRadius(CnkBoxes[i]));
    for (int i = 0; i < SmLandCount; ++i) {
        const auto& b = LandBoxes[i];
        storage.land[i].Build(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, BoxRadius(b));
    }
    // The parts cycle through the three piece models, alternate between x -4 and 4, and climb by 6
    // while turning by 0x2A00. Part 3 is piece 0 at x 4, y 21, turned 0x7E00.
    for (int i = 0; i < 6; ++i)
        storage.tsubo[i] = {nullptr, &storage.cnk[SmCnkPiece0 + i % 3].model,
                            {static_cast<float>(i % 2) * 8.0f - 4.0f, static_cast<float>(i) * 6.0f + 3.0f, 0.0f},
                            {0, static_cast<Angle>(i * 0x2A00), 0}};
    return storage;
}

} // namespace

// An id out of range, the count itself included, gives null and does not trigger the build. The
// two getters below do the same.
KwGcModel* SaltmereGc(SmGcId id) { return id >= 0 && id < SmGcCount ? &Models().gc[id].model : nullptr; }
KwModel* SaltmereCnk(SmCnkId id) { return id >= 0 && id < SmCnkCount ? &Models().cnk[id].model : nullptr; }
const KwObject* SaltmereLand(SmLandId id) { return id >= 0 && id < SmLandCount ? &Models().land[id].node : nullptr; }

// The count pointer may be null. The array is the shared one, not a copy.
const EfCrash3DPart* SaltmereTsuboParts(int* count) {
    if (count) *count = 6;
    return Models().tsubo;
}
