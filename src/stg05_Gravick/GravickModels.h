#pragma once
// The stage's models, data of the program: each object's drawn look is a
// coloured box (console format), and what players stand on is a land node over
// a basic box model of the same extents. Built once, on first use.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"

#include <cstdint>

struct KwTexList;
struct Task;

// A box piece: its look and its land node.
struct GravickBox {
    GcColourModel look;
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel land{};
    KwObject node{};
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba);
};

struct GravickModelSet {
    GravickBox wall, sasiA, sasiB, car, turntable, stoneA, stoneB;
    GcColourModel engine, wheel, top, ornament, drum, shed, statueBody, statueMouth, statueLid, pickor;
    GcColourModel scenery[8];
    GcColourModel sky, cloud[2];
    // The fall-death zone inside the pit, under its opening.
    GravickBox fallZone;
    bool built = false;
};
GravickModelSet& GravickModels();
// The object texture list of the stage (its archive's textures).
KwTexList* GravickObjectTexList();

// A local point taken into the world: translated to the origin, then turned
// about Z, Y and X by the angles (each only when not 0).
KwVector GravickToWorld(const KwVector& origin, const std::int32_t angles[3], const KwVector& local);
// The same turn without the translation (a direction).
KwVector GravickTurn(const std::int32_t angles[3], const KwVector& local);

// A land node copied from a template into an object's own record: flag bits 0
// and 1 cleared, at the position with the angles, then registered as dynamic
// land of the owner with the flags plus the size class of the model radius
// enlarged by `margin`. The bounding radius of the template's basic model.
void GravickLandAdd(KwObject* node, const KwObject& from, const KwVector& position, const std::int32_t angles[3],
                    std::uint32_t flags, float margin, Task* owner);
float GravickLandRadius(const KwObject& node);
