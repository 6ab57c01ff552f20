// The cut-scene module "EVENT": its start, per-frame and end functions, the
// player's state machine (load, start, title line, play, end, restart after a
// read error, save), the frame clock task and the test controls.
//
// The timeline interpreter (EventTimeline.cpp), the scene player
// (EventScene.cpp), the movies (EventMovie.cpp) and the effects
// (EventEffects.cpp) are called from here.
#include "src/Event/Event.h"
#include "src/Event/EventInternal.h"

#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "platform/runix/base/Clock.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/Trail.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
#include "src/FrontEnd.h"
#include "src/Text/MsgWindow.h"

#include <cmath>

#include <algorithm>
#include <cstring>

// The state EventFrame runs next: 0 load, 1 start, 2 title line, 3 play, 4 end, 5 restart after an
// interrupt, 7 wait and save. Any other value falls back to 0. Both EventFrame and the clock task
// eventExec move it, so an update in state 3 can leave it at 4.
std::int32_t EventPlayerState = 0;
std::int32_t EventCurrent = -1;
std::int32_t EventQueueIndex = 0;
// Set once the end state has released the event and run its follow-up movie. State 5 reads it so
// that it does not release the same event a second time; state 1 clears it.
std::int32_t EventFollowUpPlayed = 0;
std::int32_t EventHalfRateCounter = 0;
double EventSaveStartMs = 0.0;
EventCamera EventCameraRecord = {};
std::int32_t EventCameraSwitch = 0;
EventClock EventFrameClock = {0.0f, 0.0f, 0.5f};
std::int32_t EventFirstSceneFrames = 0;
Task* EventModuleTasks[16] = {};
std::int32_t EventModuleTaskCount = 0;
std::uint8_t EventMovieRunning = 0;

namespace {

// The bars beside a pillar-box event on a screen wider than 4:3.
void EventPillarBars() {
    // At 1920 x 1080 the factor is (1920 / 640) / (1080 / 480) = 1.333, so each bar is 0.333 * 320
    // = about 107 units wide and the left one starts at x = -107.
    const float r = EventWideFactor();
    if (r <= 1.0f || !EventIsPillarBox(EventCurrent)) return;
    const float w = (r - 1.0f) * 320.0f;
    ScreenQuadDraw(-w, 1.0f, w, 480.0f, 0.0f);
    ScreenQuadDraw(641.0f, 1.0f, w, 480.0f, 0.0f);
}

// EventStart copies this into EventCameraRecord. Those values are the defaults handed to the
// camera motion, and the whole view when a cut has no motion.
const EventCamera EventCameraInitial = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0x2AAA, -1.0f, -60000.0f};

ModuleRecord EventRecord = {{'E', 'V', 'E', 'N', 'T', ' ', ' ', ' '}, 2, EventStart, EventEnd, EventFrame};

std::uint8_t EventSavedOptions[2] = {};
// The draw-control word as the module found it: events draw without view
// culling (bit 0x100), the game gets its word back at the end.
std::uint32_t EventSavedDrawControl = 0;

KwTexName EventMovieTexNames[1] = {{"forMovie", 0, nullptr}};
KwTexList EventMovieTexList = {EventMovieTexNames, 1};

double EventGameClockMs() {
    static Runix::Base::Clock clock;
    return clock.ElapsedMs();
}
// The load step and the clock are reached through this pair, so that EventPlayerSeamsSet can
// exchange them; passing null there puts this pair back.
const EventPlayerSeams EventGameSeams = {EventLoadStep, EventGameClockMs};
EventPlayerSeams EventSeams = EventGameSeams;

std::intptr_t EventHookEmpty(std::intptr_t) { return 0; }

// Remembers a task so that EventEnd can free it by name. A null task is ignored, and once 16 are
// held a further one is left to the TaskFreeAll at the end.
void EventTaskRemember(Task* task) {
    if (task && EventModuleTaskCount < 16) EventModuleTasks[EventModuleTaskCount++] = task;
}

// One logic update of play: every game level, then the timeline.
void EventPlayUpdate() {
    // The levels come first because the clock task runs in one of them: the timeline then sees the
    // clock of this update, not of the last.
    for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
    EventTimelineRun();
    // The deforming object rolls twice per update.
    EventDeformersUpdate();
    EventDeformersUpdate();
}

std::int32_t EventAdvance() {
    StoryAdvance();
    return 1;
}

// After a movie, a failed load or the end state.
std::int32_t EventQueueCheck() {
    // An interrupt goes before everything else, otherwise the story would move on past an event
    // that was cut short.
    if (EventInterruptRequest) {
        EventPlayerState = 5;
        return 0;
    }
    // Back to loading when no story is running or the queue's four entries still hold something at
    // the current index. Below this line the queue is finished, and its first entry decides
    // whether the game saves.
    if (StorySequence == 0 || (EventQueueIndex < 4 && EventQueueEntry(EventQueueIndex) >= 0)) {
        EventPlayerState = 0;
        return 0;
    }
    const int first = EventQueueEntry(0);
    if (first == 350 || first == 360 || first == 361) return EventAdvance();
    if (first == 28 || first == 131) {
        EmblemCount();
        return EventAdvance();
    }
    // Every other queue ends in the save state, which measures its wait from this moment.
    EventPlayerState = 7;
    EventSaveStartMs = EventSeams.clockMs();
    return 0;
}

std::int32_t EventStateEnd() {
    // On an interrupt the event's resources stay for now, because state 5 does the release after
    // stepping the queue back. Otherwise they go before the follow-up movie starts.
    if (!EventInterruptRequest) EventRelease();
    SeStopAll();
    if (EventInterruptRequest) {
        EventPlayerState = 5;
        return 0;
    }
    EventFollowUpMovie();
    EventFollowUpPlayed = 1;
    // The follow-up movie can itself be interrupted. The check then picks state 5, and the flag
    // set above keeps the event from being released again.
    return EventQueueCheck();
}

} // namespace

bool EventIsPillarBox(int event) {
    static constexpr int events[] = {21, 24, 25, 100, 101, 126, 128, 129, 203, 205, 206, 360, 361, 409};
    return std::find(std::begin(events), std::end(events), event) != std::end(events);
}

bool EventIsUnskippable(int event) { return event == 28 || event == 208 || event == 210 || event == 211; }

// The movie that follows an event, or -1 for none: 28 leads to 428 and 208 to 609.
int EventFollowUpMovieOf(int event) { return event == 28 ? 428 : event == 208 ? 609 : -1; }

// EventQueueCheck tests the same five numbers itself without calling this, so a change to the list
// has to be made in both places.
bool EventIsNoSave(int event) {
    return event == 350 || event == 360 || event == 361 || event == 28 || event == 131;
}

void EventPlayerSeamsSet(const EventPlayerSeams* seams) { EventSeams = seams ? *seams : EventGameSeams; }

void EventClockReset() {
    EventFrameClock = {0.5f, 0.0f, 0.5f};
    EventCameraSwitch = 0;
    // No cut has the number -1, so the select on the next line sees a change of cut and starts the
    // motion sequence afresh.
    EventScenePrevious = -1;
    EventSceneSelect();
    EventSeq = {0, 0.0f, 0};
}

void EventSelect() { ModuleRecordSet(&EventRecord); }

void EventStart() {
    // 1
    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    EventCameraRecord = EventCameraInitial;
    // All tasks go before the list is emptied, since the pointers left in it from an earlier run
    // would no longer be valid.
    TaskFreeAll();
    EventModuleTaskCount = 0;
    std::fill(std::begin(EventModuleTasks), std::end(EventModuleTasks), nullptr);
    EventInterruptRequest = 0;
    // 2
    BgmTaskCreate();
    for (LightEntry& entry : LightTable) entry = {};
    for (LightEntryEx& entry : LightTableEx) entry = {};
    ClearDisplayFlagMasks(5);
    TexArchiveLoad("forMovie", &EventMovieTexList);
    // 3
    Task* clock = TaskCreateWithWork(1, "eventExec", eventExec, TaskWithWork);
    if (clock) {
        clock->destructor = EmptyFunc;
        clock->display = EventDisplay;
        clock->displayLate = EventFadeOverlayPass;
        clock->displayShade = EventShadePass;
    }
    EventTaskRemember(clock);
    // 4
    if (StorySequence == 0) {
        Task* debug = TaskCreate(1, debugExec, "debugExec");
        EventTaskRemember(debug);
    }
    // 5
    ModuleHookTable.Clear();
    ModuleHookTable.trailAlloc = ComObjTrailAlloc;
    ModuleHookTable.trailDraw = ComObjTrailDraw;
    ModuleHookTable.trailFree = ComObjTrailFree;
    ModuleHookTable[10] = EventMoviePause;
    ModuleHookTable[11] = EventMovieState;
    ModuleHookTable[12] = EventMovieStop;
    ModuleHookTable[13] = EventHookEmpty;
    EventPlayerState = 0;
    EventCurrent = -1;
    EventLoaderState = 0;
    EventMovieRunning = 0;
    // 6
    std::memcpy(EventSavedOptions, EventOptionBytes, sizeof EventSavedOptions);
    std::memset(EventOptionBytes, 0, sizeof EventOptionBytes);
    EventQueueIndex = 0;
    // 7
    EventSavedDrawControl = kwDrawControlFlags;
    ClearDrawControlFlags(0x100);
    if (!CardIndicatorTask) CardIndicatorCreate();
    // 8
    const KwFogSettings& fog = kwFogSettings();
    kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    FadeColor = 0;
}

// Runs one frame of the state machine. It returns 0 while the module goes on and 1 once
// StoryAdvance has been called.
std::int32_t EventFrame() {
    PlayTimeAdd();
    PadStateRefresh();
    switch (EventPlayerState) {
    case 0: {
        MenuInputActive = 1;
        EventCurrent = EventSeams.loadStep();
        // -1 means the load is not finished: the state stays 0 and the next frame calls the load
        // step again.
        if (EventCurrent == -1) return 0;
        // Numbers from 400 up and -2 leave nothing to play here, so the queue is asked at once
        // what comes next.
        if (EventCurrent >= 400 || EventCurrent == -2) return EventQueueCheck();
        EventSubtitleFind();
        EventDeformersCreate();
        FadeColor = 0;
        EventPlayerState = 1;
        return 0;
    }
    case 1:
        EventFollowUpPlayed = 0;
        if (!ParticleTask) ParticleCoreCreate();
        EventClockReset();
        EventUpgradeVisibility();
        EventShadeTexturesCreate();
        EventTimelineStart();
        EventPlayerState = 3;
        MenuInputActive = 1;
        SeStopAll();
        EventHalfRateCounter = 0;
        // State 3 is the default set above; only an event with a title line passes through state 2
        // first.
        if (EventTitleLineStart()) EventPlayerState = 2;
        return 0;
    case 2:
        if (EventTitleLineStep()) {
            EventPlayerState = 3;
            LogicUpdateCount = 1;
            return 0;
        }
        // The tasks keep running under the title line, but eventExec returns early in state 2, so
        // the event clock does not move.
        for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
        TaskDisplayAll();
        return 0;
    case 3: {
        const int updates = std::max(1, static_cast<int>(LogicUpdateCount));
        // At least one update runs even when LogicUpdateCount is 0. The loop stops as soon as the
        // clock task ends play, so the remaining updates do not run into the end state.
        for (int u = 0; u < updates && EventPlayerState == 3; ++u) {
            EventPlayUpdate();
            // In this mode every fifth update is followed by an extra one, so 5 counted updates
            // play 6. The counter carries over from frame to frame.
            if (HalfRateMode == 2 && ++EventHalfRateCounter >= 5) {
                EventHalfRateCounter = 0;
                EventPlayUpdate();
            }
        }
        TaskDisplayAll();
        EventPillarBars();
        if (EventInterruptRequest) {
            EventPlayerState = 4;
            SoundPause();
            return 0;
        }
        // The first pad's port: the players' game records stay cleared outside play.
        if ((EventPad(0).pressed & PadStart) && !EventIsUnskippable(EventCurrent)) EventPlayerState = 4;
        return 0;
    }
    case 4:
        return EventStateEnd();
    case 5: {
        // Steps back one queue entry, but not below 0, and returns to loading from there.
        EventQueueIndex = std::max(0, EventQueueIndex - 1);
        EventInterruptRequest = 0;
        EventPlayerState = 0;
        const int queued = EventQueueEntry(EventQueueIndex);
        // Releases what state 4 left behind. A queued movie (400 and up) or an event whose
        // follow-up has already run has nothing left to release.
        if (queued >= 0 && queued < 400 && !EventFollowUpPlayed) EventRelease();
        SoundResume();
        BgmStop();
        return 0;
    }
    case 7:
        if (SaveStatus >= 0) CardIndicatorShow(1);
        // The clock stands still and the scene draws nothing here: the tasks'
        // passes draw the save indicator.
        TaskDisplayAll();
        // Waits until more than 1000 ms have passed since the state was entered, and only then
        // builds the save and advances the story.
        if (EventSeams.clockMs() - EventSaveStartMs <= 1000.0) return 0;
        PauseOwner = 0;
        SaveGameBuild();
        return EventAdvance();
    default:
        EventPlayerState = 0;
        return 0;
    }
}

// Moves the event clock by its speed once per update and brings the cut, the scans and the texture
// animation up to it.
void eventExec(Task*) {
    if (EventMovieRunning || PauseOwner || EventPlayerState == 2 || EventPlayerState == 7) return;
    EventClock& c = EventFrameClock;
    c.previous = c.clock;
    c.clock += c.speed;
    // With 300 frames the last clock value is 299. Reaching it ends play and pins the clock there,
    // so the final picture is a valid frame; below that the clock is held at 1 or more.
    const float last = static_cast<float>(EventFirstSceneFrames - 1);
    if (EventPlayerState == 3 && c.clock >= last) {
        EventPlayerState = 4;
        c.clock = last;
    } else if (c.clock < 1.0f) {
        c.clock = 1.0f;
    }
    EventSceneSelect();
    EventBlareScan(0);
    if (EventSceneCurrent != 0) EventBlareScan(EventSceneCurrent);
    EventTexAnimStep(std::trunc(c.clock));
}

void debugExec(Task*) {
    const PadState& pad = EventPad(0);
    EventClock& c = EventFrameClock;
    if (pad.held & PadR) c.speed += 0.01f;
    if (pad.held & PadL) c.speed -= 0.01f;
    // Holding B stops the clock. A direction press sets a speed for one update, after which this
    // line zeroes it again, so each press steps 1 or 10 frames forwards or back.
    if (pad.held & PadB) {
        c.speed = 0.0f;
        const std::uint32_t pressed = MenuPressed[0];
        if (pressed & PadUp) c.speed = 1.0f;
        else if (pressed & PadDown) c.speed = -1.0f;
        else if (pressed & PadRight) c.speed = 10.0f;
        else if (pressed & PadLeft) c.speed = -10.0f;
    }
    if ((pad.held & PadX) && (pad.pressed & PadY)) EventClockReset();
    // May run past the last camera; EventCameraMotion sets it back to 0.
    if (EventPad(1).pressed & PadY) ++EventCameraSwitch;
}

void EventRelease() {
    if (EventCurrent == 210) StaffRollEnd();
    EventMovieTasksFree();
    if (EfMsgWndCurrent) TaskFree(EfMsgWndCurrent);
    EventTitleLineFree();
    VoiceStopAll();
    // The music of the unskippable events plays on past their release.
    if (!EventIsUnskippable(EventCurrent)) BgmStop();
    MenuInputActive = 0;
    EventShadeTexturesFree();
    // Must come before EventLoaded is reset, because it writes the original models back into nodes
    // of the loaded scene file.
    EventDeformersFree();
    if (EventLoaded) {
        kwReleaseTextureList(&EventLoaded->texList.list);
        EventLoaded.reset();
    }
    kwReleaseTextureList(&EventEffectTexList);
    TexArchiveListFree(EventCommonArchives(), nullptr);
    if (ParticleTask) ParticleCoreDelete();
    EventFirstSceneFrames = 0;
}

void EventEnd() {
    for (int i = 0; i < EventModuleTaskCount; ++i)
        if (EventModuleTasks[i]) TaskFree(EventModuleTasks[i]);
    EventModuleTaskCount = 0;
    std::memcpy(EventOptionBytes, EventSavedOptions, sizeof EventSavedOptions);
    ScreenEndByte = 1;
    if (EventLoaded) EventRelease();
    BgmStop();
    SeStopAll();
    SoundPaused = false;
    kwReleaseTextureList(&EventMovieTexList);
    if (BgmTask) TaskFree(BgmTask);
    kwDrawControlFlags = EventSavedDrawControl;
    CardSystemEnd();
    TaskFreeAll();
    ModuleHookTable.Clear();
    // EventRelease leaves EventCurrent alone, so the last event's number can still be tested here.
    if (EventCurrent == 350 || EventCurrent == 360 || EventCurrent == 361) {
        EmblemCountShown = SaveBlockLive.emblemCount;
        FadeColor = 0;
    }
}
