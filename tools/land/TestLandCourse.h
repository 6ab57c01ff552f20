#pragma once
// The course of the sample test land, beside its first floor: one lane per
// piece along +x (slopes, a hard wall, a slippery patch, a step, a low
// ceiling, a pool, two drops, two climbing walls, a damaging patch and a
// digging lane). Shared by the sample data library and the
// tests that run over it.
namespace testland {

inline constexpr float CourseX0 = 300.0f;
inline constexpr float CourseX1 = 700.0f;

// 30-degree slope from x 400 to 500, then a plateau; 60-degree slope from x 400 to 430.
inline constexpr float Slope30Z0 = -280.0f, Slope30Z1 = -220.0f;
inline constexpr float Slope60Z0 = -200.0f, Slope60Z1 = -140.0f;
inline constexpr float SlopeX0 = 400.0f;

// A hard wall (bits 0x400000) at x 520 facing -x.
inline constexpr float HardWallX = 520.0f;
inline constexpr float HardWallZ0 = -120.0f, HardWallZ1 = -60.0f;

// The slippery patch (bit 0x4).
inline constexpr float SlipperyX0 = 400.0f, SlipperyX1 = 500.0f;
inline constexpr float SlipperyZ0 = -40.0f, SlipperyZ1 = 40.0f;

// The floor rises by StepHeight at StepX.
inline constexpr float StepX = 450.0f;
inline constexpr float StepHeight = 2.0f;
inline constexpr float StepZ0 = 60.0f, StepZ1 = 120.0f;

// A ceiling facing down.
inline constexpr float CeilingX0 = 450.0f, CeilingX1 = 550.0f;
inline constexpr float CeilingHeight = 12.0f;
inline constexpr float CeilingZ0 = 140.0f, CeilingZ1 = 200.0f;

// A pit PoolDepth deep under a water surface at y 0 (flags 0x2).
inline constexpr float PoolX0 = 450.0f, PoolX1 = 550.0f;
inline constexpr float PoolDepth = 30.0f;
inline constexpr float PoolZ0 = 220.0f, PoolZ1 = 280.0f;

// The floors end at DropX and go on 100 (deep lane) and 50 lower.
inline constexpr float DropX = 450.0f;
inline constexpr float DeepDropZ0 = 300.0f, DeepDropZ1 = 360.0f;
inline constexpr float DropZ0 = 380.0f, DropZ1 = 440.0f;

// Two climbing walls at x ClimbWallX facing -x, 60 high: one that can be
// climbed and one with the unclimbable bit 0x1000.
inline constexpr float ClimbWallX = 450.0f;
inline constexpr float ClimbWallHeight = 60.0f;
inline constexpr float ClimbZ0 = 460.0f, ClimbZ1 = 520.0f;
inline constexpr float NoClimbZ0 = 540.0f, NoClimbZ1 = 600.0f;

// A damaging patch (bit 0x400) in the floor over x DamageX0..DamageX1.
inline constexpr float DamageX0 = 400.0f, DamageX1 = 500.0f;
inline constexpr float DamageZ0 = 620.0f, DamageZ1 = 680.0f;

// The treasure hunters' digging lane: plain floor up to DigX0, diggable
// floor (bit 0x20) over x DigX0..DigX1, plain again up to a diggable wall at
// x DigWallX facing -x, DigWallHeight high.
inline constexpr float DigX0 = 400.0f, DigX1 = 500.0f;
inline constexpr float DigWallX = 560.0f, DigWallHeight = 60.0f;
inline constexpr float DigZ0 = 700.0f, DigZ1 = 760.0f;
inline constexpr unsigned DigBit = 0x20u;

} // namespace testland
