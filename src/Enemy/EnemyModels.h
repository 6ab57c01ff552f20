#pragma once
// Program data of the enemies: small chunk models and motions built in memory
// once (the debris shards, the explosion's shells, the test kinds' bodies).
// One generator makes every box-shaped node and every motion of N frames, so
// each kind adds only its sizes and frame counts.
#include "graphics/kw/KwObject.h"

#include <cstdint>
#include <vector>

// A chunk model of the program, with the lists it points into.
struct EnemyChunkModel {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
};

// A box of the given half sizes around `centre`, one strip, positions and normals.
void EnemyBoxModelBuild(EnemyChunkModel& out, KwVector half, KwVector centre = {0.0f, 0.0f, 0.0f});
// A ball of `radius` around the origin made of `rings` x `segments` quads.
// Textured: texture 0 of the current list wraps it once (u around, v from
// pole to pole), and `textureWord` tells where its texture number sits in the
// polygon list, for animations that flip it.
void EnemyBallModelBuild(EnemyChunkModel& out, float radius, int rings, int segments, bool textured = false);
inline constexpr int EnemyBallTextureWord = 1;

// A motion of `frames` frames that leaves the tree's own pose (frames >= 1).
inline KwMotion EnemyStillMotion(std::uint32_t frames) { return KwMotion{nullptr, frames, 0, 0}; }

// The two debris shards every robot scatters (bounding radius about 1.07 and 1.25).
KwModel* EnemyDebrisModel(int which);
