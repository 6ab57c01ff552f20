/*
 * Runs a job's function either on a suspended worker that Resume wakes or, when there is no
 * worker, inside Resume itself. Both paths go through VKCThreadProcess::Run, whose done flag is
 * what a waiting caller polls through IsDone.
 */
#include "platform/loading/AsynDo.h"

#include <new>
#include <system_error>

namespace {

std::atomic<bool> AsynDoOnCaller{false};

} // namespace

void VKC_AsynDoRunOnCaller(bool onCaller) { AsynDoOnCaller.store(onCaller, std::memory_order_relaxed); }

VKCThreadProcess::VKCThreadProcess(VKCJobFunction function, void* argument)
    : function_(function), argument_(argument) {}

VKCThreadProcess::~VKCThreadProcess() = default;

void VKCThreadProcess::Run() {
    // A job with a null function still raises the flag, so a wait on it ends.
    if (function_ != nullptr) function_(argument_);
    done_.store(true, std::memory_order_release);
}

VKC_AsynDo::VKC_AsynDo(VKCJobFunction function, void* argument) {
    process_ = new (std::nothrow) VKCThreadProcess(function, argument);
    if (process_ == nullptr || AsynDoOnCaller.load(std::memory_order_relaxed)) return;
    try {
        runner_ = new Runix::Base::ThreadRunner(process_);
    } catch (const std::bad_alloc&) {
        runner_ = nullptr;
    } catch (const std::system_error&) {
        // The system would not give another thread.
        runner_ = nullptr;
    }
}

VKC_AsynDo::~VKC_AsynDo() {
    // The runner owns the worker; deleting it joins a thread that ran.
    delete runner_;
    runner_ = nullptr;
    delete process_;
    process_ = nullptr;
}

void VKC_AsynDo::Resume() {
    if (process_ == nullptr) return;
    if (runner_ != nullptr) {
        runner_->GetThread()->Resume();
        return;
    }
    // The check keeps a second Resume from running the function again on the calling thread.
    if (!process_->IsDone()) process_->Run();
}

bool VKC_AsynDo::IsDone() const { return process_ == nullptr || process_->IsDone(); }
