#pragma once
// The free move of action 58: the player flies over the stage on its pad's
// sticks, five units an update, and the second button puts it back at the
// stage start or its last checkpoint. The villain owns it; the speed family's
// action 58 moves the same way.
struct TaskWork;
struct VelocityWork;
struct CharacterWork;

void VorbexFreeMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
