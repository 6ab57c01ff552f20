/*
 * Exercises the small animals and their capture counter, from decoding their files to catching,
 * popping out, following and hiding. The decode and load tests hold a GL context, since decoding
 * hands textures to the render device; the behaviour tests run without one. Those share a fixture
 * that resets the global game state around each test and puts one player at the origin. They
 * create an animal near that player, call its exec once per simulated frame, and then read its
 * mode, the counter and globals such as Lives.
 */
#include "src/OBJECT/ObjectPhysics.h"

#include "graphics/kw/KwTexTable.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/mksample/MinimalFileBuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Sums every channel, so a test can compare the total before and after a call without knowing
// which channel a failure reports to.
unsigned DiagnosticsAll() {
    unsigned n = 0;
    for (int c = 0; c < kDiagnosticChannelCount; ++c) n += DiagnosticCount(static_cast<DiagnosticChannel>(c));
    return n;
}

int Decode(const std::string& image, MinimalSlot* slot) {
    return MinimalDecode(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(), slot);
}

// The textures go to the render device.
struct MinimalDevice {
    // The context is a member, so it exists before the constructor body sets the texture target
    // and is destroyed only after the destructor body has cleared that target. The target
    // therefore never outlives the context.
    odytest::GlTestContext gl;
    MinimalDevice() { TexConvSetTarget(kwDeviceTexConvTarget()); }
    ~MinimalDevice() { TexConvSetTarget(nullptr); }
};

// Each broken image differs from a good one in a single respect, so a failing case points at one
// check of the decoder. The cuts follow the layout: a 32-byte header, the model, the archive, then
// the motion at the end. The two huge sizes sit just below a 32-bit limit: 0x7FFFFFF0 + 32 no
// longer fits a signed int, and 0xFFFFFFF0 + 16 wraps to 0, so a bounds check that adds in 32 bits
// could let them through.
TEST(MinimalDecodeTest, GoodAndBrokenFiles) {
    MinimalDevice device;
    ASSERT_TRUE(device.gl.ok()) << device.gl.error();
    const mksample::MinimalFileParts parts = mksample::MinimalFilePartsOf(2, 0xFF808080u);
    const std::string good = mksample::MinimalFileImage(parts);
    struct Case {
        const char* what;
        std::string image;
        bool ok;
    };
    std::string noMotion = mksample::MinimalFileImage({parts.model, parts.archive, ""});
    const Case cases[] = {
        {"a good file", good, true},
        {"a good file without motion", noMotion, true},
        {"shorter than its header", good.substr(0, 20), false},
        {"cut in the archive", good.substr(0, 32 + parts.model.size() + 10), false},
        {"model size past the end", mksample::MinimalFileImage(parts, 0x7FFFFFF0), false},
        {"archive size past the end", mksample::MinimalFileImage(parts, -1, 0xFFFFFFF0u), false},
        {"model size zero", mksample::MinimalFileImage(parts, 0), false},
        {"seventeen textures", mksample::MinimalFileImage(mksample::MinimalFilePartsOf(17, 0xFF000000u)), false},
        {"a broken motion", good.substr(0, good.size() - 6), false},
    };
    for (const Case& c : cases) {
        // A fresh zeroed slot for each case, so a pointer found after a failed decode can only
        // have come from that decode.
        MinimalSlot slot = {};
        const unsigned before = DiagnosticsAll();
        EXPECT_EQ(Decode(c.image, &slot), c.ok ? 1 : 0) << c.what;
        if (c.ok) {
            EXPECT_NE(slot.model, nullptr) << c.what;
            EXPECT_NE(slot.texList, nullptr) << c.what;
            EXPECT_EQ(DiagnosticsAll(), before) << c.what;
        } else {
            EXPECT_EQ(slot.model, nullptr) << c.what << ": the slot stays empty";
            EXPECT_EQ(slot.texList, nullptr) << c.what;
            EXPECT_EQ(DiagnosticsAll(), before + 1) << c.what << ": one diagnostic";
        }
        // Runs for the failed cases too, so releasing an empty slot has to work.
        MinimalSlotRelease(&slot);
    }
}

// Every test starts on stage 3 in single-player mode with no animals carried. Reset must come
// before MakePlayer, because it frees all tasks and would take the player with them.
class MinimalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        player = odytest::MakePlayer(0);
        player->work->position = {0, 0, 0};
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        WorldConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        GravityReset();
        StageNumber = 3;
        TwoPlayerMode = 0;
        GameFreeze = 0;
        MinimalCarriedCount = 0;
        MinimalFree();
    }
    Task* player = nullptr;
    // Looked up at each call instead of being kept, so it follows whatever counter task currently
    // stands in entry 0.
    static MinimalCounter* Counter() { return MinimalCounterOf(MinimalCounterTasks[0]); }
    static void Run(Task* t, int frames) {
        // The dying check comes before each exec, so a task that ends early is not run again.
        for (int i = 0; i < frames && !TaskIsDying(t); ++i) t->exec(t);
    }
};

TEST_F(MinimalTest, StageRowsAndTheSampleFiles) {
    MinimalDevice device;
    ASSERT_TRUE(device.gl.ok()) << device.gl.error();
    // The sample files are found relative to the working directory, which is restored when the
    // guard leaves scope.
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    const std::int32_t* row = MinimalStageRow(3);
    EXPECT_EQ(row[0], 3);
    EXPECT_EQ(row[4], 15);
    for (int stage : {46, 60, 1, 2}) EXPECT_EQ(MinimalStageRow(stage)[2], 0) << stage;
    MinimalLoad();
    // The sample tree holds the stage's first two kinds; the other three are missing.
    EXPECT_NE(MinimalSlots[0].model, nullptr);
    EXPECT_NE(MinimalSlots[1].model, nullptr);
    EXPECT_FLOAT_EQ(MinimalSlots[0].motionSpeed, 0.42f);
    EXPECT_EQ(MinimalSlots[2].model, nullptr);
    ASSERT_NE(Counter(), nullptr);
    EXPECT_EQ(Counter()->maximum, 20);
    // Freed here while the device still exists. TearDown calls MinimalFree again once the device
    // is gone, and by then the slots are empty.
    MinimalFree();
    for (const MinimalSlot& s : MinimalSlots) EXPECT_EQ(s.model, nullptr);
}

// The cases bracket the reach of each character: character 0 catches at 6.9 aside but not at 7.1,
// and at 9.9 above but not at 10. Reach goes upwards only, as the animal 5 below is missed.
// Character 7 catches at 11.9 aside and 17.9 above together, about 21.5 away in a straight line.
TEST_F(MinimalTest, CaptureRadiiByCharacter) {
    struct Case {
        int character;
        float dx, dy;
        bool caught;
    };
    const Case cases[] = {
        {0, 6.9f, 0, true}, {0, 7.1f, 0, false}, {0, 0, 9.9f, true},  {0, 0, 10, false},
        {0, 0, -5, false},  {6, 10.9f, 0, true}, {6, 0, 14.9f, true}, {7, 11.9f, 17.9f, true},
    };
    for (const Case& c : cases) {
        CharacterWorkOf(player)->characterId = static_cast<std::int8_t>(c.character);
        // The animal sits dx aside and dy above the player.
        Task* a = MinimalCreate(-c.dx, c.dy, 0, 0, 1);
        ASSERT_NE(a, nullptr);
        a->exec(a);
        EXPECT_EQ(a->work->mode == 2, c.caught) << c.character << " " << c.dx << "," << c.dy;
        // Freed before the next case, so only one animal is ever near the player.
        TaskFree(a);
    }
}

TEST_F(MinimalTest, CapturesCountUpToTheMaximumAndGiveALife) {
    MinimalCounterCreate(0);
    ASSERT_NE(Counter(), nullptr);
    // Lowered to 2 so that two counted captures fill the counter.
    Counter()->maximum = 2;
    const std::int16_t lives = Lives[0];
    Task* a = MinimalCreate(0, 0, 0, 0, 1);
    Run(a, 1);
    EXPECT_EQ(Counter()->count, 1);
    EXPECT_EQ(Counter()->state, 1);
    Task* b = MinimalPopOutUncounted(0, 0, 0, 0);
    // A popped-out animal can't be caught while its timer runs. Clearing the timer, putting it
    // back on the player and setting mode 1 makes it catchable in a single update.
    MinimalWorkOf(b)->timer = 0;
    b->work->position = {0, 0, 0};
    MinimalWorkOf(b)->mode = 1;
    Run(b, 1);
    EXPECT_EQ(b->work->mode, 2) << "caught";
    EXPECT_EQ(Counter()->count, 1) << "an uncounted animal leaves the counter";
    Task* c = MinimalCreate(0, 0, 0, 0, 1);
    Run(c, 1);
    EXPECT_EQ(Counter()->count, 2);
    EXPECT_EQ(Counter()->state, 5) << "full";
    // The counter's own executor is run here, long enough to hand out the reward. Exactly one life
    // may come from one filling, however many updates follow.
    for (int i = 0; i < 40; ++i) MinimalCounterExecutor(MinimalCounterTasks[0]);
    EXPECT_EQ(Lives[0], lives + 1);
    Task* d = MinimalCreate(0, 0, 0, 0, 1);
    Run(d, 1);
    EXPECT_EQ(Counter()->count, 2) << "at the maximum it stays there";
    EXPECT_EQ(Counter()->state, 5) << "and gives one more life";
}

TEST_F(MinimalTest, PoppedOutAnimalsBlinkUntilCatchableAndCaughtOnesEnd) {
    Task* a = MinimalPopOut(0, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MinimalWorkOf(a)->slot, 4) << "group 0 is slot 4";
    EXPECT_FLOAT_EQ(MinimalWorkOf(a)->verticalSpeed, 2.5f);
    MinimalWorkOf(a)->mode = 1;  // standing beside the player, no land to hop on here
    int frames = 0;
    // The count includes the update that makes the capture, so 60 means 59 updates left the animal
    // alone and the 60th caught it. The cap of 100 ends the loop if no capture happens.
    while (a->work->mode != 2 && frames < 100) {
        a->exec(a);
        ++frames;
    }
    EXPECT_EQ(frames, 60) << "not catchable during its first 60 updates";
    a->exec(a);
    EXPECT_TRUE(TaskIsDying(a)) << "it ends at the update after its capture";
}

// With the animal straight above or exactly on the player, the horizontal distance is zero. A
// direction made by dividing by that length would be 0/0, and the NaN would stay in the position
// from then on.
TEST_F(MinimalTest, FollowersRightUnderThePlayerStayPut) {
    for (int kind : {9, 1}) {
        Task* a = MinimalCreate(0, 0, 0, 0, 5);
        MinimalWorkOf(a)->kind = kind;
        MinimalWorkOf(a)->timer = 100;  // not caught meanwhile
        a->work->position = {0, kind == 9 ? 5.0f : 0.0f, 0};
        a->exec(a);
        EXPECT_FALSE(std::isnan(a->work->position.x)) << kind;
        EXPECT_FALSE(std::isnan(a->work->position.z)) << kind;
        TaskFree(a);
    }
}

// The number 42 appears on both sides: the animal first offers it as the player's action icon, and
// the player's mode is then set to 42 as the answer. Only the update after that answer moves the
// animal to mode 5 with a timer of 60.
TEST_F(MinimalTest, HiddenAnimalsOfferTheCallInRange) {
    Task* a = MinimalCreate(5, 0, 0, 0, 2);
    a->work->scale.x = 10;
    a->exec(a);
    EXPECT_EQ(CharacterWorkOf(player)->actionIcon, 42);
    EXPECT_NE(a->work->mode, 2) << "a hidden animal is not caught";
    player->work->mode = 42;
    a->exec(a);
    EXPECT_EQ(MinimalWorkOf(a)->mode, 5);
    EXPECT_EQ(MinimalWorkOf(a)->timer, 60);
}

} // namespace
