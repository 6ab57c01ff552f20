// Stage 46's butterflies and light shaft. A swarm keeps its butterflies in a
// doubly linked list; each follows a slow figure over the swarm's point,
// faces its flight and beats its wings in three frames, drawn glowing. The
// light shaft is one model stretched by its placement.
#include "src/stg46_Saltmere2P/Butterfly.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg18_Saltmere/SaltmereButterfly.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/task/Task.h"

#include <cstring>

namespace {

constexpr const char* ButterflySource = "o_sm2_butterfly";

// Stays below 1 as long as GameRand stays below 32768, and the index and range sums in
// ButterflyCreate depend on that.
float ButterflyRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Program data: three colours of wings in three beats, and the light shaft.
struct ButterflyModelSet {
    CnkColourModel wings[ButterflyVariants][ButterflyWingFrames];
    CnkColourModel shaft;
    KwTexName names[ButterflyVariants][1] = {{{"dz_sm_butterfly_blue32", 0, nullptr}},
                                             {{"dz_sm_butterfly_white32", 0, nullptr}},
                                             {{"dz_sm_butterfly_yellow32", 0, nullptr}}};
    // The lists point at the name arrays inside this same object, so the set must not be copied or
    // moved; Models keeps the one static instance.
    KwTexList lists[ButterflyVariants] = {{names[0], 1}, {names[1], 1}, {names[2], 1}};
    KwTexName shaftNames[2] = {{"sm2_light0", 0, nullptr}, {"sm2_light1", 0, nullptr}};
    KwTexList shaftList = {shaftNames, 2};
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        // In the order of the texture names above: one variant number picks colour, models and
        // texture list alike.
        const std::uint32_t colours[ButterflyVariants] = {0xFF4080FFu, 0xFFF0F0F0u, 0xFFF0D040u};
        // The wings rise 0, 0.5 and 1 of their length at each beat.
        for (int v = 0; v < ButterflyVariants; ++v)
            for (int f = 0; f < ButterflyWingFrames; ++f) {
                const float lift = 0.5f * static_cast<float>(f);
                // Points 2 and 3 form the body line and belong to both quads. Only the outer
                // points take the lift, so the wings hinge there and move together.
                wings[v][f].Build({{-1.0f, lift, -0.6f}, {-1.0f, lift, 0.6f}, {0, 0, -0.6f}, {0, 0, 0.6f},
                                   {1.0f, lift, -0.6f}, {1.0f, lift, 0.6f}},
                                  colours[v], {{0, 1, 2, 3}, {2, 3, 4, 5}}, 1.5f);
            }
        // Four walls without top or bottom, narrowing from 12 wide at y 0 to 8 wide at y -60: the
        // shaft hangs down from its placement.
        shaft.Build({{-6, 0, -6}, {6, 0, -6}, {-4, -60, -4}, {4, -60, -4}, {-6, 0, 6}, {6, 0, 6}, {-4, -60, 4},
                     {4, -60, 4}},
                    0x60FFF0C0u, {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 2, 6}, {1, 5, 3, 7}}, 62.0f);
    }
};
ButterflyModelSet& Models() {
    static ButterflyModelSet set;
    set.Build();
    return set;
}

// The product wraps as a 16-bit angle (unsigned, so a long run cannot overflow).
Angle WaveAngle(std::int32_t step, std::int32_t t) {
    // A negative step runs the wave backwards: step -33 at time 2000 is -66000, which wraps to
    // 65072.
    return static_cast<Angle>((static_cast<std::uint32_t>(step) * static_cast<std::uint32_t>(t)) & 0xFFFFu);
}

} // namespace

// The swarm's user pointer is the list head; null means an empty swarm.
ButterflyRecord* ButterflyListHead(Task* swarm) {
    return swarm ? static_cast<ButterflyRecord*>(swarm->userData.pointer) : nullptr;
}

// Zero and negative placements give no butterflies at all, and anything from ButterflyCountMost up
// gives exactly that many.
std::int32_t ButterflyCountOf(std::int32_t rotationZ) {
    if (rotationZ <= 0) return 0;
    return rotationZ < ButterflyCountMost ? rotationZ : ButterflyCountMost;
}

// Puts a new record at the front of the swarm's list and gives it its own flight. On a failed
// allocation it returns null with the list untouched.
ButterflyRecord* ButterflyCreate(Task* swarm) {
    auto* b = static_cast<ButterflyRecord*>(MemCalloc(1, sizeof(ButterflyRecord), ButterflySource, 368));
    if (!b) return nullptr;
    // The old head is read before the swarm's pointer is overwritten below; otherwise the rest of
    // the list would be lost.
    ButterflyRecord* head = ButterflyListHead(swarm);
    b->previous = nullptr;
    b->next = head;
    if (head) head->previous = b;
    b->owner = swarm;
    swarm->userData.pointer = b;
    // Truncation gives 0, 1 or 2: a random 0.5 becomes 1.5 and so variant 1.
    b->variant = static_cast<std::int32_t>(3.0f * ButterflyRandom());
    // An offset of up to a full circle added to the clock, which keeps the butterflies from flying
    // and beating in unison.
    b->phase = static_cast<std::int32_t>(65536.0f * ButterflyRandom());
    b->size = 0.5f * ButterflyRandom() + 2.0f;
    // 32 to 47 angle units a frame; at 32 the radius swells and shrinks once in 2048 frames.
    b->radiusStep = static_cast<std::int32_t>(16.0f * ButterflyRandom() + 32.0f);
    b->tiltStepX = static_cast<std::int32_t>(48.0f * ButterflyRandom() + 48.0f);
    // The low bit of the random step doubles as its direction: 60 stays 60, 61 becomes -61.
    if (b->tiltStepX & 1) b->tiltStepX = -b->tiltStepX;
    b->tiltStepY = static_cast<std::int32_t>(48.0f * ButterflyRandom() + 48.0f);
    if (b->tiltStepY & 1) b->tiltStepY = -b->tiltStepY;
    // The record starts zeroed, at the swarm's point with no heading, so the
    // first flight step turns it from there.
    if (swarm->work) b->position = {swarm->work->position.x, swarm->work->position.y, swarm->work->position.z};
    return b;
}

// Places the butterfly on a sphere round the swarm's point, worked out afresh from the clock and
// its own steps, so no error builds up. Only the heading depends on the previous position.
void ButterflyMove(ButterflyRecord* b) {
    if (!b || !b->owner || !b->owner->work) return;
    const TaskWork* t = b->owner->work;
    const KwVector old = b->position;
    const std::int32_t time = b->phase + static_cast<std::int32_t>(ClockFrameCount);
    // The placement's rotation x is the widest tilt, not a rotation. At 0 the butterfly just bobs
    // straight over the point; at 8192 it leans up to 45 degrees each way.
    const float amplitude = static_cast<float>(t->rotation[0]);
    const auto tiltX = static_cast<Angle>(kwGetSine(WaveAngle(b->tiltStepX, time)) * amplitude);
    const auto tiltY = static_cast<Angle>(kwGetSine(WaveAngle(b->tiltStepY, time)) * amplitude);
    // Swings between about a third of scale x and the whole of it: with scale x 30 the radius runs
    // from about 10 to 30.
    const float radius = t->scale.x * 0.667f + kwGetSine(WaveAngle(b->radiusStep, time)) * t->scale.x * 0.333f;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, t->position.x, t->position.y, t->position.z);
    // The X tilt reaches the upright vector first and leans it over; the Y turn then swings it
    // round. A Y turn alone would leave a vertical vector where it is.
    kwRotateMatrixY(&m, static_cast<Angle>(tiltY & 0xFFFF));
    kwRotateMatrixX(&m, static_cast<Angle>(tiltX & 0xFFFF));
    const KwVector up = {0.0f, radius, 0.0f};
    kwTransformPoint(&m, &b->position, &up, 0);
    // The heading is the direction of this frame's step, which is why the old position was kept
    // before the transform overwrote it.
    VectorToAnglesYX(b->position.x - old.x, b->position.y - old.y, b->position.z - old.z, &b->headingY, &b->headingX);
}

// Runs as the task's exec until the range check lets it through, then hands over to ButterflyExec,
// so the swarm is filled once. The destructor is set before the first record exists, so a partly
// filled list is freed as well.
void BUTTERFLY(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->displaySorted = ButterflySwarmDisplay;
    task->exec = ButterflyExec;
    task->destructor = ButterflySwarmDestruct;
    // The count is the placement's rotation z: capped, so a stray placement
    // cannot ask for an unbounded list.
    const std::int32_t count = ButterflyCountOf(task->work->rotation[2]);
    for (std::int32_t i = 0; i < count; ++i)
        if (!ButterflyCreate(task)) break;
}

void ButterflySwarmDisplay(Task* task) {
    ButterflyRecord* head = ButterflyListHead(task);
    // Leaving here, before the glow state is entered, keeps enter and leave paired.
    if (!head) return;
    ButterflyModelSet& m = Models();
    const KwGlowSaved saved = kwGlowStateEnter(0x8b00u);
    for (ButterflyRecord* b = head; b; b = b->next) {
        // The number indexes both lists and wings, so a value out of range falls back to 0.
        const int variant = b->variant >= 0 && b->variant < ButterflyVariants ? b->variant : 0;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), b->position.x, b->position.y, b->position.z);
        if (b->headingY) kwRotateMatrixY(kwGetCurrentMatrix(), b->headingY);
        if (b->headingX) kwRotateMatrixX(kwGetCurrentMatrix(), b->headingX);
        kwSetTextureList(&m.lists[variant]);
        // The clock with the butterfly's own phase picks the wing frame, and the size scales the
        // model evenly.
        DrawChunkModelScaledTinted(&m.wings[variant][ButterflyWingFrame(ClockFrameCount, b->phase)].model, b->size);
        kwPopMatrixStack();
    }
    kwGlowStateLeave(saved);
}

void ButterflySwarmDestruct(Task* task) {
    while (ButterflyRecord* b = ButterflyListHead(task)) {
        // The head moves on before the record is freed, so the swarm never points at freed memory;
        // after the last one it is null.
        task->userData.pointer = b->next;
        if (b->next) b->next->previous = nullptr;
        MemFree(b, ButterflySource, 420);
    }
}

// Uses the plain display pass, unlike the swarm's sorted one, and leaves only the range check to
// run each frame.
void LIGHTING(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = LightingDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
}

void LightingDisplay(Task* task) {
    const TaskWork* w = task->work;
    ButterflyModelSet& m = Models();
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Calls nearer the draw act on the model first, so the shaft turns about Y, then X, then Z,
    // and is moved last. Reordering them changes its lean.
    if (w->rotation[2]) kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(&m.shaftList);
    // The placement's scale x is added to 1 and stretches width and length while depth stays: 0
    // keeps the built size, 1 makes the shaft 120 long and 24 wide.
    const KwVector scale = {1.0f + w->scale.x, 1.0f + w->scale.x, 1.0f};
    DrawChunkModelScaledXYZ(&m.shaft.model, &scale);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

// Gives null for a variant or frame out of range; a valid call builds the models if nothing has
// yet.
KwModel* ButterflyWingModel(int variant, int frame) {
    if (variant < 0 || variant >= ButterflyVariants || frame < 0 || frame >= ButterflyWingFrames) return nullptr;
    return &Models().wings[variant][frame].model;
}

KwModel* LightingModel() { return &Models().shaft.model; }
