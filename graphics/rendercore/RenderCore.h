#pragma once
// Public face of the render core: what other subsystems may call.
//
// Start-up (the app spine's AppInit), with the game window made with
// SDL_WINDOW_OPENGL:
//     Runix::RenderCore::DeviceCreateParams params;   // formats 2 / 21, size, vsync 1, ...
//     auto started = Runix::RenderCore::StartRenderCore(params, window);
//     if (!started.ok) { show started.error; exit non-zero; }
// Shut-down: Runix::RenderCore::ShutdownRenderCore() (after the renderer is gone).
//
// Every main-loop turn: CheckDeviceLost(AppActive != 0) before any frame work;
// the frame's present check: NotePresentResult(device->Present()).
// Wait loops that block the main thread while a loading job runs call
// DrainMainThreadQueue() each turn: device calls made on the job's thread
// are queued to the main thread and wait for it.
//
// Drawing goes through GetRenderDevice() (RenderDevice.h) and the resource
// classes (Resources.h). Shaders are GLSL with the register arrays described
// at the top of GlRenderDevice.cpp. The renderer registers a
// DeviceResetClient (DeviceLost.h) to rebuild its state after a reset.
// Tests and runs that need no pixels use CreateNullRenderDevice().
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/DeviceLost.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/RenderTypes.h"
#include "graphics/rendercore/Resources.h"
#include "graphics/rendercore/TextureFiles.h"
