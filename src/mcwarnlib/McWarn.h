#pragma once
// The storage warnings: the per-language warning texts ("mcwarn_<letter>.prs",
// a table of big-endian offsets to zero-terminated texts), the task that keeps
// them loaded in the current text language, and the warning window the options
// screen shows when the save file could not be written.
#include <cstddef>
#include <cstdint>

struct Task;

// The text task (one at a time) and its loaded file; null when none.
extern Task* ManTxtTask;
// Creates the text task and loads the file of the current text language, when
// no text task exists. A missing file lets the task go again at once.
void ManTxtCreate();
// The text task's exec: a change of the text language loads the new file; the
// old one is freed only once the new one has loaded.
void ManTxt(Task* task);

// What every failed lookup answers.
inline constexpr const char* MCWarnLoadError = "TEXT LOAD ERROR";
// The offset-table entry of a save-status code: 2 and 5 -> 3, 3 -> 1, 4 -> 2,
// 6 -> 5, 7 -> 4, 8..28 -> code - 2; -1 for every other code.
int MCWarnTextIndex(int code);
// The text of entry `index` in an expanded warning file of `size` bytes, or
// null when the table, the offset or the text's end lies outside the file, or
// the text is empty.
const char* MCWarnTextAt(const std::uint8_t* file, std::size_t size, int index);
// The text of a save-status code, or MCWarnLoadError (no text task, no file,
// an unknown code or a damaged entry).
const char* MCWarnText(int code);

// The warning window. The options screen starts it after a failed save and
// waits while MCWarnWindowOpen is set: the window's destructor clears it, so a
// window that could not be made, or is already gone, never holds the screen.
extern std::uint8_t MCWarnWindowOpen;
void MCWarnMultiCreate();
// One exec and display of the open window, for callers that hold the task
// levels (the pause menu's options).
void MCWarnWindowStep();
