// The rings' models as program data: three detail levels of one gold ring
// (radius about 3.1, standing in the x-y plane so that turning about y spins
// it), the same ring as a chunk model (the sunglasses ring and the rings
// enemies carry) and the common ground blob, a flat 10 x 10 square in the x-z
// plane. Built once, on first use, as models the queue and the chunk drawing
// can draw.
#include "src/OBJECT/GcColourModel.h"

#include "src/texture/TexArchive.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t RingGold = 0xFFC828FFu;   // RGBA
constexpr std::uint32_t RingGoldArgb = 0xFFFFC828u;
constexpr std::uint32_t BlobShade = 0x00000070u;  // RGBA: black, faint

GcColourModel RingData[3];
CnkColourModel RingChunkData;
GcColourModel BlobData;
bool RingModelsBuilt = false;

// An upright ring of `segments` steps: outer and inner rims, both faces.
void RingBuild(GcColourModel& d, int segments) {
    const float outer = 3.1f, inner = 2.3f;
    std::vector<std::uint8_t> front, back;
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * i / segments;
        const float c = std::cos(a), s = std::sin(a);
        d.positions.insert(d.positions.end(), {outer * c, outer * s, 0.0f, inner * c, inner * s, 0.0f});
        const auto o = static_cast<std::uint8_t>(2 * i), n = static_cast<std::uint8_t>(2 * i + 1);
        front.insert(front.end(), {o, n});
        back.insert(back.end(), {n, o});
    }
    d.colours = {RingGold};
    d.Finish(false, outer, {front, back});
}

// The same ring as a chunk model: one strip round each face.
void RingChunkBuild(CnkColourModel& d, int segments) {
    const float outer = 3.1f, inner = 2.3f;
    std::vector<KwVector> points;
    std::vector<std::uint16_t> front, back;
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * i / segments;
        const float c = std::cos(a), s = std::sin(a);
        points.push_back({outer * c, outer * s, 0.0f});
        points.push_back({inner * c, inner * s, 0.0f});
        const auto o = static_cast<std::uint16_t>(2 * i), n = static_cast<std::uint16_t>(2 * i + 1);
        front.insert(front.end(), {o, n});
        back.insert(back.end(), {n, o});
    }
    d.Build(points, RingGoldArgb, {front, back}, outer);
}

} // namespace

KwModel* RingChunkModel = nullptr;

// ---- Textures -------------------------------------------------------------------------------
// The common object archive in its order: the ring's texture, the ground
// blob's, then the eight sparkle frames. The rings' lists name the same
// textures and are linked to it by name.

namespace {

TexListEntry ObjectCommonEntries[] = {
    {"sikake_05_64", 0, nullptr}, {"kyotu32_marukage", 0, nullptr}, {"ring_kira01", 0, nullptr},
    {"ring_kira02", 0, nullptr},  {"ring_kira03", 0, nullptr},      {"ring_kira04", 0, nullptr},
    {"ring_kira05", 0, nullptr},  {"ring_kira06", 0, nullptr},      {"ring_kira07", 0, nullptr},
    {"ring_kira08", 0, nullptr},
};
TexListEntry RingTexEntries[] = {{"sikake_05_64", 0, nullptr}};
TexListEntry RingBlobEntries[] = {{"kyotu32_marukage", 0, nullptr}};
TexListEntry RingSparkleEntries[] = {
    {"ring_kira01", 0, nullptr}, {"ring_kira02", 0, nullptr}, {"ring_kira03", 0, nullptr}, {"ring_kira04", 0, nullptr},
    {"ring_kira05", 0, nullptr}, {"ring_kira06", 0, nullptr}, {"ring_kira07", 0, nullptr}, {"ring_kira08", 0, nullptr},
};
TexList RingTexData = {{RingTexEntries, 1}};
TexList RingBlobData = {{RingBlobEntries, 1}};
TexList RingSparkleData = {{RingSparkleEntries, 8}};
TexList* RingGroup[] = {&RingTexData, &RingBlobData, &RingSparkleData, nullptr};

} // namespace

TexList ObjectCommonTexList = {{ObjectCommonEntries, 10}};

TexList* const* RingTexGroup() {
    RingTexList = &RingTexData;
    RingBlobTexList = &RingBlobData;
    RingSparkleTexList = &RingSparkleData;
    return RingGroup;
}

void RingModelsBuild() {
    if (RingModelsBuilt) return;
    RingModelsBuilt = true;
    const int segments[3] = {16, 12, 8};
    for (int i = 0; i < 3; ++i) {
        RingBuild(RingData[i], segments[i]);
        RingModels[i] = &RingData[i].model;
    }
    RingChunkBuild(RingChunkData, 16);
    RingChunkModel = &RingChunkData.model;
    BlobData.positions = {-5, 0, -5, -5, 0, 5, 5, 0, -5, 5, 0, 5};
    BlobData.colours = {BlobShade};
    BlobData.Finish(true, 7.1f, {{0, 1, 2, 3}, {1, 0, 3, 2}});
    MarukageModel = &BlobData.model;
}
