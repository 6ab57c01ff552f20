#pragma once
// Small fixture of the world tests: tasks with a TaskWork and a collision record,
// shapes built from a few numbers, and a clean slate between tests.
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "tests/support/PlayerSupport.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <vector>

namespace worldtest {

inline CollisionShape Shape(std::uint8_t form, float a, float b = 0.0f, float c = 0.0f, KwVector centre = {},
                            std::uint8_t solidMask = 0, std::uint8_t attack = 0, std::uint32_t flags = 0) {
    CollisionShape s{};
    s.form = form;
    s.a = a;
    s.b = b;
    s.c = c;
    s.centre = centre;
    s.solidMask = solidMask;
    s.attack = attack;
    s.flags = flags;
    return s;
}

// A level-2 task at pos with a private record of the given shapes and kind.
inline Task* MakeObject(KwVector pos, const std::vector<CollisionShape>& shapes, int kind, TaskFunc exec = EmptyFunc) {
    Task* t = TaskCreateWithWork(2, "OBJ", exec, TaskWithWork | TaskWithVelocityWork);
    t->work->position = {pos.x, pos.y, pos.z};
    if (!shapes.empty()) ColliInit(t, shapes.data(), static_cast<int>(shapes.size()), kind);
    return t;
}

inline CollisionRecord* Rec(Task* t) { return t->work->collision; }
inline CollisionShape* Sh(Task* t, int n = 0) { return &t->work->collision->shapes[n]; }
inline KwVector PosOf(Task* t) { return {t->work->position.x, t->work->position.y, t->work->position.z}; }

inline void ExpectVec(const KwVector& v, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Empties every list, task level and seam before and after each test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        WorldConnect();
        SetObjectKill();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        CameraTaskWorkPtr = nullptr;
        RestartRingTotal = 0;
        StageRingTotalSet(0);
        ColliStageInit();
        GravityReset();
        DemoMode = 0;
        TwoPlayerMode = 0;
        MissionNumber = 0;
    }
};

} // namespace worldtest
