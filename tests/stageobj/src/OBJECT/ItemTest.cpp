// Item icons, the item panel, the blasts and the item boxes.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace stageobjtest;

// Follows an item from its kind to its effect: scale x chooses the kind, a touch or an attack
// breaks the box, and the player gets rings, a life or a blast while the panel shows an icon.
// Boxes run through whole frames, whereas the panel and the blasts are stepped by running task
// level 3 alone. Results are read from globals such as Rings, Lives, Score, ItemPanelTasks and
// ExplosionBlastManager, so the world is reset around each test.
class ItemTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
};

TEST_F(ItemTest, IconTextureByKindAndModel) {
    struct Case {
        std::int32_t kind, model, texture;
    };
    // Kind 10 adds the model for models 0 to 8, so model 4 gives 14; any other model falls back to
    // 10. Kind 9 ignores the model, and kinds outside 0 to 10 give -1.
    for (const Case c : {Case{0, 0, 0}, Case{9, 3, 9}, Case{10, -1, 10}, Case{10, 0, 10}, Case{10, 4, 14},
                         Case{10, 8, 18}, Case{10, 9, 10}, Case{10, 120, 10}, Case{11, 0, -1}, Case{-1, 0, -1},
                         Case{-40, 2, -1}}) {
        EXPECT_EQ(ItemIconTexture(c.kind, c.model), c.texture) << c.kind << " " << c.model;
    }
    const KwVector at = {320, 240, 0.5f};
    EXPECT_EQ(ItemPanelIconDraw2D(11, &at, 64), 0);
    EXPECT_EQ(ItemPanelIconDraw2D(-3, &at, 64), 0) << "negative kinds draw nothing";
    EXPECT_EQ(ItemPanelIconDraw(-3, &at, 0, 6), 0);
}

TEST_F(ItemTest, PanelSlidesInHoldsAndShrinks) {
    ItemPanelAdd(0, 3);
    Task* panel = ItemPanelTasks[0];
    ASSERT_NE(panel, nullptr);
    const ItemPanelQueue* q = ItemPanelQueueOf(panel);
    int frames = 0;
    while (panel->work->mode == 1 && frames < 100) {
        TaskRunLevel(3);
        ++frames;
    }
    EXPECT_EQ(frames, 13) << "from -60 to 320 in 13 frames";
    EXPECT_EQ(q->entries[0].x, 320.0f);
    int hold = 0;
    while (panel->work->mode == 2 && hold < 200) {
        TaskRunLevel(3);
        ++hold;
    }
    EXPECT_EQ(hold, 61);
    int shrink = 0;
    // ItemPanelTasks[0] is tested first, because the panel must not be read once it has ended.
    while (ItemPanelTasks[0] && panel->work->mode == 3 && shrink < 200) {
        TaskRunLevel(3);
        ++shrink;
    }
    EXPECT_EQ(shrink, 60);
    TaskRunLevel(3);
    EXPECT_EQ(ItemPanelTasks[0], nullptr) << "the panel ends with its row";
}

TEST_F(ItemTest, PanelTargetsAndLimits) {
    ItemPanelAdd(0, 7);
    EXPECT_EQ(ItemPanelTasks[0], nullptr) << "code 7 never shows";
    ItemPanelAdd(2, 1);
    EXPECT_EQ(ItemPanelTasks[0], nullptr);
    HudVisible = 0;
    ItemPanelAdd(0, 1);
    EXPECT_EQ(ItemPanelTasks[0], nullptr) << "nothing while the HUD is off";
    HudVisible = 1;
    for (int code : {0, 1, 2}) ItemPanelAdd(0, code);
    Task* panel = ItemPanelTasks[0];
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 20; ++i) TaskRunLevel(3);
    const ItemPanelQueue* q = ItemPanelQueueOf(panel);
    // Three icons stand 80 apart around the middle at 320, with the first one added on the right.
    EXPECT_EQ(q->entries[0].x, 400.0f);
    EXPECT_EQ(q->entries[1].x, 320.0f);
    EXPECT_EQ(q->entries[2].x, 240.0f);
    // A full row drops further items instead of writing past it.
    for (int i = 0; i < 30; ++i) ItemPanelAdd(0, 1);
    // 33 items were offered in all, and the count stops at the capacity.
    EXPECT_EQ(q->count, ItemPanelCapacity);
}

TEST_F(ItemTest, BlastGrowsToItsRadiusAndEnds) {
    const KwVector centre = {0, 0, 0};
    ASSERT_NE(ExplosionBlastAdd(&centre, 500.0f), nullptr);
    EXPECT_EQ(BlastTestHook, &ExplosionBlastTest);
    const KwVector at10 = {10, 0, 0}, at5 = {5, 0, 0};
    std::vector<float> radii;
    int updates = 0;
    while (ExplosionBlastManager && updates < 100) {
        TaskRunLevel(3);
        ++updates;
        if (const ExplosionBlast* b = ExplosionBlastList()) {
            radii.push_back(b->radius);
            // The radius grows by 10 an update, so this holds after the first one. It takes 50
            // updates to reach 500.
            if (b->radius == 10.0f) {
                EXPECT_EQ(ExplosionBlastTest(&at10), 0) << "at the radius is not inside";
                EXPECT_EQ(ExplosionBlastTest(&at5), 1);
            }
        }
    }
    EXPECT_EQ(radii.size(), 50u);
    EXPECT_EQ(radii.back(), 500.0f);
    EXPECT_EQ(updates, 51) << "freed in the 51st update";
    EXPECT_EQ(BlastTestHook, nullptr) << "no blast: enemies are not asked";
    // Two bombs share one manager.
    ExplosionBlastAdd(&centre, 30.0f);
    Task* manager = ExplosionBlastManager;
    TaskRunLevel(3);
    ExplosionBlastAdd(&at10, 30.0f);
    EXPECT_EQ(ExplosionBlastManager, manager);
    // The new blast is put at the head of the list and has not run yet; the older one behind it
    // has grown once.
    EXPECT_EQ(ExplosionBlastList()->radius, 0.0f);
    EXPECT_EQ(ExplosionBlastList()->next->radius, 10.0f);
}

TEST_F(ItemTest, ItemKindsOfScale) {
    struct Case {
        float scale;
        std::int32_t kind;
    };
    // Cut to a whole number and held within 0 to 10: 10.5 and 25 both give 10, and -300 gives 0.
    for (const Case c : {Case{2.7f, 2}, Case{-3.0f, 0}, Case{25.0f, 10}, Case{10.5f, 10}, Case{0.2f, 0},
                         Case{-300.0f, 0}}) {
        EXPECT_EQ(ItemKindOfScale(c.scale), c.kind) << c.scale;
    }
}

TEST_F(ItemTest, GroundBoxBreaksOnceGivesItemAndStaysBroken) {
    Task* player = Player(0, {0, 0, 0}, false);
    Task* box = Place(ItemBoxExec, {0, 0, 0}, {3.0f, 0, 0});
    ASSERT_TRUE(player && box);
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    box->setStatus = &status;
    // The player stands at the box from the start, so these frames cover growing, breaking and
    // giving the item.
    Frames(15);
    EXPECT_EQ(box->work->mode, 4) << "grown, broken, based";
    EXPECT_EQ(Rings[0], 10) << "kind 3: ten rings";
    EXPECT_EQ(Score, 100u);
    EXPECT_TRUE(status.flags & SetStatusObject4) << "remembered broken";
    ASSERT_NE(ItemPanelTasks[0], nullptr);
    // Box kinds and panel codes are numbered differently: ten rings are kind 3 in a box but code 0
    // on the panel.
    EXPECT_EQ(ItemPanelQueueOf(ItemPanelTasks[0])->entries[0].code, 0);
    Frames(5);
    EXPECT_EQ(Rings[0], 10) << "a broken box gives nothing more";
    // Placed again: it comes back broken.
    box->setStatus = nullptr;
    TaskFree(box);
    Task* again = Place(ItemBoxExec, {0, 0, 0}, {3.0f, 0, 0});
    again->setStatus = &status;
    Frame();
    // The flag in the status takes it to the broken state in its first frame.
    EXPECT_EQ(again->work->mode, 4);
    // The status is a local that is gone before TearDown resets the world, so the box must not
    // keep a pointer to it.
    again->setStatus = nullptr;
}

TEST_F(ItemTest, ExtraLifeComesOnceAndDeadPlayersGetNothing) {
    Task* box = Place(ItemBoxExec, {0, 0, 0}, {2.7f, 0, 0});
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusKeepRestart;  // the life was taken, the box not broken
    box->setStatus = &status;
    Frame();
    EXPECT_EQ(ItemBoxKind(box), 9) << "an empty box";
    box->setStatus = nullptr;
    TaskFree(box);

    Task* player = Player(0, {0, 0, 0}, false);
    CharacterWorkOf(player)->powerFlags |= PlayerPowerDead;
    Task* life = Place(ItemBoxExec, {0, 0, 0}, {2.0f, 0, 0});
    Frames(15);
    EXPECT_EQ(life->work->mode, 4) << "breaks all the same";
    // Kind 2 would have raised this to 4.
    EXPECT_EQ(Lives[0], 3) << "no item for a dead player";
    EXPECT_EQ(ItemPanelTasks[0], nullptr);
}

TEST_F(ItemTest, AnAttackGivesTheItemToItsOwner) {
    Task* box = Place(ItemBoxExec, {0, 0, 0}, {4.0f, 0, 0});
    // Stands 300 away, so contact cannot be what breaks the box.
    Player(1, {0, 0, 300});
    Frames(12);
    // The attack has to wait until the box has finished growing.
    ASSERT_EQ(box->work->mode, 2);
    EnemyWorkOf(box)->attackerPlayer = 1;
    box->work->flags |= 4;
    Frame();
    EXPECT_EQ(Rings[1], 20) << "kind 4: twenty rings to player 1";
}

TEST_F(ItemTest, FloatingBoxBurstsAway) {
    Task* player = Player(0, {0, 14, 0}, false);
    Task* box = Place(ItemBoxAirExec, {0, 0, 0}, {-3.0f, 0, 0});
    ASSERT_TRUE(player && box);
    Frame();
    // Scale -3 is held at 0, so the box takes kind 0.
    EXPECT_EQ(box->work->id, 0) << "a negative scale counts as 0, not a wrapped byte";
    int frames = 0;
    while (box->exec != TaskFree && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(box->work->scale.z, 5.0f) << "burst to five times its size and gone";
    EXPECT_EQ(Score, 200u) << "kind 0: the speed-up";
}

TEST_F(ItemTest, GiftsWithoutABox) {
    Player(0, {0, 0, 0});
    // The first argument is a gift code, not a box kind, and the second is the player: code 0
    // gives ten rings.
    ItemGiveToPlayer(0, 0);
    EXPECT_EQ(Rings[0], 10);
    ItemGiveToPlayer(7, 0);
    ItemGiveToPlayer(4, 0);
    EXPECT_NE(ExplosionBlastManager, nullptr) << "a bomb bursts at the player";
    ItemGiveToPlayer(10, 0);
    EXPECT_EQ(Lives[0], 4);
}

} // namespace
