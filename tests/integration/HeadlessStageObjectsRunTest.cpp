// The real game, headless, plays the sample stage's short course with the
// common stage objects: the runner (the speed family's lead) runs up the lane x = 40
// through a ring line, onto a spring that throws it up onto the ledge, through
// the item box there (ten rings and a panel entry), over the dash panel and
// through the save point to the goal ring, which clears the stage.
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace headlessstageobjects {

// Heading and stick toward +z.
constexpr Angle TowardPlusZ = 0x4000;
// The demo records during which the stick is let go (the spring's flight).
constexpr int FlightFrom = 110;
constexpr int FlightTo = 168;

struct CourseRun {
    static inline int frame = 0;
    static inline int mostRings = 0;
    static inline float highest = -1e9f;
    static inline bool panelShown = false;
    static inline bool boxBroken = false;
    static inline bool boosted = false;
    static inline int clearedAt = -1;
    static inline bool done = false;
    static inline std::uint32_t scoreAtClear = 0;
    static inline bool tallyRan = false;
    // The result scene: the lead's pose and the camera that shows it.
    static inline bool posed = false;
    static inline int poseFrames = 0;
    static inline bool poseCamera = false;

    static void Place() {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        w->position = {40.0f, 0.0f, -140.0f};
        w->rotation[0] = w->rotation[2] = 0;
        w->rotation[1] = TowardPlusZ;
        v->angles[1] = TowardPlusZ;
        w->flags = PlayerStatusGround;
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        v->velocity = {0.0f, 0.0f, 0.0f};
    }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        if (frame == 1) Place();
        mostRings = std::max<int>(mostRings, Rings[0]);
        highest = std::max(highest, w->position.y);
        panelShown = panelShown || ItemPanelTasks[0];
        boosted = boosted || cw->localVelocity.x > 9.0f;
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            // A status keeps its task's address after the task ends: only a live one is read.
            if (s.entry && (s.flags & SetStatusAlive) && s.task && s.task->exec == ItemBoxExec &&
                (s.flags & SetStatusObject4))
                boxBroken = true;
        }
        if (StageCleared && clearedAt < 0) {
            clearedAt = frame;
            scoreAtClear = Score;
        }
        tallyRan = tallyRan || ResultRunning;
        if (ResultRunning) {
            // The forced pose (18) posed by the victory row, held from one update to the next.
            const bool inPose = w->mode == 18 && cw->motion.requestedRow == 54 && cw->motion.currentRow == 54;
            posed = posed || inPose;
            if (inPose) ++poseFrames;
            poseCamera = poseCamera || CameraGetMode(0, 13) == CamMotion;
        }
        if (clearedAt >= 0 && frame > clearedAt + 120) done = true;
    }
};

class HeadlessStageObjectsRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        CourseRun::frame = 0;
        CourseRun::mostRings = 0;
        CourseRun::highest = -1e9f;
        CourseRun::panelShown = CourseRun::boxBroken = CourseRun::boosted = CourseRun::done = false;
        CourseRun::clearedAt = -1;
        CourseRun::scoreAtClear = 0;
        CourseRun::tallyRan = false;
        CourseRun::posed = CourseRun::poseCamera = false;
        CourseRun::poseFrames = 0;
        samplestage::Stage::course = true;
        samplestage::Stage::everyFrame = CourseRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        StageHooks = {};
    }
};

TEST_F(HeadlessStageObjectsRun, FromTheStartToTheGoal) {
    std::vector<DemoRecord> records(2);
    // The stick toward +z, let go while the spring throws the runner up.
    for (int i = 0; i < 900; ++i) {
        DemoRecord r = {};
        r.angle1 = static_cast<std::uint32_t>(TowardPlusZ);
        r.strength1 = i >= FlightFrom && i < FlightTo ? 0.0f : 1.0f;
        records.push_back(r);
    }
    records.resize(records.size() + 300);
    WriteDemo(records);
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return CourseRun::done; }, 1500));
    EXPECT_TRUE(samplestage::Stage::courseStarted) << "the stage placed its course";
    EXPECT_GE(CourseRun::highest, 20.0f) << "the spring threw the runner up onto the ledge";
    EXPECT_TRUE(CourseRun::boxBroken) << "the item box on the ledge broke";
    EXPECT_TRUE(CourseRun::panelShown) << "its item came up in the panel";
    EXPECT_GE(CourseRun::mostRings, 5 + 10) << "the ring line and the box's ten rings";
    EXPECT_TRUE(CourseRun::boosted) << "the dash panel boosted the runner";
    EXPECT_EQ(RestartRecords[0].checkpoint, 0) << "the save point stored the restart point";
    EXPECT_GT(RestartRecords[0].position[2], 100.0f);
    EXPECT_GE(CourseRun::clearedAt, 0) << "the goal ring cleared the stage";
    // Ten points for each of the eight rings collected, a hundred for the box of ten rings.
    EXPECT_EQ(CourseRun::scoreAtClear, 8u * 10 + 100u);
    EXPECT_TRUE(CourseRun::tallyRan) << "the clear started the result tally";
    EXPECT_TRUE(CourseRun::posed) << "the lead strikes his victory pose for the result";
    EXPECT_GT(CourseRun::poseFrames, 30) << "and holds it";
    EXPECT_TRUE(CourseRun::poseCamera) << "the victory camera shows him";
}

} // namespace headlessstageobjects
