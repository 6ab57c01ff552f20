#pragma once
// The cut-scene player's own state: the loader (EventLoader.cpp), the player's
// state machine (EventPlayer.cpp) and what they share.
#include "src/Event/EventData.h"
#include "src/misc/Subtitles.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Task;

// ---- The loaded real-time event ----------------------------------------------------

// Everything one real-time event loaded; freed whole by EventRelease.
struct EventResources {
    int event = -1;
    std::vector<SubtitleLine> subtitles;
    bool hasSubtitles = false;
    EventTimeline timeline;
    EventTexListFile texList;
    EventSceneData scene;
    EventMotionDirectory motions;
};
extern std::unique_ptr<EventResources> EventLoaded;

// The effect textures "eveff" (one entry) and the common effect archive list.
extern KwTexList EventEffectTexList;
struct TexArchivePair;
const TexArchivePair* EventCommonArchives();

// ---- Loader --------------------------------------------------------------------------

extern std::int32_t EventLoaderState;     // 0..3
extern std::int32_t EventLoaderEvent;     // the event being loaded
extern std::int32_t EventLoaderFrames;    // the wait before a real-time event's files
extern std::int32_t EventChooserCursor;   // the test chooser's place among the events that exist
extern std::int32_t EventUpgradeToggle;

// One loader step: -1 loading goes on, -2 nothing could be loaded, else the
// event number (a real-time event loaded, or a movie played).
std::int32_t EventLoadStep();
// The events that exist, ascending (the test chooser's list).
const std::vector<int>& EventExistingList();
// The existence table's value of an event (0 none, 1 scene, 2 scene of the last story, 3 movie).
int EventExists(int event);
// Finds the current event's subtitle record among the loaded lines.
void EventSubtitleFind();

// The first pads' port records as read this frame (the players' game records
// stay cleared outside play); an empty record before the first read.
const struct PadState& EventPad(int port);

// ---- Player --------------------------------------------------------------------------

struct EventCamera {
    float position[3];
    float direction[3];
    std::int32_t roll;
    std::int32_t fieldOfView;
    float nearZ;
    float farZ;
};

struct EventClock {
    float clock;
    float previous;
    float speed;
};

extern std::int32_t EventPlayerState;
extern std::int32_t EventCurrent;          // the last loaded event; -1 while loading
extern std::int32_t EventQueueIndex;       // 0..4
extern std::int32_t EventFollowUpPlayed;
extern std::int32_t EventHalfRateCounter;
extern double EventSaveStartMs;
extern EventCamera EventCameraRecord;
extern std::int32_t EventCameraSwitch;
extern EventClock EventFrameClock;
extern std::int32_t EventFirstSceneFrames; // frames of the loaded event's first scene
extern Task* EventModuleTasks[16];
extern std::int32_t EventModuleTaskCount;
extern std::uint8_t EventMovieRunning;     // the full-screen movie loop is running

// The queued event at an index, bounded to the event numbers (a negative entry
// ends the queue and reads -1).
int EventQueueEntry(int index);
void EventQueueEntrySet(int index, int event);

// What the player reaches through a seam: the loader step and the clock of the
// save wait (tests give their own; null restores the game's).
struct EventPlayerSeams {
    std::int32_t (*loadStep)();
    double (*clockMs)();
};
void EventPlayerSeamsSet(const EventPlayerSeams* seams);

void EventClockReset();
bool EventIsPillarBox(int event);
bool EventIsUnskippable(int event);
int EventFollowUpMovieOf(int event);  // -1 none
bool EventIsNoSave(int event);

void eventExec(Task* task);
void debugExec(Task* task);
