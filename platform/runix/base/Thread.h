#pragma once
// An operating-system thread that runs one work object, and the runner that
// binds a work object to its thread. The loading jobs are the only users.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Runix::Base {

class ThreadRunner;

class Thread {
public:
    // The work done on a thread.
    class IThreadProcess {
    public:
        virtual ~IThreadProcess() = default;
        virtual void Run() = 0;
    };

    // Results of Wait (the values the engine has always used).
    static constexpr std::uint32_t kWaitDone = 0x00000000;
    static constexpr std::uint32_t kWaitTimeout = 0x00000102;
    static constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

    // Priority levels: 0 lowest, 1 below normal, 2 normal, 3 above normal, 4 highest.
    static constexpr int kPriorityNormal = 2;

    // Every engine thread bears this name (visible in debuggers and `top -H`).
    static constexpr const char* kThreadName = "AsynDo";

    // Creates the thread suspended: it runs the runner's process only after Resume.
    explicit Thread(ThreadRunner* runner);
    // Joins the thread. A thread that was never resumed is let go without
    // running its process.
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Lets the suspended thread run. A second call does nothing.
    virtual void Resume();
    // Waits for the thread to end: at most ms milliseconds, or without limit
    // when ms is 0. kWaitDone, kWaitTimeout, or kWaitFailed when the thread was
    // never resumed (it could never end).
    virtual std::uint32_t Wait(std::uint32_t ms);
    // Level 0 lowest, 1 below normal, 3 above normal, 4 highest, any other
    // value normal. Applied as the thread's nice value where the system allows;
    // raising it needs privileges, so that part is best effort.
    virtual void SetPriority(int level);
    // Records processor n as the thread's preferred processor when the process
    // may run on it. Linux has no soft preference, so the thread is not pinned.
    virtual void SetIdealProcessor(int n);
    virtual std::thread::native_handle_type GetHandle();
    // The system thread id (the Linux tid).
    virtual std::uint32_t GetId() const;

    bool IsStarted() const;
    int GetPriority() const { return priority_; }
    // -1 while no preferred processor was accepted.
    int GetIdealProcessor() const { return idealProcessor_; }
    const std::string& GetName() const { return name_; }

private:
    void Entry();

    std::thread thread_;
    std::uint32_t id_ = 0;
    bool started_ = false;
    ThreadRunner* runner_;
    std::string name_;
    int priority_ = kPriorityNormal;
    int idealProcessor_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;  // Resume called, or the thread is let go
    bool cancelled_ = false; // let go without running
    bool finished_ = false;
    bool idKnown_ = false;
};

// Binds a work object to the thread that runs it. The runner owns its thread
// (destroying the runner joins it) but not the process: the process must
// outlive the runner.
class ThreadRunner {
public:
    explicit ThreadRunner(Thread::IThreadProcess* process);
    ~ThreadRunner();

    ThreadRunner(const ThreadRunner&) = delete;
    ThreadRunner& operator=(const ThreadRunner&) = delete;

    Thread* GetThread() const { return thread_.get(); }
    Thread::IThreadProcess* GetProcess() const { return process_; }

private:
    friend class Thread;
    std::unique_ptr<Thread> thread_;
    Thread::IThreadProcess* process_;
};

// Sleeps one 20 ms frame.
void SleepFrame();

} // namespace Runix::Base
