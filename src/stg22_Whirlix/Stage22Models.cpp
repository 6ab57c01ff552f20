// Stage 22's program data: coloured-box models of the switches, tubes, boxes,
// panels, rails, cages and machines. Sizes follow the collision shapes.
#include "src/stg22_Whirlix/Stage22.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/texture/TexArchive.h"

namespace {

struct WxBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

constexpr WxBoxRow WxBoxRows[WxModelCount] = {
    {-10, 0, -9, 0, 25, 9, 0x506070FFu},           // switch base (on its wall, facing +x)
    {0, 8, -3, 2, 18, 3, 0x40E0FFFFu},             // switch arrow
    {0, 2, -1, 8, 5, 1, 0xE0C040FFu},              // switch lever
    {-2, 0, -12, 2, 30, 12, 0x607080FFu},          // arrow sign
    {2, 10, -6, 3, 22, 6, 0x40FFA0FFu},            // arrow on the sign
    {-25, -5, -25, 25, 5, 25, 0x485868FFu},        // tube hatch
    {-22, 0, -22, 22, 42, 22, 0x708090FFu},        // tube cover frame
    {-20, 2, -20, 20, 40, 20, 0xA0E0FF80u},        // cover glass
    {-2, -2, -2, 2, 2, 2, 0xC0E8FFFFu},            // glass fragment
    {-12, -12, -1, 12, 12, 1, 0x40C0FFFFu},        // tube ring
    {-10, 0, -10, 10, 20, 10, 0x8088A0FFu},        // solid box
    {-10, 0, -10, 10, 20, 10, 0xA07040FFu},        // wooden container
    {-10, 0, -10, 10, 20, 10, 0x606870FFu},        // iron container
    {-75, 0, -8, 75, 62, 8, 0x505860FFu},          // poison frame
    {-70, 0, -6, 70, 60, 6, 0x60E040C0u},          // poison surface
    {-10, 1, -1, 10, 3, 1, 0xC0C8D0FFu},           // rail
    {-13, 0, -13, 13, 20, 13, 0xB09060FFu},        // cage
    {-30, 0, -30, 30, 40, 30, 0x586068FFu},        // machine body
    {-4, -4, 0, 4, 4, 25, 0x9098A0FFu},            // piston
    {-40, -4, -20, 40, 0, 20, 0x404850FFu},        // ditch base
    {-15, -1, -8, 15, 0, 8, 0x80FF80FFu},          // ditch plate
    {-4, -4, -1, 4, 4, 1, 0xFFFFD0FFu},            // lamp (tinted)
    {-6, 0, -6, 6, 20, 6, 0x40A0FFFFu},            // capsule
    {-40, 0, -10, 40, 30, 10, 0x506068FFu},        // decoration
    {-20, 0, -2, 20, 30, 2, 0xD0B080FFu},          // picture
};

struct WxModels {
    GcColourModel boxes[WxModelCount];
    WxModels() {
        for (int i = 0; i < WxModelCount; ++i) {
            const WxBoxRow& r = WxBoxRows[i];
            boxes[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        }
    }
};

// The object archive's list, filled by its load: the strip's texture and the spot's.
TexListEntry WxObjEntries[2] = {};
TexList WxObjList = {{WxObjEntries, 2}};

} // namespace

KwTexList* WhirlixObjTexList() { return &WxObjList; }

KwGcModel* WhirlixModel(WhirlixModelId id) {
    static WxModels models;
    if (id < 0 || id >= WxModelCount) return nullptr;
    return &models.boxes[id].model;
}
