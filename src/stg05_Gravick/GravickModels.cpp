// The stage's program data: coloured boxes for every drawn piece and basic
// box models for the land nodes of walls, the train car, the turntable and the
// gravestones.
#include "src/stg05_Gravick/GravickModels.h"

#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/StageModule/StageModule.h"
#include "src/stg05_Gravick/Stage05.h"

#include <cmath>

void GravickBox::Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba) {
    look.Box(x0, y0, z0, x1, y1, z1, rgba);
    // Corner i takes x1 for bit 0, y1 for bit 1 and z1 for bit 2.
    for (int i = 0; i < 8; ++i)
        points[i] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0};
    // Six faces, each four corners in strip order.
    const std::uint16_t faces[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
    for (int i = 0; i < 24; ++i) indices[i] = faces[i];
    meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
    material = {rgba, 0, 0, 0, kKwBasicDoubleSided};
    const KwVector centre = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    const float dx = (x1 - x0) * 0.5f, dy = (y1 - y0) * 0.5f, dz = (z1 - z0) * 0.5f;
    land = {points, nullptr, 8, &meshSet, &material, 1, 1, centre, std::sqrt(dx * dx + dy * dy + dz * dz)};
    node = {};
    node.flags = 0x17u;
    node.model = &land;
    node.form = KwModelForm::Basic;
    node.scale = {1.0f, 1.0f, 1.0f};
}

GravickModelSet& GravickModels() {
    static GravickModelSet set;
    if (set.built) return set;
    set.built = true;
    set.wall.Build(-60.0f, 0.0f, -8.0f, 60.0f, 40.0f, 8.0f, 0x505060FFu);
    set.sasiA.Build(-40.0f, 0.0f, -6.0f, 40.0f, 30.0f, 6.0f, 0x605050FFu);
    set.sasiB.Build(-6.0f, 0.0f, -40.0f, 6.0f, 30.0f, 40.0f, 0x605050FFu);
    set.car.Build(-8.0f, -2.0f, -12.0f, 8.0f, 3.0f, 12.0f, 0x70A0C0C0u);
    set.turntable.Build(-80.0f, -4.0f, -80.0f, 80.0f, 0.0f, 80.0f, 0x404040FFu);
    set.stoneA.Build(-7.0f, 0.0f, -1.0f, 7.0f, 20.0f, 1.0f, 0x808080FFu);
    set.stoneB.Build(-6.0f, 0.0f, -1.0f, 6.0f, 18.0f, 1.0f, 0x707880FFu);
    // The fall-out zone fills the pit's opening (x 300..500, z -100..100 of the
    // land) fifty units above its floor, below the rescue wind's reach: only a
    // player over the opening stands over it, and one the wind did not bring
    // back up passes through it before the floor.
    set.fallZone.Build(300.0f, -1651.0f, -100.0f, 500.0f, -1650.0f, 100.0f, 0x00000000u);
    set.engine.Box(-10.0f, 0.0f, -34.0f, 10.0f, 40.0f, 34.0f, 0x80C0E0C0u);
    set.wheel.Box(-9.0f, -5.0f, -5.0f, 9.0f, 5.0f, 5.0f, 0x405060FFu);
    set.top.Box(-3.0f, 0.0f, -3.0f, 3.0f, 8.0f, 3.0f, 0x90D0F0FFu);
    set.ornament.Box(-1.0f, -4.0f, -0.5f, 1.0f, 0.0f, 0.5f, 0xC0A040FFu);
    set.drum.Box(-5.0f, 0.0f, -5.0f, 5.0f, 18.0f, 5.0f, 0x906030FFu);
    set.shed.Box(-12.0f, 0.0f, -12.0f, 12.0f, 22.0f, 12.0f, 0x705030FFu);
    set.statueBody.Box(-5.0f, 0.0f, -5.0f, 5.0f, 14.0f, 5.0f, 0x909088FFu);
    set.statueMouth.Box(-3.0f, -1.0f, -1.0f, 3.0f, 1.0f, 3.0f, 0x303030FFu);
    set.statueLid.Box(-4.0f, 0.0f, -4.0f, 4.0f, 3.0f, 1.0f, 0xA0A098FFu);
    set.pickor.Box(-3.0f, 0.0f, -3.0f, 3.0f, 5.0f, 3.0f, 0xD0B060FFu);
    const std::uint32_t sceneryColour[8] = {0x806040FFu, 0x40A040FFu, 0xA08040FFu, 0x806050FFu,
                                            0x806050FFu, 0x604030FFu, 0x308050FFu, 0x206040FFu};
    const float sceneryHeight[8] = {26.0f, 6.0f, 20.0f, 18.0f, 28.0f, 48.0f, 14.0f, 19.0f};
    for (int k = 0; k < 8; ++k)
        set.scenery[k].Box(-6.0f, 0.0f, -6.0f, 6.0f, sceneryHeight[k], 6.0f, sceneryColour[k]);
    // The night sky: a dark lid high above and two thin cloud bands running
    // out from the axis they turn about, the first toward +x, the second toward -x.
    set.sky.Box(-2800.0f, 600.0f, -2800.0f, 2800.0f, 610.0f, 2800.0f, 0x101838FFu);
    set.cloud[0].Box(0.0f, 420.0f, -80.0f, 1400.0f, 430.0f, 80.0f, 0x606880FFu);
    set.cloud[1].Box(-1400.0f, 380.0f, -50.0f, 0.0f, 390.0f, 50.0f, 0x8088A0FFu);
    return set;
}

namespace {

KwMatrix GravickFrame(const KwVector& origin, const std::int32_t angles[3]) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, origin.x, origin.y, origin.z);
    kwRotateMatrixZ(&m, angles[2]);
    kwRotateMatrixY(&m, angles[1]);
    kwRotateMatrixX(&m, angles[0]);
    return m;
}

} // namespace

KwVector GravickToWorld(const KwVector& origin, const std::int32_t angles[3], const KwVector& local) {
    const KwMatrix m = GravickFrame(origin, angles);
    KwVector out{};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

KwVector GravickTurn(const std::int32_t angles[3], const KwVector& local) {
    const KwMatrix m = GravickFrame({0.0f, 0.0f, 0.0f}, angles);
    KwVector out{};
    kwTransformPoint(&m, &out, &local, 1);
    return out;
}

float GravickLandRadius(const KwObject& node) {
    if (!node.model || node.form != KwModelForm::Basic) return 0.0f;
    return static_cast<const KwBasicModel*>(node.model)->radius;
}

void GravickLandAdd(KwObject* node, const KwObject& from, const KwVector& position, const std::int32_t angles[3],
                    std::uint32_t flags, float margin, Task* owner) {
    *node = from;
    node->flags &= ~3u;
    node->position = position;
    for (int i = 0; i < 3; ++i) node->angles[i] = angles[i];
    if (node->model) DynamicLandAdd(flags | LandSizeClass(GravickLandRadius(*node) + margin, LandSizeNarrow), node, owner);
}
