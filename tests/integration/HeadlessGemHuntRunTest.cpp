// The real game, headless, plays the sample stage's treasure hunt with the
// hunter: the stage places its three gem pieces and a search box from its own
// set file, the hunt gathers the pieces as candidates and chooses all three;
// the hunter reads the search box with the action button, then runs down the
// lane through the pieces. Each piece taken raises the gem-found sign over
// the hunter; the third find ends the hunt, which clears the stage.
#include <gtest/gtest.h>

#include "src/OBJECT/StageHuntObjects.h"
#include "src/Text/MsgWindow.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tools/mksample/GemSetFiles.h"

#include <filesystem>
#include <set>
#include <vector>

namespace headlessgemhunt {

enum LegId { ReadLeg, RunLeg, LegCount };

struct Leg {
    const char* what;
    int frames;
    float strength;  // the stick toward +x
    int actionAt;    // frame of the leg the action button is pressed on (-1: never)
};
const Leg Legs[LegCount] = {{"read the search box", 240, 0.0f, 20}, {"run down the lane", 400, 1.0f, -1}};

struct HuntRun {
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline int chosen = 0;             // targets the hunt chose
    static inline int foundAfterChoice = -1;  // pieces found, as the hunt counts them
    static inline std::set<Task*> signs;
    static inline std::vector<float> takenAt;  // the hunter's x at each find
    static inline int clearedAt = -1;
    static inline int frame = 0;
    static inline bool boxRead = false;  // a hint (or the box's own text) went to the pause slots
    static inline bool windowShown = false;

    static void Place() {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        w->position = {-100.0f, 0.0f, -60.0f};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        w->flags = PlayerStatusGround | (w->flags & PlayerStatusForced);
        cw->localVelocity = {0, 0, 0};
    }
    static void Frame() {
        ++frame;
        const TaskWork* w = PlayerTaskWorks[0];
        if (!w || !PlayerCharacterWorks[0]) return;
        if (const HuntManagerWork* h = CurrentHunt) {
            if (h->state == 4 && !chosen) {
                for (const HuntTarget& t : h->targets) chosen += t.kind <= 10;
            }
            const int found = HuntFoundBy(0);
            if (found > static_cast<int>(takenAt.size())) takenAt.push_back(w->position.x);
            foundAfterChoice = found;
        }
        for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
            if (t->exec == GemGetSign) signs.insert(t);
        if (StageCleared && clearedAt < 0) clearedAt = frame;
        if (PauseHintTexts[0]) boxRead = true;
        if (EfMsgWndCurrent) windowShown = true;
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; })) Place();
    }
};

class HeadlessGemHuntRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        GrumbolConnect();
        HuntRun::leg = -1;
        HuntRun::legFrame = 0;
        HuntRun::chosen = 0;
        HuntRun::foundAfterChoice = -1;
        HuntRun::signs.clear();
        HuntRun::takenAt.clear();
        HuntRun::clearedAt = -1;
        HuntRun::frame = 0;
        HuntRun::boxRead = HuntRun::windowShown = false;
        samplestage::Stage::gems = true;
        samplestage::Stage::everyFrame = HuntRun::Frame;
    }
};

TEST_F(HeadlessGemHuntRun, TheHunterTakesTheThreePiecesAndTheHuntClearsTheStage) {
    WriteDemo(odytest::DemoLegScript(Legs, LegCount, [](const Leg& l, int i) {
        DemoRecord r = {};
        r.strength1 = l.strength;
        if (i == l.actionAt) r.held[0] = r.pressed[0] = PadB;
        return r;
    }));
    // The hunter's files and the hunt's own (set file, sparkle and gem textures).
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    for (const char* name : {"GRUMBMDL.PRS", "GRUMBTEX.PRS", "GRUMBMTN.PRS", "G_EFFTEX.PRS", "GGAMETEX.PRS",
                             "set0002_gem_s.bin", "set0002_gem_u.bin", "kiran01.GVR", "kiran02.GVR", "kiran03.GVR",
                             "kiran04.GVR", "sikake_09_32.GVR"})
        std::filesystem::copy_file(from / name, dir.path() / "resource" / "gd_PC" / name);
    ASSERT_TRUE(Play([] { return HuntRun::clearedAt >= 0; }, 1500, {}, 4));
    EXPECT_TRUE(samplestage::Stage::gemsStarted) << "the stage placed its pieces";
    EXPECT_EQ(HuntRun::chosen, 3) << "the hunt chose a target from each list";
    EXPECT_TRUE(HuntRun::boxRead) << "the hunter read the search box";
    EXPECT_TRUE(HuntRun::windowShown) << "its text came up in the message window";
    ASSERT_EQ(HuntRun::takenAt.size(), 3u) << "the hunter took the three pieces";
    // In the order the lane passes them, each on reaching it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(HuntRun::takenAt[i], mksample::GemSamplePieces[i].x, 12.0f) << "piece " << i;
    }
    EXPECT_EQ(HuntRun::signs.size(), 3u) << "a gem-found sign rose for each find";
    EXPECT_GE(HuntRun::clearedAt, 0) << "the hunt cleared the stage";
    EXPECT_EQ(CurrentHunt, nullptr) << "the manager ends with the stage";
}

} // namespace headlessgemhunt
