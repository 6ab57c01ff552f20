// Controller records: button remapping, press / release edges, stick conversion,
// ports with an error word and the port codes.
#include "src/Kwutil/KwController.h"

#include <gtest/gtest.h>

#include "platform/input/Controllers.h"

#include <cstring>

namespace kwutil_controller_test {

// Feeds raw pad records for four ports through the conversion and checks the global library
// records that come out. Each port's record also points at a status word, which the fixture
// supplies. A test fills the current records and calls Frame, which converts them against the
// previous ones and then makes them the previous ones, so successive calls act as successive
// frames. The remaining tests check the button map, the stick scaling and the port lookup on their
// own.
class KwControllerRecords : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(previous, 0, sizeof previous);
        std::memset(current, 0, sizeof current);
        for (int p = 0; p < 4; ++p) {
            // A marker value, so a status of 0 or 0x101 seen later must have been written by the
            // conversion.
            status[p] = 0xDEAD;
            KwControllerRecord* r = kwGetControllerRecord(p * 6);
            *r = KwControllerRecord{};
            // Has to follow the reset of the record, which would otherwise clear the pointer
            // again.
            r->info = &status[p];
        }
    }
    void TearDown() override {
        // The records outlive the fixture but the status words do not, so the pointers are cleared
        // before those go away.
        for (int p = 0; p < 4; ++p) kwGetControllerRecord(p * 6)->info = nullptr;
    }
    // One frame: the current records become the next frame's previous.
    void Frame() {
        kwConvertControllerRecords(current, previous);
        // Must come after the conversion: copying first would make both frames equal, and no press
        // or release would show.
        std::memcpy(previous, current, sizeof previous);
    }
    RawPadRecord previous[4];
    RawPadRecord current[4];
    std::uint32_t status[4];
};

TEST(KwControllerRemap, EveryRawButtonMapsToItsLibraryBit) {
    struct Case { std::uint32_t raw, library; };
    const Case cases[] = {
        {RawPadLeft, 0x0040}, {RawPadRight, 0x0080}, {RawPadDown, 0x0020}, {RawPadUp, 0x0010},
        {RawPadL, 0x20000},   {RawPadR, 0x10000},    {0x0010, 0x0100},      {RawPadA, 0x0004},
        {RawPadB, 0x0002},    {RawPadX, 0x0400},     {RawPadY, 0x0200},     {RawPadStart, 0x0008},
        {0x2000, 0},          {0x10000 | RawPadA, 0x0004},  // unknown and high raw bits drop out
        {RawPadA | RawPadStart | RawPadUp, 0x0004 | 0x0008 | 0x0010},
    };
    for (const Case& c : cases) EXPECT_EQ(kwRemapButtons(c.raw), c.library) << std::hex << c.raw;
}

TEST(KwControllerRemap, StickConversionTruncatesTowardZero) {
    struct Case { std::int32_t raw; std::int16_t x, y; };
    // The values fit a scale of 128/72 with the fraction cut off: 40 gives 71.1 and so 71, and -40
    // gives -71, where rounding down would give -72. Y is the same with its sign turned.
    const Case cases[] = {{127, 225, -225}, {-128, -227, 227}, {0, 0, 0}, {1, 1, -1}, {-1, -1, 1}, {40, 71, -71}, {-40, -71, 71}};
    for (const Case& c : cases) {
        EXPECT_EQ(kwConvertStickX(c.raw), c.x) << c.raw;
        EXPECT_EQ(kwConvertStickY(c.raw), c.y) << c.raw;
    }
}

TEST_F(KwControllerRecords, HeldButtonPressesOnceAndReleasesOnce) {
    const KwControllerRecord& r = *kwGetControllerRecord(0);
    current[0].buttons = RawPadA;
    Frame();
    EXPECT_EQ(r.held, 0x0004u);
    EXPECT_EQ(r.notHeld, ~0x0004u);
    EXPECT_EQ(r.pressed, 0x0004u);
    EXPECT_EQ(r.released, 0u);
    Frame();  // still held
    EXPECT_EQ(r.held, 0x0004u);
    EXPECT_EQ(r.pressed, 0u);
    EXPECT_EQ(r.released, 0u);
    current[0].buttons = RawPadB;  // A up, B down in the same frame
    Frame();
    EXPECT_EQ(r.held, 0x0002u);
    // The edges compare this frame with the last: B is down now and was not before, so it is
    // pressed; A was down and is not now, so it is released.
    EXPECT_EQ(r.pressed, 0x0002u);
    EXPECT_EQ(r.released, 0x0004u);
    current[0].buttons = 0;
    Frame();
    EXPECT_EQ(r.pressed, 0u);
    EXPECT_EQ(r.released, 0x0002u);
    Frame();
    EXPECT_EQ(r.released, 0u);
}

TEST_F(KwControllerRecords, AxesTriggersSupportAndStatus) {
    // The fields run error, buttons, main stick, second stick, triggers. The second stick comes
    // through unscaled, unlike the main one.
    current[1] = {0, RawPadStart, 127, 127, -5, 300, 0x12345, 255};
    Frame();
    const KwControllerRecord& r = *kwGetControllerRecord(6);
    EXPECT_EQ(r.support, 0x001F07FEu);
    EXPECT_EQ(r.stickX, 225);
    EXPECT_EQ(r.stickY, -225);  // up on the raw stick is negative here
    EXPECT_EQ(r.stick2X, -5);
    EXPECT_EQ(r.stick2Y, 300);
    EXPECT_EQ(r.triggerL, 0x2345);  // low 16 bits
    EXPECT_EQ(r.triggerR, 255);
    EXPECT_EQ(status[1], 0x101u);
    EXPECT_EQ(r.held, 0x0008u);
}

TEST_F(KwControllerRecords, PortWithErrorKeepsItsLastValues) {
    current[2].buttons = RawPadX;
    current[2].stickX = 72;
    Frame();
    const KwControllerRecord& r = *kwGetControllerRecord(12);
    ASSERT_EQ(r.held, 0x0400u);
    // A nonzero error word comes with new buttons and stick values, and the conversion must ignore
    // them: support and status drop to 0 while held and stickX stay as they were.
    current[2] = {1, RawPadY, -72, 0, 0, 0, 0, 0};
    Frame();
    EXPECT_EQ(r.support, 0u);
    EXPECT_EQ(status[2], 0u);
    EXPECT_EQ(r.held, 0x0400u);
    // 72 * 128 / 72 = 128, still from the frame before the error.
    EXPECT_EQ(r.stickX, 128);
    // Clearing the error is enough: the Y button already in the record is taken up on the next
    // frame.
    current[2].error = 0;
    Frame();
    EXPECT_EQ(r.support, 0x001F07FEu);
    EXPECT_EQ(status[2], 0x101u);
    EXPECT_EQ(r.held, 0x0200u);
}

TEST(KwControllerPorts, OnlyTheFourPortCodesGiveRecords) {
    EXPECT_NE(kwGetControllerRecord(0), nullptr);
    EXPECT_EQ(kwGetControllerRecord(6), kwGetControllerRecord(0) + 1);
    EXPECT_EQ(kwGetControllerRecord(18), kwGetControllerRecord(0) + 3);
    // A code is the port number times 6, so 24 would be a fifth port, and values between the
    // multiples or below zero name none.
    for (int code : {-6, -1, 1, 5, 7, 24, 100}) EXPECT_EQ(kwGetControllerRecord(code), nullptr) << code;
}

} // namespace kwutil_controller_test
