// Cut-scene texture-list files and timeline blocks.
#include "src/Event/EventData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        EventTexListFile list;
        EventTexListFileDecode(data, size, &list, "fuzz texlist");
        EventTimeline timeline;
        if (EventTimelineDecode(data, size, &timeline, "fuzz timeline")) {
            EventTimeline voice = timeline;
            EventVoiceCuesMerge(&timeline, voice);
        }
    }
    fuzzsupport::EndInput();
    return 0;
}
