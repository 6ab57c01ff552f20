#include "tests/fuzz/FuzzSupport.h"

#include "platform/memory/DeferredFree.h"
#include "platform/runix/base/PathResolver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fuzzsupport {

namespace {

std::filesystem::path ScratchFolder;

void RemoveScratchFolder() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    if (!ScratchFolder.empty()) std::filesystem::remove_all(ScratchFolder, ec);
}

} // namespace

void EnterScratchTree() {
    if (!ScratchFolder.empty()) return;
    std::random_device rd;
    for (;;) {
        auto candidate = std::filesystem::temp_directory_path() / ("odyssa2-fuzz-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            ScratchFolder = candidate;
            break;
        }
    }
    std::filesystem::create_directories(ScratchFolder / "resource" / "gd_PC");
    std::filesystem::current_path(ScratchFolder);
    std::atexit(RemoveScratchFolder);
    Runix::Base::ForgetPathCache();
}

void WriteFile(const std::string& relative, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = relative;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", relative.c_str());
        std::abort();
    }
}

void EndInput() { DeferredFreeUpdate(1); }

} // namespace fuzzsupport
