#pragma once
// The game runtime's core services that other subsystems may call.
//
//   src/task/Task.h            Task, TaskWork, VelocityWork / ExtraWork / AuxWork (+ TaskWorkView),
//                              TaskCreate*, TaskFree, TaskMarkFree, TaskFreeChildren, TaskRunLevel(s),
//                              TaskDisplayAll(2P), TaskDisplaySorted, TaskFreeStageLevels, TaskFreeAll,
//                              TaskCallbackRunning, EmptyFunc
//   src/set/SetStatus.h        SetStatus (the placement status record a task may point to)
//   src/main_gc/GameMemory.h   AllocatorTable, GameAllocator, MemAlloc / MemCalloc / MemFree / MemRealloc,
//                              guard words, MemDeferredRelease
//   src/main_gc/DataDll.h      DataDllLoad, DataDllLoadJob, DataDllLookup, DataDllRelease, DataDllHandle
//   src/file_ctl/FileCtl.h     FileRead, FileLoad, FileFree, PrsFileLoad, PrsLoadTo, the staging area
//   src/file_ctl/Prs.h         PrsDecode / PrsExpand (bounded PRS expansion)
//   src/Text/Message.h         MessageBuffersInit / MessageTextsLoad / MessageBuffersFree, MessageMainText,
//                              MessageCardWarningText, MessageFromFile
//   src/texture/TexArchive.h   TexArchiveLoad, TexListFromArchive, TexArchiveLoadFromPath,
//                              TexArchiveListLoad / Free, ModeTexturesLoad, TexListLink, TexNameEqual
//   src/misc/GameGlobals.h     stage selection and flow globals with their setters
//   src/misc/GameRand.h        the shared 15-bit random generator
//   src/misc/ScreenFade.h      FadeColor, FadeInStep / FadeOutStep / FadeToLevelStep / FadeToColorStep
//   src/main_gc/GameMain.h     GameInit, GameMainFrame (= GameRunFrame), SceneDefaultsReset, GameEndLatch,
//                              GameFrameCount, the start-up pools, EffectBuffer
//   src/main_gc/GameMode.h     GameMode and its mode numbers, GameModeStep, ModeCleanup, EmblemAwardCheck,
//                              ProgressReset, the front-end flags (TitleSeen, ReturnMode, ...)
//   src/main_gc/Module.h       ModuleRecord, ModuleTable (77 rows), ModuleRegister / ModuleUnregister,
//                              ModuleLoad / ModuleUnload / StageModuleLoad, CurrentModuleRecord, ModuleHookTable
//   src/main_gc/Stage.h        StageInit / StageLoad / StageModuleStart / StageStart / StageTeardown /
//                              StageModuleEnd / StageExit and the restart building blocks
//   src/main_gc/GameState.h    GameState, StageEndRequest (the only way stage code ends a stage),
//                              GameStateStep, PauseOwner, PauseForbidden, PlayActive, DiscWarnClear
//   src/main_gc/PlayFrame.h    GameFrame, LonePlayerFrame, PausedDisplay, DisplayOnlyFrame
//   src/main_gc/Pad.h          PadState, PadStates, StickAngle / StickStrength, MenuHeld / MenuPressed,
//                              GameInputActive, PadStateRefresh(Lite), demo records, DemoLoad / DemoRecordWrite
#include "src/Text/Message.h"
#include "src/file_ctl/FileCtl.h"
#include "src/file_ctl/Prs.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameState.h"
#include "src/main_gc/Module.h"
#include "src/main_gc/Pad.h"
#include "src/main_gc/PlayFrame.h"
#include "src/main_gc/Stage.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/ScreenFade.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
