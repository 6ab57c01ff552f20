// A headless run: objects placed from the sample tree's set files, a scripted player
// running through them, the task levels and the collision pass each update; spawns,
// despawns and contacts are logged.
#include "tests/support/TestSupport.h"
#include "tests/support/WorldTestSupport.h"

#include <algorithm>
#include <string>

namespace {

using namespace worldtest;

std::vector<std::string> RunLog;
int RunUpdateNumber = 0;

void RunLogLine(const char* what, Task* t) {
    RunLog.push_back(std::to_string(RunUpdateNumber) + " " + what + " " + t->name + " z=" +
                     std::to_string(static_cast<int>(t->work->position.z)));
}

void PlacedDestructor(Task* t) {
    if (t->work) RunLogLine("despawn", t);
}

void PlacedRingExec(Task* t) {
    if (ObjectRangeCheckDefault(t)) return;
    if (ColliGetPlayerHitTask(t)) {
        RunLogLine("collect", t);
        ObjectDeletePermanent(t);
        return;
    }
    ColliRegister(t);
}

void PlacedSolidExec(Task* t) {
    if (ObjectRangeCheckDefault(t)) return;
    if (Task* p = ColliGetPlayerHitTask(t)) RunLogLine("touched by player", t), (void)p;
    ColliRegister(t);
}

// The rows' inits: create the record from the kind's shape, then run as the object.
const CollisionShape RingShape = Shape(ColliFormSphere, 5);
const CollisionShape SpringShape = Shape(ColliFormCylinder, 6, 5, 0, {0, 5, 0}, 0x01);
const CollisionShape BoxShape = Shape(ColliFormBox, 5, 5, 5, {0, 5, 0}, 0x01);

void InitWith(Task* t, const CollisionShape& s, int kind, TaskFunc exec) {
    RunLogLine("spawn", t);
    t->destructor = PlacedDestructor;
    ColliInit(t, &s, 1, kind);
    t->exec = exec;
    exec(t);
}
void RingInit(Task* t) { InitWith(t, RingShape, 6, PlacedRingExec); }
void SpringInit(Task* t) { InitWith(t, SpringShape, 4, PlacedSolidExec); }
void BoxInit(Task* t) { InitWith(t, BoxShape, 4, PlacedSolidExec); }

const ObjectListRow SampleRows[] = {
    {TaskWithWork, 2, 0x10, 0, RingInit, "RING   "},
    {TaskWithWork, 2, 0x00, 0, SpringInit, "SPRA   "},
    {TaskWithWork, 2, 0x30, 0, BoxInit, "ITEMBOX"},
    {TaskWithWork, 2, 0x04, 0, SpringInit, "FAR    "},
};
const ObjectList SampleList{4, SampleRows};

// The scripted player: one body, a path of positions, its history kept like the player's own.
std::vector<KwVector> PlayerPath;
void ScriptedPlayerExec(Task* t) {
    const KwVector p = PlayerPath[std::min<std::size_t>(RunUpdateNumber, PlayerPath.size() - 1)];
    t->work->position = {p.x, p.y, p.z};
    odytest::PlayerHistoryPush(0, p);
    ColliRegister(t);
}

class PlacementRunTest : public WorldTest {};

TEST_F(PlacementRunTest, PlayerRunsThroughTheSampleStage) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    SetStageNumber(1);
    SetFile* file = SetFileLoad(nullptr, 2048);
    ASSERT_NE(file, nullptr) << "sample set files";
    ASSERT_EQ(file->count, 8u);

    // Stage start as the stage flow does it.
    ColliStageInit();
    GravityReset();
    ObjectSharedStateReset();
    ASSERT_EQ(SetObjectInit(&SampleList, file), 1);
    SetStatusRearm();
    EXPECT_EQ(StageRingTotal, 15) << "5 rings and an item box of 10";

    Task* player = TaskCreateWithWork(1, "PLAYER", ScriptedPlayerExec, TaskWithWork | TaskWithVelocityWork);
    const CollisionShape body = Shape(ColliFormBody, 5, 5, 3, {0, 5, 0});
    ColliInit(player, &body, 1, 0);
    EXPECT_TRUE(odytest::MakePlayerOf(player, 0));
    // Out along +z to 900, then back to the start.
    PlayerPath.clear();
    for (int z = 0; z <= 900; z += 10) PlayerPath.push_back({0, 0, static_cast<float>(z)});
    for (int z = 900; z >= 0; z -= 10) PlayerPath.push_back({0, 0, static_cast<float>(z)});

    RunLog.clear();
    for (RunUpdateNumber = 0; RunUpdateNumber < static_cast<int>(PlayerPath.size()); ++RunUpdateNumber) {
        TaskRunLevels();
        ColliUpdate();
    }
    std::string all;
    for (const std::string& line : RunLog) all += line + "\n";
    SCOPED_TRACE(all);
    auto has = [&](const std::string& line) { return std::find(RunLog.begin(), RunLog.end(), line) != RunLog.end(); };
    auto count = [&](const std::string& part) {
        return std::count_if(RunLog.begin(), RunLog.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    // The first pass: the four rings within 400, spring, item box, and the far first-pass object,
    // which finds itself out of range in its first exec, is freed the next update and never returns.
    // (The spawn pass of update n sees the player where update n - 1 put it.)
    EXPECT_TRUE(has("0 spawn RING    z=50"));
    EXPECT_TRUE(has("0 spawn RING    z=350"));
    EXPECT_FALSE(has("0 spawn RING    z=450"));
    EXPECT_TRUE(has("0 spawn SPRA    z=250"));
    EXPECT_TRUE(has("0 spawn ITEMBOX z=300"));
    EXPECT_TRUE(has("0 spawn FAR     z=3000"));
    EXPECT_TRUE(has("1 despawn FAR     z=3000"));
    EXPECT_EQ(count(" spawn FAR"), 1);
    // The fifth ring (10 above the path) appears once the player is within 400 of it:
    // at z = 50 the squared distance is 400^2 + 10^2, at z = 60 it is in range.
    EXPECT_TRUE(has("7 spawn RING    z=450"));
    // Each ring is touched in the update the player passes it and collected in the next.
    EXPECT_TRUE(has("6 collect RING    z=50"));
    EXPECT_TRUE(has("46 collect RING    z=450"));
    EXPECT_EQ(count("collect RING"), 5);
    // Out of range: the spring despawns beyond 400.12 and comes back on the way home; collected
    // rings never come back.
    EXPECT_TRUE(has("66 despawn SPRA    z=250"));
    EXPECT_EQ(count(" spawn SPRA"), 2);
    EXPECT_EQ(count(" spawn RING"), 5);
    EXPECT_EQ(count("touched by player"), 0) << "the spring and the item box stand beside the path";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SetStatusTable[i].flags & SetStatusActive, 0);

    SetObjectKill();
    TaskFreeAll();
    SetFileFree(file);
    SetStageNumber(0);
}

TEST_F(PlacementRunTest, SolidObjectsPushTheRunnerAside) {
    // The runner walks into the spring: the cylinder's solid mask moves kind 0 bodies.
    SetFile* file = nullptr;
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        SetStageNumber(1);
        file = SetFileLoad(nullptr, 2048);
        SetStageNumber(0);
    }
    ASSERT_NE(file, nullptr);
    ColliStageInit();
    SetObjectInit(&SampleList, file);
    SetStatusRearm();
    Task* player = TaskCreateWithWork(1, "PLAYER", ScriptedPlayerExec, TaskWithWork | TaskWithVelocityWork);
    const CollisionShape body = Shape(ColliFormBody, 5, 5, 3, {0, 5, 0});
    ColliInit(player, &body, 1, 0);
    EXPECT_TRUE(odytest::MakePlayerOf(player, 0));
    PlayerPath.assign(1, KwVector{24, 0, 250}); // 6 from the spring's axis: overlap 5
    RunLog.clear();
    for (RunUpdateNumber = 0; RunUpdateNumber < 3; ++RunUpdateNumber) {
        TaskRunLevels();
        ColliUpdate();
        if (RunUpdateNumber == 1) {
            // Side contact: gap 6 - 5 - 6 = -5, k = 4.9, half of it along -x.
            EXPECT_NEAR(player->work->position.x, 24 - 2.45f, 1e-3f);
            EXPECT_EQ(ColliGetObjectHitTask(player)->name, std::string("SPRA   "));
        }
    }
    EXPECT_NE(std::find(RunLog.begin(), RunLog.end(), "2 touched by player SPRA    z=250"), RunLog.end());
    SetObjectKill();
    TaskFreeAll();
    SetFileFree(file);
}

} // namespace
