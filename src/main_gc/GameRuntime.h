#pragma once
// The game runtime's core services that other subsystems may call.
//
//   src/task/Task.h            Task, TaskWork, VelocityWork / ExtraWork / AuxWork (+ TaskWorkView),
//                              TaskCreate*, TaskFree, TaskMarkFree, TaskFreeChildren, TaskRunLevel(s),
//                              TaskDisplayAll(2P), TaskDisplaySorted, TaskFreeStageLevels, TaskFreeAll,
//                              TaskCallbackRunning, EmptyFunc
//   src/task/SetStatus.h       SetStatus (the placement status record a task may point to)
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
#include "src/Text/Message.h"
#include "src/file_ctl/FileCtl.h"
#include "src/file_ctl/Prs.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/ScreenFade.h"
#include "src/task/SetStatus.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
