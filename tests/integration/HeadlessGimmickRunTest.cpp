// The real game, headless, on the sample stage with its gimmicks: the runner
// stands on a silo's plate (the missile flies and breaks the linked cage),
// walks into a balloon (ten rings) and waits in the pool over the air vent
// (it breathes), while the stamping crusher cycles and the stage's dynamite
// table counts its group; last it spin-dashes through the group's two sticks,
// which blow up one after the other. The gimmicks draw with the pictures of
// the stage's textures.
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/OBJECT/GimmickInternal.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tools/mksample/GimmickSetFiles.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace headlessgimmicks {

using namespace mksample;

constexpr int BalloonFrame = 520;
constexpr int PoolFrame = 700;
constexpr int DynamiteFrame = 1000;
constexpr int ChargeFrame = DynamiteFrame + 20;
constexpr int LastFrame = 1150;

// The live task of a placed row, or null.
Task* Placed(int row) {
    for (int i = 0; i < SetStatusCount; ++i) {
        const SetStatus& s = SetStatusTable[i];
        if (s.entry && (s.entry->id & 0x7FFF) == row && (s.flags & SetStatusAlive) && s.task && s.task->work)
            return s.task;
    }
    return nullptr;
}
bool LevelHas(int level, const char* name) {
    Task* head = TaskLevelHeads[level];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == name) return true;
    return false;
}
bool Retired(int row) {
    for (int i = 0; i < SetStatusCount; ++i) {
        const SetStatus& s = SetStatusTable[i];
        if (s.entry && (s.entry->id & 0x7FFF) == row) return !(s.flags & SetStatusActive);
    }
    return false;
}

struct GimmickRun {
    static inline int frame = 0;
    static inline bool siloFlew = false;
    static inline bool cageBroken = false;
    static inline std::set<int> crusherStates;
    static inline int ringsAfterBalloon = 0;
    static inline int dynamites = -1;
    static inline std::vector<int> dynamiteCounts;
    static inline bool breathed = false;
    static inline bool siloPictures = false;
    static inline bool done = false;

    static void Put(const float* at, bool onGround) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        w->position = {at[0], at[1], at[2]};
        w->flags = onGround ? PlayerStatusGround : 0;
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        v->velocity = {0.0f, 0.0f, 0.0f};
    }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        if (!w || !PlayerCharacterWorks[0]) return;
        // On the silo's plate until the balloon's turn.
        const float plate[3] = {GimmickSiloAt[0] - 15.1f, 0.0f, GimmickSiloAt[2]};
        if (frame < BalloonFrame) Put(plate, true);
        if (frame == BalloonFrame) {
            const float at[3] = {GimmickBalloonAt[0], 0.0f, GimmickBalloonAt[2]};
            Put(at, true);
        }
        // Both sticks count, also when out of range.
        if (frame == PoolFrame + 10) dynamites = DynamiteGroupCount(GimmickDynamiteGroup);
        // Out of the pool, standing short of the first stick, facing it.
        if (frame >= DynamiteFrame && frame < DynamiteFrame + 5) {
            const float before[3] = {GimmickDynamiteAt[0][0] - 30.0f, 0.0f, GimmickDynamiteAt[0][2]};
            Put(before, true);
            w->mode = 0;  // out of the breathing
            w->rotation[1] = 0;
        }
        if (frame >= PoolFrame && frame < PoolFrame + 5) {
            const float pool[3] = {GimmickVentAt[0], GimmickVentAt[1] + 2.0f, GimmickVentAt[2]};
            Put(pool, false);
        }
        // The bubble's touch asks for the breathe action (the glints show it burst on the runner).
        if (frame >= PoolFrame && (w->subMode == 25 || w->mode == 53 || LevelHas(3, "bubble_crush_exec"))) breathed = true;
        if (Task* silo = Placed(GimmickSilo); silo && silo->work->mode == SiloFlying) siloFlew = true;
        cageBroken = cageBroken || Retired(GimmickCage);
        if (Task* crusher = Placed(GimmickCrusher)) crusherStates.insert(crusher->work->subMode);
        if (frame == PoolFrame - 1) ringsAfterBalloon = Rings[0];
        if (frame >= DynamiteFrame) {
            const int n = DynamiteGroupCount(GimmickDynamiteGroup);
            if (dynamiteCounts.empty() || dynamiteCounts.back() != n) dynamiteCounts.push_back(n);
        }
        // The silo's and the iron container's pictures come from the stage's textures.
        if (GimTexList(GimTex::SiloBase)->textures[0].memEntry && GimTexList(GimTex::SiloPlate)->textures[1].memEntry &&
            GimTexList(GimTex::IronContainer)->textures[0].memEntry)
            siloPictures = true;
        if (frame >= LastFrame) done = true;
    }
};

class HeadlessGimmickRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        GimmickRun::frame = 0;
        GimmickRun::siloFlew = GimmickRun::cageBroken = GimmickRun::breathed = GimmickRun::done = false;
        GimmickRun::crusherStates.clear();
        GimmickRun::ringsAfterBalloon = 0;
        GimmickRun::dynamites = -1;
        GimmickRun::dynamiteCounts.clear();
        samplestage::Stage::gimmicks = true;
        samplestage::Stage::everyFrame = GimmickRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        StageHooks = {};
    }
};

TEST_F(HeadlessGimmickRun, EveryGimmickWorksOnTheSampleLand) {
    std::vector<DemoRecord> records(LastFrame + 300);
    // The action button held long enough for the spin charge, then let go:
    // the spin dash rolls along +x through both sticks.
    for (int i = ChargeFrame; i < ChargeFrame + 40; ++i) records[i].held[0] |= PadB;
    records[ChargeFrame].pressed[0] |= PadB;
    WriteDemo(records);
    std::vector<std::string> files = {"set0002_gim_s.bin", "set0002_gim_u.bin", "sikake_02_128.GVR", "sikake_03_64.GVR",
                                      "sikake_04_64.GVR"};
    for (const GimmickTexture& t : GimmickTextures) files.push_back(std::string(t.name) + ".GVR");
    for (const std::string& name : files)
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(Play([] { return GimmickRun::done; }, LastFrame + 200));
    EXPECT_TRUE(samplestage::Stage::gimmicksStarted) << "the stage placed its gimmicks";
    EXPECT_TRUE(GimmickRun::siloFlew) << "the plate launched the missile";
    EXPECT_TRUE(GimmickRun::cageBroken) << "its arrival broke the linked cage";
    EXPECT_EQ(GimmickRun::crusherStates, (std::set<int>{CrusherTop, CrusherRising, CrusherFalling, CrusherDown}));
    EXPECT_GE(GimmickRun::ringsAfterBalloon, 10) << "the balloon popped into ten rings";
    EXPECT_EQ(GimmickRun::dynamites, 2) << "the stage counts its dynamite group";
    EXPECT_EQ(GimmickRun::dynamiteCounts, (std::vector<int>{2, 1, 0})) << "the dash lit one stick after the other";
    EXPECT_TRUE(GimmickRun::breathed) << "the runner took air from the vent's bubble";
    EXPECT_TRUE(GimmickRun::siloPictures) << "the gimmicks drew with the stage's pictures";
}

} // namespace headlessgimmicks
