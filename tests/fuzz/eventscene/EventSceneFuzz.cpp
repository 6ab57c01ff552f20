// Cut-scene scene files: the head, scenes, entries, trees and tables they name,
// bound to a motion directory decoded from the tail of the input.
#include "src/Event/EventData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        EventSceneData scene;
        if (EventSceneFileDecode(data, size, &scene, "fuzz scene")) {
            EventMotionDirectory directory;
            const std::size_t half = size / 2;
            EventMotionFileDecode(data + half, size - half, &directory, "fuzz motions");
            EventMotionsBind(scene.file, directory, "fuzz scene");
        }
    }
    fuzzsupport::EndInput();
    return 0;
}
