/*
 * Exercises the small base helpers: byte reversal, elapsed time, local date and time, log lines
 * and decibel conversion. The tests stand apart from one another and compare exact results where
 * the input decides them, but only ranges where the clock does. The state that outlives a test is
 * the log threshold, which the log test raises and then sets back to 0 so that later messages are
 * not dropped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>

#include "platform/runix/base/Clock.h"
#include "platform/runix/base/DateTime.h"
#include "platform/runix/base/Decibel.h"
#include "platform/runix/base/Log.h"

TEST(ReverseBytes, InPlaceAndCopyTable) {
    std::uint8_t four[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The last two arguments are the element size and the count. Two elements of 4 bytes are each
    // reversed in their own place, so the halves do not trade places.
    Runix::Base::ReverseBytes(four, four, 4, 2);
    EXPECT_EQ(std::memcmp(four, "\x04\x03\x02\x01\x08\x07\x06\x05", 8), 0);

    std::uint8_t three[] = {1, 2, 3};
    Runix::Base::ReverseBytes(three, three, 3, 1);
    EXPECT_EQ(std::memcmp(three, "\x03\x02\x01", 3), 0);

    std::uint8_t one[] = {1, 2};
    Runix::Base::ReverseBytes(one, one, 1, 2);
    EXPECT_EQ(std::memcmp(one, "\x01\x02", 2), 0);

    const std::uint8_t source[] = {0x12, 0x34, 0x56, 0x78};
    std::uint8_t copy[4] = {};
    Runix::Base::ReverseBytes(copy, source, 2, 2);
    EXPECT_EQ(std::memcmp(copy, "\x34\x12\x78\x56", 4), 0);

    std::uint8_t untouched[] = {1, 2, 3, 4};
    // A zero size, a negative count and a null pointer on either side must each do nothing, so one
    // comparison after the four calls covers them.
    Runix::Base::ReverseBytes(untouched, untouched, 0, 1);
    Runix::Base::ReverseBytes(untouched, untouched, 4, -1);
    Runix::Base::ReverseBytes(nullptr, untouched, 4, 1);
    Runix::Base::ReverseBytes(untouched, nullptr, 4, 1);
    EXPECT_EQ(std::memcmp(untouched, "\x01\x02\x03\x04", 4), 0);
}

TEST(Clock, CountsUpFromRestart) {
    Runix::Base::Clock clock;
    const double first = clock.ElapsedMs();
    EXPECT_GE(first, 0.0);
    // Two readings may fall on the same clock tick, so equal values have to pass.
    EXPECT_GE(clock.ElapsedMs(), first);
    clock.Restart();
    EXPECT_GE(clock.ElapsedMs(), 0.0);
}

TEST(DateTime, NowIsALocalTime) {
    const auto now = Runix::Base::DateTime::Now();
    EXPECT_GE(now.year, 2000);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.dayOfWeek, 6);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    // 60 leaves room for a leap second, as the C library's tm_sec does.
    EXPECT_LE(now.second, 60);
    EXPECT_EQ(now.millisecond, 0);
}

TEST(Log, LineFormatAndNames) {
    EXPECT_EQ(Runix::Base::Log::FormatLine(7, 5, 9, Runix::Base::Log::kWarning2, "Sound", "volume 3"),
              "[07:05:09][PC.Sound][Warning_2]volume 3");
    EXPECT_STREQ(Runix::Base::Log::LevelName(0), "Trace");
    EXPECT_STREQ(Runix::Base::Log::LevelName(5), "Error");
    // Level 5 is the last with a name; past it the result is null, so a caller must test it before
    // printing.
    EXPECT_EQ(Runix::Base::Log::LevelName(6), nullptr);
    EXPECT_STREQ(Runix::Base::Log::PlatformName(6), "ANDROID");

    testing::internal::CaptureStderr();
    const std::string longText(3000, 'x');
    Runix::Base::Log::LogWrite(Runix::Base::Log::kError, "Test", "%s|%d", longText.c_str(), 42);
    Runix::Base::Log::threshold = Runix::Base::Log::kError + 1;
    Runix::Base::Log::LogWrite(Runix::Base::Log::kError, "Test", "dropped");
    Runix::Base::Log::threshold = 0;
    const std::string written = testing::internal::GetCapturedStderr();
    // regex_match has to cover the whole captured text, so a message cut short, a lost 42 or an
    // extra line from the dropped call would each fail here.
    EXPECT_TRUE(std::regex_match(written, std::regex(R"(\[\d\d:\d\d:\d\d\]\[PC\.Test\]\[Error\]x{3000}\|42\n)")))
        << "long messages are written whole; below the threshold nothing is written";
}

TEST(Decibel, ConversionsRoundTrip) {
    EXPECT_DOUBLE_EQ(Runix::Base::DbToAmplitude(0.0), 1.0);
    EXPECT_NEAR(Runix::Base::DbToAmplitude(-20.0), 0.1, 1e-12);
    // Half the amplitude is 20 x log10(0.5), about -6.0206 dB.
    EXPECT_NEAR(Runix::Base::AmplitudeToDb(0.5), -6.0206, 1e-4);
    EXPECT_NEAR(Runix::Base::AmplitudeToDb(Runix::Base::DbToAmplitude(-37.5)), -37.5, 1e-9);
}
