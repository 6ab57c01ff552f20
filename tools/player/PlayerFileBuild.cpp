#include "tools/player/PlayerFileBuild.h"

#include <algorithm>

#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

namespace playerbuild {

std::string ModelFileImage(const ModelFileDesc& file, FileLayout* layout) {
    chunkbuild::BodyWriter body;
    const std::size_t entries = file.entries.size();
    body.Reserve(entries * 8 + (file.terminated ? 4 : 0));
    FileLayout where;
    if (!file.tree.nodes.empty()) chunkbuild::WriteObjectTree(body, file.tree, &where.tree);
    where.recordOffsets = where.tree.nodeOffsets;
    for (std::size_t i = 0; i < entries; ++i) {
        const ModelEntry& e = file.entries[i];
        const auto at = static_cast<std::uint32_t>(i * 8);
        std::uint32_t offset = 0;
        if (e.node == -2) offset = e.rawOffset;
        else if (e.node >= 0) offset = where.tree.nodeOffsets.at(static_cast<std::size_t>(e.node));
        body.U32(at, static_cast<std::uint32_t>(e.number));
        body.U32(at + 4, offset);
    }
    if (file.terminated) body.U32(static_cast<std::uint32_t>(entries * 8), 0xFFFFFFFFu);
    if (layout) *layout = where;
    return body.bytes();
}

std::string MotionFileImage(const MotionFileDesc& file, FileLayout* layout) {
    chunkbuild::BodyWriter body;
    const std::size_t entries = file.entries.size();
    body.Reserve(entries * 8 + (file.terminated ? 2 : 0));
    FileLayout where;
    for (const chunkbuild::MotionDesc& motion : file.motions) where.recordOffsets.push_back(chunkbuild::WriteMotion(body, motion));
    for (std::size_t i = 0; i < entries; ++i) {
        const MotionEntry& e = file.entries[i];
        const auto at = static_cast<std::uint32_t>(i * 8);
        std::uint32_t offset = 0;
        if (e.motion == -2) offset = e.rawOffset;
        else if (e.motion >= 0) offset = where.recordOffsets.at(static_cast<std::size_t>(e.motion));
        body.U16(at, e.number);
        body.U16(at + 2, e.nodeCount);
        body.U32(at + 4, offset);
    }
    if (file.terminated) body.U16(static_cast<std::uint32_t>(entries * 8), 0xFFFF);
    if (layout) *layout = where;
    return body.bytes();
}

std::string Packed(const std::string& image) {
    const auto packed = prstool::Compress(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
    return std::string(packed.begin(), packed.end());
}

namespace {

// Source alpha over inverse source alpha: the blend codes a material chunk
// carries (used only by strips that blend).
constexpr std::uint16_t kMaterialBlendCodes = 4u << 3 | 5u;

// Puts a white, opaque diffuse material ahead of the model's strips.
void AddWhiteMaterial(chunkbuild::ModelDesc& model) {
    const std::uint16_t material[] = {static_cast<std::uint16_t>(17u | kMaterialBlendCodes << 8), 2, 0xFFFF, 0xFFFF};
    model.polygonWords.insert(model.polygonWords.begin(), std::begin(material), std::end(material));
}

} // namespace

chunkbuild::ModelDesc BodyCubeModel(float half) {
    chunkbuild::ModelDesc model = chunkbuild::CubeModel(half);
    AddWhiteMaterial(model);
    return model;
}

chunkbuild::TreeDesc SampleBody() {
    chunkbuild::TreeDesc tree;
    tree.models.push_back(BodyCubeModel(2.0f));   // torso
    tree.models.push_back(BodyCubeModel(1.5f));   // head
    tree.models.push_back(BodyCubeModel(0.3f));   // eyes
    tree.models.push_back(BodyCubeModel(0.6f));   // limbs
    tree.models.push_back(BodyCubeModel(0.8f));   // hands, feet, the deformed part
    // {model, x, y, z, child, sibling}: depth-first order is the node order.
    struct Node {
        int model;
        float x, y, z;
        int child, sibling;
    };
    const Node nodes[SampleBodyNodes] = {
        {-1, 0, 0, 0, 1, -1},                                   // 0 root
        {0, 0, 5, 0, 2, -1},                                    // 1 torso
        {-1, 0, 2.5f, 0, 3, 6},                                 // 2 neck
        {1, 0, 1.5f, 0, 4, -1},                                 // 3 head
        {2, 1.2f, 0.5f, 0.6f, -1, 5},                           // 4 left eye
        {2, 1.2f, 0.5f, -0.6f, -1, -1},                         // 5 right eye
        {3, 0, 2, 2.5f, 7, 10},                                 // 6 left shoulder: an arm of four
        {3, 0, -1.2f, 0, 8, -1}, {3, 0, -1.2f, 0, 9, -1}, {4, 0, -1.2f, 0, -1, -1},
        {3, 0, 2, -2.5f, 11, 14},                               // 10 right shoulder
        {3, 0, -1.2f, 0, 12, -1}, {3, 0, -1.2f, 0, 13, -1}, {4, 0, -1.2f, 0, -1, -1},
        {3, 0, -2, 1, 15, 18},                                  // 14 left hip: a leg of four
        {3, 0, -1.2f, 0, 16, -1}, {3, 0, -1.2f, 0, 17, -1}, {4, 0.4f, -1.2f, 0, -1, -1},
        {3, 0, -2, -1, 19, 21},                                 // 18 right hip: a leg of three
        {3, 0, -1.2f, 0, 20, -1}, {4, 0.4f, -1.2f, 0, -1, -1},
        {-1, -1.5f, 1, 0, 22, 23},                              // 21 deformer holder
        {4, -1, 0, 0, -1, -1},                                  // 22 its deformed child
        {3, -1, 3, 0, 24, -1},                                  // 23 quills: a chain of eight
        {3, -0.8f, 0, 0, 25, -1}, {3, -0.8f, 0, 0, 26, -1}, {3, -0.8f, 0, 0, 27, -1},
        {3, -0.8f, 0, 0, 28, -1}, {3, -0.8f, 0, 0, 29, -1}, {3, -0.8f, 0, 0, 30, -1},
        {3, -0.8f, 0, 0, -1, -1},
    };
    for (const Node& n : nodes) {
        chunkbuild::NodeDesc node;
        node.model = n.model;
        node.position = {n.x, n.y, n.z};
        node.child = n.child;
        node.sibling = n.sibling;
        tree.nodes.push_back(node);
    }
    return tree;
}

ModelFileDesc SampleLeadModels() {
    ModelFileDesc file;
    file.tree = SampleBody();
    for (int i = 0; i < SampleBodyNodes; ++i) file.entries.push_back({i, i, 0});
    return file;
}

chunkbuild::MotionDesc TurningMotion(std::uint32_t frames, std::uint32_t nodes, float turn, bool scale) {
    chunkbuild::MotionDesc motion;
    motion.frameCount = frames;
    motion.typeBits = scale ? 0x7 : 0x3;
    motion.trackWord = scale ? 3 : 2;
    const std::uint32_t last = frames > 1 ? frames - 1 : 0;
    for (std::uint32_t node = 0; node < nodes; ++node) {
        std::vector<std::vector<chunkbuild::MotionKeyDesc>> tracks(motion.trackWord);
        // A track's last key stands on the motion's last frame: past it the
        // player carries on along the last-to-first difference unclamped, and
        // a bob that ended halfway would sink the body through the floor.
        if (node == 0)
            tracks[0] = {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {last / 2, {0.0f, 0.5f, 0.0f, 0.0f}}, {last, {0.0f, 0.0f, 0.0f, 0.0f}}};
        tracks[1] = {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {last, {0.0f, 0.0f, turn, 0.0f}}};
        if (scale && node == 0) tracks[2] = {{0, {1.0f, 1.0f, 1.0f, 0.0f}}, {last, {1.5f, 1.5f, 1.5f, 0.0f}}};
        motion.tracks.push_back(tracks);
    }
    return motion;
}

MotionFileDesc SampleLeadMotions() {
    MotionFileDesc file;
    file.motions = {
        TurningMotion(60, SampleBodyNodes, 512.0f),    // stand
        TurningMotion(40, SampleBodyNodes, 8192.0f),   // run cycle
        TurningMotion(20, SampleBodyNodes, 4096.0f),   // jump
        TurningMotion(30, SampleBodyNodes, 2048.0f),   // fall
        TurningMotion(10, SampleBodyNodes, 1024.0f),   // landing
        TurningMotion(16, SampleBodyNodes, -4096.0f),  // brake
        TurningMotion(30, SampleBodyNodes, 0.0f, true) // scale
    };
    for (std::uint16_t i = 0; i <= SampleScale; ++i) file.entries.push_back({i, SampleBodyNodes, i, 0});
    // The run cycle once more under another number: one motion, two slots.
    file.entries.push_back({SampleRunAgain, SampleBodyNodes, SampleRun, 0});
    return file;
}

MotionFileDesc SampleCommonMotions() {
    MotionFileDesc file;
    file.motions = {TurningMotion(30, SampleBodyNodes, 1024.0f), TurningMotion(12, SampleBodyNodes, -1024.0f)};
    file.entries = {{250, SampleBodyNodes, 0, 0}, {251, SampleBodyNodes, 1, 0}};
    return file;
}

ModelFileDesc SpeedMemberModels(int base, int bodyCount, int medium, int low) {
    ModelFileDesc file;
    file.tree = SampleBody();
    const bool detail = medium >= 0 && low >= 0;
    if (detail) {
        // The lower trees' torsos are wider than the full one (medium 1.5
        // times, low twice), so that a picture tells the three apart.
        const int torso[2] = {static_cast<int>(file.tree.models.size()), static_cast<int>(file.tree.models.size()) + 1};
        file.tree.models.push_back(BodyCubeModel(3.0f));
        file.tree.models.push_back(BodyCubeModel(4.0f));
        // {model, x, y, z, child, sibling} of the smaller tree, indices within it.
        struct Node {
            int model;
            float x, y, z;
            int child, sibling;
        };
        const Node nodes[SampleDetailNodes] = {
            {-1, 0, 0, 0, 1, -1},        {0, 0, 5, 0, 2, -1},          {-1, 0, 2.5f, 0, 3, 6},
            {1, 0, 1.5f, 0, 4, -1},      {2, 1.2f, 0.5f, 0.6f, -1, 5}, {2, 1.2f, 0.5f, -0.6f, -1, -1},
            {3, 0, 2, 2.5f, 7, 9},       {3, 0, -2.4f, 0, 8, -1},      {4, 0, -1.2f, 0, -1, -1},
            {3, 0, 2, -2.5f, 10, 12},    {3, 0, -2.4f, 0, 11, -1},     {4, 0, -1.2f, 0, -1, -1},
            {3, 0, -2, 1, 13, 14},       {4, 0.4f, -3.6f, 0, -1, -1},  {3, 0, -2, -1, 15, 16},
            {4, 0.4f, -3.6f, 0, -1, -1}, {3, -1, 3, 0, -1, -1},
        };
        for (int copy = 0; copy < 2; ++copy) {
            const int offset = SampleBodyNodes + copy * SampleDetailNodes;
            for (const Node& n : nodes) {
                chunkbuild::NodeDesc node;
                node.model = n.model == 0 ? torso[copy] : n.model;
                node.position = {n.x, n.y, n.z};
                node.child = n.child < 0 ? -1 : n.child + offset;
                node.sibling = n.sibling < 0 ? -1 : n.sibling + offset;
                file.tree.nodes.push_back(node);
            }
        }
    }
    for (int i = 0; i < bodyCount; ++i) file.entries.push_back({base + i, i, 0});
    if (detail) {
        for (int i = 0; i < SampleDetailNodes; ++i) file.entries.push_back({medium + i, SampleBodyNodes + i, 0});
        for (int i = 0; i < SampleDetailNodes; ++i)
            file.entries.push_back({low + i, SampleBodyNodes + SampleDetailNodes + i, 0});
    }
    return file;
}

namespace {

// An effect cube as effect models are made: a white material blended by its
// texture's alpha, its strips unlit (a glow shows its texture whatever the
// scene's lights are). A plain cube has no material, so it would draw in
// whatever colour the last model left, and lit under the scene's lights.
chunkbuild::ModelDesc EffectCubeModel(float size) {
    chunkbuild::ModelDesc model = chunkbuild::CubeModel(size);
    constexpr std::uint16_t kStripUnlit = 0x01, kStripBlended = 0x08;
    for (std::size_t at = 0; at < model.polygonWords.size(); ++at) {
        if ((model.polygonWords[at] & 0xFFu) == 65) {
            model.polygonWords[at] |= static_cast<std::uint16_t>((kStripUnlit | kStripBlended) << 8);
            break;
        }
    }
    AddWhiteMaterial(model);
    return model;
}

} // namespace

void AddEffectCubes(ModelFileDesc& file, std::initializer_list<int> slots, float size) {
    const int model = static_cast<int>(file.tree.models.size());
    file.tree.models.push_back(EffectCubeModel(size));
    for (int slot : slots) {
        std::erase_if(file.entries, [slot](const ModelEntry& e) { return e.number == slot; });
        chunkbuild::NodeDesc node;
        node.model = model;
        file.tree.nodes.push_back(node);
        file.entries.push_back({slot, static_cast<int>(file.tree.nodes.size()) - 1, 0});
    }
}

MotionFileDesc SpeedMemberMotions(int rows) {
    MotionFileDesc file = SampleLeadMotions();
    // Beyond the lead's eight: the homing spin, the bounce, the hang and the hurt pose.
    enum : int { Homing = 7, Bounce, Hang, Hurt };
    file.motions.push_back(TurningMotion(8, SampleBodyNodes, 16384.0f));
    file.motions.push_back(TurningMotion(12, SampleBodyNodes, -2048.0f));
    file.motions.push_back(TurningMotion(40, SampleBodyNodes, 256.0f));
    file.motions.push_back(TurningMotion(24, SampleBodyNodes, -8192.0f));
    auto motionOfRow = [](int row) -> int {
        switch (row) {
        case 8: case 9: case 10: case 25: case 27: return SampleRun;
        case 11: case 12: case 30: case 60: case 69: case 87: case 100: return Homing;
        case 13: case 65: case 66: case 117: return SampleJump;
        case 14: case 15: case 23: case 28: case 29: case 67: case 74: return SampleFall;
        case 1: case 16: case 17: return SampleLanding;
        case 18: return SampleBrake;
        case 21: case 22: case 24: return Hurt;
        case 62: case 63: return Hang;
        case 101: case 102: case 103: return Bounce;
        default: return SampleStand;
        }
    };
    for (int number = SampleRunAgain + 1; number < rows; ++number)
        file.entries.push_back({static_cast<std::uint16_t>(number), SampleBodyNodes, motionOfRow(number), 0});
    return file;
}

namespace {

bool PlayerBuildWrite(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
    return toolfiles::WriteWhole(path, bytes.data(), bytes.size(), error);
}

std::string SampleBodyTexture(std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

} // namespace

bool WriteSampleFiles(const std::filesystem::path& gd, std::string* error) {
    // {model file, texture archive, body colour} of each member and costume.
    struct Member {
        const char* models;
        const char* textures;
        const char* textureName;
        std::uint32_t colour;
        int base, bodyCount, medium, low;
        // The two-player specials' models (blades, spears, hearts), the lead's
    // ball (a cube of its own rather than a limb of the body) and the metal
    // double's charge models.
    std::initializer_list<int> effects;
    };
    const Member members[] = {
        {"TAVIKMDL.PRS", "TAVIKTEX.PRS", "tavik_body", 0xFF2050E0u, 0, 31, 31, 48, {28, 19}},
        {"TAVIK1MDL.PRS", "TAVIK1TEX.PRS", "tavik1_body", 0xFF3070F0u, 0, 31, 31, 48, {28, 19}},
        {"ZELMORMDL.PRS", "ZELMORTEX.PRS", "noctel_body", 0xFF303030u, 65, 31, 104, 123, {101}},
        {"NOCTEL1MDL.PRS", "NOCTEL1TEX.PRS", "noctel1_body", 0xFF505050u, 65, 31, 104, 123, {101}},
        {"YSAMDL.PRS", "YSATEX.PRS", "ysa_body", 0xFFF080B0u, 395, 23, -1, -1, {504, 505}},
        {"METALTAVIKMDL.PRS", "METALTAVIKTEX.PRS", "metal_body", 0xFF8090A0u, 418, 24, -1, -1, {530, 531}},
    };
    if (!PlayerBuildWrite(gd / "PLCOMMTN.PRS", Packed(MotionFileImage(SampleCommonMotions())), error)) return false;
    for (const Member& m : members) {
        const std::string archive =
            texbuild::GvmArchiveImage({{0, m.textureName, 0x5300, std::nullopt, SampleBodyTexture(m.colour)}});
        ModelFileDesc models = SpeedMemberModels(m.base, m.bodyCount, m.medium, m.low);
        if (m.effects.size()) AddEffectCubes(models, m.effects, 1.0f);
        if (!PlayerBuildWrite(gd / m.models, Packed(ModelFileImage(models)), error) ||
            !PlayerBuildWrite(gd / m.textures, Packed(archive), error))
            return false;
    }
    for (const auto& [name, rows] : {std::pair{"TAVIKMTN.PRS", 203}, std::pair{"ZELMORMTN.PRS", 249},
                                     std::pair{"YSAMTN.PRS", 249}, std::pair{"METALTAVIKMTN.PRS", 249}}) {
        if (!PlayerBuildWrite(gd / name, Packed(MotionFileImage(SpeedMemberMotions(rows))), error)) return false;
    }
    return true;
}

} // namespace playerbuild
