// The karate opponents' name file as the hall reads it: decoded once into the
// bounded table, then every index (and some outside the table) looked up and
// read to its end.
#include "src/Lumo/Karate.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KarateNameTable* table = KarateNameDecode(data, size);
    std::size_t total = 0;
    for (int index = -2; index < 130; ++index) {
        std::int32_t length = 0;
        const char* name = KarateNameOf(table, static_cast<std::int8_t>(index), &length);
        if (name) total += std::strlen(name) + static_cast<std::size_t>(length);
    }
    KarateNameTableFree(table);
    (void)total;
    fuzzsupport::EndInput();
    return 0;
}
