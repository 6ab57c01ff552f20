// The mine's objects: the machine's wheel, the cart and the barrel that break
// to an attack or a link, the lamp, the kiln, the signboard, the fan, the weed,
// the timbers and the floating scaffold; and the fog choice by the camera.
#include "tests/stg07/src/stg07_Sulvane/Stage07TestSupport.h"

#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/StageGimmicks.h"

#include <cmath>

namespace {

using stage07test::Object;
using stage07test::Player;

class MineObjects : public stage07test::Stage07World {
protected:
    void SetUp() override {
        Stage07World::SetUp();
        GameRandSeed(7);
    }
    // What the collision pass leaves when the player touched the object this frame.
    static void Touch(Task* object, Task* player) {
        ColliRegister(object);
        CollisionRecord* rec = object->work->collision;
        rec->hits[0] = {0, 0, 0, player};
        rec->hitCount = 1;
        rec->flags |= ColliRecTouched;
    }
};

TEST_F(MineObjects, TheWheelTakesAPushSlowlyAndRunsDown) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* tool = Object(ObjectSvMitool, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    ObjectSvMitool(tool);
    ASSERT_NE(tool->child, nullptr);
    // A push of 1.0 feeds in 0.008 a frame.
    MitoolSetState(tool, 0.0f, 1.0f);
    tool->exec(tool);
    EXPECT_FLOAT_EQ(MitoolStateOf(tool).reserve, 0.992f);
    EXPECT_FLOAT_EQ(MitoolStateOf(tool).speed, 0.008f * 0.988f);
    // Without a push (a reserve that is not exactly 0 draws none) the speed
    // decays by 1.2 % a frame.
    MitoolSetState(tool, 10.0f, 1e-12f);
    tool->exec(tool);
    EXPECT_NEAR(MitoolStateOf(tool).speed, 9.88f, 1e-5);
    // The wheel's angle is the frame's wheel angle plus the frame's own X angle.
    EXPECT_EQ(tool->child->work->rotation[0], static_cast<std::int32_t>(MitoolStateOf(tool).angle) + tool->work->rotation[0]);
    TaskFree(tool);
}

TEST_F(MineObjects, TheCartBreaksOnlyToAnAttackAndScoresOnce) {
    Task* p1 = Player(0, {0.0f, 5.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    Task* cart = Object(ObjectSvMitruck, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    ObjectSvMitruck(cart);
    ASSERT_NE(cart->work->collision, nullptr);
    Touch(cart, p1);
    cart->exec(cart);
    EXPECT_EQ(cart->work->id, 0);
    EXPECT_EQ(Score, 0u);
    // Character 0 in action 69 attacks.
    p1->work->mode = 69;
    Touch(cart, p1);
    cart->exec(cart);
    EXPECT_EQ(cart->work->id, 1);
    EXPECT_EQ(Score, 20u);
    for (int i = 0; i < 4; ++i) cart->exec(cart);
    EXPECT_EQ(Score, 20u);
    EXPECT_NE(cart->exec, TaskFree);
    cart->exec(cart);
    EXPECT_EQ(cart->exec, TaskFree);
    TaskFree(cart);
}

TEST_F(MineObjects, ABarrelWhoseLinkFiresBreaksAtOnceForTwentyPointsOnce) {
    ASSERT_NE(Player(0, {500.0f, 0.0f, 0.0f}), nullptr);
    ObjLinkClear();
    Task* barrel = Object(ObjectSvDrmcn, TaskWithWork, {400.0f, 0.0f, 0.0f});
    barrel->work->rotation[2] = 0x23;  // link id 3
    ObjectSvDrmcn(barrel);
    ObjLinkRow* row = nullptr;
    for (ObjLinkRow& r : ObjLinkTable)
        if (r.key == 3) row = &r;
    ASSERT_NE(row, nullptr);
    barrel->exec(barrel);
    EXPECT_EQ(barrel->work->id, 0);
    static const KwVector fired = {1.0f, 0.0f, 0.0f};
    *row->word = &fired;
    barrel->exec(barrel);
    EXPECT_EQ(barrel->work->id, 1);
    barrel->exec(barrel);
    barrel->exec(barrel);
    EXPECT_EQ(Score, 20u);
    TaskFree(barrel);
    for (const ObjLinkRow& r : ObjLinkTable) EXPECT_NE(r.key, 3);
}

TEST_F(MineObjects, TheLampLightsOnlyPlayersWithinThirty) {
    ASSERT_NE(Player(0, {0.0f, -20.0f, 0.0f}), nullptr);
    ASSERT_NE(Player(1, {0.0f, -40.0f, 0.0f}), nullptr);
    ASSERT_NE(EfObjLightCreate(), nullptr);
    Task* lamp = Object(ObjectSvMilump, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    ObjectSvMilump(lamp);
    lamp->exec(lamp);
    EXPECT_EQ(EfObjLightCount(0), 1);
    EXPECT_EQ(EfObjLightCount(1), 0);
}

class Kiln : public MineObjects {
protected:
    Task* kiln = nullptr;
    void SetUp() override {
        MineObjects::SetUp();
        ASSERT_NE(Player(1, {0.0f, 0.0f, -200.0f}), nullptr);
        kiln = Object(ObjectSvMikiln, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
        ObjectSvMikiln(kiln);
        ASSERT_NE(kiln->work->collision, nullptr);
    }
    // A strike at the door by that character in that action.
    void Strike(int character, int action) {
        Task* p = Player(0, {0.0f, 6.0f, 22.0f}, character);
        ASSERT_NE(p, nullptr);
        p->work->mode = static_cast<std::uint8_t>(action);
        // The door took damage from the player's touch.
        Touch(kiln, p);
        kiln->work->flags |= 0x4u;
        kiln->exec(kiln);
        TaskFree(p);
    }
};

TEST_F(Kiln, OnlyATreasureHunterStrikeOpensTheDoorTo0x4200) {
    const struct {
        int character, action;
        bool opens;
    } cases[] = {{0, 72, false}, {4, 10, false}, {5, 77, false}, {4, 72, true}};
    for (const auto& c : cases) {
        Strike(c.character, c.action);
        EXPECT_EQ(kiln->work->subMode == 1, c.opens) << c.character << " " << c.action;
    }
    EXPECT_EQ(kiln->work->timer, 8);
    // Eight frames of delay, then the door turns for 66 frames and stays open.
    for (int i = 0; i < 9; ++i) kiln->exec(kiln);
    EXPECT_EQ(kiln->work->subMode, 2);
    EXPECT_NE(kiln->work->collision->shapes[0].flags & 0x10u, 0u);
    for (int i = 0; i < 65; ++i) kiln->exec(kiln);
    EXPECT_EQ(kiln->work->timer, 0x4100);
    for (int i = 0; i < 5; ++i) kiln->exec(kiln);
    EXPECT_EQ(kiln->work->timer, 0x4200);
}

TEST_F(MineObjects, TheBoardPictureIsTheWholePartOfTheScaleModuloThree) {
    const struct {
        float scale;
        int picture;
    } cases[] = {{4.7f, 1}, {-4.7f, 1}, {3.0f, 0}, {5.9f, 2}, {0.0f, 0}};
    for (const auto& c : cases) {
        Task* board = Object(ObjectSvMiinfo, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
        board->work->scale.x = c.scale;
        EXPECT_EQ(MiinfoPicture(board), c.picture) << c.scale;
        TaskFree(board);
    }
}

TEST_F(MineObjects, TwoFansTurnAtTheirOwnSteadySpeeds) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* a = Object(ObjectSvMimocl, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    Task* b = Object(ObjectSvMimocl, TaskWithWork | TaskWithExtraWork, {100.0f, 0.0f, 0.0f});
    ObjectSvMimocl(a);
    ObjectSvMimocl(b);
    for (Task* fan : {a, b}) {
        EXPECT_GE(MimoclRotorSpeed(fan), 128);
        EXPECT_LE(MimoclRotorSpeed(fan), 401);
    }
    EXPECT_NE(MimoclRotorSpeed(a), MimoclRotorSpeed(b));
    const std::uint16_t before = a->work->timer;
    a->exec(a);
    EXPECT_EQ(a->work->timer, static_cast<std::uint16_t>(before + MimoclRotorSpeed(a)));
}

TEST_F(MineObjects, TheWeedSwaysBetweenItsFirstAndLastFrame) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* weed = Object(ObjectSvMizukusa, TaskWithWork, {0.0f, 0.0f, 0.0f});
    ObjectSvMizukusa(weed);
    for (int i = 0; i < 400; ++i) {
        weed->exec(weed);
        ASSERT_GE(MizukusaFrame(weed), 0.0f);
        ASSERT_LE(MizukusaFrame(weed), 7.0f);
    }
    TaskFree(weed);
}

TEST_F(MineObjects, TheManagersLiftStaysHoweverFarThePlayersGo) {
    ASSERT_NE(Player(0, {50000.0f, 0.0f, 0.0f}), nullptr);
    Task* placed = Object(ObjectSvMilift, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    Task* made = Object(ObjectSvMilift, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    made->work->subMode = 1;
    ObjectSvMilift(placed);
    ObjectSvMilift(made);
    EXPECT_EQ(placed->exec, TaskFree);
    made->exec(made);
    EXPECT_NE(made->exec, TaskFree);
    EXPECT_EQ(made->work->flags & 0x100u, 0u);  // nobody near: the land costs nothing
}

class Scaffold : public MineObjects {
protected:
    Task* raft = nullptr;
    void SetUp() override {
        MineObjects::SetUp();
        ASSERT_NE(Player(0, {0.0f, 200.0f, 0.0f}), nullptr);
        // Over the basin: the water stands at 120 at level 0 and -90 at level 1.
        raft = Object(ObjectSvUkiasiba, TaskWithWork | TaskWithExtraWork, {0.0f, 100.0f, 0.0f});
        raft->work->scale.y = 40.0f;  // limits 60 .. 140
        ObjectSvUkiasiba(raft);
        ASSERT_NE(UkiasibaStateOf(raft), nullptr);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_NE(raft->exec, TaskFree) << "the scaffold left the players' range";
            raft->exec(raft);
        }
    }
};

TEST_F(Scaffold, ItRidesTheWaterWithinItsLimits) {
    ASSERT_NO_FATAL_FAILURE(Run(300));
    EXPECT_NEAR(raft->work->position.y, 120.0f, 6.0f);
    // The water drops below the lower limit: the scaffold rests at 60, its
    // velocities cleared every frame it touches the limit.
    SuimenLevel = 1;
    ASSERT_NO_FATAL_FAILURE(Run(300));
    EXPECT_FLOAT_EQ(raft->work->position.y, 60.0f);
    EXPECT_EQ(UkiasibaStateOf(raft)->vx, 0.0f);
    // Without water under it, it sits at the lower limit too.
    raft->work->position.x = 500.0f;
    PlayerTaskWorks[0]->position = {500.0f, 200.0f, 0.0f};
    Run(5);
    EXPECT_FLOAT_EQ(raft->work->position.y, 60.0f);
}

TEST_F(Scaffold, PushesTakeTheirStrengthAndAPlayerAboveTheCentreMakesNoNaN) {
    UkiasibaState& s = *UkiasibaStateOf(raft);
    const TaskVector& c = raft->work->position;
    UkiasibaPush(raft, {c.x + 3.0f, c.y + 2.0f, c.z + 4.0f}, 0.002f);
    // h = 5, q = 2: f = (1 - 2) x 0.002 / 5.
    EXPECT_FLOAT_EQ(s.vx, -0.0004f * 3.0f);
    EXPECT_FLOAT_EQ(s.vz, -0.0004f * 4.0f);
    EXPECT_FLOAT_EQ(s.vy, -0.004f);
    s = UkiasibaState{0, 0, 0, 0, 0, 0, s.upper, s.lower};
    UkiasibaPush(raft, {c.x, c.y + 1.0f, c.z}, 0.05f);
    EXPECT_FALSE(std::isnan(s.vx) || std::isnan(s.vz));
    EXPECT_FLOAT_EQ(s.vy, -0.05f);
    Run(3);
    EXPECT_FALSE(std::isnan(raft->work->position.y));
}

TEST_F(Scaffold, ARestingScaffoldDoesNotCreepThePlayer) {
    Run(600);  // settled
    raft->exec(raft);
    const CarryRecord& r = CarryRecordsOf(raft)->player[0];
    EXPECT_EQ(r.displacement.x, 0.0f);
    EXPECT_EQ(r.displacement.y, 0.0f);
    EXPECT_EQ(r.displacement.z, 0.0f);
}

struct FogCase {
    float y;
    bool under;
};

TEST_F(MineObjects, TheCameraAtTheSurfaceSeesTheAboveWaterFog) {
    const FogCase cases[] = {{119.0f, true}, {120.0f, false}, {200.0f, false}};
    for (const FogCase& c : cases) EXPECT_EQ(Stage07CameraUnderWater({0.0f, c.y, 0.0f}), c.under) << c.y;
    // No water under the camera: above water, unless player 1 is in water.
    EXPECT_FALSE(Stage07CameraUnderWater({5000.0f, -500.0f, 0.0f}));
    Task* p1 = Player(0, {5000.0f, -500.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    CharacterWorkOf(p1)->waterFlags |= 2u;
    EXPECT_TRUE(Stage07CameraUnderWater({5000.0f, -500.0f, 0.0f}));
}

} // namespace
