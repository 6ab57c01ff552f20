#pragma once
// Call points of the start-up, main loop and shut-down into services that
// other parts of the engine build (render core, renderer, input, sound, the
// Steam client and the leaderboards): each names the call it makes, and the
// spine makes them in the order start-up and shut-down need.
#include <cstdint>

struct SDL_Window;

// What start-up asks of the render device (filled as the render core expects).
struct AppDeviceRequest {
    int32_t backBufferFormat = 2;
    int32_t depthFormat = 21;
    int32_t width = 0;
    int32_t height = 0;
    SDL_Window* window = nullptr;
    int32_t fullScreen = 0;
    int32_t verticalSync = 1;
    int32_t refreshRate = 0;
    int32_t adapter = 0;
    int32_t multisample = 0;
    int32_t reserved[2] = {0, 0};
};

// Steam client: TavikSteamClient::GetInstance().
void AppCallSteamClientCreate();
// Steam start-up of the client: SteamAPI_Init (false: after the "ERROR" box),
// overlay notices bottom right, account id, online/offline state.
bool AppCallSteamStartup();
// Render core: the engine root (CreateDeviceFactory).
void AppCallCreateRenderRoot();
// Render core: CreateRenderDevice with the request; the first device becomes current and runs Init.
// False (after showing why) when no device could be made: start-up ends.
// `withoutPixels` makes it the null device (ODYSSA2_NULL_DEVICE).
bool AppCallCreateRenderDevice(const AppDeviceRequest& request, bool withoutPixels = false);
// Renderer: KwRenderer over the current device.
void AppCallCreateRenderer();
// Input: the input system's engine input manager Init(AppInstance, MainWindow).
void AppCallInputInit();
// Input: RestartInputWays().
void AppCallRestartInputWays();
// Music streams: StreamSoundSystem::Init().
void AppCallStreamSoundInit();
// Sound manager: SoundSystem::GetInstance() engine sound manager Init(AppInstance, MainWindow).
void AppCallSoundInit();
// Frame-skip test (CheckDeviceLost): skip while AppActive is 0, or while the device
// is lost and its reset (tried once per call) has not succeeded.
bool AppCallCheckDeviceLost();
// Shut-down: movie player Stop + ReleaseMoviePlayer, sound manager Finish, destroy it and the sound system.
void AppCallSoundFinish();
// Shut-down: StreamSoundSystem::Finish().
void AppCallStreamSoundFinish();
// Shut-down: the engine input manager's Shutdown().
void AppCallInputShutdown();
// Shut-down: destroy VKCLB when it exists and clear its pointer.
void AppCallLeaderboardsDestroy();
// Shut-down: destroy KwRenderer (releases device resources, clears the current device).
void AppCallDestroyRenderer();
// Shut-down: destroy the engine root of the render core.
void AppCallDestroyRenderRoot();
