// The subtitle files the cut scenes and the mini events share.
#include "src/misc/Subtitles.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<SubtitleLine> lines;
    SubtitleFileFind(data, size, size ? data[0] % 16 : 0, &lines, "fuzz");
    fuzzsupport::EndInput();
    return 0;
}
