// The boss's common record: allocation with each of its blocks refused in
// turn, the release order and a second release, the camera look point, the
// guide robot's hint after restarts, and the gauge and voice cues ending with
// the boss whose health they watch.
#include "src/boss/BossWork.h"

#include "src/Text/MsgerText.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/Wmech.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The allocator refusing one block (by source tag and line) and counting the
// blocks of the boss record's sources that are live.
struct BossAllocator {
    static inline const char* refusedFile = nullptr;
    static inline int refusedLine = 0;
    static inline int live = 0;
    static bool Counted(const char* file) {
        return file && (std::strcmp(file, "boss") == 0 || std::strstr(file, "move.c") != nullptr);
    }
    AllocatorTable table = GameAllocatorTable;
    BossAllocator(const char* file, int line) {
        refusedFile = file;
        refusedLine = line;
        live = 0;
        table.allocate = [](std::size_t bytes, const char* from, int at) -> void* {
            if (refusedFile && from && std::strstr(from, refusedFile) && (refusedLine == 0 || at == refusedLine))
                return nullptr;
            void* block = GameAllocatorTable.allocate(bytes, from, at);
            if (block && Counted(from)) ++live;
            return block;
        };
        table.free = [](void* block, const char* from, int at) {
            if (from && std::strcmp(from, "boss") == 0) --live;
            GameAllocatorTable.free(block, from, at);
        };
        GameAllocator = &table;
    }
    ~BossAllocator() { GameAllocator = &GameAllocatorTable; }
};

struct BossWorkTest : ::testing::Test {
    void TearDown() override {
        TaskFreeAll();
        RestartCount = 0;
    }
};

// Each block refused in turn: nothing is left allocated and the task keeps no
// pointer to a freed block; with nothing refused the record holds both blocks.
TEST_F(BossWorkTest, AllocationFailuresFreeWhatWasMade) {
    struct Case {
        const char* file;
        int line;
        int withMove;
        bool made;
    };
    const Case cases[] = {
        {nullptr, 0, 1, true}, {nullptr, 0, 0, true}, {"boss", 55, 1, false},
        {"move.c", 0, 1, false}, {"boss", 80, 1, false}, {"boss", 80, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.file ? c.file : "none") << " " << c.line << " move " << c.withMove);
        Task* boss = TaskCreate(3, EmptyFunc, "BossTest");
        ASSERT_NE(boss, nullptr);
        {
            BossAllocator allocator(c.file, c.line);
            BossWork* record = BossWorkAlloc(boss, c.withMove);
            EXPECT_EQ(record != nullptr, c.made);
            if (record) {
                EXPECT_EQ(BossWorkOf(boss), record);
                EXPECT_NE(record->motion, nullptr);
                EXPECT_EQ(record->move != nullptr, c.withMove != 0);
                EXPECT_EQ(reinterpret_cast<void*>(boss->velocityWork), static_cast<void*>(record->move));
                EXPECT_EQ(allocator.live, c.withMove ? 3 : 2);
            } else {
                EXPECT_EQ(boss->auxWork, nullptr);
                EXPECT_EQ(boss->velocityWork, nullptr);
                EXPECT_EQ(allocator.live, 0);
            }
        }
        BossWorkFree(boss);
        TaskFree(boss);
    }
}

// extra, motion and move are freed and cleared; the second call frees
// nothing; a boss without a move work keeps its own second slot.
TEST_F(BossWorkTest, FreeReleasesTheHangingBlocksOnce) {
    Task* boss = TaskCreate(3, EmptyFunc, "BossTest");
    BossAllocator allocator(nullptr, 0);
    BossWork* record = BossWorkAllocWithMove(boss);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(BossWorkAllocExtra(nullptr, 16), nullptr);
    void* extra = BossWorkAllocExtra(record, 24);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(record->extra, extra);
    EXPECT_EQ(allocator.live, 4);
    BossWorkFree(boss);
    EXPECT_EQ(record->extra, nullptr);
    EXPECT_EQ(record->motion, nullptr);
    EXPECT_EQ(record->move, nullptr);
    EXPECT_EQ(boss->velocityWork, nullptr);
    EXPECT_EQ(allocator.live, 1) << "only the record, which the task frees";
    BossWorkFree(boss);
    EXPECT_EQ(allocator.live, 1);
    TaskFree(boss);

    Task* own = TaskCreateWithWork(3, "BossTest", EmptyFunc, TaskWithVelocityWork);
    VelocityWork* mine = own->velocityWork;
    ASSERT_NE(BossWorkAlloc(own, 0), nullptr);
    BossWorkFree(own);
    EXPECT_EQ(own->velocityWork, mine);
    TaskFree(own);
}

TEST_F(BossWorkTest, CameraPointIsThePositionPlusTheOffset) {
    BossWork record{};
    const KwVector at = {10.0f, 20.0f, -5.0f};
    const KwVector zero = {0.0f, 0.0f, 0.0f}, up = {0.0f, 12.5f, 1.0f};
    BossSetCameraPoint(&zero, &record, &at);
    EXPECT_EQ(record.lookPoint.x, 10.0f);
    EXPECT_EQ(record.lookPoint.y, 20.0f);
    EXPECT_EQ(record.lookPoint.z, -5.0f);
    BossSetCameraPoint(&up, &record, &at);
    EXPECT_EQ(record.lookPoint.y, 32.5f);
    EXPECT_EQ(record.lookPoint.z, -4.0f);
}

// The robot made by MsgerCreate's mode 2: where, for whom, which text.
struct HintSeen {
    static inline int calls = 0;
    static inline float y = 0.0f;
    static inline std::int32_t a = -1, b = -1;
    static inline Task* parent = nullptr;
};

TEST_F(BossWorkTest, HintFollowsTheRestartsUpToTheLastText) {
    auto* saved = MsgerObjectHook;
    MsgerObjectHook = [](Task* parent, const float* position, std::int32_t a, std::int32_t b) -> Task* {
        ++HintSeen::calls;
        HintSeen::y = position[1];
        HintSeen::a = a;
        HintSeen::b = b;
        HintSeen::parent = parent;
        return nullptr;
    };
    TaskWork player{};
    player.position = {5.0f, 7.0f, 9.0f};
    TaskWork* savedPlayer = PlayerTaskWorks[0];
    PlayerTaskWorks[0] = &player;
    Task* boss = TaskCreate(3, EmptyFunc, "BossTest");
    struct Case {
        std::uint16_t restarts;
        int n;
        int text; // -1: no robot
    };
    const Case cases[] = {{0, 3, -1}, {1, 3, 0}, {2, 3, 1}, {5, 3, 2}, {5, 0, -1}, {4, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "restarts " << c.restarts << " n " << c.n);
        HintSeen::calls = 0;
        RestartCount = c.restarts;
        BossHintMessenger(c.n, 0, boss);
        EXPECT_EQ(HintSeen::calls, c.text < 0 ? 0 : 1);
        if (c.text < 0) continue;
        EXPECT_EQ(HintSeen::b, c.text);
        EXPECT_EQ(HintSeen::a, 0);
        EXPECT_EQ(HintSeen::parent, boss);
        EXPECT_FLOAT_EQ(HintSeen::y, 27.0f);
    }
    PlayerTaskWorks[0] = savedPlayer;
    MsgerObjectHook = saved;
}

void BossTestDestruct(Task* task) { BossWorkFree(task); }

// The gauge and the voice cues read the boss's health through their watch:
// once the boss is freed they end themselves instead of reading it.
TEST_F(BossWorkTest, GaugeAndVoiceCuesEndWithTheBoss) {
    Task* boss = TaskCreate(3, EmptyFunc, "BossTest");
    BossWork* record = BossWorkAlloc(boss, 1);
    ASSERT_NE(record, nullptr);
    boss->destructor = BossTestDestruct;
    record->health = 4.0f;
    Task* gauge = CreateBossPowerGuage(nullptr, &record->health);
    Task* cues = WmechAdxCreate(1, &record->health);
    ASSERT_NE(gauge, nullptr);
    ASSERT_NE(cues, nullptr);
    record->gauge = gauge;
    for (int i = 0; i < 3; ++i) TaskRunLevel(3);
    EXPECT_NE(gauge->exec, TaskFree);
    EXPECT_NE(cues->exec, TaskFree);
    TaskFree(boss);
    gauge->exec(gauge);
    cues->exec(cues);
    EXPECT_EQ(gauge->exec, TaskFree);
    EXPECT_EQ(cues->exec, TaskFree);
    TaskRunLevel(3);
    EXPECT_EQ(TaskLevelHeads[3], nullptr);

    // A value outside any boss record is watched as before.
    float value = 2.0f;
    Task* rival = CreateBossPowerGuage(nullptr, &value);
    ASSERT_NE(rival, nullptr);
    for (int i = 0; i < 5; ++i) rival->exec(rival);
    EXPECT_NE(rival->exec, TaskFree);
}

} // namespace
