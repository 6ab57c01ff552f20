#pragma once
// One player on small hand-built land: floors, walls and slopes as basic
// models in a land table of the test's own, the land built around the player.
#include "tests/playercore/src/player/PlayerTestSupport.h"
#include "tests/support/LandTestModels.h"

#include "src/land/Land.h"

#include <memory>
#include <vector>

namespace playertest {

class PlayerLandTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        LandBuffersAlloc();
        LandPolyReset();
        cw_->slopeCos = 1.0f;
        cw_->groundNormal = {0.0f, 1.0f, 0.0f};
        cw_->waterSurfaceHeight = -1000000.0f;
    }
    void TearDown() override {
        LandCurrentTable = nullptr;
        TaskFreeAll();
        LandBuffersFree();
        OnePlayerTest::TearDown();
    }

    landtest::Model& NewModel() {
        models_.push_back(std::make_unique<landtest::Model>());
        return *models_.back();
    }
    // A quad p0, p0 + a, p0 + b, p0 + a + b facing along a x b, as a land entry.
    KwObject* Quad(KwVector p0, KwVector a, KwVector b, std::uint32_t bits = 0) {
        landtest::Model& m = NewModel();
        m.Quad(p0, a, b);
        const KwVector centre = {p0.x + (a.x + b.x) * 0.5f, p0.y + (a.y + b.y) * 0.5f, p0.z + (a.z + b.z) * 0.5f};
        const float radius = std::sqrt((a.x + b.x) * (a.x + b.x) + (a.y + b.y) * (a.y + b.y) + (a.z + b.z) * (a.z + b.z)) * 0.5f + 1.0f;
        KwObject* root = m.Finish(centre, radius);
        entries_.push_back({centre, radius, root, 0, 0, LandFlagDrawn | LandFlagSolid | bits});
        return root;
    }
    // A level floor at height y over [x0, x1] x [z0, z1], facing up.
    KwObject* Floor(float x0, float x1, float z0, float z1, float y = 0.0f, std::uint32_t bits = 0) {
        return Quad({x0, y, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, bits);
    }
    // A wall in the plane x = x over [z0, z1], y 0..h, facing -x.
    KwObject* WallFacingMinusX(float x, float z0, float z1, float h, std::uint32_t bits = 0) {
        return Quad({x, 0, z0}, {0, 0, z1 - z0}, {0, h, 0}, bits);
    }
    // Makes the entries the current land table and builds the land around the player.
    void UseLand() {
        table_ = {};
        table_.entryCount = static_cast<std::int16_t>(entries_.size());
        table_.visibleCount = -1;
        table_.drawDistance = 3000.0f;
        table_.entries = entries_.data();
        LandCurrentTable = &table_;
        LandCollisionSwitch = 1;
        LandPolyBuild();
    }
    // On the ground at a point, facing along the heading, moving at `speed` forward.
    void StandAt(float x, float y, float z, Angle heading = 0, float speed = 0.0f) {
        w_->position = {x, y, z};
        w_->rotation[0] = w_->rotation[2] = 0;
        w_->rotation[1] = heading;
        v_->angles[1] = heading;
        w_->flags |= PlayerStatusGround;
        cw_->moveStatus = PlayerStatusGround;
        cw_->contactFlags = 0x1;
        Moving(speed);
    }
    void Moving(float speed, float side = 0.0f) {
        cw_->localVelocity = {speed, 0.0f, side};
        KwVector world = cw_->localVelocity;
        CalcVectorLocalToWorld(w_, &world);
        v_->velocity = world;
    }
    // One move with the stick at `stick` toward the heading.
    int Move(float stick = 0.0f) {
        StickStrength[0] = stick;
        StickAngle[0] = static_cast<std::uint32_t>(w_->rotation[1] & 0xFFFF);
        const int code = PlayerMoveCollide(w_, task_->velocityWork, cw_);
        LandPolyBuild();
        return code;
    }
    bool OnGround() const { return (w_->flags & PlayerStatusGround) != 0; }

    LandTable table_{};
    std::vector<LandEntry> entries_;
    std::vector<std::unique_ptr<landtest::Model>> models_;
};

} // namespace playertest
