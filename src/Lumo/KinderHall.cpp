// The kindergarten's hall, the way in and out: coming in, player 1 walks by
// itself toward the building, a sign opens above the door as it comes near and
// the corridor takes over; going out, the player walks away until the
// kindergarten is left. A button skips either walk. Also the buyer, the
// animated figure the black market places.
#include "src/Lumo/Kinder.h"

#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cstdlib>

Task* AL_KinderHallSign = nullptr;

namespace kinder_hall {

struct HallWork {
    std::uint8_t started;
    std::uint8_t phase; // 0 walking, 8 sign open, 12 done
    std::uint8_t entry;
    std::int32_t cameraLevel;
};

struct HallStart {
    float playerZ;
    std::int32_t heading;
    float cameraZ;
};
constexpr HallStart HallStarts[2] = {{200.0f, 0xC000, 240.0f}, {50.0f, 0x4000, 40.0f}};

bool GoingOut() { return AlgKinder.currentValue == 1; }

void SetSignPhase(std::uint8_t phase) {
    if (KinderModelPop* sign = ALO_KinderModelPopOf(AL_KinderHallSign)) sign->phase = phase;
}

// Loads a room's land, lit; one diagnostic and no land when the table is missing.
void RoomLand(const char* name) {
    LandTable* table = DataDllLookupLandTable(name);
    if (!table) {
        RuntimeDiagnostic("Kindergarten: the data library holds no \"%s\"; the room has no land.\n", name);
        return;
    }
    LandManagerInitLit(table);
}

void HallSetUp(Task* task, HallWork* w) {
    task->display = EmptyFunc;
    task->destructor = AlgKinderHoDest;
    RoomLand("objLandTableKinderHo");
    const HallStart& s = HallStarts[GoingOut() ? 1 : 0];
    AL_KinderSetCamera(0.0f, 8.0f, s.cameraZ);
    w->cameraLevel = CameraTopLevel(0) + 1;
    if (w->cameraLevel < 1 || w->cameraLevel > 15 || !CameraSetUserFunc(0, w->cameraLevel, AL_KinderHallCameraFunc))
        w->cameraLevel = -1;
    if (TaskWork* player = PlayerTaskWorks[0]) {
        player->position = {0.0f, 0.0f, s.playerZ};
        player->rotation[1] = s.heading;
        PlayerSettle(0);
    }
    AlgKinderResumePlayer();
    GameInputActive = 0;
    AL_KinderHallSign = ALO_KinderModelPopCreate(task, 0, 0.0f, 5.98f, 4.0f, 0);
}

void WalkAction(HallWork* w) {
    if (w->entry < 6) ++w->entry;
    TaskWork* player = PlayerTaskWorks[0];
    if (w->entry == 5 && player) player->mode = (player->flags & 0x800) ? 25 : 1;
}

} // namespace

void AlgKinderHoExec(Task* task) {
    using namespace kinder_hall;
    auto* w = static_cast<HallWork*>(task->userData.pointer);
    if (!w) {
        w = new HallWork{};
        task->userData.pointer = w;
        HallSetUp(task, w);
        w->started = 1;
    }
    const TaskWork* player = PlayerTaskWorks[0];
    const float z = player ? player->position.z : 0.0f;
    const bool skip = (KinderPressed() & 0x406) != 0;
    if (GoingOut()) {
        WalkAction(w);
        PlayerSetVelocity(0, 0.0f, 0.0f, 1.0f);
        if ((z > 200.0f || skip) && !(AlgKinder.flags & KinderLeave)) AlgKinder.flags |= KinderLeave;
        return;
    }
    if (w->phase == 0) {
        WalkAction(w);
        PlayerSetVelocity(0, 0.0f, 0.0f, -1.0f);
        if (z < 50.0f) {
            SetSignPhase(1);
            w->phase = 8;
        }
    } else if (w->phase == 8) {
        PlayerSetVelocity(0, 0.0f, 0.0f, -1.0f);
        if (z < -10.0f) {
            SetSignPhase(3);
            AlgKinderRequestRoom(1, 0);
            w->phase = 12;
        }
    }
    if (skip && !(AlgKinder.flags & KinderRequest)) {
        AlgKinderRequestRoom(1, 0);
        w->phase = 12;
    }
}

void AlgKinderHoDest(Task* task) {
    using namespace kinder_hall;
    auto* w = static_cast<HallWork*>(task->userData.pointer);
    GameInputActive = 0;
    if (w && w->cameraLevel > 0) CameraReleaseMode(0, w->cameraLevel);
    if (LandManagerTask) LandManagerKill();
    AL_KinderHallSign = nullptr;
    delete w;
    task->userData.pointer = nullptr;
}

// ---- The buyer -------------------------------------------------------------------------------------

namespace kinder_hall {

struct BuyerState {
    std::uint32_t state, motion;
    float frame;
};

void BuyerPick(BuyerState* b) {
    const float r = static_cast<float>(std::rand() & 0x7FFF) / 32768.0f;
    if (r < 0.05f) *b = {2, 1, 0.0f};
    else if (r < 0.1f) *b = {3, 2, 0.0f};
    else *b = {1, 0, 0.0f};
}

void BuyerDisp(Task*) {
    // The buyer's model is art of the area's data; nothing of it is drawn yet.
}

void BuyerDest(Task* task) {
    delete static_cast<BuyerState*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

} // namespace

void ALO_KinderBuyerExecutor(Task* task) {
    using namespace kinder_hall;
    auto* b = static_cast<BuyerState*>(task->userData.pointer);
    if (!b) {
        b = new BuyerState{1, 0, 0.0f};
        task->userData.pointer = b;
        task->display = BuyerDisp;
        task->destructor = BuyerDest;
        return;
    }
    static constexpr float Steps[4] = {0.0f, 0.2f, 0.1f, 0.35f}, Ends[4] = {0.0f, 8.0f, 18.0f, 16.0f};
    const std::uint32_t s = b->state < 4 ? b->state : 1;
    b->frame += Steps[s];
    if (b->frame > Ends[s]) BuyerPick(b);
}
