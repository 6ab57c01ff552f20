#pragma once
// Fixture of the player tests: a clean player system, players made as a loader
// makes them, and player files built by the tools and decoded into the tables.
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/BarePlayer.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/player/PlayerFileBuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace playertest {

using odytest::MakePlayer;

inline PlayerFile* DecodeModels(const playerbuild::ModelFileDesc& desc) {
    const std::string image = playerbuild::ModelFileImage(desc);
    return PlayerModelFileDecode(image.data(), image.size());
}
inline PlayerFile* DecodeMotions(const playerbuild::MotionFileDesc& desc) {
    const std::string image = playerbuild::MotionFileImage(desc);
    return PlayerMotionFileDecode(image.data(), image.size());
}

// Live tasks of a name, over every level.
inline int TasksNamed(const char* name) {
    int n = 0;
    for (Task* head : TaskLevelHeads) {
        Task* t = head;
        if (!t) continue;
        do {
            if (t->name && std::strcmp(t->name, name) == 0) ++n;
            t = t->next;
        } while (t && t != head);
    }
    return n;
}

// The same without the tasks marked to free themselves (freed at the next update).
inline int LiveTasksNamed(const char* name) {
    int n = 0;
    for (Task* head : TaskLevelHeads) {
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
            n += t->name && std::strcmp(t->name, name) == 0 && !TaskIsDying(t);
        }
    }
    return n;
}

// Updates (the task levels) until no live task of that name is left, at most
// `limit`; with `mash` player 1 presses a counted button every update. Then one
// more update frees the marked task, so its end has run. The count of updates.
inline int RunUntilGone(const char* name, bool mash = false, int limit = 5000) {
    int n = 0;
    while (LiveTasksNamed(name) && n < limit) {
        PadStates[1].pressed = mash ? 0x4u : 0u;
        TaskRunLevels();
        ++n;
    }
    PadStates[1].pressed = 0;
    TaskRunLevels();
    return n;
}

// Diagnostics printed so far, by the game's and the model code's channels.
inline unsigned DiagnosticCount() { return RuntimeDiagnosticCount() + kwModelDiagnosticCount(); }

// Frees a decoded file through its kind's free (which empties only its own slots).
inline void FreeFile(PlayerFile* file) {
    if (file && file->kind == PlayerFileModels) PlayerModelFileFree(file);
    else PlayerMotionFileFree(file);
}

// Stage number, modes and pads as a stage start leaves them; the player
// system reset; no task, no memory held over from the test before.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        PlayerSystemExit();
        MemDeferredRelease(1);
    }
    void Reset() {
        WorldConnect();  // a freed task's collision record goes with it
        TaskFreeAll();
        MemDeferredRelease(1);
        ColliStageInit();
        GravityReset();
        SetStageNumber(3);
        TwoPlayerMode = 0;
        StageCleared = 0;
        DebugAllLeadUpgrades = 0;
        std::memset(PersistentState, 0, sizeof PersistentState);
        for (int p = 0; p < PadRecordCount; ++p) {
            StickAngle[p] = 0;
            StickStrength[p] = 0.0f;
        }
        JumpHeld[0] = JumpHeld[1] = 0;
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        odytest::BarePlayerConnect();
        PlayerSystemInit();
    }
};

// One player of the lead's row in slot `slot_` (0 unless a test's constructor
// says otherwise), with its records at hand.
class OnePlayerTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        task_ = MakePlayer(slot_, 0, 0);
        ASSERT_NE(task_, nullptr);
        w_ = task_->work;
        cw_ = CharacterWorkOf(task_);
        v_ = PlayerVelocityOf(task_->velocityWork);
    }

    int slot_ = 0;
    Task* task_ = nullptr;
    TaskWork* w_ = nullptr;
    CharacterWork* cw_ = nullptr;
    PlayerVelocityView* v_ = nullptr;
};

} // namespace playertest
