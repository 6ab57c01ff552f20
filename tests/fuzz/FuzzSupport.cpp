#include "tests/fuzz/FuzzSupport.h"

#include "platform/memory/DeferredFree.h"
#include "platform/runix/base/PathResolver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include <unistd.h>

namespace fuzzsupport {

namespace {

std::filesystem::path ScratchFolder;

void RemoveScratchFolder() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    if (!ScratchFolder.empty()) std::filesystem::remove_all(ScratchFolder, ec);
}

// The folder for the scratch tree: memory-backed where the system has one.
// Every input rewrites its files, and a disk file system writes a file that was
// truncated and written again out to the disk when it is closed, so on one
// each input waited for the disk: most of the time of the targets that read
// files.
std::filesystem::path ScratchParent() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec) && access(shm.c_str(), W_OK | X_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

} // namespace

void EnterScratchTree() {
    if (!ScratchFolder.empty()) return;
    const std::filesystem::path parent = ScratchParent();
    std::random_device rd;
    for (;;) {
        auto candidate = parent / ("odyssa2-fuzz-" + std::to_string(rd()));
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
