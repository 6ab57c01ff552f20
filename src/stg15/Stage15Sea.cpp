// Stage 15's sea: a wave grid that follows the camera, coloured between its
// two colour sets as the frame runs, whitened where stage 12's ripples pass
// and raised by them, its texture stepping every second frame.
#include "src/stg15/Stage15.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwModelChunks.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/stg12_Armorith/Stage12.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace stage15sea {

// Nine vertices a side make 81 vertices and 8 strips, spanning -2000 to 2000 on x and z.
constexpr int GridSide = 9;
constexpr float GridStep = 500.0f;
constexpr float WaveCap = 800.0f;

// The model points into the polygon vector held here, so whatever resizes that vector must set the
// model's pointer and word count again.
struct SeaGrid {
    CnkColourModel look;
    std::vector<std::uint32_t> colours[2];
    SeaGrid() {
        std::vector<KwVector> points;
        const float half = 0.5f * GridStep * static_cast<float>(GridSide - 1);
        for (int i = 0; i < GridSide; ++i)
            for (int j = 0; j < GridSide; ++j) {
                // Vertex (i, j) lands at index i * 9 + j; the strips and both colour sets depend
                // on this order.
                points.push_back({-half + GridStep * static_cast<float>(j), 0.0f, -half + GridStep * static_cast<float>(i)});
                const bool light = (i + j) % 2 == 0;
                colours[0].push_back(light ? 0xFF2060A0u : 0xFF184C88u);
                colours[1].push_back(light ? 0xFF286CB0u : 0xFF1A5494u);
            }
        std::vector<std::vector<std::uint16_t>> strips;
        for (int i = 0; i + 1 < GridSide; ++i) {
            std::vector<std::uint16_t> strip;
            for (int j = 0; j < GridSide; ++j) {
                // Alternates between row i and the next: strip 0 begins 0, 9, 1, 10.
                strip.push_back(static_cast<std::uint16_t>(i * GridSide + j));
                strip.push_back(static_cast<std::uint16_t>((i + 1) * GridSide + j));
            }
            strips.push_back(strip);
        }
        // The last argument is 2840, just above the 2828.4 from the centre to a corner of the flat
        // grid.
        look.Build(points, 0xFF2060A0u, strips, half * 1.42f);
        // A texture chunk ahead of the strips: the frame is written into it.
        look.polygons.insert(look.polygons.begin(), {8, 0});
        look.model.polygonList = look.polygons.data();
        look.model.polygonWords = static_cast<std::uint32_t>(look.polygons.size());
    }
};

SeaGrid& Grid() {
    static SeaGrid grid;
    return grid;
}

// The scratch copy the grid is drawn from, grown to the model's size.
std::vector<std::uint32_t>& Scratch() {
    static std::vector<std::uint32_t> words;
    return words;
}

} // namespace stage15sea

Stage15Wave Stage15WaveAt(float x, float z, const SeaRipple* ripples, int count) {
    Stage15Wave w{0.0f, 0.0f, false};
    for (int k = 0; k < count; ++k) {
        const SeaRipple& r = ripples[k];
        // Also keeps the division by duration below from meeting zero.
        if (!r.live || r.duration <= 0) continue;
        const float dx = x - r.x, dz = z - r.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // Distance delays the wave. At d = 200 the delay is 14 frames, so age 34 gives t = 20;
        // with a duration of 40, f is 0.5, the distance divisor is 2, and a quarter of the sine
        // remains.
        const int t = r.age - static_cast<int>(d * 0.07f);
        if (t < 0 || t >= r.duration) continue;
        const float f = 1.0f - static_cast<float>(t) / static_cast<float>(r.duration);
        if (f == 0.0f) continue;
        const auto angle = static_cast<Angle>(static_cast<std::int32_t>(r.step * static_cast<float>(t)));
        const float h = kwGetSine(angle) * f / (d * 0.005f + 1.0f);
        w.sum += h;
        // Overwritten, not added: the last ripple in the array to reach the point decides the
        // height, while sum collects them all. The cap limits crests only, not troughs.
        w.height = std::min(h * r.amplitude, stage15sea::WaveCap);
        w.touched = true;
    }
    return w;
}

KwModel* Stage15SeaModel() { return &stage15sea::Grid().look.model; }

// The vertex count sits in the upper half of the second word. The root is cut to a whole number:
// 81 gives 9, and so would 90.
int Stage15GridSide(const KwModel* model) {
    if (!model || !model->vertexList) return 0;
    const std::uint32_t n = model->vertexList[1] >> 16;
    return static_cast<int>(std::sqrt(static_cast<double>(n)));
}

void Stage15SeaDraw(std::uint32_t frame, float worldX, float worldZ) {
    stage15sea::SeaGrid& grid = stage15sea::Grid();
    KwModel* model = &grid.look.model;
    // A model without vertices has no grid to wave (and no period to divide by).
    const int n = Stage15GridSide(model);
    // The copy below assumes four words per vertex, colour last, which holds only for this vertex
    // type.
    if (n <= 0 || (model->vertexList[0] & 0xFF) != kKwVertexPositionColour) return;
    const std::uint32_t count = static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n);
    std::vector<std::uint32_t>& out = stage15sea::Scratch();
    out.assign(2 + 4 * std::size_t{count} + 1, 0);
    const std::uint32_t* in = model->vertexList;
    // The upper half counts the words after the two header words, 325 for 81 vertices. It has 16
    // bits, which limits the grid side to 127.
    out[0] = (in[0] & 0xFFFFu) | (4 * count + 1) << 16;
    out[1] = (in[1] & 0xFFFFu) | count << 16;
    // Runs from 0 to 0.98 over 50 frames, then restarts; frame 75 gives 0.5.
    const float blend = static_cast<float>(frame % (static_cast<std::uint32_t>(n) * 50u) % 50u) / 50.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t* v = in + 2 + 4 * i;
        std::uint32_t* o = out.data() + 2 + 4 * i;
        float p[3];
        std::memcpy(p, v, sizeof p);
        const Stage15Wave w = Stage15WaveAt(worldX + p[0], worldZ + p[2], SeaRipples, SeaRippleCount);
        if (w.touched) p[1] = w.height;
        std::memcpy(o, p, sizeof p);
        const std::uint32_t c0 = i < grid.colours[0].size() ? grid.colours[0][i] : v[3];
        const std::uint32_t c1 = i < grid.colours[1].size() ? grid.colours[1][i] : v[3];
        // A sum of 1 whitens by half and 2 or more fully; negative sums clamp to 0, so troughs add
        // no white.
        o[3] = ColorLerp(ColorLerp(c0, c1, blend), 0xD0FFFFFFu, std::clamp(w.sum * 0.5f, 0.0f, 1.0f));
    }
    out.back() = 0xFF;
    std::uint16_t& texture = grid.look.polygons[1];
    // Keeps the top two bits and replaces the rest: frame 45 selects 2.
    texture = static_cast<std::uint16_t>((texture & 0xC000u) | ((frame / 2u) % 20u));
    std::uint32_t* own = model->vertexList;
    const std::uint32_t ownWords = model->vertexWords;
    model->vertexList = out.data();
    model->vertexWords = static_cast<std::uint32_t>(out.size());
    kwDrawChunkModel(model);
    // The model must get its own list back: the next call reads from it, and would otherwise clear
    // its input when it resets the scratch copy.
    model->vertexList = own;
    model->vertexWords = ownWords;
}
