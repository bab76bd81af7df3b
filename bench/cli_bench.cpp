// Times `panewright.com apply` from its start to its exit against a bare process start, with 20
// fixture windows on the desktop (one of them the target).
//   cli_bench [runs]
#include "support/harness.h"
#include "win32/text.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Milliseconds from CreateProcess to the process's end.
double TimeRun(const std::wstring& exe, const std::vector<std::wstring>& arguments) {
    // CreateProcessW hands the child this one string, not the separate arguments, so each argument
    // is quoted and joined by spaces; the executable is quoted in again as the first token.
    std::wstring commandLine = win32::QuoteArgument(exe);
    for (const std::wstring& a : arguments)
        commandLine += L" " + win32::QuoteArgument(a);
    // Only the size is set, so every other startup field keeps its default.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // The clock starts before CreateProcessW, so the time covers creating and loading the process
    // as well as the command's own work.
    const auto start = std::chrono::steady_clock::now();
    // CreateProcessW may write into the command line, hence the writable data(); CREATE_NO_WINDOW
    // keeps a console child from opening a console window. When the process cannot start, -1 is
    // returned as its time and there are no handles to close.
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info))
        return -1;
    ::WaitForSingleObject(info.hProcess, INFINITE);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return ms;
}

struct Stats {
    double median, best;
};

// Runs the same command `runs` times; the median is the element at size / 2 of the sorted times,
// so with 20 runs it is index 10, the higher of the two middle values, and the best is the
// smallest.
Stats Measure(int runs, const std::wstring& exe, const std::vector<std::wstring>& arguments) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(TimeRun(exe, arguments));
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

} // namespace

int main(int argc, char** argv) {
    // A count that atoi reads as 0, negative or not a number becomes 1, so Measure never sorts an
    // empty vector; without an argument 20 runs are made.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // A fixture with 20 windows titled from "Bench", one of which the apply command below targets
    // as "Bench 7".
    testing_support::ChildProcess fixtures = testing_support::ChildProcess::Start(
        testing_support::FixtureProcess::DefaultPath(),
        {L"--title", L"Bench", L"--windows", L"20", L"--rect", L"10,10,200,150"});
    fixtures.waitForWindow();
    // A condition that never holds makes this a plain 500 ms wait before timing starts.
    testing_support::WaitUntil([] { return false; }, 500);

    const std::wstring dir = testing_support::BinaryDir();
    // bare_process.exe ends at once, so its row is the cost of starting and ending any process.
    const Stats bare = Measure(runs, dir + L"bare_process.exe", {});
    const Stats version = Measure(runs, dir + L"panewright.com", {L"--version"});
    const Stats apply = Measure(runs, dir + L"panewright.com",
                                {L"apply", L"--title", L"Bench 7", L"--left", L"40", L"--top",
                                 L"50", L"--width", L"300", L"--height", L"200"});
    std::printf("%d runs each, 20 fixture windows listed\n", runs);
    std::printf("bare process start to exit:      median %7.1f ms  best %7.1f ms\n", bare.median,
                bare.best);
    std::printf("panewright.com --version:        median %7.1f ms  best %7.1f ms\n", version.median,
                version.best);
    std::printf("panewright.com apply (one window): median %7.1f ms  best %7.1f ms\n", apply.median,
                apply.best);
    return 0;
}
