// Cut-scene motion files: the directory and the motions it names.
#include "src/Event/EventData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        EventMotionDirectory directory;
        EventMotionFileDecode(data, size, &directory, "fuzz motions");
    }
    fuzzsupport::EndInput();
    return 0;
}
