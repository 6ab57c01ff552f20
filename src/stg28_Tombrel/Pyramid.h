#pragma once
// The exec of stage 28's pyramid, the small object players pick up, carry and
// throw; the holdable objects of other stages run it too.

struct Task;

// The range check; then, while carried (work flag 0x8000) by player p (0 or 1)
// it turns with p: rotation x = p's x, rotation y = 0x4000 - p's y, rotation
// z = p's z. At the first pick-up of its placement (the placement status's
// saved byte still 0, then set to 1) it may free a small animal: with the
// release byte (the work's id byte) high nibble n not 0 and n x 0.1 + 0.05 >
// rand / 32768, a small animal of kind (low nibble mod 3) pops out at
// (x, y + 3, z). Every update, carried or not, one physics step.
void PyramidExec(Task* task);
