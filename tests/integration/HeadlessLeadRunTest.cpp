// The real game, headless, plays the sample stage as a demo whose records
// script the first player's stick, jump and action buttons: the speed
// family's lead (character 0 as the program starts) stands, light-dashes
// along the course's ring line with the light shoes, runs up through its
// speed rows, brakes, jumps short and held, lands, homes onto the stage's
// attacker, is thrown up by the course's spring, catches the edge over the
// deep drop and runs off the shallow one, combos on a short hold of the action
// button, spin-charges and dashes on a long one, grinds a rail to its end,
// leaves it from a trick switch and jumps off a trick ramp, each with its score,
// and light-dashes along the course's second ring line into a light-dash
// stopper past it, which ends the dash.
// At every update the test sets the player at the start of each leg, as a
// restart would, and notes what it saw.
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageZones.h"
#include "src/figure/tavik/Tavik.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tests/support/SampleStage.h"
#include "tests/support/TestSupport.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace headlesslead {

using namespace testland;
using samplestage::PlayerProps;

enum LegId { Stand, LightDash, Run, Brake, TapJump, HeldJump, Homing, Spring, Edge, FallOff, Combo, SpinDash, Grind, TrickSwitch, Ramp, Stopped, LegCount };

struct Leg {
    const char* what;
    int frames;
    bool place;       // set the player at `start` (else it goes on from the last leg)
    KwVector start;
    Angle heading;
    Angle stick;
    float strength;
    int jumpAt;       // the leg's frame the jump button goes down (-1: never)
    int jumpUntil;    // the last frame it is held
    int jumpAgainAt;  // a second press in the air (-1: none)
    int actionAt = -1;     // the leg's frame the action button goes down (-1: never)
    int actionUntil = -1;  // the last frame it is held
};

constexpr float Lane(float z0, float z1) { return (z0 + z1) * 0.5f; }
constexpr Angle TowardPlusZ = 0x4000;

const Leg Legs[LegCount] = {
    {"stand", 40, true, {-180, 0, -120}, 0, 0, 0.0f, -1, -1, -1},
    {"light dash", 90, true, {40, 0, -140}, TowardPlusZ, TowardPlusZ, 0.0f, -1, -1, -1, 5, 5},
    {"run", 120, true, {-195, 0, -120}, 0, 0, 1.0f, -1, -1, -1},
    {"brake", 60, false, {}, 0, 0x8000, 1.0f, -1, -1, -1},
    {"tap jump", 90, true, {-150, 0, -100}, 0, 0, 0.0f, 5, 5, -1},
    {"held jump", 140, true, {-150, 0, -100}, 0, 0, 0.0f, 5, 60, -1},
    {"homing", 90, true, {-150, 0, -100}, 0, 0, 0.0f, 3, 3, 14},
    {"spring", 120, true, {40, 0, -20}, TowardPlusZ, TowardPlusZ, 1.0f, -1, -1, -1},
    {"edge over 100", 60, true, {DropX - 8, 0, Lane(DeepDropZ0, DeepDropZ1)}, 0, 0, 1.0f, -1, -1, -1},
    {"edge over 50", 110, true, {DropX - 8, 0, Lane(DropZ0, DropZ1)}, 0, 0, 1.0f, -1, -1, -1},
    {"combo", 120, true, {-180, 0, -120}, 0, 0, 0.0f, -1, -1, -1, 5, 14},
    {"spin dash", 120, true, {-195, 0, -120}, 0, 0, 0.0f, -1, -1, -1, 5, 44},
    {"grind", 150, true, {-190, 16, -20}, 0, 0, 0.3f, -1, -1, -1},
    {"trick switch", 150, true, {-190, 16, -20}, 0, 0, 0.3f, 14, 14, -1},
    {"ramp", 150, true, {-185, 8.5f, -170}, 0, 0, 1.0f, 8, 8, -1},
    {"stopped light dash", 50, true, {40, 0, 137}, TowardPlusZ, TowardPlusZ, 0.0f, -1, -1, -1, 5, 5},
};

// A light-dash stopper ("STOPLSD", class 21) just past the course's second
// ring line (rings at z 145, 155 and 165), where the dash would carry the
// lead on for some 60 units after its last ring, made as its placement makes
// it: a sphere of radius 4.
struct Stopper {
    static constexpr KwVector At = {40.0f, 6.0f, 176.0f};
    static void Make() {
        Task* task = TaskCreateWithWork(2, "SampleStopper", StopDashZoneExec, TaskWithWork);
        if (!task) return;
        task->work->position = {At.x, At.y, At.z};
        task->work->scale = {4.0f, 4.0f, 4.0f};
        task->work->rotation[2] = 1;  // the sphere
    }
};

// A trick ramp (class 24): a flat piece of moving land 8 above the floor,
// off the other legs' lanes, to run along and jump from.
struct TrickRamp {
    static constexpr float Height = 8.0f;
    static constexpr KwVector At = {-130.0f, Height, -170.0f};
    static inline std::unique_ptr<basicbuild::BasicModelData> model;
    static inline KwObject node = {};
    static void Start() {
        basicbuild::ModelDesc desc;
        desc.materials.push_back({});
        desc.points = {{-60, 0, -10}, {-60, 0, 10}, {60, 0, -10}, {60, 0, 10}};
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        quads.polygons.push_back({0, 1, 2, 3});
        desc.meshSets.push_back(quads);
        desc.radius = 62.0f;
        model = basicbuild::Build(desc);
        node = basicbuild::Node(&model->model);
        node.position = At;
        Task* task = TaskCreateWithWork(2, "SampleTrickRamp", EmptyFunc, TaskWithWork | TaskWithExtraWork);
        if (!task) return;
        task->work->position = {At.x, At.y, At.z};
        task->work->objectClass = 24;
        task->work->rotation[1] = 0x4000;  // its launch points along +x, the way the leg runs
        task->destructor = [](Task* self) { DynamicLandRemove(self, &node); };
        DynamicLandAdd(LandFlagMoving | LandFlagSolid, &node, task);
    }
};

// A rail 8 above the floor along +x: landing on it starts the grind.
struct Rail {
    static constexpr PathPoint1 points[3] = {
        {0, 0, 70.0f, -200.0f, 8.0f, -20.0f},
        {0, 0, 70.0f, -130.0f, 8.0f, -20.0f},
        {0, 0, 0.0f, -60.0f, 8.0f, -20.0f},
    };
    static inline PathData path = {1, 3, 140.0f, points, PathCtrlOrientedUp};
    static inline PathData* list[] = {&path, nullptr};
    // A trick switch (class 20) on the rail, in place only for its leg.
    static inline CollisionShape switchShape = {0, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 6.0f, 0, 0, 0, 0, 0, 0};
    static inline Task* trickSwitch = nullptr;
    static constexpr KwVector SwitchAt = {-110.0f, 8.0f, -20.0f};

    static void Start() {
        PathManagerInit(list);
        trickSwitch = PlayerProps::Make("SampleTrickSwitch", &switchShape, 4, 0, {0, -5000, 0});
        if (trickSwitch && trickSwitch->work) trickSwitch->work->objectClass = 20;
        TrickRamp::Start();
    }
};

// What each leg saw.
struct Seen {
    std::set<int> actions;
    std::set<int> runRows;  // the rows played while running
    float highest = -1e9f;
    float lowest = 1e9f;
    float farthestX = -1e9f;
    int lastAction = -1;
    int rings = 0;          // taken since the leg's start
    int scorePopups = 0;    // trick scores shown since the leg's start
    float startY = 0.0f;
    bool landed = false;    // on the ground again after having left it
    bool airborne = false;
    float closest = 1e9f;   // to the attacker
    float farthestZ = -1e9f;
    std::vector<int> order; // the actions in the order they began
};

struct LeadRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline int characterId = -1;
    static inline int ringsAtStart = 0;
    static inline int popupsSeen = 0;

    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        const KwVector away = {0, -5000, 0};
        PlayerProps::attacker->work->position = {away.x, away.y, away.z};
        if (!l.place) return;
        // The light shoes only for the light dash along the course's first ring line.
        if (leg == LightDash || leg == Stopped) cw->upgradeBits |= 0x1;
        else cw->upgradeBits &= ~0x1u;
        ringsAtStart = Rings[0];
        popupsSeen = PopupCount;
        w->position = {l.start.x, l.start.y, l.start.z};
        w->rotation[0] = w->rotation[2] = 0;
        w->rotation[1] = l.heading;
        v->angles[1] = l.heading;
        v->velocity = {0, 0, 0};
        w->mode = 0;
        w->timer = 0;
        w->flags = (l.start.y > 0.5f ? 0 : PlayerStatusGround) | (w->flags & PlayerStatusForced);
        cw->localVelocity = {0, 0, 0};
        cw->groundNormal = {0, 1, 0};
        if (Rail::trickSwitch && Rail::trickSwitch->work) {
            const KwVector at = leg == TrickSwitch ? Rail::SwitchAt : away;
            Rail::trickSwitch->work->position = {at.x, at.y, at.z};
        }
        if (leg == Ramp) {
            v->velocity = {7.0f, 0, 0};
            cw->localVelocity = {7.0f, 0, 0};
        }
        if (leg == Grind || leg == TrickSwitch) {
            // Coming in along the rail at a run, faster for the switch's scoring band.
            const float speed = leg == Grind ? 4.0f : 6.0f;
            v->velocity = {speed, 0, 0};
            cw->localVelocity = {speed, 0, 0};
        }
        if (leg == Stopped) Stopper::Make();
        if (leg == Homing)
            PlayerProps::attacker->work->position = {l.start.x + 30.0f, l.start.y + 8.0f, l.start.z};
    }
    static void Frame() {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        characterId = cw->characterId;
        if (leg >= 0 && leg < LegCount) {
            Seen& s = seen[leg];
            s.actions.insert(w->mode);
            if (w->mode == 1) s.runRows.insert(cw->motion.requestedRow);
            s.highest = std::max(s.highest, w->position.y);
            s.lowest = std::min(s.lowest, w->position.y);
            s.farthestX = std::max(s.farthestX, w->position.x);
            s.farthestZ = std::max(s.farthestZ, w->position.z);
            if (s.order.empty() || s.order.back() != w->mode) s.order.push_back(w->mode);
            s.lastAction = w->mode;
            s.rings = Rings[0] - ringsAtStart;
            // Popups end on their own: count each one that appears.
            if (PopupCount > popupsSeen) s.scorePopups += PopupCount - popupsSeen;
            popupsSeen = PopupCount;
            const bool ground = (w->flags & PlayerStatusGround) != 0;
            s.airborne = s.airborne || !ground;
            s.landed = s.landed || (s.airborne && ground);
            const TaskWork* a = PlayerProps::attacker->work;
            if (leg == Homing && a->position.y > -1000.0f) {
                const float dx = a->position.x - w->position.x, dy = a->position.y + 2.0f - w->position.y,
                            dz = a->position.z - w->position.z;
                s.closest = std::min(s.closest, dx * dx + dy * dy + dz * dz);
            }
        }
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; })) {
            Place(Legs[leg]);
            seen[leg].startY = w->position.y;
        }
    }
};

std::vector<DemoRecord> DemoScript() {
    return odytest::DemoLegScript(Legs, LegCount, [](const Leg& l, int i) {
        DemoRecord r = {};
        r.angle1 = static_cast<std::uint32_t>(l.stick);
        r.strength1 = l.strength;
        if (l.jumpAt >= 0 && i >= l.jumpAt && i <= l.jumpUntil) r.held[0] |= PadA;
        if (i == l.jumpAt || i == l.jumpAgainAt) r.held[0] |= PadA, r.pressed[0] |= PadA;
        if (l.actionAt >= 0 && i >= l.actionAt && i <= l.actionUntil) r.held[0] |= PadB;
        if (i == l.actionAt) r.pressed[0] |= PadB;
        return r;
    });
}

class HeadlessLeadRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        for (Seen& s : LeadRun::seen) s = {};
        LeadRun::leg = -1;
        LeadRun::legFrame = 0;
        LeadRun::characterId = -1;
        samplestage::Stage::props = true;
        samplestage::Stage::course = true;
        samplestage::Stage::everyFrame = LeadRun::Frame;
        samplestage::Stage::onStart = Rail::Start;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        StageHooks = {};
    }
};

TEST_F(HeadlessLeadRun, StandsLightDashesRunsBrakesJumpsHomesIsSprungCatchesTheEdgeCombosDashesGrindsAndJumpsTricks) {
    WriteDemo(DemoScript());
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return LeadRun::leg >= LegCount; }, 2400));
    ASSERT_EQ(LeadRun::leg, LegCount) << "every leg was played";
    EXPECT_EQ(LeadRun::characterId, 0);
    const Seen* s = LeadRun::seen;
    EXPECT_EQ(s[Stand].actions, std::set<int>{0}) << "standing still it stays standing";
    EXPECT_TRUE(s[headlesslead::Run].actions.count(1));
    EXPECT_GE(s[headlesslead::Run].runRows.size(), 3u) << "it runs up through its speed rows";
    EXPECT_TRUE(s[Brake].actions.count(12)) << "the stick turned back brakes it";
    for (const LegId l : {TapJump, HeldJump}) {
        EXPECT_TRUE(s[l].actions.count(6)) << Legs[l].what;
        EXPECT_TRUE(s[l].landed) << Legs[l].what << " lands again";
    }
    EXPECT_GT(s[TapJump].highest, 2.0f);
    EXPECT_GT(s[HeldJump].highest, s[TapJump].highest + 5.0f) << "a held jump goes higher";
    EXPECT_TRUE(s[Homing].actions.count(13)) << "the press in the air homes";
    EXPECT_LT(s[Homing].closest, 5.0f * 5.0f) << "onto the attacker";
    EXPECT_TRUE(s[Spring].actions.count(7)) << "the spring throws it";
    EXPECT_GE(s[Spring].highest, 20.0f);
    EXPECT_TRUE(s[Edge].actions.count(11)) << "catches the edge over 100";
    EXPECT_GT(s[Edge].lowest, -1.0f) << "and stays on top";
    EXPECT_FALSE(s[FallOff].actions.count(11)) << "no catch over 50";
    EXPECT_TRUE(s[FallOff].actions.count(10));
    EXPECT_NEAR(s[FallOff].lowest, -50.0f, 0.05f) << "lands on the lower floor";
    EXPECT_TRUE(s[LightDash].actions.count(59)) << "the action button by the ring line light-dashes";
    EXPECT_EQ(s[LightDash].rings, 5) << "along all five rings";
    EXPECT_TRUE(s[Combo].actions.count(61)) << "a short hold combos";
    EXPECT_TRUE(s[Combo].actions.count(64)) << "and finishes";
    EXPECT_EQ(s[Combo].lastAction, 0) << "standing again after the finish";
    EXPECT_TRUE(s[SpinDash].actions.count(3)) << "a long hold charges";
    EXPECT_TRUE(s[SpinDash].actions.count(4)) << "letting go dashes";
    EXPECT_GT(s[SpinDash].farthestX, Legs[SpinDash].start.x + 100.0f);
    EXPECT_TRUE(s[Grind].actions.count(71)) << "lands on the rail and grinds";
    EXPECT_GT(s[Grind].farthestX, Rail::points[2].x) << "to the rail's end";
    EXPECT_TRUE(s[Grind].actions.count(10)) << "and drops off it";
    EXPECT_TRUE(s[Grind].landed);
    EXPECT_EQ(s[Grind].scorePopups, 0) << "dropping off the end scores nothing";
    EXPECT_TRUE(s[TrickSwitch].actions.count(73)) << "the jump on the switch is a trick jump";
    EXPECT_EQ(s[TrickSwitch].scorePopups, 1) << "its score shown at the landing";
    EXPECT_TRUE(s[Ramp].actions.count(75)) << "a jump at a run on the ramp launches";
    EXPECT_GT(s[Ramp].farthestX, TrickRamp::At.x + 60.0f) << "along the ramp's heading";
    EXPECT_EQ(s[Ramp].scorePopups, 1) << "its score shown at the landing";
    // The stopper ends the dash: it falls from there with no forward speed.
    const std::vector<int>& stopped = s[Stopped].order;
    const auto dash = std::find(stopped.begin(), stopped.end(), 59);
    ASSERT_NE(dash, stopped.end()) << "light-dashes along the second line";
    ASSERT_NE(dash + 1, stopped.end());
    EXPECT_EQ(*(dash + 1), 10) << "the stopper drops it out of the dash";
    EXPECT_EQ(s[Stopped].rings, 3) << "along the line's three rings";
    EXPECT_LT(s[Stopped].farthestZ, Stopper::At.z + 6.0f) << "it goes no farther than the stopper";
}

} // namespace headlesslead
