// The real game, headless, plays the sample stage's flute pedestal corner:
// the runner, who knows the melody, stands before the pedestal of link 1 and
// presses the action button it offers. The flute plays, the link switches on,
// and everything on it answers: the door grinds open, the ring line's rings
// appear one after another away from the trigger point, and the platform
// fades in and stays solid.
#include <gtest/gtest.h>

#include "src/OBJECT/StageHuntObjects.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/PedestalStage.h"
#include "tests/support/SampleStage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace headlesspedestal {

// Faces the pedestal from the start position, which lies 25 short of it in z.
constexpr Angle TowardPlusZ = 0x4000;
// Leaves the runner time to stand there and be offered the action before the button goes down.
constexpr int PressAt = 40;  // demo records before the press

// Watches the run from the stage's per-frame hook. The state is static because the hook is a plain
// function with no object behind it; the fixture resets it before the run.
struct PedestalRun {
    static inline int frame = 0;
    static inline bool offered = false;
    // Stays -1 until the link is first seen on; ring times are counted from this frame.
    static inline int playedAt = -1;
    static inline bool flute = false;
    static inline float doorOpen = 0.0f;
    static inline int ringOrder[mksample::PedSampleRingCount] = {};
    static inline int ringsMade = 0;
    static inline bool platformFading = false;
    static inline bool platformSolid = false;
    static inline bool done = false;

    // Finds the first living placed object that runs the given function, or null. It is looked up
    // anew every frame instead of being kept, so a task that has ended is never followed through
    // an old pointer.
    static Task* Placed(TaskFunc exec) {
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.flags & SetStatusAlive) && s.task && s.task->exec == exec) return s.task;
        }
        return nullptr;
    }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        // Placed once only; from then on the demo and the game move the runner.
        if (frame == 1) {
            w->position = {mksample::PedSamplePedestal[0], 0.0f, mksample::PedSamplePedestal[2] - 25.0f};
            w->rotation[0] = w->rotation[2] = 0;
            w->rotation[1] = TowardPlusZ;
            // The heading is held in two places, the task's rotation and the velocity work's
            // angle, so both are set to agree.
            PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = TowardPlusZ;
            // Assigns the whole word, so any other status bit is cleared.
            w->flags = PlayerStatusGround;
            cw->upgradeBits |= 0x20;  // the lead knows the melody
        }
        // Offer and playing are latched, because the icon and the mode may have changed by the
        // time the test looks at them.
        offered = offered || cw->actionIcon == PedestalPlayCode;
        flute = flute || w->mode == PedestalPlayCode;
        if (playedAt < 0 && PedestalIsActive(mksample::PedSampleLink) == 1) playedAt = frame;
        // Nothing on the link is examined before it is on, so what is noted below counts as an
        // answer to the flute.
        if (playedAt < 0) return;
        if (Task* door = Placed(DoorExec)) {
            if (const DoorRecord* d = DoorRecordOf(door)) doorOpen = d->open;
        }
        if (Task* line = Placed(TriggeredRingExec)) {
            // Other kinds of triggered ring share this task function, so the kind is checked
            // before the slots are read.
            if (TriggeredRingWorkOf(line)->kind == TriggeredRingKind::PedestalLine) {
                const TriggeredRingWork* g = TriggeredRingWorkOf(line);
                for (int i = 0; i < mksample::PedSampleRingCount; ++i)
                    if (!ringOrder[i] && g->slots[i].ring) {
                        // Stored relative to the switch: a ring first seen at frame 96 after a
                        // switch at frame 90 gives 6.
                        ringOrder[i] = frame - playedAt;
                        ++ringsMade;
                    }
            }
        }
        if (Task* platform = Placed(LinkedPlatformExec)) {
            // The fade is a passing stage and is latched, while solid is read afresh each frame,
            // so it must hold at the moment the run ends.
            platformFading = platformFading || platform->displaySorted == LinkedPlatformFadeDisplay;
            platformSolid = platform->display == LinkedPlatformSolidDisplay;
        }
        // All three answers are needed; the door only has to be more than 10 open, not fully.
        done = platformSolid && ringsMade == mksample::PedSampleRingCount && doorOpen > 10.0f;
    }
};

class HeadlessPedestalRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        PedestalRun::frame = PedestalRun::ringsMade = 0;
        PedestalRun::playedAt = -1;
        PedestalRun::offered = PedestalRun::flute = PedestalRun::done = false;
        PedestalRun::platformFading = PedestalRun::platformSolid = false;
        PedestalRun::doorOpen = 0.0f;
        for (int& f : PedestalRun::ringOrder) f = 0;
        samplestage::Stage::everyFrame = PedestalRun::Frame;
        samplestage::Stage::onStart = samplestage::PedestalObjects::Start;
        samplestage::Stage::onEnd = samplestage::PedestalObjects::End;
    }
};

TEST_F(HeadlessPedestalRun, PlayingTheFluteOpensTheDoorMakesTheRingsAndShowsThePlatform) {
    // Two records for the stage's own set-up, then the 40 empty ones of the wait.
    std::vector<DemoRecord> records(2 + PressAt);
    DemoRecord press = {};
    // Both the press and the hold are set, in a single record; the empty record after it lets the
    // button go.
    press.pressed[0] = press.held[0] = PadB;
    records.push_back(press);
    // As many empty records as the frame limit of the run below, so the demo doesn't run out
    // first.
    records.resize(records.size() + 1500);
    WriteDemo(records);
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    const auto to = dir.path() / "resource" / "gd_PC";
    // The set file comes as a pair, and both halves must be in the test's tree before the stage
    // starts.
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_ped") + suffix;
        std::filesystem::copy_file(from / name, to / name);
    }
    ASSERT_TRUE(Play([] { return PedestalRun::done; }, 1500));
    EXPECT_TRUE(samplestage::PedestalObjects::started) << "the stage placed the pedestal corner";
    EXPECT_TRUE(PedestalRun::offered) << "the pedestal offered the flute";
    EXPECT_TRUE(PedestalRun::flute) << "the runner played it";
    // Fatal, because the ring times that follow mean nothing if the link never switched on.
    ASSERT_GT(PedestalRun::playedAt, 0) << "link 1 switched on";
    EXPECT_GT(PedestalRun::doorOpen, 10.0f) << "the door is opening";
    ASSERT_EQ(PedestalRun::ringsMade, mksample::PedSampleRingCount);
    // The trigger point is the origin once the link is on: the nearer rings first.
    for (int i = 1; i < mksample::PedSampleRingCount; ++i)
        EXPECT_GT(PedestalRun::ringOrder[i], PedestalRun::ringOrder[i - 1]) << i;
    // Checked apart from solid, to show that the platform faded in instead of appearing at once.
    EXPECT_TRUE(PedestalRun::platformFading);
    EXPECT_TRUE(PedestalRun::platformSolid) << "the platform faded in and stays";
}

} // namespace headlesspedestal
