// Stage 26's models, data of the program: coloured boxes for the guard, its
// lamp, the alarm eye and its beam, the pillars, pistons and the hunt's key,
// and the textured sheets of the two basins' water; the hunt pieces' look.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "src/OBJECT/StageHuntObjects.h"

#include <algorithm>
#include <cmath>

namespace {

void Box(CnkColourModel& cnk, float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
    const std::vector<KwVector> p = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                                     {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
    const std::vector<std::vector<std::uint16_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                           {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back(f);
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    float r = 0.0f;
    for (const KwVector& v : p) r = std::max(r, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    cnk.Build(p, argb, strips, r);
}

GemStyleRecord NestrunLook = {};

} // namespace

NestrunModelSet& NestrunModels() {
    static NestrunModelSet set;
    set.Build();
    return set;
}

void NestrunModelSet::Build() {
    if (built) return;
    built = true;
    // The guard flies nose first along -z; its lamp hangs under the nose.
    Box(guardBody, -6.0f, -6.0f, -14.0f, 6.0f, 4.0f, 12.0f, 0xFF6878A0u);
    Box(guardLamp, -3.0f, -11.0f, -20.0f, 3.0f, -8.0f, -16.0f, 0xFFFFFFFFu);
    guardRoot = KwObject{};
    guardRoot.flags = kKwObjectNoRotate | kKwObjectNoScale;
    guardRoot.model = &guardBody.model;
    Box(eye, -4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f, 0xFFE04060u);
    // One unit long along -z: scaled by the beam's length.
    Box(beam, -0.6f, -0.6f, -1.0f, 0.6f, 0.6f, 0.0f, 0xFFFF3030u);
    Box(pillar[0], -20.0f, -120.0f, -20.0f, 20.0f, 60.0f, 20.0f, 0xFF807060u);
    Box(pillar[1], -15.0f, 0.0f, -15.0f, 15.0f, 140.0f, 15.0f, 0xFF706858u);
    for (int k = 0; k < 4; ++k) {
        const float x = 660.0f + 40.0f * static_cast<float>(k);
        Box(piston[k], x - 10.0f, 0.0f, -10.0f, x + 10.0f, 25.0f, 10.0f, 0xFF9090A0u);
    }
    Box(key, -2.0f, -6.0f, -1.0f, 2.0f, 6.0f, 1.0f, 0xFFE0C050u);
    Box(glint, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    // The water model stands at (0, 0, 250): the wide basin's sheet at 10,
    // the deep one's at 60.
    water.Build({{{-145.0f, 10.0f, -230.0f}, {290.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 210.0f}, 4, 0},
                 {{-60.0f, 60.0f, -20.0f}, {120.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 160.0f}, 2, 0}},
                {0.0f, 30.0f, -80.0f}, 260.0f);
}

const GemStyleRecord& NestrunHuntLook() {
    NestrunModelSet& m = NestrunModels();
    NestrunLook.flags = 0;
    for (int k = 0; k < GemLookCount; ++k) {
        NestrunLook.models[k] = &m.key.model;
        NestrunLook.glint[k] = 1;
        NestrunLook.texLists[k] = NestrunObjectTexList();
    }
    NestrunLook.spinStep = 192;
    NestrunLook.bobAmplitude = 3.0f;
    NestrunLook.bobSpeed = 384;
    return NestrunLook;
}
