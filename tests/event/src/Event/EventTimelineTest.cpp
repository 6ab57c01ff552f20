// The timeline interpreter: the firing window, the sections decoded from a
// built block, light tracks, colour steps, the staff roll's speed, the voice
// table and the title line's timing.
#include "tests/event/src/Event/EventTestSupport.h"

#include "src/FrontEnd.h"
#include "src/Text/MsgFont.h"
#include "tools/event/EventBuild.h"

#include <cmath>

namespace eventtest {
namespace {

// The fixture stands in for a running event 0: player state 3, a clock freshly reset and a first
// scene of 1000 frames, far beyond the clock values the tests reach. Tests build a block, decode
// it with Use and advance with Update.
class EventTimelineTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        EventLoaded = std::make_unique<EventResources>();
        EventLoaded->event = 0;
        EventCurrent = 0;
        EventPlayerState = 3;
        EventFirstSceneFrames = 1000;
        EventClockReset();
        EventTl = EventTimelineState{};
    }
    void TearDown() override {
        // The title line is freed while EventLoaded still exists, because the base TearDown
        // releases the event's resources.
        EventTitleLineFree();
        EventTl = EventTimelineState{};
        EventCurrent = -1;
        EventPlayerState = 0;
        EventFirstSceneFrames = 0;
        EventTest::TearDown();
    }
    // The assertion only leaves this helper. The calling test goes on after a failed decode, and
    // its later checks fail as well.
    void Use(const std::vector<std::uint8_t>& block) {
        ASSERT_TRUE(EventTimelineDecode(block.data(), block.size(), &EventLoaded->timeline, "test timeline"));
    }
    // One logic update as the player runs it: the clock task, then the timeline.
    void Update() {
        // The clock moves first, because keys are compared with the stretch of time this update
        // has just passed.
        eventExec(nullptr);
        EventTimelineRun();
    }
};

TEST_F(EventTimelineTest, KeysFireOnceInTheUpdateTheirFrameIsPassed) {
    // Speed 0.5 from 0.5: the clock reads 1.0, 1.5, 2.0, 2.5 after updates 1..4.
    struct Case {
        int frame;
        int update;  // 0: never
    };
    // A key fires when the clock goes from below its frame to it or beyond. Frame 2 is reached by
    // the step from 1.5 to 2.0 in update 3. Frames 0 and -1 already lie behind the starting clock
    // of 0.5 and never fire.
    const Case cases[] = {{1, 1}, {2, 3}, {3, 5}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        EventClockReset();
        int fired = 0, firedAt = 0;
        for (int u = 1; u <= 6; ++u) {
            eventExec(nullptr);
            if (EventKeyFires(c.frame)) {
                ++fired;
                firedAt = u;
            }
        }
        EXPECT_EQ(firedAt, c.update) << "frame " << c.frame;
        EXPECT_EQ(fired, c.update ? 1 : 0) << "frame " << c.frame;
    }
    // Running backwards (the test controls) fires nothing.
    EventFrameClock = {5.0f, 6.0f, -1.0f};
    EXPECT_FALSE(EventKeyFires(5));
}

TEST_F(EventTimelineTest, EverySectionDecodesFromItsBytes) {
    eventbuild::TimelineKeys keys;
    // The four bytes of 0x11223344 all differ, so a value read in the wrong byte order cannot
    // pass. The other fields also get distinct numbers, so that swapped fields show.
    keys.screens = {{7, 3, 0x11223344u, 0x0101, 5, 60, -12, 34, 0.5f, 2.0f}};
    keys.particles = {{9, 17, 2, 3.0f, {4.0f, 5.0f, 6.0f}}};
    keys.lights = {{2, 11, 2, {0.0f, -1.0f, 0.0f, 1.0f, 0.5f, 0.25f, 0.8f, 0.1f, 0.2f, 0.3f}}};
    keys.afterimages = {{13, 2, {3, -1, 5, -1, -1, -1}, 10}};
    keys.modelEffects = {{{1.0f, 2.0f, 3.0f}, {0.0f, -0.1f, 0.0f}, 90, -45, 15, 100.0f, 2.0f, 1.5f, 4, 2, 3, 5}};
    keys.movies = {{17, -20, 30, 10000, 2, 3, std::string(32, 'm')}};
    Use(eventbuild::Timeline({}, {}, keys));
    const EventTimeline& t = EventLoaded->timeline;
    const EventScreenKey& s = t.screens[0];
    EXPECT_EQ(s.frame, 7);
    EXPECT_EQ(s.kind, 3);
    EXPECT_EQ(static_cast<std::uint32_t>(s.value), 0x11223344u);
    EXPECT_EQ(s.fadeOut, 0x0101);
    EXPECT_EQ(s.texture, 5);
    EXPECT_EQ(s.duration, 60);
    EXPECT_EQ(s.x, -12);
    EXPECT_EQ(s.y, 34);
    EXPECT_FLOAT_EQ(s.scaleY, 2.0f);
    EXPECT_EQ(t.particles[0].kind, 17);
    EXPECT_EQ(t.particles[0].locator, 2);
    EXPECT_FLOAT_EQ(t.particles[0].vector[2], 6.0f);
    // The tracks lie one after another with EventLightKeyCount keys each, so this is the first key
    // of track 2.
    const EventLightKey& l = t.lights[2 * EventLightKeyCount];
    EXPECT_EQ(l.frame, 11);
    EXPECT_EQ(l.mode, 2);
    EXPECT_FLOAT_EQ(l.light.intensity, 0.8f);
    EXPECT_FLOAT_EQ(l.light.ambient[2], 0.3f);
    EXPECT_EQ(t.afterimages[0].slots[2], 5);
    EXPECT_EQ(t.afterimages[0].slots[1], -1);
    EXPECT_EQ(t.afterimages[0].lifetime, 10);
    const EventModelEffectKey& m = t.modelEffects[0];
    EXPECT_EQ(m.angleX, 90);
    EXPECT_EQ(m.angleY, -45);
    EXPECT_EQ(m.frame, 15);
    // The seven parameters after the frame, from 100.0f to 5, are words 0 to 6. The 4 is therefore
    // word 3 and the last 5 is word 6.
    EXPECT_EQ(m.words[3], 4u);
    EXPECT_EQ(m.words[6], 5u);
    // The name fills its whole field in the block and leaves no room there for an ending zero, so
    // the decoded copy has to supply one.
    const EventMovieKey& v = t.movies[0];
    EXPECT_EQ(v.x, -20);
    EXPECT_EQ(v.depth, 10000);
    EXPECT_EQ(v.texture, 3);
    EXPECT_EQ(std::string(v.name), std::string(32, 'm')) << "a full name ends at its 32 bytes";
}

TEST_F(EventTimelineTest, ScreenKeysSetFadesAndBackgroundsThatStepByThree) {
    eventbuild::TimelineKeys keys;
    // The three keys of frame 1 all fire in the first update and act in their order in the list.
    // Kind 2 must come before kind 1, or it would overwrite the target that kind 1 sets.
    keys.screens = {{1, 2, 0x40000000u}, {1, 1, 0xFF000000u}, {1, 5, 0xFF102030u}, {2, 6, 0xFF000000u}};
    Use(eventbuild::Timeline({}, {}, keys));
    Update();
    // Kind 2 set both, kind 1 then moved the target; the step ran once.
    EXPECT_EQ(EventTl.fadeTarget, 0xFF000000u);
    // One step adds 3 to the top byte: 0x40 + 3 = 0x43.
    EXPECT_EQ(EventTl.fadeColour, 0x43000000u);
    EXPECT_EQ(EventTl.backColour, 0xFF102030u);
    // The clock reads 1.5 after this update and 2.0 after the next, so the key of frame 2 fires
    // only in the second one.
    Update();
    Update();
    EXPECT_EQ(EventTl.backTarget, 0xFF000000u);
    // Exactly one step has run: 0x10, 0x20 and 0x30 each lose 3 and become 0x0D, 0x1D and 0x2D,
    // while the top byte is already at its target.
    EXPECT_EQ(EventTl.backColour, 0xFF0D1D2Du);

    // From nothing to opaque black: 255 / 3 steps.
    EventTl.fadeColour = 0;
    EventTl.fadeTarget = 0xFF000000u;
    int steps = 0;
    // The limit of 1000 ends the loop if the colour should miss its target.
    while (EventTl.fadeColour != EventTl.fadeTarget && steps < 1000) {
        EventFadeStep();
        ++steps;
    }
    EXPECT_EQ(steps, 85);
}

TEST_F(EventTimelineTest, LightTracksTakeTheFirstFiringKeyAndBlendBetweenKeys) {
    eventbuild::TimelineKeys keys;
    const auto light = [](int track, int frame, int mode, float intensity) {
        eventbuild::LightKeyDesc k;
        k.track = track;
        k.frame = frame;
        k.mode = mode;
        k.values = {0.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, intensity, 0.2f, 0.2f, 0.2f};
        return k;
    };
    // Track 0 has two keys on the same frame to show that the first in the list wins. Track 1 has
    // one key at each end of a blend from 0 to 1 over frames 10 to 20.
    keys.lights = {light(0, 1, 1, 0.3f), light(0, 1, 1, 0.7f), light(1, 10, 2, 0.0f), light(1, 20, 2, 1.0f)};
    Use(eventbuild::Timeline({}, {}, keys));
    Update();
    EXPECT_FLOAT_EQ(EventTl.lights[0].intensity, 0.3f) << "only the first key of the update";
    EXPECT_EQ(EventTl.lightModes[0], 1);

    struct Case {
        float clock;
        float intensity;
    };
    // Halfway, (15 - 10) / (20 - 10) gives 0.5, and frame 19 gives 0.9. Clocks 5 and 25 have a key
    // on one side only, so the record keeps its -1.
    const Case cases[] = {{15.0f, 0.5f}, {10.0f, 0.0f}, {19.0f, 0.9f}, {25.0f, -1.0f}, {5.0f, -1.0f}};
    for (const Case& c : cases) {
        EventLightRecord record{};
        record.intensity = -1.0f;  // left as it is without keys on both sides
        EventLightTrackBlend(EventLoaded->timeline, 1, &record, c.clock);
        EXPECT_NEAR(record.intensity, c.intensity, 1e-5f) << "clock " << c.clock;
    }
    // A new event resets the modes, a replay of the same event keeps them.
    EventTimelineStart();
    // The start just above ran for event 0, so the next one counts as a replay and keeps this 2.
    // Only the change of EventCurrent to 5 brings the mode back to 1.
    EventTl.lightModes[2] = 2;
    EventTimelineStart();
    EXPECT_EQ(EventTl.lightModes[2], 2);
    EventCurrent = 5;
    EventTimelineStart();
    EXPECT_EQ(EventTl.lightModes[2], 1);
}

TEST_F(EventTimelineTest, StaffRollVoicesAndTheEnglishMovieName) {
    EXPECT_NEAR(EventStaffRollSpeed(12), 3.1333f, 1e-3f);
    EXPECT_EQ(EventStaffRollSpeed(0), 0.0f) << "a length of 0 has no speed";

    eventbuild::CueDesc cue;
    // Frame 1 is passed by the first update after a clock reset, so the single Update below is
    // enough to fire the cue.
    cue.frame = 1;
    EventCurrent = 210;
    std::vector<std::uint8_t> block = eventbuild::Timeline({}, {cue});
    // The length is written straight into the built block. A 12 read from there must lead to the
    // same speed as the direct call above.
    block[0x800 + 5] = 12;  // the staff-roll byte
    Use(block);
    Update();
    EXPECT_NEAR(StaffRollSpeed(), 3.1333f, 1e-3f);
    // The test ends the roll itself, as the fixture's TearDown does not call this.
    StaffRollEnd();

    EXPECT_EQ(EventVoiceTableSize(), 720);
    struct Case {
        int event, voice, index;
    };
    // Event 0 holds the indexes 0 to 9, so event 1 begins at 10, and voice 210 of event 210 is the
    // last of the 720 entries. An unknown voice or an unknown event gives -1.
    const Case voices[] = {{0, 10, 0}, {0, 100, 9}, {1, 10, 10}, {210, 210, 719}, {0, 15, -1}, {9, 10, -1}};
    for (const Case& c : voices) EXPECT_EQ(EventVoiceIndex(c.event, c.voice), c.index) << c.event << ":" << c.voice;

    // The name is changed in place, and jp and us have the same length, so the text never grows.
    char name[33] = "op360jp.m1v";
    TextLanguage = 0;
    EventMovieEnglishPatch(name);
    EXPECT_STREQ(name, "op360jp.m1v");
    TextLanguage = 1;
    EventMovieEnglishPatch(name);
    EXPECT_STREQ(name, "op360us.m1v");
}

TEST_F(EventTimelineTest, ATitleLineOfTwoCharactersTypesHoldsAndEnds) {
    EfMsgFontLoad();
    EventLoaded->hasSubtitles = true;
    EventLoaded->subtitles = {SubtitleLine{0, "\x82\xa0\x82\xa2"}};
    // A start frame of -1 marks the line as the title shown before playback. The ordinary start
    // frame of 30 at the end of the test makes EventTitleLineStart return 0.
    EventLoaded->timeline.subtitles[0] = {-1, 200};
    ASSERT_EQ(EventTitleLineStart(), 1);
    // One entry is added per step from step 1 on, so held[24] belongs to step 25.
    std::vector<int> held;
    int last = 0;
    for (int step = 1; step <= 40 && !last; ++step) {
        if (EventTitleLineStep()) last = step;
        held.push_back(EventTitlePicturesHeld());
    }
    // Characters at steps 1 and 9, the end found at 17, the pause to 24, a
    // hold of 7 steps: playback starts after step 31.
    EXPECT_EQ(last, 31);
    // The last picture, made at step 24, is released in the hold's second step.
    ASSERT_GE(held.size(), 26u);
    EXPECT_GT(held[24], 0) << "step 25 still holds it";
    EXPECT_EQ(held[25], 0) << "step 26 released it";
    EfMsgFontFree();

    // Without a title line the event starts at once.
    EventLoaded->timeline.subtitles[0] = {30, 90};
    EXPECT_EQ(EventTitleLineStart(), 0);
}

} // namespace
} // namespace eventtest
