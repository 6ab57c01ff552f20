/*
 * Checks how sound effect requests are given slots, and how those slots turn into player settings.
 * A request looks up its descriptor by id, takes a slot from the short group 0..31, the pause-menu
 * group 32..36 or the long group 38..42, and returns its number or -1. Later calls find a slot
 * again by owner and id. Most changes only mark the slot; the next frame acts on them, so tests
 * run Frames before reading SoundCueInspect. The formula tests skip this path and call the
 * calculation on a slot of their own.
 */
#include "tests/support/SoundTestFixture.h"

#include "platform/sound/StreamVoice.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

namespace {

using soundfix::PlaceView;

// Table 5 rows of these tests.
enum Row { kShort = 0, kLong = 1, kGated = 2, kNoCue = 3, kMax20 = 4, kMax10 = 5, kAfterClear = 6, kPrio3 = 7 };

// The order must match Row, since those values are used as ids. The fields are cue sheet, cue,
// priority, flags and distance limit.
std::vector<SeDescriptor> TestRows() {
    return {
        {5, 0, 0, SeDescShort, 0},
        {5, 1, 0, SeDescLong, 0},
        {5, 2, 0, SeDescDistanceGate, 100},
        {5, -1, 0, 0, 0},
        {5, 4, 0, 0, 20},
        {5, 5, 0, 0, 10},
        {5, 6, 0, SeDescAfterClear, 0},
        {5, 7, 3, 0, 0},
    };
}

class SeSlotTest : public soundfix::SoundTest {
protected:
    // The base set-up comes first, as the tables are then put into its work data. Table 5 holds
    // the rows above and answers to ids whose bits 12..15 are 0.
    void SetUp() override {
        SoundTest::SetUp();
        Install(5, TestRows());
        SeWorkData->tables[0] = &SeSystemTable0;
        SeWorkData->tables[4] = &SeCommonTable4;
    }
    // Invented non-zero addresses that serve only to tell owners apart; there is no object behind
    // them.
    static SeOwner Owner(int n) { return reinterpret_cast<SeOwner>(std::uintptr_t(0x1000 + n)); }
};

TEST_F(SeSlotTest, IdsPickTablesAndRowsAndOnlyAllowedOnesPlay) {
    struct Case { int id; bool found; int cue; };
    // Bits 12..15 choose the table: 0 is table 5, 8 is table 0, 4 is table 4 and 1 is table 1. The
    // low byte is the row, so 0x8014 is row 20 of table 0.
    const Case cases[] = {
        {0x0000, true, 0}, {0x0F01, true, 1},      // bits 8..11 are ignored
        {0x10000 | 0x0006, true, 6},               // so are bits 16..30
        {0x0008, false, 0},                        // row beyond the table
        {-1, false, 0}, {0x5000, false, 0}, {0x9000, false, 0},
        {0x8000, true, 0}, {0x8014, true, 50},     // system table 0, row 20 is cue 50
        {0x4019, true, 26},                        // common table 4, row 25 is cue 26
        {0x1000, false, 0},                        // table 1 not installed
    };
    for (const auto& c : cases) {
        const SeDescriptor* d = SeDescriptorLookup(c.id);
        EXPECT_EQ(d != nullptr, c.found) << std::hex << c.id;
        if (d && c.found) {
            EXPECT_EQ(d->cue, c.cue) << std::hex << c.id;
        }
    }
    EXPECT_EQ(SeRequest(kNoCue, nullptr, 0, 0), -1) << "negative cues never play";

    StageCleared = 1;
    EXPECT_FALSE(SeIsAllowed(kShort));
    EXPECT_TRUE(SeIsAllowed(kAfterClear));
    StageCleared = 0;

    // While paused, effects of the stage are refused, and so is system sound 3; system sound 1
    // still plays, in slots of its own.
    SoundPause();
    EXPECT_FALSE(SeIsAllowed(kShort));
    EXPECT_EQ(SeRequest(0x8003, nullptr, 0, 0), -1);
    const int s = SeRequest(0x8001, nullptr, 0, 0);
    EXPECT_GE(s, 32);
    EXPECT_LE(s, 36) << "pause-menu sounds take slots 32..36";
    SoundResume();
}

TEST_F(SeSlotTest, ShortGroupTakesFreeOrLowerPrioritySlotsFromTheCursor) {
    // The 32 requests fill the group at priority 5 and bring the cursor round to 0.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(SeRequest(kShort, Owner(i), 5, 0), i);
    EXPECT_EQ(SeWorkData->shortCursor, 0);
    SeWorkData->shortCursor = 9;
    // Priority 4 cannot replace any 5, so the whole group is searched in vain.
    EXPECT_EQ(SeRequest(kShort, Owner(99), 4, 0), -1);
    EXPECT_EQ(SeWorkData->shortCursor, 0) << "a refusal sends the cursor back to 0";
    SeWorkData->shortCursor = 7;
    // Equal priority is enough to replace: slot 7, under the cursor, goes at once and the cursor
    // moves one on.
    EXPECT_EQ(SeRequest(kShort, Owner(99), 5, 0), 7);
    EXPECT_EQ(SeWorkData->shortCursor, 8);
    SeWorkData->slots[20].priority = 1;
    // The search starts at 8 and passes slots of priority 5, which a request of 2 cannot take,
    // until it meets the 1 in slot 20.
    EXPECT_EQ(SeRequest(kShort, Owner(98), 2, 0), 20) << "a lower priority slot is taken first";
    // A descriptor priority replaces the requester's.
    const int s = SeRequest(kPrio3, Owner(97), 9, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(SeWorkData->slots[s].priority, 3);
}

TEST_F(SeSlotTest, LongGroupUsesFiveSlotsAndReplacesByPriority) {
    // Five requests of priority 3 fill 38..42 and bring the cursor back to 38.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(SeRequest(kLong, Owner(i), 3, 0), 38 + i);
    EXPECT_EQ(SeWorkData->longCursor, 38);
    EXPECT_EQ(SeRequest(kLong, Owner(10), 2, 0), -1);
    EXPECT_EQ(SeWorkData->longCursor, 38) << "a refusal leaves the long cursor";
    SeWorkData->slots[40].priority = 1;
    EXPECT_EQ(SeRequest(kLong, Owner(11), 2, 0), 40);
    EXPECT_EQ(SeWorkData->longCursor, 41);
    // A lower priority seen later beats the equal ones seen first.
    SeWorkData->slots[41].framesLeft = 50;
    SeWorkData->slots[42].framesLeft = 60;
    // From cursor 41 the search sees 41 and 42 at priority 3 first, yet slot 40, left at 2 by the
    // request above, is chosen.
    EXPECT_EQ(SeRequest(kLong, Owner(12), 3, 0), 40);
    // Among equals, a later slot with no more frames left than the one kept wins.
    SeWorkData->longCursor = 41;
    SeWorkData->slots[42].framesLeft = 30;
    // Slot 41 is kept first with 50 frames left, then 42 replaces it with 30.
    EXPECT_EQ(SeRequest(kLong, Owner(13), 3, 0), 42);
    // Cue 50 or more is long without flags; cue sheet 6 outside the garden too.
    Install(5, {{5, 50, 0, 0, 0}, {6, 1, 0, 0, 0}, {6, 1, 0, SeDescShort, 0}});
    // The long slots still hold priority 3 and would refuse these requests of priority 0. The stop
    // and one frame empty them.
    SeStopAll();
    Frames(1);
    EXPECT_GE(SeRequest(0, nullptr, 0, 0), 38);
    EXPECT_GE(SeRequest(1, nullptr, 0, 0), 38);
    EXPECT_LT(SeRequest(2, nullptr, 0, 0), 32);
}

TEST_F(SeSlotTest, OwnersFindTheirSlotsAgain) {
    const SeOwner o = Owner(1);
    const int a = SeRequest(kShort, o, 0, 0);
    const int b = SeRequest(kShort, o, 0, 0);
    EXPECT_NE(a, b) << "plain requests always take a new slot";
    SeStopAll();
    const float pos[3] = {10, 0, 0};
    PlaceView(0, 0, 0, 0);
    const int l1 = SeLoopAt(kShort, pos, o, 0);
    ASSERT_GE(l1, 0);
    // 0x18 is the pair of flags a positioned loop carries. The plain SeLoop below finds the same
    // owner and id, reuses the slot and clears them.
    EXPECT_EQ(SeWorkData->slots[l1].flags & 0x18, 0x18);
    EXPECT_EQ(SeLoop(kShort, o, 0), l1);
    EXPECT_EQ(SeWorkData->slots[l1].flags, 0) << "a loop found again drops its positional flags";
    EXPECT_EQ(SeWorkData->slots[l1].framesLeft, -1);
    // The sound is already in a slot for this owner, so that slot comes back and no second one is
    // taken.
    EXPECT_EQ(SeRequestIfIdle(kShort, o, 30), l1);
    // Changes reach every slot of the owner with id -1.
    SeSetVolume(o, -1, -20);
    EXPECT_EQ(SeWorkData->slots[l1].requestedVolume, -20);
    EXPECT_TRUE(SeWorkData->slots[l1].flags & SeFlagApplyVolumeOnce);
    SeStopByOwner(o);
    // Stopping only marks the slot. Its id becomes -1, which means free, when the next frame runs.
    EXPECT_TRUE(SeWorkData->slots[l1].flags & SeFlagStopWhenCounted);
    Frames(1);
    EXPECT_EQ(SeWorkData->slots[l1].id, -1);
}

TEST_F(SeSlotTest, DistanceRefusalUsesTheNearestView) {
    const float near[3] = {50, 0, 0}, far[3] = {150, 0, 0};
    EXPECT_EQ(SeRequestAt(kGated, near, nullptr, 0, 0), -1) << "no view: refused";
    PlaceView(0, 0, 0, 0);
    EXPECT_GE(SeRequestAt(kGated, near, nullptr, 0, 0), 0);
    EXPECT_EQ(SeRequestAt(kGated, far, nullptr, 0, 0), -1);
    // The far point is 150 from view 0 but only 10 from view 1, so the limit of 100 is met by the
    // second view.
    PlaceView(1, 140, 0, 0);
    EXPECT_GE(SeRequestAt(kGated, far, nullptr, 0, 0), 0);
}

// A maxDistance of 0 stands for 600. From 20 units on, 127 x (d - 20) / (limit - 20) is taken off
// the requested volume. At 310 that is 127 x 290 / 580 = 63.5, so 0 gives -63 and 50 gives -13. At
// 1000 it is about 214.6, which turns 100 into -114.
TEST_F(SeSlotTest, DistanceVolumeFormula) {
    struct Case { float maxDistance; float d; int requested; int cap; int expected; };
    const Case cases[] = {
        {0, 10, 0, 0, 0},          // below 20 units: the requested volume
        {0, 19.9f, 40, 40, 40},
        {0, 600, 0, 0, -127},      // at the limit: 127 below
        {0, 310, 0, 0, -63},       // half way, truncated toward zero
        {0, 310, 50, 50, -13},
        {0, 1000, 100, 100, -114}, // r is not limited above
        {600, 2000, 0, 0, -127},   // and the result is limited to -127
        {0, 10, 20, 5, 5},         // never above the cap
        {20, 10, 30, 30, 30},      // a limit of 20 no longer divides by zero
        {20, 30, 30, 30, -127},    // and beyond it the effect is silent
        {10, 15, 0, 0, 0},
        {10, 25, 90, 90, -127},    // a limit below 20 does not leave it at full volume
    };
    PlaceView(0, 0, 0, 0);
    for (const auto& c : cases) {
        // A fresh slot per case keeps one result from leaking into the next. With the view at the
        // origin, x alone is the distance.
        SeSlot slot{};
        slot.maxDistance = c.maxDistance;
        slot.position[0] = c.d;
        slot.requestedVolume = std::int8_t(c.requested);
        slot.volumeCap = std::int8_t(c.cap);
        EXPECT_EQ(SeDistanceVolume(slot), c.expected) << "L " << c.maxDistance << " d " << c.d;
    }
    soundfix::TestViews().exists[0] = false;
    SeSlot slot{};
    slot.position[0] = 5000;
    slot.requestedVolume = slot.volumeCap = 10;
    EXPECT_EQ(SeDistanceVolume(slot), 10) << "without view 0 nothing is taken off";
}

// The pan depends on the sine of the angle off the viewing line, less that of 25 degrees. At 45
// degrees it is (0.70711 - 0.42261) x 219.9553 = 62.58, cut to 62. For (-10, 30) the angle is
// about 18 degrees, inside the dead zone, so the pan is 0.
TEST_F(SeSlotTest, AutoPanFormula) {
    struct Case { float x, z; int expected; };
    const Case cases[] = {
        {0, 10, 0},      // ahead
        {0, -10, 0},     // behind
        {10, 0, -126},   // +x is on the left of a listener looking along +z (truncated)
        {-10, 0, 126},
        {-10, 10, 62},   // 45 degrees: (sin 135 - 0.42261) x 219.9553
        {10, 10, -62},
        {-10, 30, 0},    // within 25 degrees of straight ahead: centre
    };
    PlaceView(0, 0, 0, 0);
    for (const auto& c : cases) {
        SeSlot slot{};
        slot.position[0] = c.x;
        slot.position[2] = c.z;
        EXPECT_EQ(SeAutoPanValue(slot), c.expected) << c.x << "," << c.z;
    }
    SeSlot slot{};
    slot.position[0] = 10;
    SoundCueManagerInstance->mono = 1;
    // The same place would give -126 in stereo; mono overrides it.
    EXPECT_EQ(SeAutoPanValue(slot), 0);
    SoundCueManagerInstance->mono = 0;
}

TEST_F(SeSlotTest, DopplerPitchFollowsTheChangeOfDistance) {
    PlaceView(0, 0, 0, 0);
    SeSlot slot{};
    struct Step { float d; int expected; };
    // Pitch moves by 20 per unit of change: 500 to 490 gives +200 and 490 to 495 gives -100. The
    // first call has no earlier distance and gives 0. The step to 1000 keeps the old pitch but the
    // distance is remembered, so 300 counts as 700 nearer: 14000, limited to 6144. The order of
    // the steps therefore matters.
    const Step steps[] = {{500, 0}, {490, 200}, {495, -100}, {1000, -100}, {300, 6144}, {700, -6144}};
    for (const auto& s : steps) {
        slot.position[0] = s.d;
        // The result goes back into the slot because the next call may hand the old pitch back, as
        // the step to 1000 does.
        slot.pitch = std::int16_t(SeDopplerPitch(slot));
        EXPECT_EQ(slot.pitch, s.expected) << s.d;
    }
}

TEST_F(SeSlotTest, UpdateSendsCommandsOnlyWhenValuesChange) {
    PlaceView(0, 0, 0, 0);
    const float pos[3] = {-10, 0, 0};
    const int s = SeLoopAt(kShort, pos, Owner(1), 0);
    ASSERT_GE(s, 0);
    SeAutoPan(Owner(1), kShort);
    Frames(1);
    auto v = SoundCueInspect(s);
    EXPECT_EQ(v.cueSheet, 5);
    EXPECT_EQ(v.cue, 0);
    EXPECT_EQ(v.starts, 1);
    // Volume 0 is the middle of the range, (0 / 256 + 0.5) x 1.3 = 0.65; at 10 units the distance
    // takes nothing off.
    EXPECT_NEAR(v.volume, 0.65f, 1e-6);
    Frames(1);
    EXPECT_EQ(SeWorkData->slots[s].pan, 126);
    EXPECT_NEAR(SoundCueInspect(s).panAngle, std::asin(126.0 / 128.0) * 180.0 / M_PI, 1e-3);
    // 20000 is beyond the limit of 16383, which comes to just under 200 cents.
    SeSetPitch(Owner(1), kShort, 20000);
    Frames(1);
    EXPECT_NEAR(SoundCueInspect(s).pitchCents, 16383.0 / 16384.0 * 200.0, 1e-3) << "pitch limited";
    EXPECT_EQ(SoundCueInspect(s).starts, 1) << "a loop starts once";
    SeStop(Owner(1), kShort);
    Frames(1);
    EXPECT_EQ(SeWorkData->slots[s].id, -1);
    EXPECT_NEAR(SoundCueInspect(s).panAngle, 0.0f, 1e-6) << "the pan goes back to the centre";
}

TEST_F(SeSlotTest, RepeatsPlayTwiceThenFree) {
    PlaceView(0, 0, 0, 0);
    const float pos[3] = {0, 0, 30};
    const int s = SeRepeatAt(kShort, pos, Owner(2), 0, 0, 3);
    ASSERT_GE(s, 0);
    // Twenty frames leave room for both plays and the release, and would also show a third start.
    Frames(20);
    EXPECT_EQ(SoundCueInspect(s).starts, 2);
    EXPECT_EQ(SeWorkData->slots[s].id, -1);
}

TEST_F(SeSlotTest, StageClearLetsLoopsDieOut) {
    // Both are loops of the same owner; only the after-clear flag of the second row sets them
    // apart.
    const int loop = SeLoop(kShort, Owner(1), 0);
    const int kept = SeLoop(kAfterClear, Owner(1), 0);
    Frames(3);
    StageCleared = 1;
    EXPECT_EQ(SeRequest(kShort, Owner(2), 0, 0), -1);
    // Eleven frames are enough for the unflagged loop to run out and free its slot. The flagged
    // one keeps framesLeft at -1, the mark of a loop.
    Frames(11);
    EXPECT_EQ(SeWorkData->slots[loop].id, -1);
    EXPECT_EQ(SeWorkData->slots[kept].id, kAfterClear);
    EXPECT_EQ(SeWorkData->slots[kept].framesLeft, -1) << "a loop is never counted down";
}

TEST_F(SeSlotTest, SlotsBoundToATaskEndWithIt) {
    Task* task = TaskCreateWithWork(1, "sound owner", EmptyFunc, TaskWithWork);
    ASSERT_NE(task, nullptr);
    task->work->position = {0, 0, 40};
    PlaceView(0, 0, 0, 0);
    const int s = SeLoopOnTask(task, kShort, 0);
    ASSERT_GE(s, 0);
    Frames(2);
    task->work->position = {0, 0, 50};
    Frames(1);
    EXPECT_FLOAT_EQ(SeWorkData->slots[s].position[2], 50.0f) << "the slot follows the task";
    // Freeing the task does not touch the slot itself; the following frame finds the owner gone
    // and releases it.
    TaskFree(task);
    EXPECT_EQ(SeLoopOnTask(task, kShort, 0), -1) << "a freed task cannot own a new slot";
    Frames(1);
    EXPECT_EQ(SeWorkData->slots[s].id, -1);
    TaskFreeAll();
}

TEST_F(SeSlotTest, PauseSilencesAndResumeRestores) {
    const int shortSlot = SeRequest(kShort, Owner(1), 0, -30);
    const int longSlot = SeLoop(kLong, Owner(1), 0);
    Frames(1);
    SoundPause();
    Frames(1);
    // The two groups pause differently: a short sound runs on at volume 0, while a long one is
    // really paused and can go on from its place.
    EXPECT_NEAR(SoundCueInspect(shortSlot).volume, 0.0f, 1e-6);
    EXPECT_TRUE(SoundCueInspect(longSlot).paused);
    SoundResume();
    Frames(1);
    // The requested -30 survives the pause: (-30 / 256 + 0.5) x 1.3 is about 0.498.
    EXPECT_NEAR(SoundCueInspect(shortSlot).volume, (-30 / 256.0f + 0.5f) * 1.3f, 1e-6);
    EXPECT_FALSE(SoundCueInspect(longSlot).paused);
    // Game state 17 keeps everything paused on a focus gain.
    SoundPause();
    SoundGameStateHook = [] { return 17; };
    SoundResumeOnFocus();
    EXPECT_TRUE(SoundPaused);
    SoundGameStateHook = [] { return 0; };
    SoundResumeOnFocus();
    EXPECT_FALSE(SoundPaused);
}

TEST_F(SeSlotTest, RingSoundAlternatesItsPan) {
    // The pan follows the counter's ring count as the pick-ups add to it.
    Rings[0] = Rings[1] = 0;
    // An odd ring count pans to -64 and an even one to 64: 3 rings give -64, and the fourth gives
    // 64.
    RingsAdd(0, 3);
    int s = SeRequestRing(0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(SeWorkData->slots[s].pan, -64);
    RingsAdd(0, 1);
    s = SeRequestRing(0);
    EXPECT_EQ(SeWorkData->slots[s].pan, 64);
    RingsAdd(1, 1);
    EXPECT_EQ(SeWorkData->slots[SeRequestRing(3)].pan, -64) << "player numbers are taken & 1";
    TwoPlayerMode = 1;
    // With two players the count no longer decides. Rings[1] is still 1, which alone would give
    // -64, but player 1 gets 64.
    EXPECT_EQ(SeWorkData->slots[SeRequestRing(1)].pan, 64);
    StageCleared = 1;
    EXPECT_EQ(SeRequestRing(0), -1) << "row 5 of table 0 has no after-clear flag";
    Rings[0] = Rings[1] = 0;
}

TEST_F(SeSlotTest, RingSoundPlaysAtThePlayer) {
    int s = SeRequestRing(0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(SeWorkData->slots[s].position[0], 0.0f) << "no player: the origin";
    Task* player = odytest::MakePlayer(0);
    ASSERT_NE(player, nullptr);
    // The position is copied into the slot during the request, so it has to be set before the
    // call.
    player->work->position = {5.0f, 6.0f, 7.0f};
    s = SeRequestRing(0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(SeWorkData->slots[s].position[0], 5.0f);
    EXPECT_EQ(SeWorkData->slots[s].position[1], 6.0f);
    EXPECT_EQ(SeWorkData->slots[s].position[2], 7.0f);
    TaskFree(player);
}

TEST_F(SeSlotTest, CommandRecordsTurnIntoPlayerSettings) {
    struct Case { int volume; float expected; };
    // The player volume is (v / 256 + 0.5) x 1.3, so -128 is silence and -64 gives 0.25 x 1.3 =
    // 0.325.
    const Case cases[] = {{0, 0.65f}, {-128, 0.0f}, {127, (127 / 256.0f + 0.5f) * 1.3f}, {-64, 0.325f}};
    // Each frame hands the kit's stream what changed, and only that: the stream
    // follows every step, back to an earlier value too.
    for (const auto& c : cases) {
        SoundCueVolume(3, c.volume);
        SoundCueFrame();
        EXPECT_NEAR(SoundCueInspect(3).volume, c.expected, 1e-5) << c.volume;
        EXPECT_EQ(SoundCueInspect(3).stream.attenuation, Runix::Sound::VolumeToAttenuation(c.expected)) << c.volume;
    }
    SoundCueVolume(3, 0);
    SoundCueFrame();
    EXPECT_EQ(SoundCueInspect(3).stream.attenuation, Runix::Sound::VolumeToAttenuation(0.65f));
    // Pan and pitch take the value first and the player second, the reverse of SoundCueVolume.
    // Here -64 / 128 is the sine of -30 degrees, and 8192 / 16384 x 200 is 100 cents.
    SoundCuePan(-64, 3);
    SoundCuePitch(8192, 3);
    SoundCueFrame();
    EXPECT_NEAR(SoundCueInspect(3).panAngle, -30.0f, 1e-4);
    EXPECT_NEAR(SoundCueInspect(3).panSpread, 30.0f / 90.0f, 1e-4);
    EXPECT_NEAR(SoundCueInspect(3).pitchCents, 100.0f, 1e-4);
    EXPECT_EQ(SoundCueInspect(3).stream.pitchCents, 100);
    // The stream gets the angle as a direction of length 128: x is 128 x sin(-30) = -64 and z is
    // 128 x cos(-30) = 110.9, rounded to 111. Mono below points it straight ahead, at 0 and 128.
    EXPECT_EQ(SoundCueInspect(3).stream.pan3dX, -64);
    EXPECT_EQ(SoundCueInspect(3).stream.pan3dZ, 111);
    SoundCueStart(3, 0, 0); // a start keeps what was handed over
    SoundCueFrame();
    EXPECT_EQ(SoundCueInspect(3).stream.pitchCents, 100);
    EXPECT_EQ(SoundCueInspect(3).stream.pan3dX, -64);
    SoundMonoToggle();
    EXPECT_NEAR(SoundCueInspect(3).panAngle, 0.0f, 1e-6) << "mono centres every player at once";
    EXPECT_EQ(SoundCueInspect(3).stream.pan3dX, 0);
    EXPECT_EQ(SoundCueInspect(3).stream.pan3dZ, 128);
    // In mono a new pan is accepted but the player stays centred.
    SoundCuePan(-64, 3);
    SoundCueFrame();
    EXPECT_NEAR(SoundCueInspect(3).panAngle, 0.0f, 1e-6);
    SoundMonoToggle();
    SoundCueVolume(99, 0); // ignored
}

} // namespace
