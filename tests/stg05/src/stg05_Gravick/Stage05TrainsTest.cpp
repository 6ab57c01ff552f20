// The ghost trains: the line and track followers, the reversal at a line's
// end, the registry of ten, the gem piece a train carries, what the car and the
// turntable carry a standing player by, and the engine's smoke and the gates' mist.
#include "tests/stg05/src/stg05_Gravick/Stage05TestSupport.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"

#include <functional>
#include <set>

#include <cmath>

namespace {

using stage05test::Stage05World;

// Checks the follower for straight lines. A place is a unit index plus a fraction of that unit:
// the distance over the unit's length is added to the fraction, and crossing 0 or 1 carries into
// the index. With unit 100, -60 from 0.5 gives -0.1, which becomes index -1 and fraction 0.9, and
// the return value reports the crossing.
TEST(TrainLine, MovesWithinAndPastTheUnit) {
    const struct {
        const char* what;
        // Length of one unit of the line. Zero or less means no movement: the place is kept, the
        // offset is 0 and no crossing is reported.
        float unit;
        TrainPlace from;
        float d;
        TrainPlace to;
        bool passed;
        // Expected offset along z. It equals the signed distance travelled, not the position
        // inside the unit, so it runs on past an end.
        float z;
    } cases[] = {
        {"inside", 100.0f, {0, 0.5f}, 10.0f, {0, 0.6f}, false, 10.0f},
        {"past the near end", 100.0f, {0, 0.5f}, -60.0f, {-1, 0.9f}, true, -60.0f},
        {"past the far end", 100.0f, {0, 0.5f}, 60.0f, {1, 0.1f}, true, 60.0f},
        {"a unit of 0 stands still", 0.0f, {0, 0.5f}, 60.0f, {0, 0.5f}, false, 0.0f},
        {"a negative unit stands still", -100.0f, {0, 0.5f}, 60.0f, {0, 0.5f}, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrainPlace place = c.from;
        KwVector at{};
        EXPECT_EQ(TrainLineMove(c.unit, &place, c.d, &at), c.passed);
        EXPECT_EQ(place.index, c.to.index);
        EXPECT_NEAR(place.fraction, c.to.fraction, 1e-5f);
        EXPECT_NEAR(at.z, c.z, 1e-3f);
    }
}

// A square loop of side 10 in the xz plane: (0,0), (10,0), (10,10), (0,10).
constexpr float SquarePoints[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
// Three coincident points, for a track that has no length to divide by.
constexpr float SamePoints[3][3] = {{5, 0, 5}, {5, 0, 5}, {5, 0, 5}};
// A kind 0 track of four points with a total length of 40, four sides of 10. The last side runs
// from the fourth point back to the first.
const TrainTrack Square = {0, 4, 40.0f, SquarePoints};

// Distance left over at a corner is carried into the next side. From the start, 15 uses up the
// first side's 10 and leaves 5 of the second, so the place is index 1 at 0.5 and the point is (10,
// 0, 5). The return value is true just where the move crosses the joint between the last side and
// the first, in either direction.
TEST(TrainTrackMove, LoopsEndlesslyAndCountsTheEndOnce) {
    const struct {
        const char* what;
        TrainPlace from;
        float d;
        TrainPlace to;
        bool passed;
        KwVector at;
    } cases[] = {
        {"within the first side", {0, 0.0f}, 5.0f, {0, 0.5f}, false, {5, 0, 0}},
        {"onto the second side", {0, 0.0f}, 15.0f, {1, 0.5f}, false, {10, 0, 5}},
        {"round the loop's end", {3, 0.5f}, 10.0f, {0, 0.5f}, true, {5, 0, 0}},
        {"backwards over the start", {0, 0.0f}, -5.0f, {3, 0.5f}, true, {0, 0, 5}},
        {"backwards within a side", {2, 0.5f}, -2.0f, {2, 0.3f}, false, {7, 0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrainPlace place = c.from;
        KwVector at{};
        std::int32_t heading = 0;
        EXPECT_EQ(TrainPathMove(&Square, &place, c.d, &at, &heading), c.passed);
        EXPECT_EQ(place.index, c.to.index);
        EXPECT_NEAR(place.fraction, c.to.fraction, 1e-4f);
        EXPECT_NEAR(at.x, c.at.x, 1e-3f);
        EXPECT_NEAR(at.z, c.at.z, 1e-3f);
    }
}

// A track of zero length and a track of another kind are both refused: the result is false and the
// place stays as it was. The output pointers are null here, which the follower accepts.
TEST(TrainTrackMove, TracksThatCannotBeFollowedLeaveThePlace) {
    const TrainTrack zero = {0, 3, 0.0f, SamePoints};
    const TrainTrack otherKind = {1, 4, 40.0f, SquarePoints};
    for (const TrainTrack* t : {&zero, &otherKind}) {
        TrainPlace place = {1, 0.25f};
        EXPECT_FALSE(TrainPathMove(t, &place, 30.0f, nullptr, nullptr));
        EXPECT_EQ(place.index, 1);
        EXPECT_FLOAT_EQ(place.fraction, 0.25f);
    }
}

// The heading is blended by the fraction along the side. It is 0x4000 at the start of the +x side
// and heads for 0 on the +z side, so half way along it is 0x2000.
TEST(TrainTrackMove, HeadingTurnsFromOneSideToTheNext) {
    TrainPlace place = {0, 0.0f};
    std::int32_t heading = 0;
    TrainPathMove(&Square, &place, 0.0f, nullptr, &heading);
    EXPECT_EQ(heading, 0x4000) << "along +x";
    // The place carries over from the call above, so these 5 units end at the middle of the first
    // side.
    TrainPathMove(&Square, &place, 5.0f, nullptr, &heading);
    EXPECT_EQ(heading, 0x2000) << "half way to the second side, along +z";
    const KwVector a = {0, 0, 0}, b = {0, 0, -10};
    EXPECT_EQ(AngleYToward(&a, &b), 0);
    // AngleYToward measures from -z, so looking along +z is half a turn: the product truncates to
    // 32768, or 0x8000. A track heading along +z comes to 0 instead, so the two measures must not
    // be mixed.
    EXPECT_EQ(AngleYToward(&b, &a), static_cast<std::int32_t>(3.14159265 * 10430.380434934));
}

TEST(TrainTracks, FiveTracksOfTheirPointCounts) {
    const int counts[TrainTrackCount] = {40, 27, 40, 70, 80};
    for (int i = 0; i < TrainTrackCount; ++i) EXPECT_EQ(TrainTracks[i]->count, counts[i]) << i;
    // Compares pointers: two entries share one track, so a change to its points affects both.
    EXPECT_EQ(TrainTracks[0], TrainTracks[2]);
    // Progress is measured over the point count less one: 13 of 26 is 50 percent. Index 26 with a
    // fraction of 0.5 would pass 100, so the result is capped there.
    EXPECT_FLOAT_EQ(TrainProgressPercent(TrainTracks[1], 13, 0.0f), 50.0f);
    EXPECT_FLOAT_EQ(TrainProgressPercent(TrainTracks[1], 26, 0.5f), 100.0f);
}

// Index of the train's row in Stage05ObjectList, whose init and work flags MakeObject uses.
constexpr int TrainRow = 36;

class Trains : public Stage05World {
protected:
    // The player starts 3000 units away along z. The carrying test later moves it onto the car
    // through PlayerTaskWorks[0].
    void SetUp() override {
        Stage05World::SetUp();
        ASSERT_NE(stage42test::Player(0, {0.0f, 0.0f, -3000.0f}), nullptr);
    }
};

// Rotation x of 0 selects a line, and scale x sets the speed as an offset from 2, so 58 gives 60 a
// frame. A reversal shows as a change of sign in scale x, and a train that had just turned must
// not turn again on the very next frame.
TEST_F(Trains, OnALineATrainReversesAtMostOnceInTwoFrames) {
    // A line of unit 100 run at 60 a frame: an end comes every frame or two.
    Task* train = stage05test::MakeObject(TrainRow, {0, 0, 0}, 0, 0, 0, {58.0f, 0.0f, 0.0f});
    ASSERT_NE(TrainRecordOf(train), nullptr);
    // Starting at -10 lets a reversal on the first frames pass the gap check.
    int last = -10, reversals = 0;
    float sign = train->work->scale.x;
    for (int f = 0; f < 200; ++f) {
        ++ClockFrameCount;
        TrainExec(train);
        if ((train->work->scale.x > 0.0f) != (sign > 0.0f)) {
            EXPECT_GE(f - last, 2) << "frame " << f;
            last = f;
            ++reversals;
            sign = train->work->scale.x;
        }
    }
    EXPECT_GT(reversals, 3);
    EXPECT_EQ(train->work->mode, 0) << "a placed train keeps running";
}

// Rotation x of 1 puts the train on a track, where passing the loop's end must not flip scale x.
// Scale x of 8 gives a target of 10 a frame, which the speed has to reach within the 400 runs.
TEST_F(Trains, OnATrackATrainLoopsWithoutReversing) {
    Task* train = stage05test::MakeObject(TrainRow, {0, 0, 0}, 1, 0, 0, {8.0f, 0.0f, 0.0f});
    ASSERT_NE(train, nullptr);
    for (int f = 0; f < 400; ++f) TrainExec(train);
    EXPECT_GT(train->work->scale.x, 0.0f);
    EXPECT_GT(TrainRecordOf(train)->speed, 9.9f);
}

// Rotation z is the id that TrainFindById looks up. The registry holds ten trains, so the eleventh
// still gets its record and runs, but a lookup by its id returns null.
TEST_F(Trains, AnEleventhTrainRunsButCannotBeFound) {
    std::vector<Task*> trains;
    for (int id = 1; id <= 11; ++id)
        trains.push_back(stage05test::MakeObject(TrainRow, {static_cast<float>(id) * 100.0f, 0, 0}, 1, 0, id));
    for (int id = 1; id <= 10; ++id) EXPECT_EQ(TrainFindById(id), trains[id - 1]) << id;
    EXPECT_EQ(TrainFindById(11), nullptr);
    TrainExec(trains[10]);
    EXPECT_NE(TrainRecordOf(trains[10]), nullptr);
    // Freed, a train leaves its slot to the next.
    TaskFree(trains[0]);
    // Freeing the task has to clear its registry slot. Otherwise the lookup would return a freed
    // task and id 12 would find no room.
    EXPECT_EQ(TrainFindById(1), nullptr);
    Task* next = stage05test::MakeObject(TrainRow, {0, 0, 0}, 1, 0, 12);
    EXPECT_EQ(TrainFindById(12), next);
}

TEST_F(Trains, ATrainOfScaleYThreeCarriesGemPieceTwoAboveItsCar) {
    Task* train = stage05test::MakeObject(TrainRow, {0, 0, 0}, 1, 0, 0, {0.0f, 3.0f, 0.0f});
    ASSERT_NE(train, nullptr);
    Task* gem = nullptr;
    // The children are linked in a ring, so the walk ends on coming back to the first child; a
    // null link ends it too.
    for (Task* c = train->child; c; c = c->next == train->child ? nullptr : c->next)
        if ((c->work->rotation[0] & 0xFF00) == 0x700) gem = c;
    ASSERT_NE(gem, nullptr);
    // The high byte 0x07 marks the gem piece and the low byte is its number, one less than the
    // train's scale y: 3 gives piece 2.
    EXPECT_EQ(gem->work->rotation[0] & 0xFF, 2);
    TrainExec(train);
    const TrainRecord* r = TrainRecordOf(train);
    // The train's update places the gem, 15 above the car, so this is checked after TrainExec.
    EXPECT_FLOAT_EQ(gem->work->position.y, r->car.position.y + 15.0f);
    EXPECT_EQ(gem->work->mode, 4);
}

// Scale x of 5 would drive a normal train, so the unchanged centre shows that the zero length
// alone holds it in place.
TEST_F(Trains, AStuckTrainStandsStillWhereItWasPlaced) {
    // Scale z -1 gives a line of length 0.
    Task* train = stage05test::MakeObject(TrainRow, {50, 0, 0}, 0, 0, 0, {5.0f, 0.0f, -1.0f});
    ASSERT_NE(TrainRecordOf(train), nullptr);
    EXPECT_TRUE(TrainRecordOf(train)->stuck);
    const float x = TrainRecordOf(train)->centre[0];
    for (int f = 0; f < 20; ++f) TrainExec(train);
    EXPECT_FLOAT_EQ(TrainRecordOf(train)->centre[0], x);
}

// ---- Carrying a standing player ---------------------------------------------------------------

std::int32_t Signed16(std::int32_t a) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(a & 0xFFFF)); }

// A point in the frame of a land node standing at `origin` turned by `yaw`.
KwVector LocalOf(const KwVector& origin, std::int32_t yaw, const KwVector& p) {
    // Undoes the node's turn: the offset from the origin is rotated by minus the yaw. A point
    // riding on the node therefore keeps the same local coordinates while the node moves and
    // turns.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(-yaw));
    const KwVector d = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
    KwVector out{};
    kwTransformPoint(&m, &out, &d, 1);
    return out;
}

// A player moved by its carry record each frame stays on the same spot of the
// land node that carries it, and is turned by the node's turn.
struct CarryCheck {
    int frames = 0, moving = 0;
    // Takes the player's place in the node's frame, runs the carrier, applies the displacement it
    // recorded for player 0, and takes the local place again. The two must agree within 0.01. The
    // node is a reference to the live object, so its old yaw has to be saved before the step.
    void Frame(Task* carrier, const KwObject& node, TaskWork* player, const std::function<void()>& step) {
        const KwVector before = LocalOf(node.position, node.angles[1], {player->position.x, player->position.y,
                                                                       player->position.z});
        const std::int32_t yaw = node.angles[1];
        step();
        const CarryRecord* rec = CarryRecordFor(carrier, 0);
        // A failed ASSERT leaves this helper but not the calling test, so the frames that follow
        // are still run.
        ASSERT_NE(rec, nullptr);
        // The difference is wrapped to 16 bits so that a turn past 0xFFFF stays small: from 0xFF00
        // to 0x0011 counts as 0x111.
        EXPECT_EQ(rec->rotationDelta[1], Signed16(node.angles[1] - yaw)) << "frame " << frames;
        player->position.x += rec->displacement.x;
        player->position.y += rec->displacement.y;
        player->position.z += rec->displacement.z;
        const KwVector after = LocalOf(node.position, node.angles[1], {player->position.x, player->position.y,
                                                                      player->position.z});
        EXPECT_NEAR(after.x, before.x, 1e-2f) << "frame " << frames;
        EXPECT_NEAR(after.y, before.y, 1e-2f) << "frame " << frames;
        EXPECT_NEAR(after.z, before.z, 1e-2f) << "frame " << frames;
        // Counts the frames with a turn, so that callers can show the carrier really rotated and
        // did not pass by standing still.
        if (rec->rotationDelta[1] != 0) ++moving;
        ++frames;
    }
};

constexpr int TerminalRow = 42;

// The player stands off the table's centre, so the turn has to give it a displacement as well as a
// rotation.
TEST_F(Stage05World, ATurningTableCarriesAStandingPlayerRoundWithIt) {
    Task* player = stage42test::Player(0, {50.0f, 2.0f, 10.0f});
    ASSERT_NE(player, nullptr);
    // Lines at 0, 0x4000 and 0xc000; the table rests on line 1 and is sent to line 0.
    Task* table = stage05test::MakeObject(TerminalRow, {0, 0, 0}, 0, 0x4000, 0xc000, {1.0f, 1.0f, 1.0f});
    TerminalRecord* r = TerminalRecordOf(table);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->node.model, nullptr);
    table->work->subMode = 0;
    SwitchTable[1] = 1;
    CarryCheck check;
    // Forty frames turn the table by at most 40 times 0x111, or 10920 of the 16384 needed, so it
    // is still turning when the last record is read.
    for (int f = 0; f < 40; ++f) check.Frame(table, r->node, player->work, [&] { TerminalExec(table); });
    EXPECT_GE(check.moving, 30) << "0x4000 at 0x111 a frame takes 61 frames";
    EXPECT_EQ(CarryRecordFor(table, 0)->rotationDelta[1], -0x111);
    // The switches are global and would stay set for later tests.
    SwitchTable[1] = SwitchTable[2] = SwitchTable[3] = 0;
}

TEST_F(Trains, ATrainsCarCarriesAStandingPlayerAlongAndRoundItsBends) {
    // The 27-point loop, placed here, at 10 a frame.
    Task* train = stage05test::MakeObject(TrainRow, {0, 0, 0}, 1, 0, 0, {8.0f, 0.0f, 0.0f});
    TrainRecord* r = TrainRecordOf(train);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->car.model, nullptr);
    // One update comes first, because the player's spot is taken from the car's current position.
    TrainExec(train);
    TaskWork* pw = PlayerTaskWorks[0];
    // An off-centre spot makes bends matter: a displacement that followed the car's centre alone
    // would let the player drift across the car.
    pw->position = {r->car.position.x + 3.0f, r->car.position.y + 5.0f, r->car.position.z - 4.0f};
    CarryCheck check;
    for (int f = 0; f < 150; ++f) {
        ++ClockFrameCount;
        check.Frame(train, r->car, pw, [&] { TrainExec(train); });
    }
    EXPECT_GT(check.moving, 10) << "the loop has bends";
}

// ---- Smoke and mist ---------------------------------------------------------------------------

class SmokeAndMist : public Stage05World {
protected:
    // The fixed seed makes random choices repeatable from run to run.
    void SetUp() override {
        Stage05World::SetUp();
        GameRandSeed(11);
        ParticleCoreCreate();
        ASSERT_NE(stage42test::Player(0, {0.0f, 0.0f, 100.0f}), nullptr);
    }
    void TearDown() override {
        ParticleCoreDelete();
        Stage05World::TearDown();
    }
    // Collects the colour of each live particle in the SnowSmallKind list. A multiset keeps
    // duplicates, so its size is the number of particles and count gives the share of one colour.
    static std::multiset<std::uint32_t> Colours() {
        std::multiset<std::uint32_t> out;
        for (const Particle* p = SnowSmallKind.particles; p; p = p->next) out.insert(p->colour);
        return out;
    }
};

constexpr int GateRow = 84;

TEST_F(SmokeAndMist, AnEnginesSmokeIsLavender) {
    Task* train = stage05test::MakeObject(TrainRow, {0, 0, 0}, 1, 0, 0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(TrainRecordOf(train), nullptr);
    TrainExec(train);
    const float* centre = TrainRecordOf(train)->centre;
    PlayerTaskWorks[0]->position = {centre[0], centre[1], centre[2] + 100.0f};
    for (int f = 0; f < 30; ++f) TrainExec(train);
    const auto colours = Colours();
    ASSERT_FALSE(colours.empty());
    // When the count of one colour equals the total, no particle has another colour. The check
    // above keeps an empty list from passing.
    EXPECT_EQ(colours.count(TrainSmokeColour), colours.size());
}

// The gate's range is given in scale z. A value of 40 reaches a train 50 away while 0 does not, so
// the value is not compared with the bare distance. The train is not run inside the loop, so it
// stays put and keeps the mode set for the case.
TEST_F(SmokeAndMist, AGateMistsInItsThreeColoursOnlyWhileARunningTrainIsInItsRange) {
    // A halted train (target speed 0) and a gate 50 from its engine.
    Task* train = stage05test::MakeObject(TrainRow, {0, 0, 0}, 0, 0, 0, {-2.0f, 0.0f, 0.0f});
    ASSERT_NE(TrainRecordOf(train), nullptr);
    TrainExec(train);
    const float* centre = TrainRecordOf(train)->centre;
    const TaskVector gateAt = {centre[0], centre[1], centre[2] + 50.0f};
    const struct {
        const char* what;
        float range;
        std::uint8_t trainMode;
        bool mists;
    } cases[] = {
        {"out of range", 0.0f, 0, false},
        {"in range", 40.0f, 0, true},
        {"in range, the train stopped", 40.0f, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Particles of the previous case would otherwise be counted again.
        ParticleFreeAll();
        train->work->mode = c.trainMode;
        Task* gate = stage05test::MakeObject(GateRow, gateAt, 0, 0, 0, {0.0f, 0.0f, c.range});
        ASSERT_NE(gate, nullptr);
        for (int f = 0; f < 60; ++f) gate->exec(gate);
        const auto colours = Colours();
        if (!c.mists) {
            EXPECT_TRUE(colours.empty());
        } else {
            // Sixty calls of exec and the one init run in MakeObject make 61.
            EXPECT_EQ(colours.size(), 61u) << "one puff a frame";
            // An even split would be about 20 for each of the three colours; more than 5 leaves
            // room for chance.
            for (std::uint32_t colour : TrainGateMistColours) EXPECT_GT(colours.count(colour), 5u) << std::hex << colour;
        }
        TaskFree(gate);
    }
}

} // namespace
