#pragma once
// Builds the players' model and motion files: a big-endian index, then
// console object trees (52-byte nodes, chunk models) or motions whose pointer
// words are byte offsets from the start of the file. Used by the `playerbuild`
// command-line tool, the sample-tree builder and the tests, which can also
// write damaged files (an index without its end marker, offsets of their
// choosing).
#include "tools/chunk/ChunkBuild.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace playerbuild {

// Model file: {i32 number, u32 offset} entries ended by the number -1.
struct ModelEntry {
    std::int32_t number = 0;
    int node = -1;                  // index into the tree's nodes, -1: offset 0
    std::uint32_t rawOffset = 0;    // used instead when node is -2 (damaged files)
};
struct ModelFileDesc {
    chunkbuild::TreeDesc tree;      // every node of every model the entries name
    std::vector<ModelEntry> entries;
    bool terminated = true;
};

// Motion file: {u16 number, u16 node count, u32 offset} entries ended by the
// number 0xFFFF.
struct MotionEntry {
    std::uint16_t number = 0;
    std::uint16_t nodeCount = 0;
    int motion = -1;                // index into motions, -1: offset 0
    std::uint32_t rawOffset = 0;    // used instead when motion is -2
};
struct MotionFileDesc {
    std::vector<chunkbuild::MotionDesc> motions;
    std::vector<MotionEntry> entries;
    bool terminated = true;
};

// Where the records landed (offsets from the start of the file).
struct FileLayout {
    std::vector<std::uint32_t> recordOffsets;  // node offsets (model files) or motion offsets
    chunkbuild::TreeLayout tree;               // model files
};

std::string ModelFileImage(const ModelFileDesc& file, FileLayout* layout = nullptr);
std::string MotionFileImage(const MotionFileDesc& file, FileLayout* layout = nullptr);
// The image PRS-packed, as the game stores the files.
std::string Packed(const std::string& image);

// ---- The sample character ----------------------------------------------------------------
//
// A boxed body of 31 nodes numbered in depth-first order, each registered as
// the model slot of its number: 0 the root, 1 the torso, 3 the head with the
// eyes 4 and 5, 6 the first arm (the "second model" of a character), 21 the
// deformer holder with its deformed child 22.
constexpr int SampleBodyNodes = 31;
// A body part: a cube with its own white material, so the member's texture
// shows lit under the scene's lights whatever the model drawn before it left
// in the material colour.
chunkbuild::ModelDesc BodyCubeModel(float half);
chunkbuild::TreeDesc SampleBody();
ModelFileDesc SampleLeadModels();
// Stand 0, run cycle 1 (also under number 7), jump 2, fall 3, landing 4,
// brake 5 and the scale motion 6, each over the 31 nodes.
enum : std::uint16_t {
    SampleStand = 0,
    SampleRun = 1,
    SampleJump = 2,
    SampleFall = 3,
    SampleLanding = 4,
    SampleBrake = 5,
    SampleScale = 6,
    SampleRunAgain = 7,
};
MotionFileDesc SampleLeadMotions();
// Two motions every character shares (numbers 250 and 251).
MotionFileDesc SampleCommonMotions();

// A motion over `nodes` nodes: position and rotation keys on every node
// (rotation about z by turn x node at the last frame), `frames` frames.
chunkbuild::MotionDesc TurningMotion(std::uint32_t frames, std::uint32_t nodes, float turn, bool scale = false);

// A speed-family member's model file: the body's first `bodyCount` nodes in
// the slots from `base`, and (with `medium` and `low` at 0 or above) a
// 17-node medium and low detail tree in the slots from those.
constexpr int SampleDetailNodes = 17;
ModelFileDesc SpeedMemberModels(int base, int bodyCount, int medium, int low);
// Appends a cube of `size` and one node of it for each slot: the models an
// effect draws by slot. A slot the file gave to a bare body node moves to it.
// The cube is made as effect models are: a white material blended by its
// texture's alpha and unlit strips.
void AddEffectCubes(ModelFileDesc& file, std::initializer_list<int> slots, float size);
// A member's motion file: numbers 0 to rows - 1, each on one of the sample
// motions by what its link row plays (numbers 0 to 7 as SampleLeadMotions).
MotionFileDesc SpeedMemberMotions(int rows);

// Writes "PLCOMMTN.PRS", the four speed-family members' model, motion and
// texture files (with the costume-1 copies of the lead and the rival) into
// the folder.
bool WriteSampleFiles(const std::filesystem::path& gd, std::string* error);

} // namespace playerbuild
