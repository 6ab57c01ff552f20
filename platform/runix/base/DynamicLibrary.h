#pragma once
// A handle on the game's data library: a Windows PE32 image read as a file
// of records (PeImage.h), never loaded as code. A resource folder is data: a
// file at the library's path, whatever it holds, cannot run anything.
//
// It reads exactly the path it is given (through the path resolver; never a
// search of the system's folders). The "module" is the parsed image: null
// while nothing is loaded.
#include <memory>
#include <string>

#include "platform/runix/base/PeImage.h"

namespace Runix::Base {

class DynamicLibrary {
public:
    DynamicLibrary();
    // Creates the record and loads the path.
    explicit DynamicLibrary(const std::string& path);
    // Frees the library.
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Keeps the path and reads the library (freeing one loaded before). An
    // empty path, an unreadable file or one that is not a sound PE32 image
    // fails (GetLastError says why). True when the library loaded.
    bool Load(const std::string& path);
    // Frees the library and destroys the record.
    void Release();
    // Frees the library only; the path is kept.
    void FreeModule();
    // The RVA of the named export, or 0 when nothing is loaded or the
    // library has no such export.
    std::uint32_t FindExport(const std::string& name) const;
    bool IsLoaded() const;
    // The parsed image, or null.
    const PeImage* GetModule() const;
    // The path last given to Load (empty when none or after Release).
    std::string GetPath() const;
    // Why the last load failed (empty when none).
    const std::string& GetLastError() const { return lastError_; }

private:
    struct Record {
        std::unique_ptr<PeImage> module;
        std::string path;
    };
    std::unique_ptr<Record> record_;
    std::string lastError_;
};

// The most bytes a data library may hold.
inline constexpr std::size_t kDynamicLibraryMaxBytes = std::size_t{256} << 20;

} // namespace Runix::Base
