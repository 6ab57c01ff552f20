// The text files of the PC pages: the credits table and the interview subtitles.
#include "platform/extras/Credits.h"
#include "platform/extras/ExtraPages.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CreditsParseTable(text);
    InterviewParseSubtitles(text);
    return 0;
}
