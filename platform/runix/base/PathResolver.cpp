#include "platform/runix/base/PathResolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Runix::Base {

namespace {

struct ResolverListing {
    std::map<std::string, std::string> byLowerName; // lower-case name -> name on disk
    struct timespec mtime {};
    bool racy = false; // the folder changed so shortly before the scan that a later
                       // change might not move its time stamp
};

struct ResolverCache {
    std::mutex mutex;
    std::unordered_map<std::string, ResolverListing> folders;
};

ResolverCache& ResolverCacheInstance() {
    static ResolverCache cache;
    return cache;
}

std::string ResolverLower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ResolverEntryExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool ResolverSameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads a folder's listing. False when the folder cannot be read.
bool ResolverScan(const std::string& folder, ResolverListing& listing) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    listing.byLowerName.clear();
    while (const struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        auto [it, inserted] = listing.byLowerName.emplace(ResolverLower(name), name);
        // Several spellings of one name: take the smallest, so the choice is stable.
        if (!inserted && name < it->second) it->second = name;
    }
    ::closedir(dir);
    listing.mtime = st.st_mtim;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    listing.racy = now.tv_sec - st.st_mtim.tv_sec < 2;
    return true;
}

// The name on disk matching `name` case-insensitively in `folder`, or empty.
// Called with the cache locked.
std::string ResolverMatch(ResolverCache& cache, const std::string& folder, const std::string& name) {
    const std::string key = ResolverLower(name);
    auto it = cache.folders.find(folder);
    if (it != cache.folders.end()) {
        auto found = it->second.byLowerName.find(key);
        if (found != it->second.byLowerName.end()) return found->second;
        // A miss in a listing that may be stale: look again.
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0) return {};
        if (!it->second.racy && ResolverSameTime(st.st_mtim, it->second.mtime)) return {};
    }
    ResolverListing listing;
    if (!ResolverScan(folder, listing)) {
        if (it != cache.folders.end()) cache.folders.erase(it);
        return {};
    }
    std::string result;
    auto found = listing.byLowerName.find(key);
    if (found != listing.byLowerName.end()) result = found->second;
    cache.folders[folder] = std::move(listing);
    return result;
}

} // namespace

std::string ResolvePath(const std::string& path) {
    if (path.empty()) return {};
    // Windows separators become '/', and runs of separators one.
    std::string plain;
    plain.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && !plain.empty() && plain.back() == '/') continue;
        plain.push_back(c);
    }
    if (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    if (ResolverEntryExists(plain)) return plain;

    const bool absolute = plain.front() == '/';
    std::vector<std::string> parts;
    for (std::size_t start = absolute ? 1 : 0; start <= plain.size();) {
        std::size_t end = plain.find('/', start);
        if (end == std::string::npos) end = plain.size();
        if (end > start) parts.push_back(plain.substr(start, end - start));
        start = end + 1;
    }

    ResolverCache& cache = ResolverCacheInstance();
    std::lock_guard lock(cache.mutex);
    std::string result = absolute ? "/" : "";
    bool matching = true;
    for (const std::string& part : parts) {
        const std::string folder = result.empty() ? "." : result;
        std::string chosen = part;
        if (matching && part != "." && part != "..") {
            const std::string exact = (result.empty() || result.back() == '/') ? result + part : result + "/" + part;
            if (!ResolverEntryExists(exact)) {
                std::string found = ResolverMatch(cache, folder, part);
                if (found.empty())
                    matching = false; // the rest is new: keep its spelling
                else
                    chosen = found;
            }
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += chosen;
    }
    return result;
}

std::string ResolvePathForChange(const std::string& path) {
    ForgetPathCache();
    return ResolvePath(path);
}

void ForgetPathCache() {
    ResolverCache& cache = ResolverCacheInstance();
    std::lock_guard lock(cache.mutex);
    cache.folders.clear();
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    if (path.empty() || mode == nullptr || mode[0] == '\0') return nullptr;
    const std::string m = mode;
    const bool changes = m.find_first_of("wa") != std::string::npos;
    const std::string host = changes ? ResolvePathForChange(path) : ResolvePath(path);
    std::FILE* file = std::fopen(host.c_str(), mode);
    if (file == nullptr) return nullptr;
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    if (changes) ForgetPathCache();
    return file;
}

bool PathEntryExists(const std::string& path) {
    if (path.empty()) return false;
    return ResolverEntryExists(ResolvePath(path));
}

bool RemoveFile(const std::string& path) {
    if (path.empty()) return false;
    const std::string host = ResolvePathForChange(path);
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    const bool ok = std::remove(host.c_str()) == 0;
    ForgetPathCache();
    return ok;
}

bool MakeDirectory(const std::string& path) {
    if (path.empty()) return false;
    const std::string host = ResolvePathForChange(path);
    std::error_code ec;
    std::filesystem::create_directories(host, ec);
    ForgetPathCache();
    return std::filesystem::is_directory(host, ec);
}

bool RenameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    const std::string hostFrom = ResolvePathForChange(from);
    const std::string hostTo = ResolvePath(to);
    const bool ok = std::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
    ForgetPathCache();
    return ok;
}

namespace {

// The temporary files of a whole-file write are named "<name>.tmp.XXXXXX"
// (six characters chosen by mkstemp), so the stale ones a killed writer left
// can be told from anything else beside the file.
constexpr char kWriteTempMark[] = ".tmp.";
constexpr std::size_t kWriteTempRandomChars = 6;

bool WriteIsTempOf(const std::string& candidate, const std::string& name) {
    const std::string prefix = name + kWriteTempMark;
    if (candidate.size() != prefix.size() + kWriteTempRandomChars || candidate.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < candidate.size(); ++i) {
        const char c = candidate[i];
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

// Removes the temporaries an earlier, interrupted write of the file left.
void WriteRemoveStaleTemps(const std::filesystem::path& host) {
    const std::filesystem::path folder = host.has_parent_path() ? host.parent_path() : std::filesystem::path(".");
    const std::string name = host.filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (WriteIsTempOf(it->path().filename().string(), name)) ::unlink(it->path().c_str());
    }
}

// Makes the rename itself durable: the folder's entry is written out too.
void WriteSyncFolder(const std::filesystem::path& host) {
    const std::filesystem::path folder = host.has_parent_path() ? host.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// One whole-file write at a time: a write clears the temporaries of its file,
// which must never be those of another write of the same file still running.
std::mutex gWriteFileAtomicMutex;

} // namespace

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size) {
    if (path.empty() || (data == nullptr && size > 0)) return false;
    std::lock_guard writing(gWriteFileAtomicMutex);
    const std::string host = ResolvePathForChange(path);
    WriteRemoveStaleTemps(host);
    std::string temp = host + kWriteTempMark + std::string(kWriteTempRandomChars, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        ForgetPathCache();
        return false;
    }
    bool ok = true;
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // Keep the replaced file's permissions; a new file gets 0644, not mkstemp's 0600.
    struct stat old;
    const mode_t mode = ::stat(host.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), host.c_str()) == 0;
    if (ok) WriteSyncFolder(host);
    else ::unlink(temp.c_str());
    ForgetPathCache();
    return ok;
}

} // namespace Runix::Base
