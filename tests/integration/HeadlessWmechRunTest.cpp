// The real game, headless, on the sample stage with a test guard robot built
// from the boss library: it keeps a boss record with a gauge and voice cues,
// a weak point, jets, a lock-on cursor with the rotary gun's fire, and four
// missiles in its racks. It makes one aimed pass over the lead, who walks to
// and fro for ten seconds under it, then fires its salvo at where the lead
// stood; the lead, walking on, is not where they land. Then the robot hovers
// low, the lead homes onto its weak point, which goes inert until the robot
// restores it; and when the robot goes, its gauge and voice cues go with it.
#include <gtest/gtest.h>

#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/Wmech.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace headlesswmech {

constexpr int PassFrames = 360;
constexpr int SalvoAt = 380;
constexpr float PassSpeed = 0.8f;
// After the salvo the robot hovers low; the lead is put beside it, jumps and
// homes onto the weak point.
constexpr int HoverAt = 620;
constexpr int PlaceAt = 630;
constexpr int JumpAt = 640;
constexpr int HomeAt = 652;
constexpr int ResetAt = 740;
constexpr int EndAt = 760;

struct Robot {
    static inline Task* task = nullptr;
    static inline Task* cursor = nullptr;
    static inline Task* controller = nullptr;
    static inline Task* pit = nullptr;
    static inline Task* gauge = nullptr;
    static inline Task* missiles[4] = {};
    static inline KwVector muzzle{}, nozzle{}, velocity{};
    static inline KwVector tubes[4] = {};
    static inline int frame = 0;
    // What the run reads.
    static inline int playFrames = 0;
    static inline int yawOutside = 0;
    static inline std::int32_t mostYaw = 0;
    static inline int bulletsSeen = 0;
    static inline int jetsSeen = 0;
    static inline int lineHits = 0;
    static inline int exploded = 0;
    static inline float nearestBlast = 1e9f;
    static inline bool gaugeEnded = false;
    static inline int pitHitAt = -1;
    static inline int activeWhileHurt = 0;
    static inline bool activeAfterReset = false;

    static void Reset() {
        task = cursor = controller = pit = gauge = nullptr;
        std::fill(std::begin(missiles), std::end(missiles), nullptr);
        frame = playFrames = yawOutside = bulletsSeen = jetsSeen = lineHits = exploded = 0;
        mostYaw = 0;
        nearestBlast = 1e9f;
        gaugeEnded = false;
        pitHitAt = -1;
        activeWhileHurt = 0;
        activeAfterReset = false;
    }
    static int Children(Task* parent, TaskFunc exec) {
        int n = 0;
        Task* const head = parent ? parent->child : nullptr;
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) n += t->exec == exec ? 1 : 0;
        return n;
    }
    static void Points() {
        const TaskVector& p = task->work->position;
        muzzle = {p.x, p.y - 5.0f, p.z - 4.0f};
        nozzle = {p.x, p.y - 6.0f, p.z + 4.0f};
        for (int i = 0; i < 4; ++i) tubes[i] = {p.x - 6.0f + 4.0f * static_cast<float>(i), p.y + 2.0f, p.z};
    }
    static void Destruct(Task* t) { BossWorkFree(t); }
    // The last child of the robot: it runs after the cursor in each update
    // and sees the firing line's hit before the lead's next update takes it.
    static void Watch(Task*) {
        const TaskWork* p1 = PlayerTaskWorks[0];
        if (p1 && (p1->flags & 0x0004)) ++lineHits;
    }
    static void Exec(Task* t) {
        ++frame;
        TaskWork* w = t->work;
        if (frame <= PassFrames) {
            w->position.z -= PassSpeed;
            velocity = {0.0f, 0.0f, -PassSpeed};
        } else {
            velocity = {0.0f, 0.0f, 0.0f};
        }
        Points();
        if (frame <= PassFrames) {
            const KwVector down = {0.0f, -1.0f, 0.5f};
            WmechJetCreate(t, &nozzle, 2, &down);
        }
        if (frame == PassFrames + 10 && cursor) {
            cursor->exec = TaskFree;  // the end of the pass
            cursor = controller = nullptr;
        }
        const TaskWork* p1 = PlayerTaskWorks[0];
        if (frame == SalvoAt && p1) {
            const std::int32_t spread[4] = {-2048, -683, 683, 2048};
            for (int i = 0; i < 4; ++i)
                WmechMissileLaunch(missiles[i], p1->position.x, p1->position.y, p1->position.z, spread[i], 1.8f);
        }
        // A missile that exploded in the last update frees itself in this one.
        for (Task*& m : missiles) {
            if (!m || m->exec != TaskFree) continue;
            ++exploded;
            if (p1) {
                const float dx = m->work->position.x - p1->position.x, dz = m->work->position.z - p1->position.z;
                nearestBlast = std::min(nearestBlast, std::sqrt(dx * dx + dz * dz));
            }
            m = nullptr;
        }
        if (frame == HoverAt) {
            // Side on to the lead, so its weak point lies on the lead's line.
            w->position = {354.0f, 16.0f, -82.0f};
            w->rotation[1] = 0x4000;
        }
        // The weak point's hit: it goes inert and the boss loses a hit point
        // until the robot restores it.
        BossWork* b = BossWorkOf(t);
        if (pit && b) {
            if (pitHitAt < 0 && ColliWasDamaged(pit)) {
                pitHitAt = frame;
                WmechPitHit(pit);
                b->health -= 1.0f;
            }
            if (pitHitAt >= 0 && frame < ResetAt && (pit->work->flags & WmechPitActive)) ++activeWhileHurt;
            if (frame == ResetAt && pitHitAt >= 0) WmechPitReset(pit);
            if (frame == ResetAt + 2) activeAfterReset = (pit->work->flags & WmechPitActive) != 0;
        }
        if (b) BossSetCameraPoint(&velocity, b, &muzzle);
    }
    static void Start() {
        Reset();
        task = TaskCreateWithWork(3, "WmechTestRobot", Exec, TaskWithWork);
        if (!task) return;
        BossWork* b = BossWorkAlloc(task, 1);
        if (!b) return;
        task->destructor = Destruct;
        task->work->position = {350.0f, 30.0f, 110.0f};
        task->work->rotation[1] = 0x8000;  // facing -z, toward the lead
        b->health = 4.0f;
        Points();
        gauge = CreateBossPowerGuage(nullptr, &b->health);
        b->gauge = gauge;
        WmechAdxCreate(1, &b->health);
        static const WmechPitDesc pitDesc = {1, nullptr, nullptr, 400.0f};
        WmechPitDesc desc = pitDesc;
        desc.position = &task->work->position;
        desc.angles = task->work->rotation;
        pit = WmechPitCreate(task, &desc);
        static WmechCursorParams params = {40.0f, 32, {0, 0x1400, 0x1800}, {0, -0x1400, -0xC00}, &muzzle};
        cursor = WmechCursorCreate(&params, task);
        if (cursor) {
            cursor->work->mode = 1;
            const WmechGunCtrlRecord gun = {0, &muzzle, &cursor->work->position, &velocity};
            WmechGunCtrlCreate(cursor, &gun);
            controller = cursor->child;
        }
        for (int i = 0; i < 4; ++i) missiles[i] = WmechMissileCreate(task, &tubes[i], task->work->rotation, 400.0f);
        TaskCreateChild(0, Watch, task);
    }
    static void End() {
        if (task) TaskFree(task);
        task = nullptr;
    }
    static int Live(const char* name) {
        int n = 0;
        for (int level = 0; level < TaskLevelCount; ++level) {
            Task* const head = TaskLevelHeads[level];
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
                n += t->name && std::strcmp(t->name, name) == 0 ? 1 : 0;
        }
        return n;
    }
    static void Frame() {
        ++playFrames;
        if (playFrames == 1) {
            const float lane[3] = {345.0f, 0.0f, -90.0f};  // a plain stretch of the sample course
            PlayerPlace(0, lane, 0);
        }
        if (playFrames == PlaceAt) {
            const float beside[3] = {320.0f, 0.0f, -90.0f};
            PlayerPlace(0, beside, 0);  // facing +x, toward the robot
        }
        if (cursor) {
            const std::int32_t yaw = cursor->work->rotation[1];
            if (yaw < -0x1400 || yaw > 0x1400) ++yawOutside;
            if (std::abs(yaw) > std::abs(mostYaw)) mostYaw = yaw;
            if (controller) bulletsSeen = std::max(bulletsSeen, Children(controller, WmechGunBulletExec));
        }
        if (task) jetsSeen = std::max(jetsSeen, Children(task, WmechJetExec));
        // The boss goes: its gauge and voice cues end with it.
        if (playFrames == EndAt && task) {
            gaugeEnded = Live("BossPowerGuageExec") == 1 && Live("WmechAdxExec") == 1;
            TaskFree(task);
            task = cursor = controller = pit = nullptr;
        }
        if (playFrames == EndAt + 5)
            gaugeEnded = gaugeEnded && Live("BossPowerGuageExec") == 0 && Live("WmechAdxExec") == 0;
    }
};

class HeadlessWmechRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        Robot::Reset();
        samplestage::Stage::onStart = Robot::Start;
        samplestage::Stage::onEnd = Robot::End;
        samplestage::Stage::everyFrame = Robot::Frame;
    }
};

TEST_F(HeadlessWmechRun, TheRobotSweepsTheLeadMissesWithItsSalvoAndIsHitAtItsWeakPoint) {
    // Ten seconds of walking to and fro along x (angle 0 is +x); when the
    // salvo leaves the racks the lead walks on along +x, out of its way. Then
    // it is put beside the hovering robot, jumps and homes onto it.
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 800; ++i) {
        DemoRecord r = {};
        if (i >= SalvoAt && i < SalvoAt + 60) {
            r.strength1 = 0.8f;
        } else if (i < 600) {
            r.angle1 = (i / 60) % 2 ? 0x8000u : 0u;
            r.strength1 = 0.4f;
        }
        if (i == JumpAt || i == HomeAt) r.pressed[0] = PadA;
        if ((i >= JumpAt && i < JumpAt + 8) || i == HomeAt) r.held[0] = PadA;
        records.push_back(r);
    }
    records.resize(records.size() + 300, DemoRecord{});
    WriteDemo(records);
    ASSERT_TRUE(Play([] { return Robot::playFrames >= EndAt + 10; }, 1200));
    ASSERT_GE(Robot::playFrames, EndAt + 10);
    EXPECT_EQ(Robot::yawOutside, 0) << "the cursor stays within the gun's limits";
    EXPECT_NE(Robot::mostYaw, 0) << "and turns after the lead";
    EXPECT_GT(Robot::bulletsSeen, 0) << "tracers in flight";
    EXPECT_GT(Robot::jetsSeen, 0) << "jet puffs behind the robot";
    EXPECT_GT(Robot::lineHits, 0) << "the lead was caught under the firing line";
    EXPECT_EQ(Robot::exploded, 4) << "the whole salvo went off";
    EXPECT_GT(Robot::nearestBlast, 8.0f) << "none where the lead had walked on to";
    EXPECT_GE(Robot::pitHitAt, JumpAt) << "the lead homed onto the weak point";
    EXPECT_EQ(Robot::activeWhileHurt, 0) << "inert after the hit";
    EXPECT_TRUE(Robot::activeAfterReset) << "a target again once reset";
    EXPECT_TRUE(Robot::gaugeEnded) << "the gauge and the voice cues end with their boss";
}

} // namespace headlesswmech
