// The pet's life: the egg and its hatching, the carry tilt, the cocoon with
// evolution, rebirth and death, being held, the status balloon, and the shows,
// plays, songs and mating of pets among each other.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cmath>
#include <cstring>

namespace lumotest {
namespace {

// Runs whole stretches of a pet's life by calling the per-frame functions in loops, and checks the
// exact frame on which a mode or behaviour changes. Eggs go through AL_EggExec, pets mostly
// through AL_BehaviorControl, and cocoons and balloons through functions of their own. Picking up
// and letting go are played by setting and clearing flag 0x8000 on the work. The record ties the
// stages together: a hatched pet lives on its egg's record and a reborn pet passes its record on
// to the new egg, so several checks compare record pointers and the type byte.
constexpr float EggSpot[3] = {0.0f, 0.0f, 0.0f};

class PetLife : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        PetRunSwitch = 1;
        PlayerTaskWorks[0] = &player_;
        PlayerCharacter[0] = 0;
        GameInputActive = 1; // the pads on, as in play (a fresh process starts with them off)
    }
    void TearDown() override {
        // These globals outlive the fixture. The release test leaves the pads off and the tilt
        // tests leave another character, so both go back to their usual values here, and the slot
        // stops pointing at player_, which dies with the fixture.
        PlayerTaskWorks[0] = nullptr;
        PlayerCharacter[0] = 0;
        GameInputActive = 1;
        Garden::TearDown();
    }
    // An egg on record slot n that lies still on the ground without moving
    // (no land here: its move step is off and its move work stands).
    Task* Egg(int n = 10, int kind = 0) {
        std::uint8_t* record = AL_PetRecord(0, n);
        record[PetOff::Type] = PetTypeEgg;
        Task* task = AL_CreateEgg(nullptr, record, 0, EggSpot, kind);
        if (!task) return nullptr;
        AL_EggWorkOf(task)->petFlags = 0;
        MoveWork* move = MoveWorkOf(task);
        move->flags = MoveOnGround | MoveStopped;
        // With no speed, no push and both move flags set, each AL_EggExec call counts as a still
        // frame. The exact frame counts in the egg tests rest on this.
        move->velocity = move->acceleration = {0.0f, 0.0f, 0.0f};
        return task;
    }
    static void Run(Task* task, int frames) {
        for (int i = 0; i < frames; ++i) AL_EggExec(task);
    }
    // A grown pet (type 5) or a child in record slot n, all needs and moods 0.
    Task* Pet(int n = 9, std::uint8_t type = 5) {
        std::uint8_t* record = AL_PetRecord(0, n);
        Task* task = CreateLumo(record, 0, nullptr, EggSpot, 0);
        if (!task) return nullptr;
        // The type is written once the pet exists, so a test can ask for a child or an adult
        // whatever creation put in the record.
        record[PetOff::Type] = type;
        std::memset(record + 0x12C, 0, 8 + 22);
        PetPut16(record, PetOff::LifeMax, 1000);
        return task;
    }
    static PetMindBlock& Mind(Task* task) { return AL_PetWorkOf(task)->mind; }
    TaskWork player_{};
};

// ---- The egg ------------------------------------------------------------------------------------

TEST_F(PetLife, AnEggRollsToRestAfterThirtyOneStillFramesAndCountsDownOnlyThere) {
    Task* task = Egg();
    ASSERT_NE(task, nullptr);
    EggWork* egg = AL_EggWorkOf(task);
    EXPECT_STREQ(task->name, "EGG");
    EXPECT_EQ(egg->head.mode, 1) << "a new egg rolls";
    EXPECT_EQ(egg->shakesNeeded, 8);
    EXPECT_GE(egg->hatchCountdown, 6000);
    EXPECT_LE(egg->hatchCountdown, 11340);
    // Thirty-one still calls keep the egg rolling and the next one puts it to rest, so coming to
    // rest takes 32 calls. The later waits in this test and the next use that number.
    Run(task, 31);
    EXPECT_EQ(egg->head.mode, 1) << "31 still frames counted";
    Run(task, 1);
    EXPECT_EQ(egg->head.mode, 0) << "and then it rests";

    // The countdown runs at rest; carried, it waits.
    egg->hatchCountdown = 3;
    Run(task, 1);
    EXPECT_EQ(egg->hatchCountdown, 2);
    egg->head.flags |= 0x8000u;
    Run(task, 1);
    EXPECT_EQ(egg->head.mode, 2) << "picked up";
    Run(task, 50);
    EXPECT_EQ(egg->hatchCountdown, 2) << "no countdown while carried";
    // The mask clears only the held flag 0x8000 and leaves the other flags alone.
    egg->head.flags &= 0x7FFF;
    Run(task, 1);
    EXPECT_EQ(egg->head.mode, 1) << "set down, it rolls";
    Run(task, 32);
    ASSERT_EQ(egg->head.mode, 0);
    // The countdown stood still at 2 while the egg was carried. A call that finds 0 still counts
    // and leaves the egg at rest, so it takes three calls here and shakes on the fourth.
    Run(task, 3);
    EXPECT_EQ(egg->head.mode, 0) << "2, 1 and 0 counted";
    Run(task, 1);
    EXPECT_EQ(egg->head.mode, 3) << "the countdown ran out at rest: it shakes";
}

TEST_F(PetLife, EightCarriedMovesThenRestHatchesWithTheGenePairsRaisedAndTheSameRecord) {
    Task* task = Egg();
    ASSERT_NE(task, nullptr);
    EggWork* egg = AL_EggWorkOf(task);
    std::uint8_t* record = egg->record;
    std::uint8_t* pairs = record + PetOff::Genes + GeneOff::Personality;
    // Both pairs start with equal halves, so a change on either side shows. By the time the egg
    // shakes, the first half of one pair has gone from 2 to 3 and the second half of the other
    // from 2 to 1.
    pairs[2] = pairs[3] = 2;
    pairs[4] = pairs[5] = 2;
    egg->head.flags |= 0x8000u;
    Run(task, 1);
    ASSERT_EQ(egg->head.mode, 2);
    MoveWork* move = MoveWorkOf(task);
    // A round is one frame with a push of 0.3 and one without, and both changes count as a move.
    // Four rounds make 4 * 2 = 8, the number a new egg needs.
    for (int shake = 0; shake < 4; ++shake) {
        move->acceleration = {0.3f, 0.0f, 0.0f};
        Run(task, 1);
        move->acceleration = {0.0f, 0.0f, 0.0f};
        Run(task, 1);
    }
    EXPECT_EQ(egg->shakesNeeded, 0) << "four shakes back and forth";
    egg->head.flags &= 0x7FFF;
    // The first call sets the egg down and makes it roll, and 32 still ones bring it to rest: 33
    // together.
    Run(task, 33);
    ASSERT_EQ(egg->head.mode, 0);
    int frames = 0;
    while (egg->head.mode == 0 && frames < 400) Run(task, 1), ++frames;
    // An egg that has been moved enough does not wait for its countdown, which starts at 6000 or
    // more; it begins to shake within 61 to 181 frames of rest.
    EXPECT_GE(frames, 61);
    EXPECT_LE(frames, 181);
    ASSERT_EQ(egg->head.mode, 3);
    EXPECT_EQ(pairs[2], 3);
    EXPECT_EQ(pairs[5], 1);
    Run(task, 1);
    EXPECT_EQ(egg->head.flags & 0x240u, 0u) << "a shaking egg cannot be picked up";
    // Two or three shakes of 100 frames, then it opens.
    frames = 1;
    while (egg->head.mode == 3 && frames < 400) Run(task, 1), ++frames;
    // Two shakes of 100 frames give 201 and three give 301; the extra call is the one that opens
    // the egg.
    EXPECT_TRUE(frames == 201 || frames == 301) << frames;
    ASSERT_TRUE(egg->head.mode == 4 || egg->head.mode == 6);
    // The mode is kept before the next call, which can change it. Mode 4 leads to one first
    // behaviour of the pet and mode 6 to the other.
    const bool first = egg->head.mode == 4;
    Run(task, 1);
    EXPECT_EQ(ALW_Counts[ALW_Egg], 0) << "the egg left the registry";
    ASSERT_EQ(ALW_Counts[ALW_Pet], 1);
    Task* pet = ALW_GetTask(ALW_Pet, 0);
    EXPECT_EQ(AL_PetRecordOf(pet), record) << "the pet lives on the egg's record";
    EXPECT_EQ(record[PetOff::Type], PetTypeChild);
    EXPECT_EQ(AL_CurrentBehavior(pet), first ? AL_BehaviorHatchFirst : AL_BehaviorHatchSecond);
    Run(task, 100);
    EXPECT_EQ(egg->head.mode, 9) << "the shell stays";
}

TEST_F(PetLife, EggsInTheKindergartenStayPutAndRebornEggsCollideLate) {
    Task* task = Egg();
    ASSERT_NE(task, nullptr);
    EggWork* egg = AL_EggWorkOf(task);
    GardenCurrentArea = GardenNextArea = AreaKinder;
    // The countdown has already run out. In the neutral garden an egg this still would rest after
    // 32 calls and then shake, so staying in mode 1 for 200 calls shows that the area stops it.
    egg->hatchCountdown = -5;
    Run(task, 200);
    EXPECT_EQ(egg->head.mode, 1) << "nothing moves in the kindergarten";
    GardenCurrentArea = GardenNextArea = AreaNeut;

    // Pairs of egg kind and collision delay. Kind 2 is the egg that a rebirth leaves, as the
    // rebirth test below shows with the same 1835. The eggs use record slots 11 to 14, clear of
    // the first one in slot 10.
    const int delays[4][2] = {{0, 0}, {1, 0}, {2, 1835}, {3, 60}};
    for (const auto& d : delays) {
        Task* other = Egg(11 + d[0], d[0]);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(AL_EggWorkOf(other)->collisionDelay, d[1]) << "kind " << d[0];
    }
}

TEST_F(PetLife, AnEggOfItsOwnRecordHandsItToTheHatchedPet) {
    // A new egg makes its own record; an egg that never hatches frees it, and a
    // hatched pet takes it over (leak checks watch both).
    Task* kept = AL_CreateEgg(nullptr, nullptr, 0, EggSpot, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(AL_EggWorkOf(kept)->ownsRecord, 1u);
    Task* task = AL_CreateEgg(nullptr, nullptr, 0, EggSpot, 0);
    ASSERT_NE(task, nullptr);
    EggWork* egg = AL_EggWorkOf(task);
    // The egg is created without the Egg helper, so its move step is switched off by hand here.
    egg->petFlags = 0;
    MoveWorkOf(task)->flags = MoveOnGround | MoveStopped;
    // Mode 4 at its first sub-step opens the egg on the next call, without the rolling and shaking
    // before it.
    egg->head.mode = 4;
    egg->head.subMode = 0;
    Run(task, 1);
    Task* pet = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(AL_PetWorkOf(pet), nullptr);
    // Ownership moves with the record: after hatching the pet's mark is 1 and the egg's is 0. If
    // both kept it, freeing the egg would take the record away from the living pet, and it would
    // be freed twice.
    EXPECT_EQ(AL_PetWorkOf(pet)->ownsRecord, 1u);
    EXPECT_EQ(egg->ownsRecord, 0u);
    TaskFree(task);
    EXPECT_EQ(AL_PetRecordOf(pet)[PetOff::Type], PetTypeChild) << "the record outlives its egg";
}

TEST_F(PetLife, TheCarryTiltByCharacter) {
    // Both size and character matter. Size 3 gives 4608 for characters 0, 2 and 5 but 0 for 6, and
    // size 7 gives a different tilt for each of 0, 2 and 3.
    const struct {
        int character;
        float size, tilt;
    } rows[] = {{0, 3.0f, 4608.0f}, {2, 3.0f, 4608.0f}, {0, 7.0f, 0.0f}, {2, 7.0f, -1536.0f},
                {3, 7.0f, 537.6f},  {5, 3.0f, 4608.0f}, {6, 3.0f, 0.0f}};
    for (const auto& r : rows) {
        PlayerCharacter[0] = r.character;
        EXPECT_NEAR(AL_GetHoldAngle(r.size), r.tilt, 0.01f) << "character " << r.character << " size " << r.size;
    }
    PlayerTaskWorks[0] = nullptr;
    EXPECT_EQ(AL_GetHoldAngle(3.0f), 0.0f) << "no player";
}

// The carrying player turns its arms by the angle a held object keeps in its
// move work: pets and eggs set it at creation for the character in play, and
// what the player pushes into the object's acceleration leaves it alone.
TEST_F(PetLife, CarriedPetsAndEggsTellTheCarryingArmsTheirTilt) {
    // Set before the pet and the egg are made, because they take their tilt at creation. Character
    // 2 tells the two apart: the pet gets 4608, as in the size 3 row above, and the egg -1536, as
    // in the size 7 row.
    PlayerCharacter[0] = 2;
    Task* pet = Pet();
    Task* egg = Egg();
    ASSERT_NE(pet, nullptr);
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(TaskCarryAngle(pet), 4608);
    EXPECT_EQ(MoveWorkOf(pet)->holdTilt, 4608);
    EXPECT_EQ(TaskCarryAngle(egg), -1536);
    MoveWorkOf(egg)->acceleration = {0.25f, 0.25f, 0.25f};
    MoveWorkStep(egg);
    EXPECT_EQ(TaskCarryAngle(egg), -1536) << "the move step and the player's push keep it";
    EXPECT_EQ(TaskCarryAngle(nullptr), 0);
}

// ---- Evolution, rebirth and death ----------------------------------------------------------------

TEST_F(PetLife, TheAdultTypeTable) {
    // All 21 animal bits, kinds 0 to 20. Shifted right by one it lacks the top bit, which is
    // enough to lose type 20.
    const std::uint32_t all = 0x1FFFFFu;
    // Types come in threes: a base of 5, 8, 11, 14 or 17 from the two axes, plus 1 at an alignment
    // of 0.5 or more and plus 2 at -0.5 or less. So 0.6, 0.2 with 0.7 gives 17 + 1 = 18, and -0.2,
    // -0.7 with -0.5 gives 8 + 2 = 10. Type 20 stands apart: it takes all flags, a liking above 80
    // and a succeed value of 2, and each of the three rows after it misses one of these.
    const struct {
        float a, b, alignment;
        std::uint32_t flags;
        int liking, succeed, type;
    } rows[] = {
        {0.6f, 0.2f, 0.7f, 0, 0, 0, 18},     {-0.2f, -0.7f, -0.5f, 0, 0, 0, 10},
        {0.3f, 0.3f, 0.0f, all, 81, 2, 20},  {0.3f, 0.3f, 0.0f, all, 80, 2, 5},
        {0.3f, 0.3f, 0.0f, all >> 1, 81, 2, 5}, {0.3f, 0.3f, 0.0f, all, 81, 1, 5},
        {0.5f, 0.0f, 0.0f, 0, 0, 0, 17},     {0.0f, 0.0f, 0.5f, 0, 0, 0, 6},
        {0.0f, 0.0f, 0.49f, 0, 0, 0, 5},     {-0.6f, 0.2f, 0.0f, 0, 0, 0, 14},
        {0.1f, 0.6f, 0.0f, 0, 0, 0, 11},     {0.1f, -0.6f, 0.0f, 0, 0, 0, 8},
        {-0.6f, -0.1f, -0.6f, 0, 0, 0, 16},
    };
    for (const auto& r : rows)
        EXPECT_EQ(AL_EvolveTypeOf(r.a, r.b, r.alignment, r.flags, r.liking, r.succeed), r.type)
            << r.a << " " << r.b << " " << r.alignment;
    EXPECT_EQ(AL_EvolveTypeOf(-0.6f, -0.2f, 0.0f, 0, 0, 0), 14) << "A < B, A + B <= 0: RUN";
}

TEST_F(PetLife, EvolvingStoresTheTypeRaisesItsGradeAndOpensItsGarden) {
    Task* task = Pet(9, PetTypeChild);
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    PetPutF(r, PetOff::AxisA, 0.6f);
    PetPutF(r, PetOff::AxisB, 0.2f);
    PetPutF(r, PetOff::AlignmentValue, 0.7f);
    PetPutF(r, PetOff::Growth, 1.0f);
    // The grade from creation is kept for comparison, since its value is not fixed here. The gain
    // is one grade with a ceiling of 5, so a pet already at 5 stays there.
    const int power = r[PetOff::SkillGrade + 3];
    EXPECT_EQ(AL_EvolveType(task), 18);
    EXPECT_EQ(r[PetOff::Type], 18);
    EXPECT_EQ(r[PetOff::SkillGrade + 3], std::min(power + 1, 5)) << "one POWER grade";
    EXPECT_EQ(PetGetF(r, PetOff::Growth), 0.0f);
    EXPECT_EQ(PetGetF(r, PetOff::AxisA), 0.0f);
    EXPECT_NEAR(PetGetF(r, PetOff::AlignmentValue), 0.7f, 1e-6f) << "the alignment stays";
    // Type 18 lies on the hero side and sets save flag 0x10; the dark type 10 in the next test
    // sets 0x40.
    EXPECT_TRUE(AL_SaveFlagTest(0x10));
}

TEST_F(PetLife, AGrownChildWrapsItselfAndComesOutAnAdult) {
    Task* task = Pet(9, PetTypeChild);
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    PetPutF(r, PetOff::AxisA, -0.2f);
    PetPutF(r, PetOff::AxisB, -0.7f);
    PetPutF(r, PetOff::AlignmentValue, -0.5f);
    AL_SetBehavior(task, AL_BehaviorEvolve, -1);
    AL_BehaviorControl(task);
    EXPECT_EQ(task->work->flags & 0x240u, 0u) << "untouchable while it evolves";
    int frames = 1;
    while (AL_CurrentBehavior(task) == AL_BehaviorEvolve && frames < 5000) {
        AL_BehaviorControl(task);
        ++frames;
        // Frame 2000 falls inside the cocoon stage, which ends at 202 + 1802 = 2004, so the type
        // must not have changed yet and the cocoon must exist.
        if (frames == 2000) {
            EXPECT_EQ(r[PetOff::Type], PetTypeChild) << "still a child in its cocoon";
            EXPECT_NE(AL_PetWorkOf(task)->cocoon, nullptr);
        }
    }
    // The stages add up to 3910 calls, well under the cap of 5000. Each term is a round number of
    // frames plus 2, for instance 200 + 2 for the wrapping.
    EXPECT_EQ(frames, 202 + 1802 + 902 + 902 + 102) << "wrap, cocoon, hold, open and finish";
    EXPECT_EQ(r[PetOff::Type], 10) << "a dark SWIM adult";
    EXPECT_TRUE(AL_SaveFlagTest(0x40));
    EXPECT_NE(task->work->flags & 0x240u, 0u) << "touchable again";
}

TEST_F(PetLife, ACourtshipLaysOneEggOfMixedGenes) {
    Task* caller = Pet(9);
    Task* task = Pet(10);
    ASSERT_NE(caller, nullptr);
    ASSERT_NE(task, nullptr);
    AL_SetBehavior(task, AL_BehaviorCourtship, -1);
    PetMindBlock& m = Mind(task);
    m.step = 4;
    // The partner is kept as a raw pointer in the behaviour's local words. The reference cast
    // writes a whole Task pointer at local[2], so the space from there on has to be wide enough
    // for one.
    reinterpret_cast<Task*&>(m.local[2]) = caller;
    // Sixty calls go well past frame 20, so a count of one also shows that no second egg follows.
    for (int i = 0; i < 60; ++i) AL_BehaviorControl(task);
    ASSERT_EQ(ALW_Counts[ALW_Egg], 1) << "one egg, laid at frame 20";
    Task* egg = ALW_GetTask(ALW_Egg, 0);
    EXPECT_EQ(AL_PetRecordOf(egg)[PetOff::Type], PetTypeEgg);
    EXPECT_NE(AL_PetRecordOf(egg)[PetOff::Genes + GeneOff::Applied], 0) << "its genes applied";
}

TEST_F(PetLife, BothSidesAskForTheAchievementFromTheSecondSidesFirstAdultOn) {
    // The order of these calls matters, because each side leaves a mark in the garden's saved
    // state. Side 1 returns 0 even when repeated; once side 2 has come too, both sides return 1,
    // and side 0 still returns 0.
    EXPECT_EQ(AL_EvolveOpenSide(0), 0) << "neutral opens nothing";
    EXPECT_EQ(AL_EvolveOpenSide(1), 0) << "the first hero adult only opens its garden";
    EXPECT_EQ(AL_EvolveOpenSide(1), 0);
    EXPECT_EQ(AL_EvolveOpenSide(2), 1) << "the first dark adult then asks";
    EXPECT_EQ(AL_EvolveOpenSide(1), 1) << "and so does every later side adult";
    EXPECT_EQ(AL_EvolveOpenSide(0), 0);
}

TEST_F(PetLife, RebirthOrDeathByLikingAndStress) {
    // Liking must be above 50 and stress below 700. 51 with 699 is the narrowest pass, and the two
    // rows after it move one value by one and fail.
    const struct {
        int liking, stress, reborn;
    } rows[] = {{51, 699, 1}, {50, 699, 0}, {51, 700, 0}, {100, 0, 1}, {-100, 0, 0}};
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    for (const auto& row : rows) {
        // A negative liking is stored as its 16-bit pattern, so -100 goes into the record as
        // 0xFF9C.
        PetPut16(r, PetOff::Liking, static_cast<std::uint16_t>(static_cast<std::int16_t>(row.liking)));
        PetPut16(r, PetOff::Emotions + 2 * EmoStress, static_cast<std::uint16_t>(row.stress));
        EXPECT_EQ(AL_CanReincarnate(task), row.reborn) << row.liking << " " << row.stress;
    }
}

TEST_F(PetLife, ADyingLikedPetIsRebornAsAnEggOnItsRecordInItsCocoon) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    // With stress at 0, 51 is the lowest liking that still leads to a rebirth; the death test
    // below uses 50.
    PetPut16(r, PetOff::Liking, 51);
    PetPut16(r, PetOff::Succeed, 1);
    PetPut16(r, PetOff::LifeMax, 0);
    AL_SetBehavior(task, AL_BehaviorDeath, -1);
    PetWork* pet = AL_PetWorkOf(task);
    for (int i = 0; i < 202; ++i) AL_BehaviorControl(task);
    ASSERT_NE(pet->cocoon, nullptr) << "wrapped after 200 frames";
    EXPECT_EQ(pet->cocoon->work->id, 1) << "a rebirth cocoon";
    // Reactions do not reach it.
    task->work->flags |= 0x8000u;
    // In the held tests one call with 0x8000 set switches the pet to a held behaviour. Here the
    // death behaviour has to stay in place.
    AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorDeath);
    task->work->flags &= 0x7FFF;
    // Together with the call made under the held flag this is 1801 wrapped frames, and the egg
    // appears on the 1802nd.
    for (int i = 0; i < 1800; ++i) AL_BehaviorControl(task);
    EXPECT_EQ(ALW_Counts[ALW_Egg], 0) << "still wrapped";
    AL_BehaviorControl(task);
    ASSERT_EQ(ALW_Counts[ALW_Egg], 1) << "reborn after more than 1800 frames wrapped";
    Task* egg = ALW_GetTask(ALW_Egg, 0);
    // The egg takes over the very same record, so what the pet leaves behind is still in it: the
    // type becomes egg and the succeed value rises from 1 to 2.
    EXPECT_EQ(AL_PetRecordOf(egg), r);
    EXPECT_EQ(AL_EggWorkOf(egg)->kind, 2);
    EXPECT_EQ(AL_EggWorkOf(egg)->collisionDelay, 1835);
    EXPECT_EQ(r[PetOff::Type], PetTypeEgg);
    EXPECT_EQ(PetGet16(r, PetOff::Succeed), 2);
    EXPECT_EQ(pet->flags & 0x200u, 0u) << "the old pet is no longer drawn";
}

TEST_F(PetLife, ADyingUnlovedPetDiesAndFreesItsSlot) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    PetPut16(r, PetOff::Liking, 50);
    AL_SetBehavior(task, AL_BehaviorDeath, -1);
    for (int i = 0; i < 202; ++i) AL_BehaviorControl(task);
    ASSERT_NE(AL_PetWorkOf(task)->cocoon, nullptr);
    EXPECT_EQ(AL_PetWorkOf(task)->cocoon->work->id, 2) << "a death cocoon";
    // The sum, 3636 calls, is only an upper bound for the remaining stages. The loop stops at the
    // mark, so a pet that is due to be freed is not run again.
    for (int i = 0; i < 1802 + 902 + 932 && task->exec != TaskMarkFree; ++i) AL_BehaviorControl(task);
    EXPECT_EQ(task->exec, TaskMarkFree);
    EXPECT_EQ(r[PetOff::Type], 0) << "the slot is free";
    EXPECT_EQ(ALW_Counts[ALW_Egg], 0);
}

TEST_F(PetLife, TheCocoonGrowsFadesInWaitsAndShrinksAway) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    AL_CocoonCreate(task, 0);
    Task* cocoon = AL_PetWorkOf(task)->cocoon;
    ASSERT_NE(cocoon, nullptr);
    // A second request, even for another kind, must leave the first cocoon in place; replacing the
    // pointer would lose a cocoon that is still running.
    AL_CocoonCreate(task, 1);
    EXPECT_EQ(AL_PetWorkOf(task)->cocoon, cocoon) << "one cocoon at a time";
    for (int i = 0; i < 40; ++i) AL_CocoonExec(cocoon);
    EXPECT_EQ(cocoon->work->mode, 2);
    EXPECT_EQ(cocoon->work->scale.x, 1.0f);
    for (int i = 0; i < 1800; ++i) AL_CocoonExec(cocoon);
    EXPECT_EQ(cocoon->work->mode, 3) << "closed after its fade-in";
    AL_CocoonOpen(task);
    // Opening takes more than 899 calls, so the cocoon is still in mode 4 here, and the loop below
    // gives it 20 more to finish.
    for (int i = 0; i < 899; ++i) AL_CocoonExec(cocoon);
    EXPECT_EQ(cocoon->work->mode, 4);
    for (int i = 0; i < 20 && cocoon->exec != TaskMarkFree; ++i) AL_CocoonExec(cocoon);
    EXPECT_EQ(cocoon->exec, TaskMarkFree);
    // Freeing the cocoon also clears the pet's pointer to it. Otherwise the pet would point at
    // freed memory and could not be given another cocoon.
    TaskFree(cocoon);
    EXPECT_EQ(AL_PetWorkOf(task)->cocoon, nullptr);
}

// ---- Being held ----------------------------------------------------------------------------------

TEST_F(PetLife, HeldMoodsByLikeOfTheHolder) {
    // A like above 50 gives mood 0, -50 to 50 gives 1 and below -50 gives 2. A sleep value above
    // 500 overrides this with 3, even at a like of 100.
    const struct {
        int like, sleep, mood;
    } rows[] = {{50, 0, 1}, {51, 0, 0}, {-50, 0, 1}, {-51, 0, 2}, {100, 501, 3}, {100, 500, 0}};
    for (const auto& r : rows) EXPECT_EQ(AL_HeldMoodOf(r.like, r.sleep), r.mood) << r.like << " " << r.sleep;
}

TEST_F(PetLife, APickedUpPetGainsLikingOnceAndLosesPatienceWhenHungry) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    // High hunger is what wears the pet's patience down in the 601-frame steps below.
    PetPut16(r, PetOff::Emotions + 2 * EmoHunger, 10000);
    const int liking = static_cast<std::int16_t>(PetGet16(r, PetOff::Liking));
    task->work->flags |= 0x8000u;
    AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorHeldCalm) << "a like of 0";
    EXPECT_EQ(static_cast<std::int16_t>(PetGet16(r, PetOff::Liking)), liking + 1);
    ASSERT_NE(AL_ParamFukidasiCurrent, nullptr) << "the balloon opened";
    EXPECT_EQ(AL_FukidasiWorkOf(AL_ParamFukidasiCurrent)->pet, task);
    for (int i = 0; i < 600; ++i) AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorHeldCalm);
    AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorHeldUnhappy) << "unhappy after 601 frames";
    for (int i = 0; i < 601; ++i) AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorHeldUnhappy);
    AL_BehaviorControl(task);
    EXPECT_NE(AL_CurrentBehavior(task), AL_BehaviorHeldUnhappy) << "dropped 601 frames later";
    // The pet clears the held flag itself when it drops out of the arms, so the flag has to be set
    // again below to pick it up once more.
    EXPECT_EQ(task->work->flags & 0x8000u, 0u);
    EXPECT_EQ(AL_ParamFukidasiCurrent, nullptr) << "the balloon closes";

    // Picked up again at once: RELAX is high, no liking this time.
    task->work->flags |= 0x8000u;
    AL_BehaviorControl(task);
    EXPECT_EQ(static_cast<std::int16_t>(PetGet16(r, PetOff::Liking)), liking + 1);
}

TEST_F(PetLife, ReleasedPetsAreSetDownThrownOrPopOutOfTheArms) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    MoveWork* move = MoveWorkOf(task);
    task->work->flags |= 0x8000u;
    AL_BehaviorControl(task);
    // Thrown: the velocity the player gave it stays.
    task->work->flags &= 0x7FFF;
    // The velocity is written after the flag is cleared and before the next call, because that
    // call is the one that sees the release and judges it.
    move->velocity = {0.5f, 0.3f, 0.0f};
    AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorThrown);
    EXPECT_NEAR(move->velocity.x, 0.5f, 1e-5f);
    // Set down (player action 20): idle and still.
    task->work->flags |= 0x8000u;
    AL_BehaviorControl(task);
    task->work->flags &= 0x7FFF;
    player_.mode = 20;
    AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorIdle);
    // Back to 0, so the next release is not taken for another set-down.
    player_.mode = 0;
    // With the pads off it pops out at 0.2 along its way and 0.87 up.
    task->work->flags |= 0x8000u;
    AL_BehaviorControl(task);
    task->work->flags &= 0x7FFF;
    GameInputActive = 0;
    const float y = task->work->position.y;
    // Only the direction of this speed counts: -3 along z is cut to 0.2 the same way, which gives
    // -0.2. The pet is also lifted by 2 in y, so its height is saved before the call.
    move->velocity = {0.0f, 0.0f, -3.0f};
    AL_BehaviorControl(task);
    EXPECT_EQ(AL_CurrentBehavior(task), AL_BehaviorStandHold);
    EXPECT_NEAR(move->velocity.z, -0.2f, 1e-5f);
    EXPECT_NEAR(move->velocity.y, 0.87f, 1e-5f);
    EXPECT_NEAR(task->work->position.y, y + 2.0f, 1e-5f);
}

TEST_F(PetLife, ASleepyPetEndsItsHeldBehaviourWhenItsSleepRunsOut) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    // 501 is the lowest value that counts as sleepy; at 500 the mood table above still goes by the
    // like.
    PetPut16(r, PetOff::SleepDepth, 501);
    task->work->flags |= 0x8000u;
    AL_BehaviorControl(task);
    ASSERT_EQ(AL_CurrentBehavior(task), AL_BehaviorHeldSleepy);
    int frames = 1;
    while (AL_CurrentBehavior(task) == AL_BehaviorHeldSleepy && frames < 400) AL_BehaviorControl(task), ++frames;
    // The pick-up frame, the sleepy behaviour's first frame and 251 frames of falling sleep.
    EXPECT_EQ(frames, 253);
    // 251 frames fit a fall of 2 a frame: 250 of them take 500 off, and the last one stops at 0
    // instead of going below it.
    EXPECT_EQ(PetGet16(r, PetOff::SleepDepth), 0);
}

// ---- The status balloon --------------------------------------------------------------------------

TEST_F(PetLife, ABalloonCountsATwoLevelGainInTwentyOneTicksWithOneJingle) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    r[PetOff::SkillProgress + 1] = 10;
    Task* balloon = AL_ParamFukidasiCreate(task);
    ASSERT_NE(balloon, nullptr);
    FukidasiWork* w = AL_FukidasiWorkOf(balloon);
    for (int i = 0; i < 20; ++i) ParamFukidasiExecutor(balloon);
    EXPECT_EQ(w->state, 4) << "open and shown";
    // The gain is written straight into the record without telling the balloon, which has to
    // notice it by itself on its next call.
    r[PetOff::SkillLevel + 1] = static_cast<std::uint8_t>(r[PetOff::SkillLevel + 1] + 2);
    r[PetOff::SkillProgress + 1] = 0;
    ASSERT_EQ(w->rows[1].tenths, 1) << "a tenth shown";
    int frames = 0;
    while (w->ticks < 21 && frames < 1000) ParamFukidasiExecutor(balloon), ++frames;
    EXPECT_EQ(w->ticks, 21);
    EXPECT_EQ(frames, 1 + 60 + 20 * 20) << "the change seen, the first tick 60 frames later, then every 20";
    EXPECT_EQ(w->jingles, 1) << "the second level-up falls inside the cooldown";
    EXPECT_EQ(w->rows[1].level, r[PetOff::SkillLevel + 1]);
    // Forty more calls would be enough for two ticks at one every 20, so an unchanged count shows
    // that the counting is over.
    for (int i = 0; i < 40; ++i) ParamFukidasiExecutor(balloon);
    EXPECT_EQ(w->ticks, 21);
    EXPECT_EQ(w->updatePending, 0);

    // A second balloon fades the first; holding another pet's balloon does nothing.
    Task* other = Pet(8);
    Task* second = AL_ParamFukidasiCreate(other);
    EXPECT_EQ(w->state, 7);
    EXPECT_EQ(AL_ParamFukidasiCurrent, second);
    // The current balloon belongs to the other pet, so holding this one must leave its state at 0.
    // The same call with its own pet moves it to 6.
    AL_ParamFukidasiHold(task);
    EXPECT_EQ(AL_FukidasiWorkOf(second)->state, 0);
    AL_ParamFukidasiHold(other);
    EXPECT_EQ(AL_FukidasiWorkOf(second)->state, 6);
    for (int i = 0; i < 181; ++i) ParamFukidasiExecutor(second);
    EXPECT_EQ(AL_FukidasiWorkOf(second)->state, 6);
    ParamFukidasiExecutor(second);
    EXPECT_EQ(AL_FukidasiWorkOf(second)->state, 7) << "it closes itself after 181 frames";
    // A pet that goes leaves no balloon pointing at it.
    TaskFree(other);
    EXPECT_EQ(AL_FukidasiWorkOf(second)->pet, nullptr);
}

// ---- Shows, plays, songs and mating ----------------------------------------------------------------

TEST_F(PetLife, SongLevelsFromTheKnowledgeBits) {
    // The level is the number of set bits among the lowest five, minus one, and not the position
    // of the highest. 0x1E has four bits and gives 3, 0x02 has one and gives 0, 0x20 has none of
    // the five and gives -1, and 0xFF still counts only five and gives 4.
    const struct {
        std::uint8_t bits;
        int level;
    } rows[] = {{0x00, -1}, {0x01, 0}, {0x1F, 4}, {0x1E, 3}, {0x03, 1}, {0x02, 0}, {0x20, -1}, {0xFF, 4}};
    for (const auto& r : rows) EXPECT_EQ(AL_SongLevel(r.bits), r.level) << int(r.bits);
}

TEST_F(PetLife, PetsWithoutKnowledgeStartNoPlay) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    std::uint8_t* r = AL_PetRecordOf(task);
    // With these four bytes and the experience flags at zero, all three starters have to refuse.
    // Below, 0x10 in the last byte is enough for a play and 0x01 in the byte before it for a song.
    std::memset(r + 0x160, 0, 4);
    GardenPut32(r + PetOff::Experience, 0);
    EXPECT_EQ(AL_StartSkillPlay(task), 0);
    EXPECT_EQ(AL_StartPerformance(task), 0);
    EXPECT_EQ(AL_StartSong(task), 0);
    r[0x160 + 3] = 0x10;
    EXPECT_EQ(AL_StartSkillPlay(task), 1);
    EXPECT_NE(AL_PetWorkOf(task)->scratch[3], 0) << "a field of the play in front of it";
    r[0x160 + 2] = 0x01;
    EXPECT_EQ(AL_StartSong(task), 1);
}

TEST_F(PetLife, ConditionShowsEndWithinTheirCycleLimits) {
    Task* task = Pet();
    ASSERT_NE(task, nullptr);
    // The shows whose cycles end by the clock or a countdown, run by the pet's task.
    const struct {
        int show, most;
    } rows[] = {{2, 15}, {3, 4}, {5, 12}};
    for (const auto& row : rows) {
        // Eight runs for each show, because only an upper limit on the cycles is checked and a
        // single run could stay under it by luck.
        for (int run = 0; run < 8; ++run) {
            AL_SetBehavior(task, AL_ConditionTable[row.show], -1);
            int frames = 0, cycles = 1, step = 0, counted = 0;
            while (AL_CurrentBehavior(task) == AL_ConditionTable[row.show] && frames < 20000) {
                LUMO(task);
                ++frames;
                // When a show ends the pet may choose the same show again at
                // once: a cycle that goes on adds one to the show's own count,
                // a new show starts it afresh, and that ends this one.
                const int now = Mind(task).step, count = Mind(task).local[0];
                // Going back from step 1 to step 0 marks a new cycle. The show's own count tells
                // whether it belongs to the same show: one more than before means yes, anything
                // else means the pet has started a new show.
                if (step == 1 && now == 0) {
                    if (count != counted + 1) break;
                    ++cycles;
                }
                // Kept on every frame, so the comparison above uses the count from just before the
                // step went back.
                counted = count;
                step = now;
            }
            EXPECT_LT(frames, 20000) << "show " << row.show << " ends";
            EXPECT_LE(cycles, row.most) << "show " << row.show;
        }
    }
}

TEST_F(PetLife, NoMatingCallWithEightPetsInTheGarden) {
    Task* caller = nullptr;
    for (int n = 10; n < 18; ++n) {
        Task* t = Pet(n);
        ASSERT_NE(t, nullptr);
        // Each pet is assigned to the neutral garden in its record, so all eight, in slots 10 to
        // 17, belong to the garden being played.
        AL_PetRecordOf(t)[PetOff::Garden] = AreaNeut;
        if (!caller) caller = t;
    }
    std::uint8_t* r = AL_PetRecordOf(caller);
    // This wish is the one need raised after Pet cleared them, so it is what should drive the
    // decision. In a full garden the pet does not call, and the wish drops to 0 instead of staying
    // at 10000.
    PetPut16(r, PetOff::Emotions + 2 * EmoBreed, 10000);
    AL_DecideBehavior(caller);
    EXPECT_NE(AL_CurrentBehavior(caller), AL_BehaviorMateCall);
    EXPECT_EQ(PetEmotion(r, EmoBreed), 0) << "eight pets: the wish is given up";
}

} // namespace
} // namespace lumotest
