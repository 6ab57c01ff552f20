// Breaking into 3D fragments: every part of a destroyed object's model flies
// off as a spinning fragment, bounces on the floor, trails dust and fades.
// One manager task owns the list of all live fragments.
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"

#include <algorithm>

// Singly linked, newest first. The manager task's destructor frees whatever is still on it, so a
// fragment belongs to the list from FragmentLink onward.
EfCrash3DFragment* EfCrash3DList = nullptr;
Task* EfCrash3DManager = nullptr;

EfCrashTuning EfCrash3DTuning = EfCrashDefaultTuning;

namespace {

const char FragmentSourceFile[] = "ef_crash3D";

// For each gravity axis index, which world component each local axis reads
// and whether it is negated (local y is "up" against the gravity).
struct AxisMap {
    std::uint8_t component[3];
    bool negate[3];
};
constexpr AxisMap FragmentAxes[6] = {
    {{1, 0, 2}, {false, false, false}}, {{1, 0, 2}, {true, false, false}}, {{0, 1, 2}, {false, false, false}},
    {{0, 1, 2}, {false, true, false}},  {{2, 1, 0}, {false, false, false}}, {{2, 1, 0}, {false, true, false}},
};

float Component(const KwVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float& Component(KwVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Reads the world vector through one row of FragmentAxes. With index 3, which negates the second
// component, (1, 2, 3) becomes (1, -2, 3).
KwVector ToLocal(const KwVector& world, int axis) {
    const AxisMap& m = FragmentAxes[axis];
    KwVector out;
    for (int k = 0; k < 3; ++k) {
        const float c = Component(world, m.component[k]);
        Component(out, k) = m.negate[k] ? -c : c;
    }
    return out;
}

// Undoes ToLocal for the same index. Each row names all three components once, so the passed world
// vector is only a starting value and is fully overwritten.
KwVector ToWorld(const KwVector& local, KwVector world, int axis) {
    const AxisMap& m = FragmentAxes[axis];
    for (int k = 0; k < 3; ++k) {
        const float c = Component(local, k);
        Component(world, m.component[k]) = m.negate[k] ? -c : c;
    }
    return world;
}

// Even results stand for the negative direction of an axis and odd ones for the positive. Between
// the axes the largest component decides, with y winning ties: (0.7, -0.7, 0) gives 2.
int GravityIndex() {
    const KwVector g = GravityDirection();
    if (g.x < -0.9f) return 0;
    if (g.x > 0.9f) return 1;
    if (g.y < -0.9f) return 2;
    if (g.y > 0.9f) return 3;
    if (g.z < -0.9f) return 4;
    if (g.z > 0.9f) return 5;
    // Gravity turned between the axes: the component it leans on most.
    const float ax = std::fabs(g.x), ay = std::fabs(g.y), az = std::fabs(g.z);
    if (ay >= ax && ay >= az) return g.y < 0.0f ? 2 : 3;
    if (ax >= az) return g.x < 0.0f ? 0 : 1;
    return g.z < 0.0f ? 4 : 5;
}

// The EfCrashGcModel flag says which of the two model pointers is in use. A missing model counts
// as a point at its own origin, with radius 0.
KwVector ModelCentre(const EfCrash3DFragment* f) {
    if (f->flags & EfCrashGcModel) return f->gcModel ? f->gcModel->centre : KwVector{0, 0, 0};
    return f->model ? f->model->centre : KwVector{0, 0, 0};
}
float ModelRadius(const EfCrash3DFragment* f) {
    if (f->flags & EfCrashGcModel) return f->gcModel ? f->gcModel->radius : 0.0f;
    return f->model ? f->model->radius : 0.0f;
}

// Whole degrees per update: (r - 0.5) x range x factor, in angle units, truncated.
float SpinOf(float range, float factor) {
    // Truncation drops small spins to zero. With range 0.1 and factor 1, a random value near 1
    // gives 9.1 and so 9 degrees, while 0.5 gives 0.
    return static_cast<float>(static_cast<int>((EffRandom() - 0.5f) * range * factor * 65536.0f / 360.0f));
}

void SpinsSet(EfCrash3DFragment* f, float factor, float sx, float sy, float sz) {
    f->spin.x = (f->flags & EfCrashNoSpinX) ? 0.0f : SpinOf(sx, factor);
    f->spin.y = (f->flags & EfCrashNoSpinY) ? 0.0f : SpinOf(sy, factor);
    f->spin.z = (f->flags & EfCrashNoSpinZ) ? 0.0f : SpinOf(sz, factor);
}

// The block is zeroed, so velocity, spin and angles start at 0 unless the caller sets them. The
// model arrives untyped, and the flags must match its real type. The fragment is not on the list
// yet: until FragmentLink, the caller has to free it on failure.
EfCrash3DFragment* FragmentNew(std::uint32_t flags, float floor, void* model, KwTexList* texList) {
    auto* f = static_cast<EfCrash3DFragment*>(MemCalloc(1, sizeof(EfCrash3DFragment), FragmentSourceFile, 1));
    if (!f) return nullptr;
    f->fade = 1.0f;
    f->flags = flags;
    // Marks a fragment born during a time stop, which FragmentMoves lets fly on while older ones
    // hang still.
    if (GameFreeze) f->flags |= EfCrashTimeStop;
    f->life = EfCrash3DTuning.life + static_cast<int>(EfCrash3DTuning.spread * EffRandom());
    if (f->flags & EfCrashGcModel) f->gcModel = static_cast<KwGcModel*>(model);
    else f->model = static_cast<KwModel*>(model);
    f->texList = texList;
    f->floor = floor;
    return f;
}

void FragmentLink(EfCrash3DFragment* f) {
    f->next = EfCrash3DList;
    EfCrash3DList = f;
}

void FragmentFreeAll() {
    while (EfCrash3DFragment* f = EfCrash3DList) {
        EfCrash3DList = f->next;
        MemFree(f, FragmentSourceFile, 2);
    }
}

void EfCrash3DDestruct(Task* task) {
    FragmentFreeAll();
    if (EfCrash3DManager == task) EfCrash3DManager = nullptr;
}

void EfCrash3DDisplay(Task*);

// Called before a fragment is made, because without the manager nothing would move, draw or free
// it. Reuses the running manager when there is one.
bool ManagerReady() {
    if (EfCrash3DManager) return true;
    Task* task = EffTaskNew(3, "EfCrash3DExec", EfCrash3DExec);
    if (!task) return false;
    task->display = EfCrash3DDisplay;
    task->destructor = EfCrash3DDestruct;
    EfCrash3DManager = task;
    return true;
}

// Whether the fragment moves this update (a time stop holds the older ones).
bool FragmentMoves(EfCrash3DFragment* f) {
    if (!GameFreeze) {
        // The mark is dropped as soon as time runs again, so the next time stop holds this
        // fragment like the others.
        f->flags &= ~EfCrashTimeStop;
        return true;
    }
    return (f->flags & EfCrashTimeStop) != 0;
}

// Moves one fragment by one update. With EfCrashFollowGravity the position and velocity are first
// turned into local axes, so the floor and bounce code can treat y as height, and are turned back
// at the end. Position moves before the velocity changes, so damping and gravity show in the next
// update.
void FragmentStep(EfCrash3DFragment* f) {
    const bool axial = (f->flags & EfCrashFollowGravity) != 0;
    const int axis = static_cast<int>(f->flags & EfCrashAxisMask);
    KwVector p = axial ? ToLocal(f->position, axis) : f->position;
    KwVector v = axial ? ToLocal(f->velocity, axis) : f->velocity;
    if (!axial && (f->flags & EfCrashForceFields)) {
        ForceFieldResult r;
        ForceFieldSum(&f->position, &r);
        // The velocity goes a fifth of the way toward the field's push: from rest, a push of 10
        // gives 2.
        if (r.flags & 2) v = EffAdd(v, EffScale(EffSub(r.push, v), 0.2f));
    }
    p = EffAdd(p, v);
    const float radius = ModelRadius(f);
    const float factor = (f->flags & EfCrashLargeDust) ? 0.9f : 0.3f;
    const KwVector world = axial ? ToWorld(p, f->position, axis) : p;
    // A fragment exactly at floor height already counts as landed.
    if (p.y > f->floor) {
        if ((f->flags & EfCrashDust) && EffRandom() < 0.1f) {
            const KwVector dv = EffScale(f->velocity, 0.7f);
            if (axial) DustPtclCreateGravity(&world, &dv, factor * radius, radius + 1.0f);
            else DustPtclCreateDepth(&world, &dv, factor * radius, radius + 1.0f);
        }
        v = EffScale(v, EfCrash3DTuning.damping);
        if (!(f->flags & EfCrashNoGravity)) v.y -= EfCrash3DTuning.gravity;
    } else {
        v.x *= EfCrash3DTuning.damping;
        v.z *= EfCrash3DTuning.damping;
        // These fragments are not set back to floor height; their vertical speed just dies away
        // through damping.
        if (f->flags & (EfCrashNoBounce | EfCrashNoGravity)) {
            v.y *= EfCrash3DTuning.damping;
        } else {
            p.y = f->floor;
            // A fast enough landing bounces: at -2 the speed becomes 1.2 and the spin drops to 0.6
            // of itself. A slower one comes to rest, stops spinning and loses 0.05 of its fade per
            // update, so it is gone after about twenty. The limit grows with gravity, which keeps
            // a resting fragment from bouncing on the speed gravity adds.
            if (std::fabs(v.y) >= 5.0f * EfCrash3DTuning.gravity) {
                v.y *= -0.6f;
                f->spin = EffScale(f->spin, 0.6f);
            } else {
                v.y = 0.0f;
                v.x *= 0.6f;
                v.z *= 0.6f;
                f->spin = {0.0f, 0.0f, 0.0f};
                f->fade = std::max(0.0f, f->fade - 0.05f);
            }
        }
        if (f->flags & EfCrashPuffOnFloor) {
            // Clearing the flag limits the puff to the first floor contact.
            f->flags &= ~EfCrashPuffOnFloor;
            const KwVector still = {0.0f, 0.0f, 0.0f};
            // Converted again because p.y may have been set to the floor since the earlier world
            // position was taken.
            const KwVector at = axial ? ToWorld(p, f->position, axis) : p;
            BombPtclCreateDepth(&at, &still, factor * radius, radius + 1.0f);
        }
        // EfCrash3DExec frees a fragment with no fade left right after this step, so it is not
        // drawn again.
        if (f->flags & EfCrashVanishOnFloor) f->fade = 0.0f;
    }
    f->position = axial ? ToWorld(p, f->position, axis) : p;
    f->velocity = axial ? ToWorld(v, f->velocity, axis) : v;
    // Spin is in degrees per update, turned into angle units here: 9 degrees is about 1638 units.
    f->angles.x += AngleFromUnits(f->spin.x * 65536.0 / 360.0);
    f->angles.y += AngleFromUnits(f->spin.y * 65536.0 / 360.0);
    f->angles.z += AngleFromUnits(f->spin.z * 65536.0 / 360.0);
    --f->life;
    f->spin = EffScale(f->spin, EfCrash3DTuning.damping);
}

void EfCrash3DDisplay(Task*) {
    for (EfCrash3DFragment* f = EfCrash3DList; f; f = f->next) {
        kwSetTextureList(f->texList);
        if (!kwPushMatrixStack()) return;
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, f->position.x, f->position.y, f->position.z);
        kwRotateMatrixZYX(f->angles.z, f->angles.y, f->angles.x, m);
        const KwVector c = ModelCentre(f);
        // The stored position is that of the model's centre. Shifting by minus the centre after
        // the rotation makes the fragment turn about its middle and not about the model's origin.
        kwTranslateMatrix(m, -c.x, -c.y, -c.z);
        const bool fading = f->fade < 1.0f;
        const float alpha = std::clamp(f->fade, 0.0f, 1.0f);
        // The fade becomes the top byte over white: 0.5 gives 127 and so 0x7FFFFFFF.
        const std::uint32_t tint =
            (static_cast<std::uint32_t>(std::clamp(static_cast<int>(f->fade * 255.0f), 0, 255)) << 24) | 0xFFFFFFu;
        // The control flags and constant colour are global, so a fading fragment must restore both
        // or the models drawn after it would fade too.
        const std::uint32_t savedControl = kwDrawControlFlags;
        float savedColour[4];
        std::copy(kwConstantMaterialColour, kwConstantMaterialColour + 4, savedColour);
        if (fading) {
            SetConstantMaterialColor(alpha, 1.0f, 1.0f, 1.0f);
            kwDrawControlFlags |= 0x10;
        }
        if (f->flags & EfCrashGcModel) {
            if (fading && (f->flags & EfCrashTintFade)) GcModelDrawTint(f->gcModel, tint);
            else if (f->gcModel) kwDrawGcModel(f->gcModel);
        } else if (f->model) {
            if (fading && (f->flags & EfCrashTintFade)) CnkModelDrawTint(tint, f->model);
            else kwDrawChunkModel(f->model);
        }
        if (fading) {
            kwDrawControlFlags = savedControl;
            std::copy(savedColour, savedColour + 4, kwConstantMaterialColour);
        }
        kwPopMatrixStack();
    }
}

// Steps 1 to 6 of an object throw: the fragment of one part entry.
void ThrowPart(const EfCrash3DPart& part, const KwVector& origin, std::uint32_t flags, float floor, float speed,
               float spread, const KwVector* baseVelocity, float spinFactor, bool bySize, float divisor) {
    void* model = (flags & EfCrashGcModel) ? static_cast<void*>(part.gcModel()) : static_cast<void*>(part.model());
    EfCrash3DFragment* f = FragmentNew(flags, floor, model, part.texList);
    if (!f) return;
    float factor = spinFactor;
    if (bySize) {
        const float size = ModelRadius(f);
        // Larger parts spin less: radius 5 with divisor 20 gives 0.75, and a radius at or above
        // the divisor gives none. A divisor of zero or less also stops the spin, which avoids the
        // division.
        factor = divisor > 0.0f ? std::clamp(1.0f - size / divisor, 0.0f, 1.0f) : 0.0f;
    }
    const float scale = bySize ? 4.0f : 1.0f;
    SpinsSet(f, factor, 0.1f * scale, 0.06f * scale, 0.05f * scale);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Adds the part's place to the matrix ThrowObject has prepared, so the position and angles
    // read from it already include the object's own turn.
    kwTranslateMatrix(m, part.position.x, part.position.y, part.position.z);
    kwRotateMatrixZYX(part.angles[2], part.angles[1], part.angles[0], m);
    f->position = EffMatrixPoint(ModelCentre(f));
    MatrixToAnglesZYX(m, &f->angles.x, &f->angles.y, &f->angles.z);
    kwPopMatrixStack();
    const KwVector offset = EffSub(f->position, origin);
    // World parts fly outward at the plain speed, with up to the spread added or taken on each
    // axis. Other parts keep their exact direction, and the spread only raises their speed.
    if (flags & EfCrashWorldParts) {
        f->velocity = EffToLength(offset, speed);
        f->velocity.x += (EffRandom() - 0.5f) * 2.0f * spread;
        f->velocity.y += (EffRandom() - 0.5f) * 2.0f * spread;
        f->velocity.z += (EffRandom() - 0.5f) * 2.0f * spread;
    } else if (EffLength(offset) > 0.0f) {
        f->velocity = EffToLength(offset, speed + spread * EffRandom());
    } else {
        // A part centred on the object's origin has no direction of its own: up.
        f->velocity = {0.0f, speed + spread * EffRandom(), 0.0f};
    }
    if (baseVelocity) f->velocity = EffAdd(f->velocity, *baseVelocity);
    FragmentLink(f);
}

// Sets up the object's matrix and throws each part from it. The flags are used as given, so a
// caller that sets EfCrashFollowGravity must also supply the axis index, from 0 to 5, and a floor
// in local axes.
void ThrowObject(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count, float speed,
                 float spread, float floor, const KwVector* baseVelocity, std::uint32_t flags, bool bySize,
                 float divisor) {
    // The matrix push is tested last, so an early return never leaves a matrix on the stack.
    if (!parts || count < 1 || !ManagerReady() || !kwPushMatrixStack()) return;
    EffMatrixIdentity();
    // World parts carry finished world positions, so the matrix stays at identity; the position
    // then serves only as the centre they fly away from.
    if (!(flags & EfCrashWorldParts)) {
        kwTranslateMatrix(kwGetCurrentMatrix(), position->x, position->y, position->z);
        kwRotateMatrixY(kwGetCurrentMatrix(), yAngle);
    }
    for (int i = 0; i < count; ++i)
        ThrowPart(parts[i], *position, flags, floor, speed, spread, baseVelocity, 1.0f, bySize, divisor);
    kwPopMatrixStack();
}

} // namespace

// Walks the list by the address of each link, so a fragment can be unlinked without knowing the
// one before it.
void EfCrash3DExec(Task* task) {
    int count = 0;
    EfCrash3DFragment** link = &EfCrash3DList;
    while (EfCrash3DFragment* f = *link) {
        if (FragmentMoves(f)) FragmentStep(f);
        if (f->fade > 0.0f) {
            // Below 10 updates of life the fade drops by 0.1 per run. A fragment that reaches zero
            // here stays on the list until the next run frees it.
            if (f->life < 10) f->fade = std::max(0.0f, f->fade - 0.1f);
            link = &f->next;
            ++count;
        } else {
            *link = f->next;
            MemFree(f, FragmentSourceFile, 3);
        }
    }
    task->work->timer = static_cast<std::uint16_t>(count);
    // The manager ends with its last fragment. Its destructor clears EfCrash3DManager, and the
    // next throw makes a new one.
    if (!EfCrash3DList) TaskMarkFree(task);
}

void EfCrash3DObject(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count, float speed,
                     float spread, float floor, const KwVector* baseVelocity, std::uint32_t flags) {
    ThrowObject(yAngle, position, parts, count, speed, spread, floor, baseVelocity, flags, false, 0.0f);
}

void EfCrash3DObjectSpinBySize(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count,
                               float speed, float spread, float floor, const KwVector* baseVelocity,
                               std::uint32_t flags, float divisor) {
    ThrowObject(yAngle, position, parts, count, speed, spread, floor, baseVelocity, flags, true, divisor);
}

void EfCrash3DObjectEx(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count, float speed,
                       float spread, float floor, const KwVector* baseVelocity, std::uint32_t flags, float divisor) {
    // A divisor under 0.1 selects the plain spin, as in EfCrash3DObject.
    ThrowObject(yAngle, position, parts, count, speed, spread, floor, baseVelocity, flags, divisor >= 0.1f, divisor);
}

// Throws one model in a random direction from the position. The axis index is found here from the
// present gravity, replacing whatever the caller left in those flag bits.
void EfCrash3DPiece(const KwVector* position, int mode, const KwVector* scale, Angle yAngle, float speed, float floor,
                    void* model, KwTexList* texList, std::uint32_t flags) {
    if (!ManagerReady()) return;
    flags &= ~EfCrashAxisMask;
    if (flags & EfCrashFollowGravity) {
        const int axis = GravityIndex();
        flags |= static_cast<std::uint32_t>(axis);
        // The floor has to follow the sign used by the local axes: with index 3 the y component is
        // negated, so a floor of 5 becomes -5.
        if (axis & 1) floor = -floor;
    }
    EfCrash3DFragment* f = FragmentNew(flags, floor, model, texList);
    if (!f) return;
    SpinsSet(f, 1.0f, 0.1f, 0.06f, 0.05f);
    if (!kwPushMatrixStack()) {
        // The fragment is not linked yet, so nobody else would free it.
        MemFree(f, FragmentSourceFile, 4);
        return;
    }
    EffMatrixIdentity();
    KwMatrix* m = kwGetCurrentMatrix();
    Angle turnY, turnX;
    if (mode == 0) {
        f->angles = {AngleFromDegrees(720.0f * EffRandom() - 360.0f), AngleFromDegrees(720.0f * EffRandom() - 360.0f), 0};
        turnY = AngleFromDegrees(720.0f * EffRandom() - 360.0f);
        turnX = AngleFromDegrees(720.0f * EffRandom() - 360.0f);
    } else {
        // In the other modes the piece starts at quarter turns: k1 and k2 run from -36 to 35 and
        // are multiplied by 0x4000. The throw direction is likewise within 30 degrees of a quarter
        // turn.
        const int k1 = static_cast<int>(72.0f * EffRandom()) - 36, k2 = static_cast<int>(72.0f * EffRandom()) - 36;
        f->angles = {k1 * 0x4000, yAngle + k2 * 0x4000, 0};
        turnY = AngleFromDegrees(60.0f * EffRandom() - 30.0f) + (static_cast<int>(3.0f * EffRandom()) - 1) * 0x4000;
        turnX = AngleFromDegrees(60.0f * EffRandom() - 30.0f) + (static_cast<int>(3.0f * EffRandom()) - 1) * 0x4000;
    }
    if (!(flags & EfCrashWorldParts)) {
        kwTranslateMatrix(m, position->x, position->y, position->z);
        kwRotateMatrixY(m, yAngle);
    }
    if (scale) kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    kwRotateMatrixY(m, turnY);
    kwRotateMatrixX(m, turnX);
    // One step along the turned y axis moves the piece off the starting point, and the line from
    // there to its centre gives the direction of flight.
    kwTranslateMatrix(m, 0.0f, 1.0f, 0.0f);
    f->position = EffMatrixPoint(ModelCentre(f));
    kwPopMatrixStack();
    const KwVector away = EffSub(f->position, *position);
    // A piece whose centre lands exactly on the position has no direction to take, so it goes
    // straight up.
    f->velocity = EffLength(away) > 0.0f ? EffToLength(away, speed) : KwVector{0.0f, speed, 0.0f};
    FragmentLink(f);
}

// Throws a model with everything chosen by the caller. Spins are in degrees per update and random
// if absent; without a velocity the piece starts at rest, and without angles it is unturned. The
// flags are not adjusted for gravity as they are in EfCrash3DPiece.
void EfCrash3DModelPiece(const KwVector* position, const Angle* angles, float floor, const KwVector* velocity,
                         const std::int32_t* spins, void* model, KwTexList* texList, std::uint32_t flags) {
    if (!ManagerReady()) return;
    EfCrash3DFragment* f = FragmentNew(flags, floor, model, texList);
    if (!f) return;
    if (spins) f->spin = {static_cast<float>(spins[0]), static_cast<float>(spins[1]), static_cast<float>(spins[2])};
    else SpinsSet(f, 1.0f, 0.1f, 0.06f, 0.05f);
    if (!kwPushMatrixStack()) {
        MemFree(f, FragmentSourceFile, 5);
        return;
    }
    EffMatrixIdentity();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, position->x, position->y, position->z);
    if (angles) kwRotateMatrixZYX(angles[2], angles[1], angles[0], m);
    f->position = EffMatrixPoint(ModelCentre(f));
    kwPopMatrixStack();
    if (angles) f->angles = {angles[0], angles[1], angles[2]};
    if (velocity) f->velocity = *velocity;
    FragmentLink(f);
}

int EfCrash3DCount() {
    int n = 0;
    for (const EfCrash3DFragment* f = EfCrash3DList; f; f = f->next) ++n;
    return n;
}
