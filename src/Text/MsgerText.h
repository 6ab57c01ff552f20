#pragma once
// The guide messenger's texts: the stage's table ("mh" and the stage number in
// four digits) and the system table ("mhsys") from the message folder, shown in
// the message window under a short-lived owner task; and the per-player talk
// requests other objects leave for a carried messenger.
#include <cstdint>

struct Task;

// Talk requests (players 0 and 1): 1 spring, 2 goal ring, 3 save point; read and
// cleared by the messenger.
extern std::int32_t MsgerEvent[2];

// Loads both tables (-1, nothing changed, while either is loaded; -1 and both
// freed when either is missing); the sum of their counts.
std::int32_t MsgerTextLoad(const char* stageFileName);
void MsgerTextFree();
std::int32_t MsgerStageCount();
std::int32_t MsgerSystemCount();
// Stage text n, or null outside the table or for an entry without a text.
const char* MsgerStageText(int n);
const char* MsgerSystemText(int n);

// System text `number` in a voice-only window (page time 120), the out-of-range
// fall-back in a visible one; the owner slot receives the window.
Task* MsgerSay(int number, Task** ownerSlot);
// base + a random 0 to 3, and nothing while another owner's window is open.
Task* MsgerSayRandom(int base, Task** ownerSlot);

// Mode 0: stage text b voice-only (page time 600) under an owner task (child of
// the parent, or a free task); mode 1: the same, visible; mode 2: a messenger
// robot at the position (scale x = b) that rises and speaks at once (null
// while the stage objects have not given MsgerObjectHook). Other modes: null.
Task* MsgerCreate(int mode, Task* parent, const float* position, std::int32_t a, std::int32_t b);
// Filled by the stage objects at program start: makes MsgerCreate's robot
// (parent or null, position, argument a, stage text b).
extern Task* (*MsgerObjectHook)(Task* parent, const float* position, std::int32_t a, std::int32_t b);
// The owner task's exec: frees the task once its window has ended.
void MsgerDmyTaskExec(Task* task);

// The Shift-JIS fall-backs, drawn with the Japanese font.
extern const char* const MsgerOutOfRangeText;
extern const char* const MsgerMissingText;
