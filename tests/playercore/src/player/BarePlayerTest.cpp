// The bare player on the sample data library's test land: loaded as a stage
// loads a character, it stands, runs to the right under a scripted stick
// through its running rows with cross-fades, brakes and stops, writing its
// position history every update.
#include "tests/playercore/src/player/BarePlayerFixture.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/misc/MiniEvent.h"
#include "tools/minievent/MiniEventBuild.h"
#include "tools/land/TestLandCourse.h"
#include "tools/player/PlayerFileBuild.h"
#include "tests/support/BarePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace playertest;

class BarePlayerTest : public BarePlayerFixture {
protected:
    void SetUp() override {
        BarePlayerFixture::SetUp();
        w_->position = {-180.0f, 0.0f, -120.0f};
        w_->flags |= PlayerStatusGround;
        LandPolyBuild();
    }
};

TEST_F(BarePlayerTest, StandsRunsRightThroughItsRunningRowsAndStops) {
    EXPECT_NE(PlayerModelTable[3].model, nullptr) << "the sample lead's head";
    EXPECT_NE(PlayerMotionTable[7].motion, nullptr) << "the run under its second number";
    EXPECT_EQ(PlayerMotionTable[7].motion, PlayerMotionTable[1].motion);

    for (int i = 0; i < 30; ++i) Update(0.0f);
    EXPECT_EQ(task_->work->mode, 0);
    EXPECT_EQ(cw_->motion.currentRow, BareRowStand);
    EXPECT_EQ(cw_->motion.playState, 3);
    EXPECT_FLOAT_EQ(task_->work->position.x, -180.0f);
    EXPECT_NEAR(task_->work->position.y, 0.0f, 1e-4f);
    EXPECT_GE(cw_->idleCounter, 29);

    std::vector<int> rows;
    bool blendedBetweenCycles = false;
    float lastX = task_->work->position.x;
    float lastSpeed = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Update(1.0f);
        const int row = cw_->motion.currentRow;
        if (rows.empty() || rows.back() != row) rows.push_back(row);
        if (cw_->motion.playState == 2 && row != BareRowWalk && cw_->motion.blend->capturedNodes == 31)
            blendedBetweenCycles = true;
        EXPECT_GE(task_->work->position.x, lastX);
        EXPECT_GE(cw_->localVelocity.x, lastSpeed);
        lastX = task_->work->position.x;
        lastSpeed = cw_->localVelocity.x;
        // The history's newest entry is where the update left the player.
        KwVector p;
        ASSERT_EQ(PlayerGetHistory(0, 0, &p, nullptr), 1);
        ASSERT_FLOAT_EQ(p.x, task_->work->position.x);
    }
    EXPECT_EQ(task_->work->mode, 1);
    EXPECT_EQ(task_->work->rotation[1] & 0xFFFF, 0) << "faces right";
    EXPECT_EQ(rows, (std::vector<int>{BareRowWalk, BareRowJog, BareRowRun}));
    EXPECT_TRUE(blendedBetweenCycles);
    EXPECT_GT(cw_->localVelocity.x, cw_->physics.runSpeed);
    EXPECT_NEAR(task_->work->position.z, -120.0f, 1e-3f);
    EXPECT_NEAR(task_->work->position.y, 0.0f, 1e-4f);

    rows.clear();
    for (int i = 0; i < 120; ++i) {
        Update(0.0f);
        const int row = cw_->motion.currentRow;
        if (rows.empty() || rows.back() != row) rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<int>{BareRowBrake, BareRowStand}));
    EXPECT_FLOAT_EQ(cw_->localVelocity.x, 0.0f);
    const float stopped = task_->work->position.x;
    Update(0.0f);
    EXPECT_FLOAT_EQ(task_->work->position.x, stopped);
    EXPECT_EQ(task_->work->mode, 0);
    KwVector before;
    ASSERT_EQ(PlayerGetHistory(0, 150, &before, nullptr), 1);
    EXPECT_LT(before.x, stopped);
}

TEST_F(BarePlayerTest, OffTheFloorItFallsAndLandsAndItsDestructorEmptiesTheTables) {
    task_->work->position = {0.0f, 30.0f, -120.0f};
    task_->work->flags &= static_cast<std::uint16_t>(~PlayerStatusGround);
    Update(0.0f);
    EXPECT_EQ(task_->work->mode, 10);
    EXPECT_EQ(cw_->motion.requestedRow, 15) << "the common fall row";
    for (int i = 0; i < 60 && !(task_->work->flags & PlayerStatusGround); ++i) Update(0.0f);
    EXPECT_TRUE(task_->work->flags & PlayerStatusGround);
    EXPECT_NEAR(task_->work->position.y, 0.0f, 1e-4f);
    TaskFree(task_);
    EXPECT_EQ(PlayerTasks[0], nullptr);
    EXPECT_EQ(PlayerModelTable[0].model, nullptr);
    EXPECT_EQ(PlayerMotionTable[1].motion, nullptr);
    EXPECT_NE(PlayerMotionTable[250].motion, nullptr) << "the shared motions stay";
}

// A player whose model is absent has nothing to draw: its body points rest at
// the body's centre, where effects aimed at it still find it.
TEST_F(BarePlayerTest, WithoutItsModelItsBodyPointsRestAtTheBodysCentre) {
    KwObject* const model = PlayerModelTable[0].model;
    ASSERT_NE(model, nullptr);
    PlayerModelTable[0].model = nullptr;
    task_->work->position = {10.0f, 2.0f, 3.0f};
    task_->display(task_);
    PlayerModelTable[0].model = model;
    for (const KwVector& point : cw_->bodyPoints) {
        EXPECT_FLOAT_EQ(point.x, 10.0f);
        EXPECT_FLOAT_EQ(point.y, 2.0f + cw_->physics.centerHeight);
        EXPECT_FLOAT_EQ(point.z, 3.0f);
    }
}

// Held by a mini event, the lead draws the event's attachments (a turning cube
// and a still one) in place of its replaceable part, the deformed node.
TEST_F(BarePlayerTest, InAMiniEventItsAttachmentsTakeThePlaceOfItsParts) {
    minieventbuild::SlotParts lead;
    lead.entries.resize(3);
    lead.entries[0].tree = chunkbuild::CubeTree(0.5f);
    lead.entries[0].motion = playerbuild::TurningMotion(30, 1, 4096.0f);
    lead.entries[2].tree = chunkbuild::CubeTree(0.25f);
    const auto data = minieventbuild::EventData(1, 60, -1, {}, {}, {lead});
    const std::uint32_t at = static_cast<std::uint32_t>(data[8]) << 24 | data[9] << 16 | data[10] << 8 | data[11];
    MiniEventPartsRecord parts;
    std::vector<void*> blocks;
    ASSERT_TRUE(MiniEventPartsDecode(data.data(), data.size(), at, parts, blocks));

    // Strip chunks: one per drawn body node, one for a cube (a plain model's
    // draw starts its own count).
    kwChunkDrawCounters() = {};
    task_->display(task_);
    const std::uint32_t body = kwChunkDrawCounters().stripChunks;
    ASSERT_GT(body, 1u);
    MiniEventPartsRecord none = {};
    PlayerTakeForMiniEvent(0, &none);
    ASSERT_EQ(task_->work->mode, 54);
    kwChunkDrawCounters() = {};
    task_->display(task_);
    EXPECT_LT(kwChunkDrawCounters().stripChunks, body) << "the parts are hidden while the body is drawn";
    EXPECT_FALSE(PlayerModelTable[21].model->child->flags & kKwObjectHidden) << "and shown again";
    PlayerTakeForMiniEvent(0, &parts);
    kwChunkDrawCounters() = {};
    task_->display(task_);
    EXPECT_EQ(kwChunkDrawCounters().stripChunks, 1u) << "the still cube, drawn after the body";
    EXPECT_FALSE(PlayerModelTable[21].model->child->flags & kKwObjectHidden);
    PlayerReturnFromMiniEvent(0);
    EXPECT_EQ(cw_->miniEventParts, nullptr);
    for (void* block : blocks) kwFreeChunk(block);
}

// The effects find their character data in the sample tree: the flute drawn
// in the player's hands tells where its notes leave from (its node, 1.5 in
// front, turned with the player), and the pose effect circles a posing player.
TEST_F(BarePlayerTest, TheFluteAndThePoseEffectDrawFromTheirCharacterData) {
    w_->position = {10.0f, 2.0f, 3.0f};
    w_->rotation[1] = 0;
    PlayerEnterAction46(w_, cw_);
    ASSERT_EQ(TasksNamed("psExecuteFlute"), 1);
    Task* flute = TaskLevelHeads[3];
    while (std::strcmp(flute->name, "psExecuteFlute") != 0) flute = flute->next;
    cw_->motion.currentRow = 82;
    cw_->motion.frame = 0.0f;
    flute->exec(flute);
    kwChunkDrawCounters() = {};
    flute->display(flute);
    EXPECT_GT(kwChunkDrawCounters().stripChunks, 0u);
    const auto* w = static_cast<const PlayerFluteWork*>(flute->userData.pointer);
    EXPECT_NEAR(w->tip.x, 10.0f, 1e-3f);
    EXPECT_NEAR(w->tip.y, 2.0f, 1e-3f);
    EXPECT_NEAR(w->tip.z, 3.0f - 1.5f, 1e-3f) << "turned half round with the player's heading 0";
    EXPECT_NEAR(w->direction.z, -1.0f, 1e-3f);

    PlayerStartVictoryPose(0, 119);
    ASSERT_EQ(TasksNamed("PoseEffectMan"), 1);
    Task* pose = TaskLevelHeads[2];
    while (std::strcmp(pose->name, "PoseEffectMan") != 0) pose = pose->next;
    kwChunkDrawCounters() = {};
    pose->display(pose);
    EXPECT_EQ(kwChunkDrawCounters().stripChunks, 4u) << "four sparks";
}

// A water current along the test land's pool takes the bare player (code 35)
// and carries it toward the pool's far end, where it lets go.
TEST_F(BarePlayerTest, AWaterCurrentCarriesItThroughThePool) {
    using namespace testland;
    const float z = (PoolZ0 + PoolZ1) * 0.5f;
    const PathPoint1 points[2] = {{0, 0, 90.0f, PoolX0 + 5, -10.0f, z}, {0, 0, 0.0f, PoolX1 - 5, -10.0f, z}};
    PathData current = {1, 2, 90.0f, points, PathCtrlCurrent};
    PathData* list[] = {&current, nullptr};
    ASSERT_EQ(PathManagerInit(list), 1);
    w_->position = {PoolX0 + 15, -10.0f, z};
    w_->flags &= static_cast<std::uint16_t>(~PlayerStatusGround);

    int taken = -1;
    for (int i = 0; i < 40 && taken < 0; ++i) {
        Update(0.0f);
        if (w_->mode == 52) taken = i;
    }
    ASSERT_GE(taken, 0) << "in the water within the current's reach";
    EXPECT_EQ(cw_->carrierObject, &current);
    EXPECT_TRUE(w_->flags & PlayerStatusPath);
    const float startX = w_->position.x;
    int ride = 0;
    while (w_->mode == 52 && ride < 300) {
        Update(0.0f);
        ++ride;
    }
    EXPECT_GT(w_->position.x, startX + 20.0f) << "carried along the path";
    EXPECT_LT(ride, 300) << "let go at the path's end";
    EXPECT_FALSE(w_->flags & PlayerStatusPath);
}

} // namespace
