#pragma once
// Builds the cut scenes' files in their console forms: the scene file with
// console addresses of the scene buffer, the motion file with its directory,
// the texture-list file, the timeline block. Used by the sample builders, the
// tests (damaged variants) and the fuzz seeds.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace chunkbuild {
class BodyWriter;
}

namespace eventbuild {

constexpr std::uint32_t SceneBase = 0x8125FE60u;

// The body's listed pointer words as console addresses of a buffer at `base`
// (a listed null stays 0).
std::vector<std::uint8_t> ConsoleImage(const chunkbuild::BodyWriter& body, std::uint32_t base);

// The sample event's scene file: scenes 0 and 1 of `frames` frames (or the
// cuts given); scene 0
// holds one entry (a cube of half-size `half`, layer 0) and names camera
// motion 1; the file's own texture list has one texture of 64 x 64.
// A cut (scene 1 and on): its frames and its entries, each the cube's tree
// posed by a body motion (0: none) with its flags.
struct CutEntryDesc {
    std::uint32_t motion = 0;
    std::uint32_t flags = 0;
};
struct CutDesc {
    std::int32_t frames = 0;
    std::vector<CutEntryDesc> entries;
};
struct SlabDesc {
    std::uint32_t motion = 0;
    std::uint32_t shapeMotion = 0;
};
struct SceneDesc {
    std::int32_t frames = 301;
    float half = 20.0f;
    std::uint32_t cameraMotion = 1;
    std::uint32_t entryMotion = 0;
    std::uint32_t entryShapeMotion = 0;
    // Two entries whose trees share one model (the second entry's tree is a
    // second node holding the first's model).
    bool sharedModel = false;
    // The cube's tree is afterimage model 0.
    bool afterimage = false;
    // The cube's entry flags (0x80: reflected) and one mirror plane: a square
    // of 2 x 100 at height mirrorY facing up, at strength mirrorStrength %.
    std::uint32_t entryFlags = 0;
    bool mirror = false;
    float mirrorY = -30.0f;
    std::int32_t mirrorStrength = 50;
    // The cube casts its shade (the file's shade switch on, the cube's tree
    // its own caster).
    bool shadeCaster = false;
    // Entries after those: flat slabs (the cube's model flattened), each posed
    // by its body motion, with or without a shape motion, and drawn with the
    // point lights (flag 0x4: draw mode 6, with a shape motion 7), so the
    // shades cast near them fall on them.
    std::vector<SlabDesc> slabs;
    // The cuts; none: one empty cut of `frames` frames.
    std::vector<CutDesc> cuts;
    // A last entry: the deforming object, a root whose child and the child's
    // sibling each hold the cube's model, left of the cube.
    bool deformer = false;
};
std::vector<std::uint8_t> SceneFile(const SceneDesc& scene);

// A motion file of one camera motion (position, target, roll, view angle;
// one node) with two keys, frames 0 and `frames` - 1. `shape`: motion 2 is a
// shape motion (vertices and normals, one node) of two keys, each of 24
// vectors per set, the sample cube model's vertices in its order: a cube of
// half-size 20 that swells to 30. Then one body
// motion per entry of `bodies` (numbered on from the last), each holding one
// node at that position.
std::vector<std::uint8_t> CameraMotionFile(std::uint32_t frames, bool shape = false,
                                           const std::vector<std::array<float, 3>>& bodies = {});

constexpr std::uint32_t PlaneBase = 0x8162FE60u;
// The plane drawn over the hero story's last movie, in the plane buffer's
// console addresses: its texture list naming `texture`, a flat box of 60 x 8
// x 20 that flies from (-40, 45, 0) to (40, 45, 0) over 60 frames, and a camera
// 200 in front of the origin looking at it.
std::vector<std::uint8_t> PlaneFile(const std::string& texture);

// The texture-list file: the list head at 4, entries at 12, then the names.
std::vector<std::uint8_t> TexListFile(const std::vector<std::string>& names);

struct CueDesc {
    std::int32_t frame = 0;
    std::int8_t effect = -1;
    std::int16_t voice = -1;
    std::string music;
};
struct ScreenKeyDesc {
    std::int32_t frame = 0;
    std::uint8_t kind = 0;
    std::uint32_t value = 0;
    std::uint16_t fadeOut = 0;
    std::int16_t texture = 0;
    std::int32_t duration = 0;
    std::int16_t x = 0, y = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
};
struct ParticleKeyDesc {
    std::int32_t frame = 0;
    std::uint8_t kind = 0;
    std::int8_t locator = 0;
    float size = 1.0f;
    std::array<float, 3> vector{};
};
struct LightKeyDesc {
    int track = 0;
    std::int32_t frame = 0;
    std::int32_t mode = 1;
    std::array<float, 10> values{};  // direction, colour, intensity, ambient
};
struct AfterimageKeyDesc {
    std::int32_t frame = 0;
    std::int32_t length = 0;
    std::array<std::int8_t, 6> slots{-1, -1, -1, -1, -1, -1};
    std::int32_t lifetime = 0;
};
struct ModelEffectKeyDesc {
    std::array<float, 3> position{};
    std::array<float, 3> vector{};
    std::int16_t angleX = 0, angleY = 0;
    std::int32_t frame = 0;
    float spread = 0.0f, speed = 0.0f, scale = 1.0f;
    std::int32_t pieces = 0, model = 0, trailKind = 0, trailInterval = 0;
};
struct MovieKeyDesc {
    std::int32_t frame = 0;
    std::int16_t x = 0, y = 0;
    std::int32_t depth = 0;
    std::uint8_t kind = 0;
    std::uint8_t texture = 0;
    std::string name;  // up to 32 bytes
};
// The sections after the cues.
struct TimelineKeys {
    std::vector<ScreenKeyDesc> screens;
    std::vector<ParticleKeyDesc> particles;
    std::vector<LightKeyDesc> lights;  // in order within each track
    std::vector<AfterimageKeyDesc> afterimages;
    std::vector<ModelEffectKeyDesc> modelEffects;
    std::vector<MovieKeyDesc> movies;
};
// A timeline block (239,616 bytes): subtitle keys {frame, value} in order, the
// sound cues in order (every other cue empty), then the other sections' keys.
std::vector<std::uint8_t> Timeline(const std::vector<std::pair<std::int32_t, std::int32_t>>& subtitles,
                                   const std::vector<CueDesc>& cues = {}, const TimelineKeys& keys = {});

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& bytes);

// The subtitle lines of the sample event 0 in a text language.
std::vector<std::string> SampleLines(int language);

} // namespace eventbuild
