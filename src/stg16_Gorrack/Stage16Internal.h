#pragma once
// What the stage-16 files share: the stage's models (data of the program,
// built once as coloured shapes until the stage's own data exists), their
// texture lists and the land templates of the standable objects.
#include "src/stg16_Gorrack/Stage16.h"

#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"

#include <cstdint>

struct TexList;

// A coloured chunk model (kind-35 vertices, so that tints can recolour it).
struct GorrackShape {
    CnkColourModel cnk;
    // A box from (x0, y0, z0) to (x1, y1, z1), seen from both sides.
    void Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb);
    // An open tube of eight sides round the y axis from y0 to y1.
    void Tube(float r0, float r1, float y0, float y1, std::uint32_t argb);
    KwModel* model() { return &cnk.model; }
};

inline constexpr int GorrackDebrisKinds = 6;  // 0 the whole piece, 1..5 the size classes
inline constexpr int GorrackRockParts = 9;    // 0 the whole rock, 1..8 the fragments
inline constexpr int GorrackFlagFrames = 24;

struct GorrackModelSet {
    GorrackShape sky, column, bg2;
    GorrackShape debris[GorrackDebrisKinds], rock[GorrackRockParts];
    GorrackShape head, groove, warp[2];
    GorrackShape fanBase[2], fanBlade[2], board[3], board2[2], pole;
    GorrackShape flag[2], flagLow[2], box, boxBroken, boxPiece[5], bone;
    LandBoxModel headLand, board2Land[2], poleLand, boxLand;
    bool built = false;
    void Build();
};
GorrackModelSet& GorrackModels();

// The lists the archives load into and the stage's own texture lists.
TexList* GorrackLevelUpTexListEntry();  // "levupdai_tmtex"
TexList* GorrackObjectTexListEntry();   // "objtex_stg16"
TexList* GorrackBgTexListEntry();       // "bgtex16"
KwTexList* GorrackObjTexList();
KwTexList* GorrackBgTexList();
// The box's five fragments for the crash effect.
struct EfCrash3DPart;
const EfCrash3DPart* GorrackBoxParts();

// The stage's plain exec: the half check, then the range check. True when the
// task is gone (or going).
bool GorrackHalfAndRange(Task* task);
void GorrackPlainExec(Task* task);
// Borrows a movable-land slot for the template, scaled and turned, registered
// as dynamic land; null (one diagnostic) when none is free.
MovableLandSlot* GorrackLandClaim(Task* task, const LandBoxModel& templ, const KwVector& scale, const Angle angles[3],
                                  std::uint32_t flags, const char* who);
// The land slot's node follows the task's position.
void GorrackLandPlace(MovableLandSlot* slot, const KwVector& at);
// Near flag 0x100 while a player is within the radius of the point.
void GorrackNearFlag(TaskWork* w, const KwVector& at, float radius);
