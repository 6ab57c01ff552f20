#pragma once
// Stage 06's models and shared helpers, private to its folder. The models are
// data of the program: the backdrop and the cloud layers are textured chunk
// models (the layers' texture coordinates scroll), the objects coloured boxes,
// and what players stand on box-shaped land models.
#include "src/stg06_Craveny/Stage06.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/misc/Misc.h"
#include "src/land/LandBox.h"

#include <cstdint>
#include <vector>

// A scrolling layer: its model and the key record of its texture coordinates.
struct CravenyLayer {
    CnkTexQuadModel look;
    std::vector<std::int16_t> keys;
    UvAnim scroll{};
    KwTexList* texList = nullptr;
};

// A piece with turning parts: the root's look and each child's look at its
// place with its own turn about Y.
struct CravenyTree {
    GcColourModel root;
    struct Child {
        GcColourModel look;
        KwVector position;
        Angle turnY;
    };
    std::vector<Child> children;
    Angle rootTurnY = 0;
};

struct CravenyModelSet {
    CnkTexQuadModel backdrop;
    CravenyLayer layers[3];
    GcColourModel padBody, padPropeller, padSpring, padBase, padCeiling;
    KwVector padPropellerNode{}, padSpringNode{};
    // Land pieces: RAILOBJA, MOASIBA, MOTOOL, MOVENT (look and land node).
    GcColourModel railA, moasiba, movent, moventFan;
    KwVector moventFanNode{};
    CravenyTree motool, railBL, railBR, railCL, railCR;
    LandBoxModel railALand, moasibaLand, motoolLand, moventLand;
    // Scenery.
    GcColourModel rcross, tim, kusa, kakasi, fence, woodead;
    GcColourModel drum, drumPiece;
    GcColourModel member;
    GcColourModel statueBody, statueStopper, statueLid;
    KwVector statueStopperNode{}, statueLidNode{};
    LandBoxModel fallZones[Stage06ZoneCount];
    bool built = false;
    void Build();
};
CravenyModelSet& CravenyModels();
// The backdrop's three sky textures (the background list's first three).
KwTexList* CravenyBackdropTexList();

float CravenyRandom();  // [0, 1)
inline constexpr float CravenyUnitsPerDegree = 182.04445f;
// Translate to the task's position and turn Z, Y, X by its rotation.
void CravenyPlace(const TaskWork* w);
