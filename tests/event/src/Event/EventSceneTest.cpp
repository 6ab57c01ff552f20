// The scene player's rules: the cut holding the clock, draw modes, the culling
// of the long flights, texture animation; the effects' curves, afterimages,
// sprites; the movie hooks and the movie path.
#include "tests/event/src/Event/EventTestSupport.h"

#include "src/Event/Event.h"

#include <cmath>

namespace eventtest {
namespace {

// Each test starts with an empty loaded event 0 and a fresh EventTl. The tests build their scene
// records as locals and hang them into EventLoaded->scene.file, so nothing has to be read from
// disk and the event owns none of those records.
class EventSceneTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        EventLoaded = std::make_unique<EventResources>();
        EventLoaded->event = 0;
        EventCurrent = 0;
        EventTl = EventTimelineState{};
    }
    // The locals of the test body are already gone when this runs, so the file pointer is cleared
    // before the base TearDown releases EventLoaded. The sprite slots and EventTl are globals and
    // would otherwise carry over into the next test.
    void TearDown() override {
        EventLoaded->scene.file = nullptr;  // the test's own records
        EventSpriteParticlesClear();
        EventTl = EventTimelineState{};
        EventCurrent = -1;
        EventTest::TearDown();
    }
};

TEST_F(EventSceneTest, TheClockFindsItsCut) {
    // Cuts count from 1 here and scenes[0] stays empty. Cut 1 covers clock 0 to 99, cut 2 starts
    // at 100 and cut 3 at 100 + 50 = 150.
    EventScene scenes[4] = {};
    scenes[1].frameCount = 100;
    scenes[2].frameCount = 50;
    scenes[3].frameCount = 80;
    EventSceneFile file{};
    file.scenes = scenes;
    file.lastScene = 3;
    struct Case {
        float clock;
        int scene;
        float frame;
    };
    // Clock 100 is already frame 0 of cut 2, so a cut's end belongs to the next one. Clock 400
    // lies past the last cut's 80 frames and still stays in cut 3, with the frame counting on: 400
    // - 150 = 250.
    const Case cases[] = {{99.0f, 1, 99.0f}, {100.0f, 2, 0.0f}, {149.0f, 2, 49.0f}, {400.0f, 3, 250.0f},
                          {0.0f, 1, 0.0f}};
    for (const Case& c : cases) {
        // Both outputs start at -1, which no row expects, so a result left unwritten fails the
        // check.
        std::int32_t scene = -1;
        float frame = -1.0f;
        EventSceneFind(file, c.clock, &scene, &frame);
        EXPECT_EQ(scene, c.scene) << "clock " << c.clock;
        EXPECT_FLOAT_EQ(frame, c.frame) << "clock " << c.clock;
    }
    // A file without cuts plays in scene 0 (it never reads a scene 1).
    file.lastScene = 0;
    std::int32_t scene = -1;
    float frame = 0.0f;
    EventSceneFind(file, 30.0f, &scene, &frame);
    EXPECT_EQ(scene, 0);
}

TEST_F(EventSceneTest, DrawModesFollowMotionsAndFlags) {
    KwObject tree{};
    KwMotion motion{};
    KwMotion shape{};
    struct Case {
        bool object, withMotion, withShape;
        std::uint32_t flags;
        int mode;
    };
    // An entry without an object gives 0 even when it has a motion. With an object the base modes
    // are 1 alone, 2 with a motion and 3 with a shape motion as well, and single flags change
    // them. Bit 0x200 holds the other flag back: 0x4 alone turns mode 2 into 6, while 0x204 stays
    // at 2.
    const Case cases[] = {
        {false, true, false, 0, 0},     {true, false, false, 0x2, 4},  {true, false, false, 0, 1},
        {true, true, false, 0x40, 9},   {true, true, false, 0, 2},     {true, true, false, 0x4, 6},
        {true, true, false, 0x204, 2},  {true, true, true, 0, 3},      {true, true, true, 0x20, 7},
        {true, true, true, 0x200 | 0x8, 3},
    };
    for (const Case& c : cases) {
        EventSceneEntry entry{};
        entry.object = c.object ? &tree : nullptr;
        entry.motion.motion = c.withMotion ? &motion : nullptr;
        entry.shapeMotion.motion = c.withShape ? &shape : nullptr;
        entry.flags = c.flags;
        EXPECT_EQ(EventEntryDrawMode(entry), c.mode) << "flags " << c.flags;
    }
}

TEST_F(EventSceneTest, TheLongFlightsCullWhatIsBehindOrAside) {
    // The viewer stands at the origin and looks along -z, so a positive z lies behind. The plane
    // is at z = 750, which drops the point at 800 and keeps the one at 500.
    const float p[3] = {0.0f, 0.0f, 0.0f};
    const float v[3] = {0.0f, 0.0f, -1.0f};
    struct Case {
        float e[3];
        bool drawn;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 800.0f}, false},   // behind the plane 750 back
        {{0.0f, 0.0f, 500.0f}, true},
        {{2000.0f, 0.0f, -100.0f}, false},  // sideways 0.85
        {{1000.0f, 0.0f, -100.0f}, true},   // 0.62
    };
    for (const Case& c : cases) EXPECT_EQ(EventCullKeeps(p, v, c.e), c.drawn) << c.e[0] << "," << c.e[2];
    // This view vector has no x or z part, and a point 99999 units off must still be kept.
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float far[3] = {0.0f, 0.0f, 99999.0f};
    EXPECT_TRUE(EventCullKeeps(p, up, far)) << "a view straight up culls nothing";
}

TEST_F(EventSceneTest, TextureAnimationKeepsTheFlipBits) {
    // The whole frames of the clock wrap at the period: 9 modulo 4 is 1, so texture 10 becomes 10
    // + 1 = 11. The second call has a period of 0, where no such remainder exists.
    EXPECT_EQ(EventTexAnimNumber({10, 4}, 9.7f), 11u);
    EXPECT_EQ(EventTexAnimNumber({10, 0}, 9.7f), 10u) << "a period of 0 shows the first texture";

    // The top two bits of a list word are the flips and the low bits the texture number. 0xC00A
    // and 0x400A are both texture 10 with different flips, and at clock 9 they must become 0xC00B
    // and 0x400B.
    std::uint16_t list[4] = {0x0000, 0xC00A, 0x400A, 0x0007};
    // Each ref names a texture and a place in the list, here the indexes 1 to 3. Only the refs
    // with texture 10 match the animation; c refers to texture 7 and must keep its word.
    EventTexRef a{10, {list, 1}, 0, nullptr};
    EventTexRef b{10, {list, 2}, 0, nullptr};
    EventTexRef c{7, {list, 3}, 0, nullptr};
    EventTexRef* refs[3] = {&a, &b, &c};
    EventTexGroup group{nullptr, 3, refs};
    EventTexAnim anim{10, 4};
    EventTexAnimTable table{&group, 1, &anim, 1};
    EventScene scene{};
    EventSceneFile file{};
    file.scenes = &scene;
    file.texAnim = &table;
    EventLoaded->scene.file = &file;
    EventTexAnimStep(9.0f);
    EXPECT_EQ(list[1], 0xC00B);
    EXPECT_EQ(list[2], 0x400B);
    EXPECT_EQ(list[3], 0x0007) << "other textures stay";
}

TEST_F(EventSceneTest, UpgradeVisibilityHidesTheGroupsOfMissingUpgrades) {
    KwObject child{}, root{};
    root.child = &child;
    KwObject g1{}, g2{};
    EventScene scene{};
    EventSceneFile file{};
    file.scenes = &scene;
    // Upgrade 5 has trees at 5, 5 + 31 = 36 and 5 + 62 = 67. With PersistentState[5] at 0 the
    // first two are hidden and the third stays visible.
    file.upgrades[5] = &root;
    file.upgrades[5 + 31] = &g1;
    file.upgrades[5 + 62] = &g2;
    EventLoaded->scene.file = &file;
    PersistentState[5] = 0;
    EventUpgradeVisibility();
    EXPECT_TRUE(root.flags & kKwObjectHidden);
    EXPECT_TRUE(child.flags & kKwObjectHidden) << "down the tree";
    EXPECT_TRUE(g1.flags & kKwObjectHidden);
    EXPECT_FALSE(g2.flags & kKwObjectHidden);
}

TEST_F(EventSceneTest, SpriteCurvesAndScreenSpriteFades) {
    struct Curve {
        int curve;
        float t, value;
    };
    // Curve 1 gives the same 0.5 at t 9 as at t 1, since it starts over after 8. Curves 0 and 13
    // must give a plain 0.
    const Curve curves[] = {{1, 1.0f, 0.5f}, {1, 3.0f, 1.0f - 1.0f / 3.0f}, {1, 6.0f, 0.0f}, {1, 8.0f, 0.0f},
                            {1, 9.0f, 0.5f}, {10, 12.0f, 0.5f}, {0, 1.0f, 0.0f},  {13, 1.0f, 0.0f}};
    for (const Curve& c : curves)
        EXPECT_NEAR(EventSpriteParticleAlpha(c.curve, c.t), c.value, 1e-5f) << c.curve << " at " << c.t;

    EventScreenSprite sprite{};
    sprite.startFrame = 0;
    sprite.duration = 100;
    sprite.fadeIn = sprite.fadeOut = 1;
    struct Fade {
        float clock, alpha;
        bool ended;
    };
    // Both fades last 30 frames: 15 / 30 = 0.5 on the way in and (100 - 85) / 30 = 0.5 on the way
    // out. At the full duration of 100 the alpha is 0 and the sprite reports its end.
    const Fade fades[] = {{15.0f, 0.5f, false}, {50.0f, 1.0f, false}, {85.0f, 0.5f, false}, {100.0f, 0.0f, true}};
    for (const Fade& f : fades) {
        bool ended = false;
        EXPECT_NEAR(EventScreenSpriteAlpha(sprite, f.clock, &ended), f.alpha, 1e-5f) << f.clock;
        EXPECT_EQ(ended, f.ended) << f.clock;
    }

    EventSpriteParticles[0].id = 2;
    EventSpriteParticles[1].id = 3;
    // Removal goes by the id, passed as a float, and not by the slot index; the freed slot's id
    // returns to 0.
    EventSpriteParticleRemove(2.0f);
    EXPECT_EQ(EventSpriteParticles[0].id, 0);
    EXPECT_EQ(EventSpriteParticles[1].id, 3) << "only id 2 goes";
}

TEST_F(EventSceneTest, AnAfterimageOfLengthTwoSpawnsThreeImagesThatFade) {
    KwObject tree{};
    EventSceneEntry entry{};
    entry.object = &tree;
    EventScene scene{};
    scene.entries = &entry;
    scene.entryCount = 1;
    EventSceneFile file{};
    file.scenes = &scene;
    file.afterimageCount = 1;
    // The afterimage names the same tree as the scene's only entry, which is how the scan finds
    // something to copy.
    file.afterimages[0] = &tree;
    EventLoaded->scene.file = &file;
    EventTl.afterimages[0] = {1, 10, 2, 0};
    const auto images = [] {
        int n = 0;
        // The tasks of a level form a ring, so the walk stops when next leads back to the head. A
        // task may have no name, which counts as an empty one.
        for (Task* t = TaskLevelHeads[2]; t; t = t->next == TaskLevelHeads[2] ? nullptr : t->next)
            n += std::string(t->name ? t->name : "") == "blareExec";
        return n;
    };
    // Five scans still give only three images, because the afterimage switches itself off once its
    // length is used up.
    for (int u = 0; u < 5; ++u) EventBlareScan(0);
    EXPECT_EQ(images(), 3);
    EXPECT_EQ(EventTl.afterimages[0].active, 0);
    EXPECT_FLOAT_EQ(EventBlareAlpha(1, 10), 0.9f);
    // All three images exist before the first run, so the same ten runs bring each of them to its
    // lifetime of 10.
    for (int u = 0; u < 10; ++u) TaskRunLevel(2);
    DeferredFreeUpdate(1);
    EXPECT_EQ(images(), 0) << "each is freed at age 10";
}

TEST_F(EventSceneTest, MovieStatesDepthsAndPaths) {
    struct State {
        int player;
        bool present;
        int mapped;
    };
    // Without a movie the result is 0 whatever the player says, as the last row shows with player
    // state 3. Player states outside 0 to 5 map to 4.
    const State states[] = {{0, true, 0}, {2, true, 0}, {1, true, 1}, {3, true, 2}, {5, true, 2},
                            {4, true, 3}, {-1, true, 4}, {6, true, 4}, {3, false, 0}};
    for (const State& s : states)
        EXPECT_EQ(EventMovieStateMapped(s.player, s.present), s.mapped) << s.player << " " << s.present;
    // The depth d becomes 1 / (-d - 1), so -10000 gives 1 / 9999. At -1 the divisor is 0 and at
    // 0.5 it is negative; both give 0.
    EXPECT_FLOAT_EQ(EventMovieDepthZ(-10000.0f), 1.0f / 9999.0f);
    EXPECT_FLOAT_EQ(EventMovieDepthZ(-1.0f), 0.0f) << "no division by zero";
    EXPECT_FLOAT_EQ(EventMovieDepthZ(0.5f), 0.0f);
    // The name is put in lower case and a .m1v at its very end becomes .sfd. In the last row .m1v
    // stands in the middle and is left alone.
    EXPECT_EQ(MoviePathFor("OP360JP.M1V"), "gd_pc/op360jp.sfd");
    EXPECT_EQ(MoviePathFor("e0409_m.sfd"), "gd_pc/e0409_m.sfd");
    EXPECT_EQ(MoviePathFor("a.m1v.x"), "gd_pc/a.m1v.x");
}

} // namespace
} // namespace eventtest
