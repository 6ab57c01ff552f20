// The race course's water: twelve flat and falling water sheets of the race's
// own models, run by the chunk water tasks. Every race land shares one
// 23-entry water list, into which the race loads its garden kind's water
// pictures; each sheet steps through its range of that list (or holds one
// picture) and the scrolling ones also slide their texture coordinates.
//
// Where they lie: the BegSwm water step, streams down both of its banks,
// ponds beside them and falls at the strip's far end; the JwlIL pool; and two
// ponds on the field round the origin where the later courses of all three
// lands start.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"

#include <cmath>
#include <vector>

namespace {

// One textured sheet, texture 0 of the list until the water task sets its own.
struct WaterSheet {
    CnkTexQuadModel m;
    KwObject node{};
    WaterSheet(const std::vector<CnkTexQuadModel::Quad>& quads, KwVector at, float radius) {
        m.Build(quads, {0, 0, 0}, radius, true);
        node = KwObject{0u, &m.model, at, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    }
    // The node points into the sheet's own model: a sheet is built in its place.
    WaterSheet(const WaterSheet&) = delete;
};

// A level sheet over x0..x1, z0..z1 at height y, the picture repeated every 20 units.
WaterSheet Level(float x0, float x1, float z0, float z1, float y) {
    const float w = x1 - x0, d = z1 - z0;
    const auto repeat = static_cast<std::uint16_t>(std::fmax(1.0f, std::round(std::fmax(w, d) / 20.0f)));
    return WaterSheet({{{-w * 0.5f, 0, -d * 0.5f}, {0, 0, d}, {w, 0, 0}, repeat, 0}},
                      {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, std::hypot(w, d) * 0.5f);
}

// A fall across x0..x1 at z, from its top down to its bottom, showing both faces.
WaterSheet Fall(float x0, float x1, float z, float bottom, float top) {
    const float w = x1 - x0, h = top - bottom;
    const KwVector across = {w, 0, 0}, up = {0, h, 0};
    return WaterSheet({{{-w * 0.5f, 0, 0}, up, across, 2, 0}, {{-w * 0.5f, 0, 0}, across, up, 2, 0}},
                      {(x0 + x1) * 0.5f, bottom, z}, std::hypot(w, h));
}

struct Sheets {
    WaterSheet sheet[12];
};
// The race's own models, made once and kept for the program's life.
Sheets& RaceWaterSheets() {
    static Sheets sheets = {{
        Level(255, 315, -315, -305, -47.0f),          // the BegSwm water step
        Level(226, 236, -440, -316, -48.4f),          // the stream down the left bank
        Level(334, 344, -440, -316, -48.4f),          // the stream down the right bank
        Level(425, 505, 380, 392, 35.4f),             // the JwlIL strip's brook past its pool
        Fall(262, 308, -468, -48.8f, -30.0f),         // the falls at the BegSwm strip's far end
        Fall(210, 250, -468, -49.0f, -36.0f),         // ... beyond its left bank
        Fall(320, 360, -468, -49.0f, -36.0f),         // ... beyond its right bank
        Level(204, 222, -300, -270, -48.5f),          // the pond on the left bank
        Level(348, 366, -300, -270, -48.5f),          // the pond on the right bank
        Level(425, 505, 355, 380, 37.5f),             // the JwlIL pool
        Level(-110, -55, 40, 100, 0.3f),              // the origin field's left pond
        Level(55, 110, 40, 100, 0.3f),                // the origin field's right pond
    }};
    return sheets;
}

KwTexName RaceWaterNames[23];
KwTexList RaceWaterList{RaceWaterNames, 23};
AL_WaterRecord RaceWaterTable[13];

} // namespace

KwTexList* ALR_WaterTexList() { return &RaceWaterList; }

int ALR_WaterStart() {
    // (first id, count, start, speed, scroll, u, v) of each sheet, in table order.
    static constexpr struct {
        std::int32_t first, count;
        float start, speed;
        std::int32_t scroll;
        float u, v;
    } Rows[12] = {{8, 14, 0.0f, -0.8f, 0, 0.0f, 0.0f},  {0, 8, 0.0f, 0.35f, 1, 0.0f, -3.3f},
                  {0, 8, 5.0f, 0.35f, 1, 0.0f, -2.5f},  {0, 8, 9.0f, 0.35f, 1, 0.0f, -2.7f},
                  {22, 10, 0.0f, 0.0f, 1, 0.0f, -5.0f}, {22, 10, 0.0f, 0.0f, 1, 0.0f, -4.5f},
                  {22, 10, 0.0f, 0.0f, 1, 0.0f, -7.0f}, {8, 14, 0.0f, -0.5f, 0, 0.0f, 0.0f},
                  {8, 14, 0.0f, -0.5f, 0, 0.0f, 0.0f},  {8, 14, 0.0f, 0.6f, 0, 0.0f, 0.0f},
                  {8, 14, 0.0f, 0.6f, 0, 0.0f, 0.0f},   {8, 14, 0.0f, 0.6f, 0, 0.0f, 0.0f}};
    Sheets& sheets = RaceWaterSheets();
    for (int i = 0; i < 12; ++i) {
        const auto& r = Rows[i];
        RaceWaterTable[i] = {&sheets.sheet[i].node, &RaceWaterList, r.first, r.count, r.start, 0.0f, r.speed,
                             r.scroll, r.u, r.v};
    }
    RaceWaterTable[12] = {};
    return AL_CnkWaterStart(RaceWaterTable);
}
