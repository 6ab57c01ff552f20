// The plane file drawn over the hero story's last movie: its head, texture
// list, tree and two motions.
#include "src/Event/EventData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        EventPlaneData plane;
        EventPlaneFileDecode(data, size, &plane, "fuzz plane");
    }
    fuzzsupport::EndInput();
    return 0;
}
