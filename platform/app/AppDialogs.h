#pragma once
// Message boxes of the application: the "ERROR" boxes of start-up failures and
// the quit question.
struct SDL_Window;

inline constexpr int kQuitAnswerYes = 6;
inline constexpr int kQuitAnswerNo = 7;

// Writes the text to standard error and shows it in a box captioned "ERROR"
// with a warning icon (when a box can be shown at all).
void ShowErrorBox(const char* text);

// The localised quit question, captioned "TAVIK ODYSSA 2", buttons Yes and No
// (No the default). Returns kQuitAnswerNo for No; any other way of closing the
// dialog (or no dialog at all) returns something else.
int ShowQuitDialog(SDL_Window* window);
