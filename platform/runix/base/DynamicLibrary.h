#pragma once
// A handle on a shared library loaded at run time (dlopen/dlsym).
//
// It loads exactly the path it is given (through the path resolver; never a
// search of the system's library folders). Loading a library runs its code:
// callers pass only fixed paths of their own, never one from settings or data.
#include <memory>
#include <string>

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

    // Keeps the path and loads the library (freeing one loaded before). An empty
    // path fails. True when the library loaded.
    bool Load(const std::string& path);
    // Frees the library and destroys the record.
    void Release();
    // Frees the library only; the path is kept.
    void FreeModule();
    // The address of the named export, or null when nothing is loaded or the
    // library has no such symbol.
    void* FindSymbol(const std::string& name) const;
    bool IsLoaded() const;
    // The system's module handle, or null.
    void* GetModule() const;
    // The path last given to Load (empty when none or after Release).
    std::string GetPath() const;
    // The loader's message for the last failed load (empty when none).
    const std::string& GetLastError() const { return lastError_; }

private:
    struct Record {
        void* module = nullptr;
        std::string path;
    };
    std::unique_ptr<Record> record_;
    std::string lastError_;
};

} // namespace Runix::Base
