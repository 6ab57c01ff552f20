// The real game, headless, plays the sample stage's road-object corner: the
// signboards in both looks and all three pictures and the ten road-side parts
// are placed with their displays, and the lead, set down between the two
// overlapping gravity cylinders, falls toward the axis of the one of
// priority 3 and is held against it and carried round it by its turn.
#include <gtest/gtest.h>

#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/RoadObjectStage.h"
#include "tests/support/SampleStage.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessroadobjects {

// Everything here is static because the stage calls Frame through a plain hook while the test body
// reads the results only after Play returns. Sightings latch: once true they stay true until the
// next SetUp.
struct RoadRun {
    static inline int frame = 0;
    static inline bool turned = false;
    static inline float nearest = 1e9f;
    static inline float turnedBy = 0.0f;
    static inline float startAngle = 0.0f;
    static inline int displays[10] = {};
    static inline bool signS = false, signboards = false, cylinders = false;
    static inline bool done = false;

    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        if (!w) return;
        const float cx = mksample::RoadCylX[0], cz = mksample::RoadCylZ;
        if (frame == 1) {
            // Starts the lead 40 out from the first cylinder's axis on its +x side, at the axis's
            // own z, so startAngle comes out as 0.
            w->position = {cx + 40.0f, 0.0f, cz};
            startAngle = std::atan2(w->position.z - cz, w->position.x - cx);
        }
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            // An entry is read only while it is alive and has a task; the rest of the table is
            // skipped.
            if (!s.entry || !(s.flags & SetStatusAlive) || !s.task) continue;
            const Task* t = s.task;
            signS = signS || t->display == SbSDisplay;
            signboards = signboards || t->display == SignboardsDisplay;
            cylinders = cylinders || t->display == GCylDisplay;
            if (t->display == RobjPlainDisplay || t->display == RobjScaledDisplay || t->display == RobjNearFadeDisplay) {
                // The three part displays share one set of kinds, read from scale.x; the range
                // check keeps the index inside displays.
                const int k = static_cast<int>(t->work->scale.x);
                if (k >= 0 && k < 10) displays[k] = 1;
            }
        }
        // From the +x side the axis lies toward -x. This must latch, since the direction swings
        // away from -x as the lead is carried round.
        turned = turned || (Gravity.direction.x < -0.99f);
        const float dx = w->position.x - cx, dz = w->position.z - cz;
        const float r = std::sqrt(dx * dx + dz * dz);
        // Distances count only after gravity has turned, so nearest measures the fall toward the
        // axis and not the placing.
        if (turned) nearest = std::fmin(nearest, r);
        const float a = std::atan2(dz, dx);
        // Wrapped into -pi..pi so that crossing atan2's jump counts as a short turn: from 3.0 to
        // -3.0 gives -6.0, then about 0.28.
        float d = a - startAngle;
        while (d > 3.14159265f) d -= 6.2831853f;
        while (d < -3.14159265f) d += 6.2831853f;
        // Keeps the widest angle reached, so coming back round toward the start does not lower it.
        turnedBy = std::fmax(turnedBy, std::fabs(d));
        done = frame > 300;
    }
};

class HeadlessRoadObjectRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        RoadRun::frame = 0;
        RoadRun::turned = RoadRun::signS = RoadRun::signboards = RoadRun::cylinders = RoadRun::done = false;
        RoadRun::nearest = 1e9f;
        RoadRun::turnedBy = 0.0f;
        for (int& d : RoadRun::displays) d = 0;
        samplestage::Stage::everyFrame = RoadRun::Frame;
        samplestage::Stage::onStart = samplestage::RoadObjects::Start;
        samplestage::Stage::onEnd = samplestage::RoadObjects::End;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        // Gravity is global and the cylinders turn it, so it is reset for whichever test follows.
        GravityReset();
    }
};

TEST_F(HeadlessRoadObjectRun, TheCornerShowsItsSignsAndPartsAndACylinderHoldsTheLead) {
    // Blank records leave the stick alone: the lead moves by gravity and the cylinder's turn. 1000
    // of them outlast the limit of 900 given to Play.
    std::vector<DemoRecord> records(1000);
    WriteDemo(records);
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    const auto to = dir.path() / "resource" / "gd_PC";
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_rob") + suffix;
        std::filesystem::copy_file(from / name, to / name);
    }
    ASSERT_TRUE(Play([] { return RoadRun::done; }, 900));
    EXPECT_TRUE(samplestage::RoadObjects::started);
    EXPECT_TRUE(RoadRun::signS);
    EXPECT_TRUE(RoadRun::signboards);
    EXPECT_TRUE(RoadRun::cylinders);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(RoadRun::displays[k], 1) << "part " << k;
    EXPECT_TRUE(RoadRun::turned) << "gravity toward the axis of priority 3";
    // Below 25 from a start of 40 means a fall of more than 15.
    EXPECT_LT(RoadRun::nearest, 25.0f) << "the lead fell against the cylinder";
    // 0.3 radians is about 17 degrees.
    EXPECT_GT(RoadRun::turnedBy, 0.3f) << "and was carried round it";
}

} // namespace headlessroadobjects
