/*
 * Builds the stage's box models and land boxes once, on first request, and keeps them in a single
 * set that lasts for the rest of the program. Display code takes its models from that set by kind,
 * and the meteor set-up also reads a model's radius to size its collision. Land works differently:
 * an object supplies its own node and model copy, which Stage30LandEnter fills from a shared model
 * and registers with the land system.
 */
#include "src/stg30_Orbitane/Stage30Models.h"

#include "src/land/Land.h"

// The size class of a dynamic land entry (stage 42 owns it).
std::uint32_t LandEntrySizeFlags(float radius);

// Spaced 20 apart along z at height 5, which is the top face of the light bar's box.
const KwVector Stage30LampPlaces[7] = {{0, 5, -60}, {0, 5, -40}, {0, 5, -20}, {0, 5, 0},
                                       {0, 5, 20},  {0, 5, 40},  {0, 5, 60}};

// Build returns at once after the first call, so this can be called on every draw. The set never
// moves, so pointers into it stay valid.
Stage30ModelSet& Stage30Models() {
    static Stage30ModelSet set;
    set.Build();
    return set;
}

void Stage30ModelSet::Build() {
    if (built) return;
    built = true;
    // The sky around the camera: a dark lid of space, the planet below, two nebulas.
    skySphere.Box(-3500.0f, -3500.0f, -3500.0f, 3500.0f, 3500.0f, -3400.0f, 0x080818FFu);
    earth.Box(-1500.0f, -3000.0f, -1500.0f, 1500.0f, -2900.0f, 1500.0f, 0x2060C0FFu);
    nebula[0].Box(-400.0f, 200.0f, -2500.0f, 400.0f, 500.0f, -2450.0f, 0xA040C0FFu);
    nebula[1].Box(-300.0f, 150.0f, 2450.0f, 300.0f, 450.0f, 2500.0f, 0xC06040FFu);
    const float rock[4] = {30.0f, 18.0f, 24.0f, 36.0f};
    for (int k = 0; k < 4; ++k) meteor[k].Box(-rock[k], -rock[k], -rock[k], rock[k], rock[k], rock[k], 0x806050FFu);
    meteorFall.Box(-20.0f, -20.0f, -20.0f, 20.0f, 20.0f, 20.0f, 0xFF6020FFu);
    // Half sizes per kind, equal to the offsets in the burst kind table. Contact height and
    // collision radius come from that table, so change both together or pieces will sink or float.
    const float debris[4][3] = {{80, 80, 35}, {25, 5, 25}, {11, 3, 20}, {10, 20, 5}};
    for (int k = 0; k < 4; ++k)
        burst[k].Box(-debris[k][0], -debris[k][1], -debris[k][2], debris[k][0], debris[k][1], debris[k][2], 0x909090FFu);
    glind[0].Box(-42.0f, -2.0f, -2.0f, 8.0f, 88.0f, 2.0f, 0xC0C0D0FFu);
    glind[1].Box(-42.0f, -2.0f, -2.0f, 8.0f, 88.0f, 2.0f, 0xD0C0C0FFu);
    glindStrip.Box(-1.0f, -1.0f, -2.5f, 1.0f, 1.0f, 2.5f, 0x40FFFFFFu);
    const float rail[3] = {50.0f, 75.0f, 100.0f};
    for (int k = 0; k < 3; ++k) railB[k].Box(-rail[k], -2.0f, -2.0f, rail[k], 0.0f, 2.0f, 0xC0C0D0FFu);
    railStrip.Box(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f, 0x40FFFFFFu);
    railGlow.Box(-2.0f, -3.0f, -3.0f, 2.0f, 3.0f, 3.0f, 0xFFFFFFFFu);
    pad.Box(-12.0f, -2.0f, -12.0f, 12.0f, 0.0f, 12.0f, 0x606070FFu);
    rocket.Box(-2.4f, 0.0f, -2.4f, 2.4f, 16.0f, 2.4f, 0xE0E0E0FFu);
    obstage.Box(-60.0f, -10.0f, -60.0f, 60.0f, 0.0f, 60.0f, 0x7080A0FFu);
    obstagePulse.Box(-60.0f, -12.0f, -2.0f, 60.0f, -10.0f, 2.0f, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        obstageAttach[i].Box(60.0f, -10.0f, -20.0f, 100.0f, 0.0f, 20.0f, 0x6070A0FFu);
        attachLand[i].BuildCentred(20.0f, -10.0f, 0.0f, 20.0f, 29.0f);
        // Moves the centred land box out by 80, so its x range of -20 to 20 becomes 60 to 100, as
        // in the drawn attachment. The model's centre has to move with the points.
        for (auto& p : attachLand[i].points) p.x += 80.0f;
        attachLand[i].model.centre.x = 80.0f;
        // Points into this same set, so a copied set would still refer to the original's models.
        attachNode[i].model = &attachLand[i].model;
        attachNode[i].form = KwModelForm::Basic;
        attachNode[i].scale = {1.0f, 1.0f, 1.0f};
        // Quarter turns: 0, 0x4000, 0x8000 and 0xC000 put the shifted box on each of the four
        // sides in turn.
        attachNode[i].angles[1] = static_cast<Angle>(0x4000 * i);
    }
    lightBar.Box(-5.0f, -5.0f, -70.0f, 5.0f, 5.0f, 70.0f, 0x404050FFu);
    lamp.Box(-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f, 0xFFFFFFFFu);
    ringKaz.Box(-30.0f, -30.0f, -3.0f, 30.0f, 30.0f, 3.0f, 0x60C0FFFFu);
    arrow.Box(-10.0f, 0.0f, -2.0f, 10.0f, 30.0f, 2.0f, 0x505050FFu);
    chevron.Box(-8.0f, 0.0f, -3.0f, 8.0f, 8.0f, 3.0f, 0xFFFFFFFFu);
    sign.Box(-20.0f, 0.0f, -2.0f, 20.0f, 30.0f, 2.0f, 0x3040A0FFu);
    signPart.Box(-18.0f, 25.0f, -3.0f, 18.0f, 28.0f, 3.0f, 0xFFFFFFFFu);
    glindLand[0].BuildCentred(25.0f, -6.0f, 0.0f, 4.0f, 26.0f);
    glindLand[1].BuildCentred(25.0f, -6.0f, 0.0f, 4.0f, 26.0f);
    obstageLand.BuildCentred(60.0f, -10.0f, 0.0f, 60.0f, 86.0f);
    padLand.BuildCentred(12.0f, -2.0f, 0.0f, 12.0f, 17.0f);
}

// The caller owns node and copy, and both must stay alive as long as the land entry refers to
// them.
void Stage30LandEnter(Task* task, KwObject* node, KwBasicModel* copy, const KwBasicModel& model, const KwVector& at,
                      const Angle angles[3], std::uint32_t landFlags, float margin) {
    *copy = model;
    // Works out to 0x14.
    node->flags = (0x17u & ~3u) | 0x10u;
    node->model = copy;
    node->form = KwModelForm::Basic;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->position = at;
    for (int i = 0; i < 3; ++i) node->angles[i] = angles[i];
    // Comes last, once the node is complete. A radius of 86 with a margin of 14 is classed as size
    // 100.
    DynamicLandAdd(landFlags | LandEntrySizeFlags(copy->radius + margin), node, task);
}
