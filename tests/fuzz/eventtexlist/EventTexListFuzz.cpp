// Cut-scene texture-list files and timeline blocks.
//
// A timeline block has one size, 239,616 bytes: an input that long is read as
// it stands. A shorter one is repeated over the block, so every part of it (the
// cues, the light tracks) is made of the input's bytes while the fuzzer keeps
// inputs no longer than a texture-list block: copying a full block into each
// new input, and allocating it, was most of the target's work.
#include "src/Event/EventData.h"
#include "src/Event/EventInternal.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const std::uint8_t* TimelineBlockOf(const std::uint8_t* data, std::size_t size) {
    if (size >= EventTimelineBytes || size == 0) return data;
    static std::vector<std::uint8_t> block(EventTimelineBytes);
    std::memcpy(block.data(), data, size);
    // Doubling copies: the block is filled in a handful of calls.
    for (std::size_t filled = size; filled < block.size(); filled *= 2)
        std::memcpy(block.data() + filled, block.data(), std::min(filled, block.size() - filled));
    return block.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        EventTexListFile list;
        EventTexListFileDecode(data, size, &list, "fuzz texlist");
        const std::uint8_t* block = TimelineBlockOf(data, size);
        EventTimeline timeline;
        if (EventTimelineDecode(block, size == 0 ? 0 : std::max(size, EventTimelineBytes), &timeline,
                                "fuzz timeline")) {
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
