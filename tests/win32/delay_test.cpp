#include "ui/message_loop.h"

#include <gtest/gtest.h>

namespace {

int g_ticks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_ticks;
}

TEST(Delay, RunsTimersAndMessagesNestedInsideTheWait) {
    g_ticks = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &CountTick);
    ASSERT_NE(timer, 0u);
    // Nothing else pumps this thread's messages, so every tick ran inside a wait. A loaded
    // machine may give a short wait a single tick: wait again until three came, with a deadline.
    const ULONGLONG deadline = ::GetTickCount64() + 10000;
    while (g_ticks <= 2 && ::GetTickCount64() < deadline)
        EXPECT_TRUE(ui::Delay(100));
    ::KillTimer(nullptr, timer);
    EXPECT_GT(g_ticks, 2);
}

TEST(Delay, StopsAtOnceWhenTheProgramIsClosingAndKeepsTheQuitForTheOuterLoop) {
    ::PostQuitMessage(7);
    g_ticks = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, &CountTick);
    EXPECT_FALSE(ui::Delay(5000));
    EXPECT_FALSE(ui::Delay(5000)) << "a second wait sees the quit too";
    EXPECT_FALSE(ui::ProcessMessages());
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(g_ticks, 0) << "nothing runs once the program is closing";
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_TRUE(ui::Delay(1));
}

} // namespace
