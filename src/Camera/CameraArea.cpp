// Camera areas: rows of the camera-set tables that set modes while a player is
// inside, and the collision volumes that keep the camera out.
#include "src/Camera/CameraArea.h"
#include "src/Camera/CameraInternal.h"

#include <cstring>

namespace {

// Tests camera-set rows against the player and the working camera. The scan compares each player's
// present and previous position with the rows, pushes the mode of a row that is hit and leaves a
// pointer to the row in the mode entry; the release step later reads that pointer to see whether
// the player has left. Collision rows are skipped by the scan and instead move CameraWorking
// directly. The row declared here is scratch space for building a collision row before it is
// copied into a table.
CameraSetRow CamAreaStaging;

bool CamAreaRowUsable(const CameraSetRow& row) {
    // Rows whose mode or adjust lies outside the tables are refused, so a damaged
    // file never selects a function outside them.
    return row.U(0) != 0 && row.U(0) < CameraModeCount && row.U(1) < CameraAdjustCount;
}

// Word 12 holds the squared radius, while the push-out reads the plain radius from word 10. A
// sphere of radius 20 therefore needs 20 and 400.
bool CamAreaSphereInside(const CameraSetRow& row, const KwVector& p) {
    return VecLengthSq(VecSub(p, row.V(4))) < row.F(12);
}

bool CamAreaBoxInside(const CameraSetRow& row, const KwVector& p) {
    const KwVector half = row.V(10);
    // Cheap rejection by the sphere around the box: half sizes 3, 4, 12 reach 13 at the corner, so
    // a point farther away needs no rotation.
    if (VecLengthSq(VecSub(p, row.V(4))) > VecLengthSq(half)) return false;
    const std::int32_t rot[3] = {row.I(7), row.I(8), row.I(9)};
    const KwVector l = CamIntoFrame(p, row.V(4), rot);
    return std::fabs(l.x) <= half.x && std::fabs(l.y) <= half.y && std::fabs(l.z) <= half.z;
}

bool CamAreaGateCrossed(const CameraSetRow& row, const KwVector& p, const KwVector& q) {
    const float w = row.F(10), h = row.F(11);
    if (VecLengthSq(VecSub(p, row.V(4))) > w * w + h * h) return false;
    const std::int32_t rot[3] = {row.I(7), row.I(8), row.I(9)};
    const KwVector lp = CamIntoFrame(p, row.V(4), rot);
    const KwVector lq = CamIntoFrame(q, row.V(4), rot);
    // Both points strictly on one side means no crossing. A point exactly on the gate plane counts
    // for either side, so a step that ends on it is still tested.
    if ((lp.z > 0.0f && lq.z > 0.0f) || (lp.z < 0.0f && lq.z < 0.0f)) return false;
    KwVector cut;
    if (!CamIntersectLinePlane(lq, lp, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &cut)) return false;
    // The cut is where the step meets the gate plane: from (0, 0, 2) to (4, 0, -2) it is (2, 0,
    // 0), which passes when w is at least 2.
    return std::fabs(cut.x) <= w && std::fabs(cut.y) <= h;
}

// A collision row pushes the camera position out; true when it moved it.
bool CamAreaPushOut(const CameraSetRow& row, KwVector* c) {
    if (row.U(3) == 1) {
        const KwVector centre = row.V(4);
        KwVector d = VecSub(*c, centre);
        if (VecLengthSq(d) >= row.F(12)) return false;
        // At the exact centre there is no direction to normalise, so the camera leaves along +x.
        if (VecLengthSq(d) == 0.0f) d.x = 0.01f;
        *c = VecAdd(centre, VecScale(VecUnit(d), row.F(10)));
        return true;
    }
    if (row.U(3) == 3) {
        const std::int32_t rot[3] = {row.I(7), row.I(8), row.I(9)};
        KwVector l = CamIntoFrame(*c, row.V(4), rot);
        const float hx = row.F(10), hy = row.F(11), hz = row.F(12);
        if (!(std::fabs(l.x) <= hx && std::fabs(l.y) <= hy && std::fabs(l.z) <= hz)) return false;
        const float dx = hx - std::fabs(l.x), dy = hy - std::fabs(l.y), dz = hz - std::fabs(l.z);
        // Leaves through the face that needs the shortest move. With half sizes 10, 5, 8 and local
        // point (7, 1, 2) the depths are 3, 4, 6, so x becomes 10. Ties prefer x, then y.
        if (dx <= dy && dx <= dz) {
            l.x = l.x > 0.0f ? hx : -hx;
        } else if (dy <= dz) {
            l.y = l.y > 0.0f ? hy : -hy;
        } else {
            l.z = l.z > 0.0f ? hz : -hz;
        }
        *c = CamOutOfFrame(l, row.V(4), rot);
        return true;
    }
    return false;
}

bool CamAreaVolumeHolds(const CameraSetRow& row, const KwVector& p) {
    if (row.U(3) == 1) return CamAreaSphereInside(row, p);
    if (row.U(3) == 3) return CamAreaBoxInside(row, p);
    return false;
}

// COLLI_LR with a rotation button held: the camera slides along the line of sight.
bool CamAreaSlide(const CameraSetRow& row, CameraWork& w) {
    const KwVector t = w.target;
    if (row.U(3) == 1) {
        if (!CamAreaSphereInside(row, t)) return false;
        const KwVector u = CamAnglesToUnitFromDir(w);
        const KwVector rel = VecSub(row.V(4), t);
        const float z = VecDot(rel, u);
        const float xy2 = VecLengthSq(rel) - z * z;
        const float s2 = row.F(12) - xy2;
        const float s = s2 > 0.0f ? std::sqrt(s2) : 0.0f;
        // The line meets the sphere at z - s and z + s, measured from the target; the nearer one
        // wins. With radius 10 and the centre 4 ahead on the line, the choices are -6 and 14,
        // giving -6.
        const float along = std::fabs(z - s) < std::fabs(z + s) ? z - s : z + s;
        w.pos = VecAdd(t, VecScale(u, along));
        return true;
    }
    if (row.U(3) == 3) {
        const std::int32_t rot[3] = {row.I(7), row.I(8), row.I(9)};
        const KwVector lc = CamIntoFrame(w.pos, row.V(4), rot);
        const float h[3] = {row.F(10), row.F(11), row.F(12)};
        // Unlike the sphere case, which asks for the target to be inside, the box asks for the
        // camera to be inside.
        if (!(std::fabs(lc.x) <= h[0] && std::fabs(lc.y) <= h[1] && std::fabs(lc.z) <= h[2])) return false;
        const KwVector lt = CamIntoFrame(t, row.V(4), rot);
        const float tc[3] = {lt.x, lt.y, lt.z};
        const float cc[3] = {lc.x, lc.y, lc.z};
        bool taken = false;
        KwVector best{};
        for (int axis = 0; axis < 3; ++axis) {
            // For each axis, extends the line through target and camera to the face on the
            // target's side, then keeps the point if it lies within the other two half sizes.
            const float face = tc[axis] < 0.0f ? -h[axis] : h[axis];
            const float denom = cc[axis] - tc[axis];
            // The line runs parallel to this pair of faces, so k would divide by zero.
            if (denom == 0.0f) continue;
            const float k = (face - tc[axis]) / denom;
            const KwVector pt = VecAdd(lt, VecScale(VecSub(lc, lt), k));
            const float pc[3] = {pt.x, pt.y, pt.z};
            bool inside = true;
            for (int o = 0; o < 3; ++o)
                if (o != axis && !(std::fabs(pc[o]) < h[o])) inside = false;
            if (!inside) continue;
            // All candidates lie on one line through the target, so their x offsets are enough to
            // rank them; a tie keeps the earlier axis.
            if (!taken || std::fabs(pt.x - lt.x) < std::fabs(best.x - lt.x)) {
                best = pt;
                taken = true;
            }
        }
        if (!taken) return false;
        w.pos = CamOutOfFrame(best, row.V(4), rot);
        return true;
    }
    return false;
}

} // namespace

KwVector CamAnglesToUnitFromDir(const CameraWork& w) {
    std::uint32_t pitch = 0, yaw = 0;
    CameraDirToAngles(w.dir, &pitch, &yaw);
    // The line of sight looks from the camera toward the target; the frame's z axis
    // points back toward the camera.
    return VecScale(CameraAnglesToUnit(pitch, yaw), -1.0f);
}

bool CameraAreaInside(const CameraSetRow& row, const KwVector& p) { return CamAreaVolumeHolds(row, p); }

bool CameraAreaHit(const CameraSetRow& row, const KwVector& p, const KwVector& q) {
    switch (row.U(3)) {
    case 1: return CamAreaSphereInside(row, p);
    case 2: return CamAreaGateCrossed(row, p, q);
    case 3: return CamAreaBoxInside(row, p);
    default: return false;
    }
}

void CameraAreaScan() {
    // The limit of 2 keeps p + 1 within the two per-character tables.
    for (int p = 0; p < CameraScreenCount && p < 2; ++p) {
        CameraAreaScanTable(CameraSetTable(0), p);
        CameraAreaScanTable(CameraSetTable(p + 1), p);
    }
}

void CameraAreaScanTable(CameraSetTableRef table, int player) {
    KwVector p;
    if (!table.rows || !CamPlayerPos(player, &p)) return;
    KwVector q = p;
    PlayerGetHistory(player, 1, &q, nullptr);
    const CameraBlock& b = CameraBlocks[player];
    const CameraSetRow* current = b.modes[b.top].param;
    for (int i = 0; i < table.count; ++i) {
        CameraSetRow& row = table.rows[i];
        const std::uint32_t mode = row.U(0);
        // Skipping the row that owns the top entry keeps a player standing in an area from setting
        // its mode again on every scan.
        if (mode == 0 || mode == CamCollision || mode == CamColliLr || &row == current) continue;
        if (!CamAreaRowUsable(row) || row.U(2) >= 16) continue;
        if (!CameraAreaHit(row, p, q)) continue;
        const int level = static_cast<int>(row.U(2));
        CameraEntry* e = CameraSetAreaMode(player, level, mode, row.U(3));
        if (!e) continue;
        // The entry keeps a pointer into the table, not a copy, so the row must stay in place
        // while the entry is in use.
        e->param = &row;
        CameraSetAdjust(player, level, row.U(1));
    }
}

void CameraAreaReleaseLeft(int player) {
    KwVector p;
    if (player < 0 || player >= CameraBlockCount || !CamPlayerPos(player, &p)) return;
    CameraBlock& b = CameraBlocks[player];
    // Pops from the top and stops at the first entry whose area still holds the player, so an
    // entry below it stays even if its own area was left. Entries set by gates also stop the loop.
    // The guard ends it even if a release leaves top unchanged.
    for (int guard = 0; guard < 16 && b.top != 0; ++guard) {
        const CameraEntry& e = b.modes[b.top];
        if ((e.areaKind != 1 && e.areaKind != 3) || !e.param) return;
        if (CameraAreaInside(*e.param, p)) return;
        CameraReleaseMode(player, b.top);
    }
}

void CameraAreaStagingClear() { std::memset(&CamAreaStaging, 0, sizeof CamAreaStaging); }

// The row is not reserved: until a nonzero mode is written to it, the next call returns the same
// one.
CameraSetRow* CameraSetFindFreeRow() {
    for (CameraSetRow& row : CameraSetTable0)
        if (row.U(0) == 0) return &row;
    return nullptr;
}

// The ten words land in words 3 to 12, shape through size. Level 1 marks the row as added at run
// time, which is what CameraClearAddedAreas looks for. Returns null when table 0 is full.
CameraSetRow* CameraAddCollisionArea(const std::uint32_t words[10]) {
    std::memset(&CamAreaStaging, 0, sizeof CamAreaStaging);
    CamAreaStaging.words[0] = CamCollision;
    CamAreaStaging.words[1] = 0;
    CamAreaStaging.words[2] = 1;
    for (int i = 0; i < 10; ++i) CamAreaStaging.words[3 + i] = words[i];
    CameraSetRow* row = CameraSetFindFreeRow();
    if (row) *row = CamAreaStaging;
    return row;
}

void CameraClearAddedAreas() {
    for (int t = 0; t < 3; ++t) {
        const CameraSetTableRef table = CameraSetTable(t);
        for (int i = 0; i < table.count; ++i)
            if (table.rows[i].U(0) == CamCollision && table.rows[i].U(2) == 1)
                std::memset(&table.rows[i], 0, sizeof(CameraSetRow));
    }
}

int CameraCollisionAreas(CameraSetTableRef table, int player) {
    if (!table.rows || player < 0 || player >= CameraBlockCount) return 0;
    int moved = 0;
    const CameraBlock& b = CameraBlocks[player];
    // Each row sees the position left by the rows before it, so table order affects the result.
    for (int i = 0; i < table.count; ++i) {
        const CameraSetRow& row = table.rows[i];
        if (row.U(0) == CamCollision) {
            if (CamAreaPushOut(row, &CameraWorking.pos)) ++moved;
        } else if (row.U(0) == CamColliLr) {
            // The lock is only ever set here; CameraCollide clears it before the tables are
            // walked.
            if (CamAreaVolumeHolds(row, CameraWorking.target)) CameraRotationLock[player] = 1;
            const std::uint32_t held = CamPlayerHeld(player);
            if (b.manualPushed == 0 && (held & 0x30000u) && b.playerStill) {
                if (CamAreaSlide(row, CameraWorking)) ++moved;
            }
        }
    }
    return moved;
}
