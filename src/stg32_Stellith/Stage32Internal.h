#pragma once
// What the stage-32 files share: the stage's models (data of the program,
// built once as coloured boxes until the stage's own data exists) and small
// helpers.
#include "src/stg32_Stellith/Stage32.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"

#include <cstdint>

// A coloured chunk box (kind-35 vertices, so that tints and silhouettes can
// recolour it).
struct Stage32Box {
    CnkColourModel cnk;
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb);
    KwModel* model() { return &cnk.model; }
};

struct Stage32ModelSet {
    Stage32Box meteo[2], meteoPiece[3], meteoFall, fireBall, firePiece[2];
    Stage32Box contWood, iron3, woodPiece[3], solid3, tank;
    Stage32Box meteoBig, meteoBigPiece[2];
    Stage32Box hazBomb;
    GcColourModel meteoBigGlow, contBoxGlow, airGlow, shutFrame, shutLamp, fence, fenceGlow, pole, poleTop,
        poleGlow, dmark, dmarkGlow, bline, stage, boringBase, boringDrill, pic, shutterPanel[2], contBox, airCont,
        shutClosed, shutOpen;
    // The land models of the solid objects (copied into each object's node).
    LandBoxModel contBoxLand, airLand, shutLand, shutOpenLand, stageStep, stageLand, shutterLand[2], dmarkLand;
    // Sky and three bodies.
    Stage32Box sky, body[3];
    bool built = false;
    void Build();
};
Stage32ModelSet& Stage32Models();

float Stage32Random();  // rand / 32768 of the game's generator
// Degrees of the placement to angle units, truncated.
inline std::int32_t Stage32Degrees(float degrees) { return static_cast<std::int32_t>(degrees * 182.04445f); }
// The placement's active and spawned bits cleared (not spawned again).
void Stage32PlacementDone(Task* task);
// Pushes the current matrix, translates and turns Z, Y, X (zero angles skipped).
void Stage32PushPlace(const TaskWork* w);
// The size class of a dynamic land entry for a model radius + 15.
std::uint32_t Stage32SizeClass(float radius);
// A chunk model drawn tinted (kind 35 with a tint other than white) or plainly.
void Stage32DrawTinted(KwModel* model, std::uint32_t tint);
// The silhouette record a container's child or the big meteor keeps.
struct SilhouetteRecord;
SilhouetteRecord* SilhouetteRecordCreate();
void SilhouetteRecordFree(SilhouetteRecord* record);
// The silhouette pass: the model drawn black into the record's top view
// above the point, then a kind-2 point light that projects it.
void SilhouettePass(SilhouetteRecord* record, const TaskWork* place, KwModel* model, float h, float s);

// A solid object's land node: a copy of a land box's node (flags bits 0 and 1
// cleared, no child or sibling) at the object's place and y turn (or all
// three turns), entered as dynamic land of the task with the flags and the
// size class of its radius. Null when the node cannot be had.
KwObject* Stage32LandNodeAdd(Task* task, const LandBoxModel& box, std::uint32_t flags, bool allTurns);
// Removes and frees the node (the owners' destructors); forgets it.
void Stage32LandNodeRemove(Task* task, KwObject** node);

// The footprint texture list (two textures of the stage's object archive).
KwTexList* Stage32FootprintTexList();
// The stage's object texture list.
KwTexList* Stage32ObjectTexList();
// The pick's look by its scale x: one of three, picked as the picture block
// picks its picture.
KwTexList* Stage32PicTexList(float scaleX);
