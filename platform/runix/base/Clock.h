#pragma once
// A high-resolution clock measuring milliseconds since it was (re)started.
#include <cstdint>
#include <memory>

namespace Runix::Base {

class Clock {
public:
    Clock();   // started
    ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Starts counting again from now.
    void Restart();
    // Milliseconds since the start: (count now - start count) / frequency x 1000.
    double ElapsedMs() const;

private:
    struct Counter {
        std::int64_t frequency = 0;
        std::int64_t start = 0;
    };
    std::unique_ptr<Counter> counter_;
};

} // namespace Runix::Base
