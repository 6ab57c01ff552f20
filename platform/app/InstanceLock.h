#pragma once
// The single-instance guard: an exclusive lock on the file
// "MUTEX_PROCESS_TAVIKOD2" in the user's runtime folder ($XDG_RUNTIME_DIR), else
// "MUTEX_PROCESS_TAVIKOD2-<user id>" in the temporary folder: one lock per user.
// The lock goes with the process, so a crashed copy never blocks the next start.
#include <string>

class InstanceLock {
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting.
    Result Acquire();
    void Release();

    // The lock file's full path.
    static std::string LockPath();

private:
    int fd_ = -1;
};
