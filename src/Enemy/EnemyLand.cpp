// The enemies' land probe: one point of the body probed in six directions,
// then the ceiling push, the floor landing (with the ledge guard) and the wall
// push with its reflection and turn away.
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"

#include <cmath>

namespace {

constexpr std::uint32_t EnemyShadeDrawBits = 0x2400;

// The probe offset turned by the enemy's rotation (Z, then X, then Y).
KwVector EnemyProbeTurned(const TaskWork* work, const EnemyWork* e) {
    KwMatrix m = kwIdentityMatrix();
    if (work->rotation[2]) kwRotateMatrixZ(&m, work->rotation[2]);
    if (work->rotation[0]) kwRotateMatrixX(&m, work->rotation[0]);
    if (work->rotation[1]) kwRotateMatrixY(&m, work->rotation[1]);
    const KwVector offset{e->probeOffset[0], e->probeOffset[1], e->probeOffset[2]};
    KwVector out{};
    kwTransformPoint(&m, &out, &offset, 0);
    return out;
}

} // namespace

// Has to run before the ceiling, floor and wall handlers, which read its results from e->probe.
// They move the body but not probe.point, so all of them measure from the same probed point.
void EnemyLandProbe(TaskWork* work, EnemyWork* e) {
    if (!work || !e) return;
    const KwVector turned = EnemyProbeTurned(work, e);
    e->probe.point = {work->position.x + turned.x, work->position.y + turned.y, work->position.z + turned.z};
    // Only the wider probe updates EW_PROBE_SPECIAL_HIT; the plain one leaves the flag as it was.
    if (e->flags & EW_PROBE_ALL) {
        if (LandRaySixDirAll(&e->probe))
            e->flags |= EW_PROBE_SPECIAL_HIT;
        else
            e->flags &= static_cast<std::uint16_t>(~EW_PROBE_SPECIAL_HIT);
    } else {
        LandRaySixDir(&e->probe);
    }
}

void EnemyHitCeiling(EnemyWork* e, TaskWork* work) {
    if (!e || !work) return;
    e->flags &= static_cast<std::uint16_t>(~EW_HIT_CEILING);
    const float top = e->probe.point.y + e->probeTop;
    const float ceiling = e->probe.side[GroundPlusY].coordinate;
    if (ceiling < top) {
        e->velocity[1] = 0.0f;
        // Closes 30% of the overlap per call instead of snapping: with the top at 11 and the
        // ceiling at 10, the body drops 0.3.
        work->position.y -= 0.3f * (top - ceiling);
        e->flags |= EW_HIT_CEILING;
    }
}

// First guards the ledge, then lands the body if the floor is above its feet, and otherwise treats
// it as being in the air.
void EnemyHitFloor(EnemyWork* e, TaskWork* work) {
    if (!e || !work) return;
    const float feet = e->probe.point.y + e->probeBottom;
    const LandSurfaceHit& floor = e->probe.side[GroundMinusY];
    // Works only for an enemy that has already landed, so one still falling is not pulled back in
    // mid-air.
    if ((e->flags & EW_KEEP_ON_LEDGE) && !(e->flags & EW_NOT_LANDED)) {
        // With feet at 10 and a ledgeDrop of 5, a floor at 4 counts as a ledge and one at 6 does
        // not.
        if (!floor.hit || floor.coordinate < feet - e->ledgeDrop) {
            // Back to where the last step ended, a little against the way it went.
            work->position = {e->lastPos[0], e->lastPos[1], e->lastPos[2]};
            work->position.x -= 0.4f * e->velocity[0];
            work->position.z -= 0.4f * e->velocity[2];
            // Setting EW_NOT_LANDED switches the guard off until a real landing clears it, while
            // EW_ON_FLOOR still reports the enemy as standing.
            e->flags |= EW_NOT_LANDED | EW_ON_FLOOR;
            e->velocity[0] = e->velocity[1] = e->velocity[2] = 0.0f;
            e->groundNormal[0] = 0.0f;
            e->groundNormal[1] = 1.0f;
            e->groundNormal[2] = 0.0f;
            return;
        }
    }
    e->flags &= static_cast<std::uint16_t>(~EW_ON_FLOOR);
    // Strict, so feet exactly level with the floor do not count as touching it.
    if (floor.coordinate > feet) {
        // With a floorBounce of 0.5, a fall of -2 becomes a rise of 1; a floorBounce of 0 ends the
        // fall.
        e->velocity[1] = -e->floorBounce * e->velocity[1];
        e->velocity[0] *= e->floorFriction;
        e->velocity[2] *= e->floorFriction;
        work->position.y += 0.3f * (floor.coordinate - feet);
        if (e->flags & EW_LEAN_TO_GROUND) {
            // Turns toward the floor's tilt by a limited step per call, so crossing onto a slope
            // does not tip the body at once.
            work->rotation[0] = StepAngleToward(floor.angleX, 128, work->rotation[0]);
            work->rotation[2] = StepAngleToward(floor.angleZ, 128, work->rotation[2]);
        }
        e->groundNormal[0] = floor.normal.x;
        e->groundNormal[1] = floor.normal.y;
        e->groundNormal[2] = floor.normal.z;
        // A true landing arms the ledge guard for the next call.
        e->flags &= static_cast<std::uint16_t>(~EW_NOT_LANDED);
        e->flags |= EW_ON_FLOOR;
        return;
    }
    // Off the floor the normal returns to straight up, so the last slope does not linger.
    e->groundNormal[0] = 0.0f;
    e->groundNormal[1] = 1.0f;
    e->groundNormal[2] = 0.0f;
}

// Takes the four horizontal sides in turn. Pushes and bounces add up over the sides, so in a
// corner the second wall sees the velocity the first one left.
void EnemyHitWall(EnemyWork* e, TaskWork* work) {
    if (!e || !work) return;
    e->flags &= static_cast<std::uint16_t>(~EW_HIT_WALL);
    struct Side {
        int index;
        KwVector axis;
    };
    static constexpr Side sides[4] = {
        {GroundMinusX, {-1.0f, 0.0f, 0.0f}},
        {GroundPlusX, {1.0f, 0.0f, 0.0f}},
        {GroundMinusZ, {0.0f, 0.0f, -1.0f}},
        {GroundPlusZ, {0.0f, 0.0f, 1.0f}},
    };
    const KwVector q = e->probe.point;
    for (const Side& side : sides) {
        const LandSurfaceHit& r = e->probe.side[side.index];
        if (!r.hit) continue;
        const KwVector n = r.normal;
        // The normal must face back against the probe direction. For the minus X side, (1, 0, 0)
        // gives -1 and passes, while a floor's (0, 1, 0) gives 0 and is skipped.
        if (n.x * side.axis.x + n.y * side.axis.y + n.z * side.axis.z >= -0.5f) continue;
        // The wall's plane passes through the hit along the side's axis.
        KwVector onPlane = q;
        if (side.index == GroundMinusX || side.index == GroundPlusX)
            onPlane.x = r.coordinate;
        else
            onPlane.z = r.coordinate;
        const float nLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const KwVector u = nLength > 0.0f ? KwVector{n.x / nLength, n.y / nLength, n.z / nLength} : KwVector{1.0f, 0.0f, 0.0f};
        // Measures straight to the wall's plane, not along the probe axis: a wall turned 45
        // degrees and hit 4 units away along X is only about 2.83 away.
        const float distance =
            std::fabs((q.x - onPlane.x) * u.x + (q.y - onPlane.y) * u.y + (q.z - onPlane.z) * u.z);
        const float overlap = e->wallRadius - distance;
        if (!(overlap > 0.0f)) continue;
        // Removes 35% of the overlap per call and only sideways, leaving height to the floor and
        // ceiling handlers. An overlap of 2 against (1, 0, 0) moves X by 0.7.
        work->position.x += n.x * 0.35f * overlap;
        work->position.z += n.z * 0.35f * overlap;
        e->flags |= EW_HIT_WALL;
        float* v = e->velocity;
        // Only motion into the wall is reflected; otherwise an enemy already leaving would be
        // thrown back at it.
        if (v[0] * n.x + v[1] * n.y + v[2] * n.z < 0.0f) {
            // For a velocity of (-3, 0, 0) and normal (1, 0, 0), wallBounce 1 gives k = 6 and a
            // full rebound to 3, while 0.5 gives k = 3 and stops the enemy at the wall.
            const float k = -2.0f * (u.x * v[0] + u.y * v[1] + u.z * v[2]) * e->wallBounce;
            const KwVector change{u.x * k, u.y * k, u.z * k};
            v[0] += change.x;
            v[1] += change.y;
            v[2] += change.z;
            // The sign tells on which side of the normal the enemy moves and so picks the turn.
            // Velocity (3, 0, 2) with change (6, 0, 0) gives 12 and subtracts wallTurn; a head-on
            // hit gives 0 and adds it.
            const float crossY = v[2] * change.x - v[0] * change.z;
            work->rotation[1] += crossY > 0.0f ? -e->wallTurn : e->wallTurn;
        }
    }
}

void EnemyDrawShade(const EnemyWork* e, const TaskWork* work) {
    if (!e || !work) return;
    SetDrawControlFlags(EnemyShadeDrawBits);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, work->position.x, work->position.y + 0.01f, work->position.z);
        if (work->rotation[1]) kwRotateMatrixY(m, work->rotation[1]);
        kwScaleCurrentMatrix(e->shadeSize, 1.0f, e->shadeSize * e->shadeAspect);
        kwPopMatrixStack();
    }
    // Stands outside the push test, so the bits are cleared even when the matrix push fails.
    ClearDrawControlFlags(EnemyShadeDrawBits);
}
