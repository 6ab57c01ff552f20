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
    EventResources() = default;
    // Gives the deforming object its own models back while the scene lives.
    ~EventResources();
    EventResources(const EventResources&) = delete;
    EventResources& operator=(const EventResources&) = delete;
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

// ---- Timeline interpreter (EventTimeline.cpp) ------------------------------------------

struct EventAfterimageSlot {
    std::int32_t active;
    std::int32_t lifetime;
    std::int32_t length;
    std::int32_t count;
};

struct EventTimelineState {
    EventLightRecord lights[EventLightTrackCount];
    std::int32_t lightModes[EventLightTrackCount];
    std::uint32_t fadeColour, fadeTarget;  // ARGB
    std::uint32_t backColour, backTarget;
    std::int32_t lensFlare;
    float lensFlarePosition[3];
    EventAfterimageSlot afterimages[EventAfterimageLimit];
    std::int32_t lastLightEvent = -1;
};
extern EventTimelineState EventTl;

// A key at `frame` fires in this update: previous clock < frame <= clock, and
// the clock does not run backwards.
bool EventKeyFires(std::int32_t frame);
void EventTimelineStart();
void EventTimelineRun();
void EventFadeStep();
void EventBackColourStep();
// Blends light track `track` at `clock` between the keys around it; the record
// stays as it is without a key on both sides.
void EventLightTrackBlend(const EventTimeline& timeline, int track, EventLightRecord* record, float clock);
// The staff roll's scroll speed of a cue's length byte (0 for a byte without one).
float EventStaffRollSpeed(int byte);
// The event voice archive's index of an event's voice, -1 when it has none.
int EventVoiceIndex(int event, int voice);
int EventVoiceTableSize();
void EventVoicePlay(int voice);
// In English the Japanese opening movie's name names the English one.
void EventMovieEnglishPatch(char* name);
int EventTitleLineStart();
int EventTitleLineStep();
int EventTitlePicturesHeld();
void EventTitleLineFree();

// ---- Scene player (EventScene.cpp) --------------------------------------------------------

struct EventSequenceState {
    std::int32_t index;    // -1 after a sequence that does not loop ended
    float frame;
    std::int32_t running;
};
extern EventSequenceState EventSeq;
extern std::int32_t EventSceneCurrent;
extern std::int32_t EventScenePrevious;
extern float EventSceneFrame;

// The scene file of the loaded event, or null.
EventSceneFile* EventSceneFileOf();
// The current scene's motion sequence, or null.
EventMotionSequence* EventCurrentSequence();
// Finds the cut holding `clock` among scenes 1..last (frames per scene), giving
// the scene and its frame.
void EventSceneFind(const EventSceneFile& file, float clock, std::int32_t* scene, float* frame);
void EventSceneSelect();
// The back buffer's aspect relative to 4:3 (1.0 on a 4:3 screen).
float EventWideFactor();
// The back buffer's width / height.
float EventScreenAspect();
// The draw mode of an entry (0..9) in the current event.
int EventEntryDrawMode(const EventSceneEntry& entry);
// The culling of events 360 and 361: true when the entry at `e` is drawn with
// the camera at `p` looking along `v`.
bool EventCullKeeps(const float* p, const float* v, const float* e);
// The texture a reference of an animation (base, period) shows at `clock`
// (0 for a period of 0).
std::uint32_t EventTexAnimNumber(const EventTexAnim& anim, float clock);
void EventTexAnimStep(float clock);
void EventUpgradeVisibility();
// The position of a motion's first node at a frame; 0 (and zero) without key data.
int EventMotionRootPosition(const KwMotion* motion, float frame, float* out);
void EventDisplay(Task* task);
void EventFadeOverlayPass(Task* task);
void EventShadePass(Task* task);
// The shade casters' render targets: made when an event starts playing, freed
// with its resources.
constexpr int EventShadeSlotCount = 15;
void EventShadeTexturesCreate();
void EventShadeTexturesFree();
// The shades cast in the last shade pass.
int EventShadesCast();
// The two rolling deformers of the scene file's deforming object: made at
// load, advanced every update, freed with the event's resources.
void EventDeformersCreate();
void EventDeformersUpdate();
void EventDeformersFree();
struct VertexDeformerWork;
const VertexDeformerWork* EventDeformer(int k);
// The chunk drawer's switches an entry is drawn with.
struct EventChunkSwitchSet {
    bool shaderMode3 = false;  // pixel-shader mode 3 for environment-mapped strips
    bool blend = false;        // blending forced on
};
EventChunkSwitchSet EventChunkSwitchesFor(int event, int scene, int entry, int mode, std::uint32_t flags);

// ---- Effects (EventEffects.cpp) -------------------------------------------------------------

struct EventScreenSprite {
    std::int32_t startFrame;
    std::uint8_t fadeIn;
    std::uint8_t fadeOut;
    std::int16_t texture;
    std::int32_t duration;
    std::int16_t x, y;
    float scaleX, scaleY;
    float alpha, red, green, blue;
};

struct EventModelEffect {
    std::int32_t angle[2];
    float position[3];
    float acceleration[3];
    float spread;  // Angle units
    float speed;
    float scale;
    std::int32_t pieceCount;
    std::int32_t modelIndex;
    std::int32_t trailKind;
    std::int32_t trailInterval;
};

struct EventSpriteParticle {
    std::int32_t id;  // 0: free
    std::int32_t curve;
    std::int32_t texture;
    std::int32_t scene;
    std::int32_t locator;
    float scale;
    float startFrame;
};
constexpr int EventSpriteParticleCount = 64;
extern EventSpriteParticle EventSpriteParticles[EventSpriteParticleCount];

void EventSpriteParticlesClear();
void EventSpriteParticlesDraw();
// The value 0..1 of fade curve `curve` (1..12) at `t` frames after its start.
float EventSpriteParticleAlpha(int curve, float t);
void EventSpriteParticleRemove(float value);
// The alpha of a screen sprite at `clock`, and whether it has ended.
float EventScreenSpriteAlpha(const EventScreenSprite& sprite, float clock, bool* ended);
Task* EventSpriteCreate(const EventScreenSprite& sprite);
void EventParticleKeyFire(const EventParticleKey& key);
void EventModelEffectCreate(const EventModelEffect& effect);
void EventBlareScan(int scene);
// The alpha of an afterimage `age` updates old.
float EventBlareAlpha(int age, int lifetime);
void EventColourOffsetSet(int percent);
void EventColourOffsetRestore();

// ---- Movies (EventMovie.cpp) -----------------------------------------------------------------

struct EventEffectMovie {
    char name[EventMovieNameBytes + 1];
    std::int16_t x, y;
    float depth;
    std::int32_t kind;
};
void EventEffectMovieCreate(const EventEffectMovie& movie);
void EventTextureMovieCreate(const char* name, int textureIndex);
void EventMoviePauseSet(bool pause);
// Frees the texture or effect movie task when one runs.
void EventMovieTasksFree();
// The full-screen movie loop; returns when the movie is over.
void EventMoviePlay(const char* name, int event);
void EventFollowUpMovie();
// The movie player's state as the module hooks report it (0..4).
int EventMovieStateMapped(int playerState, bool player);
// The z of a screen quad at a depth value.
float EventMovieDepthZ(float depth);
std::intptr_t EventMoviePause(std::intptr_t flag);
std::intptr_t EventMovieState(std::intptr_t);
std::intptr_t EventMovieStop(std::intptr_t);
extern std::uint8_t EventPlaneOverlay;
// Movie frames the last full-screen movie showed.
extern std::int32_t EventMovieFramesShown;
// Turns of the last full-screen movie that drew the plane over it.
extern std::int32_t EventPlaneFramesShown;
