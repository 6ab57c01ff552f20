#pragma once
// Stage 30's models, data of the program until the stage's own data exists: the
// sky, the rocks, the debris, the rails, the pads and the platforms as coloured
// boxes, and the land boxes the players stand on.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"
#include "src/task/Task.h"


struct Stage30ModelSet {
    GcColourModel skySphere, earth, nebula[2];
    GcColourModel meteor[4], meteorFall, burst[4];
    GcColourModel glind[2], glindStrip, railB[3], railStrip, railGlow;
    GcColourModel pad, rocket;
    GcColourModel obstage, obstagePulse, obstageAttach[4];
    GcColourModel lightBar, lamp;
    GcColourModel ringKaz, arrow, chevron, sign, signPart;
    // The land boxes the players stand on (collided on every face).
    LandBoxModel glindLand[2], obstageLand, attachLand[4], padLand;
    KwObject attachNode[4] = {};
    bool built = false;
    void Build();
};
Stage30ModelSet& Stage30Models();
// A land node over the object's own copy of a land model (the template's flags
// with bits 0 and 1 cleared and bit 4 set), at a place and turn, entered as
// dynamic land of the task with the land flags and the size class of the
// model's radius plus the margin.
void Stage30LandEnter(Task* task, KwObject* node, KwBasicModel* copy, const KwBasicModel& model, const KwVector& at,
                      const Angle angles[3], std::uint32_t landFlags, float margin);
// The light-bar lamps' places along the bar (model order).
extern const KwVector Stage30LampPlaces[7];
