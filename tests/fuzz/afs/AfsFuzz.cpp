// AFS archives (voice banks): the table of contents and the name table.
#include "platform/sound/AfsArchive.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Runix::Sound::AfsArchive archive;
    std::string why;
    if (!archive.Parse(data, size, size, &why)) return 0;
    for (std::size_t i = 0; i < archive.Count(); ++i) archive.Find(archive.Entry(i)->name);
    return 0;
}
