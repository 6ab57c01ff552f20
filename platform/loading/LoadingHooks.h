#pragma once
// Seams between the loading waits and the device work they need.
//
// Every turn of a loading wait (LoadingWait.h) runs, on the main thread:
//   1. pumpEvents            keeps the window responsive while a job loads;
//   2. drainMainThreadQueue  runs the device work that the job's worker handed
//                            to the main thread (the render core's queue);
//   3. the draw hooks         draw the loading screen or the still frame with
//                            the loading overlay;
//   4. present               ends the frame.
//
// Every hook except pumpEvents starts empty; the graphics library fills them
// all when the renderer exists (kwConnectLoadingHooks, KwRenderer.h):
//   - drainMainThreadQueue: the render core's main-thread queue;
//   - screenSize, fullScreen: ScreenWidth, ScreenHeight and FullScreenMode;
//   - getView, setViewport, setScissorRect, getRenderState, setRenderState,
//     clear, captureFrame, setOverlayConstant, present: kwGetViewport,
//     kwGetScissorRect, kwSetViewport, the device's SetScissorRect and render
//     states, Clear, the library's screen copy (kwCaptureScreen), PS 70,
//     EndScene + Present + batch reset + clear + BeginScene;
//   - drawPicture: DrawScreenTexture with the screen copy, the tips pictures
//     (TipsSpriteTexture, TipsPageTexture) and the two loading pictures.
// Tests install their own.
// An empty hook is skipped.
#include <cstdint>
#include <functional>

// A viewport in the 640 x 480 screen units of the draw state.
struct LoadingViewport {
    float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

// A scissor rectangle in back-buffer pixels, as the device keeps it.
struct LoadingScissorRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// The pictures the loading screen draws.
enum class LoadingPicture : int {
    ScreenCopy = 0,  // the still copy of the current frame
    TipsSprite = 1,  // the tips pack's animated sprite sheet
    TipsPage = 2,    // the tips pack's page picture
    LoadingIcon = 3, // loading-picture entry 1: the icon sheet of 4 x 4 frames
    LoadingText = 4, // loading-picture entry 0: the loading text
};

// One screen quad in 640 x 480 units: rectangle, depth, texture coordinates
// (u0, v0) to (u1, v1) and colour (red in the top byte, alpha in the low byte).
struct LoadingQuad {
    float x = 0, y = 0, width = 0, height = 0, depth = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    std::uint32_t colour = 0xFFFFFFFFu;
};

// Engine render states the still-frame wait switches off while it draws.
constexpr int kLoadingStateDepthTest = 3;
constexpr int kLoadingStateAlphaTest = 6;
constexpr int kLoadingStateAlphaBlend = 7;

struct LoadingHooks {
    // Window and main-thread work, first in every turn.
    std::function<void()> pumpEvents; // default: SDL_PumpEvents while SDL video runs
    std::function<void()> drainMainThreadQueue;

    // Screen values. Without screenSize the back buffer counts as 640 x 480.
    std::function<void(float* width, float* height)> screenSize;
    // In full screen each turn sleeps 20 ms to give the worker the processor.
    std::function<bool()> fullScreen;

    // Draw hooks.
    std::function<void(LoadingViewport* viewport, LoadingScissorRect* scissor)> getView;
    std::function<void(const LoadingViewport&)> setViewport;
    std::function<void(const LoadingScissorRect&)> setScissorRect;
    std::function<std::uint32_t(int state)> getRenderState;
    std::function<void(int state, std::uint32_t value)> setRenderState;
    std::function<void()> clear;        // colour opaque black, depth 1.0, stencil 0
    std::function<void()> captureFrame; // back buffer into the screen-copy texture
    std::function<void()> setOverlayConstant; // pixel-shader register 70 = (1, 1, 1, 1)
    std::function<void(LoadingPicture, const LoadingQuad&)> drawPicture;
    std::function<void()> present;      // end scene, present, reset batch, clear, begin scene
};

// The hooks in use (main thread only).
LoadingHooks& GetLoadingHooks();
// Back to the defaults: every hook empty except pumpEvents.
void ResetLoadingHooks();
// The default pumpEvents: pumps SDL's events while its video part runs.
void LoadingPumpWindowEvents();
