#pragma once
// Fixture of the camera tests: a player task that scripts the target, a
// fresh camera per test and one logic update at a time.
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Camera/CameraCollision.h"
#include "src/Camera/CameraLibraryInternal.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace camtest {

inline float Dist(const KwVector& a, const KwVector& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
inline float HDist(const KwVector& a, const KwVector& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        StageNumber = 1;
        TwoPlayerMode = 0;
        DemoMode = 0;
        FullScreenFlag = 0;
        PlayerCharacter[0] = 0;
        PlayerCharacter[1] = -1;
        GravityReset();
        std::memset(PadStates, 0, sizeof(PadState) * 2);
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        CameraExit();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        CameraDataClear();
        CameraRelativeInput = 0;
        CameraNoCollision = 0;
        CameraMotionFlag = 0;
        KwBlankFrameRequest = 0;
        CameraCurrentScreen = 0;
    }
    // A player at a position facing +x (yaw 0), its head `height` above its feet.
    Task* AddPlayer(int slot, KwVector at, float height = 10.0f) {
        Task* t = odytest::MakePlayer(slot);
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        PlayerCharacterWorks[slot]->physics.eyeHeight = height;
        Move(t, at);
        return t;
    }
    // The player's own update: the position, then its history entry.
    void Move(Task* t, KwVector to) {
        t->work->position = {to.x, to.y, to.z};
        PlayerRecordHistory(PlayerIndexOfTask(t));
    }
    // One logic update of the camera task.
    static void Update(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++GameFrameCount;
            ASSERT_NE(CameraTask, nullptr);
            CameraTask->exec(CameraTask);
        }
    }
    static CameraBlock& B(int p = 0) { return CameraBlocks[p]; }
    // Runs a mode function alone with the working camera loaded from the view.
    static void RunMode(CameraEntry* e, int screen = 0) {
        CameraCurrentScreen = screen;
        CameraWorking.pos = B(screen).view.pos;
        CameraWorking.target = B(screen).view.target;
        e->function(&B(screen), e);
        ++e->frames;
    }
};

} // namespace camtest
