#pragma once
// Small basic models (the land's model form) and a land fixture for the land tests.
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace landtest {

// One basic model made of strips of their own points, in one node.
struct Model {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node{};

    // Adds a strip (points in strip order) as a mesh set of its own, whose
    // material carries `attributes` (LandDoubleSided).
    void Strip(const std::vector<KwVector>& points, std::uint32_t attributes = 0, bool reversed = false) {
        const auto first = static_cast<std::uint16_t>(desc_.points.size());
        desc_.points.insert(desc_.points.end(), points.begin(), points.end());
        basicbuild::MeshSetDesc set;
        set.material = static_cast<std::uint16_t>(desc_.materials.size());
        std::vector<std::uint16_t> indices;
        for (std::size_t i = 0; i < points.size(); ++i) indices.push_back(static_cast<std::uint16_t>(first + i));
        set.polygons.push_back(indices);
        set.reversed.push_back(reversed);
        desc_.meshSets.push_back(set);
        basicbuild::MaterialDesc material;
        material.attributes = attributes;
        desc_.materials.push_back(material);
    }
    // A quad p0, p1 = p0 + a, p2 = p0 + b, p3 = p0 + a + b; faces along a x b.
    void Quad(KwVector p0, KwVector a, KwVector b, std::uint32_t attributes = 0) {
        Strip({p0, {p0.x + a.x, p0.y + a.y, p0.z + a.z}, {p0.x + b.x, p0.y + b.y, p0.z + b.z},
               {p0.x + a.x + b.x, p0.y + a.y + b.y, p0.z + a.z + b.z}},
              attributes);
    }
    // Builds the model; centre and radius of the bounding sphere.
    KwObject* Finish(KwVector centre, float radius) {
        desc_.centre = centre;
        desc_.radius = radius;
        data = basicbuild::Build(desc_);
        node = basicbuild::Node(&data->model);
        return &node;
    }
    const KwBasicModel& model() const { return data->model; }

private:
    basicbuild::ModelDesc desc_;
};

// Buffers, pools and a land table of the test's own entries; the player seam points
// at a player TaskWork the test moves.
class LandFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        LandBuffersAlloc();
        LandPolyReset();
        player_ = {};
        PlayerTaskWorks[0] = &player_;
        PlayerTaskWorks[1] = nullptr;
    }
    void TearDown() override {
        PlayerTaskWorks[0] = nullptr;
        LandCurrentTable = nullptr;
        TaskFreeAll();
        LandBuffersFree();
        MemDeferredRelease(1);
    }
    Model& NewModel() {
        models_.push_back(std::make_unique<Model>());
        return *models_.back();
    }
    // Makes the entries the current table (every entry drawn and collidable) and builds.
    void UseEntries() {
        table_ = {};
        table_.entryCount = static_cast<std::int16_t>(entries_.size());
        table_.visibleCount = -1;
        table_.drawDistance = 3000.0f;
        table_.entries = entries_.data();
        LandCurrentTable = &table_;
        LandCollisionSwitch = 1;
    }
    void AddEntry(KwObject* root, std::uint32_t flags = LandFlagDrawn | LandFlagSolid) {
        entries_.push_back({LandModelCentre(root), LandModelRadius(root), root, 0, 0, flags});
    }
    void PlayerAt(float x, float y, float z) { player_.position = {x, y, z}; }
    void Build(float x, float y, float z) {
        PlayerAt(x, y, z);
        LandPolyBuild();
    }

    TaskWork player_{};
    LandTable table_{};
    std::vector<LandEntry> entries_;
    std::vector<std::unique_ptr<Model>> models_;
};

} // namespace landtest
