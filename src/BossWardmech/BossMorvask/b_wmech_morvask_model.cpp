// Program data of Morvask: its box tree (a wide body on four legs, guns A
// and B under its nose, the racks on its back) and its five-row motion table
// over two still motions (hovering, racks open).
#include "src/BossWardmech/BossMorvask/MorvaskInternal.h"

#include "src/Enemy/EnemyModels.h"
#include "src/OBJECT/GcColourModel.h"

namespace {

struct MorvaskModelStore {
    GcColourModel body, leg, gunA, gunB, racks;
    KwObject nodes[MorvaskNodeCount]{};
    KwMotion motions[2] = {EnemyStillMotion(16), EnemyStillMotion(1)};
    MorvaskModelStore() {
        // Model x runs from the guns (front, -x) to the tail (+x).
        body.Box(-18.0f, -7.0f, -14.0f, 16.0f, 9.0f, 14.0f, 0x4A7A50FFu);
        leg.Box(-3.0f, -18.0f, -3.0f, 3.0f, 1.0f, 3.0f, 0x38503CFFu);
        gunA.Box(-10.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f, 0xD0A020FFu);
        gunB.Box(-10.0f, -3.0f, -3.0f, 2.0f, 3.0f, 3.0f, 0x40C0E0FFu);
        racks.Box(4.0f, 9.0f, -16.0f, 15.0f, 15.0f, 16.0f, 0xB03828FFu);
        auto node = [](GcColourModel& m, KwVector at, KwObject* sibling) {
            return KwObject{0u, &m.model, at, {0, 0, 0}, {1, 1, 1}, nullptr, sibling, 0.0f};
        };
        KwObject* n = nodes;
        n[MorvaskNodeRacks] = node(racks, {0.0f, 0.0f, 0.0f}, nullptr);
        n[MorvaskNodeGunB] = node(gunB, {-18.0f, -6.0f, 7.0f}, &n[MorvaskNodeRacks]);
        n[MorvaskNodeGunA] = node(gunA, {-18.0f, -6.0f, -7.0f}, &n[MorvaskNodeGunB]);
        n[MorvaskNodeLeg3] = node(leg, {12.0f, -6.0f, 12.0f}, &n[MorvaskNodeGunA]);
        n[MorvaskNodeLeg2] = node(leg, {12.0f, -6.0f, -12.0f}, &n[MorvaskNodeLeg3]);
        n[MorvaskNodeLeg1] = node(leg, {-12.0f, -6.0f, 12.0f}, &n[MorvaskNodeLeg2]);
        n[MorvaskNodeLeg0] = node(leg, {-12.0f, -6.0f, -12.0f}, &n[MorvaskNodeLeg1]);
        n[MorvaskNodeBody] = KwObject{0u, &body.model, {0.0f, 35.0f, 0.0f}, {0, 0, 0}, {1, 1, 1}, &n[MorvaskNodeLeg0],
                                      nullptr, 0.0f};
    }
};

MorvaskModelStore& MorvaskModels() {
    static MorvaskModelStore store;
    return store;
}

struct MorvaskTable {
    MotionTableRow rows[MorvaskMotionRows];
    MorvaskTable() {
        KwMotion* m = MorvaskModels().motions;
        rows[0] = {&m[0], 3, 0, -1, 30, 0.0f, 0.0f, 0.0f};
        rows[1] = {&m[1], 3, 0, -1, 60, 0.0f, 0.0f, 0.0f};
        rows[2] = {&m[0], 3, 0, -1, 60, 0.0f, 0.0f, 0.0f};
        rows[3] = {&m[0], 3, 0, -1, 15, 0.0f, 15.0f, 0.6f};
        rows[4] = rows[3];
    }
};

} // namespace

KwObject* MorvaskTree() { return &MorvaskModels().nodes[MorvaskNodeBody]; }
KwObject* MorvaskNode(int n) { return n >= 0 && n < MorvaskNodeCount ? &MorvaskModels().nodes[n] : nullptr; }

const MotionTableRow* MorvaskMotionTable() {
    static MorvaskTable table;
    return table.rows;
}
