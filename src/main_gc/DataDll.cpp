#include "src/main_gc/DataDll.h"

#include "platform/runix/base/DynamicLibrary.h"
#include "platform/runix/base/Path.h"
#include "platform/loading/Loading.h"

Runix::Base::DynamicLibrary* DataDllHandle = nullptr;
const char DataDllPath[] = "./resource/gd_PC/DLL/Win32/Data_DLL.dll";

void DataDllLoadJob(void* argument) {
    auto* request = static_cast<DataDllLoadRequest*>(argument);
    DataDllRelease();
    DataDllHandle = new Runix::Base::DynamicLibrary();
    const std::string path = Runix::Base::NormalizePath(request->path ? request->path : "");
    request->result = DataDllHandle->Load(path) ? 1 : 0;
}

int DataDllLoad() {
    DataDllLoadRequest request{DataDllPath, 0};
    VKC_AsynDoByLoadingMode(DataDllLoadJob, &request);
    return request.result;
}

void* DataDllLookup(const char* name) {
    if (!DataDllHandle || !DataDllHandle->GetModule() || !name) return nullptr;
    return DataDllHandle->FindSymbol(name);
}

void DataDllRelease() {
    delete DataDllHandle;
    DataDllHandle = nullptr;
}
