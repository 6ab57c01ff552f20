// The models of the loose objects as program data: plain coloured boxes for the
// wooden crate, the solid stack box and the switch's base, collar and button.
// Built once, on first use, as console-format models the draw queue can draw.
#include "src/OBJECT/ObjPhysModels.h"

#include <vector>

namespace {

// One box model's arrays, kept for the life of the program.
struct ObjPhysBoxData {
    std::vector<float> positions;
    std::uint32_t colour = 0;
    std::vector<std::uint8_t> list;
    KwGcVertexAttr attributes[3] = {};
    KwGcParam params[6] = {};
    KwGcMesh mesh = {};
    KwGcModel model = {};

    // A box from (x0, y0, z0) to (x1, y1, z1), each face one strip in both windings.
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba) {
        for (int i = 0; i < 8; ++i)
            positions.insert(positions.end(), {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0});
        colour = rgba;
        static const std::uint8_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                 {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
        for (const auto& f : faces) {
            for (int turn = 0; turn < 2; ++turn) {
                list.insert(list.end(), {0x98, 0, 4});
                for (int k = 0; k < 4; ++k) {
                    const std::uint8_t v = f[turn ? (k ^ 1) : k];
                    list.insert(list.end(), {v, 0});
                }
            }
        }
        attributes[0] = {kKwGcAttrPosition, 0, 8, 0x41, positions.data(), static_cast<std::uint32_t>(positions.size() * 4)};
        attributes[1] = {kKwGcAttrColour0, 0, 1, 0xA6, &colour, 4};
        attributes[2] = {kKwGcAttrEnd, 0, 0, 0, nullptr, 0};
        params[0] = {0, 9u << 16 | 1u << 12 | 4u << 8};
        params[1] = {0, 11u << 16 | 1u << 12 | 5u << 8};
        params[2] = {1, 2u << 2 | 2u << 6};
        params[3] = {2, 1u | 1u << 8 | 1u << 11};
        params[4] = {4, 5u << 8 | 4u << 11};
        params[5] = {9, 8u << 4 | 8u << 8};
        mesh = {params, 6, list.data(), static_cast<std::uint32_t>(list.size()), 0};
        model.attributes = attributes;
        model.opaqueMeshes = &mesh;
        model.opaqueCount = 1;
        model.attributeEntries = 3;
        GcModelCalcBounds(&model);
    }
};

ObjPhysBoxData CrateData, SolidBoxData, SwitchBaseData, SwitchCollarData, SwitchButtonData;
bool ObjPhysModelsBuilt = false;

} // namespace

ObjPhysModelSet ObjPhysModels = {};

void ObjPhysModelsBuild() {
    if (ObjPhysModelsBuilt) return;
    ObjPhysModelsBuilt = true;
    CrateData.Build(-10, 0, -10, 10, 20, 10, 0xA0703CFFu);
    SolidBoxData.Build(-10, 0, -10, 10, 20, 10, 0x8C8C96FFu);
    SwitchBaseData.Build(-6, 0, -6, 6, 1.5f, 6, 0x505060FFu);
    SwitchCollarData.Build(-3.5f, 1.5f, -3.5f, 3.5f, 3, 3.5f, 0xE0E0E0FFu);
    SwitchButtonData.Build(-2.5f, 3, -2.5f, 2.5f, 6, 2.5f, 0xD03030FFu);
    ObjPhysModels = {&CrateData.model, &SolidBoxData.model, &SwitchBaseData.model, &SwitchCollarData.model,
                     &SwitchButtonData.model};
}
