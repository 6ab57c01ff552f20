// .pak archives as the game opens them: the directory read from an image in
// memory, then every entry looked up by name and read whole.
#include "platform/runix/resource/PakArchive.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<Runix::Resource::PakArchive> archive(Runix::Resource::PakArchive::Create());
    Runix::Resource::PakData* directory = archive->OpenMemory(data, static_cast<std::int64_t>(size));
    if (!directory) return 0;
    std::vector<Runix::Resource::PakEntry> entries;
    directory->ListEntries(entries);
    volatile std::uint32_t sum = 0;
    for (const Runix::Resource::PakEntry& listed : entries) {
        Runix::Resource::PakEntry found;
        if (!directory->Find(listed.name.c_str(), found) || !found.data) continue;
        // Every reader walks an entry by its size: all of it must be there.
        for (std::uint32_t i = 0; i < found.size; ++i) sum = sum + found.data[i];
    }
    (void)directory->BuildImage();
    return 0;
}
