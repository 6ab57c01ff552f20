// PRS streams as the loaders expand them: into the room they were given.
#include "src/file_ctl/Prs.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the room: a small one makes the overrun checks work.
    static std::vector<std::uint8_t> room(1u << 20);
    const std::size_t capacity = size && (data[0] & 1) ? 64u * (data[0] >> 1) : room.size();
    // The room ends where the buffer does, so a write past it is one past the
    // allocation, which the address checker reports.
    PrsDecode(data, size, room.data() + room.size() - capacity, capacity, "fuzz input");
    return 0;
}
