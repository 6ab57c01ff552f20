#pragma once
// The hint box ("HINTBOX"): a post a player walks up to and reads. Standing by it
// offers the read action (context code 50); taking it opens the stage's hint
// text chosen by the placement's scale x in the message window, holds the
// reader's controller while the text shows, and turns the box to the reader.
// After a reading the box waits 30 frames without contact.
#include <cstdint>

struct Task;
struct KwTexList;

// The row's init (mode 0 builds it).
void ObjectHintBox(Task* task);

// What the box keeps (tests read it).
struct HintBoxWork {
    float open;          // panel light and ready level, 0 to 1
    int facing;          // Angle
    int bobPhase;        // Angle
    float bob;
    Task* window;        // the window it opened, cleared when that window ends
};
HintBoxWork* HintBoxOf(Task* task);
// The panel's colour (ARGB): opaque grey of the open level, black when idle,
// white when ready.
std::uint32_t HintBoxPanelColour(const HintBoxWork* w);

// The body's texture list (0: "sikake_02_128", "sikake_03_64", "sikake_04_64",
// "sikake_11_64", "sikake_12_64") and the panel's (1: "sikake_12_64"), loaded
// by the first box set up; null for other numbers.
KwTexList* HintBoxTexList(int which);

// The text shown when no hint text is loaded or the number is past the table.
extern const char* const HintBoxFallbackText;
