// The stone debris that breaks off the Titanox's moving body: a body part
// that moved more than 2 units this frame may shed a burst of pieces that
// tumble, trail dust and fade; the boss keeps at most 32 live pieces. And the
// glowing rings that drop from its head as it turns.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"

#include <cmath>

namespace {

// Runs three kinds of task that hang on the boss: bursts of stone, falling rings, and the head's
// steps with their targets and mechanism. A burst keeps its live-piece count in its task's work id
// and frees itself when that reaches zero, while the boss's debrisCount sums the pieces of its
// bursts. A ring grows, falls and is freed after a fixed number of frames. For the head,
// TitanoxHeadPiecesCreate fills the two global task tables, TitanoxHeadPiecesUpdate then computes
// the matrices in HeadNow, and each target's exec places itself from them. The destructors clear
// the table entries they own, so readers test for null.
constexpr const char* HeadSource = "titanox_head";

// One slot of a burst's fixed array. The array is allocated zeroed, so an unused slot has alive 0
// and is skipped, and a newly filled piece starts with age 0 and no rotation without setting them.
struct TitanoxDebrisPiece {
    KwModel* model;
    KwTexList* texList;
    std::int32_t alive;
    KwVector position;
    std::int32_t rotation[3];
    KwVector scale;
    KwVector velocity;
    std::int32_t spin[3];
    std::int32_t age, life, fadeStart, trail;
};

// Gives 0 up to just under 1 for GameRand values 0 to 32767. Expressions such as 0.9 + 0.2 *
// HeadFraction() therefore mean a spread of ten percent either way.
float HeadFraction() { return static_cast<float>(GameRand()) / 32768.0f; }

TitanoxDebrisPiece* DebrisOf(Task* t) { return t ? static_cast<TitanoxDebrisPiece*>(t->userData.pointer) : nullptr; }

// The translation sits in the fourth column of the row-major matrix, at elements 3, 7 and 11.
KwVector PartPosition(const KwMatrix& m) { return {m.m[3], m.m[7], m.m[11]}; }

KwVector Rotate(const KwMatrix& m, const KwVector& v) {
    KwVector out;
    kwTransformVector(&v, &out, &m);
    return out;
}

} // namespace

// Steps each live piece once a frame and ends the task when none is left. A burst with no filled
// slot is freed on its first run, so pieces must be set before then.
void TitanoxBurstExec(Task* t) {
    TitanoxDebrisPiece* pieces = DebrisOf(t);
    TitanoxWork* w = TitanoxCurrentWork;
    if (!pieces || !t->work) {
        TaskMarkFree(t);
        return;
    }
    for (int k = 0; k < TitanoxDebrisSlots; ++k) {
        TitanoxDebrisPiece& p = pieces[k];
        if (!p.alive) continue;
        p.position.x += p.velocity.x;
        p.position.y += p.velocity.y;
        p.position.z += p.velocity.z;
        for (int a = 0; a < 3; ++a) p.rotation[a] += p.spin[a];
        p.velocity.x *= 0.9775f;
        p.velocity.z *= 0.9775f;
        // Gravity is added before the drag, so the fall speed levels off: 0.08 * 0.9775 / 0.0225
        // is about 3.5 units a frame.
        p.velocity.y = (p.velocity.y - 0.08f) * 0.9775f;
        // The cast truncates toward zero, so a spin of 1 becomes 0 and the tumbling really stops
        // instead of creeping on for ever.
        for (int& s : p.spin) s = static_cast<std::int32_t>(static_cast<float>(s) * 0.95f);
        // One frame in ten on average, so a piece that lives 150 frames leaves about 15 puffs.
        if (p.trail && HeadFraction() < 0.1f)
            SpawnRandomDirParticleAlt(&p.position, &p.velocity, 0.0f, 9.0f + 0.2f * HeadFraction());
        // A piece ends by age or by dropping below height 0, whichever comes first. Both counts
        // must fall together here, because the destructor later subtracts only what is left in the
        // work id.
        if (++p.age >= p.life || p.position.y < 0.0f) {
            p.alive = 0;
            --t->work->id;
            if (w) --w->debrisCount;
        }
    }
    // The id is read as a signed byte, so a count that had gone below zero would also end the
    // burst.
    if (static_cast<std::int8_t>(t->work->id) <= 0) TaskMarkFree(t);
}

void TitanoxBurstDisplay(Task* t) {
    TitanoxDebrisPiece* pieces = DebrisOf(t);
    if (!pieces) return;
    // One texture list is bound for the whole burst, taken from slot 0 even when that piece is
    // already dead. Pieces of one burst must therefore share a list, and slot 0 must be filled.
    if (pieces[0].texList) kwSetTextureList(pieces[0].texList);
    for (int k = 0; k < TitanoxDebrisSlots; ++k) {
        const TitanoxDebrisPiece& p = pieces[k];
        // The test on life also guards the division below.
        if (!p.alive || !p.model || p.life <= 0) continue;
        const float age = static_cast<float>(p.age) / static_cast<float>(p.life);
        // A piece shrinks evenly to half its size over its life: at age 75 of 150 the factor is
        // 0.75.
        const KwVector scale = {p.scale.x * (1.0f - 0.5f * age), p.scale.y * (1.0f - 0.5f * age),
                                p.scale.z * (1.0f - 0.5f * age)};
        kwPushMatrixStack();
        kwTranslateCurrentMatrixByVector(&p.position);
        kwRotateMatrixZOrCurrent(static_cast<Angle>(p.rotation[2]), nullptr);
        kwRotateMatrixYOrCurrent(static_cast<Angle>(p.rotation[1]), nullptr);
        kwRotateMatrixXOrCurrent(static_cast<Angle>(p.rotation[0]), nullptr);
        TitanoxDrawModelScaled(p.model, &scale);
        kwPopMatrixStack();
    }
}

// The pointer doubles as the mark that cleanup is still due, so a second call returns early and
// cannot lower the boss's count twice. After a normal end the id is 0 and nothing is subtracted.
void TitanoxBurstDestroy(Task* t) {
    if (!t || !t->userData.pointer) return;
    // Pieces still alive when the burst is freed early leave the boss's count.
    if (TitanoxCurrentWork && t->work && static_cast<std::int8_t>(t->work->id) > 0)
        TitanoxCurrentWork->debrisCount -= static_cast<std::int8_t>(t->work->id);
    MemFree(t->userData.pointer, HeadSource, 2);
    t->userData.pointer = nullptr;
}

// Gives a new task its zeroed slots, display and destructor. On failure it marks the task free
// itself, so the caller only has to drop its pointer. The task must have been created with work,
// since the id is written without a test.
bool TitanoxBurstPiecesAlloc(Task* t) {
    auto* pieces = static_cast<TitanoxDebrisPiece*>(MemCalloc(TitanoxDebrisSlots, sizeof(TitanoxDebrisPiece), HeadSource, 1));
    if (!pieces) {
        TaskMarkFree(t);
        return false;
    }
    t->userData.pointer = pieces;
    t->display = TitanoxBurstDisplay;
    t->destructor = TitanoxBurstDestroy;
    t->work->id = 0;
    return true;
}

// Fills one slot for a burst whose pieces are chosen by the caller. It raises the task's live
// count but not the boss's debrisCount, which the exec lowers for each finished piece, so that sum
// is the caller's to keep. The slot should be free: filling a live one would count it twice. An
// index out of range is ignored.
void TitanoxBurstPieceSet(Task* t, int i, KwModel* model, KwTexList* list, const KwVector& position,
                          const KwVector& velocity, float size, std::int32_t life) {
    TitanoxDebrisPiece* pieces = DebrisOf(t);
    if (!pieces || i < 0 || i >= TitanoxDebrisSlots) return;
    TitanoxDebrisPiece& p = pieces[i];
    const float r = HeadFraction();
    p.position = position;
    p.velocity = velocity;
    for (int& s : p.spin) {
        // The three axes share one random size, 921 to 1126 angle units a frame, and differ only
        // in sign.
        s = static_cast<std::int32_t>((0.9f + 0.2f * r) * 1024.0f);
        if (HeadFraction() < 0.5f) s = -s;
    }
    p.scale = {size, size, size};
    p.life = life;
    p.alive = 1;
    p.trail = 1;
    p.model = model;
    p.texList = list;
    ++t->work->id;
}

Task* TitanoxBodyDebris(int k, Task* boss) {
    return TitanoxBodyDebrisWith(k, boss, "model_stand0_particle_particle_boss_titanox", "texlist_stand0_particle_boss_titanox");
}

// Tries to shed one piece from body part k and returns null on the many frames when it does not.
// The movement is the difference between the part's matrices of this frame and the last, so both
// must be up to date when this runs.
Task* TitanoxBodyDebrisWith(int k, Task* boss, const char* modelName, const char* texListName) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    if (!w || k < 0 || k >= TitanoxBodyParts) return nullptr;
    const int n = 1;
    const KwVector now = PartPosition(TitanoxPartMatrix[k]), last = PartPosition(TitanoxPartMatrixLast[k]);
    const KwVector d = {now.x - last.x, now.y - last.y, now.z - last.z};
    // The distance is compared squared, 4 for 2 units, which saves a root. The random test, about
    // one in 30, stands last, so a random number is drawn only for a part that moved far enough.
    if (w->debrisCount > 32 || d.x * d.x + d.y * d.y + d.z * d.z <= 4.0f || !(HeadFraction() < 0.0333f)) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, TitanoxBurstExec, boss);
    if (!t || !TitanoxBurstPiecesAlloc(t)) return nullptr;
    TitanoxDebrisPiece* pieces = DebrisOf(t);
    KwModel* model = DataDllLookupModel(modelName);
    KwTexList* list = DataDllLookupTexList(texListName);
    const std::int32_t viewYaw = TitanoxViewYaw();
    for (int i = 0; i < n; ++i) {
        TitanoxDebrisPiece& p = pieces[i];
        const float r = HeadFraction();
        // The sine of a random angle within a quarter turn either way gives -1 to 1, which scales
        // to a yaw within a quarter turn of the view. Flipping bit 15 then adds half a turn.
        const std::int32_t yaw =
            (viewYaw + static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(GameRand() - 16384)) * 16384.0f)) ^ 0x8000;
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, static_cast<Angle>(yaw));
        kwRotateMatrixX(&m, static_cast<Angle>(-0x4000));
        const KwVector offset = Rotate(m, {0.0f, 0.0f, -10.0f * (0.9f + 0.2f * r)});
        const KwVector push = Rotate(m, {0.0f, 0.0f, -0.1f * (0.8f + 0.4f * r)});
        p.position = {now.x + offset.x, now.y + offset.y, now.z + offset.z};
        // The piece inherits a fifth of the part's movement: a part that moved 3 units gives it
        // 0.6 a frame, on top of a push of 0.08 to 0.12.
        p.velocity = {push.x + 0.2f * d.x, push.y + 0.2f * d.y, push.z + 0.2f * d.z};
        for (int& s : p.spin) {
            s = static_cast<std::int32_t>((0.9f + 0.2f * r) * 1024.0f);
            if (HeadFraction() < 0.5f) s = -s;
        }
        // Gives 1.5 to 2.5. The same r also set the offset, push and spin, so a larger piece
        // starts farther out, faster and spinning more.
        const float size = (0.75f + 0.5f * r) * 2.0f;
        p.scale = {size, size, size};
        p.life = 150;
        p.alive = 1;
        p.trail = 1;
        p.model = model;
        p.texList = list;
        // The opening puff appears about two and a half times as far from the part as the piece
        // itself, with each axis varied on its own.
        const KwVector at = {now.x + 2.5f * offset.x * (0.9f + 0.2f * HeadFraction()),
                             now.y + 2.5f * offset.y * (0.9f + 0.2f * HeadFraction()),
                             now.z + 2.5f * offset.z * (0.9f + 0.2f * HeadFraction())};
        const KwVector v = {p.velocity.x * (0.9f + 0.2f * HeadFraction()), p.velocity.y * (0.9f + 0.2f * HeadFraction()),
                            p.velocity.z * (0.9f + 0.2f * HeadFraction())};
        SpawnRandomDirParticleAlt(&at, &v, (0.9f + 0.2f * r) * 20.0f, (0.8f + 0.4f * r) * 15.0f);
    }
    // Both counts are raised only once the piece is complete. They must match, or the boss's sum
    // would drift when the burst ends.
    t->work->id = static_cast<std::uint8_t>(n);
    w->debrisCount += n;
    return t;
}

// ---- Head rings ----------------------------------------------------------------------------

namespace {

// The sizes 12.5 and 6 belong to a ring at scale 1. The exec multiplies the same two numbers by
// the current scale, so they must be changed in both places.
const CollisionShape HeadRingShape = {0x00, ColliFormCylinder, 0x70, 0x22, 0x400, {0, 0, 0}, 12.5f, 6.0f, 0, 0, 0, 0, 0};

// Growth per frame at the start, fall per frame, the number of growing frames, the last frame
// shown and the sound volume. Row 0 is the ring with collision; row 1 is the faint one without.
struct HeadRingKind {
    float growAcross, growHeight, fall;
    std::int32_t growFrames, lastFrame, volume;
};
constexpr HeadRingKind HeadRingKinds[2] = {{0.55f, 0.2f, 3.5f, 45, 60, 125}, {0.5f, 0.15f, 5.0f, 40, 50, 0}};

// Draws new factors for both drawn copies of the ring: 0.95 to 1.05 for the first three, and a
// tenth less, 0.855 to 0.945, for the second copy. Called every frame, it makes the ring flicker
// in size.
void HeadRingJitter(TitanoxHeadBurstWork* r) {
    for (int i = 0; i < 6; ++i) {
        r->jitter[i] = 0.95f + HeadFraction() * 0.1f;
        if (i >= 3) r->jitter[i] *= 0.9f;
    }
}

} // namespace

// Full until frame 40, then falling evenly to 0 at frame 60; frame 50 gives 0.5. There is no
// clamp, so frames must not pass 60, which the lastFrame values ensure.
float TitanoxHeadBurstAlpha(std::int32_t frames) {
    return frames < 40 ? 1.0f : static_cast<float>(60 - frames) / 20.0f;
}

// Starts a ring at a point 100 units along the local y axis of body part 1. The position is copied
// once, so the ring does not follow the part afterwards. An unknown kind returns null.
Task* TitanoxHeadBurstCreate(Task* parent, std::int32_t kind) {
    if (!parent || kind < 0 || kind > 1) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, TitanoxHeadBurstExec, parent);
    if (!t) return nullptr;
    auto* r = static_cast<TitanoxHeadBurstWork*>(MemCalloc(1, sizeof(TitanoxHeadBurstWork), HeadSource, 3));
    if (!r) {
        TaskMarkFree(t);
        return nullptr;
    }
    t->userData.pointer = r;
    t->displayLate = TitanoxHeadBurstDisplay;
    t->destructor = TitanoxHeadBurstDestroy;
    const HeadRingKind& k = HeadRingKinds[kind];
    *r = {kind, k.growAcross, k.growHeight, 1.0f, 1.0f, {}, 0};
    HeadRingJitter(r);
    KwMatrix m = TitanoxPartMatrix[1];
    kwTranslateMatrix(&m, 0.0f, 100.0f, 0.0f);
    const KwVector at = PartPosition(m);
    t->work->position = {at.x, at.y, at.z};
    if (kind == 0) ColliInit(t, &HeadRingShape, 1, 4);
    TitanoxSound(t, 8, k.volume);
    return t;
}

// Moves, grows and ages the ring, then registers its collision, so the shape registered has this
// frame's size and place. On the frame the ring ends it returns before registering.
void TitanoxHeadBurstExec(Task* t) {
    TitanoxHeadBurstWork* r = TitanoxHeadBurstOf(t);
    if (!r || !t->work) {
        TaskMarkFree(t);
        return;
    }
    const HeadRingKind& k = HeadRingKinds[r->kind & 1];
    t->work->position.y -= k.fall;
    if (r->frames < k.growFrames) {
        // Each step is 0.95 of the one before, so growth slows down. For kind 0, 45 steps from
        // 0.55 bring the width to about 10.9 times the start, a collision radius near 136.
        r->scaleAcross += r->growAcross;
        r->scaleHeight += r->growHeight;
        r->growAcross *= 0.95f;
        r->growHeight *= 0.95f;
        if (r->kind == 0 && t->work->collision) {
            t->work->collision->shapes[0].a = r->scaleAcross * 12.5f;
            t->work->collision->shapes[0].b = r->scaleHeight * 6.0f;
            // The shape's sizes have just changed, so the radius derived from them has to be
            // worked out again.
            ColliCalcRadius(t);
        }
    }
    HeadRingJitter(r);
    // Kind 0 is last shown at frame 60, where its alpha has reached 0. Kind 1 stops at 50, while
    // its alpha is still half of its own maximum.
    if (++r->frames > k.lastFrame) {
        TaskMarkFree(t);
        return;
    }
    if (r->kind == 0) ColliRegister(t);
}

// Draws the ring model twice, the second copy a quarter turn on and slightly smaller, with
// separate jitter for each.
void TitanoxHeadBurstDisplay(Task* t) {
    TitanoxHeadBurstWork* r = TitanoxHeadBurstOf(t);
    if (!r || !t->work) return;
    const KwObject* ring = DataDllLookupObject("object_stand0_effectring1_effectring1");
    KwModel* model = ring ? static_cast<KwModel*>(ring->model) : nullptr;
    if (!model) return;
    const float alpha = TitanoxHeadBurstAlpha(r->frames) * (r->kind == 1 ? 0.2f : 1.0f);
    kwPushMatrixStack();
    const KwVector at = {t->work->position.x, t->work->position.y, t->work->position.z};
    kwTranslateCurrentMatrixByVector(&at);
    // A full turn is 65536 units, so the ring turns once in 64 frames. The angle comes from the
    // global frame count, so rings alive together turn in step.
    kwRotateMatrixYOrCurrent(static_cast<Angle>(GameFrameCount * 1024u), nullptr);
    // Drawn bright and added over what lies behind it.
    const KwGlowSaved saved = kwGlowStateEnter(0xb00u);
    SetConstantMaterialColor(alpha, 1.0f, 1.0f, 1.0f);
    if (KwTexList* list = DataDllLookupTexList("texlist_stand0_effectring1")) kwSetTextureList(list);
    const KwVector first = {r->scaleAcross * r->jitter[0], r->scaleHeight * r->jitter[1], r->scaleAcross * r->jitter[2]};
    // The inner push keeps any matrix change made by the first draw out of the second, which needs
    // only the shared position and turn.
    kwPushMatrixStack();
    TitanoxDrawModelScaled(model, &first);
    kwPopMatrixStack();
    kwRotateMatrixYOrCurrent(0x4000, nullptr);
    const KwVector second = {r->scaleAcross * r->jitter[3], r->scaleHeight * r->jitter[4], r->scaleAcross * r->jitter[5]};
    TitanoxDrawModelScaled(model, &second);
    // The constant colour and the glow state are put back so that they do not carry over into
    // later drawing.
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwGlowStateLeave(saved);
    kwPopMatrixStack();
}

void TitanoxHeadBurstDestroy(Task* t) {
    if (!t) return;
    SeStopByOwner(t);
    if (t->userData.pointer) MemFree(t->userData.pointer, HeadSource, 4);
    t->userData.pointer = nullptr;
}

// ---- Head steps, targets and mechanism -------------------------------------------------------

Task* TitanoxHeadPieces[4] = {};
// Entry i belongs to step i of TitanoxHeadPieces, whose fourth entry is the mechanism. An entry is
// null when its target could not be made or is gone.
Task* TitanoxHeadTargets[3] = {};

namespace {

// HeadNow is written by TitanoxHeadPiecesUpdate and read by the target exec, so a target stands
// where the last update put its step.
KwMatrix HeadNow[4], HeadLast[4];
constexpr float HeadCarry = 210.0f;
constexpr const char* HeadLandName = "object_kihon2_cl_titanox_cl_head1_boss_titanox";
constexpr std::int32_t HeadHomingAction = 13;

const CollisionShape HeadTargetShape = {0x00, ColliFormSphere, 0x00, 0x20, 0x24, {0, 0, 0}, 7.5f, 0, 0, 0, 0, 0, 0};

TitanoxStairWork* HeadStepOf(Task* t) { return t ? static_cast<TitanoxStairWork*>(t->userData.pointer) : nullptr; }

// Finds which of the three steps a task is, or -1. Empty entries are skipped, so a null argument
// never matches one.
int StepIndexOf(const Task* step) {
    for (int i = 0; i < 3; ++i)
        if (TitanoxHeadPieces[i] && TitanoxHeadPieces[i] == step) return i;
    return -1;
}

} // namespace

// Player 1 homing with its controls free, and this step's target the nearest
// thing it may lock on to.
bool TitanoxHeadHomingOnTarget(int i) {
    if (i < 0 || i >= 3) return false;
    const TaskWork* p = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    const Task* target = TitanoxHeadTargets[i];
    if (!p || !cw || p->mode != HeadHomingAction || cw->controlLockTimer != 0 || !target || !target->work) return false;
    const ColliTarget* nearest = nullptr;
    // The list ends at the first entry without work. On equal distances the earlier entry stays
    // nearest, and an empty list gives false.
    for (const ColliTarget* t = ColliTargetGeneral[0]; t->work; ++t)
        if (!nearest || t->distSq < nearest->distSq) nearest = t;
    return nearest && nearest->work == target->work;
}

namespace {

// The table entry is cleared only if it still names this task, so destroying an old mechanism
// cannot remove a newer one.
void MechanismDestroy(Task* t) {
    auto* slot = static_cast<MovableLandSlot*>(t->userData.pointer);
    LandObjectTaskRelease(t, slot);
    t->userData.pointer = nullptr;
    if (TitanoxHeadPieces[3] == t) TitanoxHeadPieces[3] = nullptr;
}

MovableLandSlot* ClaimHeadLand(Task* owner) {
    const KwObject* land = DataDllLookupBasicObject(HeadLandName);
    if (!land) {
        RuntimeDiagnostic("Titanox: the data library holds no \"%s\"; the head has no land.\n", HeadLandName);
        return nullptr;
    }
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return nullptr;
    // The library's object is copied, so the changes to flags and placement below touch only this
    // slot. They come before DynamicLandAdd, which is given the node's address.
    slot->node = *land;
    slot->node.flags &= ~3u;
    slot->node.scale = {1.0f, 1.0f, 1.0f};
    slot->node.position = {0.0f, 0.0f, 0.0f};
    for (auto& a : slot->node.angles) a = 0;
    DynamicLandAdd(0x18000001u | TitanoxSizeFlags(HeadCarry), &slot->node, owner);
    return slot;
}

} // namespace

// Builds the head's parts in dependent order: the steps first, as stairs 3 to 5, then the
// mechanism with its land, then a target as child of each step. The target's exec relies on that
// parent to find its step.
void TitanoxHeadPiecesCreate(Task* boss) {
    if (!boss) return;
    for (int i = 0; i < 3; ++i) TitanoxHeadPieces[i] = TitanoxStairCreate(boss, 3 + i);
    if (Task* m = TaskCreateChild(TaskWithWork | TaskWithExtraWork, TitanoxHeadMechanismExec, boss)) {
        m->display = TitanoxHeadMechanismDisplay;
        m->destructor = MechanismDestroy;
        m->userData.pointer = ClaimHeadLand(m);
        TitanoxHeadPieces[3] = m;
    }
    for (int i = 0; i < 3; ++i) {
        Task* step = TitanoxHeadPieces[i];
        TitanoxStairWork* s = HeadStepOf(step);
        TitanoxHeadTargets[i] = nullptr;
        // A step that was not created gets no target, and its entry stays null.
        if (!s) continue;
        // The target sits 5 in front of the step's display object; a step
        // shown by a bare model takes that model's middle.
        KwVector at = {0.0f, 0.0f, 0.0f};
        if (const KwGcModel* model = DataDllLookupGcModel(TitanoxStairDisplayName(3 + i))) at = model->centre;
        else if (const KwObject* shown = DataDllLookupObject(TitanoxStairDisplayName(3 + i))) at = shown->position;
        s->targetPoint = {at.x, at.y, at.z - 5.0f};
        Task* t = TaskCreateChild(TaskWithWork, TitanoxHeadTargetExec, step);
        if (!t) continue;
        t->destructor = TitanoxHeadTargetDestroy;
        if (!EnemyWorkInitGroup(t)) continue;
        ColliInit(t, &HeadTargetShape, 1, 2);
        if (t->work->collision) t->work->collision->flags |= ColliRecTarget;
        TitanoxHeadTargets[i] = t;
    }
}

// Works from the matrix on top of the stack when it is called, so the caller must have set that
// first. Steps add their own side and depth offset; the mechanism uses the matrix as it is.
void TitanoxHeadPiecesUpdate() {
    for (int i = 0; i < 4; ++i) {
        Task* t = TitanoxHeadPieces[i];
        if (!t) continue;
        kwPushMatrixStack();
        float radius = HeadCarry;
        MovableLandSlot* slot = nullptr;
        // A step without stair work also takes the else branch. Its user pointer is null in that
        // case, so the slot is null too.
        if (TitanoxStairWork* s = i < 3 ? HeadStepOf(t) : nullptr) {
            const KwVector offset = {s->side, 0.0f, s->depth};
            kwTranslateCurrentMatrixByVector(&offset);
            slot = s->slot;
            // A step whose target the homing player is flying at carries nobody.
            if (TitanoxHeadHomingOnTarget(i)) radius = -1000.0f;
        } else {
            slot = static_cast<MovableLandSlot*>(t->userData.pointer);
        }
        TitanoxLandPartUpdate(t, slot, &HeadNow[i], &HeadLast[i], radius);
        kwPopMatrixStack();
    }
}

// Switches a target between lit and dark. While lit it checks for damage, follows its step and
// registers its collision. A hit makes it dark, and from the next frame it neither moves nor
// registers until the timer runs out.
void TitanoxHeadTargetExec(Task* t) {
    TaskWork* w = t->work;
    const int i = StepIndexOf(t->parent);
    TitanoxStairWork* s = i >= 0 ? HeadStepOf(TitanoxHeadPieces[i]) : nullptr;
    EnemyWork* e = EnemyWorkOf(t);
    if (!w || !s || !e) return;
    if (!s->glowOff) {
        if (EnemyCheckDamage(w, e)) {
            w->flags &= static_cast<std::uint16_t>(~4u);
            if (w->collision) w->collision->flags &= static_cast<std::uint16_t>(~(0x01u | ColliRecTarget));
            s->glowOff = 1;
            s->glowOffTimer = 0;
            TitanoxSound(t->parent, 0x8015, 75);
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            ExplosionCreate(&at, 4);
        }
        KwMatrix m = HeadNow[i];
        // The target point is in the step's own space, so moving the copied matrix by it carries
        // the target along with the head's turning. The angles are then taken from the same
        // matrix.
        kwTranslateMatrix(&m, s->targetPoint.x, s->targetPoint.y, s->targetPoint.z);
        w->position = {m.m[3], m.m[7], m.m[11]};
        Angle ax = 0, ay = 0, az = 0;
        MatrixToAnglesZXY(&m, &ax, &ay, &az);
        w->rotation[0] = ax;
        w->rotation[1] = ay;
        w->rotation[2] = az;
        ColliRegister(t);
        return;
    }
    w->flags &= static_cast<std::uint16_t>(~4u);
    // The timer starts at 0 and is raised before the test, so the target lights again on dark
    // frame number TitanoxTargetDarkFrames and is placed anew one run later.
    if (++s->glowOffTimer >= TitanoxTargetDarkFrames) {
        s->glowOff = 0;
        if (w->collision) w->collision->flags |= ColliRecTarget;
    }
}

// The entry is cleared before the enemy cleanup, so the homing test cannot read a freed task.
void TitanoxHeadTargetDestroy(Task* t) {
    for (Task*& target : TitanoxHeadTargets)
        if (target == t) target = nullptr;
    EnemyDestructor(t);
}

void TitanoxHeadMechanismExec(Task*) {
    const TitanoxWork* w = TitanoxCurrentWork;
    // Puffs dust only in state 10, and then on every tenth frame.
    if (!w || w->state != 10 || GameFrameCount % 10 != 0) return;
    KwMatrix m = TitanoxPartMatrix[1];
    kwTranslateMatrix(&m, TitanoxMechanismPoint.x, TitanoxMechanismPoint.y, TitanoxMechanismPoint.z);
    const KwVector at = PartPosition(m), rise = {0.0f, 0.1f, 0.0f};
    DustPtclPuffRing(&at, &rise, 10.0f, 10.0f, 5);
}

void TitanoxHeadMechanismDisplay(Task*) {
    const TitanoxWork* w = TitanoxCurrentWork;
    const KwObject* mech = DataDllLookupObject("object_stand0_emecha1_emecha1");
    const KwObject* ring = DataDllLookupObject("object_stand0_effectring1_effectring1");
    // The ring's light runs round it, a step every second frame.
    if (ring && ring->model) {
        const auto* uv = static_cast<const UvAnim*>(DataDllLookupAs("stand0_effectring_uvcinfo", DataKind::UvAnim));
        ModelUvAnimate(uv, static_cast<KwModel*>(ring->model), GameFrameCount / 2);
    }
    // The flags are kept from before any change, because the defeated look clears some bits that
    // only this copy can give back.
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    // Everything drawn below is placed relative to body part 1, the same part the exec uses for
    // its dust.
    if (KwMatrix* top = kwGetCurrentMatrix()) kwMultiplyMatrix(top, top, &TitanoxPartMatrix[1]);
    if (mech && mech->model) {
        if (KwTexList* list = DataDllLookupTexList("texlist_stand0_emecha1")) kwSetTextureList(list);
        const bool defeated = w && w->state == 10;
        if (defeated) {
            // Darkened while the boss sinks.
            kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8010u;
            SetConstantMaterialColor(1.0f, 0.5f, 0.5f, 0.5f);
        }
        kwDrawChunkModel(static_cast<KwModel*>(mech->model));
        if (defeated) {
            SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
            // Goes back to the normal drawing bits, so the ring below is not drawn with the
            // darkened settings.
            kwDrawControlFlags = control | 0x2400u;
        }
    }
    if (ring && ring->model) {
        kwPushMatrixStack();
        kwTranslateCurrentMatrixByVector(&TitanoxMechanismPoint);
        const KwGlowSaved saved = kwGlowStateEnter(0xb00u);
        SetConstantMaterialColor(0.2f, 1.0f, 1.0f, 1.0f);
        if (KwTexList* list = DataDllLookupTexList("texlist_stand0_effectring1")) kwSetTextureList(list);
        kwDrawChunkModel(static_cast<KwModel*>(ring->model));
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        kwGlowStateLeave(saved);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
    kwDrawControlFlags = control & ~0x2400u;
}
