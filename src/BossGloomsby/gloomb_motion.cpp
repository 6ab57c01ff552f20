// The ghost boss's thirteen motions (made by the program: angle keys on the
// nodes of its box model) and the motion table of 23 rows that the states
// play through the boss's motion controller, with the pose the drawing takes
// from the controller.
#include "src/BossGloomsby/BossGloomsby.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/Kwutil/KwMotion.h"

#include <cstddef>

namespace {

// One angle track a node.
struct GloombNodeTrack {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(GloombNodeTrack) == kwMotionNodeTableBytes(1));

// A motion as the nodes move in it: its length, and at its middle and end
// the head's nod, the hands' lift, the mouth's gape and the tails' swing
// (angles; the pose at frame 0 is the rest pose).
struct GloombMotionShape {
    std::uint32_t last; // the last frame
    std::int32_t nod[2], lift[2], gape[2], swing[2];
};

// Numbered by first use in the table: 1 hover, 2 chase, 3 raise the bowl,
// 4 breathe the floor fire, 5 shrink, 6 lunge bite, 7 chase turn, 8 fleeing
// small body, 9 recover, 10 timed chase, 11 retreat, 12 floor-fire end,
// 13 settle back.
constexpr GloombMotionShape Shapes[GloombMotionCount] = {
    {7, {0, 0}, {0x400, 0}, {0, 0}, {0x800, 0}},
    {23, {0x600, 0}, {0x1000, 0}, {0x400, 0}, {0x1800, 0}},
    {23, {-0x400, -0x800}, {-0x2000, -0x3800}, {0, 0}, {0x800, 0}},
    {126, {0x1000, 0x1800}, {0x800, 0x800}, {0x1800, 0x2000}, {0x1000, 0x800}},
    {23, {0x800, 0x1000}, {0x1800, 0x2800}, {0, 0}, {0x400, 0x800}},
    {31, {0x1000, 0}, {0x1800, 0}, {0x2800, 0}, {0x1000, 0}},
    {12, {0x400, 0x400}, {0x800, 0x1000}, {0x400, 0}, {0x1800, 0x1000}},
    {31, {0, 0}, {0x1000, 0}, {0, 0}, {0x2000, 0}},
    {7, {-0x400, 0}, {-0x800, 0}, {0, 0}, {0x800, 0}},
    {31, {0x800, 0}, {0x1400, 0}, {0x800, 0}, {0x2000, 0}},
    {7, {-0x800, 0}, {0x1000, 0}, {0, 0}, {0x1000, 0}},
    {7, {0x800, 0}, {0x800, 0}, {0x1000, 0}, {0x800, 0}},
    {8, {0x400, 0}, {0x400, 0}, {0, 0}, {0x400, 0}},
};

struct GloombMotionSet {
    KwAngleKey keys[GloombMotionCount][GloombModelNodes][3]{};
    GloombNodeTrack tracks[GloombMotionCount][GloombModelNodes]{};
    KwMotion motions[GloombMotionCount]{};

    GloombMotionSet() {
        for (int m = 0; m < GloombMotionCount; ++m) {
            const GloombMotionShape& s = Shapes[m];
            const std::uint32_t frames[3] = {0, s.last / 2, s.last};
            for (int n = 0; n < GloombModelNodes; ++n) {
                for (int k = 0; k < 3; ++k) {
                    const int at = k == 0 ? -1 : k - 1;
                    KwAngleKey& key = keys[m][n][k];
                    key = {frames[k], 0, 0, 0};
                    if (at < 0) continue;
                    // Node order: body, head, N1, N2, N3 (mouth), E1, E2, tail 1, tail 2.
                    switch (n) {
                    case 1: key.z = s.nod[at]; break;
                    case 2: key.x = s.lift[at]; break;
                    case 3: key.x = -s.lift[at]; break;
                    case 4: key.z = s.gape[at]; break;
                    case 7: key.y = s.swing[at]; break;
                    case 8: key.y = -s.swing[at]; break;
                    default: break;
                    }
                }
                tracks[m][n] = {keys[m][n], 3, 0};
            }
            motions[m] = KwMotion{tracks[m], s.last + 1, kKwMotionAngles, 1, GloombModelNodes};
        }
    }
};

GloombMotionSet& MotionSet() {
    static GloombMotionSet set;
    return set;
}

KwMotion* M(int number) { return &MotionSet().motions[number - 1]; }

// Angles are 16-bit: the short way round.
std::int32_t AngleLerp(std::int32_t a, std::int32_t b, float t) {
    const std::int32_t d = static_cast<std::int16_t>(static_cast<std::uint16_t>(b - a));
    return a + static_cast<std::int32_t>(static_cast<float>(d) * t);
}

void PoseOf(const KwMotion* motion, float frame, std::int32_t pose[GloombModelNodes][3]) {
    for (int n = 0; n < GloombModelNodes; ++n) {
        pose[n][0] = pose[n][1] = pose[n][2] = 0;
        if (!motion) continue;
        void** keys = kwMotionNodeKeys(motion, static_cast<std::uint32_t>(n));
        const std::uint32_t count = *kwMotionNodeCounts(motion, static_cast<std::uint32_t>(n));
        if (keys && *keys && count) kwInterpolateAngleKeys(*keys, count, frame, pose[n]);
    }
}

} // namespace

const KwMotion* GloomsbyMotion(int number) {
    return number >= 1 && number <= GloombMotionCount ? M(number) : nullptr;
}

const MotionTableRow* GloomsbyMotionTable() {
    // Motion, mode, next row (-1 none), blend frames, start, end, speed.
    static const MotionTableRow table[GloombMotionRows] = {
        {M(1), 1, 0, -1, 15, 0, 7, 0.1f},     {M(2), 3, 0, 2, 30, 0, 10, 0.4f},
        {M(2), 3, 0, 1, 0, 10, 23, 0.7f},     {M(3), 4, 0, 4, 40, 23, 23, 0.0f},
        {M(3), 3, 0, -1, 20, 0, 0, 0.0f},     {M(3), 3, 0, -1, 5, 0, 23, 0.4f},
        {M(4), 4, 0, 7, 60, 0, 25, 0.7f},     {M(4), 3, 0, -1, 0, 25, 126, 0.4f},
        {M(5), 3, 0, -1, 90, 0, 0, 0.0f},     {M(5), 3, 0, -1, 3, 0, 23, 0.2f},
        {M(6), 0, 0, -1, 15, 0, 31, 0.4f},    {M(7), 3, 0, -1, 60, 0, 7, 0.1f},
        {M(7), 3, 0, -1, 15, 7, 12, 0.1f},    {M(8), 1, 0, -1, 60, 0, 31, 0.8f},
        {M(8), 1, 0, -1, 60, 0, 31, 1.3f},    {M(9), 1, 0, -1, 60, 0, 7, 0.35f},
        {M(2), 3, 0, -1, 15, 0, 23, 0.75f},   {M(5), 4, 0, 13, 90, 0, 0, 0.0f},
        {M(7), 4, 0, 19, 60, 0, 12, 0.1f},    {M(10), 0, 0, -1, 15, 0, 31, 0.38f},
        {M(11), 0, 0, -1, 15, 0, 7, 0.44f},   {M(12), 0, 0, -1, 10, 0, 7, 0.33f},
        {M(13), 5, 0, 0, 0, 0, 8, 0.1f},
    };
    return table;
}

void GloomsbyMotionPose(const MotionCtrl* ctrl, std::int32_t pose[GloombModelNodes][3]) {
    if (!ctrl || !ctrl->motion) {
        PoseOf(nullptr, 0.0f, pose);
        return;
    }
    PoseOf(ctrl->motion, ctrl->frame, pose);
    if (!(ctrl->flags & kMotionCtrlBlending) || !ctrl->nextMotion) return;
    // While the controller fades to the next row the two poses are mixed.
    std::int32_t next[GloombModelNodes][3];
    PoseOf(ctrl->nextMotion, ctrl->nextFrame, next);
    for (int n = 0; n < GloombModelNodes; ++n)
        for (int i = 0; i < 3; ++i) pose[n][i] = AngleLerp(pose[n][i], next[n][i], ctrl->blend);
}
