#pragma once
// Small chunk models and a land fixture for the land tests.
#include "src/land/LandCollision.h"
#include "src/land/LandSeams.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace landtest {

// One chunk model made of strips of its own vertices, in one node.
struct Model {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    KwObject node{};

    // Adds a strip (positions in strip order); flags is the strip chunk's flag byte.
    void Strip(const std::vector<KwVector>& points, std::uint8_t flags = 0, bool reversed = false) {
        strips_.push_back({points, flags, reversed});
    }
    // A quad p0, p1 = p0 + a, p2 = p0 + b, p3 = p0 + a + b; faces along a x b.
    void Quad(KwVector p0, KwVector a, KwVector b, std::uint8_t flags = 0) {
        Strip({p0, {p0.x + a.x, p0.y + a.y, p0.z + a.z}, {p0.x + b.x, p0.y + b.y, p0.z + b.z},
               {p0.x + a.x + b.x, p0.y + a.y + b.y, p0.z + a.z + b.z}},
              flags);
    }
    // Builds the word streams; centre and radius of the bounding sphere.
    KwObject* Finish(KwVector centre, float radius) {
        vertices.clear();
        polygons.clear();
        std::uint32_t total = 0;
        for (const auto& s : strips_) total += static_cast<std::uint32_t>(s.points.size());
        vertices.push_back(35u | ((1u + 4u * total) << 16));
        vertices.push_back(total << 16);
        for (const auto& s : strips_)
            for (const KwVector& p : s.points) {
                vertices.push_back(std::bit_cast<std::uint32_t>(p.x));
                vertices.push_back(std::bit_cast<std::uint32_t>(p.y));
                vertices.push_back(std::bit_cast<std::uint32_t>(p.z));
                vertices.push_back(0xFFFFFFFFu);
            }
        vertices.push_back(255u);
        std::uint16_t index = 0;
        for (const auto& s : strips_) {
            // One strip chunk per strip so that each keeps its own flags.
            polygons.push_back(static_cast<std::uint16_t>(64 | (s.flags << 8)));
            polygons.push_back(static_cast<std::uint16_t>(2 + s.points.size()));
            polygons.push_back(1);
            const int n = static_cast<int>(s.points.size());
            polygons.push_back(static_cast<std::uint16_t>(s.reversed ? -n : n));
            for (int i = 0; i < n; ++i) polygons.push_back(index++);
        }
        polygons.push_back(255);
        model = {vertices.data(), polygons.data(), centre, radius};
        node = {};
        node.model = &model;
        node.scale = {1.0f, 1.0f, 1.0f};
        return &node;
    }

private:
    struct StripDef {
        std::vector<KwVector> points;
        std::uint8_t flags;
        bool reversed;
    };
    std::vector<StripDef> strips_;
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
        landseam::ResetRecord();
        player_ = {};
        playerseam::SeamSetPlayerWork(0, &player_);
        playerseam::SeamSetPlayerWork(1, nullptr);
    }
    void TearDown() override {
        playerseam::SeamSetPlayerWork(0, nullptr);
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
        const auto* m = static_cast<const KwModel*>(root->model);
        entries_.push_back({m->centre, m->radius, root, 0, 0, flags});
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
