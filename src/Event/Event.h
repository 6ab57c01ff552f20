#pragma once
// The cut-scene player "EVENT" (modes 7 and 8) and the emblem award
// "EMBLEM_G" (modes 17 and 18): modules of the module table, entered by the
// mode machine when a story step queues cut scenes or an award is due.
//
// What other subsystems call:
//   EventRegister                  enters both modules in the module table
//   EventSelect/Start/Frame/End    the cut-scene module's functions
//   EmblemGetSelect/Start/Frame/End the emblem award's
//   EventWatchCounts               per event, how often it was loaded (to 200)
//   MovieOpen/Close/Draw, ScreenQuadDraw  the movie calls every movie goes through
//   EventWindowEventDispatch       the window's handler, for the full-screen movie loop
#include <cstdint>
#include <string>

constexpr int EventNumberCount = 800;

void EventRegister();

void EventSelect();
void EventStart();
std::int32_t EventFrame();
void EventEnd();
// Releases the resources of the current real-time event.
void EventRelease();

void EmblemGetSelect();
void EmblemGetStart();
std::int32_t EmblemGetFrame();
void EmblemGetEnd();

// How often each event was loaded, saturating at 200. Runtime state: the save
// keeps only whether an event was watched (its event flag).
extern std::uint8_t EventWatchCounts[EventNumberCount];

// ---- Movies ------------------------------------------------------------------------
// Opens a movie of the data folder on the sound system's movie player (names
// in lower case; a name ending in ".m1v" opens its ".sfd" file). False (one
// diagnostic) when nothing was opened, and without a player.
bool MovieOpen(const char* name, int width, int height);
// Closes the player's movie (the player stays; its owner hands it back).
void MovieClose();
// The current movie frame as a screen quad in 640 x 480 units, at a depth
// value (-10000 the far end); nothing while there is no frame.
void MovieDraw(float x, float y, float width, float height, float depth, std::uint32_t colour);
// An untextured black quad in 640 x 480 units (the bars beside a movie).
void ScreenQuadDraw(float x, float y, float width, float height, float depth);
// The path below the resource root a movie name opens.
std::string MoviePathFor(const char* name);
// The window's handler of one SDL event, filled by the application: the
// full-screen movie loop pumps the events itself.
extern void (*EventWindowEventDispatch)(const void* event);
