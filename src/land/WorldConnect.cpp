/*
 * Plugs the world's land probe, screen light, camera screens and collision release into the hooks
 * of the graphics library and the task system. The small functions adapt plain globals to the
 * function pointers those layers call.
 */
#include "src/land/Land.h"

#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwViewport.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/LandProbeInternal.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

namespace {

void WorldConnectScreenLight() { LightSelect(LightScreen); }

// Clears the alive bit alone; the cast narrows the promoted int back to 16 bits.
void WorldConnectReleaseSetStatus(SetStatus* status) {
    status->flags = static_cast<std::uint16_t>(status->flags & ~SetStatusAlive);
}

std::int32_t WorldConnectScreenCount() { return CameraScreenCount; }
std::int32_t WorldConnectCurrentScreen() { return CameraCurrentScreen; }
void WorldConnectSetCurrentScreen(std::int32_t screen) { CameraCurrentScreen = screen; }

} // namespace

void WorldConnect() {
    kwSetLandProbe(LandProbeSphere);
    kwSetViewportLight(WorldConnectScreenLight);
    TaskHooks.freeCollision = ColliFree;
    TaskHooks.releaseSetStatus = WorldConnectReleaseSetStatus;
    TaskHooks.screenCount = WorldConnectScreenCount;
    TaskHooks.currentScreen = WorldConnectCurrentScreen;
    TaskHooks.setCurrentScreen = WorldConnectSetCurrentScreen;
    TaskHooks.framePointLightsClear = PointLightListClear;
}
