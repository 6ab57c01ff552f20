#pragma once
// What other subsystems may call of the input layer.
//
// Start-up (application spine): InputSystem::GetInstance()->inputManager->
//   Init(AppInstance, MainWindow); copy the launcher bindings into KeyTable;
//   RestartInputWays().
// Each frame (graphics library's controller reader): PcPadRead(), then read
//   RawPadRecords[0..3].
// Vibration (game runtime): PadVibrate(port, mode, level, right); its stop-all
//   and clean-up reach a port's pad through VibrationPortController(port).
// Pause machine: InputSystem::GetInstance()->inputManager->PollDeviceChange().
// Shut-down: InputSystem::GetInstance()->inputManager->Shutdown().
#include "platform/input/Controllers.h"
#include "platform/input/InputManager.h"
#include "platform/input/InputSeams.h"
#include "platform/input/KeyCodes.h"
