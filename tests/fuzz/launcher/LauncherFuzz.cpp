// The launcher's XML settings: the input as both Config/UserConfig.cfg and
// Config/Keyboard.cfg, read as the game reads them at start-up.
#include "platform/config/LaunchConfig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteFile("Config/UserConfig.cfg", data, size);
    fuzzsupport::WriteFile("Config/Keyboard.cfg", data, size);
    LaunchConfig config;
    config.Load();
    LaunchConfig::ReadLanguage();
    return 0;
}
