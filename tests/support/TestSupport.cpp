/*
 * Gives tests temporary folders and working-folder changes that undo themselves on destruction,
 * plus file helpers. When a ScopedCwd enters a TempDir, declare it after the TempDir, so the
 * folder is left before it is removed.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace odytest {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("odyssa2-test-" + std::to_string(rd()));
        // False means the name is already taken, so the loop draws another number; other failures
        // throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            break;
        }
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const {
    auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

std::filesystem::path SampleRoot() {
    if (const char* env = std::getenv("ODYSSA2_SAMPLE")) return env;
    return std::filesystem::current_path() / "sample";
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    // A file that cannot be opened yields an empty string, just as an empty file does.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace odytest
