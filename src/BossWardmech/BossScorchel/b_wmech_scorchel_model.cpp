// Program data of Scorchel: its box tree (body, two limbs, the rotary gun
// with its muzzle, the energy gun, the racks across its back) and its
// seventeen-row motion table over the second robot's eight motions, whose
// frames the rows share.
#include "src/BossWardmech/BossScorchel/ScorchelInternal.h"

#include "src/OBJECT/GcColourModel.h"

namespace {

static_assert(static_cast<int>(ScorchelNodeCount) == WmechWalkerNodes,
              "the motions drive both trees node for node");

struct ScorchelModelStore {
    GcColourModel body, limb, rotaryGun, muzzle, energyGun, racks;
    KwObject nodes[ScorchelNodeCount]{};
    ScorchelModelStore() {
        // Model x runs from the guns (front, -x) to the jets (back, +x).
        body.Box(-15.0f, -10.0f, -11.0f, 13.0f, 13.0f, 11.0f, 0x8A4A38FFu);
        limb.Box(-4.5f, -27.0f, -4.0f, 4.5f, 2.0f, 4.0f, 0x5A3A30FFu);
        rotaryGun.Box(-4.0f, -4.0f, -4.0f, 4.0f, 2.0f, 4.0f, 0x303038FFu);
        muzzle.Box(-7.0f, -1.2f, -1.2f, 0.0f, 1.2f, 1.2f, 0xD0A020FFu);
        energyGun.Box(-9.0f, -2.5f, -2.5f, 2.0f, 2.5f, 2.5f, 0x40C0E0FFu);
        racks.Box(5.0f, 13.0f, -17.0f, 17.0f, 20.0f, 17.0f, 0xC04030FFu);
        auto node = [](GcColourModel& m, KwVector at, KwObject* child, KwObject* sibling) {
            return KwObject{0u, &m.model, at, {0, 0, 0}, {1, 1, 1}, child, sibling, 0.0f};
        };
        KwObject* n = nodes;
        n[ScorchelNodeRacks] = node(racks, {0.0f, 0.0f, 0.0f}, nullptr, nullptr);
        n[ScorchelNodeEnergyGun] = node(energyGun, {-13.0f, -8.0f, -9.0f}, nullptr, &n[ScorchelNodeRacks]);
        n[ScorchelNodeMuzzle] = node(muzzle, {-4.0f, 0.0f, 0.0f}, nullptr, nullptr);
        n[ScorchelNodeRotaryGun] = node(rotaryGun, {-15.0f, -6.0f, 6.0f}, &n[ScorchelNodeMuzzle], &n[ScorchelNodeEnergyGun]);
        n[ScorchelNodeLimbB] = node(limb, {0.0f, -8.0f, 10.0f}, nullptr, &n[ScorchelNodeRotaryGun]);
        n[ScorchelNodeLimbA] = node(limb, {0.0f, -8.0f, -10.0f}, nullptr, &n[ScorchelNodeLimbB]);
        n[ScorchelNodeBody] = node(body, {0.0f, 35.0f, 0.0f}, &n[ScorchelNodeLimbA], nullptr);
    }
};

ScorchelModelStore& ScorchelModels() {
    static ScorchelModelStore store;
    return store;
}

// The seventeen rows (rows 8, 9, 11 and 12 are never requested).
constexpr WmechRowSpec ScorchelRowSpecs[ScorchelMotionRows] = {
    {0, 3, 15, 0, 6, 0.1f},   {0, 3, 0, 6, 14, 0.5f},   {0, 3, 0, 14, 31, 0.4f},  {0, 3, 0, 31, 31, 0.0f},
    {1, 3, 60, 0, 0, 0.0f},   {2, 3, 15, 0, 11, 0.7f},  {3, 0, 15, 0, 4, 0.3f},   {4, 0, 0, 0, 31.9f, 0.5f},
    {2, 3, 15, 0, 0, 0.0f},   {2, 3, 15, 11, 11, 0.0f}, {3, 3, 30, 0, 0, 0.0f},   {1, 0, 20, 11, 11, 0.0f},
    {3, 0, 30, 0, 4, 0.05f},  {5, 3, 10, 0, 32, 0.6f},  {6, 3, 10, 0, 16, 0.3f},  {7, 3, 10, 0, 32, 0.6f},
    {0, 3, 90, 31, 31, 0.0f},
};

} // namespace

KwObject* ScorchelTree() { return &ScorchelModels().nodes[ScorchelNodeBody]; }
KwObject* ScorchelNode(int n) { return n >= 0 && n < ScorchelNodeCount ? &ScorchelModels().nodes[n] : nullptr; }

const MotionTableRow* ScorchelMotionTable() {
    static MotionTableRow rows[ScorchelMotionRows];
    static const bool built = (WmechRobotRows(rows, ScorchelRowSpecs, ScorchelMotionRows, StomporMotion), true);
    (void)built;
    return rows;
}
