// The checks of the hunters' rarer common actions, one update of the action
// machine from a set-up state: the path run and fall, the tumble, push and
// pull without their object, the long-press poses, the hang, the ledge, the
// icon poses, the heavy lift, walking out of water and the wait for a button.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"

#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/GrumbolsInternal.h"

#include <cmath>

namespace grumbolstest {
namespace {

// Puts a loaded hunter into a hand-set state, runs his action step and checks the action, motion
// row, status bits or velocity it leaves. The fixture keeps the spot where he first stands, so
// that the table test can put him back there before each case, and clears the stick and buttons
// after each test. The tests call GrumbolActions directly, so the action number in mode, the
// motion rows, the input globals and the status bits have to be written before the call. The ride
// test uses the base fixture instead, because it loads a different hunter for each case. Objects
// made by the tests are taken out of the target list or ground slot before they are freed.
class GrumbolCommonActionsTest : public GrumbolsFixture {
protected:
    // The load is checked before w_ is read: a fatal failure in it returns from here, and ground_
    // keeps its zero value.
    void SetUp() override {
        GrumbolsFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadGrumbolStanding());
        ground_ = w_->position;
    }
    void TearDown() override {
        StickStrength[0] = 0.0f;
        ClearButtons();
        GrumbolsFixture::TearDown();
    }
    TaskVector ground_{};
};

TEST_F(GrumbolCommonActionsTest, EachActionsChecksLeadWhereTheyShould) {
    // Bits for Case::set, combined with |. Air | JumpPress, for example, gives 5: he is lifted off
    // the ground and the jump button is pressed in the same update.
    enum : unsigned { Air = 1, Stick = 2, JumpPress = 4, PadHeld4 = 8, Ended = 16 };
    struct Case {
        const char* what;
        int action;
        std::uint16_t flags;     // status bits besides the ground
        unsigned set;
        float speed;
        int currentRow;
        int actionAfter, rowAfter;  // rowAfter -1: not looked at
        // Bits that must all be set, and bits that must all be clear, after the update. A 0 in
        // either makes that check pass whatever the flags are.
        std::uint16_t flagsOn, flagsOff;
    };
    // Read from the loaded physics, so the path run cases stay below or above walking speed if
    // that value changes.
    const float walk = gw_->physics.walkSpeed;
    const Case cases[] = {
        {"path run below walking speed", 2, 0x2500, 0, walk * 0.5f, 8, 1, 6, 0, 0x2500},
        {"path run at speed keeps the path", 2, 0x2500, 0, walk + 3.0f, 8, 2, -1, 0x2000, 0x0500},
        {"path run jumped off", 2, 0x2000, JumpPress, walk + 3.0f, 8, 6, 65, 0, 0x2000},
        {"path fall too slow tumbles out", 5, 0x2000, 0, 1.0f, 8, 5, 11, 0x0500, 0x2000},
        {"path fall at speed goes on", 5, 0x2000, 0, 3.0f, 8, 5, -1, 0x2000, 0},
        {"tumble waits for input", 11, 0, 0, 0.0f, 61, 11, -1, 0, 0},
        {"tumble ends on a jump press", 11, 0, JumpPress, 0.0f, 61, 0, -1, 0, 0},
        {"tumble in the air falls", 11, 0, Air | JumpPress, 0.0f, 61, 10, 15, 0, 0},
        {"push with nothing ahead runs", 14, 0, Stick, 0.0f, 19, 1, 6, 0, 0},
        {"pull with nothing ahead runs", 32, 0, Stick, 0.0f, 40, 1, 6, 0, 0},
        {"pull pose without a pullable stands", 34, 0, 0, 0.0f, 0, 0, -1, 0, 0},
        {"held pose without a held object stands", 35, 0, 0, 0.0f, 0, 0, -1, 0, 0},
        {"held pose jumps", 35, 0, JumpPress, 0.0f, 0, 6, 65, 0, 0},
        {"hang without the carrier falls", 36, 0, 0, 0.0f, 0, 10, 15, 0, 0x2000},
        {"hang carried, stick moves him", 36, 0x2000, Stick, 0.0f, 0, 37, -1, 0x2000, 0},
        {"hang carried, no stick", 36, 0x2000, 0, 0.0f, 0, 36, -1, 0x2000, 0},
        {"hang jumps off", 36, 0x2000, JumpPress, 0.0f, 0, 6, 65, 0, 0x2000},
        {"moving hang without the carrier falls", 37, 0, 0, 0.375f, 0, 10, 15, 0, 0x2000},
        {"ledge with no ground below falls", 39, 0, Air, 0.0f, 62, 10, 15, 0, 0},
        {"bar pose with no bar stands", 43, 0, 0, 0.0f, 0, 0, -1, 0, 0},
        {"bar pose jumps", 43, 0, JumpPress, 0.0f, 0, 6, 65, 0, 0},
        {"throw at a touched object, other row", 44, 0, 0, 0.0f, 0, 0, -1, 0, 0},
        {"icon pose 45 at its end stands", 45, 0, Ended, 0.0f, 0, 0, -1, 0, 0},
        {"icon pose 45 goes on posed", 45, 0, 0, 0.0f, 0, 53, -1, 0, 0},
        {"icon pose 46 in row 82", 46, 0, 0, 0.0f, 82, 47, -1, 0, 0},
        {"icon pose 47 out of its rows", 47, 0, 0, 0.0f, 0, 0, -1, 0, 0},
        {"icon pose 48 at its end stands", 48, 0, Ended, 0.0f, 0, 0, -1, 0, 0},
        {"heavy lift in the air falls", 49, 0, Air, 0.0f, 70, 10, 15, 0, 0},
        {"out of water in the air falls", 52, 0x2000, Air, 0.0f, 0, 10, 15, 0, 0x2000},
        {"out of water on the ground stops", 52, 0x2000, 0, 0.0f, 0, 0, 17, 0, 0x2000},
        {"the wait for a button", 58, 0, 0, 0.0f, 0, 58, -1, 0, 0},
        {"the button ends the wait", 58, 0, PadHeld4, 0.0f, 0, 1, 6, 0, 0},
        {"pick-up pose jumps", 22, 0, JumpPress, 0.0f, 0, 6, 65, 0, 0},
        {"pick-up pose stays", 23, 0, 0, 0.0f, 0, 23, -1, 0, 0},
    };
    // All cases share one hunter and the global input, so what one case leaves behind must be
    // overwritten before the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearButtons();
        w_->position = ground_;
        if (c.set & Air) w_->position.y += 300.0f;
        w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
        w_->mode = static_cast<std::uint8_t>(c.action);
        // The ground bit 0x1 goes on unless the case is in the air: 0x2500 becomes 0x2501 for the
        // path run, while 0x2000 with Air stays 0x2000.
        w_->flags = static_cast<std::uint16_t>(c.flags | ((c.set & Air) ? 0u : 0x1u));
        w_->timer = 1;  // invulnerable: no damage check this update
        gw_->localVelocity = {c.speed, 0.0f, 0.0f};
        gw_->idleCounter = 0;
        // Any value but 0 would do: it lets the check at the end of the loop tell a restarted
        // timer from an untouched one.
        gw_->actionTimer = 5;
        gw_->controlLockTimer = 0;
        gw_->heldObject = nullptr;
        gw_->waterFlags = 0;
        gw_->actionQueueCount = 0;
        gw_->motion.currentRow = static_cast<std::int16_t>(c.currentRow);
        // Both rows start equal. Every rowAfter that is looked at differs from its case's
        // currentRow, so a match shows that the update itself asked for the new row.
        gw_->motion.requestedRow = static_cast<std::uint16_t>(c.currentRow);
        gw_->motion.motionFlags = (c.set & Ended) ? PlayerMotionEnded : 0;
        StickAngle[0] = 0;
        StickStrength[0] = (c.set & Stick) ? 1.0f : 0.0f;
        if (c.set & JumpPress) JumpPressed[0] = JumpHeld[0] = 1;
        if (c.set & PadHeld4) PadStates[0].held = 0x4;
        LandPolyBuild();
        GrumbolActions(w_, task_->velocityWork, gw_);
        EXPECT_EQ(w_->mode, c.actionAfter);
        if (c.rowAfter >= 0) {
            EXPECT_EQ(gw_->motion.requestedRow, c.rowAfter);
        }
        EXPECT_EQ(w_->flags & c.flagsOn, c.flagsOn);
        EXPECT_EQ(w_->flags & c.flagsOff, 0);
        // Actions 49 and 52 also end in the fall here, but their timer is left out of the check.
        if (c.actionAfter == 10 && c.action != 49 && c.action != 52) {
            EXPECT_EQ(gw_->actionTimer, 0) << "a fall out of these starts its timer afresh";
        }
    }
}

// The hang's stick goes along the carrier or back against it.
TEST_F(GrumbolCommonActionsTest, TheHangsStickSetsTheSpeedAlongTheCarrierOrBack) {
    // A full turn is 0x10000, so a quarter is 0x4000. With his heading at 0, 0x3000 still points
    // forward and gives +0.375, while 0x5000 is past the quarter and gives -0.375.
    for (const auto& [angle, speed] : {std::pair{0x0000, 0.375f}, std::pair{0x3000, 0.375f},
                                       std::pair{0x5000, -0.375f}, std::pair{0x8000, -0.375f}}) {
        SCOPED_TRACE(angle);
        // Set again on each pass, because the update before left him in action 37.
        w_->mode = 36;
        w_->flags = 0x2001;
        w_->rotation[1] = 0;
        gw_->localVelocity = {0.0f, 0.0f, 0.0f};
        StickAngle[0] = static_cast<std::uint32_t>(angle);
        StickStrength[0] = 1.0f;
        GrumbolActions(w_, task_->velocityWork, gw_);
        EXPECT_EQ(w_->mode, 37);
        // Exact comparison is fine, since 0.375 is 3/8 and has an exact float value.
        EXPECT_EQ(gw_->localVelocity.x, speed);
    }
}

// An aimed throw goes at the nearest fit entry of the player's target list;
// a nearer entry of the held kind (class 10) is passed over, and without any
// fit one the first entry stays the aim.
TEST_F(GrumbolCommonActionsTest, AnAimedThrowPassesOverUnfitNearerTargets) {
    auto makeTarget = [&](float x, float y, std::uint8_t objectClass, std::uint8_t form) {
        Task* t = TaskCreateWithWork(1, "Target", EmptyFunc, TaskWithWork);
        t->work->position = {w_->position.x + x, w_->position.y + y, w_->position.z};
        t->work->objectClass = objectClass;
        static const CollisionShape body = {};
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda must
        // return a Task pointer.
        EXPECT_EQ(ColliInit(t, &body, 1, form), 1);
        return t;
    };
    struct Case {
        const char* what;
        std::uint8_t classFar, classNear;
        float aimY;  // the height of the chosen target above the player
    };
    const Case cases[] = {
        {"the nearer fit target", 3, 3, 10.0f},
        {"a nearer held-kind entry passed over", 3, 10, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* far = makeTarget(60.0f, 40.0f, c.classFar, 2);
        Task* near = makeTarget(30.0f, 10.0f, c.classNear, 2);
        // Entries carry the squared distance: 3600 + 1600 = 5200 for the far one and 900 + 100 =
        // 1000 for the near one. The far one comes first, so simply taking the first entry would
        // fail the first case.
        ColliTargetGeneral[0][0] = {far->work, 60.0f * 60.0f + 40.0f * 40.0f};
        ColliTargetGeneral[0][1] = {near->work, 30.0f * 30.0f + 10.0f * 10.0f};
        ColliTargetGeneral[0][2] = {};
        // Needs velocity work, since the direction of the throw is read from it afterwards.
        Task* object = TaskCreateWithWork(1, "Held", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
        object->work->flags = 0x8000;
        gw_->heldObject = object;
        w_->flags = static_cast<std::uint16_t>(0x1 | PlayerStatusHolding);
        w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
        w_->mode = 20;
        gw_->motion.requestedRow = gw_->motion.currentRow = 49;
        // From frame 3 of row 49 a single update lets go of the object, which is why heldObject is
        // expected to be null right after it.
        gw_->motion.frame = 3.0f;
        GrumbolActions(w_, task_->velocityWork, gw_);
        EXPECT_EQ(gw_->heldObject, nullptr);
        const KwVector v = PlayerVelocityOf(object->velocityWork)->velocity;
        const float horizontal = c.aimY == 10.0f ? 30.0f : 60.0f;
        // The slope of the throw tells which target was chosen: 10 / 30 is about 0.33 for the near
        // one and 40 / 60 about 0.67 for the far one, well apart for a tolerance of 0.05.
        EXPECT_NEAR(v.y / std::sqrt(v.x * v.x + v.z * v.z), c.aimY / horizontal, 0.05f);
        // The list points into the targets' work, so it is emptied before their tasks are freed.
        ColliTargetGeneral[0][0] = ColliTargetGeneral[0][1] = {};
        TaskFree(object);
        TaskFree(far);
        TaskFree(near);
    }
}

// Zirra, standing on a ride-on object (class 25), is offered the ride and
// takes it on the action button; on anything else, or as Grumbol, no ride.
TEST_F(GrumbolsFixture, ZirraIsOfferedTheRideOnARideOnObject) {
    struct Case {
        void (*loader)(int);
        std::uint8_t objectClass;
        bool offered;
    };
    // The second and third rows each change one thing from the first, the object's class or the
    // hunter, so each condition is tested by itself.
    const Case cases[] = {{grumbols::ZirraLoad, 25, true}, {grumbols::ZirraLoad, 3, false},
                          {grumbols::GrumbolLoad, 25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << int(c.objectClass)
                                        << (c.loader == grumbols::ZirraLoad ? " Zirra" : " Grumbol"));
        // The pass before freed all tasks, so gw_ and w_ must be fetched anew before anything uses
        // them.
        gw_ = Load(c.loader);
        ASSERT_NE(gw_, nullptr);
        w_ = task_->work;
        Settle();
        Task* ride = TaskCreateWithWork(1, "Ride", EmptyFunc, TaskWithWork);
        ride->work->objectClass = c.objectClass;
        w_->mode = 0;
        w_->flags = 0x1;
        w_->timer = 1;
        gw_->groundObject = ride;
        gw_->actionIcon = 0;
        gw_->actionQueueCount = 0;  // as the common step leaves it each update
        ActionPressed[0] = 1;
        GrumbolActions(w_, task_->velocityWork, gw_);
        ActionPressed[0] = 0;
        // Where no ride is offered, this asks only that the action is not 86, not which one it is.
        EXPECT_EQ(w_->mode == 86, c.offered);
        gw_->groundObject = nullptr;
        TaskFreeAll();
    }
}

} // namespace
} // namespace grumbolstest
