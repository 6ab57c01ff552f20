// The second walker boss's road objects: which part, picture and look a
// placement shows, the near fade, and a breakable part struck by player 2
// that stays broken across a despawn.
#include "src/stg17_Dorvick/RoadSigns.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/stg17_Dorvick/PaperScrap.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

// Adds the land buffers to the shared world. They are allocated after the base is set up and freed
// after it is torn down, so they outlive whatever the base still ends in its own TearDown.
class RoadSignsWorld : public stagesharedtest::SharedWorld {
protected:
    void SetUp() override {
        SharedWorld::SetUp();
        LandBuffersAlloc();
    }
    void TearDown() override {
        SharedWorld::TearDown();
        LandBuffersFree();
    }
};

TEST_F(RoadSignsWorld, ScaleXPicksThePartAndIsWrittenBackClamped) {
    struct Case {
        float scaleX;
        int part;
        float written;
        TaskFunc display;
    };
    ASSERT_NE(Player(0, {0.0f, 0.0f, 50.0f}), nullptr);
    // Scale x is truncated to a part number and held to 0 to 9. A value already in range keeps its
    // fraction (3.7 stays 3.7 and picks part 3), while 15 is stored back as 9 and NaN as 0. The
    // clamp has to come before the conversion, since 1e30 does not fit an int. The display
    // function goes with the part picked.
    for (const Case& c : {Case{3.7f, 3, 3.7f, RobjNearFadeDisplay}, Case{-2.0f, 0, 0.0f, RobjNearFadeDisplay},
                          Case{15.0f, 9, 9.0f, RobjScaledDisplay}, Case{std::nanf(""), 0, 0.0f, RobjNearFadeDisplay},
                          Case{7.0f, 7, 7.0f, RobjPlainDisplay}, Case{1e30f, 9, 9.0f, RobjScaledDisplay}}) {
        SCOPED_TRACE(c.scaleX);
        Task* task = Placed(RobjInit, {0.0f, 0.0f, 0.0f}, {c.scaleX, 1.0f, 1.0f});
        ASSERT_NE(task, nullptr);
        TaskRunLevel(2);
        EXPECT_EQ(task->work->scale.x, c.written);
        EXPECT_EQ(task->display, c.display);
        EXPECT_EQ(task->exec, RobjExec);
        EXPECT_EQ(DecorRowOf(task), &RobjPartTable.rows[c.part]);
        TaskFree(task);
    }
}

TEST(RoadSigns, PictureAndLookComeFromRotationXsLowByte) {
    struct Case {
        std::int32_t rotationX;
        int picture;
        bool lookB;
    };
    // The picture is 5 plus the low byte's remainder by 3: 7 leaves 1 and gives 6, 2 gives 7, and
    // 0xFF, which is 255, leaves 0 and gives 5. Higher bits do not count, so 0x0103 acts as 3.
    for (const Case& c : {Case{7, 6, true}, Case{3, 5, true}, Case{0x0103, 5, true}, Case{2, 7, false},
                          Case{0x0100, 5, false}, Case{0xFF, 5, true}})
        EXPECT_EQ(SignboardsPicture(c.rotationX), c.picture) << c.rotationX;
    EXPECT_TRUE(SbSLookB(3));
    EXPECT_FALSE(SbSLookB(2));
    EXPECT_FALSE(SbSLookB(0x0100));
    // The picture number is used directly as an index into the sign texture list. Wrapping the
    // expected name in std::string makes this compare characters, not addresses.
    EXPECT_EQ(RobjSignTexList()->textures[SignboardsPicture(7)].name, std::string("miu128_lk009"));
}

// Road part 0's sphere: radius 10.97 + 10 about the part's point in view space.
TEST(RoadSigns, NearFadeInsideTheSphereHiddenWhollyBehind) {
    const float r = 10.97f + 10.0f;
    struct Case {
        KwVector v;
        RobjFade fade;
    };
    // Positive z lies behind the camera. With r at 20.97, a point 20.47 to the side is still
    // inside the sphere, and one at z 21.97 is wholly behind. Both limits are strict: at z exactly
    // r the point is neither inside nor past the radius, so it counts as Far.
    for (const Case& c : {Case{{0.0f, 0.0f, 0.0f}, RobjFade::Near}, Case{{0.0f, r - 0.5f, 0.0f}, RobjFade::Near},
                          Case{{0.0f, 0.0f, -(r + 1.0f)}, RobjFade::Far}, Case{{0.0f, 0.0f, r + 1.0f}, RobjFade::Hidden},
                          Case{{0.0f, 0.0f, r}, RobjFade::Far}, Case{{5.0f, 0.0f, -5000.0f}, RobjFade::Far}})
        EXPECT_EQ(RobjFadeOf(c.v, r), c.fade) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(RoadSigns, FragmentsFlyTowardTheAttackerAndUp) {
    TaskWork part{}, attacker{};
    attacker.position = {0.0f, 0.0f, 100.0f};
    KwVector v = RobjBreakVelocity(&part, &attacker);
    // The velocity has length 1: 0.8 goes up and 0.6 along the direction to the attacker.
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.8f, 1e-6f);
    EXPECT_NEAR(v.z, 0.6f, 1e-6f);
    // An attacker standing on the part, or none: straight up.
    attacker.position = part.position;
    // With no distance between the two there is no direction to normalise, so this case must not
    // divide by the length. The casts give both list elements one type, which the loop needs to
    // deduce the list.
    for (const TaskWork* a : {static_cast<const TaskWork*>(&attacker), static_cast<const TaskWork*>(nullptr)}) {
        v = RobjBreakVelocity(&part, a);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.8f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

// Road part 4 struck by player 2: 20 points, eight papers, the remnant from then
// on; placed again it is still the remnant and makes no new hit spot.
TEST_F(RoadSignsWorld, PartFourStruckByPlayerTwoBreaksAndStaysBroken) {
    ASSERT_NE(Player(0, {200.0f, 0.0f, 0.0f}), nullptr);
    ASSERT_NE(Player(1, {0.0f, 0.0f, 100.0f}), nullptr);
    SetStatus status{};
    Task* part = Placed(RobjInit, {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
    ASSERT_NE(part, nullptr);
    // The status is attached before the first update, so that RobjInit already finds it when it
    // runs.
    part->setStatus = &status;
    status.rangeSq = 640000.0f;
    TaskRunLevel(2);
    TaskRunLevel(2);
    ASSERT_NE(part->child, nullptr) << "the hit spot";
    EXPECT_NEAR(part->child->work->position.y, 8.22f, 1e-4f) << "at the root model's centre";
    // What the hit spot does when player 2's attack meets it.
    part->work->subMode = RobjHit | RobjHitBySecond;
    const std::uint32_t score = Score;
    TaskRunLevel(2);
    EXPECT_EQ(Score, score + 20);
    int papers = 0;
    // The list is global, so finding exactly eight also relies on no scraps being left from
    // before.
    for (const PaperScrap* p = PaperScrapList; p; p = p->next) ++papers;
    EXPECT_EQ(papers, 8);
    EXPECT_TRUE(part->work->subMode & RobjThrown);
    // The throw and the change to the remnant show on successive updates, so the remnant bit is
    // checked one update after the thrown bit.
    TaskRunLevel(2);
    EXPECT_TRUE(part->work->subMode & RobjRemnant);
    // Copied before TaskFree, because the part's work must not be read afterwards.
    const std::uint8_t saved = part->work->subMode;
    TaskFree(part);
    TaskRunLevel(2);
    EXPECT_EQ(status.state, saved) << "kept by the placement";
    Task* again = Placed(RobjInit, {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
    ASSERT_NE(again, nullptr);
    again->setStatus = &status;
    TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_EQ(again->work->subMode, saved);
    EXPECT_EQ(again->child, nullptr) << "no new hit spot";
    EXPECT_EQ(Score, score + 20) << "no second score";
    // The status is a local of this test while the task lives on into TearDown, so the pointer is
    // cleared before it can dangle.
    again->setStatus = nullptr;
}

} // namespace
