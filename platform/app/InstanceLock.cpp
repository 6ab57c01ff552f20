/*
 * Keeps a second copy from running by holding an flock on a per-user file. Acquire opens the file
 * named by LockPath and keeps its descriptor in fd_ while the lock is held; Release, which the
 * destructor also runs, gives it back. An fd_ of -1 means nothing is held, so either call can be
 * repeated.
 */
#include "platform/app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

InstanceLock::~InstanceLock() {
    Release();
}

std::string InstanceLock::LockPath() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return (std::filesystem::path(runtime) / "MUTEX_PROCESS_TAVIKOD2").string();
    // The temporary folder is shared by every user: the name carries the user id,
    // so one user's game never blocks another's.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    return (folder / ("MUTEX_PROCESS_TAVIKOD2-" + std::to_string(::getuid()))).string();
}

InstanceLock::Result InstanceLock::Acquire() {
    if (fd_ >= 0) return Result::Acquired;
    const std::string path = LockPath();
    // O_CLOEXEC closes the descriptor in a program started through exec, which could otherwise
    // keep the lock alive after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "Cannot create the instance lock %s: %s\n", path.c_str(), std::strerror(errno));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::AlreadyRunning;
        std::fprintf(stderr, "Cannot take the instance lock %s: %s\n", path.c_str(), std::strerror(error));
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
