#pragma once
// A loading job: one function with one argument, run on a worker thread of
// its own while the main thread waits in a drawing loop (LoadingWait.h).
#include <atomic>

#include "platform/runix/base/Thread.h"

// The function of a job. It reports its result through its argument.
using VKCJobFunction = void (*)(void* argument);

// The work object run by the job's worker thread.
class VKCThreadProcess : public Runix::Base::Thread::IThreadProcess {
public:
    VKCThreadProcess(VKCJobFunction function, void* argument);
    ~VKCThreadProcess() override;

    // Calls the function, then raises the done flag. The flag is the job's last
    // write and is stored with release ordering, so whoever sees it set (with
    // acquire ordering, IsDone) also sees everything the function wrote.
    void Run() override;
    bool IsDone() const { return done_.load(std::memory_order_acquire); }

private:
    VKCJobFunction function_;
    void* argument_;
    std::atomic<bool> done_{false};
};

// With true, jobs made from now on get no worker thread: Resume runs each on
// the calling thread, as when no thread could be made. For callers that read
// thousands of small files one after another (the fuzz targets), where making
// a thread costs more than the read.
void VKC_AsynDoRunOnCaller(bool onCaller);

// One job: its process and the runner that owns its (suspended) worker thread.
class VKC_AsynDo {
public:
    // Creates the process and, when that worked, its runner with the worker
    // thread suspended. Nothing runs before Resume.
    VKC_AsynDo(VKCJobFunction function, void* argument);
    // Destroys the worker first, then the process. A worker that was resumed
    // is joined (it has already finished when the waits call this, since they
    // destroy a job only after its done flag was seen), so the process is never
    // freed under a running thread.
    virtual ~VKC_AsynDo();

    VKC_AsynDo(const VKC_AsynDo&) = delete;
    VKC_AsynDo& operator=(const VKC_AsynDo&) = delete;

    // Lets the worker run the job. When no worker thread could be made, the job
    // runs here on the calling thread instead, so a wait can never hang on it.
    void Resume();
    // True when there is no process (it could not be made), else its done flag.
    bool IsDone() const;
    // True when the job has a worker thread of its own.
    bool HasThread() const { return runner_ != nullptr; }

private:
    VKCThreadProcess* process_ = nullptr;
    Runix::Base::ThreadRunner* runner_ = nullptr;
};
