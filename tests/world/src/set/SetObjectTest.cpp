// Set files and object placement.
#include "tests/support/TestSupport.h"
#include "tests/support/WorldTestSupport.h"
#include "tools/setfile/SetFileBuild.h"

#include "src/misc/Diagnostic.h"

#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace {

using namespace worldtest;

// Checks set files from raw bytes to placed tasks. The decode and load tests look at the rows that
// come out of a pair of files. The placement tests give decoded rows to SetObjectInit with a small
// object list, run whole updates and read SetStatusTable, whose index matches the entry's index in
// the set file. Moving a player or the camera between updates is what makes objects appear and
// end. Mode, mission and stage globals are shared between tests, so a test that changes them puts
// them back, and the placement is killed before its set file is freed.
class SetObjectTest : public WorldTest {};

// Parameters default to 0 because few tests need them: the ring total reads px for an item box and
// pz for a ring group. Rotations are set on the returned row where a test needs them.
setfile::Row Row(std::uint16_t id, float x, float y, float z, float px = 0, float py = 0, float pz = 0) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = px;
    r.param[1] = py;
    r.param[2] = pz;
    return r;
}

// The encoded strings die on return, so the result must not point into them. The rows of u follow
// those of s. The capacity is a minimum that grows with the row count, and the caller frees the
// result with SetFileFree.
SetFile* Decode(const std::vector<setfile::Row>& s, const std::vector<setfile::Row>& u, std::uint32_t capacity = 16) {
    const std::string bs = setfile::Encode(s);
    const std::string bu = setfile::Encode(u);
    return SetFileDecode(capacity, reinterpret_cast<const std::uint8_t*>(bs.data()), bs.size(),
                         reinterpret_cast<const std::uint8_t*>(bu.data()), bu.size());
}

// Placed objects: every update they end themselves out of range, like the game's objects.
int PlacedExecRuns = 0;
// Serves as both the first and the later exec of a placed object. The result of the range check
// can be dropped because nothing runs after it; an exec that did more would have to return when it
// is nonzero.
void PlacedExec(Task* task) {
    ++PlacedExecRuns;
    ObjectRangeCheckDefault(task);
}

// An entry's id is an index into this table, so moving a row changes what the tests place. The
// distance field holds a square: 2500 is 50 * 50.
const ObjectListRow PlacedRows[] = {
    {TaskWithWork, 2, 0x10, 0, PlacedExec, "RING   "},          // 0: default range, ring class 1
    {TaskWithWork, 2, 0x02, 0, PlacedExec, "ALWAYS "},          // 1: no range test
    {TaskWithWork, 2, 0x04, 0, PlacedExec, "FIRST  "},          // 2: first pass only
    {TaskWithWork, 2, 0x01 | 0x20, 2500.0f, PlacedExec, "NEAR   "}, // 3: own distance 50, ring class 2
    {TaskWithWork, 2, 0x30, 0, PlacedExec, "ITEMBOX"},          // 4: ring class 3
};
// The count must match the rows above. Tests use ids 9 and 40 as rows outside the list, so they
// stay valid only while the list is shorter than that.
const ObjectList PlacedList{5, PlacedRows};

// Slot 0 is player 1 and slot 1 is player 2. The tests move the player by writing its work
// position between updates.
Task* MakePlayer(int slot, KwVector pos) {
    Task* p = TaskCreateWithWork(1, "PLAYER", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
    p->work->position = {pos.x, pos.y, pos.z};
    EXPECT_TRUE(odytest::MakePlayerOf(p, slot));
    return p;
}

// Counts only the first SetStatusCount records, the ones in use for the current set file.
int AliveCount() {
    int n = 0;
    for (int i = 0; i < SetStatusCount; ++i) n += (SetStatusTable[i].flags & SetStatusAlive) ? 1 : 0;
    return n;
}

// One game update, tasks before collision. An object that ends itself in one update is only marked
// as dying; its alive flag clears in the next, so the tests run two updates to see a despawn.
void RunUpdate() {
    TaskRunLevels();
    ColliUpdate();
}

TEST_F(SetObjectTest, DecodesRowsFieldByFieldAndMergesTheUFile) {
    // The values sit at the edges of their fields: an id with the top bit set, negative rotations
    // down to the lowest 16-bit value, and a fraction that a float holds exactly.
    setfile::Row a = Row(0x8003, 1.5f, -2.25f, 1e6f, 0.5f, 2, 3);
    a.rotX = -1;
    a.rotY = 0x4000;
    a.rotZ = -0x8000;
    SetFile* f = Decode({a, Row(1, 0, 0, 0)}, {Row(2, 7, 8, 9)});
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->count, 3u);
    EXPECT_EQ(f->capacity, 16u);
    const SetEntry& e = f->entries[0];
    EXPECT_EQ(e.id, 0x8003);
    EXPECT_EQ(e.rotX, -1);
    EXPECT_EQ(e.rotY, 0x4000);
    EXPECT_EQ(e.rotZ, -0x8000);
    EXPECT_FLOAT_EQ(e.pos[1], -2.25f);
    EXPECT_FLOAT_EQ(e.pos[2], 1e6f);
    EXPECT_FLOAT_EQ(e.param[0], 0.5f);
    // Two rows come from the first file, so the only row of the second lands at index 2.
    EXPECT_EQ(f->entries[2].id, 2);
    EXPECT_FLOAT_EQ(f->entries[2].pos[2], 9);
    // Index 3 is past the count of 3 but inside the capacity of 16, so the read is in bounds.
    EXPECT_EQ(f->entries[3].id, 0) << "room beyond the data is zeroed";
    SetFileFree(f);
    // A "_u" file with a header only adds nothing; more rows than the capacity get room.
    f = Decode({Row(1, 0, 0, 0), Row(1, 0, 0, 0), Row(1, 0, 0, 0)}, {}, 2);
    EXPECT_EQ(f->count, 3u);
    EXPECT_EQ(f->capacity, 3u);
    SetFileFree(f);
}

TEST_F(SetObjectTest, EntryCountIsBoundedByTheRowsPresent) {
    std::string s = setfile::Encode({Row(1, 1, 2, 3), Row(1, 4, 5, 6)});
    s[0] = '\x7F'; // a count of about two billion rows
    std::string u = setfile::Encode({Row(2, 0, 0, 0)});
    // A header and a row take 32 bytes each. Cutting 5 from 64 leaves 59, and 59 - 32 = 27 bytes
    // do not make a row.
    u.resize(u.size() - 5); // the only row is cut short
    const unsigned before = RuntimeDiagnosticCount();
    SetFile* f = SetFileDecode(8, reinterpret_cast<const std::uint8_t*>(s.data()), s.size(),
                               reinterpret_cast<const std::uint8_t*>(u.data()), u.size());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 2u);
    EXPECT_FLOAT_EQ(f->entries[1].pos[2], 6);
    // One diagnostic for each file whose count had to be reduced.
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 2);
    SetFileFree(f);
    // Shorter than a header: no rows.
    f = SetFileDecode(4, reinterpret_cast<const std::uint8_t*>(s.data()), 10, nullptr, 0);
    // Too little data still gives an empty set file and not null, so the caller has to free it.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 0u);
    SetFileFree(f);
}

TEST_F(SetObjectTest, DamagedFilesDecodeOnlyTheRowsTheyHold) {
    // A fixed seed repeats the same inputs on every run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> fs(rng() % 400), fu(rng() % 400);
        for (auto& b : fs) b = static_cast<std::uint8_t>(rng());
        for (auto& b : fu) b = static_cast<std::uint8_t>(rng());
        const std::uint32_t capacity = rng() % 8;
        SetFile* f = SetFileDecode(capacity, fs.data(), fs.size(), fu.empty() ? nullptr : fu.data(), fu.size());
        ASSERT_NE(f, nullptr);
        // Whole rows after the header, by integer division: 399 bytes give 367 / 32 = 11. The size
        // test comes first because the subtraction is unsigned and would wrap for a file shorter
        // than 32 bytes.
        const std::size_t rowsS = fs.size() >= 32 ? (fs.size() - 32) / 32 : 0;
        const std::size_t rowsU = fu.size() > 32 ? (fu.size() - 32) / 32 : 0;
        // An upper bound and not an equality, because a random header may ask for fewer rows than
        // the data holds.
        ASSERT_LE(f->count, rowsS + rowsU) << "round " << round;
        ASSERT_GE(f->capacity, f->count);
        ASSERT_GE(f->capacity, capacity);
        SetFileFree(f);
    }
    MemDeferredRelease(1);
}

TEST_F(SetObjectTest, LoadPicksTheTwoPlayerAndHardVariantsWithFallbacks) {
    odytest::TempDir dir;
    // The loader looks for this folder relative to the working directory, which is why the test
    // moves into the temporary one before loading.
    const auto gd = dir.path() / "resource" / "gd_PC";
    ASSERT_TRUE(setfile::WritePair(gd, "set0007", "", {Row(1, 0, 0, 0)}, {Row(2, 0, 0, 0)}));
    // Only the two-player "_s" exists; the hard pair exists in full.
    ASSERT_TRUE(setfile::WritePair(gd, "set0007", "_2p", {Row(3, 0, 0, 0), Row(3, 0, 0, 0)}, {}));
    // WritePair writes both files, so the second is removed to force the fallback to the plain
    // "_u" file.
    std::filesystem::remove(gd / "set0007_2p_u.bin");
    ASSERT_TRUE(setfile::WritePair(gd, "set0007", "_hd", {Row(4, 0, 0, 0)}, {Row(5, 0, 0, 0)}));
    odytest::ScopedCwd cwd(dir.path());
    SetStageNumber(7);
    struct Case {
        const char* what;
        std::uint8_t twoPlayers;
        std::int8_t mission;
        std::vector<std::uint16_t> ids;
    };
    // The ids show which file each row came from: 1 and 2 are the plain pair, 3 the two-player
    // file, 4 and 5 the hard pair. The last case matches the second, so two players take
    // precedence over the mission.
    const Case cases[] = {
        {"plain", 0, 0, {1, 2}},
        {"two players: 2p _s, plain _u", 1, 0, {3, 3, 2}},
        {"fifth mission: hard pair", 0, 4, {4, 5}},
        {"two players in the fifth mission", 1, 4, {3, 3, 2}},
    };
    for (const Case& c : cases) {
        TwoPlayerMode = c.twoPlayers;
        MissionNumber = c.mission;
        // With a null name the stage number chooses the file, here set0007.
        SetFile* f = SetFileLoad(nullptr, 2048);
        ASSERT_NE(f, nullptr) << c.what;
        std::vector<std::uint16_t> ids;
        for (std::uint32_t i = 0; i < f->count; ++i) ids.push_back(f->entries[i].id);
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(f->capacity, 2048u);
        SetFileFree(f);
    }
    TwoPlayerMode = 0;
    MissionNumber = 0;
    EXPECT_EQ(SetFileLoad("set0099", 16), nullptr);
    // SetFileRead takes exact names, so a missing second file fails the read and there is no
    // fallback as in SetFileLoad.
    EXPECT_EQ(SetFileRead(16, "set0007_s.bin", "missing_u.bin"), nullptr);
    // A "_u" file shorter than its header places nothing and is named.
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the file is read.
        std::ofstream(gd / "short_u.bin", std::ios::binary) << std::string(16, '\0');
        testing::internal::CaptureStderr();
        SetFile* f = SetFileRead(16, "set0007_s.bin", "short_u.bin");
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->count, 1u);
        EXPECT_NE(log.find("set file short_u.bin: 16 bytes hold no header"), std::string::npos) << log;
        SetFileFree(f);
    }
    SetStageNumber(0);
}

TEST_F(SetObjectTest, SpawnDistancesAndDespawnRange) {
    // Default distance 400: 399 units away spawns, 401 does not.
    SetFile* f = Decode({Row(0, 0, 0, 399), Row(0, 0, 0, -401)}, {});
    ASSERT_EQ(SetObjectInit(&PlacedList, f), 1);
    SetStatusRearm();
    Task* p1 = MakePlayer(0, {0, 0, 0});
    RunUpdate();
    EXPECT_EQ(SetStatusTable[0].flags & SetStatusAlive, SetStatusAlive);
    EXPECT_EQ(SetStatusTable[1].flags & SetStatusAlive, 0);
    // The despawn limit is 400 * 400 + 100. Being wider than the spawn distance, it keeps an
    // object at the edge from ending as soon as it is placed.
    EXPECT_FLOAT_EQ(SetStatusTable[0].rangeSq, 160100.0f);
    Task* ring = SetStatusTable[0].task;
    EXPECT_STREQ(ring->name, "RING   ");
    EXPECT_EQ(ring->setStatus, &SetStatusTable[0]);
    EXPECT_FLOAT_EQ(ring->work->position.z, 399.0f);
    // Once created it stays up to sqrt(160100) = 400.12 away.
    p1->work->position.z = 399.0f - 400.1f;
    // 400.1 squared is 160080.01, still under 160100; the 400.2 used next gives 160160.04 and is
    // over it.
    RunUpdate();
    EXPECT_EQ(SetStatusTable[0].flags & SetStatusAlive, SetStatusAlive);
    p1->work->position.z = 399.0f - 400.2f;
    RunUpdate(); // the object's exec sees it out of range and ends
    RunUpdate();
    EXPECT_EQ(SetStatusTable[0].flags & SetStatusAlive, 0);
    EXPECT_EQ(SetStatusTable[0].spawnCount, 1);
    // Coming back respawns it.
    p1->work->position.z = 0;
    RunUpdate();
    // The spawn count lives in the status record and not in the task, so it carries on across the
    // despawn.
    EXPECT_EQ(SetStatusTable[0].spawnCount, 2);
    SetObjectKill();
    SetFileFree(f);
}

TEST_F(SetObjectTest, ClipFlagsAlwaysFirstPassAndOwnDistance) {
    // The last two rows lie either side of the own distance of 50: 51 squared is 2601 and 49
    // squared is 2401, against 2500.
    SetFile* f = Decode({Row(1, 5000, 0, 0), Row(2, 0, 0, 5000), Row(3, 0, 0, 51), Row(3, 0, 0, 49)}, {});
    SetObjectInit(&PlacedList, f);
    SetStatusRearm();
    Task* p1 = MakePlayer(0, {0, 0, 0});
    RunUpdate();
    EXPECT_EQ(AliveCount(), 3) << "always, first pass and the near one";
    EXPECT_EQ(SetStatusTable[0].rangeSq, 0.0f) << "clip 0x2: never despawned by range";
    // The own distance gets the same margin as the default one: 2500 + 100.
    EXPECT_FLOAT_EQ(SetStatusTable[3].rangeSq, 2600.0f);
    EXPECT_EQ(SetStatusTable[2].flags & SetStatusAlive, 0);
    RunUpdate();
    RunUpdate();
    // The first-pass object despawned (it is far away) and does not come back by itself.
    EXPECT_EQ(SetStatusTable[0].flags & SetStatusAlive, SetStatusAlive);
    EXPECT_EQ(SetStatusTable[1].flags & SetStatusAlive, 0);
    // More updates with the player still far away show that the first pass is not repeated.
    for (int i = 0; i < 3; ++i) RunUpdate();
    EXPECT_EQ(SetStatusTable[1].spawnCount, 1);
    // ... until a player comes within range.
    p1->work->position = {0, 0, 4800};
    // The player is now 200 from the object at z = 5000, so the ordinary distance test places it.
    RunUpdate();
    EXPECT_EQ(SetStatusTable[1].spawnCount, 2);
    SetObjectKill();
    SetFileFree(f);
}

TEST_F(SetObjectTest, PlayerTwoAndTheCameraAsReferences) {
    SetFile* f = Decode({Row(0, 1000, 0, 0)}, {});
    SetObjectInit(&PlacedList, f);
    // No player and no camera: nothing happens.
    RunUpdate();
    EXPECT_EQ(AliveCount(), 0);
    // The camera places objects when player 1 is absent.
    TaskWork camera{};
    camera.position = {1000, 0, 100};
    CameraTaskWorkPtr = &camera;
    RunUpdate();
    EXPECT_EQ(AliveCount(), 1);
    Task* obj = SetStatusTable[0].task;
    // Player 1 far away; the camera keeps the object alive, except in a demo.
    MakePlayer(0, {0, 0, 0});
    // Player 1 is 1000 away, well past the limit, so only the camera at 100 can hold the object.
    RunUpdate();
    EXPECT_EQ(AliveCount(), 1);
    EXPECT_EQ(ObjectRangeCheckDefault(obj), 0);
    DemoMode = 1;
    // The check does more than report: when it returns 1 it has also ended the task.
    EXPECT_EQ(ObjectRangeCheckDefault(obj), 1);
    EXPECT_TRUE(TaskIsDying(obj));
    RunUpdate();
    EXPECT_EQ(AliveCount(), 0);
    // Player 2 near it: the two-player pass places it again.
    MakePlayer(1, {1000, 0, -300});
    // Demo mode is still on, so the camera, although near, does not count in the range check and
    // player 2 alone holds the object at 300.
    RunUpdate();
    EXPECT_EQ(AliveCount(), 1);
    DemoMode = 0;
    // The camera is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    CameraTaskWorkPtr = nullptr;
    SetObjectKill();
    SetFileFree(f);
}

TEST_F(SetObjectTest, PermanentDeletionKeepAliveRearmAndRestarts) {
    SetFile* f = Decode({Row(0, 0, 0, 10), Row(0, 0, 0, 20), Row(0, 0, 0, 30)}, {});
    SetObjectInit(&PlacedList, f);
    SetStatusRearm();
    Task* p1 = MakePlayer(0, {0, 0, 0});
    RunUpdate();
    ASSERT_EQ(AliveCount(), 3);
    // Object 0 is collected for good; object 1 keeps its state and survives a save-point restart.
    ObjectDeletePermanent(SetStatusTable[0].task);
    SetStatusTable[1].state = 5;
    // Each flag is for a later step: NoRearm has to bring the record through SetStatusRearm
    // unchanged, KeepRestart through SetStatusRestartKeep, and Object4 is a marker that shows
    // whether the other bits were touched.
    SetStatusTable[1].flags |= SetStatusKeepRestart | SetStatusNoRearm | SetStatusObject4;
    EXPECT_EQ(ObjectSetState(SetStatusTable[1].task), 5);
    SetStatusTable[2].flags |= SetStatusKeepAlive;
    p1->work->position.z = 5000;
    RunUpdate();
    RunUpdate();
    // Permanent deletion clears the active flag as well, and that is what stops the record from
    // spawning when the player returns.
    EXPECT_EQ(SetStatusTable[0].flags & (SetStatusActive | SetStatusAlive), 0);
    EXPECT_EQ(SetStatusTable[1].flags & SetStatusAlive, 0);
    EXPECT_EQ(SetStatusTable[2].flags & SetStatusAlive, SetStatusAlive) << "keep alive";
    p1->work->position.z = 0;
    RunUpdate();
    EXPECT_EQ(SetStatusTable[0].flags & SetStatusAlive, 0) << "not spawned again";
    // Re-arming brings back everything without flag 0x0010 and clears their state.
    SetStatusRearm();
    // Re-arming also opens the first pass again, so first-pass rows can be placed at any distance
    // once more.
    EXPECT_EQ(SetFirstPassDone, 0);
    EXPECT_EQ(SetStatusTable[0].flags & SetStatusActive, SetStatusActive);
    EXPECT_EQ(SetStatusTable[1].state, 5);
    EXPECT_EQ(SetStatusTable[1].flags & SetStatusObject4, SetStatusObject4);
    // Restart from a save point keeps 0x0020 only; from the start nothing.
    SetStatusRestartKeep();
    // The whole word is compared, so the alive, NoRearm and Object4 bits must be gone too. The
    // state is cleared even for a record that is kept.
    EXPECT_EQ(SetStatusTable[1].flags, SetStatusActive | SetStatusKeepRestart);
    EXPECT_EQ(SetStatusTable[1].state, 0);
    SetStatusRestart();
    EXPECT_EQ(SetStatusTable[1].flags, SetStatusActive);
    EXPECT_EQ(SetStatusTable[2].flags, SetStatusActive);
    SetObjectKill();
    SetFileFree(f);
}

TEST_F(SetObjectTest, SavedTransformIsUsedOnceAndFreedByRestart) {
    SetFile* f = Decode({Row(0, 0, 0, 10), Row(0, 0, 0, 20)}, {});
    SetObjectInit(&PlacedList, f);
    // The set code frees this block itself, so it has to come from the game's allocator.
    auto* saved = static_cast<SetSavedTransform*>(GAME_ALLOC(sizeof(SetSavedTransform)));
    *saved = {{1, 2, 3}, {0, 0, 300}, {4, 5, 6}};
    SetStatusTable[0].flags |= SetStatusSaved;
    SetStatusTable[0].saved = saved;
    auto* other = static_cast<SetSavedTransform*>(GAME_ALLOC(sizeof(SetSavedTransform)));
    *other = {};
    SetStatusTable[1].flags |= SetStatusSaved;
    SetStatusTable[1].saved = other;
    // The saved position (300 away) decides the range and the placement.
    MakePlayer(0, {0, 0, 0});
    RunUpdate();
    Task* t = SetStatusTable[0].task;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work->rotation[2], 3);
    // The row itself says z = 10, so 300 can only come from the saved transform.
    EXPECT_FLOAT_EQ(t->work->position.z, 300.0f);
    EXPECT_FLOAT_EQ(t->work->scale.y, 5.0f);
    // The flag must go together with the block, or a later spawn would read freed memory.
    EXPECT_EQ(SetStatusTable[0].flags & SetStatusSaved, 0);
    EXPECT_EQ(MemGuardWord(saved), GuardFreed);
    EXPECT_FLOAT_EQ(SetStatusTable[0].rangeSq, 160100.0f);
    SetStatusRestart();
    EXPECT_EQ(MemGuardWord(other), GuardFreed);
    SetObjectKill();
    SetFileFree(f);
}

TEST_F(SetObjectTest, RingTotalByObjectClass) {
    struct Case {
        const char* what;
        std::vector<setfile::Row> rows;
        int restart;
        int total;
    };
    // Ring groups drop the fraction and are then held to 1 through 8, so 5.9, 0 and 12 give 5 + 1
    // + 8 = 14. In the last case id 9 adds nothing, while 0x8000 counts as row 0 because the top
    // bit is not part of the index.
    const Case cases[] = {
        {"one ring", {Row(0, 0, 0, 0)}, 0, 1},
        {"item box x 1, 3, 4, 2", {Row(4, 0, 0, 0, 1), Row(4, 0, 0, 0, 3), Row(4, 0, 0, 0, 4), Row(4, 0, 0, 0, 2)}, 0, 35},
        {"ring group of 5, 0 (held to 1) and 12 (held to 8)",
         {Row(3, 0, 0, 0, 0, 0, 5.9f), Row(3, 0, 0, 0, 0, 0, 0), Row(3, 0, 0, 0, 0, 0, 12)}, 0, 14},
        {"from the restart total; other classes add nothing", {Row(1, 0, 0, 0), Row(0, 0, 0, 0)}, 20, 21},
        {"row index beyond the list", {Row(9, 0, 0, 0), Row(0x8000, 0, 0, 0)}, 0, 1},
    };
    for (const Case& c : cases) {
        // Set before SetObjectInit, which starts its count from this value: 20 and one ring make
        // 21.
        RestartRingTotal = static_cast<std::int16_t>(c.restart);
        SetFile* f = Decode(c.rows, {});
        SetObjectInit(&PlacedList, f);
        EXPECT_EQ(StageRingTotal, c.total) << c.what;
        EXPECT_EQ(CounterMirrorRecord.ringTotal, c.total) << c.what;
        SetObjectKill();
        SetFileFree(f);
    }
    // Without a set file the total is the restart total.
    RestartRingTotal = 7;
    // A null set file is not an error: the placement task is still created, with no records to
    // place.
    ASSERT_EQ(SetObjectInit(&PlacedList, nullptr), 1);
    EXPECT_EQ(SetStatusCount, 0);
    EXPECT_EQ(StageRingTotal, 7);
    EXPECT_NE(SetObjectTask, nullptr);
    SetObjectKill();
    EXPECT_EQ(SetObjectTask, nullptr);
}

TEST_F(SetObjectTest, AtMost1535EntriesAndRowsOutsideTheListAreNeverPlaced) {
    // Id 1 has no range test, so each of these rows is due whatever the distance, and only the
    // table limit and the list can hold one back.
    std::vector<setfile::Row> rows(1600, Row(1, 0, 0, 0));
    rows[5].id = 40; // beyond the five rows of the list
    SetFile* f = Decode(rows, {}, 2048);
    SetObjectInit(&PlacedList, f);
    EXPECT_EQ(SetStatusCount, 1535);
    MakePlayer(0, {0, 0, 0});
    // Level 0 alone is enough to run the placement pass.
    TaskRunLevel(0);
    // 1535 records less the one whose id is outside the list.
    EXPECT_EQ(AliveCount(), 1534);
    EXPECT_EQ(SetStatusTable[5].flags & SetStatusAlive, 0);
    // Records 0 to 1534 are in use, so index 1535 is the first one past them and must stay
    // untouched.
    EXPECT_EQ(SetStatusTable[1535].flags, 0);
    SetObjectKill();
    SetFileFree(f);
}

} // namespace
