#pragma once
// The engine base library (Runix::Base): what other subsystems may call.
//
//   Thread.h          Thread, Thread::IThreadProcess, ThreadRunner, SleepFrame
//   MemoryBuffer.h    MemoryBuffer
//   FileLoader.h      FileLoader (whole file into a MemoryBuffer)
//   FileStream.h      FileStream (modes 0..4)
//   PathResolver.h    ResolvePath, ResolvePathForChange, OpenFile, PathEntryExists,
//                     RemoveFile, MakeDirectory, RenameFile
//   Land.h            NormalizeSeparators, NormalizePath, FileNameOf, DirectoryOf, IntToString
//   Clock.h           Clock (ElapsedMs, Restart)
//   DateTime.h        DateTime, CurrentHour/Minute/Second, ReverseBytes
//   IniFile.h         IniFile (Load, GetInt and their result codes)
//   DynamicLibrary.h  DynamicLibrary (Load, Release, FreeModule, FindExport): the data library read as data
//   PeImage.h         PeImage: a bounded PE32 reader (sections, exports, relocations)
//   Log.h             Log::LogWrite
//   Decibel.h         DbToAmplitude, AmplitudeToDb
//   FrameSplit.h      FrameDrawSpan, FrameDrawTakeNanoseconds (benchmarks' logic/drawing split)
// The deferred free list is in platform/memory/DeferredFree.h.
#include "platform/runix/base/Clock.h"
#include "platform/runix/base/DateTime.h"
#include "platform/runix/base/Decibel.h"
#include "platform/runix/base/DynamicLibrary.h"
#include "platform/runix/base/FileLoader.h"
#include "platform/runix/base/FileStream.h"
#include "platform/runix/base/FrameSplit.h"
#include "platform/runix/base/IniFile.h"
#include "platform/runix/base/Log.h"
#include "platform/runix/base/MemoryBuffer.h"
#include "platform/runix/base/Path.h"
#include "platform/runix/base/PathResolver.h"
#include "platform/runix/base/Thread.h"
