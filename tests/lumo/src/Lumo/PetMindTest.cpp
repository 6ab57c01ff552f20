// The pet's mind: its behaviour queue and controller, its senses, the decision,
// roaming, rest, reactions, fields and the ageing of its record.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace lumotest {
namespace {

// The default place of a test pet. With the pet at the origin, the coordinates given to fruits and
// players are also their offsets from it, so a fruit at z 49.9 is 49.9 away.
constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

// Shared by the whole file, so SetUp sets it back to 0 before each test. CountAndGoOn raises it
// through the comma operator and still returns 0, which keeps the behaviour running.
int Calls = 0;
int CountAndGoOn(Task*) { return ++Calls, 0; }
// A result of 2 asks the controller for a new decision, while 0 from the other two stubs leaves
// the current behaviour in place.
int Decides(Task*) { return 2; }
int Other(Task*) { return 0; }

// Gives each test a new garden save with the pet area current, and helpers that build a pet and
// fake a contact. The tests call the mind's functions directly, so a test that needs time to pass
// runs its own frame loop.
class PetMind : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        Calls = 0;
    }
    void TearDown() override {
        // The player slots are globals and may point at player_, which dies with the fixture, so
        // they are emptied before the base class tears the garden down.
        PlayerTaskWorks[0] = nullptr;
        PlayerTasks[0] = nullptr;
        Garden::TearDown();
    }
    // A grown pet (type 5) or a child in record slot n, all needs and moods 0.
    Task* Pet(int n = 9, std::uint8_t type = 5, const float* at = Here) {
        std::uint8_t* record = AL_PetRecord(0, n);
        Task* task = CreateLumo(record, 0, nullptr, at, 0);
        // Leaves before the record is changed; callers check for null with ASSERT_NE.
        if (!task) return nullptr;
        // The type and the cleared values are written after CreateLumo, so they overwrite whatever
        // creation left in the record. A test that needs a mood or need sets it after calling
        // Pet().
        record[PetOff::Type] = type;
        // Clears 30 bytes in one go, two neighbouring blocks of 8 and 22 bytes.
        std::memset(record + 0x12C, 0, 8 + 22);
        std::memset(record + PetOff::Personality, 0, PetTraits);
        PetPut16(record, PetOff::LifeMax, 1000);
        return task;
    }
    static PetMindBlock& Mind(Task* task) { return AL_PetWorkOf(task)->mind; }
    // The pet touches `other` this frame (its first hit).
    static void Touch(Task* pet, Task* other) {
        // Writes the contact straight into the pet's collision record, so no collision pass has to
        // run. The second entry is blanked so that a hit left there earlier does not count as
        // well.
        CollisionRecord* rec = pet->work->collision;
        rec->flags |= ColliRecTouched;
        rec->hits[0] = {0, 0, 0, other};
        rec->hits[1] = {-1, -1, 0, nullptr};
    }
    TaskWork player_{};
};

// ---- The queue ---------------------------------------------------------------------------------

TEST_F(PetMind, TheQueueHoldsFifteenAndPushesBehindTheLastOne) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    PetMindBlock& m = Mind(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorIdle) << "a new pet idles";
    AL_SetBehavior(task, CountAndGoOn, -1);
    // One behaviour is already set, so 14 of the 20 pushes fit and the other 6 are dropped without
    // disturbing the queue.
    for (int i = 0; i < 20; ++i) AL_PushBehavior(task, Other);
    EXPECT_EQ(m.count, 15);
    EXPECT_EQ(m.slots[15], nullptr) << "the slot after the last stays empty";

    // After moving on, a push goes behind the last queued behaviour, not into
    // the slot numbered by the count (which holds one still waiting).
    AL_SetBehavior(task, CountAndGoOn, -1);
    // Setting a behaviour starts the queue again with one entry, so these two pushes land in slots
    // 1 and 2 and the count is 3.
    AL_PushBehavior(task, Other);
    AL_PushBehavior(task, Decides);
    ASSERT_EQ(AL_BehaviorNext(task), 1);
    EXPECT_EQ(m.index, 1);
    // After the move the index is 1 and two behaviours remain, slots 1 and 2. The new one goes to
    // index + count = 3; using the count alone would give slot 2 and overwrite Decides.
    AL_PushBehavior(task, CountAndGoOn);
    EXPECT_EQ(m.slots[2], Decides) << "the waiting behaviour is kept";
    EXPECT_EQ(m.slots[3], CountAndGoOn);
    EXPECT_EQ(m.count, 3);
}

TEST_F(PetMind, LimitsResultsAndScriptedMode) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    PetMindBlock& m = Mind(task);
    // A limit of 1 runs one frame, then the queue moves on (to idle).
    AL_SetBehavior(task, CountAndGoOn, 1);
    // One controller call both runs the behaviour and, with its limit used up, moves on, so idle
    // is current before the next frame.
    AL_BehaviorControl(task);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorIdle);
    // Asking for a decision in scripted mode changes nothing.
    AL_PetWorkOf(task)->flags |= PetFlagScripted;
    AL_SetBehavior(task, Decides, -1);
    for (int i = 0; i < 3; ++i) AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), Decides);
    // In normal mode it decides: an adult with no needs roams.
    AL_PetWorkOf(task)->flags &= ~PetFlagScripted;
    // Decides is still current from the scripted part, so this call gets its 2 again and now acts
    // on it.
    AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorRoam);
    // The controller does nothing while the mind is switched off.
    AL_PetWorkOf(task)->flags &= ~PetFlagMind;
    AL_SetBehavior(task, CountAndGoOn, -1);
    AL_BehaviorControl(task);
    // Still 1 from the first part: the behaviour was queued, as the count of 1 shows, but not run.
    // Setting a behaviour works with the mind off; running it does not.
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(m.count, 1);
}

TEST_F(PetMind, SettingTheSameBehaviourKeepsTheFaceButClearsTheMark) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    PetWork* pet = AL_PetWorkOf(task);
    AL_SetBehavior(task, Other, -1);
    AL_SetEye(task, -1, 6);
    // Planted by hand so that the next call has something to clear. That call sets the same
    // function again, which separates what depends on a change of function from what does not.
    pet->mark.pendingKind = 4;
    AL_SetBehavior(task, Other, -1);
    EXPECT_EQ(pet->face.eye, 6) << "the same function keeps the face";
    EXPECT_EQ(pet->mark.pendingKind, 0);
    AL_SetBehavior(task, CountAndGoOn, -1);
    EXPECT_EQ(pet->face.eye, pet->face.defaultEye) << "a new function returns to the default eye";
}

// ---- Senses ------------------------------------------------------------------------------------

TEST_F(PetMind, TheViewConeAndTheRange) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    // Angles are taken from straight ahead, +z. The point (40, 28) lies 48.8 away, inside the
    // range, but at about 55.01 degrees, so the cone alone rejects it. The point (20, 40) is 44.7
    // away at about 26.6 degrees and passes both tests.
    struct Case {
        float x, z;
        bool seen;
    } cases[] = {
        {0.0f, 49.9f, true},   // ahead, in range
        {0.0f, 50.0f, false},  // exactly at the range
        {0.0f, -10.0f, false}, // straight behind
        {40.0f, 28.0f, false}, // outside 55 degrees
        {20.0f, 40.0f, true},  // inside it
    };
    for (const Case& c : cases) {
        Task* fruit = Thing();
        fruit->work->position = {c.x, 0.0f, c.z};
        ASSERT_EQ(ALW_Register(fruit, ALW_Fruit, 0, 0), 1);
        AL_PerceptionRefresh(task);
        EXPECT_EQ(Mind(task).senses.lists[SenseFruits].seen, c.seen ? 1u : 0u) << c.x << ", " << c.z;
        // Taken out of the registry before the next case, so that seen counts one fruit at most.
        ALW_Unregister(fruit);
        TaskFree(fruit);
    }
    // The pet never sees itself; the player beside it but behind is not seen.
    player_.position = {0.0f, 0.0f, -3.0f};
    PlayerTaskWorks[0] = &player_;
    // The pet's own task stands in as the player's task; the position that matters here is the one
    // in player_.
    PlayerTasks[0] = task;
    AL_PerceptionRefresh(task);
    EXPECT_EQ(Mind(task).senses.lists[SensePets].count, 0);
    EXPECT_EQ(AL_SeenPlayer(task), nullptr);
    player_.position = {0.0f, 0.0f, 3.0f};
    AL_PerceptionRefresh(task);
    EXPECT_NE(AL_SeenPlayer(task), nullptr);
}

TEST_F(PetMind, AListKeepsTheNearestThirtyTwo) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::vector<Task*> fruits;
    // 48 fruits ahead, registered far to near, with two at the same distance.
    for (int i = 0; i < 48; ++i) {
        Task* fruit = Thing();
        fruit->work->position = {0.0f, 0.0f, 48.0f - static_cast<float>(i)};
        ASSERT_EQ(ALW_Register(fruit, ALW_Fruit, 0, 0), 1);
        fruits.push_back(fruit);
    }
    fruits[47]->work->position.z = 1.0f;
    // Moves this fruit from 2 to 1 to make the tie. The nearest 32 are then two at 1 and one at
    // each distance from 3 to 32, within the limit of 33 checked below.
    fruits[46]->work->position.z = 1.0f;
    AL_PerceptionRefresh(task);
    const PetSenseList& list = Mind(task).senses.lists[SenseFruits];
    EXPECT_EQ(list.count, 32);
    float farthest = 0.0f;
    for (const PetSenseEntry& e : list.entries) farthest = std::fmax(farthest, e.distance);
    EXPECT_LE(farthest, 33.0f) << "the farthest made room";
    ASSERT_GE(list.nearestIndex, 0);
    EXPECT_FLOAT_EQ(list.nearestDistance, 1.0f);
    EXPECT_EQ(list.entries[list.nearestIndex].object, ALW_EntryOf(fruits[47]))
        << "of two at the same distance the first found (the higher registry index) stays nearest";
}

// ---- The decision ------------------------------------------------------------------------------

TEST_F(PetMind, DecisionsByNeedsAndMoods) {
    struct Case {
        const char* what;
        std::uint8_t type;
        int index;      // emotion value set (-1 none)
        int value;
        PetBehavior expected;
    } cases[] = {
        {"nothing wins: roam", 5, -1, 0, AL_BehaviorRoam},
        {"sleepy at 8000: drowsy", 5, 8, 8000, AL_BehaviorDrowsy},
        {"very sleepy: to sleep", 5, 8, 10000, AL_BehaviorGoToSleep},
        {"deep asleep: dozes on", 5, 9, 8000, AL_BehaviorSleepOn},
        {"sorrow", 5, 2, 150, AL_BehaviorSorrow},
        {"pain", 5, 5, 200, AL_BehaviorPain},
        {"thirst: roams far", 5, 18, 10000, AL_BehaviorRoamFar},
        {"a child roams too", 2, -1, 0, AL_BehaviorRoam},
    };
    for (const Case& c : cases) {
        Task* task = Pet(9, c.type);
        ASSERT_NE(task, nullptr);
        // Scores carry a random jitter, so a fixed seed makes each case give the same winner on
        // every run.
        GameRandSeed(7);
        // A running timer holds the hunger complaint back, so it cannot win over the behaviour
        // under test.
        Mind(task).timers[14] = 100; // no hunger complaint
        if (c.index >= 0) AL_SetEmotionValue(task, c.index, c.value);
        AL_DecideBehavior(task);
        EXPECT_EQ(AL_CurrentBehavior(task), c.expected) << c.what;
        TaskFree(task);
    }
}

TEST_F(PetMind, TheTelevisionShutsOutLaterScorersEvenWhenItIsNotThere) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    Mind(task).timers[14] = 100;
    AL_SetEmotionValue(task, 12, 9000);
    AL_SetEmotionValue(task, 2, 95); // sorrow would score below 0.99
    const float here[3] = {0.0f, 0.0f, 0.0f};
    Task* field = AL_FieldCreate(0xC9, here, 5.0f, 0);
    ASSERT_NE(field, nullptr);
    AL_SetBehavior(task, Other, -1);
    Touch(task, field);
    // The field's scorer stores 0.99 as the best score without setting a behaviour. Later scorers
    // must beat that value, so the pet keeps Other, which was set beforehand to make this visible.
    AL_DecideBehavior(task);
    EXPECT_EQ(AL_CurrentBehavior(task), Other) << "0.99 stored: no roaming, no sorrow";
}

TEST_F(PetMind, TheMatingUrgeWithEightPetsAndAChildsSkippedScorers) {
    // Fills records 0 to 7 directly, without creating tasks. The two pets of this test use records
    // 9 and 10, so they do not overwrite any of the eight.
    for (int i = 0; i < 8; ++i) AL_PetRecord(0, i)[PetOff::Type] = 5, AL_PetRecord(0, i)[PetOff::Garden] = AreaNeut;
    Task* adult = Pet(9, 5);
    ASSERT_NE(adult, nullptr);
    Mind(adult).timers[14] = 100;
    AL_SetEmotionValue(adult, 11, 10000);
    AL_DecideBehavior(adult);
    EXPECT_EQ(AL_GetEmotion(adult, 11), 0) << "eight pets already: the urge is reset";
    Task* child = Pet(10, PetTypeChild);
    ASSERT_NE(child, nullptr);
    Mind(child).timers[14] = 100;
    // The same urge and the same full garden as for the adult. Had the scorer run, it would have
    // reset the value to 0, so an untouched 10000 shows it was skipped.
    AL_SetEmotionValue(child, 11, 10000);
    AL_DecideBehavior(child);
    EXPECT_EQ(AL_GetEmotion(child, 11), 10000) << "a child never runs the mating scorer";
}

TEST_F(PetMind, DrowsinessAt8000And9000) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    for (int s : {8000, 9000}) {
        // Nineteen seeds sample the jitter, which scales the score by 0.4 to 1: the best must lie
        // between 0.396 and 0.99 whatever the draw.
        for (int seed = 1; seed < 20; ++seed) {
            GameRandSeed(static_cast<std::uint32_t>(seed));
            AL_SetEmotionValue(task, 8, s);
            // The scorer itself sets this timer to 600 or more, at 9000 as well as at 8000, so it
            // is cleared before each round; otherwise the wait from the last round would carry
            // over.
            Mind(task).timers[15] = 0;
            AL_SetBehavior(task, Other, -1);
            float best = 0.0f;
            AL_ScoreDrowsy(task, &best);
            if (s == 8000) {
                EXPECT_GE(best, 0.99f * 0.4f) << "0.99 before the jitter";
                EXPECT_LE(best, 0.99f);
                EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorDrowsy);
            } else {
                EXPECT_EQ(best, 0.0f) << "nothing at 9000";
                EXPECT_EQ(AL_CurrentBehavior(task), Other);
            }
            EXPECT_GE(Mind(task).timers[15], 600u) << "the next drowsy spell waits";
        }
    }
}

// ---- Roaming and needs -------------------------------------------------------------------------

TEST_F(PetMind, GaitsByRunPoints) {
    // Pairs on both sides of a limit: walking starts at 50 points in AreaNeut but at 150 in
    // AreaKinder, so 149 points still crawl there.
    struct Case {
        int points;
        std::int32_t area;
        PetBehavior gait;
    } cases[] = {
        {49, AreaNeut, AL_BehaviorCrawl},    {50, AreaNeut, AL_BehaviorWalk},
        {149, AreaKinder, AL_BehaviorCrawl}, {150, AreaKinder, AL_BehaviorWalk},
        {700, AreaNeut, AL_BehaviorWalkFast}, {1400, AreaNeut, AL_BehaviorRun},
    };
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    for (const Case& c : cases) {
        GardenCurrentArea = c.area;
        // The offset is in bytes and the points are 16 bits wide, so + 4 is the third value.
        PetPut16(AL_PetWorkOf(task)->record, PetOff::SkillPoints + 4, static_cast<std::uint16_t>(c.points));
        AL_RoamPickGait(task);
        // Picking a gait queues two behaviours, the posture in slot 0 and then the gait in slot 1.
        // Crawling needs a different posture from the other gaits.
        EXPECT_EQ(Mind(task).slots[1], c.gait) << c.points << " in area " << c.area;
        EXPECT_EQ(Mind(task).slots[0], c.gait == AL_BehaviorCrawl ? AL_BehaviorPostureB : AL_BehaviorPostureA);
    }
}

TEST_F(PetMind, HungerComplaintsWait) {
    EXPECT_EQ(AL_HungerPause(10000, 0.0f), 1200u) << "at full hunger at least 1,200 frames";
    EXPECT_EQ(AL_HungerPause(0, 0.0f), 6600u);
    // The second argument is the random share. With no hunger it moves the wait from 6600 up to
    // just under 12000, and the fraction is cut off, which gives 11999.
    EXPECT_EQ(AL_HungerPause(0, 0.99999f), 11999u);
}

TEST_F(PetMind, AWalkToATargetNeverReachedEndsIdle) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    MoveWorkOf(task)->target = {500.0f, 0.0f, 500.0f};
    AL_SetBehavior(task, AL_BehaviorWalkToTarget, -1);
    int frames = 0;
    // The cap of 5000 keeps the test from hanging if the walk never gives up. It is expected to
    // end by itself after about 1800 frames.
    while (AL_CurrentBehavior(task) == AL_BehaviorWalkToTarget && frames < 5000) {
        AL_BehaviorControl(task);
        ++frames;
    }
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorIdle);
    EXPECT_NEAR(frames, 1800, 40);
}

// ---- Reactions ---------------------------------------------------------------------------------

TEST_F(PetMind, AStrokedPetDeepAsleepFallsAsleep) {
    // One depth on each side of the limit of 500: 600 must lead to sleeping on, 400 must not.
    for (int depth : {600, 400}) {
        Task* task = Pet();
        ASSERT_NE(task, nullptr);
        AL_SetEmotionValue(task, 9, depth);
        AL_SetBehavior(task, AL_BehaviorStroked, -1);
        // Stops as soon as the behaviour changes or reaches step 2, with 200 frames as the upper
        // bound. The motion is advanced beside the controller because no full pet frame runs here.
        for (int i = 0; i < 200 && AL_CurrentBehavior(task) == AL_BehaviorStroked && Mind(task).step < 2; ++i) {
            AL_BehaviorControl(task);
            AL_MotionAdvance(task);
        }
        EXPECT_EQ(AL_CurrentBehavior(task) == AL_BehaviorSleepOn, depth > 500) << depth;
        TaskFree(task);
    }
}

TEST_F(PetMind, TheWhistleFiresEvenWhenThePetDoesNotAnswer) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    player_.position = {0.0f, 0.0f, 60.0f};
    player_.mode = 42;
    PlayerTaskWorks[0] = &player_;
    AL_SetBehavior(task, Other, -1);
    EXPECT_EQ(AL_CheckWhistle(task), 1);
    EXPECT_EQ(AL_CurrentBehavior(task), Other) << "a like of 50 or less does not answer";
    // The first byte of the pet's memory of the current character is its like. Raising it to 60,
    // over the limit of 50, is the one change between the two calls, so it alone makes the pet
    // answer.
    AL_CharacterMemory(AL_PetWorkOf(task)->record, AL_CurrentCharacter())[0] = 60;
    EXPECT_EQ(AL_CheckWhistle(task), 1);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorAnswerWhistle);
    player_.position.z = 100.0f;
    // The like and the player's mode are as before, so the distance of 100 is what stops the
    // whistle.
    EXPECT_EQ(AL_CheckWhistle(task), 0) << "out of range";
}

TEST_F(PetMind, ABumpKnocksThePetAwayAndDropsItsHatWhileAHatRecordIsFree) {
    static const CollisionShape Body = {0, ColliFormSphere, 0x70, 0, 0, {0, 0, 0}, 1, 0, 0, 0, 0, 0, 0};
    for (const bool full : {false, true}) {
        Task* task = Pet();
        Task* player = Thing();
        ASSERT_NE(task, nullptr);
        ASSERT_EQ(ColliInit(player, &Body, 1, 0), 1);
        // The player stands behind the pet on the z axis, so being pushed away from it means a
        // positive z speed.
        player->work->position = {0.0f, 0.0f, -5.0f};
        PlayerTaskWorks[0] = player->work;
        PlayerTasks[0] = player;
        std::uint8_t* r = AL_PetWorkOf(task)->record;
        r[PetOff::Hat] = 3;
        for (int i = 0; i < 24; ++i)
            GardenPut16(AL_SaveGetActive() + GardenOff::Hats + i * ObjectRecordSize, full ? 1 : 0xFFFF);
        // Read again in each round, so the later check measures the change made by this bump
        // alone.
        const int hats = ALW_Counts[ALW_Hat];
        CollisionRecord* rec = task->work->collision;
        rec->flags |= ColliRecTouched;
        rec->hits[0] = {1, 0, 0, player};
        rec->hits[1] = {-1, -1, 0, nullptr};
        // Raised first so that the check below can see the bump clear it.
        task->work->flags |= 0x4;
        EXPECT_EQ(AL_CheckBump(task), 1);
        EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorKnockedOver);
        EXPECT_EQ(task->work->flags & 0x4, 0);
        const MoveWork* move = MoveWorkOf(task);
        EXPECT_FLOAT_EQ(move->velocity.y, 1.5f);
        EXPECT_NEAR(move->velocity.z, 0.8f, 1e-5f) << "away from the player";
        EXPECT_EQ(r[PetOff::Hat] != 0, full) << (full ? "all 24 hat records taken: the hat stays" : "the hat falls");
        EXPECT_EQ(ALW_Counts[ALW_Hat], hats + (full ? 0 : 1));
        // The player slots point at tasks that are about to be freed, so they are emptied first.
        // Clearing the registry afterwards lets the second round start without entries from the
        // first.
        PlayerTaskWorks[0] = nullptr;
        PlayerTasks[0] = nullptr;
        TaskFreeAll();
        ALW_Clear();
    }
}

// ---- Fields and triggers -------------------------------------------------------------------------

TEST_F(PetMind, FieldLivesAndZoneCodes) {
    Task* once = AL_FieldCreate(0xAF, Here, 3.0f, 1);
    ASSERT_NE(once, nullptr);
    AL_FieldExecutor(once);
    EXPECT_EQ(once->exec, AL_FieldExecutor) << "registered on its one frame";
    AL_FieldExecutor(once);
    // A freed task is recognised by its changed exec pointer.
    EXPECT_NE(once->exec, AL_FieldExecutor) << "freed on the next";

    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    // With a life of 10 frames and no executor call, the field cannot run out by itself, so its
    // end below comes from the behaviour change. The pet keeps the pointer as an integer in
    // scratch[3].
    Task* child = AL_FieldCreateChild(task, 0xAF, 3.5f, Here, 10);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(AL_PetWorkOf(task)->scratch[3], reinterpret_cast<std::intptr_t>(child));
    AL_SetBehavior(task, Other, -1);
    EXPECT_EQ(AL_PetWorkOf(task)->scratch[3], 0) << "a behaviour change ends the pet's field";
    EXPECT_NE(child->exec, AL_FieldExecutor);

    EXPECT_EQ(AL_ZoneCode(21), 0xB7);
    EXPECT_EQ(AL_ZoneCode(0), 0xB2);
}

TEST_F(PetMind, TheHeightGridStaysInsideItsSamples) {
    // The lower 14 bits hold 2500, which reads as height 0. If the top two bits counted, the
    // sample would be 51652 and the height would not be 0.
    std::vector<std::uint16_t> grid(64, static_cast<std::uint16_t>(0xC000 | 2500)); // top bits do not count
    EXPECT_FLOAT_EQ(AL_HeightGridFloor(grid.data(), 64, 0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(AL_HeightGridFloor(grid.data(), 64, 1000.0f, 1000.0f), 0.0f) << "far corners read the last samples";
}

// ---- Ageing ------------------------------------------------------------------------------------

TEST_F(PetMind, TheSchedulerReachesSlotZeroEvery96Frames) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(ALW_GetTask(ALW_Pet, 0), task);
    std::uint8_t* r = AL_PetWorkOf(task)->record;
    // Both scheduler counters start from 0, so the frame numbers expected below are exact.
    ALW_PetUpdateFrame = ALW_PetUpdateSlot = 0;
    std::vector<int> updates;
    for (int frame = 1; frame <= 300; ++frame) {
        const std::uint32_t before = GardenGet32(r + PetOff::AgeingCounter);
        AL_ParamScheduler();
        // An update changes the pet's ageing counter, so comparing it before and after shows in
        // which frames the scheduler reached this pet.
        if (GardenGet32(r + PetOff::AgeingCounter) != before) updates.push_back(frame);
    }
    ASSERT_EQ(updates.size(), 4u) << "frames 3, 99, 195 and 291";
    for (std::size_t i = 1; i < updates.size(); ++i) EXPECT_EQ(updates[i] - updates[i - 1], 96);
}

TEST_F(PetMind, AgeingTicksOnThe121stUpdateAndSpecialTypesKeepTheirLife) {
    for (std::uint8_t type : {5, 20, 22}) {
        Task* task = Pet(9, type);
        ASSERT_NE(task, nullptr);
        std::uint8_t* r = AL_PetWorkOf(task)->record;
        PetPut16(r, PetOff::Life, 3000);
        // Pet() leaves the maximum at 1000, so it is raised to keep the life of 3000 within it.
        PetPut16(r, PetOff::LifeMax, 3000);
        PetPut16(r, PetOff::Age, 0);
        GardenPut32(r + PetOff::AgeingCounter, 0);
        for (int i = 0; i < 120; ++i) AL_ParamUpdate(task);
        EXPECT_EQ(PetGet16(r, PetOff::Age), 0);
        AL_ParamUpdate(task);
        EXPECT_EQ(PetGet16(r, PetOff::Age), 1) << "type " << int(type);
        // Compares two truths: the life must be unchanged for types 20 and 22 and must have
        // changed for type 5.
        EXPECT_EQ(PetGet16(r, PetOff::Life) == 3000, type >= 20) << "type " << int(type);
        TaskFree(task);
    }
}

TEST_F(PetMind, SkillProgressRaisesOneLevelAtATime) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetWorkOf(task)->record;
    r[PetOff::SkillProgress + 4] = 51;
    r[PetOff::SkillLevel + 4] = 3;
    // 51 + 99 = 150; a level costs 100, so level 3 becomes 4 and 50 stays as progress.
    AL_SkillGain(task, 1, 1, 0); // table B kind 1: stamina + 99
    EXPECT_EQ(r[PetOff::SkillProgress + 4], 50) << "150 gives one level and 50 left";
    EXPECT_EQ(r[PetOff::SkillLevel + 4], 4);
    r[PetOff::SkillLevel + 4] = 99;
    // The progress is still 50, so the sum is 149, but there is no level above 99 to spend it on.
    AL_SkillGain(task, 1, 1, 0);
    EXPECT_EQ(r[PetOff::SkillProgress + 4], 99) << "at level 99 the progress stops at 99";
    EXPECT_EQ(r[PetOff::SkillLevel + 4], 99);
}

} // namespace
} // namespace lumotest
