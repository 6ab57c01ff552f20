// Stage 30's background exec: the gate burst and its re-arm, the debris field's
// burst cap and fog blend, the time stop, and the scroll table's bounds.
#include "tests/stg30/src/stg30_Orbitane/Stage30TestSupport.h"

#include "graphics/kw/KwObject.h"
#include "src/score/Score.h"

#include <vector>

namespace {

using stage30test::Player;
using stage30test::Stage30World;

// Runs the background's exec by hand with player 1 placed at chosen points, then counts the bursts
// and reads the fog counter and blend. The counter is kept in the background task's work id, and
// the blend is that counter over 30. Each BgExec call is one frame, and the timers carry over
// between calls, so the order of moves and calls is what a test checks. Cases in a loop call Reset
// to start from a new world. The scroll tests need no world and pass their own tables and vertex
// words.
const TaskVector UnderTheGate = {Stage30GateP1.x, Stage30GateP1.y - 100.0f, Stage30GateP1.z};
// Far enough below and beside the gate for the re-arm timer to run.
const TaskVector AwayFromTheGate = {Stage30GateP1.x, Stage30GateP1.y - 1000.0f, Stage30GateP1.z + 2000.0f};
// Halfway along the field, where the line runs.
// The gate's bursts are the large kind; the field throws small ones.
int GateBursts() {
    int n = 0;
    for (Task* t : stage42test::TasksNamed(2, "ObjectBurst")) n += t->work->scale.x == 0.0f;
    return n;
}

const TaskVector InTheField = {Stage30GateP1.x, (Stage30GateP1.y + Stage30FieldP2.y) * 0.5f,
                               (Stage30GateP1.z + Stage30FieldP2.z) * 0.5f};

TEST_F(Stage30World, TheGateBurstFiresOnceAndRearmsAfterSeventyNineFramesAway) {
    struct Case {
        int framesAway;
        int expectBursts;
    };
    // The two sides of the limit: after 78 frames away the return gives no new burst, after 79 it
    // does.
    for (const Case c : {Case{78, 1}, Case{79, 2}}) {
        SCOPED_TRACE(c.framesAway);
        Task* p1 = Player(0, UnderTheGate);
        ASSERT_NE(p1, nullptr);
        Task* bg = Background();
        ASSERT_NE(bg, nullptr);
        // Ten frames under the gate, to show that staying there does not fire it again.
        for (int i = 0; i < 10; ++i) BgExec(bg);
        EXPECT_EQ(GateBursts(), 1) << "once while player 1 stays under the gate";
        p1->work->position = AwayFromTheGate;
        for (int i = 0; i < c.framesAway; ++i) BgExec(bg);
        p1->work->position = UnderTheGate;
        BgExec(bg);
        EXPECT_EQ(GateBursts(), c.expectBursts);
        Reset();
    }
}

TEST_F(Stage30World, TheTimeStopHoldsTheGateAndTheField) {
    Task* p1 = Player(0, UnderTheGate);
    ASSERT_NE(p1, nullptr);
    Task* bg = Background();
    BgExec(bg);
    ASSERT_EQ(GateBursts(), 1);
    p1->work->position = AwayFromTheGate;
    GameFreeze = 1;
    // 200 frames is well over the 79 that would re-arm the gate if the timer ran, so a burst on
    // the return would show that it had.
    for (int i = 0; i < 200; ++i) BgExec(bg);
    GameFreeze = 0;
    p1->work->position = UnderTheGate;
    BgExec(bg);
    EXPECT_EQ(GateBursts(), 1) << "the re-arm timer did not run down while time stood still";

    p1->work->position = InTheField;
    // The fog counter is set to 12 by hand. Under the freeze it must stay at 12, while the blend
    // is still worked out from it: 12 / 30 = 0.4.
    bg->work->id = 12;
    GameFreeze = 1;
    const int before = Bursts();
    for (int i = 0; i < 5; ++i) BgExec(bg);
    EXPECT_EQ(bg->work->id, 12);
    EXPECT_EQ(Bursts(), before);
    EXPECT_FLOAT_EQ(FogCurrent.blend, 12.0f / 30.0f) << "the blend still runs";
    GameFreeze = 0;
}

TEST_F(Stage30World, TheFieldKeepsAtMostFifteenBurstsAndBlendsTheFogOverThirtyFrames) {
    Task* p1 = Player(0, InTheField);
    ASSERT_NE(p1, nullptr);
    Task* bg = Background();
    // The counter rises by one a frame in the field, so 15 frames give 15 / 30 = 0.5.
    for (int i = 0; i < 15; ++i) BgExec(bg);
    EXPECT_FLOAT_EQ(FogCurrent.blend, 0.5f);
    // 55 frames in all, but the counter stops at 30, which keeps the blend from going past 1.
    for (int i = 0; i < 40; ++i) BgExec(bg);
    EXPECT_EQ(bg->work->id, 30);
    EXPECT_FLOAT_EQ(FogCurrent.blend, 1.0f);
    // The stage's own count and the number of burst tasks are both checked, since the cap only
    // holds while the two agree.
    EXPECT_EQ(Stage30BurstCount, Stage30BurstCap);
    EXPECT_EQ(Bursts(), Stage30BurstCap);
}

TEST_F(Stage30World, TheFogCounterByWherePlayerOneIs) {
    // Carries the line from the gate to the field's end on by another 600 down. The z step is 600
    // times the line's z change per unit of y, so the last case lies on the line but past its end,
    // and tests the end and not the side distance.
    const float beyondZ = Stage30FieldP2.z - 600.0f * (Stage30GateP1.z - Stage30FieldP2.z) /
                                                  (Stage30GateP1.y - Stage30FieldP2.y);
    struct Case {
        const char* what;
        TaskVector at;
        int expect;
    };
    const Case cases[] = {
        {"inside it rises", InTheField, 11},
        {"above the field it drops at once", {InTheField.x, -21022.0f, InTheField.z}, 0},
        {"past its gate in z it drops at once", {InTheField.x, InTheField.y, 11350.0f}, 0},
        {"500 beside the line it holds", {InTheField.x + 500.5f, InTheField.y, InTheField.z}, 10},
        {"on the line beyond its end it falls", {Stage30FieldP2.x, Stage30FieldP2.y - 600.0f, beyondZ}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* p1 = Player(0, c.at);
        ASSERT_NE(p1, nullptr);
        Task* bg = Background();
        // Starting from 10 keeps the outcomes apart: 11 is a rise, 10 a hold, 9 a fall and 0 a
        // drop.
        bg->work->id = 10;
        BgExec(bg);
        EXPECT_EQ(bg->work->id, c.expect);
        Reset();
    }
}

TEST(Stage30Scroll, TheCountIsBoundedAndMissingObjectsSkipped) {
    // The entries are zeroed, so their object pointers are null. The table is exactly the maximum
    // long, so a count of 1000000 has to be cut to that before the entries are walked.
    std::vector<Stage30ScrollEntry> entries(Stage30ScrollMax);
    EXPECT_EQ(Stage30ScrollTableStep(entries.data(), 1000000, 1), Stage30ScrollMax);
    EXPECT_EQ(Stage30ScrollTableStep(entries.data(), -3, 1), 0);
    EXPECT_EQ(Stage30ScrollTableStep(nullptr, 5, 1), 0);
}

TEST(Stage30Scroll, ThePulseWritesEveryVertexColourOfTheFirstList) {
    // One position-and-colour vertex list of three vertices, then the end.
    std::uint32_t words[2 + 3 * 4 + 1] = {35u | (13u << 16), 3u << 16};
    words[14] = 255u;
    KwModel model = {words, nullptr, {0, 0, 0}, 1.0f, 15, 0};
    KwObject node = {};
    node.model = &model;
    Stage30ScrollEntry entry = {1, &node, nullptr, 0, 0};
    Stage30ScrollTableStep(&entry, 1, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(words[2 + i * 4 + 3], Stage30PulseColour(0)) << i;
    EXPECT_EQ(words[14], 255u);
    // A list that claims more vertices than it holds is written only as far as it goes.
    words[1] = 1000u << 16;
    // Room for the two header words and one vertex. Word 5 takes the new colour for 32, while word
    // 9, past the stated length, keeps the colour of the first call although the count claims
    // 1000.
    model.vertexWords = 2 + 4;
    Stage30ScrollTableStep(&entry, 1, 0x4000 / 512);
    EXPECT_EQ(words[5], Stage30PulseColour(0x4000 / 512));
    EXPECT_EQ(words[9], Stage30PulseColour(0));
}

} // namespace
