#pragma once
// Controller vibration requests of players, objects, enemies and bosses.
//
// Each game port has at most one vibration task that holds the current request,
// starts the motors on its second frame and stops them when its time runs out; a
// new request on the same port replaces the old one. Main thread only.
//
// Public for other subsystems: VibRequest, VibRequestByTime, VibStopAll (declared
// with the platform's calls in src/main_gc/GameSeams.h), PlayerControllerId.
#include <cstdint>

struct Task;

// The task's main work.
struct VibWork {
    std::int8_t port;
    std::uint8_t mode;      // 1 a single pulse, 2 a timed vibration, 3 a time-span vibration
    std::int8_t power;      // -7..7, never +-1
    std::uint8_t frequency; // 15..59
    std::int32_t argument;  // 0, or 255 / length for mode 3
    std::int32_t frames;    // the requested duration + 1
};

// Per player: the controller id (-1 none), an index into the port table {0, 1, 2, 3}.
extern std::int32_t PlayerControllerId[2];
// The current vibration task of each game port (null when none).
extern Task* VibPortTasks[4];

void VibRequest(int player, int duration, int frequency, int power);
void VibRequestByTime(int player, int power, int frequency, int time);
void VibTaskRequest(int port, int mode, int power, int frequency, int argument, int duration);
void VibStopAll();

// The motor level of a power: power / 7 x 32767, truncated toward zero.
std::int32_t VibLevel(int power);
// STAND-IN: a change of garden area pending (the garden is not built yet).
extern std::uint8_t VibGardenAreaChangePending;
