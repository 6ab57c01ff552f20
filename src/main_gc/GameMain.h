#pragma once
// The game's three entry points for the platform (start-up, one frame, shut-down)
// and the reset of the graphics and scene defaults that every mode change runs.
//
// The platform spine reaches them through GameSeams.h (GameStartup, GameRunFrame,
// GameShutdown); GameRunFrame is GameMainFrame.
#include "src/misc/GameGlobals.h"

#include <cstdint>
#include <string>

// Set the first time the mode machine asks to end the program; a later request is not
// passed on. Front-end screens set it too.
extern std::int32_t GameEndLatch;
// GameFrameCount, the identity of the current frame, is a game global (GameGlobals.h).
// The screenshot wanted of the frame now being drawn ("" for none). The app's
// main loop sets it before the last frame of a limited run; the frame hands it
// to the render core just before its present, which writes the back buffer
// there as PNG.
extern std::string ScreenshotRequestPath;
// Presented frames, one per frame.
extern std::uint32_t PresentedFrameCount;
// The stage colour timeline's frame (reset when demo play is entered, counted in stage play).
extern std::uint32_t StageTintFrame;
// 1: the override colour timeline tints the screen outside the cut-scene and stage modes.
extern std::uint8_t TimelineOverride;

// The long-lived pools of the start-up (pool n at index n - 1; pool 7 is the effect
// buffer of the object framework, made when missing).
constexpr int GamePoolCount = 7;
extern void* GamePools[GamePoolCount];
extern const std::uint32_t GamePoolSizes[GamePoolCount];
// The object framework's effect buffer (pool 7).
extern void* EffectBuffer;

// Fills the hooks of the layers below the game with its services (the world's
// WorldConnect, the task system's fade and debug rings); GameInit starts with it.
void GameConnectLowerLayers();
void GameInit();
// One frame in the fixed order; 1 when the game wants the program to end.
int GameMainFrame();
void SceneDefaultsReset();
// The start-up's render state and light 0: clear colour black, culling off, ambient
// (0.5, 0.5, 0.4), light 0 white along +y, switched on and uploaded.
void GameStartupLighting();
// True between GameStartup and GameShutdown.
bool GameStarted();
