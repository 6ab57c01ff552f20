/*
 * Reads a whole library file into memory, has PeImage parse it, and keeps the result only when
 * parsing succeeds. The record holds the path and the module, and it is gone after Release until
 * the next Load, so the accessors test it first.
 */
#include "platform/runix/base/DynamicLibrary.h"

#include <cstdio>
#include <vector>

#include "platform/runix/base/PathResolver.h"

namespace Runix::Base {

DynamicLibrary::DynamicLibrary() : record_(std::make_unique<Record>()) {}

DynamicLibrary::DynamicLibrary(const std::string& path) : DynamicLibrary() { Load(path); }

DynamicLibrary::~DynamicLibrary() { Release(); }

bool DynamicLibrary::Load(const std::string& path) {
    if (path.empty()) return false;
    if (!record_) record_ = std::make_unique<Record>();
    // The old module goes before the new file is opened, so after a failed load nothing is loaded,
    // though the path is already the new one. Pointers from GetModule end here too.
    FreeModule();
    record_->path = path;
    const std::string host = ResolvePath(path);
    std::FILE* file = std::fopen(host.c_str(), "rb");
    if (!file) {
        lastError_ = "cannot be opened";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    bool tooBig = false;
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
        // Tested before the block is added, so the buffer never passes the limit; a file of
        // exactly the limit is still accepted.
        if (bytes.size() + n > kDynamicLibraryMaxBytes) {
            tooBig = true;
            break;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it must be
    // asked before fclose.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (tooBig || readError) {
        lastError_ = tooBig ? "is too large for a data library" : "cannot be read";
        return false;
    }
    auto image = std::make_unique<PeImage>();
    if (!image->Parse(std::move(bytes))) {
        lastError_ = "is not a PE32 data library: " + image->error();
        return false;
    }
    record_->module = std::move(image);
    lastError_.clear();
    return true;
}

void DynamicLibrary::Release() {
    FreeModule();
    record_.reset();
}

void DynamicLibrary::FreeModule() {
    if (record_) record_->module.reset();
}

std::uint32_t DynamicLibrary::FindExport(const std::string& name) const {
    if (!IsLoaded() || name.empty()) return 0;
    return record_->module->FindExport(name.c_str());
}

bool DynamicLibrary::IsLoaded() const { return record_ && record_->module != nullptr; }

const PeImage* DynamicLibrary::GetModule() const { return record_ ? record_->module.get() : nullptr; }

std::string DynamicLibrary::GetPath() const { return record_ ? record_->path : std::string(); }

} // namespace Runix::Base
