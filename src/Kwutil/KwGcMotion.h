#pragma once
// Motion drawing of console-format (GC) model trees: the tree posed by one
// motion or by the blend of two, every node's model queued with its matrices
// in the GC model queue (graphics/kw/KwGcModel.h) and drawn in groups of ten,
// each model's translucent meshes right after its opaque ones. The motion
// controller's GC draw sits here too.
//
// The contexts, blend factor and node evaluation are those of KwMotion.h; the
// motions' node counts bound the walks as they do there.
//
// Public for other subsystems: everything in this header. Main thread only.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwObject.h"
#include "src/Kwutil/KwMotion.h"

// The node hook of the GC motion walks (called with each node after its
// transform, before its model is queued); null for none.
extern KwNodeHook kwGcNodeHook;
void kwSetGcNodeHook(KwNodeHook hook);

// The tree posed by the motion at the frame: parameter cache reset, queue
// emptied, walk, and what remains queued drawn.
void kwDrawGcMotion(const KwMotion* motion, KwObject* object, float frame);
// The walk of kwDrawGcMotion with the prepared main context.
void kwDrawGcMotionTree(KwObject* object);
// The tree posed by the blend of the pair (0 = first motion, 1 = second).
void kwDrawBlendedGcMotion(const KwMotionPair* pair, KwObject* object, float blend);
// The walk of kwDrawBlendedGcMotion with both contexts prepared.
void kwDrawBlendedGcMotionTree(KwObject* object);

// The controller's current motion at its frame, or while it fades the blend
// of its two motions, on a tree of GC models.
void DrawMotionCtrlGc(const MotionCtrl* ctrl, KwObject* object);
