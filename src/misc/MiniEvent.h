#pragma once
// Mini events: short scripted scenes played inside a running story stage before play
// begins. The players are moved to a scene origin, an event camera runs, and subtitles,
// voices, sound effects, music, jingles, fades and vibrations are cued by frame.
//
// Files (cut-scene data folder "EVENT"): "me%04d.prs" the event data (slot mask, camera
// block, motions), "evmes[HDL]%1d.prs" the subtitle texts, "me%04d_%1d.scr" the cue
// script (big-endian; decoded field by field here).
#include "src/misc/GameGlobals.h"
#include "graphics/kw/KwMatrix.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct KwMotion;
struct KwObject;
struct Task;

// The attachment models a mini event draws over a character's replaceable
// parts (an entry without a model tree is skipped; a motion poses it, a shape
// motion deforms it).
struct MiniEventAttachment {
    KwObject* model;
    KwMotion* motion;
    KwMotion* shapeMotion;
};
struct MiniEventPartsRecord {
    std::uint32_t unused;
    MiniEventAttachment entries[4];
};

// The attachment record of a player slot in the event data: one word the
// players do not read, then four entries {model tree, motion, shape motion},
// each an offset into the data (0: none). The trees and motions decode into
// blocks appended to `blocks` (each freed with kwFreeChunk); an entry without
// a model tree is left empty. False, with one diagnostic and `out` zeroed,
// when the record lies outside the data or anything it names does not decode.
bool MiniEventPartsDecode(const std::uint8_t* data, std::size_t size, std::uint32_t at, MiniEventPartsRecord& out,
                          std::vector<void*>& blocks);

// MiniEventRunning, 1 while a mini event runs, is a game global (GameGlobals.h).

struct MiniEventCue {
    std::int32_t frame = 0;
    std::int8_t fade = 0;
    std::int8_t effect1 = -1, effect2 = -1;
    std::int16_t voice = -1;
    std::string music;   // empty when absent, unterminated or unsafe
    std::string jingle;
    std::int32_t vibration = 0;
};

struct MiniEventScript {
    std::array<std::int32_t, 32> subtitleFrame{};
    std::array<std::int32_t, 32> subtitleLength{};
    std::array<MiniEventCue, 64> cues{};
    float origin[3] = {0, 0, 0};
    std::int32_t rotation[3] = {0, 0, 0};
    std::int32_t cameraParameter = 0;
};

struct MiniEventState {
    std::int32_t event = 0;
    float frame = 0, previousFrame = 0, endFrame = 0;
    std::int32_t fadeCommand = 0;
    Task* task = nullptr;
    bool cameraLoaded = false;      // the event data with its camera motion were read
    KwMotion* cameraMotion = nullptr;  // the event camera's motion, decoded from the data
    KwVector cameraOrigin{};        // the scene origin the camera motion plays around
    bool cameraRunning = false;     // camera 0 plays the motion and ends the event
    std::uint32_t slotMask = 0;
    std::vector<std::string> subtitles; // at most 32
    MiniEventScript script;
    // The attachment records of player slots 0 to 7 (bit n of partsSlots set
    // when slot n has one), held until the event is released or the next loads.
    std::array<MiniEventPartsRecord, 8> parts{};
    std::uint32_t partsSlots = 0;
    std::vector<void*> partsBlocks;
    bool finished = false;
    std::int32_t updates = 0;
};
extern MiniEventState MiniEvent;

// Byte layouts (exposed for the file builders and tests).
constexpr std::size_t MiniEventScriptSize = 12288;
constexpr std::size_t MiniEventCueOffset = 256;
constexpr std::size_t MiniEventCueSize = 76;
constexpr std::size_t MiniEventOriginOffset = 5120;
constexpr std::size_t MiniEventDataSize = 917504;
// The event data's head: the slot mask, the camera and the nine slot words.
constexpr std::size_t MiniEventDataHeadSize = 44;
constexpr std::size_t MiniEventPartsRecordSize = 52;

// Decoders of the three files (bounded; bad input gives an empty result).
MiniEventScript MiniEventScriptDecode(const std::uint8_t* data, std::size_t size);
std::vector<std::string> MiniEventSubtitlesDecode(const std::uint8_t* data, std::size_t size, int event);
// A 16-byte name field: the name when it ends in a NUL within the field and names no
// other folder ("/", "\\" or ".."), else empty.
std::string MiniEventNameField(const std::uint8_t* field);

// The mini event of the story opening table for a stage and character, or -1.
int StoryOpeningEvent(int stage, int character);
std::int32_t StoryIntroStage();
void StoryIntroStart();

void MiniEventLoad(int event);
std::int32_t MiniEventStart();
void MiniEventEnd();
void MiniEventReset(); // start-up: state zeroed, the music's story-opening query installed

// The event camera: camera 0 plays the data's camera motion around the scene origin
// and ends the event when it has played (MiniEventEnd is its end callback). Without
// a camera task the event ends once the motion's frame count has played.
//
// The players are moved to the scene origin and put back; those of the slot mask
// are handed to the event (PlayerTakeForMiniEvent) and given back at its end.
//
// Vibration cues are requested from the controller vibration (Misc.h); each
// decoded request of the event last loaded is also kept here for tests (loading an
// event clears them, so a long session keeps no more than one event's).
struct MiniEventVibration {
    int player, power, frequency, time;
    bool byTime;
};
extern std::vector<MiniEventVibration> MiniEventVibrations;
