// Cut-scene texture-list files and timeline blocks.
#include "src/Event/EventData.h"
#include "src/Event/EventInternal.h"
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
            // The light tracks blend between whatever frames the keys hold.
            for (int track = 0; track < EventLightTrackCount; ++track)
                for (float clock : {0.5f, 15.0f, 1.0e6f}) {
                    EventLightRecord record{};
                    EventLightTrackBlend(timeline, track, &record, clock);
                }
        }
    }
    fuzzsupport::EndInput();
    return 0;
}
