// The linked gimmicks: the link table, the missile silo and the cages it
// breaks, the pet containers and the garden key, skulls and the rocket launcher.
#include "tests/stageobj/src/OBJECT/GimmickTestSupport.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/Game.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace stageobjtest;
using gimmicktest::LevelTasksNamed;

// Runs the gimmicks that signal each other through a table of linked words, and the key, skull and
// rocket objects beside them. A listener registers a word under a key; whatever arrives with that
// key stores the address of its position in the word, and the listener reacts when it finds the
// word filled. The tests either play both sides, as with a silo and a cage sharing key 3, or write
// the word themselves. The table, the switches and the once-only flags are globals, so the set-up
// clears them all and the order of the tests does not matter.
class GimmickLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        ObjLinkClear();
        for (Task*& t : ComObjStackList) t = nullptr;
        camera_ = {};
        CameraTaskWorkPtr = &camera_;
        LumoKeyTaken = 0;
        StageOnceFlags = 0;
        for (std::uint8_t& b : SwitchTable) b = 0;
    }
    void TearDown() override {
        ResetWorld();
        ObjLinkClear();
        LumoKeyTaken = 0;
        StageOnceFlags = 0;
    }
    // The fixture owns the records, and its members are destroyed only after the tear-down. A task
    // freed by the world reset can therefore still write to its record.
    SetStatus* Status(Task* task) {
        statuses_.push_back(std::make_unique<SetStatus>());
        SetStatus* s = statuses_.back().get();
        s->flags = SetStatusActive | SetStatusAlive;
        s->task = task;
        task->setStatus = s;
        return s;
    }
    TaskWork camera_{};
    std::vector<std::unique_ptr<SetStatus>> statuses_;
};


// ---- Link table ----------------------------------------------------------------------------------

TEST_F(GimmickLinkTest, LinkTableHoldsSixteenWords) {
    // Sixteen words fill the table and the seventeenth tests the overflow.
    const KwVector* words[17] = {};
    const KwVector here = {1, 2, 3};
    for (int i = 0; i < 16; ++i) {
        words[i] = &here;
        EXPECT_NE(ObjLinkAdd(i, &words[i]), nullptr);
        EXPECT_EQ(words[i], nullptr) << "a linked word starts empty";
    }
    words[16] = &here;
    EXPECT_EQ(ObjLinkAdd(16, &words[16]), nullptr);
    EXPECT_EQ(words[16], &here) << "a full table leaves the word alone";
    // This word was refused, so removing it must free no row. Only the removal of word 4 makes
    // room, and a key of -1 marks its row as free.
    ObjLinkRemove(&words[16]);
    ObjLinkRemove(&words[4]);
    EXPECT_EQ(ObjLinkTable[4].key, -1);
    EXPECT_NE(ObjLinkAdd(16, &words[16]), nullptr) << "the freed row is taken again";
    // Every stage start empties the table (the program's connection chains it in).
    StageGimmicksConnect();
    // The call goes through the subsystem hook and not straight to ObjLinkClear, so it also proves
    // that the connection above put the clearing in the chain.
    StageSubsystems.objectsStageStart();
    for (const ObjLinkRow& row : ObjLinkTable) EXPECT_EQ(row.word, nullptr);
}

// ---- Silo ----------------------------------------------------------------------------------------

TEST_F(GimmickLinkTest, SiloWithoutALinkStaysHidden) {
    Task* silo = Place(RocketMissileInit, {0, 0, 0}, {200, 100, 0}, 0, 0, 3);
    // This spot on the plate starts the launch in the next test, so the missing link is what holds
    // the silo back here.
    Task* player = Player(0, {-15.1f, 2.6f, 0});
    ASSERT_TRUE(silo && player);
    Frames(300);
    EXPECT_EQ(silo->work->mode, SiloWaiting);
}

TEST_F(GimmickLinkTest, SiloMissileBreaksALinkedCage) {
    // The cage shares the silo's key 3 and stands off the target (200, 100, 0) by 10 in x and 60
    // in y, a distance of about 60.8, which sets the break delay.
    Task* cage = Place(ObjectCage, {210, 40, 0}, {}, 0, 0, 3);
    Task* silo = Place(RocketMissileInit, {0, 0, 0}, {200, 100, 0}, 0, 0, 3);
    Task* player = Player(0, {0, 300, 0});
    Frame();
    ASSERT_NE(CageWorkOf(cage), nullptr);
    int frames = 0;
    while (silo->work->mode != SiloAiming && frames < 400) {
        Frame();
        ++frames;
        if (frames == 100) player->work->position = {-15.1f, 2.6f, 0};  // early: waits for the pose
    }
    ASSERT_EQ(silo->work->mode, SiloAiming);
    player->work->position = {0, 300, 0};  // leaving the plate does not stop the launch
    std::int32_t lastPitch = 0;
    while (silo->work->mode == SiloAiming && frames < 800) {
        Frame();
        ++frames;
        const SiloAngles a = RocketMissileAngles(silo);
        // The launcher may turn by no more than 320 units a frame, about 1.76 degrees, so the aim
        // never jumps.
        EXPECT_LE(std::abs(a.pitch - lastPitch), 320);
        lastPitch = a.pitch;
    }
    ASSERT_EQ(silo->work->mode, SiloFlying);
    while (silo->work->mode == SiloFlying && frames < 1000) {
        Frame();
        ++frames;
    }
    const KwVector* missile = RocketMissilePosition(silo);
    // The comparison is exact because the missile is set onto its target on arrival; a last step
    // that only came close would fail.
    EXPECT_EQ(missile->x, 200.0f);
    EXPECT_EQ(missile->y, 100.0f);
    // The arrival is acted on one frame after the flight ends: the silo re-arms and the cage sees
    // its word filled.
    Frame();
    EXPECT_EQ(silo->work->mode, SiloWaiting) << "type 0 re-arms";
    EXPECT_EQ(cage->work->subMode, 1) << "the cage took the arrival";
    EXPECT_EQ(Score, 20u);
    int breaking = 0;
    // The cage counts as ended once its function is TaskFree, and 200 bounds the wait should it
    // never break.
    while (cage->exec != TaskFree && breaking < 200) {
        Frame();
        ++breaking;
    }
    // Sixty units away: 42 frames of delay, the fragments on the fourth frame
    // after, and the broken cage ends in the next.
    EXPECT_EQ(breaking, 42 + 4 + 1);
}

TEST_F(GimmickLinkTest, MissileGoneLeavesNoLinkedAddress) {
    const KwVector* word = nullptr;
    ObjLinkAdd(3, &word);
    Task* silo = Place(RocketMissileInit, {0, 0, 0}, {200, 100, 0}, 0, 0, 3);
    Player(0, {0, 300, 0});
    Frame();
    // The word now points into the silo's own data. Freeing the silo has to empty it, or the
    // listener would later read memory that is gone.
    word = RocketMissilePosition(silo);  // as right after an arrival
    TaskFree(silo);
    EXPECT_EQ(word, nullptr);
}

TEST_F(GimmickLinkTest, SiloTypesAfterAFlight) {
    const KwVector* word = nullptr;
    // The number 5 serves twice: as the link key, without which a silo stays hidden, and as the
    // index of the switch that type 2 waits for.
    ObjLinkAdd(5, &word);
    Player(0, {0, 300, 0});
    // Type 2 waits for its switch.
    Task* waiting = Place(RocketMissileInit, {0, 0, 0}, {200, 100, 0}, 2, 0, 5);
    Frames(20);
    EXPECT_EQ(waiting->work->mode, SiloWaiting);
    SwitchTable[5] = SwitchOn;
    Frames(2);
    EXPECT_EQ(waiting->work->mode, SiloRising);
    TaskFree(waiting);
    // Type 1 placed again after it fired starts spent.
    Task* spent = Place(RocketMissileInit, {0, 0, 0}, {200, 100, 0}, 1, 0, 5);
    SetStatus* status = Status(spent);
    // A state of 1 in the placement record marks a silo that has fired. It has to be set before
    // the first frame, when the silo chooses its starting mode.
    status->state = 1;
    Frame();
    EXPECT_EQ(spent->work->mode, SiloSpent);
    spent->setStatus = nullptr;
}

// ---- Cages and containers ------------------------------------------------------------------------

TEST_F(GimmickLinkTest, CageBreakDelayFollowsTheMissileDistance) {
    struct Case {
        float distance;
        int frames;
    };
    for (const Case c : {Case{118.0f, 104}, Case{10.0f, 4}}) {
        Task* cage = Place(ObjectCage, {0, 0, 0}, {}, 0, 0, 7);
        Frame();
        const KwVector missile = {c.distance, 0, 0};
        // Filling the cage's word by hand replaces the silo, so the distance can be chosen freely.
        for (ObjLinkRow& row : ObjLinkTable)
            if (row.word && row.key == 7) *row.word = &missile;
        Frame();
        ASSERT_EQ(cage->work->subMode, 1);
        // The count starts after the frame in which the cage noticed the missile, so 104 and 4 are
        // the frames of delay alone.
        int frames = 0;
        while (cage->work->subMode != 2 && frames < 300) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.distance;
        Frames(2);
    }
}

TEST_F(GimmickLinkTest, PetContainersGiveTheKeyThenAnimalsOnce) {
    struct Case {
        bool keyTaken;
        std::uint32_t flagsAfter;
        int keys;
    };
    // First the key; once it is taken four animals, then one, then nothing.
    for (const Case c : {Case{false, 0u, 1}, Case{true, 0x100u, 0}, Case{true, 0x300u, 0}, Case{true, 0x300u, 0}}) {
        // StageOnceFlags is not cleared between the rounds, so their order matters: the third
        // round gives one animal only because the second left 0x100 set, and the fourth gives
        // nothing because both bits are set.
        LumoKeyTaken = c.keyTaken ? 1 : 0;
        Task* box = Place(ObjectPetContainer, {0, 0, 0});
        Status(box);
        Frame();
        // Sub mode 1 with a timer of 0 is a container whose delay has run out, so no missile is
        // needed to open it.
        box->work->subMode = 1;
        box->work->timer = 0;
        Frames(6);
        EXPECT_EQ(StageOnceFlags & 0x300u, c.flagsAfter);
        EXPECT_EQ(LevelTasksNamed(2, "ObjectLumoKeyExec"), c.keys);
        // Emptying level 2 keeps a key from one round out of the next count. The head is read anew
        // each time because the task it named has just been freed.
        for (Task* head = TaskLevelHeads[2]; head; head = TaskLevelHeads[2]) TaskFree(head);
    }
}

// ---- Garden key ----------------------------------------------------------------------------------

TEST_F(GimmickLinkTest, KeyBouncesToRestAndFliesOnce) {
    const KwVector at = {0, 0, 0};
    Task* key = ObjectLumoKeyCreate(&at, 0.0f, 2.5f);
    ASSERT_NE(key, nullptr);
    std::vector<float> bounces;
    float before = key->work->scale.y;
    for (int i = 0; i < 400 && key->work->subMode != 2; ++i) {
        before = key->work->scale.y;
        TaskRunLevel(2);
        // Scale y holds the key's vertical speed. Falling before the step and lying exactly at 0
        // after it marks a landing, and the value stored is the speed of the rebound.
        if (key->work->position.y == 0.0f && before < 0.0f) bounces.push_back(key->work->scale.y);
    }
    EXPECT_EQ(key->work->subMode, 2) << "at rest";
    ASSERT_GE(bounces.size(), 2u);
    EXPECT_EQ(LumoKeyHeld(), 0);
    Task* flight = LumoKeyTaskStart(&at);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(LumoKeyHeld(), 1);
    EXPECT_EQ(LumoKeyTaskStart(&at), nullptr) << "one flight at a time";
    // The flight is ended before it arrives, and its clean-up still has to record the key as
    // taken, or the player would lose it.
    TaskFree(flight);
    EXPECT_EQ(LumoKeyTaken, 1) << "cut short, the key still counts";
    TaskRunLevel(2);
    EXPECT_EQ(key->exec, TaskFree) << "a second key frees itself once the key is obtained";
}

// ---- Skulls --------------------------------------------------------------------------------------

TEST_F(GimmickLinkTest, DugSkullHopsThenLiesLoose) {
    const KwVector at = {0, 0, 0};
    Task* skull = SkullSpawn(&at, 3.0f);
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(skull->work->subMode, SkullFlying);
    int frames = 0;
    while (skull->work->subMode == SkullFlying && frames < 100) {
        // The skull is a level 2 task, so running that level alone moves it without the rest of
        // the world.
        TaskRunLevel(2);
        ++frames;
    }
    EXPECT_NEAR(frames, 27, 1);
    EXPECT_EQ(skull->work->subMode, SkullLoose);
}

TEST_F(GimmickLinkTest, LonelySkullFadesUnlessAPlayerIsNear) {
    Task* skull = Place(ObjectSkullLying, {0, 0, 0});
    SetStatus* status = Status(skull);
    Frame();
    // Starting the timer at 2880 skips the long wait, so the fade shows within the next 30 frames.
    skull->work->timer = 2880;
    Frames(30);
    EXPECT_LT(SkullAlpha(skull), 0.6f);
    Task* player = Player(0, {skull->work->position.x, skull->work->position.y, skull->work->position.z});
    Frame();
    EXPECT_EQ(SkullAlpha(skull), 1.0f) << "opaque again the moment a player is near";
    player->work->position = {0, 5000, 0};
    int frames = 0;
    while (skull->exec != TaskFree && frames < 200) {
        Frame();
        ++frames;
    }
    // The skull ends about 60 frames after the player leaves, not after another 2880: a player
    // nearby undoes the fade but does not restart the wait.
    EXPECT_NEAR(frames, 60, 2);
    EXPECT_FALSE(status->flags & SetStatusActive) << "gone until the stage restarts";
    skull->setStatus = nullptr;
}

TEST_F(GimmickLinkTest, StaticSkullCollidesOnlyWhenSmall) {
    for (const auto& [scale, solid] : {std::pair{0.5f, true}, std::pair{1.5f, false}}) {
        // The scale is x, the only difference between the two skulls: 0.5 gets a collision record
        // and 1.5 gets none.
        Task* skull = Place(ObjectSkullStatic, {0, 0, 0}, {scale, 0, 0});
        Frame();
        EXPECT_EQ(skull->work->collision != nullptr, solid) << scale;
        TaskFree(skull);
    }
}

// ---- Rocket launcher -----------------------------------------------------------------------------

TEST_F(GimmickLinkTest, HandOffsetsByModelKind) {
    struct Case {
        std::int32_t kind;
        float x, y;
    };
    // Kinds 0, 1, 5 and 16 have offsets of their own. Kind 2, a negative kind and one as large as
    // 40 fall back to zero.
    for (const Case c : {Case{0, -4.3f, -4.9f}, Case{1, -4.3f, -4.9f}, Case{5, -3.5f, -5.6f}, Case{16, -6.0f, -6.0f},
                         Case{2, 0, 0}, Case{-1, 0, 0}, Case{40, 0, 0}}) {
        const KwVector v = RocketHandOffset(c.kind);
        EXPECT_EQ(v.x, c.x) << c.kind;
        EXPECT_EQ(v.y, c.y) << c.kind;
    }
}

TEST_F(GimmickLinkTest, LauncherWaitsForItsSwitch) {
    Task* launcher = Place(ObjectRocketLauncher, {0, 0, 0}, {300, 20, 0}, 1, 0, 3);
    Player(0, {0, 300, 0});
    Frames(10);
    EXPECT_EQ(RocketLauncherRocket(launcher), nullptr);
    SwitchTable[3] = SwitchOn;
    Frames(2);
    Task* rocket = RocketLauncherRocket(launcher);
    ASSERT_NE(rocket, nullptr);
    // The switch only brings the rocket out; turning it off again does not take the rocket back.
    SwitchTable[3] = 0;
    Frames(200);
    EXPECT_EQ(RocketLauncherRocket(launcher), rocket) << "a ready rocket stays";
    // The target lies 300 away and only 20 up, which counts as shallow and gives sub mode 0.
    EXPECT_EQ(launcher->work->subMode, 0) << "a shallow launch";
    EXPECT_NEAR(rocket->work->position.y, 8.0f, 1e-3f) << "risen 8 above the launcher";
}

TEST_F(GimmickLinkTest, GrabbedRocketCarriesItsRiderToTheTarget) {
    // The second round clears the stage three frames into the flight; the ride must still end and
    // let the rider go.
    for (const bool clearMidway : {false, true}) {
        ResetWorld();
        // The world is reset again inside the loop, after the set-up's own reset, so the camera
        // pointer is set anew.
        CameraTaskWorkPtr = &camera_;
        StageCleared = 0;
        Task* launcher = Place(ObjectRocketLauncher, {0, 0, 0}, {300, 20, 0});
        Task* player = Player(0, {0, 300, 0});
        Frames(200);
        Task* rocket = RocketLauncherRocket(launcher);
        ASSERT_NE(rocket, nullptr);
        // The player is put right on the rocket, because being close to it is what starts the
        // grab.
        player->work->position = rocket->work->position;
        int frames = 0;
        while (launcher->work->mode != 3 && frames < 20) {
            Frame();
            ++frames;
        }
        ASSERT_EQ(launcher->work->mode, 3) << "grabbed";
        EXPECT_EQ(RocketLauncherRides(launcher), 1);
        EXPECT_EQ(rocket->work->subMode, 0) << "player 0 rides";
        TakeRequest(player);
        // The frame counter runs on through all three loops, so 200 and 400 are limits counted
        // from the grab, not for each loop.
        while (rocket->work->mode != 2 && frames < 200) {
            Frame();
            ++frames;
        }
        ASSERT_EQ(rocket->work->mode, 2) << "aimed and launched";
        // The launcher forgets the rocket at launch, so the flight is followed through the pointer
        // taken earlier and through the ride count.
        EXPECT_EQ(RocketLauncherRocket(launcher), nullptr) << "the launcher lets it go";
        Frames(3);
        if (clearMidway) StageCleared = 1;
        while (RocketLauncherRides(launcher) > 0 && frames < 400) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(RocketLauncherRides(launcher), 0) << "burst at the target";
        EXPECT_EQ(player->work->subMode, 15) << "the rider is let go";
        StageCleared = 0;
    }
}

} // namespace
