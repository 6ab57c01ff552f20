#pragma once
// The 43 sound-effect slots: every effect of the game is asked for by its effect id
// and played through one slot; SeUpdate turns the slots into cue-player commands
// once per frame. Main thread only.
//
// Effect ids: bits 12..15 pick the descriptor table (0x0 -> 5, 0x1 -> 1, 0x2 -> 2,
// 0x3 -> 3, 0x4 -> 4, 0x6 -> 6, 0x7 -> 7, 0x8 -> 0, others none), bits 0..7 the row.
// Owners are keys compared by value (usually the requesting task, or null).
#include <cstdint>

struct Task;

struct SeDescriptor {
    std::uint8_t cueSheet;
    std::int8_t cue;          // negative rows never play
    std::int8_t priority;     // > 0 replaces the requester's
    std::uint8_t flags;       // SeDescFlag*
    std::uint16_t maxDistance; // world units, 0 = 600
};

enum : std::uint8_t {
    SeDescLong = 0x01,
    SeDescShort = 0x02,
    SeDescAfterClear = 0x04,
    SeDescDistanceGate = 0x08,
};

struct SeTable {
    std::uint32_t count;
    const SeDescriptor* rows;
};

using SeOwner = const void*;

// Slot flags.
enum : std::uint16_t {
    SeFlagStartPending = 0x0001,
    SeFlagRefreshDistanceOnce = 0x0002,
    SeFlagStopWhenCounted = 0x0004,
    SeFlagPositioned = 0x0008,
    SeFlagDistanceVolume = 0x0010,
    SeFlagApplyVolumeOnce = 0x0020,
    SeFlagAutoPan = 0x0040,
    SeFlagApplyPanOnce = 0x0080,
    SeFlagDoppler = 0x0100,
    SeFlagApplyPitchOnce = 0x0200,
    SeFlagStopWhenFinished = 0x0400,
    SeFlagFollowTask = 0x1000,
    SeFlagRing = 0x2000,
    SeFlagRepeat = 0x4000,
};

struct SeSlot {
    std::uint8_t cueSheet;
    std::uint8_t cue;
    std::int8_t priority;
    std::int8_t pan;
    std::int8_t appliedVolume;
    std::int8_t requestedVolume;
    std::int8_t volumeCap;
    std::uint16_t flags;
    std::int16_t pitch;
    std::int16_t framesLeft;
    std::int16_t repeatPeriod;
    SeOwner owner;
    std::int32_t id;             // -1 = free
    const float* positionSource; // the owner task's position, or null
    float position[3];
    float maxDistance;
    float previousDistance;
};

constexpr int SeSlotCount = 43;
constexpr int SeTableCount = 8;

struct SeWork {
    std::uint8_t levelFlags;
    std::int8_t normalLevel;
    std::int8_t pausedLevel;
    std::uint8_t shortCursor;
    std::uint8_t longCursor;
    SeSlot slots[SeSlotCount];
    const SeTable* tables[SeTableCount];
};

// The one work record (null before SoundInit).
extern SeWork* SeWorkData;
// True while sound is paused (only the pause-menu sounds play).
extern bool SoundPaused;

// Requests: the slot index 0..42, or -1 (255 as a byte) when refused.
int SeRequest(int id, SeOwner owner, int priority, int volume);
int SeRequestAt(int id, const float* position, SeOwner owner, int priority, int volume);
int SeLoop(int id, SeOwner owner, int volume);
int SeLoopAt(int id, const float* position, SeOwner owner, int volume);
int SeRequestTimed(int id, SeOwner owner, int priority, int volume, int frames);
int SeRequestAtTimed(int id, const float* position, SeOwner owner, int priority, int volume, int frames);
int SeRequestOwnedBank19(SeOwner owner, int period);
int SeRepeatAt(int id, const float* position, SeOwner owner, int priority, int volume, int period);
int SeLoopOnTask(Task* task, int id, int volume);
int SeSustainOnTask(Task* task, int id, int volume);
int SeRequestOnTaskTimed(Task* task, int id, int volume, int frames);
int SeRequestIfIdle(int id, SeOwner owner, int frames);
int SeRequestAtOrMove(int id, const float* position, SeOwner owner, int volume, int frames);
int SeRequestRing(int player);
int SePlayToEnd(int id);
// Plays effect `number` of the loaded cut-scene bank (its cue sheet); the slot
// index or -1.
int SePlayByNumber(int number);

// Changes: id -1 matches every slot of the owner.
void SeStopById(int id);
void SeStopByOwner(SeOwner owner);
void SeStop(SeOwner owner, int id);
void SeSetVolume(SeOwner owner, int id, int volume);
// The first slot of that owner and effect below priority 127 is raised to it and
// keeps its requested volume (no distance volume).
void SeHoldAtTop(SeOwner owner, int id);
void SeSetPan(SeOwner owner, int id, int pan);
void SeSetPitch(SeOwner owner, int id, int pitch);
void SeAutoPan(SeOwner owner, int id);
void SeSetPosition(SeOwner owner, int id, const float* position);
void SeStopAll();

bool SeIsAllowed(int id);
const SeDescriptor* SeDescriptorLookup(int id);
int SeSlotAssign(const float* position, int id, int priority);
int SeSlotChoose(int priority, int id);
int SeFindSlot(SeOwner owner, int id);
void SeSlotsClear();
void SeReset();

// Once per frame (also on skipped main-loop turns).
void SeUpdate();

// Listener helpers: distance from a screen's view (-1 when it does not exist) and
// the nearer view (-1 with distance -1 when none).
float SeViewDistance(int view, const float* point);
int SeNearestView(const float* point, float* distance);
int SeDistanceVolume(const SeSlot& slot);
int SeAutoPanValue(const SeSlot& slot);
int SeDopplerPitch(SeSlot& slot);

// Pause and resume of all game sound (effects, music, voices).
void SoundPause();
void SoundResume();
// On regaining the window focus: nothing in game state 17; only stream channel 1
// while the how-to-play pages are open; else SoundResume.
void SoundActivate();
void SoundResumeOnFocus();

// The echo the effects get inside a tunnel (set by the kart race's tunnel test):
// bit 0 of the flag byte marks the settings as set, bit 1 is cleared with it;
// mode 0 with level 0.5 inside, mode 0x81 with level 1/256 outside.
struct SeEchoSettingsRecord {
    std::uint8_t flags;
    std::uint8_t mode;
    float level;
};
extern SeEchoSettingsRecord SeEchoSettings;
void SeEchoSet(bool inside);
