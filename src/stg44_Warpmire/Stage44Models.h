#pragma once
// Stage 44's models, data of the program until the stage's own data exists:
// the sky pieces, the box platform, the truck's cab, trailer and running
// light, the land and scenery pieces, the fireball and the meteor with their
// fragments, and the land boxes the moving pieces register.
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"

struct Stage44ModelSet {
    // Sky: dome and planet (object trees), two nebulae, the meteor belt.
    GcColourModel dome, planet, nebula1, nebula2, belt;
    KwObject domeNode{}, planetNode{};
    KwVector nebula1Centre = {0.000244f, 313.8655f, -0.000732f}, nebula2Centre = {0.000244f, 288.7563f, -0.000732f};
    KwVector beltCentre = {-32.9387f, -590.2946f, -338.2561f};
    // The box platform (deck top at its node) and the truck.
    GcColourModel box, cab, trailer, light;
    LandBoxModel boxLand, cabLand, trailerLand;
    // Pieces.
    GcColourModel pole, poleRing, planter, dmk[4], dmkGlow[4], shut, shutLamp, ashiba[2], ashibaGlow, sl[3], slGlow;
    GcColourModel ore[2][2];  // [small][broken]
    GcColourModel line, stageBody, stageChild, oreChip[3];
    LandBoxModel dmkLand, shutLand, ashibaLand, stageLand, stageChildLand;
    float poleRingY = 70.0f;
    // The fireball (tinted by its flash), the meteor and their fragments.
    CnkColourModel fireball, meteor;
    GcColourModel fireChip[2];
    bool built = false;
    void Build();
};
Stage44ModelSet& Stage44Models();
