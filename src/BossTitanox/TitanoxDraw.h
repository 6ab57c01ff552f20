#pragma once
// The Titanox folder's helpers that objects of many stages use: the lit,
// scaled draw of a console-format model, and the release of an object's
// movable-land node.
//
// The plain scaled chunk draw of this folder is the stage objects' shared
// DrawChunkModelScaledXYZ (src/stg23_Cloakrin/ModelDrawScaled.h).
#include "graphics/kw/KwMatrix.h"

struct KwGcModel;
struct MovableLandSlot;
struct Task;

// Scales the current matrix by the vector and draws the model with its radius
// times the largest factor, lit by the point lights that reach the position
// within the scaled radius times the light factor (the picked lights placed by
// the position, the Z, Y, X turns of the angles and the scale).
void DrawGcModelScaledLit(const KwVector* scale, const Angle angles[3], const KwVector* position, KwGcModel* model,
                          float lightFactor);

// The destructor's half of a standable object: its dynamic land entry removed
// and its movable-land slot given back, when it holds one; the pointer cleared.
void LandObjectTaskRelease(Task* owner, MovableLandSlot*& slot);
