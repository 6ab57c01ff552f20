// Screen tint timelines at chosen frames, the table lookups and register 70.
#include "src/Kwutil/KwTint.h"

#include <gtest/gtest.h>

#include "graphics/rendercore/NullRenderDevice.h"

#include <memory>

namespace kwutil_tint_test {

namespace rc = Runix::RenderCore;

// Compares three floats and leaves a fourth, where there is one, to the caller.
void ExpectRgb(const float* rgb, float r, float g, float b) {
    EXPECT_NEAR(rgb[0], r, 1e-5f);
    EXPECT_NEAR(rgb[1], g, 1e-5f);
    EXPECT_NEAR(rgb[2], b, 1e-5f);
}

// The fade lasts 30 frames on either side of the key. At frame 85, 15 frames before the start, t
// is 15 / 30 = 0.5 and red is 0.2 * 0.5 + 0.5 = 0.6. Frames 70 and 230 are the outer ends, already
// fully white.
TEST(KwTintTimeline, OneKeyFadesInAndOutOverThirtyFrames) {
    const KwTintKey key = {100, 200, 0.2f, 0.4f, 0.6f};
    // c blended toward white by t: c (1 - t) + t
    auto toward = [](float c, float t) { return c * (1 - t) + t; };
    struct Case { float frame, t; };  // t = 1 white, t = 0 the key's colour
    const Case cases[] = {{0, 1},      {70, 1},   {75, 5.0f / 6}, {85, 0.5f},  {99, 1.0f / 30}, {100, 0},
                          {150, 0},    {200, 0},  {201, 1.0f / 30}, {215, 0.5f}, {230, 1},       {240, 1}};
    for (const Case& c : cases) {
        float rgb[3];
        kwFindTintColor(&key, 1, c.frame, rgb);
        SCOPED_TRACE(c.frame);
        ExpectRgb(rgb, toward(0.2f, c.t), toward(0.4f, c.t), toward(0.6f, c.t));
    }
}

TEST(KwTintTimeline, GapsBetweenKeys) {
    const KwTintKey nearKeys[2] = {{100, 200, 0.5f, 0.5f, 0.5f}, {250, 300, 0.0f, 0.0f, 0.0f}};  // gap 50 < 60
    const KwTintKey farKeys[2] = {{100, 200, 0.5f, 0.5f, 0.5f}, {300, 400, 0.0f, 0.0f, 0.0f}};   // gap 100
    struct Case { const KwTintKey* keys; float frame; float grey; };
    const Case cases[] = {
        {nearKeys, 210, 1.0f},  {nearKeys, 245, 1.0f},  {nearKeys, 260, 0.0f}, {nearKeys, 315, 0.5f},
        {farKeys, 215, 0.75f},  {farKeys, 250, 1.0f},   {farKeys, 285, 0.5f},  {farKeys, 150, 0.5f},
        {farKeys, 430, 1.0f},
    };
    for (const Case& c : cases) {
        float rgb[3];
        kwFindTintColor(c.keys, 2, c.frame, rgb);
        SCOPED_TRACE(c.frame);
        ExpectRgb(rgb, c.grey, c.grey, c.grey);
    }
}

// Gives the tint functions a null device to write to, then restores the global device pointer and
// the frame counters.
class KwTintRegister : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_unique<rc::NullRenderDevice>(640, 480);
        rc::SetRenderDevice(device.get());
        device->Init();
    }
    void TearDown() override {
        device->ReleaseResources();
        // The global pointer is cleared before the unique_ptr destroys the device, so it never
        // dangles.
        rc::SetRenderDevice(nullptr);
        EventTintNumber = -1;
        EventTintFrame = 0;
        MovieTintFrame = 0;
    }
    // Points into the device's register store, so each call after a write shows the current value.
    const float* Register70() const { return device->Registers(1).floats[70]; }
    std::unique_ptr<rc::NullRenderDevice> device;
};

TEST_F(KwTintRegister, TintAndBrightnessWriteRegister70) {
    kwSetScreenBrightness(0.25f);
    ExpectRgb(Register70(), 0.25f, 0.25f, 0.25f);
    EXPECT_EQ(Register70()[3], 1.0f);

    const KwTintKey key = {10, 20, 0.0f, 0.5f, 1.0f};
    // Frame 15 lies inside the key's range of 10 to 20, so the key's colour arrives unblended.
    kwFindTint(&key, 1, 15);
    ExpectRgb(Register70(), 0.0f, 0.5f, 1.0f);
    kwApplyTint(0, 0, nullptr, nullptr);
    ExpectRgb(Register70(), 1, 1, 1);

    // Table rows are all white; unknown keys and the empty tables write white too.
    for (int event : {100, 3, 208, 5, -1}) {
        // Blackens the register first; otherwise white left by the previous step would hide a call
        // that wrote nothing. The later steps do the same.
        kwSetScreenBrightness(0.0f);
        EventTintNumber = event;
        EventTintFrame = 30;
        kwApplyEventTint();
        ExpectRgb(Register70(), 1, 1, 1);
    }
    kwSetScreenBrightness(0.0f);
    MovieTintFrame = 200;
    kwApplyMovieTint(401);
    ExpectRgb(Register70(), 1, 1, 1);
    kwSetScreenBrightness(0.0f);
    kwApplyStageTint(10, 5, 0, 1);
    ExpectRgb(Register70(), 1, 1, 1);
    kwSetScreenBrightness(0.0f);
    kwApplyMiniEventTint();
    ExpectRgb(Register70(), 1, 1, 1);
}

// Pins the order of the rows as well as their contents, since the keys are checked by position:
// event 3 in row 4, movie 401 in row 1.
TEST(KwTintTables, RowsHoldOneKeyEach) {
    int count = 0;
    const KwTintTimeline* events = kwEventTintTable(&count);
    ASSERT_EQ(count, 8);
    for (int i = 0; i < count; ++i) EXPECT_EQ(events[i].keyCount, 1);
    EXPECT_EQ(events[4].key, 3);
    EXPECT_EQ(events[4].keys[0].startFrame, 1770.0f);
    EXPECT_EQ(events[4].keys[0].endFrame, 1840.0f);
    const KwTintTimeline* movies = kwMovieTintTable(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(movies[1].key, 401);
    EXPECT_EQ(movies[1].keys[0].endFrame, 240.0f);
}

} // namespace kwutil_tint_test
