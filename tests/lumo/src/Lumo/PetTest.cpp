// The pet task made from its record, the look of a pet, and the genes.
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cmath>
#include <cstring>

namespace lumotest {
namespace {

// Walks one level's list from its head and tells whether the task is linked there. The loop ends
// on a null next or on coming back to the head, so an open list and a ring both work, and an empty
// level answers false before anything is dereferenced.
bool OnLevel(const Task* task, int level) {
    const Task* head = TaskLevelHeads[level];
    if (!head) return false;
    const Task* t = head;
    do {
        if (t == task) return true;
        t = t->next;
    } while (t && t != head);
    return false;
}

// Three different values, so that a mixed-up coordinate would show: z is read back as 3 below.
constexpr float At[3] = {1.0f, 2.0f, 3.0f};

// The five ways a record becomes a task, and what the garden's records keep.
TEST_F(Garden, CreateLumoByRecord) {
    AL_SaveNewGarden();
    GardenCurrentArea = AreaNeut;

    std::uint8_t* egg = AL_PetRecord(0, 10);
    // The type byte is written before the task is made, because the record's content decides
    // whether an egg or a pet comes out of the same call.
    egg[PetOff::Type] = PetTypeEgg;
    Task* eggTask = CreateLumo(egg, 0, nullptr, At, 0);
    ASSERT_NE(eggTask, nullptr);
    EXPECT_EQ(AL_PetWorkOf(eggTask), nullptr) << "an egg is no pet";
    ASSERT_NE(AL_EggWorkOf(eggTask), nullptr);
    EXPECT_EQ(AL_PetRecordOf(eggTask), egg);
    EXPECT_EQ(ALW_Counts[ALW_Egg], 1);
    EXPECT_EQ(ALW_Counts[ALW_Pet], 0);

    std::uint8_t* refused = AL_PetRecord(0, 11);
    // The mark alone makes the creation fail. The type has to stay none as well, which shows that
    // no birth was begun on the refused record.
    refused[PetOff::InvalidMark] = 0xFF;
    EXPECT_EQ(CreateLumo(refused, 0, nullptr, At, 0), nullptr);
    EXPECT_EQ(ALW_Counts[ALW_Pet], 0);
    EXPECT_EQ(refused[PetOff::Type], PetTypeNone);

    // Read before the birth: the pet takes the counter's old value and the counter moves on by
    // one. Read afterwards, both comparisons below would be off by one.
    const std::uint32_t serial = GardenGet32(AL_SaveGetActive() + GardenOff::PetSerial);
    std::uint8_t* unborn = AL_PetRecord(0, 12);
    // This record was given no type, so making the task also gives birth. The type turns to child,
    // the genes are applied, and garden, presence and serial are written into the garden's own
    // record.
    Task* born = CreateLumo(unborn, 0, nullptr, At, 0x1234);
    ASSERT_NE(born, nullptr);
    PetWork* pet = AL_PetWorkOf(born);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->record, unborn) << "worked on in place";
    EXPECT_EQ(pet->ownsRecord, 0u);
    EXPECT_EQ(unborn[PetOff::Type], PetTypeChild);
    EXPECT_EQ(unborn[PetOff::Genes + GeneOff::Applied], 1);
    EXPECT_EQ(unborn[PetOff::Garden], AreaNeut);
    EXPECT_EQ(unborn[PetOff::Presence], 0xFF);
    EXPECT_EQ(GardenGet32(unborn + PetOff::Serial), serial);
    EXPECT_EQ(GardenGet32(AL_SaveGetActive() + GardenOff::PetSerial), serial + 1);
    // A pet that works in place has its record's address in the entry, stored as an integer. The
    // copied pet further down has 0 there.
    EXPECT_EQ(ALW_EntryOf(born)->value, reinterpret_cast<std::intptr_t>(unborn));
    EXPECT_EQ(pet->head.position.z, 3.0f);
    EXPECT_EQ(pet->head.rotation[1], 0x1234);
    EXPECT_EQ(born->work, &pet->head);

    // A private copy: the garden's record never sees what the pet does.
    std::uint8_t* kept = AL_PetRecord(0, 13);
    kept[PetOff::Type] = PetTypeChild;
    kept[PetOff::Genes] = 1;
    // Garden 2 differs from the current area's value of 1, so the new garden byte in the copy and
    // the untouched one in the original can be told apart.
    kept[PetOff::Garden] = 2;
    Task* copied = CreateLumo(kept, 1, nullptr, At, 0);
    ASSERT_NE(copied, nullptr);
    PetWork* copyWork = AL_PetWorkOf(copied);
    EXPECT_NE(copyWork->record, kept);
    EXPECT_EQ(copyWork->ownsRecord, 1u);
    EXPECT_EQ(ALW_EntryOf(copied)->value, 0) << "the entry carries no record";
    EXPECT_EQ(copyWork->record[PetOff::Garden], AreaNeut) << "the copy carries the current garden";
    EXPECT_EQ(kept[PetOff::Garden], 2);
    // A write through the pet's work that leaves the original at 0 proves the storage separate,
    // which comparing the two pointers alone would not.
    copyWork->record[PetOff::Liking] = 50;
    EXPECT_EQ(kept[PetOff::Liking], 0);

    // From nothing: fresh genes in a record of its own, born at once.
    Task* fresh = CreateLumo(nullptr, 0, nullptr, nullptr, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(AL_PetWorkOf(fresh)->ownsRecord, 1u);
    EXPECT_EQ(AL_PetWorkOf(fresh)->record[PetOff::Type], PetTypeChild);
    // No position was passed either, and the pet then stands at the origin.
    EXPECT_EQ(AL_PetWorkOf(fresh)->head.position.x, 0.0f);
    // The three are the pets born in place, copied and made from nothing. The egg went to its own
    // count and the refused record to neither.
    EXPECT_EQ(ALW_Counts[ALW_Pet], 3);

    // The pet's set-up: flags, collision and movement.
    EXPECT_EQ(pet->flags, 0x200u | 0x8u | 0x2u | 0x4u | 0x10u | 0x20000u | 0x20u | 0x40u | 0x40000u | 0x80000u | 0x100000u);
    ASSERT_NE(pet->head.collision, nullptr);
    EXPECT_EQ(pet->head.collision->shapeCount, 5);
    EXPECT_EQ(pet->head.collision->kind, PetCollisionKind);
    const MoveWork* move = MoveWorkOf(born);
    ASSERT_NE(move, nullptr);
    EXPECT_FLOAT_EQ(move->gravity, -0.055f);
    EXPECT_FLOAT_EQ(move->groundBounce, 0.7f);
    EXPECT_FLOAT_EQ(move->groundFriction, 0.6f);

    // Erased: the record zeroed, the task gone at its next turn.
    AL_LumoErase(born);
    EXPECT_EQ(unborn[PetOff::Type], 0);
    EXPECT_EQ(born->exec, TaskMarkFree);
}

// The task level and the head mark's pass by area; the garden byte outside the gardens.
TEST_F(Garden, PetTaskLevelAndGardenByteByArea) {
    AL_SaveNewGarden();
    struct Case {
        std::int32_t area;
        int level;
        // Picks which of the two display callbacks is set. A late area has displayLate and no
        // displaySorted, the others the reverse, so exactly one of them is expected in every case.
        bool late;
        std::uint8_t garden;
    };
    const Case cases[] = {{AreaNeut, 2, false, 1}, {AreaDark, 2, false, 3}, {AreaLobby, 2, false, 7},
                          {AreaEntrance, 4, true, 8}, {AreaEntranceInside, 4, true, 5}, {AreaKarate, 4, true, 11},
                          {AreaKarateInside, 4, true, 10}, {AreaOdekake, 4, true, 12}, {AreaNone, 2, false, 0xFF}};
    // Nine cases take records 8 to 16, one apiece. Each pet is thus born from an untouched record,
    // and no garden byte can be left over from the case before.
    int slot = 8;
    for (const Case& c : cases) {
        GardenCurrentArea = c.area;
        std::uint8_t* record = AL_PetRecord(0, slot++);
        Task* task = CreateLumo(record, 0, nullptr, At, 0);
        ASSERT_NE(task, nullptr) << c.area;
        EXPECT_TRUE(OnLevel(task, c.level)) << c.area;
        EXPECT_EQ(task->displayLate != nullptr, c.late) << c.area;
        EXPECT_EQ(task->displaySorted != nullptr, !c.late) << c.area;
        EXPECT_EQ(record[PetOff::Garden], c.garden) << c.area;
    }
}

// With the pet-update switch off a pet keeps its pose; on, it counts its frames.
TEST_F(Garden, ThePetUpdateSwitchHoldsAPet) {
    AL_SaveNewGarden();
    GardenCurrentArea = AreaNeut;
    Task* task = CreateLumo(AL_PetRecord(0, 9), 0, nullptr, At, 0);
    ASSERT_NE(task, nullptr);
    // LUMO is called by hand, so one call is one update. The frame count stays 0 with the switch
    // at 0, then reaches 2 after two calls with it at 1.
    PetRunSwitch = 0;
    LUMO(task);
    EXPECT_EQ(AL_PetWorkOf(task)->frame, 0u);
    PetRunSwitch = 1;
    LUMO(task);
    LUMO(task);
    EXPECT_EQ(AL_PetWorkOf(task)->frame, 2u);
    // The switch is a global that outlasts the test, so it is not left on for the next one.
    PetRunSwitch = 0;
}

// The look is taken from one record and applied to two: back onto its source, which must come out
// unchanged, and onto a blank one, which shows what the look really carries.
TEST_F(Garden, APetLookRoundTrip) {
    std::uint8_t record[PetRecordSize] = {};
    // Stepping by 7 gives no repeats within 256 bytes, so a field copied to the wrong place shows.
    // Byte 0 is 3, byte 36 is 255, and byte 37 wraps round to 6.
    for (int i = 0; i < PetRecordUsed; ++i) record[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // The four floats overwrite the pattern, whose bytes would make arbitrary floats. They are
    // compared within 0.0001 and not bit for bit.
    PetPutF(record, PetOff::AxisA, 0.12345f);
    PetPutF(record, PetOff::AxisB, -0.98765f);
    PetPutF(record, PetOff::AlignmentValue, 1.0f);
    PetPutF(record, PetOff::Growth, 0.5f);
    std::uint8_t before[PetRecordSize];
    // The snapshot is taken once the record is complete and before the look is applied to it, as
    // that call writes into the same record.
    std::memcpy(before, record, sizeof before);
    PetLook look;
    AL_LookMake(record, &look);
    std::uint8_t other[PetRecordSize] = {};
    AL_LookApply(&look, other);
    AL_LookApply(&look, record);
    for (std::size_t f : {PetOff::AxisA, PetOff::AxisB, PetOff::AlignmentValue, PetOff::Growth}) {
        EXPECT_NEAR(PetGetF(record, f), PetGetF(before, f), 0.0001f) << f;
        EXPECT_NEAR(PetGetF(other, f), PetGetF(before, f), 0.0001f) << f;
    }
    for (int i = 0; i < PetRecordSize; ++i) {
        // These ranges hold 12 and 4 bytes, the room of the four floats checked above. All other
        // bytes must match exactly, including those that applying a look leaves alone.
        const bool isFloat = (i >= 0xA8 && i < 0xB4) || (i >= 0xC0 && i < 0xC4);
        if (!isFloat) {
            EXPECT_EQ(record[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(0, std::memcmp(other + PetOff::Name, before + PetOff::Name, 8));
    // The points are 16 bits wide, so offset 14 is the eighth skill and 12 the seventh. This can
    // be seen only in the blank record: in the source the old points would still stand.
    EXPECT_EQ(PetGet16(other, PetOff::SkillPoints + 14), 0) << "the eighth skill's points are not carried";
    EXPECT_EQ(PetGet16(other, PetOff::SkillPoints + 12), PetGet16(before, PetOff::SkillPoints + 12));
}

TEST_F(Garden, GenesOfParentsAtFiveGiveGradeFive) {
    AL_SaveNewGarden();
    std::uint8_t a[PetGenesSize] = {}, b[PetGenesSize] = {}, child[PetGenesSize];
    std::memset(a + GeneOff::Grades, 5, 16);
    std::memset(b + GeneOff::Grades, 5, 16);
    // Both parents have 5 in every grade allele, so whichever alleles are passed on, each round
    // must end in 5.
    for (int round = 0; round < 20; ++round) {
        AL_GeneMix(a, b, child);
        std::uint8_t record[PetRecordSize] = {};
        AL_GeneApply(record, child);
        for (int s = 0; s < PetSkills; ++s) {
            // A skill's two alleles lie side by side, at 2 * s and 2 * s + 1, while the record
            // holds a single grade for each skill.
            EXPECT_EQ(child[GeneOff::Grades + 2 * s], 5);
            EXPECT_EQ(child[GeneOff::Grades + 2 * s + 1], 5);
            EXPECT_EQ(record[PetOff::SkillGrade + s], 5);
        }
        EXPECT_EQ(PetGetF(record, PetOff::AlignmentValue), 0.0f);
    }
    // Fresh genes: grades 0..5, life 0..9, personality 0..4, tastes 0..5; colours none.
    for (int round = 0; round < 50; ++round) {
        // The array starts uninitialised, so the limits hold reliably only if AL_ParamInitNew
        // writes every byte read below. The bytes are unsigned, so an upper bound is enough.
        std::uint8_t genes[PetGenesSize];
        AL_ParamInitNew(genes);
        for (int i = 0; i < 16; ++i) EXPECT_LE(genes[GeneOff::Grades + i], 5);
        for (int i = 0; i < 2; ++i) EXPECT_LE(genes[GeneOff::Life + i], 9);
        for (int i = 0; i < 26; ++i) EXPECT_LE(genes[GeneOff::Personality + i], 4);
        for (int i = 0; i < 6; ++i) EXPECT_LE(genes[GeneOff::Tastes + i], 5);
        EXPECT_EQ(genes[GeneOff::Applied], 0);
        EXPECT_EQ(genes[GeneOff::Colour] | genes[GeneOff::Shiny], 0);
    }
}

TEST_F(Garden, EggCodesGiveColoursAtBirth) {
    AL_SaveNewGarden();
    struct Case {
        int code;
        int colour, monotone, jewel, shiny;
    };
    // The codes cover different mixtures: a monotone colour (5), a colour that is not monotone
    // (20), shiny alone (27), monotone and shiny together (30), shiny with a colour that is not
    // monotone (45), and a jewel texture alone (60).
    const Case cases[] = {{5, 5, 1, 0, 0}, {20, 7, 0, 0, 0}, {27, 0, 0, 0, 1}, {30, 3, 1, 0, 1},
                          {45, 5, 0, 0, 1}, {60, 0, 0, 7, 0}};
    for (const Case& c : cases) {
        std::uint8_t record[PetRecordSize] = {};
        // The genes lie inside the record, so AL_GeneApply gets two pointers into the same memory.
        // The code ends up in the record's own field and is cleared from the genes.
        std::uint8_t* genes = record + PetOff::Genes;
        AL_ParamInitNew(genes);
        genes[GeneOff::EggCode] = static_cast<std::uint8_t>(c.code);
        AL_GeneApply(record, genes);
        EXPECT_EQ(record[PetOff::Colour], c.colour) << c.code;
        EXPECT_EQ(record[PetOff::Monotone], c.monotone) << c.code;
        EXPECT_EQ(record[PetOff::JewelTexture], c.jewel) << c.code;
        EXPECT_EQ(record[PetOff::Shiny], c.shiny) << c.code;
        EXPECT_EQ(record[PetOff::EggCode], c.code);
        EXPECT_EQ(genes[GeneOff::EggCode], 0);
    }
}

TEST_F(Garden, RebirthWritesThePersonalityBackAndKeepsATenthOfThePoints) {
    struct Case {
        std::int8_t trait;
        std::uint8_t allele;
    };
    // The traits reach all five allele values, and 39 and 40 stand on either side of the step from
    // 2 to 3.
    const Case cases[] = {{100, 4}, {-41, 1}, {-100, 0}, {39, 2}, {40, 3}};
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            std::uint8_t record[PetRecordSize] = {};
            std::uint8_t* genes = record + PetOff::Genes;
            // The value 9 lies outside the personality range of 0 to 4, so the allele that was not
            // rewritten can be recognised. Either one of the pair may be the one that changes, but
            // not both.
            std::memset(genes + GeneOff::Personality, 9, 26);
            record[PetOff::Personality] = static_cast<std::uint8_t>(c.trait);
            PetPut16(record, PetOff::SkillPoints, 4000);
            // This is above the cap. A tenth of 9,000 would be 900, so the expected 500 shows that
            // the cap comes before the division.
            PetPut16(record, PetOff::SkillPoints + 2, 9000);
            record[PetOff::Type] = 9;
            AL_RecordRebirth(record, genes);
            const std::uint8_t* pair = genes + GeneOff::Personality;
            EXPECT_TRUE((pair[0] == c.allele && pair[1] == 9) || (pair[1] == c.allele && pair[0] == 9))
                << int(c.trait) << ": " << int(pair[0]) << ", " << int(pair[1]);
            EXPECT_EQ(PetGet16(record, PetOff::SkillPoints), 400);
            EXPECT_EQ(PetGet16(record, PetOff::SkillPoints + 2), 500) << "capped at 5,000 first";
            EXPECT_EQ(record[PetOff::SkillLevel], 1);
            EXPECT_EQ(PetGetF(record, PetOff::AlignmentValue), 1.0f) << "a hero type";
        }
    }
}

TEST_F(Garden, GradeRaisesStopAtFive) {
    std::uint8_t record[PetRecordSize] = {};
    std::uint8_t* genes = record + PetOff::Genes;
    // Skill 1 has the alleles 3 and 4 and a grade of 4. The first raise takes the grade and the
    // matching allele to 5, and the second finds the grade at its limit and leaves it there.
    genes[GeneOff::Grades + 2 * 1] = 3;
    genes[GeneOff::Grades + 2 * 1 + 1] = 4;
    record[PetOff::SkillGrade + 1] = 4;
    record[PetOff::Type] = 12;
    AL_GradeRaiseByType(record, genes);
    EXPECT_EQ(record[PetOff::SkillGrade + 1], 5);
    EXPECT_EQ(genes[GeneOff::Grades + 2 * 1 + 1], 5) << "the allele that matched the grade";
    AL_GradeRaiseByType(record, genes);
    EXPECT_EQ(record[PetOff::SkillGrade + 1], 5);
}

} // namespace
} // namespace lumotest
