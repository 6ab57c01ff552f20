#include "src/main_gc/GameSeams.h"

#include "platform/runix/base/DynamicLibrary.h"
#include "platform/runix/base/Path.h"

#include <cstdio>
#include <memory>

namespace {

// The data library is native code: only this fixed path below the resource
// folder is ever loaded, never one taken from settings or data.
constexpr const char* kDataLibraryFolder = "./resource/";
constexpr const char* kDataLibraryFile = "gd_PC/DLL/Win32/Data_DLL.dll";

std::unique_ptr<Runix::Base::DynamicLibrary> g_dataLibrary;

} // namespace

// Loads on the calling thread; the loading-screen wait around it comes with the
// asynchronous loading jobs.
bool DataLibraryLoad() {
    g_dataLibrary.reset();
    const std::string path = Runix::Base::NormalizePath(std::string(kDataLibraryFolder) + kDataLibraryFile);
    g_dataLibrary = std::make_unique<Runix::Base::DynamicLibrary>(path);
    if (!g_dataLibrary->IsLoaded()) {
        std::fprintf(stderr, "Data library %s not loaded: %s\n", path.c_str(), g_dataLibrary->GetLastError().c_str());
        return false;
    }
    return true;
}

void* DataDllLookup(const char* name) {
    if (!g_dataLibrary || !g_dataLibrary->IsLoaded() || !name) return nullptr;
    return g_dataLibrary->FindSymbol(name);
}

void DataLibraryRelease() {
    if (g_dataLibrary) g_dataLibrary->Release();
    g_dataLibrary.reset();
}
