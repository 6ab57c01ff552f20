#pragma once
// The three depth-state switches every drawing path of the library goes
// through (opaque, alpha-tested, translucent). The current state is cached so
// a run of draws of one kind sends the device states once; code that touched
// the device's depth or alpha-test states directly calls kwReapplyDepthState
// afterwards. While the lock byte is 1 none of the switches does anything.
// Main thread only.
#include <cstdint>

inline constexpr std::int32_t kKwDepthOpaque = 0;
inline constexpr std::int32_t kKwDepthAlphaTest = 1;
inline constexpr std::int32_t kKwDepthTranslucent = 2;
inline constexpr std::int32_t kKwDepthResend = 3;

extern std::int32_t kwDepthState;      // one of the values above
extern std::uint8_t kwDepthStateLock;  // 1: the switches are frozen

// Depth test on, compare code 1 (less), depth write on. Returns 0.
int kwSetOpaqueDepthState();
// Alpha test on (compare code 4 greater, reference 64), depth test on, compare
// code 1, depth write on.
void kwSetAlphaTestDepthState();
// Alpha test off, depth test on, compare code 3 (less-or-equal), depth write off.
void kwSetTranslucentDepthState();
// Sends the current state to the device again.
void kwReapplyDepthState();
