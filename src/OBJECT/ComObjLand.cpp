// The land step of loose objects: one six-ray probe around a point of the
// object, then the ceiling, the ground and the nearest wall, each pushing the
// object out, bouncing and braking its velocity and recording what it touched.
#include "src/OBJECT/ObjectPhysics.h"

#include <cmath>

namespace {

// Keeps a loose object out of the land and turns its contacts into flags, bounces and turns.
// ComObjLandStep runs one probe and hands its stored hits to the ceiling, ground and wall handlers
// in that order. The handlers share the velocity and position they are given, so the wall sees a
// velocity the ground has already braked, while the probe point stays where it was before the
// pushes. The final position is kept for the next step's ledge stop.
float LandStepDot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The hit coordinate on a block's own axis.
KwVector LandStepWallPoint(int block, const KwVector& q, float coordinate) {
    KwVector p = q;
    // The x blocks must be numbered below 2; every other block is read as a z block.
    if (block < 2) p.x = coordinate;
    else p.z = coordinate;
    return p;
}

// A wall counts when its normal points back against the ray: a minus block needs a component above
// 0.5, a plus block one below -0.5. Two-sided walls accept either sign.
bool LandStepFacing(int block, const KwVector& n, bool twoSided) {
    const float c = block < 2 ? n.x : n.z;
    if (twoSided) return std::fabs(c) > 0.5f;
    return (block == GroundMinusX || block == GroundMinusZ) ? c > 0.5f : c < -0.5f;
}

// Reflects the velocity off the unit normal m and turns the yaw away from the wall.
void LandStepBounce(ComObjWork* w, const KwVector& m, KwVector* velocity, std::int32_t* rotation) {
    // A wallBounce of 1 mirrors the velocity and 0.5 only removes the part along m: with a dot
    // product of -4, k is 4 and that part becomes 0.
    const float k = -2.0f * w->wallBounce * LandStepDot(*velocity, m);
    velocity->x += m.x * k;
    velocity->y += m.y * k;
    velocity->z += m.z * k;
    // y of velocity x m
    const float cy = velocity->z * m.x - velocity->x * m.z;
    if (cy > 0) rotation[1] -= w->wallTurn;
    else rotation[1] += w->wallTurn;
}

KwVector LandStepUnit(const KwVector& n, const KwVector& fallback) {
    const float l = std::sqrt(LandStepDot(n, n));
    if (l == 0.0f) return fallback;
    return {n.x / l, n.y / l, n.z / l};
}

} // namespace

void ComObjLandProbe(ComObjWork* w, const KwVector* position, const std::int32_t* rotation) {
    KwMatrix m = kwIdentityMatrix();
    if (rotation[2]) kwRotateMatrixZ(&m, rotation[2]);
    if (rotation[0]) kwRotateMatrixX(&m, rotation[0]);
    if (rotation[1]) kwRotateMatrixY(&m, rotation[1]);
    kwTransformVector(&w->probeOffset, &w->rotatedProbeOffset, &m);
    w->probe.point = {position->x + w->rotatedProbeOffset.x, position->y + w->rotatedProbeOffset.y,
                      position->z + w->rotatedProbeOffset.z};
    if (w->flags & ComObjProbeAll) {
        if (LandRaySixDirAll(&w->probe)) w->flags |= ComObjProbeHitExtra;
        else w->flags &= ~ComObjProbeHitExtra;
    } else {
        LandRaySixDir(&w->probe);
    }
}

void ComObjHitCeiling(ComObjWork* w, KwVector* velocity, KwVector* position) {
    w->flags &= ~ComObjCeiling;
    const LandSurfaceHit& c = w->probe.side[GroundPlusY];
    const float top = w->probe.point.y + w->topHeight;
    if (c.hit && c.coordinate < top && c.normal.y < 0) {
        velocity->y = 0;
        // Only 30% of the overlap is taken out per step: a top at 12 under a ceiling at 10 moves
        // down 0.6.
        position->y -= (top - c.coordinate) * 0.3f;
        w->flags |= ComObjCeiling;
    }
}

void ComObjHitFloor(ComObjWork* w, KwVector* velocity, KwVector* position, std::int32_t* rotation) {
    const LandSurfaceHit& g = w->probe.side[GroundMinusY];
    const float b = w->probe.point.y + w->bottomOffset;
    // A ledge is ground that is missing or more than ledgeReach below the bottom: bottom 10, reach
    // 5 and ground at 4 stop the object. ComObjAtLedge keeps this from firing again until a ground
    // contact clears it.
    if ((w->flags & ComObjLedgeStop) && !(w->flags & ComObjAtLedge) && (!g.hit || g.coordinate < b - w->ledgeReach)) {
        *position = w->previousPosition;
        position->x -= 0.4f * velocity->x;
        position->z -= 0.4f * velocity->z;
        *velocity = {0, 0, 0};
        w->flags |= ComObjOnGround | ComObjAtLedge;
        w->groundNormal = {0, 1, 0};
        return;
    }
    w->flags &= ~ComObjOnGround;
    if (g.hit && g.coordinate > b && g.normal.y > 0) {
        // With groundBounce 0.5, a fall of -4 comes back as +2.
        velocity->y = -w->groundBounce * velocity->y;
        velocity->x *= w->groundFriction;
        velocity->z *= w->groundFriction;
        position->y += (g.coordinate - b) * 0.3f;
        if (w->flags & ComObjLeanToGround) {
            rotation[0] = static_cast<std::int16_t>(StepAngleToward(g.angleX, 0x80, rotation[0]));
            rotation[2] = static_cast<std::int16_t>(StepAngleToward(g.angleZ, 0x80, rotation[2]));
        }
        w->groundNormal = g.normal;
        w->flags &= ~ComObjAtLedge;
        w->flags |= ComObjOnGround;
        return;
    }
    w->groundNormal = {0, 1, 0};
}

void ComObjHitWall(ComObjWork* w, KwVector* position, std::int32_t* rotation, KwVector* velocity) {
    w->flags &= ~ComObjWall;
    const float R = w->wallRadius;
    const KwVector q = w->probe.point;
    static const int blocks[4] = {GroundMinusX, GroundPlusX, GroundMinusZ, GroundPlusZ};
    static const KwVector axes[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    int candidate = -1;
    KwVector candidateF = {}, candidateN = {};
    float candidateDepth = 0;
    for (int i = 0; i < 4; ++i) {
        const LandSurfaceHit& s = w->probe.side[blocks[i]];
        if (!s.hit) continue;
        const KwVector n = s.normal;
        if (!LandStepFacing(blocks[i], n, (w->flags & ComObjTwoSidedWalls) != 0)) continue;
        const KwVector on = LandStepWallPoint(blocks[i], q, s.coordinate);
        const float length = std::sqrt(LandStepDot(n, n));
        const KwVector rel = {q.x - on.x, q.y - on.y, q.z - on.z};
        const float d = LandStepDot(rel, n) / length;
        const KwVector m = {n.x / length, n.y / length, n.z / length};
        const KwVector F = {q.x - m.x * d, q.y - m.y * d, q.z - m.z * d};
        // d is the signed distance from the wall plane. A point less than R behind it makes the
        // wall a candidate, and the one with the least depth wins, a tie going to the later block.
        if (d < 0 && -d < R) {
            if (candidate < 0 || -d <= candidateDepth) {
                candidate = i;
                candidateF = F;
                candidateN = n;
                candidateDepth = -d;
            }
        } else if (candidate < 0 && R - d >= 0) {
            // In front of the wall the push covers 35% of the missing clearance: R 5 and d 3 give
            // 0.7 along a unit normal.
            const float k = 0.35f * (R - d);
            position->x += n.x * k;
            position->z += n.z * k;
            w->flags |= ComObjWall;
            // Reflecting only while moving into the wall leaves an object alone that is already on
            // its way out.
            if (LandStepDot(n, *velocity) < 0) LandStepBounce(w, LandStepUnit(n, {1, 0, 0}), velocity, rotation);
        }
    }
    if (candidate >= 0) {
        *position = candidateF;
        w->flags |= ComObjWall;
        LandStepBounce(w, LandStepUnit(candidateN, axes[candidate]), velocity, rotation);
    }
}

void ComObjLandStep(ComObjWork* w, KwVector* velocity, std::int32_t* rotation, KwVector* position) {
    ComObjLandProbe(w, position, rotation);
    ComObjHitCeiling(w, velocity, position);
    ComObjHitFloor(w, velocity, position, rotation);
    ComObjHitWall(w, position, rotation, velocity);
    w->previousPosition = *position;
}
