// The runner body "object_al_kibrunner_kibrunner": the little racing robot a
// pet of body kind 2 is drawn as (the challenge race's runner rival). A tree of
// chunk models with the pets' 40-node layout (the nodes in the same order as
// in "AL_RootObject"), so the pet motions of "al_motion_table" pose it: the
// torso, arms, feet and head move where a pet's do. Every part is a white
// texture of "AL_BODY" (34, the shine's plain white) under its own material
// colour: an orange chest with a white number plate, grey arms with white
// gloves, yellow legs and running shoes, a silver helmet with a dark visor and
// two red aerials, a dark backpack. It faces +z and stands 4.6 high.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/ColouredBoxes.h"

#include <array>

namespace {

using RunnerPart = colouredboxes::Model;
using colouredboxes::Box;
constexpr auto Part = colouredboxes::Build;

enum PartIndex { Chest, ArmR, ArmL, GloveR, GloveL, Leg, Helmet, Visor, Aerial, Plate, Pack, PartCount };

std::array<std::unique_ptr<RunnerPart>, PartCount> BuildParts() {
    std::array<std::unique_ptr<RunnerPart>, PartCount> p;
    p[Chest] = Part(0xFFF06018u, {Box(-0.85f, -0.9f, -0.7f, 0.85f, 1.0f, 0.7f)});
    p[ArmR] = Part(0xFF707078u, {Box(0.0f, -0.18f, -0.18f, 0.9f, 0.18f, 0.18f)});
    p[ArmL] = Part(0xFF707078u, {Box(-0.9f, -0.18f, -0.18f, 0.0f, 0.18f, 0.18f)});
    p[GloveR] = Part(0xFFFFFFFFu, {Box(0.0f, -0.26f, -0.26f, 0.45f, 0.26f, 0.26f)});
    p[GloveL] = Part(0xFFFFFFFFu, {Box(-0.45f, -0.26f, -0.26f, 0.0f, 0.26f, 0.26f)});
    // A leg from the hip down and its shoe, long in front.
    p[Leg] = Part(0xFFF0D020u, {Box(-0.16f, -0.35f, -0.16f, 0.16f, 0.0f, 0.16f), Box(-0.3f, -0.5f, -0.3f, 0.3f, -0.3f, 0.7f)});
    p[Helmet] = Part(0xFFD0D4DCu, {Box(-0.9f, -0.8f, -0.85f, 0.9f, 0.8f, 0.85f)});
    p[Visor] = Part(0xFF181830u, {Box(-0.75f, -0.28f, 0.0f, 0.75f, 0.28f, 0.1f)});
    p[Aerial] = Part(0xFFE02020u, {Box(-0.07f, 0.0f, -0.07f, 0.07f, 0.8f, 0.07f), Box(-0.15f, 0.8f, -0.15f, 0.15f, 1.1f, 0.15f)});
    p[Plate] = Part(0xFFFFFFFFu, {Box(-0.45f, -0.35f, 0.0f, 0.45f, 0.35f, 0.08f)});
    p[Pack] = Part(0xFF404048u, {Box(-0.6f, -0.6f, -0.5f, 0.6f, 0.6f, 0.0f)});
    return p;
}

struct NodeRow {
    int parent;
    float x, y, z;
    int part; // -1 none
};

// The pets' node order (the motion table's nodes): 1 torso, 3 and 10 arms, 6
// and 13 feet, 15 the head frame, 24 and 26 the ears (here the aerials).
const NodeRow Nodes[40] = {
    {-1, 0, 0, 0, -1},            // 0 root
    {0, 0, 1.3f, 0, Chest},       // 1 torso
    {1, 0.85f, 0.55f, 0, -1},     // 2 shoulder
    {2, 0.05f, 0, 0, ArmR},       // 3 arm
    {3, 0.9f, 0, 0, GloveR},      // 4 hand
    {1, 0.45f, -0.8f, 0, -1},     // 5 hip
    {5, 0, 0, 0, Leg},            // 6 foot
    {1, 0, -0.5f, -0.7f, -1},     // 7 tail base
    {7, 0, 0, 0, -1},             // 8 tail
    {1, -0.85f, 0.55f, 0, -1},    // 9 shoulder
    {9, -0.05f, 0, 0, ArmL},      // 10 arm
    {10, -0.9f, 0, 0, GloveL},    // 11 hand
    {1, -0.45f, -0.8f, 0, -1},    // 12 hip
    {12, 0, 0, 0, Leg},           // 13 foot
    {1, 0, 1.0f, 0, -1},          // 14 neck
    {14, 0, 0, 0, -1},            // 15 head frame
    {15, 0, 0.9f, 0, Helmet},     // 16 head
    {16, 0, 0.1f, 0.85f, Visor},  // 17 visor
    {17, 0, 0, 0, -1},            // 18
    {17, 0, 0, 0, -1},            // 19
    {16, 0, 0, 0, -1},            // 20
    {20, 0, 0, 0, -1},            // 21
    {20, 0, 0, 0, -1},            // 22
    {16, 0.55f, 0.8f, 0, -1},     // 23 aerial base
    {23, 0, 0, 0, Aerial},        // 24 aerial
    {16, -0.55f, 0.8f, 0, -1},    // 25 aerial base
    {25, 0, 0, 0, Aerial},        // 26 aerial
    {16, 0, 0, 0, -1},            // 27
    {16, 0, 0, 0, -1},            // 28
    {16, 0, 0, 0, -1},            // 29
    {16, 0, 0, 0, -1},            // 30
    {16, 0, 0, 0, -1},            // 31
    {16, 0, 0, 0, -1},            // 32
    {15, 0, 3.2f, 0, -1},         // 33
    {33, 0, 0, 0, -1},            // 34
    {1, 0, 0.1f, 0.7f, Plate},    // 35 number plate
    {1, 0, 0.3f, -0.7f, Pack},    // 36 backpack
    {36, 0, 0, 0, -1},            // 37
    {36, 0, 0, 0, -1},            // 38
    {38, 0, 0, 0, -1},            // 39
};

struct Runner {
    std::array<std::unique_ptr<RunnerPart>, PartCount> parts = BuildParts();
    KwObject nodes[40];
    Runner() {
        for (int i = 0; i < 40; ++i) {
            const NodeRow& r = Nodes[i];
            nodes[i] = KwObject{0u, r.part >= 0 ? &parts[static_cast<std::size_t>(r.part)]->model : nullptr,
                                {r.x, r.y, r.z}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        }
        // Children and siblings from the parents, in the table's (pre-)order.
        for (int i = 1; i < 40; ++i) {
            KwObject* parent = &nodes[Nodes[i].parent];
            KwObject** link = &parent->child;
            while (*link) link = &(*link)->sibling;
            *link = &nodes[i];
        }
    }
};

const Runner RunnerBody;
const datalib::Exported RunnerExport{"object_al_kibrunner_kibrunner", &RunnerBody.nodes[0], DataKind::ChunkObject};

} // namespace
