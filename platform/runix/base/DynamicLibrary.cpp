#include "platform/runix/base/DynamicLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/runix/base/PathResolver.h"

namespace Runix::Base {

DynamicLibrary::DynamicLibrary() : record_(std::make_unique<Record>()) {}

DynamicLibrary::DynamicLibrary(const std::string& path) : DynamicLibrary() { Load(path); }

DynamicLibrary::~DynamicLibrary() { Release(); }

bool DynamicLibrary::Load(const std::string& path) {
    if (path.empty()) return false;
    if (!record_) record_ = std::make_unique<Record>();
    FreeModule();
    record_->path = path;
    std::string host = ResolvePath(path);
    // A name without a '/' would make the loader search the system's folders.
    if (host.find('/') == std::string::npos) host = "./" + host;
    // The loader hands back a library it already holds when the name it was
    // opened by matches, wherever that name now points: a relative name opened
    // again from another working folder would give the old library. The full
    // path names this file alone.
    if (char* full = ::realpath(host.c_str(), nullptr)) {
        host = full;
        std::free(full);
    }
    record_->module = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (record_->module == nullptr) {
        const char* message = ::dlerror();
        lastError_ = message != nullptr ? message : "unknown error";
        return false;
    }
    lastError_.clear();
    return true;
}

void DynamicLibrary::Release() {
    FreeModule();
    record_.reset();
}

void DynamicLibrary::FreeModule() {
    if (record_ && record_->module != nullptr) {
        ::dlclose(record_->module);
        record_->module = nullptr;
    }
}

void* DynamicLibrary::FindSymbol(const std::string& name) const {
    if (!IsLoaded() || name.empty()) return nullptr;
    return ::dlsym(record_->module, name.c_str());
}

bool DynamicLibrary::IsLoaded() const { return record_ && record_->module != nullptr; }

void* DynamicLibrary::GetModule() const { return record_ ? record_->module : nullptr; }

std::string DynamicLibrary::GetPath() const { return record_ ? record_->path : std::string(); }

} // namespace Runix::Base
