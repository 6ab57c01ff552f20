// Stage 14's presses (HAMMER, on the shared press cycle) and drums (HAMMER2):
// solid dynamic land that carries the players standing on it.
#include "src/stg14_Skelvane/Stage14Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/LandObjectRelease.h"

#include <cmath>

namespace {

// The absolute sine keeps the blend factor between 0.5 and 1, so the glow pulses between halfway
// and full white and never fades out. A sine of 0 gives 0.5, and a sine of 1 or -1 gives 1.
std::uint32_t GlowColour() {
    const float f = std::fabs(kwGetSine(static_cast<Angle>(GameFrameCount * 512u))) * 0.5f + 0.5f;
    return ColorLerp(0x00000000u, 0xFFFFFFFFu, f);
}

// A null slot passes through as null, so callers test the node and not the slot.
KwObject* SlotNode(void* slot) { return slot ? &static_cast<MovableLandSlot*>(slot)->node : nullptr; }

// Bit 0x100 is rewritten on each call, so it drops again as soon as no player is within the radius
// plus 10.
void NearFlag(TaskWork* w, float radius) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, radius + 10.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

// The comparison also fails for NaN, so zero, negative and NaN input all give 0 and never reach
// the square root.
float RootOrZero(float square) { return square > 0.0f ? std::sqrt(square) : 0.0f; }

// A claimed slot filled from a template: flag bits 0 to 2 cleared.
MovableLandSlot* ClaimNode(const KwObject* from) {
    // Null means that no slot was free. The caller owns the returned slot and must give it back if
    // its own setup fails later.
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return nullptr;
    slot->node = *from;
    slot->node.flags &= ~0x7u;
    return slot;
}

} // namespace

// ---- HAMMER ---------------------------------------------------------------------------------------

float KxHammerOffset(TaskWork* w, std::uint32_t frame) {
    // The shared cycle takes a stroke speed of 0 as the slowest stroke.
    HammerCycle(w, frame);
    // HammerCycle has just stored the stroke state in the work. KxHammerExec under a freeze and
    // KxHammerDisplay read that same state without advancing it.
    return HammerStrokeOffset(w);
}

// Length of the diagonal over a half height of 50 per unit of size and a fixed 25 sideways (625 is
// 25 squared). A scale.y of 0 gives sqrt(2500 + 625), about 55.9.
float KxHammerRadius(const TaskWork* w) {
    const float h = (w->scale.y + 1.0f) * 50.0f;
    return RootOrZero(h * h + 625.0f);
}

void KxHammer(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Without a free land slot the press could carry nobody: it stays out.
    MovableLandSlot* slot = ClaimNode(skelvane::PressLand());
    if (!slot) {
        task->exec = TaskFree;
        return;
    }
    task->exec = KxHammerExec;
    task->display = KxHammerDisplay;
    task->destructor = LandObjectRelease;
    // The velocityWork pointer holds the land slot here, not velocity data. SlotNode casts it back
    // in KxHammerExec.
    task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    // The cycle must run once during setup, because the display reads the stroke state without
    // computing it.
    HammerCycle(w, GameFrameCount);
    KwObject& node = slot->node;
    // Placement scales are stored as the amount above 1, so 0 means normal size. Scale x serves
    // both horizontal axes, and the display applies the same three factors so that the solid
    // matches the picture.
    node.scale = {w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.x + 1.0f};
    node.angles[0] = node.angles[2] = 0;
    // Only the high byte of the yaw counts, for example 0x12C4 becomes 0x1200. KxHammerDisplay
    // masks it the same way, and the two must agree.
    node.angles[1] = w->rotation[1] & 0xFF00;
    node.position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(LandEntrySizeFlags(KxHammerRadius(w)) | 0x08000001u, &node, task);
}

void KxHammerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    KwObject* node = SlotNode(task->velocityWork);
    if (!node) return;
    // During a freeze the stored stroke is read again without advancing the cycle, so the press
    // holds its height.
    const float offset = GameFreeze ? HammerStrokeOffset(w) : KxHammerOffset(w, GameFrameCount);
    const float y = offset + w->position.y;
    // The step is measured against the node's old height, so this must come before the node is
    // moved; afterwards the difference would be zero. With the node at 100 and a new y of 102,
    // each player record gets a displacement of 2.
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& r : carry->player) r.displacement = {0.0f, y - node->position.y, 0.0f};
    node->position.y = y;
    NearFlag(w, KxHammerRadius(w));
}

void KxHammerDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + HammerStrokeOffset(w), w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] & 0xFF00));
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.x + 1.0f);
    kwSetTextureList(SkelvaneObjectTexList());
    EpDrawModel(skelvane::PressModel());
    EpDrawModelColor(skelvane::PressGlow(), GlowColour());
    kwDrawControlFlags = saved;
    // Only the top six bits are replaced and the lower 26 stay, so later drawing finds 0x94000000
    // there whatever the models left behind.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwPopMatrixStack();
}

// ---- HAMMER2 --------------------------------------------------------------------------------------

namespace {

// Diagonal of half the drum's length (50 per unit) and its cross radius (25 per unit). Both land
// nodes are registered with this size.
float DrumRadius(const TaskWork* w) {
    const float a = (w->scale.x + 1.0f) * 50.0f, b = (w->scale.y + 1.0f) * 25.0f;
    return RootOrZero(a * a + b * b);
}

// The drum's centre lies one radius plus 5 above the placed position, so a scale.y of 0 lifts it
// by 30. The land node and the display both use this point, which keeps them together.
KwVector DrumAt(const TaskWork* w) {
    return {w->position.x, w->position.y + (w->scale.y + 1.0f) * 25.0f + 5.0f, w->position.z};
}

} // namespace

// The angle is computed from the frame number and not accumulated, so a drum that reappears is at
// the angle it would have had anyway. Both factors are cut to 16 bits, so the product fits in 32
// bits, and the result wraps at 65536: speed 256 at frame 300 gives 76800, which becomes 11264.
std::int16_t KxDrumAngle(std::int32_t rotationX, std::uint32_t frame) {
    const std::int32_t speed = static_cast<std::int16_t>(rotationX);
    const std::int32_t f = static_cast<std::int16_t>(frame);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(speed * f));
}

void KxHammer2(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Both nodes or neither: without two free land slots the drum stays out.
    MovableLandSlot* drum = ClaimNode(skelvane::DrumLand());
    MovableLandSlot* base = drum ? ClaimNode(skelvane::DrumBaseLand()) : nullptr;
    if (!drum || !base) {
        // The destructor is not installed yet, so a drum slot claimed without a base has to be
        // returned by hand.
        if (drum) LandObjectFree(drum);
        task->exec = TaskFree;
        return;
    }
    task->exec = KxHammer2Exec;
    task->display = KxHammer2Display;
    task->destructor = KxHammer2Destructor;
    task->velocityWork = reinterpret_cast<VelocityWork*>(drum);
    task->userData.pointer = base;
    // The turning speed is constant, so the players' records get it once here and KxHammer2Exec
    // does not touch them.
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& r : carry->player) r.rotationDelta[0] = static_cast<Angle>(w->rotation[0]);
    w->timer = 0;
    const float sx = w->scale.x + 1.0f, sy = w->scale.y + 1.0f;
    // Scale y sets both cross axes, which keeps the drum round while scale x sets its length
    // alone.
    drum->node.scale = {sx, sy, sy};
    drum->node.angles[0] = drum->node.angles[2] = 0;
    drum->node.angles[1] = w->rotation[1];
    drum->node.position = DrumAt(w);
    const std::uint32_t size = LandEntrySizeFlags(DrumRadius(w));
    DynamicLandAdd(size | 0x08000001u, &drum->node, task);
    base->node.scale = {sx, sy, 2.0f * sy};
    base->node.angles[0] = base->node.angles[2] = 0;
    base->node.angles[1] = w->rotation[1];
    base->node.position = {w->position.x, w->position.y + 2.5f + sy * 5.0f, w->position.z};
    // The base never moves after this, and it is added without the 0x08000000 bit that the turning
    // drum and the press carry.
    DynamicLandAdd(size | 1u, &base->node, task);
}

void KxHammer2Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The angle is kept in the timer so that KxHammer2Display draws the same turn that the land
    // node gets on the next line.
    w->timer = static_cast<std::uint16_t>(KxDrumAngle(w->rotation[0], GameFrameCount));
    if (KwObject* node = SlotNode(task->velocityWork)) node->angles[0] = static_cast<std::int16_t>(w->timer);
    NearFlag(w, DrumRadius(w));
    SeRequestAtTimed(4, &w->position.x, w, 1, 0, 5);
}

void KxHammer2Display(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = DrumAt(w);
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // The spin comes after the yaw, so the drum turns about its own long axis whichever way it
    // faces.
    kwRotateMatrixX(m, static_cast<Angle>(w->timer));
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.y + 1.0f);
    kwSetTextureList(SkelvaneObjectTexList());
    EpDrawModel(skelvane::DrumModel());
    EpDrawModelColor(skelvane::DrumGlow(), GlowColour());
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void KxHammer2Destructor(Task* task) {
    // The base is taken out of the land list before its slot is freed, or the list would still
    // point at a slot open for reuse. The drum in velocityWork is left to LandObjectRelease, and
    // clearing the pointer prevents a second free.
    if (auto* base = static_cast<MovableLandSlot*>(task->userData.pointer)) {
        DynamicLandRemove(task, &base->node);
        LandObjectFree(base);
        task->userData.pointer = nullptr;
    }
    LandObjectRelease(task);
}
