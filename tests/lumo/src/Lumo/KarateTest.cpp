// The karate hall's rules: the opponent of a bout, the opponents' name file,
// the pets' karate records, the leading fighter, hits, damage, stamina,
// cheers, ring-outs, the follow view and the other garden's copy.
#include "src/Lumo/Karate.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using lumotest::Garden;

// The draw chooses between a regular row and a second one. In course 0 the regular row is round +
// 2, so round 3 gives row 5; a draw of exactly 0.5 still takes it, and 0.51 goes to row 22. Round
// 0 stays at row 2 even with a draw of 0.9.
TEST(KarateOpponents, ChoiceByCourseRoundAndDraw) {
    struct Case {
        int course, round;
        float r;
        int row;
    } cases[] = {
        {0, 0, 0.9f, 2},  {0, 3, 0.5f, 5},  {0, 3, 0.51f, 22}, {3, 4, 0.9f, 21},
        {1, 1, 0.9f, 23}, {1, 1, 0.2f, 8},  {2, 0, 0.9f, 24},  {2, 2, 0.7f, 26},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KarateOpponentChoice(c.course, c.round, c.r), c.row) << c.course << " " << c.round << " " << c.r;
}

TEST(KarateOpponents, TemplateIsACopyWithTheAbilityRow) {
    // The table entry is copied first, so that the test can tell a template filled in on a copy
    // from one changed in place.
    std::uint8_t before[KarateTemplateSize];
    std::memcpy(before, KarateBodyTemplates[6], sizeof before);
    std::uint8_t out[KarateTemplateSize];
    KarateOpponentTemplate(KarateOpponentTable[5], out); // ability row 6, template 6
    EXPECT_EQ(std::memcmp(before, KarateBodyTemplates[6], sizeof before), 0) << "the table stays as it is";
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[4], 0x10);
    EXPECT_EQ(out[22], 1);
    // The seven abilities are 16-bit values, low byte first, in bytes 36 to 49. The pair right
    // after them, bytes 50 and 51, must be 0.
    const std::uint16_t want[7] = {75, 150, 75, 75, 75, 140, 75};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[36 + 2 * i] | out[37 + 2 * i] << 8, want[i]) << i;
    EXPECT_EQ(out[50] | out[51] << 8, 0);
}

// Builds a name file in memory: 32-bit offsets with the high byte first, then the names. Offsets
// count from the start of the file and there is no field for their number, so with three of them
// the first name lies at byte 12. The offset 400 is written as 0, 0, 1, 144.
std::vector<std::uint8_t> NameFile(const std::vector<std::uint32_t>& offsets, const std::string& tail) {
    std::vector<std::uint8_t> b;
    for (std::uint32_t o : offsets)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(o >> (24 - 8 * k)));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST(KarateNames, DecodeRefusesWhatLiesOutsideTheFile) {
    // Three offsets: a good name, one past the end, one without its terminator.
    const std::vector<std::uint8_t> file = NameFile({12, 400, 17}, std::string("RIKI\0", 5) + "LONGNAME");
    KarateNameTable* t = KarateNameDecode(file.data(), file.size());
    ASSERT_NE(t, nullptr);
    // The file is 12 + 5 + 8 = 25 bytes long, so offset 400 lies outside, and the name at 17 runs
    // to the end without a zero. Both still count as entries, and only asking for them gives null.
    EXPECT_EQ(t->count, 3);
    struct Case {
        std::int8_t index;
        const char* name;
        std::int32_t length;
    } cases[] = {{0, "RIKI", 5}, {1, nullptr, -7}, {2, nullptr, -7}, {3, nullptr, -7}, {-1, nullptr, -7}, {127, nullptr, -7}};
    for (const Case& c : cases) {
        // The -7 is a marker: a refused index must leave the caller's length untouched. For a good
        // name the length includes the terminator, 5 for RIKI.
        std::int32_t length = -7;
        const char* name = KarateNameOf(t, c.index, &length);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr) << int(c.index);
        EXPECT_EQ(length, c.length) << int(c.index);
    }
    KarateNameTableFree(t);
    // Three bytes cannot hold even one offset, so no table is made.
    EXPECT_EQ(KarateNameDecode(file.data(), 3), nullptr);
    EXPECT_EQ(KarateGetName(0, nullptr), nullptr) << "no table loaded";
}

// A record of zeros apart from the three values given, so all four bout counters start at 0 and
// one result shows up as 1.
std::vector<std::uint8_t> PetRecord(int rank, int wins, int best) {
    std::vector<std::uint8_t> r(PetRecordSize, 0);
    r[KarateRecordOff::Rank] = static_cast<std::uint8_t>(rank);
    r[KarateRecordOff::WinsAtRank] = static_cast<std::uint8_t>(wins);
    r[KarateRecordOff::BestProgress] = static_cast<std::uint8_t>(best);
    return r;
}

TEST(KarateRecords, TournamentResults) {
    // Winner 0 is a win, 1 a loss and 2 a draw. The best progress expected after a win is course x
    // 5 + round, kept only if higher: course 3 round 1 gives 16, while course 3 round 2 gives 17
    // and leaves the stored 20. Wins at the rank count only on the course of the same number, and
    // the fifth one promotes.
    struct Case {
        int rank, wins, best, course, round, winner;
        int wantRank, wantWins, wantBest, won, lost, drawn;
    } cases[] = {
        {0, 4, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0},   // fifth win at the rank's course: promoted, count reset
        {3, 4, 0, 3, 1, 0, 4, 5, 16, 1, 0, 0},  // rank 3 becomes 4 and keeps its 5
        {4, 5, 20, 4 - 1, 2, 0, 4, 5, 20, 1, 0, 0}, // rank 4 at course 3: no count; best stays higher
        {1, 2, 3, 0, 1, 0, 1, 2, 3, 1, 0, 0},   // a win at another course counts nothing at the rank
        {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1},   // draw
        {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},   // loss
        {2, 0, 14, 2, 5, 0, 2, 1, 15, 1, 0, 0}, // best progress 15 opens course 3
    };
    for (const Case& c : cases) {
        auto r = PetRecord(c.rank, c.wins, c.best);
        // In a tournament there is no second pet, so its record is null.
        KarateRecordResult(r.data(), nullptr, false, c.course, c.round, c.winner, c.rank);
        EXPECT_EQ(r[KarateRecordOff::Rank], c.wantRank) << c.rank << "/" << c.wins;
        EXPECT_EQ(r[KarateRecordOff::WinsAtRank], c.wantWins) << c.rank << "/" << c.wins;
        EXPECT_EQ(r[KarateRecordOff::BestProgress], c.wantBest);
        EXPECT_EQ(PetGet16(r.data(), KarateRecordOff::Fought), 1);
        EXPECT_EQ(PetGet16(r.data(), KarateRecordOff::Won), c.won);
        EXPECT_EQ(PetGet16(r.data(), KarateRecordOff::Lost), c.lost);
        EXPECT_EQ(PetGet16(r.data(), KarateRecordOff::Drawn), c.drawn);
    }
}

TEST(KarateRecords, VersusCountsBothSidesAndCountersStopAt9999) {
    auto l = PetRecord(0, 0, 0), r = PetRecord(0, 0, 0);
    // One counter starts at the limit and one just below it: after two wins the first has not
    // moved and the second has gone up once and stayed.
    PetPut16(l.data(), KarateRecordOff::Fought, 9999);
    PetPut16(l.data(), KarateRecordOff::Won, 9998);
    KarateRecordResult(l.data(), r.data(), true, 0, 0, 0, 0);
    KarateRecordResult(l.data(), r.data(), true, 0, 0, 0, 0);
    EXPECT_EQ(PetGet16(l.data(), KarateRecordOff::Fought), 9999);
    EXPECT_EQ(PetGet16(l.data(), KarateRecordOff::Won), 9999);
    EXPECT_EQ(PetGet16(r.data(), KarateRecordOff::Fought), 2);
    EXPECT_EQ(PetGet16(r.data(), KarateRecordOff::Lost), 2);
    // A draw is entered in both records, whereas the two wins above went to the right pet as
    // losses.
    KarateRecordResult(l.data(), r.data(), true, 0, 0, 2, 0);
    EXPECT_EQ(PetGet16(r.data(), KarateRecordOff::Drawn), 1);
    EXPECT_EQ(r[KarateRecordOff::Rank], 0) << "versus never promotes";
}

// The result is 0 when the left fighter leads, 1 for the right one, 2 for a tie and -1 when either
// is absent. Hit points become whole percents before they are compared, so 50.5 against 50.0 is a
// tie while 50 against 40 is not.
TEST(KarateFlowRules, LeadingFighterByTruncatedPercent) {
    const float a = 500.0f, b = 505.0f, c = 400.0f;
    EXPECT_EQ(KarateLeadingOf(&a, 1000.0f, &b, 1000.0f), 2) << "50.0 and 50.5 truncate alike";
    EXPECT_EQ(KarateLeadingOf(&a, 1000.0f, &c, 1000.0f), 0);
    EXPECT_EQ(KarateLeadingOf(&c, 1000.0f, &a, 1000.0f), 1);
    EXPECT_EQ(KarateLeadingOf(nullptr, 1000.0f, &a, 1000.0f), -1);
    EXPECT_EQ(KarateLeadingOf(&a, 1000.0f, nullptr, 1000.0f), -1);
}

// Outside the guard a blow lands for certain, even against an evasion of a million, and its kind
// makes no difference. On guard the base is 0.85 for kind 0 and 0.35 for kind 5 when accuracy
// equals evasion; three times the accuracy brings the chance to its upper limit of 1.
TEST(KarateFighterRules, HitChance) {
    struct Case {
        int state, kind;
        float accuracy, evasion, p;
    } cases[] = {
        {FsRest, 0, 1.0f, 1e6f, 1.0f},     {FsAttack, 5, 1.0f, 1e6f, 1.0f},
        {FsGuard, 0, 1000.0f, 1000.0f, 0.85f}, {FsGuard, 5, 1000.0f, 1000.0f, 0.35f},
        {FsGuard, 0, 3000.0f, 1000.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(KarateHitChance(c.state, c.kind, c.accuracy, c.evasion), c.p, 1e-5f) << c.state << " " << c.kind;
}

TEST(KarateFighterRules, DamageFloorAndKnockOut) {
    // The defence here is far greater than the attack, so only the floor is left: 5 % of the 2,000
    // maximum hit points is 100.
    EXPECT_FLOAT_EQ(KarateDamage(1200.0f, 5000.0f, 2000.0f, 0, 0.5f, 0.5f, 0.5f), 100.0f) << "5 % floor";
    EXPECT_FLOAT_EQ(KarateDamage(1200.0f, 5000.0f, 2000.0f, 6, 0.5f, 0.5f, 0.5f), 0.0f) << "kind 6: no floor";
    EXPECT_FLOAT_EQ(KarateDamage(1000.0f, 0.0f, 2000.0f, 0, 0.05f, 0.95f, 0.0f), 1300.0f) << "the rare heavy blow";
    KarateLumoWork w{};
    w.hitPoints = 300.0f;
    w.stamina = 900.0f;
    // A knock-out needs hit points below 0, not at 0: 300 - 300 leaves the fighter standing, and
    // the next single point ends it. The stored value is held at 0 either way.
    EXPECT_FALSE(KarateTakeDamage(&w, 300.0f, true)) << "exactly 0 ends nothing";
    EXPECT_FLOAT_EQ(w.hitPoints, 0.0f);
    EXPECT_FLOAT_EQ(w.stamina, 800.0f);
    EXPECT_TRUE(KarateTakeDamage(&w, 1.0f, true));
    EXPECT_FLOAT_EQ(w.hitPoints, 0.0f);
    w.hitPoints = 1.0f;
    // The last argument says whether the bout is running; without it even a blow of 5 against 1
    // hit point reports no knock-out.
    EXPECT_FALSE(KarateTakeDamage(&w, 5.0f, false)) << "after the bout nothing is knocked out";
}

TEST(KarateFighterRules, StaminaDrainMissCostAndCheers) {
    // The ability halves the drain at 1,000, and the cost of a miss likewise. Carried on in a
    // straight line, the miss cost at 3,000 would be -50, which is why it is held at 0.
    EXPECT_NEAR(KarateStaminaDrain(0.0f), 0.5556f, 1e-3f);
    EXPECT_NEAR(KarateStaminaDrain(1000.0f), 0.2778f, 1e-3f);
    EXPECT_FLOAT_EQ(KarateMissCost(0.0f), 100.0f);
    EXPECT_FLOAT_EQ(KarateMissCost(1000.0f), 50.0f);
    EXPECT_FLOAT_EQ(KarateMissCost(3000.0f), 0.0f) << "never below 0";
    // Presses through one second count once, at the counter's value 5.
    std::uint16_t flags = 0;
    float gained = 0.0f;
    // The counter starts at 50 and reaches 5 in frame 15, after the presses in frames 0, 7 and 14,
    // which together give one gain. The formula yields 250 and is cut to 200. Presses from frame
    // 21 on set the flag again, but the loop ends before the counter comes back to 5.
    for (int frame = 0; frame < 60; ++frame) gained += KarateCheerStep(&flags, frame % 7 == 0, (frame + 50) % 60, 500.0f);
    EXPECT_FLOAT_EQ(gained, 200.0f) << "min(500/1000 x 300 + 100, 200)";
    EXPECT_EQ(flags & FtCheered, FtCheered) << "a later press waits for the next second";
    // The waiting press is paid here, with ability 0 just the base of 100. Paying clears the flag,
    // so the same step again gives nothing.
    EXPECT_FLOAT_EQ(KarateCheerStep(&flags, false, 5, 0.0f), 100.0f);
    EXPECT_FLOAT_EQ(KarateCheerStep(&flags, false, 5, 0.0f), 0.0f);
}

// Two separate limits apply. Sideways only a fighter who is down can be out, and only beyond 16,
// so exactly 16 is still in, as is a standing fighter at 20. A height below 7 is out even when
// standing.
TEST(KarateFighterRules, RingOutEdges) {
    struct Case {
        bool down;
        float x, y;
        bool out;
    } cases[] = {{false, 20.0f, 8.0f, false}, {true, 16.0f, 8.0f, false}, {true, 16.01f, 8.0f, true},
                 {true, -16.5f, 8.0f, true},  {false, 0.0f, 7.0f, false}, {false, 0.0f, 6.99f, true}};
    for (const Case& c : cases) EXPECT_EQ(KarateRingOutLost(c.down, c.x, c.y), c.out) << c.down << " " << c.x << " " << c.y;
}

// The fighters stand behind each other, in both orders, then side by side, then far apart near the
// back. Swapping them must not carry the eye over to the other side.
TEST(KarateCameraRules, FollowEyeStaysOnTheAudienceSide) {
    struct Case {
        float l[3], r[3];
    } cases[] = {{{3.0f, 8.0f, 15.0f}, {3.0f, 8.0f, 25.0f}}, {{3.0f, 8.0f, 25.0f}, {3.0f, 8.0f, 15.0f}},
                 {{-5.0f, 8.0f, 19.0f}, {5.0f, 8.0f, 19.0f}}, {{-14.0f, 8.0f, 5.0f}, {14.0f, 8.0f, 6.0f}}};
    for (const Case& c : cases) {
        float eye[3], look[3];
        KarateFollowGoals(c.l, c.r, eye, look);
        const float mz = (c.l[2] + c.r[2]) * 0.5f;
        EXPECT_GE(eye[2], mz - 1e-3f) << "the eye looks from the audience's side";
        EXPECT_GE(eye[2], 10.0f);
        EXPECT_LE(std::fabs(eye[0]), 20.0f);
        EXPECT_FLOAT_EQ(eye[1], 13.0f);
        EXPECT_FLOAT_EQ(look[1], 11.0f);
    }
    float eye[3], look[3];
    const float l[3] = {-5.0f, 8.0f, 19.0f}, r[3] = {5.0f, 8.0f, 19.0f};
    KarateFollowGoals(l, r, eye, look);
    EXPECT_NEAR(eye[0], 0.0f, 1e-3f);
    // The fighters are 10 apart, and half of that plus 12 is the distance 17, measured from their
    // middle at depth 19 towards the audience.
    EXPECT_NEAR(eye[2], 19.0f + 17.0f, 1e-3f) << "d = 5 + 12";
}

TEST_F(Garden, KarateOtherGardenWithTheSameIdIsZeroFilled) {
    SaveSlotSelected = 0;
    std::uint8_t* active = AL_SaveGetActive();
    std::uint8_t* other = AL_SaveGetOther();
    for (int i = 0; i < 8; ++i) active[GardenOff::GardenId + i] = static_cast<std::uint8_t>(0x40 + i);
    std::memcpy(other, active, GardenBlockSize);
    // One byte is made different so that the two blocks are not equal: the match has to be found
    // by the garden id alone.
    other[2660 + 18] = 0x2B;
    // The checksum is stamped after the change, so that the copy is valid and its id is the only
    // ground for dropping it.
    AL_SaveStampChecksum(other);
    OtherGardenLoaded = 1;
    OtherGardenPresent = 0;
    AL_OtherGardenCheck();
    EXPECT_EQ(OtherGardenLoaded, 0);
    EXPECT_EQ(OtherGardenPresent, 0);
    bool zero = true;
    for (std::size_t i = 0; i < GardenBlockSize; ++i) zero = zero && other[i] == 0;
    EXPECT_TRUE(zero);
}

TEST_F(Garden, KarateOpponentFighterNamesAndActions) {
    // The area decides how abilities count when a fighter is created, so it is set before the
    // first one.
    GardenCurrentArea = AreaKarateInside;
    const float at[3] = {5.0f, 8.0f, 19.0f};
    // Without a name table the opponent is nameless, never copied from nothing.
    Task* f = KarateLumoCreate(&KarateOpponentTable[2], at, -0x4000, 1, 0);
    ASSERT_NE(f, nullptr);
    KarateLumoWork* w = KarateLumoWorkOf(f);
    ASSERT_NE(w, nullptr);
    const std::uint8_t* record = AL_PetRecordOf(w->pet);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(record[PetOff::Name + i], 0) << i;
    EXPECT_EQ(w->flags & (FighterTemplate | FighterNovice), FighterTemplate | FighterNovice) << "a child of ability 1";
    // Maximum hit points are 1,000 plus the ability, here 1. The pet further down has 100 and gets
    // 1,100 in the hall, and 1,000 + 3 x 100 = 1,300 elsewhere.
    EXPECT_FLOAT_EQ(w->maxHitPoints, 1001.0f);
    EXPECT_EQ(w->specialKind, -1);
    // A name of seven bytes or more: its first seven bytes, no terminator added.
    const std::vector<std::uint8_t> file = NameFile({12, 12, 12}, std::string("LONGNAME9\0", 10));
    KarateNames = KarateNameDecode(file.data(), file.size());
    Task* g = KarateLumoCreate(&KarateOpponentTable[2], at, -0x4000, 1, 0);
    ASSERT_NE(g, nullptr);
    const std::uint8_t* named = AL_PetRecordOf(KarateLumoWorkOf(g)->pet);
    EXPECT_EQ(std::memcmp(named + PetOff::Name, "LONGNAM", 7), 0);
    EXPECT_EQ(named[PetOff::Name + 7], 0);
    KarateNameTableFree(KarateNames);
    KarateNames = nullptr;
    // A new action clears the finished flag, the hit window and the impact.
    f->work->flags |= FtActionDone;
    w->action->flags |= ActHitWindow | ActImpact;
    w->action->step = 3;
    KarateLumoSetAction(f, 4);
    EXPECT_EQ(f->work->flags & FtActionDone, 0);
    EXPECT_EQ(w->action->flags & (ActHitWindow | ActImpact), 0);
    EXPECT_EQ(w->action->step, 0);
    EXPECT_EQ(w->action->requested, 4);
    // The abilities count as they are in the hall, three times elsewhere.
    std::vector<std::uint8_t> pet(PetRecordSize, 0);
    // Builds a player's pet from zeros: a type, fresh genes marked as applied, and 100 points in
    // each of the seven skills.
    pet[PetOff::Type] = 5;
    AL_ParamInitNew(pet.data() + PetOff::Genes);
    pet[PetOff::Genes + GeneOff::Applied] = 1;
    for (int i = 0; i < 7; ++i) PetPut16(pet.data(), PetOff::SkillPoints + 2 * i, 100);
    pet[213] = 1;
    Task* h = KarateLumoCreate(pet.data(), at, 0, 0, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(KarateLumoWorkOf(h)->maxHitPoints, 1100.0f);
    EXPECT_EQ(KarateLumoWorkOf(h)->action->flags & ActKeepFace, ActKeepFace) << "byte 213 keeps the pet's face";
    // Only the area changes between the two fighters; the pet record is the same, so the
    // difference in hit points comes from the place.
    GardenCurrentArea = AreaNeut;
    Task* j = KarateLumoCreate(pet.data(), at, 0, 0, 1);
    ASSERT_NE(j, nullptr);
    EXPECT_FLOAT_EQ(KarateLumoWorkOf(j)->maxHitPoints, 1300.0f);
    EXPECT_EQ(KarateLumoCreate(nullptr, at, 0, 0, 1), nullptr);
}

} // namespace
