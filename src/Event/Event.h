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
#include <cstdint>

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
