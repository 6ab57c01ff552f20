#pragma once
// What the fight's own files share: the boss's steps and small helpers.
#include "src/BossLast1/BossLast1Internal.h"

struct TaskWork;

inline constexpr const char* BL1FightSource = "BossLast1\\boss_l1";

struct KwTexList;

// Horizontal distance of a player from the arena centre (0 without one).
float LB1Distance(const TaskWork* player);
KwVector LB1PlayerAt();
// Player 0's current motion row, -1 without a character.
int LB1PlayerMotionRow();
// Effect id for some frames at a volume, owned by the boss.
void LB1Sound(Task* boss, int id, int frames, int volume);
// Sets the task's exec to TaskFree and forgets it.
void LB1FreeTask(Task*& task);
// Shapes 3 and 4 solid (the back platform) or not.
void LB1ShapesSolid(Task* boss, bool solid);
// The title card's letters ("titletex_bosslast1"), null when the data library has no list.
KwTexList* LB1TitleTexList();
// The program's 270-frame motion of the boss and its liquid, shell and egg models.
const KwMotion* BL1BossMotion();
KwModel* BL1ShellModel();
KwModel* BL1BallModel();
