#include "src/main_gc/GameSeams.h"

#include "platform/app/FrameTimer.h"
#include "platform/memory/DeferredFree.h"
#include "platform/steam/SteamApi.h"

// STAND-IN: the game's start-up (allocator table, pools, graphics-library state,
// sound banks, pad records, effect buffers, fog table, fonts) comes with the
// game-runtime issues.
void GameStartup() {}

// STAND-IN: the game's frame. Until the game runtime and the Steam client take
// over, it only does the frame's platform chores: the flag block exists, the
// online-service callbacks run (as the Steam client's frame step will do), and
// the deferred-free list advances one frame.
int GameRunFrame() {
    FrameFlagBlock::GetInstance();
    SteamAPI_RunCallbacks();
    DeferredFreeUpdate(0);
    return 0;
}

// STAND-IN: the game's shut-down; for now it only releases the data library.
void GameShutdown() {
    DataDllRelease();
}

// STAND-IN: vibration.
void VibStopAll() {}
