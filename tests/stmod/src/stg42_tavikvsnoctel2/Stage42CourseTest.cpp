// The endless course: placements behind or ahead of player 1 move by whole windows,
// the tiles follow the camera, and the fall miss.
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include "src/StageModule/StageModule.h"

#include <vector>

namespace {

using stage42test::Stage42World;

// A placement of row `row` of the stage's list at x, under the placement task.
struct Placements {
    // The set file points into this vector and recycling rewrites the positions in place, so the
    // tests read the moved x from here.
    std::vector<SetEntry> entries;
    SetFile file = {};
    // All entries are added before data() is taken, since a growing vector may move its elements
    // and leave the file with a stale pointer.
    void Start(const std::vector<std::pair<int, float>>& rows) {
        for (const auto& [row, x] : rows) entries.push_back({static_cast<std::uint16_t>(row), 0, 0, 0, {x, 0, 0}, {0, 0, 0}});
        file = {static_cast<std::uint32_t>(entries.size()), static_cast<std::uint32_t>(entries.size()), entries.data()};
        ASSERT_EQ(SetObjectInit(&Stage42ObjectList, &file), 1);
    }
};

// By the cases below, placements of this row have a range test and can be moved; those of GenRow
// have none and stay.
constexpr int RingRow = 2;
constexpr int GenRow = 25;

TEST_F(Stage42World, PlacementsOutOfReachMoveByWholeWindows) {
    struct Case {
        const char* what;
        int row;
        float x;
        std::uint16_t flags;  // beside the active flag
        float expectX;
        bool reset;
    };
    const float p = 5000.0f;
    // A window is 2400 long and a placement may be up to 1200 away on either side. From 5000
    // behind, two windows (4800) leave 200 behind; from 2500 ahead, one window back leaves 100
    // ahead. At exactly 1200 the sides differ: behind, the status is reset although x stays;
    // ahead, nothing is touched.
    const Case cases[] = {
        {"3000 behind moves 2400 on", RingRow, p - 3000.0f, 0, p - 600.0f, true},
        {"5000 behind moves two windows", RingRow, p - 5000.0f, 0, p - 200.0f, true},
        {"far ahead comes back", RingRow, p + 2500.0f, 0, p + 100.0f, true},
        {"exactly 1200 behind stays", RingRow, p - 1200.0f, 0, p - 1200.0f, true},
        {"exactly 1200 ahead stays", RingRow, p + 1200.0f, 0, p + 1200.0f, false},
        {"within reach stays", RingRow, p - 100.0f, 0, p - 100.0f, false},
        {"spawned is never moved", RingRow, p - 3000.0f, SetStatusAlive, p - 3000.0f, false},
        {"kept is never moved", RingRow, p - 3000.0f, SetStatusKeepAlive, p - 3000.0f, false},
        {"a row without range test is never moved", GenRow, p - 3000.0f, 0, p - 3000.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placements set;
        set.Start({{c.row, c.x}});
        // Added to the active flag that the start of the set has left, not put in its place.
        SetStatusTable[0].flags |= c.flags;
        // The 3 here and the 7 below are marks: a reset turns both to 0, and a placement left
        // alone keeps its count.
        SetStatusTable[0].spawnCount = 3;
        SetStatusTable[0].state = 7;
        Stage42RecyclePlacements(p);
        EXPECT_FLOAT_EQ(set.entries[0].pos[0], c.expectX);
        if (c.reset) {
            EXPECT_EQ(SetStatusTable[0].flags, SetStatusActive);
            EXPECT_EQ(SetStatusTable[0].spawnCount, 0);
            EXPECT_EQ(SetStatusTable[0].state, 0);
        } else {
            EXPECT_EQ(SetStatusTable[0].spawnCount, 3);
        }
        // Each pass starts a set of its own, so this one ends while the local entries it uses
        // still exist.
        SetObjectKill();
    }
}

TEST_F(Stage42World, NoRecyclingBeforePlayerOnePassesThreeHundred) {
    Placements set;
    set.Start({{RingRow, -3000.0f}, {RingRow, 4000.0f}});
    Stage42RecyclePlacements(250.0f);
    EXPECT_FLOAT_EQ(set.entries[0].pos[0], -3000.0f);
    EXPECT_FLOAT_EQ(set.entries[1].pos[0], 4000.0f);
    // 300 itself is enough. -3000 is 3300 behind and moves one window to -600; 4000 is 3700 ahead,
    // where one window would still leave 1300, so it moves two, to -800.
    Stage42RecyclePlacements(300.0f);
    EXPECT_FLOAT_EQ(set.entries[0].pos[0], -600.0f);
    EXPECT_FLOAT_EQ(set.entries[1].pos[0], -800.0f);
}

TEST_F(Stage42World, TilesSurroundTheCamera) {
    // Tiles are 7000 long and the row starts three tiles before the one under the camera. The
    // division rounds down, not toward zero: -1 lies in the tile from -7000, which gives -7000 -
    // 21000 = -28000.
    EXPECT_FLOAT_EQ(Stage42FirstTileX(0.0f), -21000.0f);
    EXPECT_FLOAT_EQ(Stage42FirstTileX(6999.0f), -21000.0f);
    EXPECT_FLOAT_EQ(Stage42FirstTileX(7000.0f), -14000.0f);
    EXPECT_FLOAT_EQ(Stage42FirstTileX(-1.0f), -28000.0f);
}

TEST_F(Stage42World, FallingBelowTheCourseMissesUnlessADuelistIsBeaten) {
    Task* p1 = stage42test::Player(0, {0.0f, -101.0f, 0.0f});
    Task* p2 = stage42test::Player(1, {50.0f, 0.0f, 0.0f}, 1);
    ASSERT_TRUE(p1 && p2);
    static const KillZoneRow none[1] = {{0, nullptr}};
    // The watcher is created with an empty zone list, because the fall check shows its result as a
    // child of this task. The cases without a miss come first, as the last one leaves a child
    // behind.
    ASSERT_EQ(CreateKillPlayerFallingDownStageP(none), 1);

    CharacterWorkOf(p2)->powerFlags |= PlayerPowerDead;
    Stage42FallCheck();
    EXPECT_EQ(KillZoneWatcherTask->child, nullptr);

    // With both duelists unbeaten the height alone decides: -99 is still no miss, -101 is one.
    CharacterWorkOf(p2)->powerFlags &= static_cast<std::uint16_t>(~PlayerPowerDead);
    p1->work->position.y = -99.0f;
    Stage42FallCheck();
    EXPECT_EQ(KillZoneWatcherTask->child, nullptr);

    p1->work->position.y = -101.0f;
    Stage42FallCheck();
    EXPECT_NE(KillZoneWatcherTask->child, nullptr);
}

} // namespace
