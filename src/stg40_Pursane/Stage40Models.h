#pragma once
// Stage 40's models, data of the program until the stage's own data exists: the
// sky bodies, the rocks, the fireball and its fragments, the cylinders, the
// rails, ring arches, signs and panels as small coloured shapes.
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"

struct Stage40ModelSet {
    GcColourModel bodyA, bodyB, farC, farD;
    KwVector bodyAPlace = {0.0f, 313.865f, 0.0f}, bodyBPlace = {0.0f, 288.756f, 0.0f};
    GcColourModel meteorFall, rock[4], fragment[2];
    CnkColourModel fireball;
    GcColourModel cylBody[2], cylOuter[2], cylParts, sparkBody, spark[4];
    // The cylinders' rings: one textured band whose first texture chunk's
    // number turns through eight pictures.
    CnkTexQuadModel cylRing[2];
    KwVector sparkPlaces[4] = {{-38.7f, 4.0f, -37.9f}, {10.5f, 4.0f, -53.6f}, {-54.2f, 4.0f, -6.7f}, {4.4f, 4.0f, -37.1f}};
    LandBoxModel cylSolid;   // PUG_CYL1's solid body
    GcColourModel rail[3], railStrip, railGlow;
    GcColourModel ringKaz, ringGlow;
    GcColourModel sign[2], signLamp;
    GcColourModel picA, picB, picC, picLoose;
    // The six fall-out floors far below the course.
    LandBoxModel fallZones[6];
    bool built = false;
    void Build();
};
Stage40ModelSet& Stage40Models();
