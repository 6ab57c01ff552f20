// Stick input from the pad records, the direction classes, the jump hold and
// the holdable-object helpers on objects met through the collision pass.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/main_gc/Game.h"

namespace {

using namespace playertest;

// These tests drive the global pad records. The base fixture zeroes them before and after each
// test, so a stick set here does not leak into the next one.
class PlayerStickTest : public OnePlayerTest {
protected:
    void Stick(Angle angle, float strength) {
        // Slot 0 is the player the base fixture makes. The cast wraps negative angles: -0x5000
        // becomes 0xFFFFB000, whose low 16 bits still give the same direction.
        StickAngle[0] = static_cast<std::uint32_t>(angle);
        StickStrength[0] = strength;
    }
};

TEST_F(PlayerStickTest, TheStickGivesItsWorldAngleAndStrengthUnlessControlIsOff) {
    struct Case {
        const char* what;
        float strength;
        std::uint16_t status;
        std::uint16_t lock;
        int result;
    };
    // Rows two to four each change one thing from the first and lose the input. The last keeps the
    // lock but adds the path status, which outranks it.
    const Case cases[] = {
        {"input", 0.6f, 0, 0, 1},
        {"no stick", 0.0f, 0, 0, 0},
        {"status 0x4000", 0.6f, PlayerStatusNoControl, 0, 0},
        {"control locked", 0.6f, 0, 3, 0},
        {"locked but riding a path", 0.6f, PlayerStatusPath, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stick(0x1234, c.strength);
        w_->flags = c.status;
        cw_->controlLockTimer = c.lock;
        Angle angle = -1;
        float magnitude = -1.0f;
        EXPECT_EQ(PlayerGetStickInput(w_, cw_, &angle, &magnitude), c.result);
        if (c.result) {
            EXPECT_EQ(angle, 0x1234);
            EXPECT_FLOAT_EQ(magnitude, c.strength);
        }
        // Both outputs are optional, and leaving them out must not change the result.
        EXPECT_EQ(PlayerGetStickInput(w_, cw_, nullptr, nullptr), c.result);
    }
}

TEST_F(PlayerStickTest, AConfusedStickMapsFourWaysChangingEveryEightFramesAndGravityTurnsIt) {
    Stick(0x1000, 1.0f);
    cw_->confusionTimer = 100;
    struct Case {
        std::uint32_t frame;
        Angle angle;
    };
    // The mapping moves on every 8 frames and repeats after 32. For 0x1000 the four results equal
    // 0x1000 + 0x4000, 0x8000 - 0x1000, 0x1000 + 0x8000 and 0x4000 - 0x1000.
    const Case cases[] = {{0, 0x5000}, {7, 0x5000}, {8, 0x7000}, {16, 0x9000}, {24, 0x3000}, {32, 0x5000}};
    const std::uint32_t saved = GameFrameCount;
    for (const Case& c : cases) {
        GameFrameCount = c.frame;
        Angle angle = 0;
        PlayerGetStickInput(w_, cw_, &angle, nullptr);
        EXPECT_EQ(angle & 0xFFFF, c.angle) << c.frame;
    }
    // The frame count is a global shared with other tests, so it is put back.
    GameFrameCount = saved;
    // Confusion has to end first, or its remapping would be mixed into the gravity result.
    // Reversed gravity alone mirrors the angle: 0x8000 - 0x1000 = 0x7000.
    cw_->confusionTimer = 0;
    Gravity.direction = {0.0f, 1.0f, 0.0f};
    Angle angle = 0;
    PlayerGetStickInput(w_, cw_, &angle, nullptr);
    EXPECT_EQ(angle & 0xFFFF, 0x7000);
}

TEST_F(PlayerStickTest, DirectionClassesAndTheReversedStick) {
    struct Case {
        Angle stick;
        int vsHeading;
        int reversed;
    };
    // The class depends on the size of the angle between stick and heading, with inclusive upper
    // bounds: 4 up to 0x1400 (about 28 degrees), 3 up to 0x3400 (73), 2 up to 0x6000 (135), then
    // 1. The last row lies on the other side of the heading and still gives 1.
    const Case cases[] = {
        {0x0000, 4, 0}, {0x1400, 4, 0}, {0x1401, 3, 0}, {0x3400, 3, 0},
        {0x3401, 2, 0}, {0x6000, 2, 0}, {0x6001, 1, 1}, {-0x7000, 1, 1},
    };
    // A heading other than 0 shows that the difference is classed, not the raw stick angle.
    w_->rotation[1] = 0x2000;
    for (const Case& c : cases) {
        Stick(0x2000 + c.stick, 1.0f);
        EXPECT_EQ(PlayerStickVsHeading(w_, cw_), c.vsHeading) << c.stick;
        EXPECT_EQ(PlayerStickReversed(w_, cw_), c.reversed) << c.stick;
    }
    Stick(0, 0.0f);
    EXPECT_EQ(PlayerStickVsHeading(w_, cw_), 0);
    // A wall ahead faces the player: its normal points back along the heading.
    w_->rotation[1] = 0;
    EXPECT_EQ(PlayerHeadingTowardWall(w_, cw_), 0) << "no wall";
    cw_->wallNormal = {-1.0f, 0.0f, 0.0f};
    EXPECT_EQ(PlayerHeadingTowardWall(w_, cw_), 4);
    // This normal is at right angles to the heading. The difference of 0x4000 falls between 0x3400
    // and 0x6000, hence class 2.
    cw_->wallNormal = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(PlayerHeadingTowardWall(w_, cw_), 2);
    // The stick now points to -x while the heading stays at +x, so the class 4 below can only come
    // from the stick.
    Stick(0x8000, 1.0f);
    EXPECT_EQ(PlayerStickTowardWall(w_, cw_), 2);
    cw_->wallNormal = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(PlayerStickTowardWall(w_, cw_), 4);
}

TEST_F(PlayerStickTest, TheJumpExtendsForTheRowsHoldFramesWhileHeld) {
    ASSERT_EQ(cw_->physics.jumpHoldFrames, 60);
    EXPECT_EQ(PlayerJumpHeld(cw_), 0);
    EXPECT_EQ(cw_->jumpHoldCounter, 0);
    JumpHeld[0] = 1;
    int extended = 0;
    // The return value adds up to the 60 hold frames and is 0 for the last 10 updates, yet the
    // counter runs on to 70.
    for (int i = 0; i < 70; ++i) extended += PlayerJumpHeld(cw_);
    EXPECT_EQ(extended, 60);
    EXPECT_EQ(cw_->jumpHoldCounter, 70);
}

// Objects around the player, met by the collision pass.
class PlayerHoldTest : public PlayerStickTest {
protected:
    void SetUp() override {
        // The base set-up must come first because it makes task_, which gets its collision shape
        // below.
        PlayerStickTest::SetUp();
        const CollisionShape body = {0, ColliFormBody, 0, 0, 0, {0, 1, 0}, 4, 4, 0.65f, 0, 0, 0, 0};
        ColliInit(task_, &body, 1, 0);
    }
    Task* Object(KwVector at, int objectClass, std::uint16_t flags = 0x40) {
        Task* t = TaskCreateWithWork(2, "OBJ", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
        t->work->position = {at.x, at.y, at.z};
        t->work->objectClass = static_cast<std::uint8_t>(objectClass);
        t->work->flags = flags;
        const CollisionShape sphere = {0, ColliFormSphere, 0, 0, 0, {0, 2, 0}, 3, 0, 0, 0, 0, 0, 0};
        ColliInit(t, &sphere, 1, 4);
        objects_.push_back(t);
        return t;
    }
    // Runs one collision frame: the player and each object made so far are registered again before
    // the update. Call it after changing an object and before a search that relies on contacts.
    void Pass() {
        ColliRegister(task_);
        for (Task* t : objects_) ColliRegister(t);
        ColliUpdate();
    }
    // Not owned: the fixture's reset frees the tasks, and the pointers are not used after that.
    std::vector<Task*> objects_;
};

TEST_F(PlayerHoldTest, TheNearestObjectAheadBecomesTheHoldTargetAndStaysIt) {
    w_->rotation[1] = 0;  // facing +x
    Task* behind = Object({-4, 0, 0}, 10);
    Task* far = Object({6, 0, 0.5f}, 13);
    Task* near = Object({5, 0, -0.5f}, 10);
    Pass();
    // The object behind is nearest at distance 4 but lies in the wrong direction. Of the two
    // ahead, near is about 5.02 away and far about 6.02.
    EXPECT_EQ(PlayerFindObjectAhead(task_, 0x4000 - w_->rotation[1]), near);
    EXPECT_EQ(PlayerFindHoldable(w_, cw_), 0x200);
    EXPECT_EQ(cw_->holdTarget, near);
    // Kept between updates: later only its kind is asked again.
    near->work->objectClass = 14;
    Pass();
    EXPECT_EQ(PlayerFindHoldable(w_, cw_), 0x1000);
    EXPECT_EQ(cw_->holdTarget, near);
    EXPECT_EQ(PlayerPullableAhead(w_, cw_), 0);
    // Without clearing the kept target no new search would run, and the held flag would not be
    // tested on a fresh candidate.
    cw_->holdTarget = nullptr;
    near->work->flags = 0x8000 | 0x40;  // already held by someone
    Pass();
    EXPECT_EQ(PlayerFindHoldable(w_, cw_), 0);
    (void)behind;
    (void)far;
}

TEST_F(PlayerHoldTest, HoldKindsByClassAndCharacter) {
    struct Case {
        int objectClass;
        int id;
        int kind;
    };
    // The first five rows give the kind for each class. Class 15 has none, and characters 6 and 9
    // get none even for class 10, which character 0 can hold.
    const Case cases[] = {{10, 0, 0x200}, {12, 3, 0x200}, {13, 5, 0x800}, {14, 8, 0x1000},
                          {11, 1, 0x400}, {15, 0, 0},     {10, 6, 0},     {10, 9, 0}};
    Task* object = Object({5, 0, 0}, 10);
    for (const Case& c : cases) {
        object->work->objectClass = static_cast<std::uint8_t>(c.objectClass);
        cw_->characterId = static_cast<std::int8_t>(c.id);
        EXPECT_EQ(PlayerHoldKind(object->work, cw_, w_), c.kind) << c.objectClass << " " << c.id;
    }
}

TEST_F(PlayerHoldTest, AlignmentTurnsToTheTargetAndSnapsToTheGrabDistanceWhenClose) {
    Task* target = Object({8, 0, 0}, 10);
    // The target is set by hand, so no collision pass is needed.
    cw_->holdTarget = target;
    w_->rotation[1] = 0x4000;
    PlayerVelocityView* v = PlayerVelocityOf(task_->velocityWork);
    v->angles[1] = 0x4000;
    // 8 from the target, grab at 4 + 2.22: one unit nearer per update.
    EXPECT_EQ(PlayerAlignToHoldable(task_->velocityWork, w_, cw_), 1);
    // The target lies at heading 0. In one update the body turns by 0xC00 and the velocity angle
    // by 0x800, so the two drift apart on the way.
    EXPECT_EQ(w_->rotation[1] & 0xFFFF, 0x3400);
    EXPECT_EQ(v->angles[1] & 0xFFFF, 0x3800);
    EXPECT_FLOAT_EQ(w_->position.x, 1.0f);
    EXPECT_EQ(PlayerHoldAligned, 1u);
    // Within a unit of the grab distance: placed at it.
    w_->position.x = 1.5f;
    EXPECT_EQ(PlayerAlignToHoldable(task_->velocityWork, w_, cw_), 1);
    // From 1.5 the distance is 6.5, only 0.28 beyond the grab distance of 6.22, so x lands on 1.78
    // instead of overshooting to 2.5.
    EXPECT_FLOAT_EQ(w_->position.x, 8.0f - 6.22f);
    // Nearer than the grab distance: left where it is.
    w_->position.x = 3.0f;
    EXPECT_EQ(PlayerAlignToHoldable(task_->velocityWork, w_, cw_), 1);
    EXPECT_FLOAT_EQ(w_->position.x, 3.0f);
    // A class without a grab distance.
    target->work->objectClass = 15;
    EXPECT_EQ(PlayerAlignToHoldable(task_->velocityWork, w_, cw_), 0);
}

} // namespace
