// Settings files in the ini form (the stage-select and sound settings), read
// as the game reads them and asked for integers.
#include "platform/runix/base/IniFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Runix::Base::IniFile settings;
    settings.Parse(std::string(reinterpret_cast<const char*>(data), size));
    int value = 0;
    settings.GetInt("in_game_debug", "debug", 0, value);
    for (const auto& [key, text] : settings.Entries()) {
        const std::size_t amp = key.find('&');
        if (amp != std::string::npos) settings.GetInt(key.substr(0, amp), key.substr(amp + 1), 0, value);
    }
    return 0;
}
