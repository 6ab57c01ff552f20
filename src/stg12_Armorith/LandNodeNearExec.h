#pragma once
// The exec of the standable land pieces that several harbour and base stages
// share (stoppers, sliders, tanks): their dynamic land counts only while a
// player is near.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct Task;

// The piece's record, kept in its fourth work slot (freed with the task
// unless the owner's destructor frees it first and clears the slot): the
// land node it registers and the node's world centre.
struct LandNodeRecord {
    KwObject node;
    KwVector centre;
};
LandNodeRecord* LandNodeRecordOf(const Task* task);

// The range check; while the object stays and its record and land model
// exist, flag 0x100 (its dynamic land active) is set while a player is within
// the land model's bounding radius + 15 of the world centre, else cleared.
void LandNodeNearExec(Task* task);
// The bounding radius of a land node's model (0 without one).
float LandNodeRadius(const KwObject& node);

// A box-shaped land model of the program's own data: eight corners, six faces
// seen from both sides, under a node with the land flags 0x17 and scale 1.
struct LandBoxModel {
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel land{};
    KwObject node{};
    // The box from (x0, y0, z0) to (x1, y1, z1) with the bounding sphere given.
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, float radius, const KwVector& centre);
    // The same round the box's own middle.
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, float radius) {
        Build(x0, y0, z0, x1, y1, z1, radius, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f});
    }
};
