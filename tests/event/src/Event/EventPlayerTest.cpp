// The cut-scene module through the module table with a fake loader and an
// injected clock: the play clock's end, skipping, the unskippable events,
// the replay after an interruption, the save step and the story's advance;
// the emblem award module.
#include "tests/event/src/Event/EventTestSupport.h"

#include "src/FrontEnd.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwController.h"
#include "src/land/Land.h"

#include <vector>

namespace eventtest {
namespace {

// Stands in for the file loader and the clock. Load takes the next queue entry and moves the index
// on as the module expects, or gives event 0 without a story, and notes what was asked for. The
// members are static because the seams are plain function pointers.
struct FakeLoader {
    static inline std::vector<int> loads;
    static inline double now = 0.0;
    static std::int32_t Load() {
        const int event = StorySequence ? EventQueueEntry(EventQueueIndex++) : 0;
        loads.push_back(event);
        EventFirstSceneFrames = 301;
        return event;
    }
    static double Clock() { return now; }
};

class EventModule : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        FakeLoader::loads.clear();
        FakeLoader::now = 0.0;
        // Static, so that the address handed over stays valid after SetUp returns.
        static const EventPlayerSeams seams = {FakeLoader::Load, FakeLoader::Clock};
        EventPlayerSeamsSet(&seams);
        EventRegister();
    }
    // StoryStart comes first, because the entries written after it replace the start of the
    // story's own queue. Entries past the given ones are left as they were.
    void Enter(std::initializer_list<int> queue) {
        StoryStart(1);
        int i = 0;
        for (int e : queue) StoryCutScenes[i++] = static_cast<std::int16_t>(e);
        ASSERT_EQ(ModuleLoad(ModuleAllocated, "EVENT"), 1);
        CurrentModuleRecord->start();
    }
    std::int32_t Frame() { return CurrentModuleRecord->exec(); }
    // One frame with player 1's buttons newly pressed, written to the port record
    // as the controller reader would.
    std::int32_t Press(std::uint32_t buttons) {
        // The previous word is 0, so the buttons count as newly pressed. Held and pressed are
        // cleared after the frame, or the next Frame would see the same press again.
        KwControllerRecord* record = kwGetControllerRecord(0);
        record->support = 0x001F07FE;
        record->previous = 0;
        record->held = buttons;
        record->notHeld = ~buttons;
        record->pressed = buttons;
        const std::int32_t result = Frame();
        record->held = record->pressed = 0;
        record->notHeld = ~0u;
        return result;
    }
    // Frames until the state is reached (the number of frames), or -1.
    int FramesUntilState(int state, int limit = 2000) {
        // The state is looked at after a frame has run, so the smallest result is 1, even if the
        // state was already reached on entry.
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (EventPlayerState == state) return i;
        }
        return -1;
    }
};

TEST_F(EventModule, ThreeHundredOneFramesEndInUpdate599ThenTheSaveWaitsASecond) {
    Enter({0});
    ASSERT_EQ(FramesUntilState(3), 2);  // load, start
    int updates = 0;
    while (EventPlayerState == 3 && updates < 1000) {
        Frame();
        ++updates;
    }
    // 599 updates bring the clock to 300, the last of 301 frames counted from 0, so an update is
    // worth about half a scene frame.
    EXPECT_EQ(updates, 599);
    EXPECT_FLOAT_EQ(EventFrameClock.clock, 300.0f);
    // The end releases the event and, the queue done, the save starts.
    FakeLoader::now = 5000.0;
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(EventPlayerState, 7);
    EXPECT_EQ(EventSaveStartMs, 5000.0);
    FakeLoader::now = 6000.0;
    EXPECT_EQ(Frame(), 0) << "1000 ms is not more than 1000 ms";
    EXPECT_EQ(SaveStatus, 1) << "the save indicator shows";
    const int step = StoryStep;
    // The wait must be more than 1000 ms: 6000 - 5000 is exactly 1000 and still waits, while
    // 1000.5 ends it.
    FakeLoader::now = 6000.5;
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(StoryStep, step + 1);
    EXPECT_EQ(StoryStepAdvanced, 1);
}

TEST_F(EventModule, NoSaveEventsAdvanceAtOnce) {
    Enter({360});
    std::int32_t r = 0;
    int frames = 0;
    bool saved = false;
    // State 7 is looked for after each frame, because the end result alone would not show a save
    // that had come and gone.
    while (r == 0 && frames < 2000) {
        r = Frame();
        saved = saved || EventPlayerState == 7;
        ++frames;
    }
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(SaveStatus, 0) << "no save indicator";
}

TEST_F(EventModule, StartEndsAnEventUnlessItIsUnskippable) {
    EXPECT_EQ(EventFollowUpMovieOf(28), 428);
    EXPECT_EQ(EventFollowUpMovieOf(208), 609);
    EXPECT_EQ(EventFollowUpMovieOf(27), -1);
    struct Case {
        int event, stateAfterStart;
    };
    // State 4 is the event being ended and state 3 is play going on, so Start ends 27 but leaves
    // 28 and 210 running.
    for (const Case c : {Case{27, 4}, Case{28, 3}, Case{210, 3}}) {
        SCOPED_TRACE(c.event);
        Enter({c.event});
        ASSERT_EQ(FramesUntilState(3), 2);
        Frame();
        EXPECT_EQ(Press(PadStart), 0);
        EXPECT_EQ(EventPlayerState, c.stateAfterStart);
        ModuleUnload();
        TaskFreeAll();
    }
}

TEST_F(EventModule, AnInterruptionReplaysTheQueueEntry) {
    Enter({0, 2});
    ASSERT_EQ(FramesUntilState(3), 2);
    Frame();
    // The request takes one frame each through states 4, 5 and 0. Only then is it cleared and the
    // queue index back at 0, so the next load asks for event 0 again and not for 2.
    EventInterruptRequest = 1;
    Frame();
    EXPECT_EQ(EventPlayerState, 4);
    Frame();
    EXPECT_EQ(EventPlayerState, 5);
    Frame();
    EXPECT_EQ(EventPlayerState, 0);
    EXPECT_EQ(EventInterruptRequest, 0);
    EXPECT_EQ(EventQueueIndex, 0);
    Frame();
    EXPECT_EQ(FakeLoader::loads, (std::vector<int>{0, 0}));
}

TEST_F(EventModule, AnEventDrawsWithClearedLightsAndMasksAndWithoutViewCulling) {
    LightTable[3].intensity = 2.0f;
    LightTableEx[5].flags = 1;
    kwConstantAttrAndMask = 0;
    kwConstantAttrOrMask = 0x40;
    // The starting values are chosen to be seen changing: 0x100 is the culling bit that must go
    // during the event, and 0x2400 must stay. Unloading brings back the full 0x2500.
    kwDrawControlFlags = 0x100 | 0x2400;
    Enter({0});
    EXPECT_EQ(LightTable[3].intensity, 0.0f);
    EXPECT_EQ(LightTableEx[5].flags, 0u);
    EXPECT_EQ(kwConstantAttrAndMask, 0xFFFFFFFFu) << "masks that change nothing";
    EXPECT_EQ(kwConstantAttrOrMask, 0u);
    EXPECT_EQ(kwDrawControlFlags, 0x2400u) << "no view culling while the event plays";
    ASSERT_EQ(FramesUntilState(3), 2);
    Frame();
    EXPECT_EQ(kwDrawControlFlags, 0x2400u);
    ModuleUnload();
    EXPECT_EQ(kwDrawControlFlags, 0x2500u) << "the game's word back at the end";
    kwDrawControlFlags = 0;

    // The emblem award clears the override rows and the attribute masks too.
    LightTableEx[2].flags = 1;
    kwConstantAttrOrMask = 0x40;
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "EMBLEMGET"), 1);
    CurrentModuleRecord->start();
    EXPECT_EQ(LightTableEx[2].flags, 0u);
    EXPECT_EQ(kwConstantAttrOrMask, 0u);
    ModuleUnload();
}

TEST_F(EventModule, WithoutAStoryTheModuleNeverFinishes) {
    StoryReset();
    ASSERT_EQ(ModuleLoad(ModuleAllocated, "EVENT"), 1);
    CurrentModuleRecord->start();
    // An event takes some 600 frames, so 2500 frames hold about four rounds, enough for the three
    // loads asked for below.
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(Frame(), 0);
    EXPECT_GE(FakeLoader::loads.size(), 3u) << "back to the chooser after each event";
}

TEST_F(EventModule, TheEmblemAwardReturnsOnItsFirstFrameWhenTheAwardEnds) {
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "EMBLEMGET"), 1);
    // The record's name is compared by its first 8 characters, taken with an explicit length so
    // that no end mark is needed.
    ASSERT_EQ(std::string(CurrentModuleRecord->name, 8), "EMBLEM_G");
    EXPECT_EQ(CurrentModuleRecord->kind, 5u);
    CurrentModuleRecord->start();
    EXPECT_EQ(EmblemAwardBusy, 1);
    // Cleared first, so that the 2 found afterwards can only come from the frame just run.
    NextMode = 0;
    EXPECT_EQ(CurrentModuleRecord->exec(), 1);
    EXPECT_EQ(NextMode, 2u);
    ModuleUnload();
    for (Task* head : TaskLevelHeads) EXPECT_EQ(head, nullptr);
}

} // namespace
} // namespace eventtest
