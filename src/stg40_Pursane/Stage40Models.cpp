/*
 * Builds the shapes the stage draws and some of the solids it collides with, all from numbers in
 * the code. Stage40Models makes the one shared set and runs Build on it, which does its work on
 * the first call only. Drawing code should reach the models through that function, since a set
 * that has not been built holds no shapes.
 */
#include "src/stg40_Pursane/Stage40Models.h"

#include <vector>

// Each caller gets the same object, so a write through the reference shows everywhere;
// PugCylDisplay changes the ring's texture number this way.
Stage40ModelSet& Stage40Models() {
    static Stage40ModelSet set;
    set.Build();
    return set;
}

void Stage40ModelSet::Build() {
    if (built) return;
    built = true;
    // Two turning bodies high in the sky and two far layers round the camera.
    bodyA.Box(-500.0f, 0.0f, -2600.0f, 500.0f, 600.0f, -2500.0f, 0xC08030FFu);
    bodyB.Box(-400.0f, 0.0f, 2500.0f, 400.0f, 500.0f, 2600.0f, 0x6040C0FFu);
    farC.Box(-3400.0f, -3400.0f, -3400.0f, 3400.0f, 3400.0f, -3300.0f, 0x100820FFu);
    farD.Box(-1800.0f, -3200.0f, -1800.0f, 1800.0f, -3100.0f, 1800.0f, 0x402040FFu);
    meteorFall.Box(-18.0f, -18.0f, -18.0f, 18.0f, 18.0f, 18.0f, 0xFF7020FFu);
    // Half sizes: the first rock is a cube 56 across.
    const float rocks[4] = {28.0f, 16.0f, 22.0f, 34.0f};
    for (int k = 0; k < 4; ++k) rock[k].Box(-rocks[k], -rocks[k], -rocks[k], rocks[k], rocks[k], rocks[k], 0x705848FFu);
    fragment[0].Box(-8.0f, -6.0f, -8.0f, 8.0f, 6.0f, 8.0f, 0xFF6020FFu);
    fragment[1].Box(-4.0f, -3.0f, -4.0f, 4.0f, 3.0f, 4.0f, 0xC04020FFu);
    // The fireball: a burning block of coloured points, so a tint can recolour it.
    fireball.Build({{-30, -30, -30}, {-30, 30, -30}, {30, -30, -30}, {30, 30, -30}, {30, -30, 30}, {30, 30, 30},
                    {-30, -30, 30}, {-30, 30, 30}, {-30, -30, -30}, {-30, 30, -30}},
                   0xFFFF8030u, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, 52.0f);
    for (int k = 0; k < 2; ++k) {
        // The body lies along the cylinder's y axis with its inner radius of 25.
        cylBody[k].Box(-25.0f, -78.0f, -25.0f, 25.0f, 78.0f, 25.0f, k ? 0x8090A8FFu : 0x6878A0FFu);
        cylOuter[k].Box(-32.0f, -80.0f, -4.0f, 32.0f, -76.0f, 4.0f, 0xE0E0FFFFu);
        std::vector<CnkTexQuadModel::Quad> band;
        // Each side starts where the one before it ends. Side 0 runs from (27, 27) in x and z to
        // (-27, 27), side 1 on to (-27, -27), side 2 to (27, -27) and side 3 back to the start.
        for (int side = 0; side < 4; ++side) {
            const float s = side < 2 ? 1.0f : -1.0f;
            const KwVector p0 = side % 2 ? KwVector{-27.0f * s, -6.0f, 27.0f * s} : KwVector{27.0f * s, -6.0f, 27.0f * s};
            const KwVector a = side % 2 ? KwVector{0.0f, 0.0f, -54.0f * s} : KwVector{-54.0f * s, 0.0f, 0.0f};
            // The pictures start at 7 or 8, the same bases PugCylDisplay counts from.
            band.push_back({p0, a, {0.0f, 12.0f, 0.0f}, 1, static_cast<std::uint16_t>(k ? 8 : 7)});
        }
        cylRing[k].Build(band, {0.0f, 0.0f, 0.0f}, 40.0f);
    }
    // Same radius of 25 and half length of 78 as the drawn body; change them together.
    cylSolid.BuildCentred(25.0f, -78.0f, 78.0f, 25.0f, 84.0f);
    // The x span of 13 to 59 is 36 plus or minus 23, the offset and length that PartsShape uses in
    // o_pu_gcyl.cpp.
    cylParts.Box(13.0f, -8.0f, -8.0f, 59.0f, 8.0f, 8.0f, 0x909098FFu);
    sparkBody.Box(-56.0f, -2.0f, -56.0f, 12.0f, 2.0f, 0.0f, 0x404048FFu);
    for (auto& s : spark) s.Box(-4.0f, -4.0f, -1.0f, 4.0f, 4.0f, 1.0f, 0x80E0FFFFu);
    const float rails[3] = {50.0f, 75.0f, 100.0f};
    // The numbers are half lengths, so the rails are 100, 150 and 200 long.
    for (int k = 0; k < 3; ++k) rail[k].Box(-2.0f, -2.0f, -rails[k], 2.0f, 0.0f, rails[k], 0xC0C0D0FFu);
    railStrip.Box(-1.0f, 0.0f, -4.0f, 1.0f, 1.0f, 4.0f, 0x60FFFFFFu);
    railGlow.Box(-3.0f, -3.0f, -2.0f, 3.0f, 3.0f, 2.0f, 0xFFFFFFFFu);
    ringKaz.Box(-30.0f, -30.0f, -3.0f, 30.0f, 30.0f, 3.0f, 0x60A0FFFFu);
    ringGlow.Box(-24.0f, -24.0f, -1.0f, 24.0f, 24.0f, 1.0f, 0xC0F0FFFFu);
    sign[0].Box(-20.0f, 0.0f, -2.0f, 20.0f, 30.0f, 2.0f, 0x3050A0FFu);
    sign[1].Box(-25.0f, 0.0f, -2.0f, 25.0f, 35.0f, 2.0f, 0xA05030FFu);
    signLamp.Box(-18.0f, 25.0f, -3.0f, 18.0f, 28.0f, 3.0f, 0xFFFFFFFFu);
    picA.Box(-20.0f, -40.0f, -2.0f, 20.0f, 40.0f, 2.0f, 0x505868FFu);
    picB.Box(-16.0f, -36.0f, -3.0f, 16.0f, -30.0f, 3.0f, 0xFFFFFFFFu);
    picC.Box(-16.0f, -20.0f, -3.0f, 16.0f, 30.0f, 3.0f, 0x80C0FFFFu);
    // Six strips, each 1000 wide, lie edge to edge from x -2000 to 4000, with their tops at y
    // -1200.
    for (int i = 0; i < 6; ++i) {
        const float x0 = -2000.0f + 1000.0f * static_cast<float>(i);
        fallZones[i].Build(x0, -1210.0f, -2000.0f, x0 + 1000.0f, -1200.0f, 2000.0f, 2300.0f);
    }
    picLoose.Box(-15.0f, -2.0f, -15.0f, 15.0f, 2.0f, 15.0f, 0x606878FFu);
}
