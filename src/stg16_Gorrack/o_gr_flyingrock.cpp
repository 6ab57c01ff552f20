// The wind-borne debris: rock pieces of five size classes in a list owned by
// their wind column. They tumble, are lifted in proportion to their
// cross-section, fade out above the column and, when big and on screen, now
// and then burst into smaller pieces or chip off one, throwing dust.
#include "src/stg16_Gorrack/GorrackWind.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <algorithm>
#include <cmath>

namespace {

// The spin factor, the highest speed along an axis, and the cross-section and volume whose ratio
// sets the lift in FlyingRockMove. The smaller the kind, the larger that ratio.
struct DebrisKind {
    float spin, cap, area, volume;
};
constexpr DebrisKind DebrisKinds[GorrackDebrisKinds] = {{1.0f, 2.5f, 0.4f, 0.3f},       {1.25f, 3.0f, 0.16f, 0.096f},
                                                        {1.5f, 3.5f, 0.09f, 0.0405f},  {2.0f, 4.0f, 0.04f, 0.012f},
                                                        {2.25f, 4.5f, 0.0225f, 0.0050625f}, {2.5f, 5.0f, 0.0144f, 0.002592f}};
struct ShatterRow {
    KwVector offset;
    std::uint32_t kind;
};
// The order matters: FlyingRockShatter takes the rows from the top, only three of them with two
// players, and FlyingRockChip uses the last one.
constexpr ShatterRow ShatterRows[5] = {{{-1.0187f, 3.7468f, 0.668f}, 1},
                                       {{2.874f, -0.0612f, -2.0064f}, 2},
                                       {{-2.8207f, 0.1629f, -2.1638f}, 3},
                                       {{-2.2171f, -0.7693f, 2.0971f}, 4},
                                       {{-0.5516f, 3.1947f, -0.4371f}, 5}};

float Rand() { return GorrackRandom(); }

GorrackWindWork* OwnerWork(const FlyingRock* r) { return GorrackWindWorkOf(r->owner); }

// The matrix holds place and turn but no scale, so PiecePoint and FlyingRockDraw each apply the
// piece's scale themselves.
void BuildMatrix(FlyingRock* r) {
    KwMatrix& m = *r->matrix;
    m = kwIdentityMatrix();
    kwTranslateMatrix(&m, r->position.x, r->position.y, r->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(r->angles[2]), static_cast<Angle>(r->angles[1]),
                      static_cast<Angle>(r->angles[0]), &m);
}

// Each axis gets 90 to 100 percent of its full rate: kind 1 with a random value of 0.5 turns by
// 0.95 * 1.25 * 640 = 760 per frame about x. The kind indexes the table unchecked, so callers pass
// one in range.
void SpinFor(FlyingRock* r, std::uint32_t kind) {
    const float t = DebrisKinds[kind].spin;
    r->spin[0] = static_cast<std::int32_t>((1.0f - 0.1f * Rand()) * t * 640.0f);
    r->spin[1] = static_cast<std::int32_t>((1.0f - 0.1f * Rand()) * t * 128.0f);
    r->spin[2] = static_cast<std::int32_t>((1.0f - 0.1f * Rand()) * t * 96.0f);
}

FlyingRock* FlyingRockAlloc(Task* owner) {
    GorrackWindWork* ww = GorrackWindWorkOf(owner);
    if (!ww) return nullptr;
    auto* r = static_cast<FlyingRock*>(MemCalloc(1, sizeof(FlyingRock), __FILE__, __LINE__));
    if (!r) return nullptr;
    r->matrix = static_cast<KwMatrix*>(MemCalloc(1, sizeof(KwMatrix), __FILE__, __LINE__));
    r->previousMatrix = static_cast<KwMatrix*>(MemCalloc(1, sizeof(KwMatrix), __FILE__, __LINE__));
    // All three blocks or none: the list and the counter are touched only once everything is
    // allocated, so a failure just frees what was obtained.
    if (!r->matrix || !r->previousMatrix) {
        if (r->matrix) MemFree(r->matrix, __FILE__, __LINE__);
        if (r->previousMatrix) MemFree(r->previousMatrix, __FILE__, __LINE__);
        MemFree(r, __FILE__, __LINE__);
        return nullptr;
    }
    r->owner = owner;
    // New pieces go in at the head, so a walk already under way does not meet them.
    r->next = ww->head;
    if (ww->head) ww->head->previous = r;
    ww->head = r;
    // The owner's timer word is the count of live pieces, children included; FlyingRockFree takes
    // it down again.
    ++owner->work->timer;
    r->alpha = 1.0f;
    return r;
}

// A point of the piece in its frame, now or one frame earlier.
KwVector PiecePoint(const KwMatrix& m, const KwVector& scale, const KwVector& offset) {
    const KwVector local = {offset.x * scale.x, offset.y * scale.y, offset.z * scale.z};
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

// A child of the piece at the shatter row's point: null when the limits refuse.
FlyingRock* ChildOf(FlyingRock* parent, const ShatterRow& row) {
    GorrackWindWork* ww = OwnerWork(parent);
    // The column limits its children and its live pieces separately, and both are tested before
    // anything is allocated.
    if (!ww || ww->children >= FlyingRockChildLimit || parent->owner->work->timer >= FlyingRockLiveLimit) return nullptr;
    FlyingRock* c = FlyingRockAlloc(parent->owner);
    if (!c) return nullptr;
    c->child = 1;
    ++ww->children;
    c->kind = row.kind;
    const KwVector now = PiecePoint(*parent->matrix, parent->scale, row.offset);
    const KwVector before = PiecePoint(*parent->previousMatrix, parent->scale, row.offset);
    c->position = now;
    // The child inherits the motion of its point on the parent, tumbling included, at 80 to 100
    // percent per axis: from 10 to 12 with a random value of 0.5 gives 2 * 0.9 = 1.8.
    c->velocity = {(now.x - before.x) * (1.0f - 0.2f * Rand()), (now.y - before.y) * (1.0f - 0.2f * Rand()),
                   (now.z - before.z) * (1.0f - 0.2f * Rand())};
    c->acceleration = {0.0f, 0.1f, 0.0f};
    SpinFor(c, std::min<std::uint32_t>(row.kind, GorrackDebrisKinds - 1));
    for (int k = 0; k < 3; ++k) c->angles[k] = parent->angles[k];
    c->scale = parent->scale;
    BuildMatrix(c);
    *c->previousMatrix = *c->matrix;
    c->previousValid = 1;
    return c;
}

float LargestScale(const FlyingRock* r) { return std::max({r->scale.x, r->scale.y, r->scale.z}); }

// The parent's move over its last step. The offset is zero, so neither turn nor scale matters and
// only the difference of the two positions remains.
KwVector LastMove(const FlyingRock* r) {
    const KwVector o = {0.0f, 0.0f, 0.0f};
    const KwVector now = PiecePoint(*r->matrix, r->scale, o), before = PiecePoint(*r->previousMatrix, r->scale, o);
    return {now.x - before.x, now.y - before.y, now.z - before.z};
}

void FlyingRockChip(FlyingRock* r) {
    // A refused child means no dust either, so a puff does not appear without its chip.
    if (!ChildOf(r, ShatterRows[4])) return;
    const float s = LargestScale(r);
    const KwVector at = {r->position.x, r->position.y + 7.5f * s, r->position.z};
    const KwVector v = LastMove(r);
    RockDustPuffTint(&at, &v, (0.9f + 0.2f * Rand()) * 7.5f * s, (1.0f - 0.2f * Rand()) * 4.0f * s);
}

} // namespace

// Whoever walks the list must take the next piece before calling FlyingRockMove, which may free
// the current one.
FlyingRock* FlyingRockNext(const FlyingRock* rock) { return rock ? rock->next : nullptr; }
float FlyingRockAlpha(const FlyingRock* rock) { return rock ? rock->alpha : 0.0f; }

void FlyingRockFree(FlyingRock* r) {
    if (!r) return;
    GorrackWindWork* ww = OwnerWork(r);
    if (r->previous) r->previous->next = r->next;
    if (r->next) r->next->previous = r->previous;
    // A piece at the head has no previous one to relink, so the column's head is moved on instead.
    if (ww && ww->head == r) ww->head = r->next;
    if (r->owner && r->owner->work && r->owner->work->timer > 0) --r->owner->work->timer;
    if (ww && r->child && ww->children > 0) --ww->children;
    MemFree(r->matrix, __FILE__, __LINE__);
    MemFree(r->previousMatrix, __FILE__, __LINE__);
    MemFree(r, __FILE__, __LINE__);
}

FlyingRock* FlyingRockSpawn(const KwVector* position, Task* owner) {
    const GorrackWindWork* ww = GorrackWindWorkOf(owner);
    if (!ww || !owner->work) return nullptr;
    const int live = owner->work->timer;
    // The live count less the children gives the pieces spawned directly, which have their own
    // limit besides the one on the total.
    if (live - ww->children >= FlyingRockLimit || live >= FlyingRockLiveLimit) return nullptr;
    FlyingRock* r = FlyingRockAlloc(owner);
    if (!r) return nullptr;
    const float u = Rand();
    float s;
    // The steps are cumulative: 40 percent kind 5, 30 percent kind 4, 15 percent kind 3, 5 percent
    // kind 2 and 10 percent kind 1, half of those in the larger size. Kind 0 is not spawned.
    if (u < 0.4f) r->kind = 5, s = 0.25f;
    else if (u < 0.7f) r->kind = 4, s = 0.675f;
    else if (u < 0.85f) r->kind = 3, s = 0.875f;
    else if (u < 0.9f) r->kind = 2, s = 0.925f;
    else if (u < 0.95f) r->kind = 1, s = 0.965f;
    else r->kind = 1, s = 1.2f;
    // Each axis draws its own factor between s and 2s, so kind 5 measures 0.25 to 0.5 a side and
    // the pieces come out uneven.
    r->scale = {(1.0f - 0.5f * Rand()) * 2.0f * s, (1.0f - 0.5f * Rand()) * 2.0f * s, (1.0f - 0.5f * Rand()) * 2.0f * s};
    r->position = *position;
    r->velocity = {0.0f, 0.02f, 0.0f};
    for (int& a : r->angles) a = static_cast<std::int32_t>(Rand() * 65536.0f);
    SpinFor(r, r->kind);
    BuildMatrix(r);
    *r->previousMatrix = *r->matrix;
    r->previousValid = 1;
    return r;
}

// The parent stays alive, since its matrices and position are still needed for the children and
// the dust; the caller frees it. A refusal of the first child ends everything, a later one only
// loses that child.
void FlyingRockShatter(FlyingRock* r) {
    const int rows = TwoPlayerMode ? 3 : 5;
    for (int i = 0; i < rows; ++i)
        if (!ChildOf(r, ShatterRows[i]) && i == 0) return;
    const float s = LargestScale(r);
    const KwVector at = {r->position.x, r->position.y + 2.475f * s, r->position.z};
    const KwVector v = LastMove(r);
    for (int i = 0; i < 4; ++i) RockDustPuffTint(&at, &v, (0.9f + 0.2f * Rand()) * 7.5f * s, (1.0f - 0.2f * Rand()) * 10.0f * s);
}

void FlyingRockMove(FlyingRock* r) {
    const TaskWork* w = r->owner ? r->owner->work : nullptr;
    if (!w) return;
    // Heights over the column's foot: a column standing high fades its pieces
    // above its own top, not above the height of its scale alone.
    if (r->position.y - w->position.y > w->scale.y) {
        // Fades over about 15 frames and does not recover if the piece sinks back below the top.
        // The piece is freed once alpha is under 0.
        r->alpha -= 1.0f / 15.0f;
        if (r->alpha < 0.0f) {
            FlyingRockFree(r);
            return;
        }
    }
    const std::uint32_t kind = std::min<std::uint32_t>(r->kind, GorrackDebrisKinds - 1);
    const DebrisKind& k = DebrisKinds[kind];
    float* v[3] = {&r->velocity.x, &r->velocity.y, &r->velocity.z};
    const float a[3] = {r->acceleration.x, r->acceleration.y, r->acceleration.z};
    // Acceleration first, then a drag of half a percent, then the cap: 1.0 with 0.02 becomes
    // 1.0149. The cap bounds upward and positive speeds only.
    for (int i = 0; i < 3; ++i) *v[i] = std::min((a[i] + *v[i]) * 0.995f, k.cap);
    r->position = {r->position.x + r->velocity.x, r->position.y + r->velocity.y, r->position.z + r->velocity.z};
    for (int i = 0; i < 3; ++i) r->angles[i] += r->spin[i];
    // Set after the move, so it acts from the next frame. Kind 1 gets 0.06 * 0.16 / 0.096 - 0.08 =
    // 0.02, kind 5 about 0.253, and kind 0 just balances at 0.
    r->acceleration = {0.0f, 0.06f * k.area / k.volume - 0.08f, 0.0f};
    // The previous matrix of a piece that is not a child follows its matrix.
    if (!r->child || !r->previousValid) *r->previousMatrix = *r->matrix;
    BuildMatrix(r);
    r->previousValid = 1;
    // Children do not break up again, which keeps one burst from setting off others.
    if (r->child || r->position.y <= 35.0f || !GorrackPointOnScreen(&r->position)) return;
    GorrackWindWork* ww = OwnerWork(r);
    if (!ww) return;
    // Room for five children is required up front, even with two players, where only three are
    // made.
    if (r->kind == 1 && Rand() < 0.025f && ww->children + 5 <= FlyingRockChildLimit) {
        FlyingRockShatter(r);
        FlyingRockFree(r);
        // The piece is gone after FlyingRockFree, so nothing below may run.
        return;
    }
    if (TwoPlayerMode) return;
    if ((r->kind == 1 || r->kind == 2) && Rand() < 0.0125f && ww->children + 1 <= FlyingRockChildLimit) FlyingRockChip(r);
    if (r->kind <= 3 && Rand() < 0.1f) {
        const float c1 = kwGetCosine(static_cast<Angle>(static_cast<std::int32_t>(Rand() * 65536.0f)));
        const float c2 = kwGetCosine(static_cast<Angle>(static_cast<std::int32_t>(Rand() * 65536.0f)));
        const float c3 = kwGetCosine(static_cast<Angle>(static_cast<std::int32_t>(Rand() * 65536.0f)));
        // The same three cosines set the dust's offset and its added sideways speed, so it drifts
        // away from the side it left.
        const KwVector at = {r->position.x + 2.0f * r->scale.x * c1, r->position.y + 2.0f * r->scale.y * c2,
                             r->position.z + 2.0f * r->scale.z * c3};
        const KwVector vel = {r->velocity.x + 0.667f * c1, (1.0f + 0.2f * c2) * r->velocity.y, r->velocity.z + 0.667f * c3};
        DustPtclCreateLight(&at, &vel, (10.0f + 5.0f * Rand()) * r->scale.y);
    }
}

void FlyingRockDraw(FlyingRock* r) {
    // Only children use the model of their kind; a spawned piece draws model 0 and shows its size
    // through the scale alone.
    const int index = r->child ? static_cast<int>(std::min<std::uint32_t>(r->kind, GorrackDebrisKinds - 1)) : 0;
    KwModel* model = GorrackModels().debris[index].model();
    kwPushMatrixStack();
    kwMultiplyMatrix(kwGetCurrentMatrix(), kwGetCurrentMatrix(), r->matrix);
    kwSetTextureList(GorrackObjTexList());
    if (r->alpha < 1.0f) {
        // A fading piece needs the glow state for its tint; the saved state is put back so that
        // later draws are not affected.
        const KwGlowSaved saved = kwGlowStateEnter(0xA00u);
        const float s[3] = {r->scale.x, r->scale.y, r->scale.z};
        kwScaleCurrentMatrix(s[0], s[1], s[2]);
        CnkModelDrawTint(GorrackAlphaTint(r->alpha), model);
        kwGlowStateLeave(saved);
    } else {
        DrawChunkModelScaledXYZ(model, &r->scale);
    }
    kwPopMatrixStack();
}
