#pragma once
// Stage 43's models, data of the program until the stage's own data exists:
// the carts with their lamp and restraint bars, the drill ring with six pods,
// the targets and their fragments, the platforms, gates, signs and
// indicators, the four sky pieces, and the land boxes the players stand on.
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"

struct Stage43ModelSet {
    // Sky: two nebulae (their nodes sit at (0, -2509.281, 0)), the planet, the dome.
    GcColourModel nebula1, nebula2, planet, dome;
    KwObject planetNode{}, domeNode{};
    KwVector nebula1Centre = {0.000244f, 313.8655f, -0.000732f}, nebula2Centre = {0.000244f, 288.7563f, -0.000732f};
    // The cart: body (tinted by its flash), lamp, bars A and B; its land box.
    CnkColourModel cartBody, cartLamp;
    GcColourModel cartBar;
    KwVector cartBodyPlace = {0.0f, 0.0f, 0.0f}, cartLampPlace = {0.0f, 12.0f, -22.0f};
    KwVector cartBarPlace[2] = {{-14.0f, 12.0f, 0.0f}, {14.0f, 12.0f, 0.0f}};
    LandBoxModel cartLand;
    // The drill ring: base, spinning body, six pods (node positions give their directions).
    GcColourModel ringBase, ringBody, ringPod;
    KwVector ringBasePlace = {0.0f, 0.0f, 0.0f}, ringBodyPlace = {0.0f, 0.0f, 0.0f};
    KwVector podPlaces[6];
    // Targets.
    GcColourModel vulcanBody, vulcanLight;
    LandBoxModel vulcanLand;
    GcColourModel lockonRoot[2], lockonSpin[2], lockonPiece[2];
    GcColourModel lazerBase, lazerBarrel, lazerWreck, lazerPiece;
    CnkColourModel meteor;
    CnkColourModel meteor2[2];  // large, small
    GcColourModel meteorPiece[3];
    // Scenery.
    GcColourModel stageBody, stageLight, stageSide;
    LandBoxModel stageLand, stageSideLand;
    KwObject stageSideNode{};
    GcColourModel gateFrame, gateField;
    LandBoxModel gateLand;
    GcColourModel sign, signArrow;
    KwVector signArrowPlace = {0.0f, 30.0f, 3.0f};
    GcColourModel indctrRoot[2], indctrChild[2];
    // The fall-out floors far below the course (17 zones).
    LandBoxModel fallZones[17];
    bool built = false;
    void Build();
};
Stage43ModelSet& Stage43Models();
