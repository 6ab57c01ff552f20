// The data library read as the game reads it: the file at its path parsed as
// a PE32 image, then every export looked up as each kind of record the game
// asks for (one lookup decodes the record and all it points at).
#include "platform/loading/AsynDo.h"
#include "platform/runix/base/DynamicLibrary.h"
#include "src/main_gc/DataDll.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::EnterScratchTree();
    // Reads run their loading job here: a worker thread for each costs more than the read.
    VKC_AsynDoRunOnCaller(true);
    fuzzsupport::WriteFile("resource/gd_PC/DLL/Win32/Data_DLL.dll", data, size);
    DataDllLoadRequest request{DataDllPath, 0};
    DataDllLoadJob(&request);
    if (request.result) {
        std::vector<std::string> names;
        for (const Runix::Base::PeExport& e : DataDllHandle->GetModule()->exports()) {
            if (names.size() == 64) break;
            names.push_back(e.name);
        }
        for (const std::string& name : names) {
            const char* n = name.c_str();
            for (int k = 0; k < static_cast<int>(DataKind::Count); ++k) {
                const auto kind = static_cast<DataKind>(k);
                DataDllLookupAs(n, kind, 1, kind == DataKind::Motion ? 2 : 0);
            }
            DataDllLookupPathList(n);
            DataDllLookupModelList(n);
            DataDllLookupTexLists(n);
            DataDllLookupText(n);
            DataDllLookupTexAnims(n, 4);
            DataDllLookupUvScrolls(n, 3);
            DataDllLookupUvAnimRows(n, 3);
            DataDllLookupLampRows(n, 3);
            DataDllLookupMaterialTags(n);
        }
    }
    DataDllRelease();
    fuzzsupport::EndInput();
    return 0;
}
