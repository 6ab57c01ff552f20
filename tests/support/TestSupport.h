#pragma once
// Small helpers shared by every test executable.
#include <filesystem>
#include <string>

namespace odytest {

// A fresh empty folder below the system temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file (folders created as needed) and returns its full path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
private:
    std::filesystem::path path_;
};

// Changes the working folder for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir);
    ~ScopedCwd();
private:
    std::filesystem::path previous_;
};

// The sample resource tree built by tools/ (the folder that holds "resource/").
std::filesystem::path SampleRoot();

std::string ReadFileBytes(const std::filesystem::path& file);

} // namespace odytest
