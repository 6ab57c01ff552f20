/*
 * Exercises the calls other code makes on players by number or by task: searches, forced actions,
 * attack checks, mini events and gifts. The tests put players in chosen slots, set their work
 * fields, make the call and read the work back. A forced action shows up as a code in subMode
 * together with the PlayerStatusForced bit, and no frame has to run for that. The gift tests add a
 * fixture that replaces the effect hooks with plain tasks and looks at the voices and jingles
 * requested; the speed-up there does need task runs, since its changes are spread over time.
 */
#include "tests/playercore/src/player/PlayerSoundFixture.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/land/Land.h"
#include "src/misc/MiniEvent.h"
#include "src/score/Score.h"

#include <cmath>
#include <functional>

namespace playertest {
namespace {

// The slot must already hold a player: the pointer is used without a check.
void PlaceAt(int player, float x, float y, float z) {
    PlayerTaskWorks[player]->position = {x, y, z};
}

// A body shape one unit above the feet, as a family registers it.
CollisionShape BodyShape = {0, ColliFormSphere, 0, 0, 0, {0.0f, 1.0f, 0.0f}, 2.0f, 0, 0, 0, 0, 0, 0};

// Gives the task its collision record with the sphere centre at y + 1. The sphere tests below
// therefore aim at (0, 1, 0) for a player standing at the origin.
void GiveBody(Task* task) { ASSERT_EQ(ColliInit(task, &BodyShape, 1, 0), 1); }

using PlayerInterface = PlayerTest;

// The result is the player's number plus one, with 0 for nobody. In the third case the centre is
// exactly 3 from the point and the radius is 3, so the answer is 0; the body's own radius of 2 is
// not added, or it would be inside.
TEST_F(PlayerInterface, InSphereTestsOnlyTheFirstTwoPlayersStrictly) {
    Task* players[3] = {MakePlayer(0), MakePlayer(1), MakePlayer(2)};
    for (Task* t : players) GiveBody(t);
    struct Case {
        KwVector at[3];
        KwVector point;
        float radius;
        int expected;
    } cases[] = {
        {{{100, 0, 0}, {0, 0, 0}, {200, 0, 0}}, {0, 1, 0}, 1.0f, 2},     // only player 1 inside
        {{{0, 0, 0}, {0, 0, 0}, {200, 0, 0}}, {0, 1, 0}, 1.0f, 1},       // both: the first
        {{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, {3, 1, 0}, 3.0f, 0},     // exactly at the radius is outside
        {{{100, 0, 0}, {100, 0, 0}, {0, 0, 0}}, {0, 1, 0}, 5.0f, 0},     // a third player is never found
    };
    for (const Case& c : cases) {
        for (int p = 0; p < 3; ++p) PlaceAt(p, c.at[p].x, c.at[p].y, c.at[p].z);
        EXPECT_EQ(PlayerInSphere(&c.point, c.radius), c.expected) << c.point.x << " r " << c.radius;
    }
}

// With no players the answer is 0, the same value as slot 0, so a caller that must tell them apart
// has to check the count. At (10, 0, 0) and (-10, 0, 0) both are 10 away and number 2 wins; at 9
// away number 5 does.
TEST_F(PlayerInterface, NearestKeepsTheLowerNumberOnTiesAndIsZeroWithoutPlayers) {
    const KwVector origin = {0, 0, 0};
    EXPECT_EQ(PlayerNearest(&origin), 0);
    MakePlayer(2);
    MakePlayer(5);
    PlaceAt(2, 10, 0, 0);
    PlaceAt(5, -10, 0, 0);
    EXPECT_EQ(PlayerNearest(&origin), 2);
    PlaceAt(5, 0, 0, 9);
    EXPECT_EQ(PlayerNearest(&origin), 5);
    EXPECT_EQ(PlayerCount(), 2);
    EXPECT_EQ(PlayerFindOther(2), 5);
    // Player 5 keeps its slot; changing the class alone takes it out of the search.
    PlayerTaskWorks[5]->objectClass = 2;
    EXPECT_EQ(PlayerFindOther(2), -1) << "class 1 or 3 only";
}

// The part is resolved through its parent to player 3. The attack has no player above it: its
// class 5 makes subMode the owner's number, and both answers are 1 although no player 1 was made.
// Class 7 and a null task give -1.
TEST_F(PlayerInterface, TaskToPlayerFollowsParentsAndTheOwnerByte) {
    Task* player = MakePlayer(3, 4, 4);
    Task* part = TaskCreateChild(TaskWithWork, EmptyFunc, player);
    Task* attack = TaskCreateWithWork(2, "Attack", EmptyFunc, TaskWithWork);
    attack->work->objectClass = 5;
    attack->work->subMode = 1;
    Task* enemy = TaskCreateWithWork(2, "Enemy", EmptyFunc, TaskWithWork);
    enemy->work->objectClass = 7;
    struct Case {
        const Task* task;
        int index, character;
    } cases[] = {{player, 3, 4}, {part, 3, 4}, {attack, 1, 1}, {enemy, -1, -1}, {nullptr, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerIndexOfTask(c.task), c.index);
        EXPECT_EQ(PlayerCharacterOfTask(c.task), c.character);
    }
}

// Each command that respects a pending forced stand, with what it would set.
struct StandCase {
    const char* name;
    std::function<void()> call;
    std::uint8_t code;
};

// Every mover is called twice on the same state. The first call meets the stand left by
// PlayerResetAfterMiss and must change neither the code nor the vertical speed; the second comes
// after the pending bit is cleared and must be accepted.
TEST_F(PlayerInterface, PendingForcedStandProtectsItselfFromTheFiveMovers) {
    Task* t = MakePlayer(0);
    const Angle angles[3] = {0, 0x4000, 0};
    const KwVector v = {1, 2, 3};
    const StandCase cases[] = {
        {"launch", [] { PlayerLaunch(0, 1, 2, 3); }, PlayerForceLaunch},
        {"spring", [&] { PlayerSpringLaunch(0, angles, 5.0f, 10); }, PlayerForceSpring},
        {"facing", [&] { PlayerLaunchFacing(0, &v, 2.0f); }, PlayerForceLaunchFacing},
        {"knock", [&] { PlayerKnockBack(0, &v, angles, 10); }, PlayerForceKnockBack},
        {"wind", [&] { PlayerWindAction(0, &v); }, PlayerForceWind},
    };
    for (const StandCase& c : cases) {
        PlayerResetAfterMiss(0);
        PlayerVelocityOf(t->velocityWork)->velocity = {0, 0, 0};
        c.call();
        EXPECT_EQ(t->work->subMode, PlayerForceStand) << c.name;
        EXPECT_EQ(PlayerVelocityOf(t->velocityWork)->velocity.y, 0.0f) << c.name;
        // Clears the bit but leaves subMode at the stand code, which shows that the bit protects
        // the request and not the code.
        t->work->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
        c.call();
        EXPECT_EQ(t->work->subMode, c.code) << c.name << ": without the pending bit the request is taken";
    }
    // Bouncing back is not one of the five: it replaces a pending stand, and also locks the
    // controls for 30.
    PlayerResetAfterMiss(0);
    PlayerBounceBack(0, &v, angles);
    EXPECT_EQ(t->work->subMode, PlayerForceBounceBack);
    EXPECT_EQ(CharacterWorkOf(t)->controlLockTimer, 30);
    // subMode is set to 0 first, so a wind request that got through would be seen as a changed
    // code.
    StageCleared = 1;
    t->work->subMode = 0;
    PlayerWindAction(0, &v);
    EXPECT_EQ(t->work->subMode, 0) << "no wind once the stage is cleared";
}

// The parameter is kept as given, apart from the action code, for the action to read later. A
// number without a player must return without touching any work.
TEST_F(PlayerInterface, ForceActionStoresTheParameterAndAbsentPlayersAreIgnored) {
    Task* t = MakePlayer(1);
    PlayerForceAction(1, 24, 0xABCD);
    EXPECT_EQ(t->work->subMode, 24);
    EXPECT_TRUE(t->work->flags & PlayerStatusForced);
    EXPECT_EQ(CharacterWorkOf(t)->forcedActionParam, 0xABCDu);
    PlayerForceAction(4, 24, 1);  // no player 4: nothing happens
}

TEST_F(PlayerInterface, AnglesByVectorHaveNoNaNAlongTheAxes) {
    // Along x (or for a zero push) the formula divides by 0: those tilts are 0.
    Task* t = MakePlayer(0);
    // Headings are signed: +z is 0x4000 and -z is -0x4000, not 0xC000. The x tilt depends on the
    // sign of z, 0x8000 for +z and 0 for -z, while the z tilt stays 0 in these cases.
    struct Case {
        KwVector d;
        Angle x, heading;
    } cases[] = {{{1, 0, 0}, 0, 0}, {{-3, 0, 0}, 0, 0x8000}, {{0, 0, 0}, 0, 0},
                 {{0, 0, 1}, 0x8000, 0x4000}, {{0, 0, -1}, 0, -0x4000}};
    for (const Case& c : cases) {
        PlayerSetAnglesByVector(0, c.d.x, c.d.y, c.d.z);
        EXPECT_EQ(t->work->rotation[0], c.x) << c.d.x << "," << c.d.z;
        EXPECT_EQ(t->work->rotation[2], 0) << c.d.x << "," << c.d.z;
        EXPECT_EQ(t->work->rotation[1], c.heading) << c.d.x << "," << c.d.z;
        // The heading is stored twice, in the work's rotation and in the velocity work's angles,
        // and the two must agree.
        EXPECT_EQ(PlayerVelocityOf(t->velocityWork)->angles[1], c.heading);
    }
}

// A bit counts for its own character alone: 0x80 is enough for character 6 but not for 7, which
// needs 0x200000. Character 3 has no such bit, so even a full mask gives 0.
TEST_F(PlayerInterface, CanBreakIronByCharacterBit) {
    struct Case {
        int character;
        std::uint32_t bits;
        int expected;
    } cases[] = {{0, 0x8, 1}, {0, 0x40000, 0}, {1, 0x40000, 1}, {3, 0xFFFFFFFF, 0}, {4, 0x1000, 1},
                 {5, 0x8000000, 1}, {6, 0x80, 1}, {7, 0x200000, 1}, {7, 0x80, 0}};
    for (const Case& c : cases) {
        Task* t = MakePlayer(0, c.character, c.character);
        CharacterWorkOf(t)->upgradeBits = c.bits;
        EXPECT_EQ(PlayerCanBreakIron(t), c.expected) << c.character;
        // Frees slot 0 for the next character; the next case makes its player in the same slot.
        TaskFree(t);
    }
}

// The action numbers that count differ by character: 60 does for character 0 but not for 4, and 71
// does for 4. The invincible power is enough without an attack, as character 3 in action 0 shows.
TEST_F(PlayerInterface, AttackingOrInvincibleByCharacterAndAction) {
    struct Case {
        int character, action;
        std::uint16_t power;
        int expected;
    } cases[] = {{0, 60, 0, 1}, {0, 68, 0, 1}, {0, 59, 0, 0}, {1, 69, 0, 0}, {4, 71, 0, 1}, {5, 76, 0, 1},
                 {4, 60, 0, 0}, {3, 0, PlayerPowerInvincible, 1}, {6, 61, 0, 0}};
    for (const Case& c : cases) {
        Task* t = MakePlayer(0, c.character, c.character);
        // The body is required for a positive answer: the child part made below has no collision
        // record and gives 0, though its parent is attacking.
        GiveBody(t);
        t->work->mode = static_cast<std::uint8_t>(c.action);
        CharacterWorkOf(t)->powerFlags = c.power;
        EXPECT_EQ(PlayerAttackOrInvincibleHit(t), c.expected) << c.character << " " << c.action;
        Task* part = TaskCreateChild(TaskWithWork, EmptyFunc, t);
        EXPECT_EQ(PlayerAttackOrInvincibleHit(part), 0) << "a part without a collision record";
        TaskFree(t);
    }
    Task* freeAttack = TaskCreateWithWork(2, "Attack", EmptyFunc, TaskWithWork);
    // Class 6 marks an attack object with no player behind it, and it counts even when the object
    // hit is null.
    freeAttack->work->objectClass = 6;
    EXPECT_EQ(PlayerAttackHit(nullptr, freeAttack), 1) << "a free attack object always counts";
}

// A crate (or any object) touched by a player: the lead's actions 61 to 68
// and 69, the sidekick's tail attack (60) count; his other actions do not.
TEST_F(PlayerInterface, AttackHitByCharacterAndAction) {
    // The same action gives different answers by character: 69 counts for 0 but not for 1, and 60
    // for 2 but not for 3.
    struct Case {
        int character, action, expected;
    } cases[] = {{0, 61, 1}, {0, 69, 1}, {1, 69, 0}, {2, 60, 1}, {2, 59, 0}, {2, 1, 0}, {3, 60, 0}};
    Task* object = TaskCreateWithWork(2, "Crate", EmptyFunc, TaskWithWork);
    for (const Case& c : cases) {
        Task* t = MakePlayer(0, c.character, c.character);
        GiveBody(t);
        t->work->mode = static_cast<std::uint8_t>(c.action);
        EXPECT_EQ(PlayerAttackHit(object, t), c.expected) << c.character << " " << c.action;
        TaskFree(t);
    }
    TaskFree(object);
}

// A dead player goes from 3 lives to 2, or stays at 3 in two-player play. The rest of the reset is
// the same in both modes: the dead, barrier and invincible bits go, 0x0100 stays, and the old
// status 0x003C is replaced as a whole by the forced bit.
TEST_F(PlayerInterface, ResetAfterMissTakesALifeOnlyFromTheDeadInOnePlayerPlay) {
    Task* t = MakePlayer(0);
    CharacterWork* cw = CharacterWorkOf(t);
    for (int twoPlayers : {0, 1}) {
        TwoPlayerMode = static_cast<std::uint8_t>(twoPlayers);
        Lives[0] = 3;
        cw->powerFlags = PlayerPowerDead | PlayerPowerBarrier | PlayerPowerInvincible | 0x0100;
        t->work->flags = 0x003C;
        t->work->timer = 50;
        cw->breathCounter = 9;
        PlayerResetAfterMiss(0);
        EXPECT_EQ(Lives[0], twoPlayers ? 3 : 2);
        EXPECT_EQ(cw->powerFlags, 0x0100);
        EXPECT_EQ(t->work->flags, PlayerStatusForced);
        EXPECT_EQ(t->work->subMode, PlayerForceStand);
        EXPECT_EQ(t->work->timer, 0);
        EXPECT_EQ(cw->breathCounter, 0);
    }
}

// The starting distance comes from where the player stands: x = 12 on a path along x gives 12, and
// being 3 units off to the side does not matter. PlayerPathAction32 takes the distance as an
// argument instead; 30 lies between the points at 20 and 40, hence segment 1.
TEST_F(PlayerInterface, PathActionsHangThePlayerOnThePathAtItsDistance) {
    // A straight 40-unit path along +x.
    static const PathPoint1 points[3] = {{0, 0x4000, 20.0f, 0, 0, 0}, {0, 0x4000, 20.0f, 20, 0, 0}, {0, 0x4000, 0.0f, 40, 0, 0}};
    const PathData path = {1, 3, 40.0f, points, nullptr};
    Task* t = MakePlayer(0);
    CharacterWork* cw = CharacterWorkOf(t);
    PlaceAt(0, 12, 0, 3);
    cw->localVelocity.x = 2.0f;
    PlayerPathAction1(0, &path);
    EXPECT_EQ(t->work->subMode, PlayerForcePathRide);
    // The player keeps the path's address, not a copy, so the path has to live as long as someone
    // rides it.
    EXPECT_EQ(cw->carrierObject, &path);
    EXPECT_EQ(cw->localVelocity.x, 5.0f) << "a slow rider starts at 5";
    EXPECT_NEAR(cw->pathDistance, 12.0f, 1e-4f);
    cw->localVelocity.x = 7.0f;
    PlayerPathAction17(0, &path);
    EXPECT_EQ(t->work->subMode, PlayerForcePathFollow);
    EXPECT_EQ(cw->localVelocity.x, 7.0f);
    PlayerPathAction32(0, &path, 30.0f);
    EXPECT_EQ(t->work->subMode, PlayerForcePathFrom2);
    EXPECT_EQ(cw->pathDistance, 30.0f);
    EXPECT_EQ(cw->pathSegment, 1);
    PlayerPathAction31(5, &path, 30.0f);  // no player 5: nothing happens
}

// The argument for taking is a character, the one for returning a player number. Character 1 has
// no player, so one is made; character 0 has one, who is borrowed. The difference shows at the
// end: the made player is set to free itself, the borrowed one gets a forced action and goes on.
TEST_F(PlayerInterface, MiniEventMakesAMissingCharacterInTheFirstEmptySlot) {
    Task* lead = MakePlayer(0, 0, 0);
    Task* third = MakePlayer(2, 4, 4);
    // The players hold a pointer to this record during the event, and returning must clear it,
    // since the record belongs to the caller.
    MiniEventPartsRecord parts = {};
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        PlayerTakeForMiniEvent(1, &parts);  // nobody plays character 1 yet
    }
    ASSERT_NE(PlayerTasks[1], nullptr) << "the gap at slot 1, not slot PlayerCount() = 2";
    EXPECT_EQ(PlayerTasks[2], third);
    CharacterWork* made = PlayerCharacterWorks[1];
    EXPECT_EQ(made->characterId, 1);
    EXPECT_TRUE(made->powerFlags & PlayerPowerMiniEvent);
    EXPECT_EQ(made->miniEventParts, &parts);
    EXPECT_EQ(PlayerTaskWorks[1]->mode, 54);
    PlayerTakeForMiniEvent(0, &parts);
    EXPECT_EQ(lead->work->mode, 54);
    PlayerReturnFromMiniEvent(1);
    EXPECT_EQ(PlayerTasks[1]->exec, TaskFree) << "made for the event: it ends";
    EXPECT_EQ(made->miniEventParts, nullptr);
    PlayerReturnFromMiniEvent(0);
    EXPECT_EQ(lead->work->subMode, PlayerForceHurt);
    EXPECT_EQ(CharacterWorkOf(lead)->miniEventParts, nullptr);
    PlayerReturnFromMiniEvent(7);  // nobody: nothing
}

// ---- Gifts -------------------------------------------------------------------------------------

// The gifts' effects belong to the object framework, above the player core:
// here each is a plain task, enough for the gift to be given.
class PlayerGifts : public PlayerSoundTest {
protected:
    // The hooks are global. They are set after the base fixture is up and emptied before it goes
    // down, so they don't leak into other tests.
    void SetUp() override {
        PlayerSoundTest::SetUp();
        CharacterEffectHooks.nBarrier = GiftEffect;
        CharacterEffectHooks.tBarrier = GiftEffect;
        CharacterEffectHooks.muteki = GiftEffect;
    }
    void TearDown() override {
        CharacterEffectHooks = {};
        PlayerSoundTest::TearDown();
    }
    static Task* GiftEffect(int) { return TaskCreate(3, EmptyFunc, "GiftEffect"); }
};

// The power bit depends on the effect task: when the hook returns null, the player must be left as
// before.
TEST_F(PlayerGifts, NoEffectTaskNoGift) {
    Task* t = MakePlayer(0);
    CharacterEffectHooks.nBarrier = [](int) -> Task* { return nullptr; };
    PlayerGiveNBarrier(0);
    EXPECT_EQ(CharacterWorkOf(t)->powerFlags & PlayerPowerBarrier, 0);
}

// The two barriers exclude each other, so a new one clears the other's bit and speaks voice 1553.
// Giving the one already held changes nothing and stays silent.
TEST_F(PlayerGifts, BarriersReplaceEachOtherAndRepeatSilently) {
    Task* t = MakePlayer(0);
    CharacterWork* cw = CharacterWorkOf(t);
    cw->powerFlags = PlayerPowerBarrier2;
    PlayerGiveNBarrier(0);
    EXPECT_EQ(cw->powerFlags, PlayerPowerBarrier);
    EXPECT_EQ(Voices(), std::vector<int>{1553});
    // Empties the record of voices, so the next check sees the second gift alone.
    Quiet();
    PlayerGiveNBarrier(0);
    EXPECT_EQ(cw->powerFlags, PlayerPowerBarrier);
    EXPECT_TRUE(Voices().empty());
    PlayerGiveTBarrier(9);  // a number above 7 gives to player 0
    EXPECT_EQ(cw->powerFlags, PlayerPowerBarrier2);
    EXPECT_EQ(Voices(), std::vector<int>{1553});
}

// The second gift finds the player already invincible, so one jingle and one voice are expected
// after two calls.
TEST_F(PlayerGifts, InvincibilityPlaysItsJingleOnce) {
    Task* t = MakePlayer(0, 4, 4);
    PlayerGiveInvincibility(0);
    PlayerGiveInvincibility(0);
    EXPECT_TRUE(CharacterWorkOf(t)->powerFlags & PlayerPowerInvincible);
    EXPECT_EQ(Jingles("invncibl.adx"), 1);
    EXPECT_EQ(Voices(), std::vector<int>{1288});
}

// Health stays between 0 and a top of 10, or 12 with upgrade bit 0x800000: 8 + 5 gives 10, 10 - 20
// gives 0, and 0 + 30 gives 12. The voice comes on reaching the top; adding more while already
// there is silent.
TEST_F(PlayerGifts, WalkerHealthClampsAndSpeaksOnceAtTheTop) {
    Task* t = MakePlayer(0, 6, 13);
    CharacterWork* cw = CharacterWorkOf(t);
    cw->health = 8.0f;
    PlayerAddHealth(0, 5.0f);
    EXPECT_EQ(cw->health, 10.0f);
    EXPECT_EQ(Voices(), std::vector<int>{2696});
    Quiet();
    PlayerAddHealth(0, 5.0f);
    EXPECT_EQ(cw->health, 10.0f);
    EXPECT_TRUE(Voices().empty());
    PlayerAddHealth(0, -20.0f);
    EXPECT_EQ(cw->health, 0.0f);
    cw->upgradeBits = 0x800000;
    PlayerAddHealth(0, 30.0f);
    EXPECT_EQ(cw->health, 12.0f);
    Task* runner = MakePlayer(1);
    CharacterWorkOf(runner)->health = 1.0f;
    PlayerAddHealth(1, 5.0f);
    EXPECT_EQ(CharacterWorkOf(runner)->health, 1.0f) << "only walkers have health";
}

TEST_F(PlayerGifts, OverlappingSpeedUpsEachRestoreWhatTheyKept) {
    Task* t = MakePlayer(0);
    CharacterWork* cw = CharacterWorkOf(t);
    // A copy, because the speed-up writes into cw->physics itself and the final values are
    // compared with these.
    const PlayerPhysics original = cw->physics;
    CreatePlayerSpeedUp(0);
    TaskRunLevel(2);
    EXPECT_EQ(cw->physics.topSpeed, 2.0f * original.topSpeed);
    EXPECT_EQ(Jingles("speedup.adx"), 1);
    // Sets the two speed-ups 100 runs apart, so that they overlap without starting together.
    for (int i = 0; i < 100; ++i) TaskRunLevel(2);
    CreatePlayerSpeedUp(0);
    TaskRunLevel(2);
    EXPECT_EQ(cw->physics.runAccel, 4.0f * original.runAccel) << "the second doubles the doubled values";
    // Stops as soon as the top speed is twice the original, so the test does not fix the exact
    // length of the effect; 600 merely keeps a failure from looping forever.
    for (int i = 0; i < 600 && cw->physics.topSpeed != 2.0f * original.topSpeed; ++i) TaskRunLevel(2);
    EXPECT_EQ(cw->physics.topSpeed, 2.0f * original.topSpeed) << "the first ends first and puts back its own";
    for (int i = 0; i < 700; ++i) TaskRunLevel(2);
    EXPECT_EQ(cw->physics.topSpeed, original.topSpeed);
    EXPECT_EQ(cw->physics.runAccel, original.runAccel);
    EXPECT_EQ(cw->physics.staticFriction, original.staticFriction);
}

} // namespace
} // namespace playertest
