// The kindergarten's message file (expanded) as the kindergarten reads it:
// every message of its index followed along its chain, each joined text given
// the lesson-name insertion, and the input's own bytes used as a template.
#include "src/Lumo/Kinder.h"
#include "src/main_gc/GameMemory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(MemAlloc(size ? size : 1, "KinderTextFuzz", 1));
    if (!bytes) return 0;
    if (size) std::memcpy(bytes, data, size);
    KinderMsgSlots[0].file = AL_KinderMsgDecode(bytes, size, "fuzz");
    AL_KinderSetMessageIndex(0, KinderMessageIndex, KinderMessageCount);
    std::string joined;
    for (int n = -1; n <= KinderMessageCount; ++n) {
        AL_KinderGetMessage(n, 0);
        if (!AL_KinderJoinMessage(n, 0, &joined)) continue;
        char* out = nullptr;
        if (AL_KinderInsertText(joined.c_str(), "Singing", &out)) AL_KinderTextFree(out);
    }
    std::string templ(reinterpret_cast<const char*>(data), size);
    templ = templ.c_str();
    char* out = nullptr;
    if (AL_KinderInsertText(templ.c_str(), templ.c_str() + templ.size() / 2, &out)) AL_KinderTextFree(out);
    AL_KinderMsgFileFree(0);
    fuzzsupport::EndInput();
    return 0;
}
