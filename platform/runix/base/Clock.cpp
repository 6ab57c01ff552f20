#include "platform/runix/base/Clock.h"

#include <chrono>

namespace Runix::Base {

namespace {
// The steady clock stands in for the performance counter: counts and counts per second.
std::int64_t ClockCount() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
constexpr std::int64_t kClockFrequency =
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
} // namespace

Clock::Clock() : counter_(std::make_unique<Counter>()) { Restart(); }

Clock::~Clock() = default;

void Clock::Restart() {
    *counter_ = Counter{};
    counter_->frequency = kClockFrequency;
    counter_->start = ClockCount();
}

double Clock::ElapsedMs() const {
    return static_cast<double>(ClockCount() - counter_->start) /
           static_cast<double>(counter_->frequency) * 1000.0;
}

} // namespace Runix::Base
