#pragma once
// The test stage objects share for "a treasure hunter's attack touched me":
// whether the task of a collision hit stands for a hunter player in an
// attacking action.
struct Task;

// 1 when the task stands for a player (the player's own task, a child of it,
// or a parentless class-5 object naming the player in its sub-mode byte)
// whose character is one of the two treasure hunters and whose action is 59
// or 71 to 78; otherwise 0 (also for no task).
int HunterAttackTouch(const Task* task);
// The action half of the test.
bool HunterAttackAction(int character, int action);

// The kinds that count: the two treasure hunters, or (the canyon's objects)
// also their two-player forms 15 and 16.
enum HunterKindSet { HunterKindsPlain, HunterKindsCanyon };
// The test with the kind set given; HunterAttackTouch is the plain set.
int HunterAttackTouchKinds(const Task* task, HunterKindSet kinds);
bool HunterAttackActionOf(int character, int action, HunterKindSet kinds);
