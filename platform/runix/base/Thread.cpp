/*
 * Runs one work object on its own thread, which the constructor starts at once and Entry then
 * holds back. The thread publishes its system id and sleeps on cv_ until Resume or the destructor
 * sets released_. The flags behind these waits are guarded by mutex_, and each change that a
 * waiter looks for is followed by a notify.
 */
#include "platform/runix/base/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace Runix::Base {

namespace {
// Nice values standing in for the five priority levels.
constexpr int kThreadNiceByLevel[5] = {10, 5, 0, -5, -10};
}

Thread::Thread(ThreadRunner* runner) : runner_(runner), name_(kThreadName) {
    // Thread names are limited to 15 characters by the system.
    if (name_.size() > 15) name_.resize(15);
    // Started in the body rather than the initialiser list, because Entry uses name_, mutex_, cv_
    // and the flags, most of which are declared after thread_.
    thread_ = std::thread([this] { Entry(); });
    {
        // Once this wait ends, id_ is not written again, so GetId can read it without the lock.
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return idKnown_; });
    }
    SetIdealProcessor(2);
}

Thread::~Thread() {
    {
        std::lock_guard lock(mutex_);
        // A thread that was already resumed keeps cancelled_ false, so the join below lasts until
        // its Run returns.
        if (!released_) {
            released_ = true;
            cancelled_ = true;
        }
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Thread::Entry() {
    pthread_setname_np(pthread_self(), name_.c_str());
    {
        std::unique_lock lock(mutex_);
        id_ = static_cast<std::uint32_t>(::syscall(SYS_gettid));
        idKnown_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return released_; });
        if (cancelled_) {
            finished_ = true;
            cv_.notify_all();
            return;
        }
    }
    // Run is called with mutex_ free; otherwise Wait, IsStarted and SetPriority would block until
    // the work ended.
    if (runner_ != nullptr && runner_->process_ != nullptr) runner_->process_->Run();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    cv_.notify_all();
}

void Thread::Resume() {
    {
        std::lock_guard lock(mutex_);
        if (released_) return;
        started_ = true;
        released_ = true;
    }
    cv_.notify_all();
}

bool Thread::IsStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::uint32_t Thread::Wait(std::uint32_t ms) {
    std::unique_lock lock(mutex_);
    if (!started_) return kWaitFailed;
    if (ms == 0) {
        cv_.wait(lock, [this] { return finished_; });
        return kWaitDone;
    }
    if (cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; }))
        return kWaitDone;
    return kWaitTimeout;
}

void Thread::SetPriority(int level) {
    if (level < 0 || level > 4) level = kPriorityNormal;
    priority_ = level;
    // Best effort: lowering always works, raising needs CAP_SYS_NICE. A thread
    // that has ended is left alone, since its id may already name another one.
    std::lock_guard lock(mutex_);
    // Entry sets finished_ under the same lock, so the id still belongs to this thread during the
    // call.
    if (!finished_) ::setpriority(PRIO_PROCESS, static_cast<id_t>(id_), kThreadNiceByLevel[level]);
}

void Thread::SetIdealProcessor(int n) {
    if (n < 0 || n >= CPU_SETSIZE) return;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof(mask), &mask) != 0) return;
    if (CPU_ISSET(n, &mask)) idealProcessor_ = n;
}

std::thread::native_handle_type Thread::GetHandle() { return thread_.native_handle(); }

std::uint32_t Thread::GetId() const { return id_; }

ThreadRunner::ThreadRunner(Thread::IThreadProcess* process) : process_(process) {
    thread_ = std::make_unique<Thread>(this);
}

ThreadRunner::~ThreadRunner() { thread_.reset(); }

void SleepFrame() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

} // namespace Runix::Base
