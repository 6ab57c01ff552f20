// Program data of Stompor: its box tree (body, two limbs, the gun base with
// its muzzle, the two missile racks) and the eight motions its motion table
// plays, each over the limbs' hip points.
#include "src/BossWardmech/Stompor/StomporInternal.h"
#include "src/BossWardmech/WmechRobot.h"

#include "src/OBJECT/GcColourModel.h"

namespace {

struct StomporNodeTrack {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(StomporNodeTrack) == kwMotionNodeTableBytes(1));
static_assert(static_cast<int>(StomporNodeCount) == WmechWalkerNodes);

constexpr int MotionCount = 8;
constexpr int KeysPerTrack = 4;

// Where each limb's hip sits under the body.
constexpr KwVector HipA = {0.0f, -8.0f, -10.0f}, HipB = {0.0f, -8.0f, 10.0f};

struct StomporModelStore {
    GcColourModel body, limb, gunBase, muzzle, rack;
    KwObject nodes[StomporNodeCount]{};
    KwVectorKey keys[MotionCount][2][KeysPerTrack]{};
    StomporNodeTrack tracks[MotionCount][StomporNodeCount]{};
    KwMotion motions[MotionCount]{};

    // Motion n: the limbs' hips at the given frames (dy raises both, dx swings
    // limb A forward and limb B back).
    void Motion(int n, std::uint32_t frames, const float (&at)[KeysPerTrack], const float (&dy)[KeysPerTrack],
                const float (&dx)[KeysPerTrack]) {
        for (int k = 0; k < KeysPerTrack; ++k) {
            const auto frame = static_cast<std::uint32_t>(at[k]);
            keys[n][0][k] = {frame, HipA.x + dx[k], HipA.y + dy[k], HipA.z};
            keys[n][1][k] = {frame, HipB.x - dx[k], HipB.y + dy[k], HipB.z};
        }
        tracks[n][StomporNodeLimbA] = {keys[n][0], KeysPerTrack, 0};
        tracks[n][StomporNodeLimbB] = {keys[n][1], KeysPerTrack, 0};
        motions[n] = KwMotion{tracks[n], frames, kKwMotionPosition, 1, StomporNodeCount};
    }

    StomporModelStore() {
        // Model x runs from the gun (front, -x) to the jets (back, +x); the
        // body's centre is the root, 35 above the feet.
        body.Box(-14.0f, -10.0f, -12.0f, 14.0f, 12.0f, 12.0f, 0x5A6A80FFu);
        limb.Box(-4.0f, -27.0f, -3.5f, 4.0f, 2.0f, 3.5f, 0x40485AFFu);
        gunBase.Box(-4.0f, -4.0f, -4.0f, 4.0f, 2.0f, 4.0f, 0x303038FFu);
        muzzle.Box(-7.0f, -1.2f, -1.2f, 0.0f, 1.2f, 1.2f, 0xD0A020FFu);
        rack.Box(-6.0f, -3.0f, -4.0f, 6.0f, 3.0f, 4.0f, 0xA03028FFu);
        auto node = [](GcColourModel& m, KwVector at, KwObject* child, KwObject* sibling) {
            return KwObject{0u, &m.model, at, {0, 0, 0}, {1, 1, 1}, child, sibling, 0.0f};
        };
        KwObject* n = nodes;
        n[StomporNodeRackB] = node(rack, {11.0f, 16.0f, 13.0f}, nullptr, nullptr);
        n[StomporNodeRackA] = node(rack, {11.0f, 16.0f, -13.0f}, nullptr, &n[StomporNodeRackB]);
        n[StomporNodeMuzzle] = node(muzzle, {-4.0f, 0.0f, 0.0f}, nullptr, nullptr);
        n[StomporNodeGunBase] = node(gunBase, {-14.0f, -6.0f, 0.0f}, &n[StomporNodeMuzzle], &n[StomporNodeRackA]);
        n[StomporNodeLimbB] = node(limb, HipB, nullptr, &n[StomporNodeGunBase]);
        n[StomporNodeLimbA] = node(limb, HipA, nullptr, &n[StomporNodeLimbB]);
        n[StomporNodeBody] = node(body, {0.0f, 35.0f, 0.0f}, &n[StomporNodeLimbA], nullptr);
        // M0 take-off: crouch to 6, jump to 14, legs drawn in while rising to 31.
        Motion(0, 32, {0, 6, 14, 31}, {0.0f, 5.0f, -1.0f, 6.0f}, {0.0f, 0.0f, 0.0f, 2.0f});
        // M1 the landing pose: legs reaching down.
        Motion(1, 1, {0, 0, 0, 0}, {-1.0f, -1.0f, -1.0f, -1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
        // M2 touchdown: the knees take the weight and the racks open.
        Motion(2, 12, {0, 4, 8, 11}, {-1.0f, 3.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
        // M3 standing.
        Motion(3, 5, {0, 2, 3, 4}, {0.0f, 0.5f, 0.3f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
        // M4 walking: the limbs swing, footfalls at 14 and 29.
        Motion(4, 32, {0, 8, 16, 31}, {0.0f, 1.5f, 0.0f, 0.0f}, {-5.0f, 0.0f, 5.0f, -5.0f});
        // M5 the wreck's first part: a stagger.
        Motion(5, 33, {0, 10, 20, 32}, {0.0f, 3.0f, 1.0f, 4.0f}, {0.0f, 3.0f, -3.0f, 0.0f});
        // M6 the collapse: the legs fold under the body.
        Motion(6, 17, {0, 6, 12, 16}, {4.0f, 10.0f, 18.0f, 22.0f}, {0.0f, 2.0f, 4.0f, 5.0f});
        // M7 hurt on foot: a jolt.
        Motion(7, 33, {0, 4, 12, 32}, {0.0f, 4.0f, 1.0f, 0.0f}, {0.0f, -2.0f, 1.0f, 0.0f});
    }
};

StomporModelStore& StomporModels() {
    static StomporModelStore store;
    return store;
}

// The sixteen rows (no row hands on to another).
constexpr WmechRowSpec StomporRowSpecs[StomporMotionRows] = {
    {0, 3, 20, 0, 6, 0.08f},   {0, 3, 0, 6, 14, 0.5f},    {0, 3, 0, 14, 31, 0.2f},  {0, 0, 0, 31, 31, 0.0f},
    {1, 3, 90, 0, 0, 0.0f},    {2, 3, 30, 0, 11, 0.5f},   {3, 0, 15, 0, 4, 0.3f},   {4, 0, 0, 0, 31.9f, 0.5f},
    {2, 3, 15, 0, 0, 0.0f},    {2, 3, 15, 11, 11, 0.0f},  {3, 3, 30, 0, 0, 0.0f},   {3, 0, 30, 0, 4, 0.05f},
    {5, 3, 10, 0, 32, 0.6f},   {6, 3, 10, 0, 16, 0.3f},   {7, 3, 10, 0, 32, 0.6f},  {0, 3, 90, 31, 31, 0.0f},
};

} // namespace

KwObject* StomporTree() { return &StomporModels().nodes[StomporNodeBody]; }
KwObject* StomporNode(int n) { return n >= 0 && n < StomporNodeCount ? &StomporModels().nodes[n] : nullptr; }
KwMotion* StomporMotion(int n) { return &StomporModels().motions[n >= 0 && n < MotionCount ? n : 0]; }

const MotionTableRow* StomporMotionTable() {
    static MotionTableRow rows[StomporMotionRows];
    static const bool built = (WmechRobotRows(rows, StomporRowSpecs, StomporMotionRows, StomporMotion), true);
    (void)built;
    return rows;
}
