#pragma once
// The exec of the small pots and heads players pick up, carry and throw: the
// facing follows the holding player, the first pick-up may set a small animal
// free, and the common object physics moves it.
#include <cstdint>

struct CollisionShape;
struct Task;

void LionheadExec(Task* task);
// Whether the first pick-up frees an animal: chance n (the id byte's high
// nibble) in tenths plus 0.05 against a draw in 0..1; never for n = 0.
bool LionheadAnimalFreed(int n, float draw);
// The set-up the carried pots share: the Z angle's low byte into the id
// byte, the three collision shapes, hold class 10, the common physics record
// (ground bounce 0.39, may rest) and the carrying arm's turn.
void CarryPotSetUp(Task* task, const CollisionShape* shapes, std::uint32_t carryAngle);
