// Gem pieces against a hunt record of the test's own: registration, the
// choice, the taking rules by stage and action, pieces made at run time, the
// two-player underground spot and the piece an enemy group carries.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/set/SetStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace stageobjtest;

// Sets gem pieces against a hunt record owned by the fixture and reads back what they report.
// Hooks installed by the set-up copy offers and finds into two logs, and the tests steer the hunt
// by writing its state and target slots. A piece offers itself, waits while the state is 1, and at
// state 4 becomes a target if a slot names its kind and id, or goes dormant if none does.
// CurrentHunt stays null until a test points it at the record, and the tear-down clears it before
// the record goes away with the fixture.
struct Found {
    int kind;
    int id;
    int player;
    float at[3];
};
std::vector<Found> FoundLog;
std::vector<Found> OfferLog;

// The three floats are copied because the log is read long after the call, when the pointer may no
// longer hold the same place.
void RecordFound(int kind, const float position[3], std::uint8_t id, int player) {
    FoundLog.push_back({kind, id, player, {position[0], position[1], position[2]}});
}
void RecordOffer(int kind, std::uint8_t id, const float position[3]) {
    // An offer has no player, so -1 fills that field.
    OfferLog.push_back({kind, id, -1, {position[0], position[1], position[2]}});
}

class GemPieceTest : public ::testing::Test {
protected:
    HuntManagerWork hunt{};
    void SetUp() override {
        ResetWorld();
        StageNumber = 3;
        FoundLog.clear();
        OfferLog.clear();
        HuntHooks = {RecordOffer, RecordFound, nullptr};
        hunt.state = 1;
        // Kind 0 is a kind the tests place, so unused slots carry HuntSlotEmpty instead of being
        // left at zero.
        for (HuntTarget& t : hunt.targets) t = {HuntSlotEmpty, 0, {0, 0, 0}};
        CurrentHunt = nullptr;
    }
    void TearDown() override {
        CurrentHunt = nullptr;
        HuntHooks = {};
        StageNumber = 0;
        ResetWorld();
    }
    void Choose(int slot, int kind, int id) { hunt.targets[slot] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(id), {0, 0, 0}}; }
    // The last argument packs the kind into the high byte and the id into the low one: kind 1, id
    // 4 is 0x104. Scale y sets the touch radius.
    static Task* Piece(int kind, int id, const TaskVector& at, float scaleY = 2.0f) {
        return Place(ObjectGem, at, {0, scaleY, 0}, (kind << 8) | id);
    }
};

TEST_F(GemPieceTest, KindRowsAndTheirLooks) {
    // The letter that begins a row's name gives its look: A 1, B 0, C 2.
    for (const GemKindRow& row : GemKinds) {
        // Code elsewhere in these tests treats a kind as a row index, so the stored number has to
        // match the row's place in the table.
        EXPECT_EQ(row.kind, &row - GemKinds);
        const char letter = row.name[0];
        // A name starting with another letter compares the look with itself, so such a row passes
        // with whatever look it has.
        const int look = letter == 'A' ? 1 : letter == 'B' ? 0 : letter == 'C' ? 2 : row.look;
        EXPECT_EQ(row.look, look) << row.name;
    }
    TaskWork w{};
    // The kind wraps instead of running past the table: 13 giving 2 fits a table of 11 rows, 13 -
    // 11 = 2.
    w.rotation[0] = (13 << 8) | 7;  // kind 13 is row 2
    EXPECT_EQ(GemKindOf(&w), 2);
    EXPECT_EQ(GemIdOf(&w), 7);
}

TEST_F(GemPieceTest, WithoutAHuntPiecesStayHiddenAndUntouchable) {
    Player(0, {0, 0, 0});
    Task* piece = Piece(0, 1, {0, 2, 0});
    Frames(5);
    EXPECT_EQ(piece->work->subMode, GemWaiting);
    EXPECT_TRUE(OfferLog.empty()) << "nothing gathers";
    EXPECT_TRUE(FoundLog.empty());
    // The piece has replaced its first function, so it did set itself up; it stays hidden for want
    // of a hunt, not for want of running.
    EXPECT_EQ(piece->exec, GemCommonExec);
}

TEST_F(GemPieceTest, TargetsShowAndAreTakenTheOthersStayDormant) {
    CurrentHunt = &hunt;
    // Standing 300 away keeps the player from taking the target before the spin and the dormant
    // piece have been checked.
    Task* player = Player(0, {0, 0, 300});
    Task* target = Piece(1, 4, {0, 2, 0}, 4.0f);
    Task* other = Piece(0, 2, {30, 2, 0});
    // Outlives the test body: the world reset of the tear-down frees the piece, which lets go of it.
    static SetStatus status;
    status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    target->setStatus = &status;
    Frame();
    ASSERT_EQ(OfferLog.size(), 2u);
    EXPECT_EQ(OfferLog[0].kind, 1);
    EXPECT_EQ(OfferLog[0].id, 4);
    EXPECT_EQ(target->work->collision->shapes[0].a, 5.0f) << "radius scale y + 1";
    Frame();
    EXPECT_EQ(target->work->subMode, GemWaiting) << "waits while the hunt gathers";
    EXPECT_EQ(other->work->subMode, GemWaiting);
    // The state and the slot are both written before the next frame, because the pieces settle
    // their sub mode in it and a dormant one does not look again.
    hunt.state = 4;
    Choose(0, 1, 4);
    Frame();
    EXPECT_EQ(target->work->subMode, GemTarget);
    EXPECT_EQ(other->work->subMode, GemDormant);
    // Chosen later, a dormant piece stays dormant.
    Choose(1, 0, 2);
    Frames(2);
    EXPECT_EQ(other->work->subMode, GemDormant);
    // One frame settled the choice and two more followed, so the spin already advances in the
    // frame that makes the piece a target.
    EXPECT_EQ(target->userData.word, 3 * GemStyle.spinStep) << "spins while a target";

    player->work->position = {0, 0, 0};
    Frames(2);
    // Two frames ran with the player in reach, yet the find is reported once.
    ASSERT_EQ(FoundLog.size(), 1u);
    EXPECT_EQ(FoundLog[0].kind, 1);
    EXPECT_EQ(FoundLog[0].id, 4);
    EXPECT_EQ(FoundLog[0].player, 0);
    EXPECT_EQ(status.flags & (SetStatusActive | SetStatusAlive), 0) << "not placed again";
}

TEST_F(GemPieceTest, MayTakeByStageAndAction) {
    Task* player = Player(0, {0, 0, 0});
    struct Case {
        int kind, stage, action, player, expect;
    };
    // Kinds 4, 5 and 6 are the underground ones. They need action 62 or 66, except in stages 8,
    // 16, 18, 41 and 46, where no action is asked. A player of -1 fails for them even there, while
    // kind 9 accepts it.
    const Case cases[] = {
        {0, 3, 0, 0, 1},   {9, 3, 0, -1, 1},  // not underground: anyone
        {4, 3, 0, 0, 0},   {5, 3, 62, 0, 1}, {6, 3, 66, 0, 1},  // underground: by digging
        {4, 8, 0, 0, 1},   {5, 16, 0, 0, 1}, {6, 18, 0, 0, 1}, {4, 41, 0, 0, 1}, {4, 46, 0, 0, 1},
        {4, 3, 0, 1, 1},   // player 1 has no task: taken
        {4, 3, 62, -1, 0}, {4, 8, 0, -1, 0},  // no player number: never by that check
    };
    for (const Case& c : cases) {
        StageNumber = static_cast<std::uint16_t>(c.stage);
        player->work->mode = static_cast<std::uint8_t>(c.action);
        EXPECT_EQ(GemMayTake(c.kind, c.player), c.expect) << "kind " << c.kind << " stage " << c.stage << " action "
                                                          << c.action << " player " << c.player;
    }
}

TEST_F(GemPieceTest, TouchTestWantsTheBodyInStageEight) {
    Task* player = Player(0, {0, 0, 0});
    Task* piece = Piece(4, 0, {0, 2, 0});
    // The piece gets its collision record in its first frame, so the hits can be filled in only
    // after this.
    Frame();
    CollisionRecord* rec = piece->work->collision;
    ASSERT_NE(rec, nullptr);
    struct Case {
        int stage, kind, id, shape, expect;
    };
    // The demand for shape 0 holds only in stage 8, and only for some pieces: kind 9 with id 2
    // refuses a touch by shape 1, but kind 9 with id 1 accepts it.
    const Case cases[] = {
        {8, 4, 0, 1, 0}, {8, 5, 0, 1, 0}, {8, 9, 2, 1, 0}, {8, 9, 1, 1, 1}, {8, 0, 0, 1, 1},
        {3, 4, 0, 1, 1}, {8, 4, 0, 0, 1},
    };
    for (const Case& c : cases) {
        StageNumber = static_cast<std::uint16_t>(c.stage);
        rec->hits[0] = {0, static_cast<std::int8_t>(c.shape), 0, player};
        // The entry of -1 closes the hit list, so just the one hit above is examined.
        rec->hits[1] = {-1, -1, 0, nullptr};
        EXPECT_EQ(GemTouchTest(piece, c.kind, c.id), c.expect) << "stage " << c.stage << " kind " << c.kind;
    }
}

TEST_F(GemPieceTest, SpawnedAndCarriedPieces) {
    const KwVector at = {5, 6, 7};
    Task* made = GemSpawn(&at, 4, 9);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->work->mode, GemHooked);
    EXPECT_EQ(made->work->rotation[0], 0x409);
    EXPECT_EQ(made->exec, ObjectGem);
    EXPECT_EQ(made->work->position.z, 7.0f);

    CurrentHunt = &hunt;
    hunt.state = 4;
    Choose(2, 7, 3);
    Task* carrier = Place(EmptyFunc, {0, 0, 0});
    const KwVector on = {1, 2, 3};
    Task* child = HuntPieceCreateChild(carrier, &on, 3);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GemKindOf(child->work), 7) << "a carried piece is always of kind 7";
    EXPECT_EQ(child->work->mode, GemCarried);
    child->work->position = {40, 50, 60};
    // No world frame runs here, so the piece is stepped by hand. After two calls it has found
    // itself in slot 2 and written its own y of 50 there.
    GemCommonExec(child);
    GemCommonExec(child);
    EXPECT_EQ(child->work->subMode, GemTarget);
    EXPECT_EQ(hunt.targets[2].position[1], 50.0f) << "the stored place follows the carrier";
}

TEST_F(GemPieceTest, TwoPlayerSpotAndTheEnemyPiece) {
    TaskWork area{};
    area.position = {100, 0, 100};
    area.scale = {30, 0, 30};
    const KwVector p = GemRandomPlace(&area, 0x35);
    // The seed 0x35 is used digit by digit. The 3 gives 3 / 15 = 0.2 of the radius 30, so 6 units
    // out, and the 5 gives 5 * 4096 = 20480 degrees, which is 320 after whole turns.
    const Angle a = static_cast<Angle>(static_cast<std::int64_t>(5 * 4096 * 182.0444) & 0xFFFF);
    EXPECT_NEAR(p.x, 100 + kwGetCosine(a) * 0.2f * 30, 1e-3f);
    EXPECT_NEAR(p.z, 100 + kwGetSine(a) * 0.2f * 30, 1e-3f);

    // Outlives the test body: the world reset of the tear-down frees the piece, which lets go of it.
    static SetStatus status;
    status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    // The stored state is the same seed as above, which is why the piece must land on the spot
    // already worked out in p.
    status.state = 0x35;
    Player(0, {100, 0, 100});
    Task* under = Piece(6, 0, {100, 0, 100});
    // The area has to be in place before the first frame, since the piece picks its spot from it
    // then.
    under->work->scale = {30, 1, 30};
    under->setStatus = &status;
    Frame();
    EXPECT_NEAR(under->work->position.x, p.x, 1e-3f) << "keeps its spot across spawns";

    CurrentHunt = &hunt;
    // Ids 1, 2 and 3 take slots 0, 1 and 2. The first piece gets sub mode 2, the second stays at 0
    // and the third ends.
    Choose(0, 10, 1);
    Choose(1, 10, 2);
    Choose(2, 10, 3);
    int subModes[3] = {};
    bool ended[3] = {};
    for (int id = 1; id <= 3; ++id) {
        Task* t = Place(GemInEnemyInit, {0, 0, 0}, {0, 0, 0}, (10 << 8) | id);
        GemInEnemyInit(t);
        subModes[id - 1] = t->work->subMode;
        ended[id - 1] = TaskIsDying(t);
    }
    EXPECT_EQ(subModes[0], 2);
    EXPECT_EQ(subModes[1], 0);
    EXPECT_FALSE(ended[0]);
    EXPECT_TRUE(ended[2]) << "the third target's piece ends at once";
}

} // namespace
