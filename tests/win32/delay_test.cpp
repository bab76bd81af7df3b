#include "ui/message_loop.h"

#include <gtest/gtest.h>

namespace {

int g_ticks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_ticks;
}

ULONGLONG TimeDelay(DWORD ms) {
    const ULONGLONG start = ::GetTickCount64();
    ui::Delay(ms);
    return ::GetTickCount64() - start;
}

// Loose bounds: this guards against returning at once or never, not against jitter.
TEST(Delay, ReturnsAfterAboutTheTimeWhenNothingArrives) {
    const ULONGLONG elapsed = TimeDelay(500);
    EXPECT_GE(elapsed, 450u);
    EXPECT_LT(elapsed, 3000u);
}

TEST(Delay, RunsMessagesNestedAndStillReturnsOnTime) {
    g_ticks = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &CountTick);
    ASSERT_NE(timer, 0u);
    const ULONGLONG elapsed = TimeDelay(500);
    ::KillTimer(nullptr, timer);
    EXPECT_GT(g_ticks, 5);
    EXPECT_GE(elapsed, 450u);
    EXPECT_LT(elapsed, 3000u);
}

TEST(Delay, KeepsAQuitRequestForTheOuterLoop) {
    ::PostQuitMessage(7);
    ui::Delay(50);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

} // namespace
