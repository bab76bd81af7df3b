#include "win32/worker.h"

#include "core/clock.h"
#include "win32/error.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace win32 {

struct Worker::State {
    Body body;
    std::stop_source stop;
    std::exception_ptr error; // written by the thread before it ends, read after its handle
};

namespace {

// The stop source of the worker whose body runs on this thread. A plain pointer: the thread's
// own reference keeps the state alive while the body runs.
thread_local const std::stop_source* tCurrentStop = nullptr;

DWORD WINAPI RunWorker(void* raw) noexcept {
    const std::unique_ptr<std::shared_ptr<Worker::State>> owner(
        static_cast<std::shared_ptr<Worker::State>*>(raw));
    Worker::State& state = **owner;
    tCurrentStop = &state.stop;
    try {
        state.body(state.stop.get_token());
    } catch (...) {
        // Kept for the owner, who asks for it once the thread has ended.
        state.error = std::current_exception();
    }
    tCurrentStop = nullptr;
    return 0;
}

struct KeptWorkers {
    std::mutex mutex;
    std::vector<Worker> workers;
};

KeptWorkers& Kept() {
    static KeptWorkers kept;
    return kept;
}

} // namespace

Worker::Worker(Body body, DWORD stopDeadlineMs)
    : state_(std::make_shared<State>()), stopDeadlineMs_(stopDeadlineMs) {
    state_->body = std::move(body);
    auto threadOwner = std::make_unique<std::shared_ptr<State>>(state_);
    thread_.reset(::CreateThread(nullptr, 0, &RunWorker, threadOwner.get(), 0, nullptr));
    if (!thread_) {
        const DWORD code = ::GetLastError();
        state_.reset();
        throw Win32Error(code, L"Thread");
    }
    threadOwner.release(); // the thread frees it
}

Worker& Worker::operator=(Worker&& other) noexcept {
    if (this != &other) {
        Stop();
        state_ = std::move(other.state_);
        thread_ = std::move(other.thread_);
        stopDeadlineMs_ = other.stopDeadlineMs_;
    }
    return *this;
}

Worker::~Worker() {
    Stop();
}

bool Worker::finished() const {
    return !thread_ || ::WaitForSingleObject(thread_.get(), 0) == WAIT_OBJECT_0;
}

void Worker::requestStop() noexcept {
    if (state_)
        state_->stop.request_stop();
}

bool Worker::Stop(DWORD deadlineMs) noexcept {
    if (!thread_)
        return true;
    requestStop();
    const bool ended = ::WaitForSingleObject(thread_.get(), deadlineMs) == WAIT_OBJECT_0;
    thread_.reset();
    state_.reset();
    return ended;
}

std::exception_ptr Worker::error() const {
    return finished() && state_ ? state_->error : nullptr;
}

std::stop_token CurrentWorkerStop() {
    return tCurrentStop != nullptr ? tCurrentStop->get_token() : std::stop_token{};
}

void KeepUntilExit(Worker worker) {
    if (worker.finished())
        return;
    KeptWorkers& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    // Those that have ended meanwhile are let go, so the list stays as long as what still runs.
    std::erase_if(kept.workers, [](const Worker& w) { return w.finished(); });
    kept.workers.push_back(std::move(worker));
}

std::size_t EndKeptWorkers(DWORD deadlineMs) {
    std::vector<Worker> workers;
    {
        KeptWorkers& kept = Kept();
        const std::lock_guard lock(kept.mutex);
        workers.swap(kept.workers);
    }
    // All are asked first, so that they stop side by side within the one deadline.
    for (Worker& worker : workers)
        worker.requestStop();
    const std::int64_t deadline = core::SteadyMilliseconds() + deadlineMs;
    std::size_t running = 0;
    for (Worker& worker : workers) {
        const std::int64_t left = std::max<std::int64_t>(deadline - core::SteadyMilliseconds(), 0);
        if (!worker.Stop(static_cast<DWORD>(left)))
            ++running;
    }
    return running;
}

} // namespace win32
