#pragma once
// Builds the three files of a mini event in the cut-scene folder "EVENT":
//   "me%04d.prs"       PRS-packed event data: slot mask, the event camera's motion, motions
//   "evmes[HDL]%d.prs" PRS-packed subtitle table {event, line table address, count}, ended
//                      by -1; lines {word, text address}, addresses of the subtitle buffer
//   "me%04d_%d.scr"    the 12,288-byte cue script, big-endian
#include "tools/chunk/ChunkBuild.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace minieventbuild {

struct Cue {
    std::int32_t frame = 0;
    std::int8_t fade = 0;
    std::int8_t effect1 = -1, effect2 = -1;
    std::int16_t voice = -1;
    std::string music;    // written into 16 bytes (cut to 16 without a NUL when longer)
    std::string jingle;
    std::int32_t vibration = 0;
};

struct Script {
    std::vector<std::pair<std::int32_t, std::int32_t>> subtitles; // {frame, length}, at most 32
    std::vector<Cue> cues;                                        // at most 64
    float origin[3] = {0, 0, 0};
    std::int32_t rotation[3] = {0, 0, 0};
    std::int32_t cameraParameter = 0;
};

// A key of the event camera: frame and a point (position or target).
struct CameraKey {
    std::uint32_t frame;
    float x, y, z;
};
// The attachment record of a player slot: one word the players do not read,
// then up to four entries, each a model tree (none: offset 0) with an optional
// motion and shape motion over its nodes. The records follow the camera's
// motion in the data; `recordOffset` >= 0 writes that offset into the slot's
// word instead (tests of bad data).
struct Attachment {
    chunkbuild::TreeDesc tree;
    std::optional<chunkbuild::MotionDesc> motion;
    std::optional<chunkbuild::MotionDesc> shapeMotion;
};
struct SlotParts {
    int slot = 0;
    std::uint32_t firstWord = 0;
    std::vector<Attachment> entries;
    std::int64_t recordOffset = -1;
};

// Event data (unpacked): the slot mask and the event camera's motion record of
// `frames` frames at byte 44, its pointers offsets from the data's start. With keys
// the motion has a position and a target track (one node table, then the key
// arrays); without, no tracks. When cameraOffset is given it replaces the camera
// record's offset in the header (tests of bad data).
std::vector<std::uint8_t> EventData(std::uint32_t mask, std::uint32_t frames, std::int64_t cameraOffset = -1,
                                    const std::vector<CameraKey>& positions = {},
                                    const std::vector<CameraKey>& targets = {},
                                    const std::vector<SlotParts>& parts = {});
std::vector<std::uint8_t> ScriptBytes(const Script& script);
// The console address the subtitle buffer was loaded at: the table's pointer words
// are addresses of that buffer.
constexpr std::uint32_t SubtitleBase = 0x817AFE60u;
// Subtitle table of several events: {event, texts}; `countOverride` >= 0 writes that
// count for every event instead of the number of texts.
std::vector<std::uint8_t> SubtitleTable(const std::vector<std::pair<std::int32_t, std::vector<std::string>>>& events,
                                        std::int64_t countOverride = -1);

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& bytes);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes a whole event into folder (the "EVENT" folder): data, script of language and
// the subtitle file of that language holding this event.
// `otherSubtitles`: further events (the cut scenes of that range) the subtitle file holds.
bool WriteEvent(const std::string& folder, int event, int language, std::uint32_t mask, std::uint32_t frames,
                const Script& script, const std::vector<std::string>& subtitles,
                const std::vector<SlotParts>& parts = {},
                const std::vector<std::pair<std::int32_t, std::vector<std::string>>>& otherSubtitles = {});

} // namespace minieventbuild
