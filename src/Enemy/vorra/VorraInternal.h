#pragma once
// What the Vorra's own files share: the model data's parts, and the steps the
// arm attack and the burst take from the main exec.
#include "src/Enemy/vorra/Vorra.h"

#include "graphics/kw/KwObject.h"

inline constexpr int VorraTextureCount = 11;
// Shape motions: water, rising, collapse, melting, puddle.
enum : int { VorraShapeWater = 0, VorraShapeRising, VorraShapeCollapse, VorraShapeMelting, VorraShapePuddle, VorraShapeCount };

struct VorraGlow {
    KwObject* node;
    KwMotion* motion;
    KwMotion* shape;
};

KwObject* VorraHeadNode(int which);
KwMotion* VorraShape(int which);
KwModel* VorraBodyModel(int body);
VorraGlow VorraGlowParts(int eye);
KwObject* VorraBlobNode();
KwModel* VorraBlobModel(int kind9, int flash);

// The texture number a shimmer counter shows (4..10), bounded by the list's
// count so that a shorter list never names a texture it lacks.
int VorraShimmerTexture(int counter, const KwTexList* list);
// Writes it into a textured model's texture word, keeping the word's top two bits.
void VorraShimmerApply(KwModel* model, int counter, const KwTexList* list);

// The kind of a Vorra task (its sub-mode byte).
inline std::uint8_t VorraKindOf(const TaskWork* w) { return w->subMode; }
// The near test of the kind; sets or clears the near flag and answers it.
bool VorraNearTest(TaskWork* w, EnemyWork* e);
// The damage test: true when it hit the Vorra (mode 10).
bool VorraDamage(Task* task, EnemyWork* e);
// The shared hum.
void VorraHum(Task* task);
// y on the water: home + lift + the bob.
void VorraBob(TaskWork* w, EnemyWork* e);
// The nearest player 0 or 1 that is present, else -1.
int VorraTargetPlayer(const TaskWork* w);
// Knocks back a player that touched the body (shape 1); `loud` with the
// shock's sound and the pad's vibration.
void VorraShockPlayer(Task* task, bool loud);
// A hit's end (the mode is the caller's): the head shape off, home at the
// place of the hit, the generic debris, the points and the defeat.
void VorraBreak(Task* task, EnemyWork* e);
