/*
 * Builds the stage's drawable boxes and the land shapes that go with the solid ones, and keeps
 * them in one shared set. The accessor runs the build on each call, but only the first call does
 * the work. The sky drawing takes its models and nodes from here and adds the camera offset, turn
 * and scale itself, so the sizes below are those before that placing.
 */
#include "src/stg44_Warpmire/Stage44Models.h"

#include "src/stg43_Starvane/Stage43Models.h"

// The set is a function static, so callers share one object whose address stays put; the sky nodes
// hold pointers into it.
Stage44ModelSet& Stage44Models() {
    static Stage44ModelSet set;
    set.Build();
    return set;
}

void Stage44ModelSet::Build() {
    // Later calls stop here, which keeps the accessor cheap enough for drawing code to call every
    // frame.
    if (built) return;
    built = true;
    // The sky: a dark violet dome far out, the blue planet above, two nebulae
    // low round the camera and a brown meteor belt below.
    dome.Box(-8000.0f, -8000.0f, -8000.0f, 8000.0f, 8000.0f, 8000.0f, 0x100828FFu);
    // The sky drawing lifts this by 1500 and widens it 1.6 times, so it spans heights 1800 to 2200
    // and 960 to each side.
    planet.Box(-600.0f, 300.0f, -600.0f, 600.0f, 700.0f, 600.0f, 0x2870C8FFu);
    nebula1.Box(-600.0f, 200.0f, -2600.0f, 600.0f, 420.0f, -2450.0f, 0x9030B0FFu);
    nebula2.Box(-500.0f, 180.0f, 2450.0f, 500.0f, 400.0f, 2600.0f, 0x3060D0FFu);
    belt.Box(-1800.0f, -640.0f, -1800.0f, 1800.0f, -600.0f, -1500.0f, 0x806048FFu);
    // Only these two are drawn as nodes; the nebulae and the belt are passed to the draw call as
    // bare models.
    for (auto* n : {&domeNode, &planetNode}) {
        n->form = KwModelForm::ChunkOrGc;
        n->scale = {1.0f, 1.0f, 1.0f};
    }
    domeNode.model = &dome.model;
    planetNode.model = &planet.model;
    // The box platform: an 80-unit deck whose top is its path point.
    box.Box(-40.0f, -20.0f, -40.0f, 40.0f, 0.0f, 40.0f, 0xC8A040FFu);
    // The arguments are half width, bottom, top and half depth, here the deck's own extents.
    // Resize the two together, or riders stand off the drawn surface.
    boxLand.BuildCentred(40.0f, -20.0f, 0.0f, 40.0f);
    // The truck: cab and trailer decks, the running light's lamp.
    cab.Box(-30.0f, -10.0f, -30.0f, 30.0f, 30.0f, 30.0f, 0xD04030FFu);
    trailer.Box(-30.0f, -10.0f, -60.0f, 30.0f, 0.0f, 30.0f, 0x909098FFu);
    light.Box(-3.0f, 30.0f, -3.0f, 3.0f, 34.0f, 3.0f, 0xFFFF60FFu);
    cabLand.BuildCentred(30.0f, -10.0f, 30.0f, 30.0f);
    // The trailer runs from -60 to 30 in depth, off centre, so its land needs both corners instead
    // of half sizes.
    trailerLand.Build(-30.0f, -10.0f, -60.0f, 30.0f, 0.0f, 30.0f, 55.0f);
    // Pieces.
    pole.Box(-4.0f, 0.0f, -4.0f, 4.0f, 100.0f, 4.0f, 0x8088A0FFu);
    poleRing.Box(-7.0f, -1.5f, -7.0f, 7.0f, 1.5f, 7.0f, 0x60FFFFFFu);
    planter.Box(-20.0f, 0.0f, -20.0f, 20.0f, 30.0f, 20.0f, 0x40A060FFu);
    const std::uint32_t dmkColours[4] = {0x4060C0FFu, 0x4070D0FFu, 0x5060C0FFu, 0x5070D0FFu};
    for (int v = 0; v < 4; ++v) {
        // Half widths run 20, 24, 28, 32; the last one's glow reaches 28, a 4-unit margin inside
        // the edge.
        const float s = 20.0f + 4.0f * static_cast<float>(v);
        dmk[v].Box(-s, -6.0f, -s, s, 0.0f, s, dmkColours[v]);
        dmkGlow[v].Box(-s + 4.0f, 0.0f, -s + 4.0f, s - 4.0f, 0.5f, s - 4.0f, 0x80FFFFFFu);
    }
    dmkLand.BuildCentred(20.0f, -6.0f, 0.0f, 20.0f);
    shut.Box(-30.0f, 0.0f, -5.0f, 30.0f, 80.0f, 5.0f, 0x707880FFu);
    shutLamp.Box(-4.0f, -4.0f, -1.0f, 4.0f, 4.0f, 1.0f, 0xFF2020FFu);
    shutLand.BuildCentred(30.0f, 0.0f, 80.0f, 5.0f);
    ashiba[0].Box(-50.0f, -10.0f, -50.0f, 50.0f, 0.0f, 50.0f, 0x6868A0FFu);
    ashiba[1].Box(-50.0f, -10.0f, -50.0f, 50.0f, 0.0f, 50.0f, 0x8868A0FFu);
    ashibaGlow.Box(-46.0f, 0.0f, -46.0f, 46.0f, 0.5f, 46.0f, 0x80FFFFFFu);
    // One land serves both variants, which differ only in colour.
    ashibaLand.BuildCentred(50.0f, -10.0f, 0.0f, 50.0f);
    const std::uint32_t slColours[3] = {0x60C0FFFFu, 0xFF8040FFu, 0x80FF80FFu};
    for (int i = 0; i < 3; ++i) sl[i].Box(-10.0f, 0.0f, -10.0f, 10.0f, 10.0f, 10.0f, slColours[i]);
    slGlow.Box(-6.0f, 10.0f, -6.0f, 6.0f, 11.0f, 6.0f, 0xFFFFFFFFu);
    // The first index picks the larger or the smaller ore, 50 or 25 units high.
    ore[0][0].Box(-20.0f, 0.0f, -20.0f, 20.0f, 50.0f, 20.0f, 0xB08860FFu);
    ore[0][1].Box(-10.0f, 0.0f, -10.0f, 10.0f, 20.0f, 10.0f, 0x806040FFu);
    ore[1][0].Box(-12.5f, 0.0f, -12.5f, 12.5f, 25.0f, 12.5f, 0xC09870FFu);
    ore[1][1].Box(-12.5f, 0.0f, -12.5f, 12.5f, 13.0f, 12.5f, 0x907050FFu);
    oreChip[0].Box(-6.0f, -5.0f, -6.0f, 6.0f, 5.0f, 6.0f, 0xB08860FFu);
    oreChip[1].Box(-4.0f, -3.0f, -4.0f, 4.0f, 3.0f, 4.0f, 0x806040FFu);
    oreChip[2].Box(-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f, 0xC09870FFu);
    line.Box(-0.5f, 0.0f, -0.5f, 0.5f, 40.0f, 0.5f, 0xFFFFFFFFu);
    stageBody.Box(-150.0f, -20.0f, -150.0f, 150.0f, 0.0f, 150.0f, 0x5868A8FFu);
    stageChild.Box(-40.0f, 0.0f, -40.0f, 40.0f, 40.0f, 40.0f, 0x6878B8FFu);
    stageLand.BuildCentred(150.0f, -20.0f, 0.0f, 150.0f);
    stageChildLand.BuildCentred(40.0f, 0.0f, 40.0f, 40.0f);
    // Burning rock.
    fireball.Box(-16.0f, -16.0f, -16.0f, 16.0f, 16.0f, 16.0f, 0xFFE06020u);
    meteor.Box(-14.0f, -14.0f, -14.0f, 14.0f, 14.0f, 14.0f, 0xFF905838u);
    fireChip[0].Box(-5.0f, -5.0f, -5.0f, 5.0f, 5.0f, 5.0f, 0xE06020FFu);
    fireChip[1].Box(-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f, 0x804020FFu);
}
