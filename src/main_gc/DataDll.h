#pragma once
// The data library: static game data (land tables, texture lists, motion tables)
// exported by symbol name from "gd_PC/DLL/Win32/Data_DLL.dll" below "./resource/".
//
// For the start-up's DataLibraryLoad: DataDllLoad runs DataDllLoadJob on a
// DataDllLoadRequest as a loading job. The job fills the
// process-wide handle DataDllHandle that DataDllLookup searches.
namespace Runix::Base {
class DynamicLibrary;
}

// The process-wide data-library handle; null before the first load and after release.
extern Runix::Base::DynamicLibrary* DataDllHandle;

// "./resource/" + "gd_PC/DLL/Win32/Data_DLL.dll".
extern const char DataDllPath[];

struct DataDllLoadRequest {
    const char* path;
    int result; // 1 loaded, 0 not
};

// The load job: destroys an earlier handle (freeing its library), makes a new one,
// normalises the path and loads it; result 1 when loaded.
void DataDllLoadJob(void* request);

// Loads the library at DataDllPath as a loading job (the wait NowLoadingMode picks); 1 loaded, 0 not.
int DataDllLoad();

// The address of the exported object, or null (no library loaded, or no such symbol).
void* DataDllLookup(const char* name);

// Destroys the handle (freeing the library) and clears it. Part of the game shut-down.
void DataDllRelease();
