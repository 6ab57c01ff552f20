#pragma once
// The data library: static game data (land tables, texture lists, models,
// motions, paths) exported by symbol name from "gd_PC/DLL/Win32/Data_DLL.dll"
// below "./resource/". The library is a Windows PE32 image read as data
// (Runix::Base::DynamicLibrary): its records are 32-bit little-endian layouts
// (DataRecords.h) which a lookup decodes into the game's native records.
//
// Each caller says what it expects a name to hold (the stored form carries no
// kinds). A record is decoded on its first lookup and kept until the library
// is released, so code that writes into a looked-up record (a stage start
// overwriting its land table's draw distance) keeps its change as long as the
// library stays loaded, as a loaded image would. A record that does not
// decode (a pointer outside every section, a cycle, a count past its section)
// gives one diagnostic naming the file and the symbol, and its lookups null.
//
// For the start-up's DataLibraryLoad: DataDllLoad runs DataDllLoadJob on a
// DataDllLoadRequest as a loading job. The job fills the process-wide handle
// DataDllHandle that the lookups search.
#include <cstdint>

#include "src/main_gc/DataRecords.h"

namespace Runix::Base {
class DynamicLibrary;
}
struct KwBasicModel;
struct KwGcModel;
struct KwTexAnim;
struct LandTable;
struct PathData;

// The process-wide data-library handle; null before the first load and after release.
extern Runix::Base::DynamicLibrary* DataDllHandle;

// "./resource/" + "gd_PC/DLL/Win32/Data_DLL.dll".
extern const char DataDllPath[];

struct DataDllLoadRequest {
    const char* path;
    int result; // 1 loaded, 0 not
};

// The load job: destroys an earlier handle (freeing its library and every
// record decoded from it), makes a new one, normalises the path and reads
// it; result 1 when loaded. A file that is not a sound library gives one
// diagnostic naming it; the game then runs with every lookup null.
void DataDllLoadJob(void* request);

// Loads the library at DataDllPath as a loading job (the wait NowLoadingMode picks); 1 loaded, 0 not.
int DataDllLoad();

// The export's record decoded as `count` records of `kind` (`context` as the
// kind wants it: DataRecords.h), or null: no library loaded, no such export,
// or a record that does not decode. For the lists of pointers (model, path
// and texture-list lists) a count of 0 reads up to and including the null
// entry that ends them.
void* DataDllLookupAs(const char* name, DataKind kind, std::uint32_t count = 1, std::uint32_t context = 0);

// The typed lookups the game's code calls.
LandTable* DataDllLookupLandTable(const char* name);       // entries of basic models
LandTable* DataDllLookupChunkLandTable(const char* name);  // entries of chunk models
KwTexList* DataDllLookupTexList(const char* name);
KwTexAnim* DataDllLookupTexAnims(const char* name, std::uint32_t count);
KwObject* DataDllLookupObject(const char* name);           // a tree of chunk models
KwObject* DataDllLookupBasicObject(const char* name);      // a tree of basic models
KwModel* DataDllLookupModel(const char* name);             // a chunk model
KwGcModel* DataDllLookupGcModel(const char* name);
// A motion of a tree of `nodes` nodes (one node table each).
KwMotion* DataDllLookupMotion(const char* name, std::uint32_t nodes);
PathData** DataDllLookupPathList(const char* name);        // ends with a null entry
KwModel** DataDllLookupModelList(const char* name);        // ends with a null entry
KwTexList** DataDllLookupTexLists(const char* name);     // ends with a null entry
DataUvScroll* DataDllLookupUvScrolls(const char* name, std::uint32_t count);
// `count` rows of a stage's UV record table ("uvcd_stgNN").
DataUvAnimRow* DataDllLookupUvAnimRows(const char* name, std::uint32_t count);
// `count` rows of a stage's pulsing-lamp table ("ligc_stgNN").
DataLampRow* DataDllLookupLampRows(const char* name, std::uint32_t count);
// A stage's motion table ("header_stgNN"), up to and including its end row.
DataMotionRow* DataDllLookupMotionRows(const char* name);
// A material tag table ("PlistTblData"), up to and including its end row.
const DataMaterialTagRow* DataDllLookupMaterialTags(const char* name);
const std::int32_t* DataDllLookupInt32(const char* name);
const char* DataDllLookupText(const char* name);

// Destroys the handle (freeing the library and every decoded record) and clears it. Part of the game shut-down.
void DataDllRelease();
