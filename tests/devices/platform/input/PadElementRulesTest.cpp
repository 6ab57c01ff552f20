// Element, dead-zone and key-code rules of the engine input devices.
#include "platform/input/InputDevices.h"
#include "platform/input/KeyCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace pad_element_rules_test {
using namespace Runix::Input;

namespace {

// Sets the left stick only. The tests count on a new PadRawState being at rest in its other
// fields.
PadRawState PadWithStick(int16_t lx, int16_t ly) {
    PadRawState s;
    s.thumbLX = lx;
    s.thumbLY = ly;
    return s;
}

} // namespace

TEST(PadElementRules, StickAxisDeadZoneAndScale) {
    struct Case {
        int16_t raw;
        float expected;
    };
    const Case cases[] = {
        {0, 0.0f},
        {static_cast<int16_t>(0.24f * 32768), 0.0f},  // the edge itself reads 0
        {static_cast<int16_t>(-0.24f * 32768), 0.0f},
        {7000, 0.0f},
        {-32768, -1.0f},
        {static_cast<int16_t>(-0.62f * 32768), -0.5f},
        {16384, (0.5f - 0.24f) / 0.76f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // The same raw value goes to both axes, so one table checks X and Y alike.
        PadRawState s = PadWithStick(c.raw, c.raw);
        EXPECT_NEAR(PadElementAnalog(s, PadElementLeftStickX), c.expected, 1e-3f);
        EXPECT_NEAR(PadElementAnalog(s, PadElementLeftStickY), c.expected, 1e-3f);
    }
    // The range is lopsided: -32768 gives exactly -1, but 32767 / 32768 falls just short of 1 and
    // comes out near 0.99996. Code that waits for exactly 1.0 would not see a stick pushed fully
    // to the positive side.
    float top = PadElementAnalog(PadWithStick(32767, 0), PadElementLeftStickX);
    EXPECT_LT(top, 1.0f);
    EXPECT_GT(top, 0.9999f);
}

// A trigger is divided by 255, loses a dead zone of 0.1 and is stretched by 1 / 0.9. Being down
// needs more than leaving the dead zone: about 0.5 is not down yet, about 0.6 is.
TEST(PadElementRules, TriggerDeadZoneAndThreshold) {
    struct Case {
        uint8_t raw;
        float expected;
        bool down;
    };
    const Case cases[] = {
        {0, 0.0f, false},
        {25, 0.0f, false}, // 0.098 lies inside the 0.1 dead zone
        {255, 1.0f, true},
        {static_cast<uint8_t>(std::lround((0.5f * 0.9f + 0.1f) * 255)), 0.5f, false},
        {static_cast<uint8_t>(std::lround((0.6f * 0.9f + 0.1f) * 255)), 0.6f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.raw));
        PadRawState s;
        s.leftTrigger = c.raw;
        s.rightTrigger = c.raw;
        // The tolerance covers rounding to a byte. One raw step is 1 / 255 / 0.9, about 0.0044, so
        // rounding costs up to 0.0022: the 0.5 case becomes raw 140 and reads 0.499.
        EXPECT_NEAR(PadElementAnalog(s, PadElementLeftTrigger), c.expected, 3e-3f);
        EXPECT_NEAR(PadElementAnalog(s, PadElementRightTrigger), c.expected, 3e-3f);
        EXPECT_EQ(PadElementDown(s, PadElementLeftTrigger), c.down);
    }
}

TEST(PadElementRules, ButtonElementsFollowTheTable) {
    struct Case {
        int32_t element;
        uint16_t bit;
    };
    const Case cases[] = {
        {0, PadRawA},          {1, PadRawB},           {2, PadRawX},         {3, PadRawY},
        {4, PadRawLeftShoulder}, {5, PadRawRightShoulder}, {6, PadRawBack},  {7, PadRawStart},
        {8, PadRawLeftThumb},  {9, PadRawRightThumb},  {32, PadRawDpadUp},   {33, PadRawDpadDown},
        {34, PadRawDpadLeft},  {35, PadRawDpadRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        PadRawState s;
        s.buttons = c.bit;
        EXPECT_TRUE(PadElementDown(s, c.element));
        EXPECT_EQ(PadElementAnalog(s, c.element), 1.0f);
        // Every bit except the tested one, which shows that the element depends on no other
        // button. The cast is needed because ~ widens the value to int.
        s.buttons = static_cast<uint16_t>(~c.bit);
        EXPECT_FALSE(PadElementDown(s, c.element));
    }
    PadRawState all;
    // With all bits set, an element wrongly tied to any button would read as down. The codes below
    // lie between or outside those in the table.
    all.buttons = 0xFFFF;
    for (int32_t e : {10, 20, 31, 42, 77, 80, -1}) {
        SCOPED_TRACE(e);
        EXPECT_FALSE(PadElementDown(all, e));
        EXPECT_EQ(PadElementAnalog(all, e), 0.0f);
    }
}

TEST(PadElementRules, RadialStickDeadZoneKeepsDirection) {
    // Each axis alone is inside the dead zone, the vector is not.
    PadRawState s = PadWithStick(6000, 6000); // length 0.259
    // Each axis is 6000 / 32768 = 0.183, below 0.24, but the vector's length is 0.259. The dead
    // zone is taken from the length, which becomes (0.259 - 0.24) / 0.76 = 0.025, and x and y are
    // scaled alike, so the direction stays.
    StickVector v = PadElementStick(s, PadElementLeftStick);
    EXPECT_GT(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.x, v.y);
    EXPECT_EQ(PadElementAnalog(s, PadElementLeftStickX), 0.0f);
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    EXPECT_NEAR(length, (std::sqrt(2.0f) * 6000 / 32768 - 0.24f) / 0.76f, 1e-4f);
    // Asked for the whole stick, the analog value is the length of the scaled vector, while a
    // single axis element above still uses its own dead zone and reads 0.
    EXPECT_NEAR(PadElementAnalog(s, PadElementLeftStick), length, 1e-6f);

    // 5000 on both axes gives a length of 0.216, still inside the dead zone, so both parts are
    // exactly 0.
    StickVector inside = PadElementStick(PadWithStick(5000, -5000), PadElementLeftStick);
    EXPECT_EQ(inside.x, 0.0f);
    EXPECT_EQ(inside.y, 0.0f);

    PadRawState right;
    right.thumbRY = -32768;
    StickVector down = PadElementStick(right, PadElementRightStick);
    EXPECT_NEAR(down.y, -1.0f, 1e-6f);
    EXPECT_TRUE(PadElementDown(right, PadElementRightStick));
    EXPECT_FALSE(PadElementDown(right, PadElementLeftStick));
    StickVector none = PadElementStick(right, PadElementLeftStickX);
    EXPECT_EQ(none.x, 0.0f);
}

TEST(KeyCodes, TableMatchesTheGamesKeyNumbers) {
    struct Case {
        int32_t code;
        uint8_t scan;
        SDL_Scancode sdl;
    };
    // Each row is checked in three directions: code to scan code, code to SDL key, and SDL key
    // back to code. Keys that share a base scan code stay apart: keypad Enter is 0x9C, Return's
    // 0x1C plus 0x80, and they have codes 105 and 27.
    const Case cases[] = {
        {0, 0x01, SDL_SCANCODE_ESCAPE},    {27, 0x1C, SDL_SCANCODE_RETURN},
        {56, 0x39, SDL_SCANCODE_SPACE},    {120, 0xC8, SDL_SCANCODE_UP},
        {125, 0xD0, SDL_SCANCODE_DOWN},    {122, 0xCB, SDL_SCANCODE_LEFT},
        {123, 0xCD, SDL_SCANCODE_RIGHT},   {44, 0x2D, SDL_SCANCODE_X},
        {43, 0x2C, SDL_SCANCODE_Z},        {15, 0x10, SDL_SCANCODE_Q},
        {105, 0x9C, SDL_SCANCODE_KP_ENTER}, {71, 0x48, SDL_SCANCODE_KP_8},
        {115, 0xB5, SDL_SCANCODE_KP_DIVIDE}, {54, 0x37, SDL_SCANCODE_KP_MULTIPLY},
        {129, 0xDB, SDL_SCANCODE_LGUI},    {91, 0x79, SDL_SCANCODE_INTERNATIONAL4},
        {143, 0xED, SDL_SCANCODE_MEDIASELECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyCodeScanCode(c.code), c.scan);
        EXPECT_EQ(KeyCodeSdlScancode(c.code), c.sdl);
        EXPECT_EQ(KeyCodeFromSdlScancode(c.sdl), c.code);
    }
    EXPECT_EQ(KeyCodeScanCode(-1), 0);
    EXPECT_EQ(KeyCodeScanCode(144), 0);
    // Codes without an SDL key hold SDL_SCANCODE_UNKNOWN, so looking that value up must give -1
    // and not the first such code.
    EXPECT_EQ(KeyCodeFromSdlScancode(SDL_SCANCODE_UNKNOWN), -1);
    EXPECT_EQ(KeyCodeFromSdlScancode(SDL_SCANCODE_F24), -1);

    // Scan codes ascend, and no SDL key reaches two codes.
    std::set<int> sdlSeen;
    for (int k = 0; k < KeyboardCodeCount; ++k) {
        if (k > 0) {
            // Strictly less, so this rules out duplicate scan codes as well as a wrong order.
            EXPECT_LT(KeyCodeScanCode(k - 1), KeyCodeScanCode(k)) << k;
        }
        SDL_Scancode sdl = KeyCodeSdlScancode(k);
        // Codes without an SDL key are skipped: they share one value, which would fail the
        // uniqueness check, and there is no way back from it to a code.
        if (sdl == SDL_SCANCODE_UNKNOWN) continue;
        EXPECT_TRUE(sdlSeen.insert(sdl).second) << k;
        EXPECT_EQ(KeyCodeFromSdlScancode(sdl), k);
    }
}

} // namespace pad_element_rules_test
