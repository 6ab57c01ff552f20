/*
 * Feeds raw controller port records to PadStateRefresh and checks the globals it derives from
 * them: stick angle and strength, menu bits with key repeat, per-player pad states and the jump
 * and action flags. A test sets a port, calls the refresh once per simulated update and then reads
 * the results, so the order of updates matters wherever a press, repeat or change is measured
 * against the update before. The later tests drive the demo buffer through the same refresh, with
 * DemoMode 2 storing input at the index ClockFrameCount and DemoMode 1 playing it back. The last
 * two take that buffer through its 44-byte big-endian file form.
 */
#include "tests/support/FlowTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include <filesystem>

namespace padtest {

class PadRecords : public ::testing::Test {
protected:
    void SetUp() override {
        flowtest::ResetFlow();
        GameInputActive = 1;
        PlayerControl[0] = PlayerControl[1] = 1;
        // The repeat counters carry over from one update to the next, so a leftover count would
        // shift the update numbers the repeat test expects.
        for (int i = 0; i < PadPortCount; ++i) MenuHeld[i] = MenuPressed[i] = MenuRepeatCounter[i] = 0;
    }
    void TearDown() override { flowtest::ResetFlow(); }
};

// Each axis first loses a dead zone of 14, the rest is divided by 50, and the cube of the
// resulting length, capped at 1, is the strength. For (30, 30) both axes keep 16, the length is
// sqrt(512), and (sqrt(512)/50)^3 is about 0.0927. Angles count 0x10000 to a full turn, with
// positive y at 0x4000.
TEST_F(PadRecords, StickAngleAndStrengthFromTheMainStick) {
    struct Case {
        int x, y;
        std::uint32_t angle;
        float strength;
    };
    const Case cases[] = {
        {20, 0, 0, 0.001728f},      // (6/50)^3
        {64, 0, 0, 1.0f},           // capped
        {-14, 14, 0, 0.0f},         // centred
        {0, 30, 0x4000, 0.032768f}, // down
        {0, -30, 0xC000, 0.032768f},
        {-30, 0, 0x8000, 0.032768f},
        {30, 30, 0x2000, static_cast<float>(std::sqrt(512.0) * 512.0 / 125000.0)},
        {-30, -30, 0xA000, static_cast<float>(std::sqrt(512.0) * 512.0 / 125000.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.x << ", " << c.y);
        flowtest::Port(0)->stickX = static_cast<std::int16_t>(c.x);
        flowtest::Port(0)->stickY = static_cast<std::int16_t>(c.y);
        PadStateRefresh();
        EXPECT_EQ(StickAngle[0], c.angle);
        EXPECT_NEAR(StickStrength[0], c.strength, 1e-5);
    }
}

// The strengths run 0, 1, 1, 0, 1, so the third update shows that a stick held over gives no
// second push, and the fifth that letting go arms it again.
TEST_F(PadRecords, StickPushedOnlyWhenStrengthCrossesHalf) {
    const int xs[] = {0, 64, 64, 0, 64};
    const int pushed[] = {0, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        flowtest::Port(0)->stickX = static_cast<std::int16_t>(xs[i]);
        PadStateRefresh();
        EXPECT_EQ(StickPushed[0], pushed[i]) << "update " << i;
    }
}

TEST_F(PadRecords, HeldDirectionRepeatsAfterThirtyOneUpdatesThenEverySix) {
    std::vector<int> repeats;
    for (int update = 0; update < 50; ++update) {
        KwControllerRecord* port = flowtest::Port(0);
        port->held = PadDown;
        // The port reports the press on update 0 only, so any later menu press must come from the
        // repeat counter.
        port->pressed = update == 0 ? std::uint32_t{PadDown} : 0u;
        PadStateRefresh();
        if (MenuPressed[0] & PadDown) repeats.push_back(update);
    }
    EXPECT_EQ(repeats, (std::vector<int>{0, 31, 37, 43, 49}));
    // The stick folds in as a direction with its own press.
    flowtest::ReleasePorts();
    PadStateRefresh();
    flowtest::Port(1)->stickX = -60;
    PadStateRefresh();
    EXPECT_EQ(MenuPressed[1] & PadLeft, PadLeft);
    EXPECT_EQ(GameMenuPressed[1] & PadLeft, PadLeft);
    // The stick has not moved since the last refresh, so its direction is still held but is no
    // longer a new press.
    PadStateRefresh();
    EXPECT_EQ(MenuPressed[1] & PadLeft, 0u);
}

TEST_F(PadRecords, PlayerWithoutControlGetsClearedRecords) {
    PlayerControl[1] = 0;
    flowtest::PressOnPort(0, PadA);
    flowtest::PressOnPort(1, PadA | PadB);
    flowtest::Port(1)->stickX = 100;
    // Several updates show that the record stays cleared while the port keeps reporting its
    // buttons. A cleared record has every notHeld bit set, since that field is the complement of
    // held.
    for (int update = 0; update < 3; ++update) {
        PadStateRefresh();
        EXPECT_EQ(PadStates[0].held, PadA);
        EXPECT_EQ(PadStates[1].held, 0u);
        EXPECT_EQ(PadStates[1].notHeld, 0xFFFFFFFFu);
        EXPECT_EQ(PadStates[1].stickX, 0);
        EXPECT_EQ(StickStrength[1], 0.0f);
    }
    EXPECT_EQ(JumpPressed[0], 1);
    EXPECT_EQ(JumpPressed[1], 0);
    // Without game input every game record is cleared, but the menu bits still follow the ports.
    GameInputActive = 0;
    PadStateRefresh();
    EXPECT_EQ(PadStates[0].held, 0u);
    EXPECT_EQ(MenuHeld[1] & PadB, PadB);
    EXPECT_EQ(GameMenuHeld[1], 0u);
}

TEST_F(PadRecords, PortWithoutFullSupportCountsAsNotConnected) {
    // The missing bits are 0x0E. Having some of the required bits is not enough, and the held A
    // button must not reach the menu bits either.
    flowtest::Port(2)->support = 0xF0600; // lacks bits of 0xF060E
    flowtest::Port(2)->held = PadA;
    PadStateRefresh();
    EXPECT_EQ(PadPortConnected[2], 0u);
    EXPECT_EQ(PadPlayerPort[2], -1);
    EXPECT_EQ(MenuHeld[2], 0u);
    EXPECT_EQ(PadPortConnected[0], 1u);
}

TEST_F(PadRecords, ActionPressCountsOnlyWhenNotAlreadyHeld) {
    flowtest::PressOnPort(0, PadB);
    PadStateRefresh();
    EXPECT_EQ(ActionPressed[0], 1);
    // X goes down while B is still held: no new action press.
    flowtest::Port(0)->held = PadB | PadX;
    flowtest::Port(0)->pressed = PadX;
    flowtest::Port(0)->previous = PadB;
    PadStateRefresh();
    EXPECT_EQ(ActionHeld[0], 1);
    EXPECT_EQ(ActionPressed[0], 0);
}

TEST_F(PadRecords, DemoPlaybackFeedsRecordedInputAndReleasedIsTheChange) {
    DemoMode = 1;
    DemoRecords[0] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0, 0.0f, 0, 0.0f};
    DemoRecords[1] = {{PadA, 0}, {PadA, 0}, {40, 0}, {-20, 0}, {1, 0}, {0, 0}, 0x1234, 0.5f, 0, 0.0f};
    flowtest::Port(0)->stickX = 90; // the live stick is replaced in playback
    // Frame 0 plays the empty record first, so the previous buttons are 0 when frame 1 brings A,
    // and 0 ^ PadA gives the released value checked below.
    ClockFrameCount = 0;
    PadStateRefresh();
    ClockFrameCount = 1;
    PadStateRefresh();
    EXPECT_EQ(PadStates[0].held, PadA);
    EXPECT_EQ(PadStates[0].released, PadA); // previous ^ held: a new press is also "released"
    EXPECT_EQ(PadStates[0].stickX, 40);
    EXPECT_EQ(StickAngle[0], 0x1234u);
    EXPECT_EQ(StickStrength[0], 0.5f);
    EXPECT_EQ(StickPushed[0], 1);
    EXPECT_EQ(JumpPressed[0], 1);
}

TEST_F(PadRecords, DemoIndexStopsAtTheEndOfTheBuffer) {
    DemoMode = 2;
    flowtest::PressOnPort(0, PadA);
    const DemoRecord before = DemoRecords[DemoRecordCount - 1];
    ClockFrameCount = DemoRecordCount; // one past the last record
    PadStateRefresh();
    EXPECT_EQ(std::memcmp(&before, &DemoRecords[DemoRecordCount - 1], sizeof before), 0);
    // The last valid index must still be written, which shows that the limit is not one record
    // short.
    ClockFrameCount = DemoRecordCount - 1;
    PadStateRefresh();
    EXPECT_EQ(DemoRecords[DemoRecordCount - 1].held[0], PadA);
    // Playback past the end gives no input.
    DemoMode = 1;
    ClockFrameCount = 1000000;
    PadStateRefresh();
    EXPECT_EQ(PadStates[0].held, 0u);
    EXPECT_EQ(StickStrength[0], 0.0f);
}

TEST_F(PadRecords, RecordedDemoIsReadBackByTheStageLoader) {
    odytest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "resource" / "gd_PC");
    // The demo files are found by a path relative to the working directory, so the test runs
    // inside its own temporary tree.
    odytest::ScopedCwd cwd(dir.path());

    DemoMode = 2;
    const std::uint32_t buttons[] = {0, PadA, PadA | PadRight, PadB, 0};
    for (std::uint32_t i = 0; i < 5; ++i) {
        ClockFrameCount = i;
        flowtest::Port(0)->held = buttons[i];
        flowtest::Port(0)->pressed = buttons[i];
        flowtest::Port(0)->stickX = static_cast<std::int16_t>(10 * i);
        flowtest::Port(0)->stickY = static_cast<std::int16_t>(-30 * static_cast<int>(i));
        flowtest::Port(1)->held = PadX;
        PadStateRefresh();
    }
    DemoRecord recorded[5];
    std::memcpy(recorded, DemoRecords, sizeof recorded);
    ASSERT_TRUE(DemoRecordWrite("demo05_2p.bin"));
    const std::string bytes = odytest::ReadFileBytes(dir.path() / "resource" / "gd_PC" / "demo05_2p.bin");
    ASSERT_EQ(bytes.size(), 5 * 44u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[44 + 3]), PadA); // big-endian held word of record 1

    // The non-zero fill makes sure that the matching records, and the empty one after them, come
    // from the load and not from the recording.
    std::memset(DemoRecords, 0xAB, sizeof DemoRecords);
    ASSERT_TRUE(DemoLoad(5, true));
    EXPECT_EQ(std::memcmp(recorded, DemoRecords, sizeof recorded), 0);
    EXPECT_EQ(DemoRecords[5].held[0], 0u); // beyond the file: no input

    // A file larger than the demo area is refused without writing past it.
    dir.write("resource/gd_PC/demo07.bin", std::string(DemoAreaSize + 44, '\x01'));
    // The file is all 0x01 bytes, so a held word decoded from it would not be zero.
    EXPECT_FALSE(DemoLoad(7, false));
    EXPECT_EQ(DemoRecords[0].held[0], 0u);
}

TEST_F(PadRecords, DemoImagesOfAnySizeDecodeInsideTheirBytes) {
    std::mt19937 rng(44);
    for (int round = 0; round < 300; ++round) {
        // Every fiftieth round comes close to the full area, the others stay below 2000 bytes.
        // Sizes are rarely a multiple of 44: 100 bytes make two whole records, the 12 left over
        // are dropped, and record 2 must read as no input.
        const std::size_t size = round % 50 == 0 ? DemoAreaSize - round : rng() % 2000;
        std::vector<std::uint8_t> image(size);
        for (auto& b : image) b = static_cast<std::uint8_t>(rng());
        DemoDecode(image.data(), image.size());
        const std::size_t whole = std::min<std::size_t>(size / 44, DemoRecordCount);
        // When the image fills the whole buffer there is no following record to look at.
        if (whole < static_cast<std::size_t>(DemoRecordCount)) {
            ASSERT_EQ(DemoRecords[whole].held[0], 0u);
        }
        // Every whole record encodes back to its bytes (the two padding bytes aside).
        std::vector<std::uint8_t> again(whole * 44);
        DemoEncode(again.data(), static_cast<int>(whole));
        for (std::size_t i = 0; i < again.size(); ++i) {
            // The image bytes are random, and what stands in the padding is not kept by a decode
            // and encode.
            if (i % 44 == 24 || i % 44 == 25) continue;
            ASSERT_EQ(again[i], image[i]) << "round " << round << " byte " << i;
        }
    }
}

} // namespace padtest
