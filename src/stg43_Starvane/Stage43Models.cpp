/*
 * Builds stage 43's models out of coloured boxes held in one shared set, so drawing needs no
 * loaded data. The accessor fills the set on its first call and hands back the same object
 * afterwards. Build writes visible boxes, land boxes and the nodes that point at them. Those nodes
 * hold addresses inside the set, so callers must keep a reference and not copy it.
 */
#include "src/stg43_Starvane/Stage43Models.h"

#include <cmath>

Stage43ModelSet& Stage43Models() {
    static Stage43ModelSet set;
    // Runs on each access, but the built flag makes later calls return at once, so changes made to
    // a model after the first call stay.
    set.Build();
    return set;
}

void Stage43ModelSet::Build() {
    if (built) return;
    built = true;
    // The sky: violet and blue nebulae low around the camera, the planet above,
    // the dome a dark blue shell far out.
    nebula1.Box(-600.0f, 200.0f, -2600.0f, 600.0f, 420.0f, -2450.0f, 0x7030A0FFu);
    nebula2.Box(-500.0f, 180.0f, 2450.0f, 500.0f, 400.0f, 2600.0f, 0x3050C0FFu);
    // The sky drawing lifts this by 1500 and widens it 1.6 times, so it spans 1900 to 2200 above
    // the camera and 800 to each side.
    planet.Box(-500.0f, 400.0f, -500.0f, 500.0f, 700.0f, 500.0f, 0x3080D0FFu);
    dome.Box(-3500.0f, -3500.0f, -3500.0f, 3500.0f, 3500.0f, 3500.0f, 0x080820FFu);
    planetNode.model = &planet.model;
    planetNode.form = KwModelForm::ChunkOrGc;
    planetNode.scale = {1.0f, 1.0f, 1.0f};
    domeNode.model = &dome.model;
    domeNode.form = KwModelForm::ChunkOrGc;
    domeNode.scale = {1.0f, 1.0f, 1.0f};
    // The cart: a deck whose top is flush with its rail point, so a walker steps on.
    cartBody.Box(-24.0f, -12.0f, -26.0f, 24.0f, 0.0f, 26.0f, 0xFFB0B8C8u);
    // The chunk models take their colour with alpha first, the Gc models with alpha last: compare
    // the meteor's 0xFF806050 with its fragment's 0x806050FF, the same brown.
    cartLamp.Box(-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f, 0xFFFFE060u);
    cartBar.Box(-2.0f, -2.0f, -20.0f, 2.0f, 2.0f, 20.0f, 0xFFD040FFu);
    cartLand.BuildCentred(24.0f, -10.0f, 0.0f, 24.0f, 30.1f);
    // The drill ring: an orange hub and a grey rim, pods on the hexagon's corners.
    ringBase.Box(-30.0f, -30.0f, -10.0f, 30.0f, 30.0f, 10.0f, 0xC06020FFu);
    ringBody.Box(-150.0f, -20.0f, 150.0f, 150.0f, 20.0f, 170.0f, 0x909098FFu);
    ringPod.Box(-22.0f, -22.0f, -22.0f, 22.0f, 22.0f, 22.0f, 0xFF3030FFu);
    for (int i = 0; i < 6; ++i) {
        // The half step puts pods at 30, 90, 150 degrees and so on from +y towards +x: pod 0 is at
        // (70, 121.2), pod 1 at (140, 0). Depth 170 is the front face of the rim box.
        const double a = (static_cast<double>(i) + 0.5) * 3.14159265358979 / 3.0;
        podPlaces[i] = {static_cast<float>(140.0 * std::sin(a)), static_cast<float>(140.0 * std::cos(a)), 170.0f};
    }
    // Targets.
    vulcanBody.Box(-50.0f, 0.0f, -50.0f, 50.0f, 60.0f, 50.0f, 0x607080FFu);
    vulcanLight.Box(-10.0f, 60.0f, -10.0f, 10.0f, 80.0f, 10.0f, 0xFF4040FFu);
    // Covers the body up to 60; the light above it is not part of the land.
    vulcanLand.BuildCentred(50.0f, 0.0f, 60.0f, 50.0f, 78.0f);
    lockonRoot[0].Box(-12.0f, -12.0f, -4.0f, 12.0f, 12.0f, 4.0f, 0xFFA020FFu);
    lockonRoot[1].Box(-24.0f, -12.0f, -4.0f, 24.0f, 12.0f, 4.0f, 0xFFA020FFu);
    lockonSpin[0].Box(-16.0f, -3.0f, -2.0f, 16.0f, 3.0f, 2.0f, 0xFFFF80FFu);
    lockonSpin[1].Box(-28.0f, -3.0f, -2.0f, 28.0f, 3.0f, 2.0f, 0xFFFF80FFu);
    lockonPiece[0].Box(-4.0f, -4.0f, -2.0f, 4.0f, 4.0f, 2.0f, 0xFFA020FFu);
    lockonPiece[1].Box(-3.0f, -3.0f, -1.0f, 3.0f, 3.0f, 1.0f, 0xFFFF80FFu);
    lazerBase.Box(-25.0f, 0.0f, -25.0f, 25.0f, 40.0f, 25.0f, 0x506050FFu);
    lazerBarrel.Box(-6.0f, 0.0f, -6.0f, 6.0f, 12.0f, 40.0f, 0x40FF60FFu);
    lazerWreck.Box(-25.0f, 0.0f, -25.0f, 25.0f, 12.0f, 25.0f, 0x302820FFu);
    lazerPiece.Box(-5.0f, -5.0f, -5.0f, 5.0f, 5.0f, 5.0f, 0x506050FFu);
    meteor.Box(-26.0f, -26.0f, -26.0f, 26.0f, 26.0f, 26.0f, 0xFF806050u);
    meteor2[0].Box(-36.0f, -36.0f, -36.0f, 36.0f, 36.0f, 36.0f, 0xFF705848u);
    meteor2[1].Box(-20.0f, -20.0f, -20.0f, 20.0f, 20.0f, 20.0f, 0xFF907060u);
    // Both radii are 1.45 times the box's half width (36 and 20). They are set after Box so that
    // these values stand.
    meteor2[0].model.radius = 52.2f;
    meteor2[1].model.radius = 29.0f;
    meteorPiece[0].Box(-8.0f, -6.0f, -8.0f, 8.0f, 6.0f, 8.0f, 0x806050FFu);
    meteorPiece[1].Box(-5.0f, -4.0f, -5.0f, 5.0f, 4.0f, 5.0f, 0x604838FFu);
    meteorPiece[2].Box(-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f, 0xA08068FFu);
    // Scenery.
    stageBody.Box(-150.0f, -20.0f, -150.0f, 150.0f, 0.0f, 150.0f, 0x5058A0FFu);
    stageLight.Box(-150.0f, -24.0f, -4.0f, 150.0f, -20.0f, 4.0f, 0xFFFFFFFFu);
    stageSide.Box(150.0f, -20.0f, -60.0f, 270.0f, 0.0f, 60.0f, 0x4850A0FFu);
    stageLand.BuildCentred(150.0f, -20.0f, 0.0f, 150.0f, 213.0f);
    stageSideLand.BuildCentred(60.0f, -20.0f, 0.0f, 60.0f, 86.0f);
    // The land box is built around zero, so its points move from -60..60 to 150..270, under the
    // visible side piece and flush with the main platform's edge. The model's centre must move by
    // the same 210.
    for (auto& p : stageSideLand.points) p.x += 210.0f;
    stageSideLand.model.centre.x = 210.0f;
    stageSideNode.model = &stageSideLand.model;
    stageSideNode.form = KwModelForm::Basic;
    stageSideNode.scale = {1.0f, 1.0f, 1.0f};
    stageSideNode.angles[1] = 0;
    gateFrame.Box(-60.0f, 0.0f, -6.0f, 60.0f, 120.0f, 6.0f, 0x8088A0FFu);
    gateField.Box(-50.0f, 10.0f, -1.0f, 50.0f, 110.0f, 1.0f, 0x60C0FFFFu);
    // Only a sill from -4 to 0 below the frame; the opening itself has no land here.
    gateLand.BuildCentred(60.0f, -4.0f, 0.0f, 6.0f, 61.0f);
    sign.Box(-20.0f, 0.0f, -2.0f, 20.0f, 40.0f, 2.0f, 0x3040A0FFu);
    signArrow.Box(-3.0f, 0.0f, -1.0f, 3.0f, 14.0f, 1.0f, 0xFFFFFFFFu);
    indctrRoot[0].Box(-20.0f, 0.0f, -60.0f, 20.0f, 4.0f, 60.0f, 0x404858FFu);
    indctrRoot[1].Box(-30.0f, 0.0f, -90.0f, 30.0f, 4.0f, 90.0f, 0x404858FFu);
    indctrChild[0].Box(-12.0f, 4.0f, -56.0f, 12.0f, 5.0f, 56.0f, 0x40FF80FFu);
    indctrChild[1].Box(-20.0f, 4.0f, -86.0f, 20.0f, 5.0f, 86.0f, 0x40FF80FFu);
    // The first three floors lie far below the course (they catch a fall);
    // the others, whose zones catch at any height above them, lie off it.
    const float zs[4] = {-4000.0f, 6000.0f, 16000.0f, 32000.0f};
    // Neighbouring floors share an edge from zs, so no gap opens along z: -4000 to 6000, then to
    // 16000, then to 32000.
    for (int i = 0; i < 3; ++i) fallZones[i].Build(-6000.0f, -4010.0f, zs[i], 12000.0f, -4000.0f, zs[i + 1], 9000.0f);
    for (int i = 3; i < 17; ++i) {
        // Zone 3 starts at x 43000 and zone 16 at 56000, each 900 wide with 100 between, well
        // beyond the first floors' edge at 12000.
        const float x0 = 40000.0f + 1000.0f * static_cast<float>(i);
        fallZones[i].Build(x0, -4010.0f, 0.0f, x0 + 900.0f, -4000.0f, 900.0f, 700.0f);
    }
}
