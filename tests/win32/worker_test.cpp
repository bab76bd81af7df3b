#include "support/harness.h"
#include "win32/handle.h"
#include "win32/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <stop_token>

namespace {

using win32::Worker;

// An event the test sets; a body blocked on it stands for a call that cannot be interrupted
// (a message sent to a window that has stopped answering).
struct Gate {
    win32::UniqueHandle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    void open() const { ::SetEvent(event.get()); }
};

// Waits until the stop is asked for; false if the wait fails.
bool WaitForStop(std::stop_token stop) {
    const win32::UniqueHandle stopped(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const std::stop_callback onStop(stop, [&stopped] { ::SetEvent(stopped.get()); });
    return ::WaitForSingleObject(stopped.get(), INFINITE) == WAIT_OBJECT_0;
}

TEST(Worker, StopEndsABodyThatHearsItAndLetsGoOfOneThatCannot) {
    struct Case {
        const char* name;
        bool hearsStop;
        DWORD deadlineMs; // long where the body ends at once, short where it never can
        bool joined;      // what Stop() reports
    };
    const Case cases[] = {
        {"waits for its stop", true, 10000, true},
        {"blocked in a call that ignores the stop", false, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gate = std::make_shared<Gate>();
        const auto ended = std::make_shared<std::atomic<bool>>(false);
        const auto started = std::make_shared<std::atomic<bool>>(false);
        Worker worker(
            [gate, ended, started, hears = c.hearsStop](std::stop_token stop) {
                started->store(true);
                if (hears)
                    WaitForStop(stop);
                else
                    ::WaitForSingleObject(gate->event.get(), INFINITE);
                ended->store(true);
            },
            c.deadlineMs);
        ASSERT_TRUE(testing_support::WaitUntil([&] { return started->load(); }));
        EXPECT_FALSE(worker.finished());
        EXPECT_EQ(worker.Stop(), c.joined);
        EXPECT_EQ(worker.handle(), nullptr) << "the worker still holds a thread after Stop()";
        EXPECT_EQ(ended->load(), c.joined);
        // A body that was let go still has what it uses, and ends once its call returns.
        gate->open();
        EXPECT_TRUE(testing_support::WaitUntil([&] { return ended->load(); }));
    }
}

TEST(Worker, KeepsWhatTheBodyRaised) {
    Worker worker([](std::stop_token) { throw std::runtime_error("broken"); });
    ASSERT_TRUE(testing_support::WaitUntil([&] { return worker.finished(); }));
    const std::exception_ptr error = worker.error();
    ASSERT_NE(error, nullptr);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);

    Worker quiet([](std::stop_token) {});
    ASSERT_TRUE(testing_support::WaitUntil([&] { return quiet.finished(); }));
    EXPECT_EQ(quiet.error(), nullptr);
}

TEST(Worker, CodeBelowTheBodyStopsWithItsWorker) {
    EXPECT_FALSE(win32::CurrentWorkerStop().stop_possible())
        << "a thread that is no worker's has a stop that could come";
    std::atomic<bool> heard{false};
    Worker worker([&heard](std::stop_token) {
        // Asked far below the body, without the token handed down.
        heard = WaitForStop(win32::CurrentWorkerStop());
    });
    EXPECT_TRUE(worker.Stop());
    EXPECT_TRUE(heard.load());
}

TEST(Worker, TheProgramEndsTheWorkersKeptForItsExit) {
    win32::EndKeptWorkers(); // what tests before this one left
    const auto gate = std::make_shared<Gate>();
    const auto letGoEnded = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> stopped{false};
    win32::KeepUntilExit(Worker([&stopped](std::stop_token stop) { stopped = WaitForStop(stop); }));
    win32::KeepUntilExit(Worker([gate, letGoEnded](std::stop_token) {
        ::WaitForSingleObject(gate->event.get(), INFINITE);
        letGoEnded->store(true);
    }));
    win32::KeepUntilExit(Worker()); // nothing to keep
    EXPECT_EQ(win32::EndKeptWorkers(), 1u) << "one worker ignores its stop";
    EXPECT_TRUE(stopped.load());
    // The one let go still has what it uses, and ends once its call returns.
    gate->open();
    EXPECT_TRUE(testing_support::WaitUntil([&] { return letGoEnded->load(); }));

    // A worker that has ended already is not kept.
    Worker done([](std::stop_token) {});
    ASSERT_TRUE(testing_support::WaitUntil([&] { return done.finished(); }));
    win32::KeepUntilExit(std::move(done));
    EXPECT_EQ(win32::EndKeptWorkers(10000), 0u);
}

} // namespace
