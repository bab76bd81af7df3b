#include "tools/capture_win32.h"

#include "core/clock.h"
#include "ui/message_loop.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/module.h"
#include "win32/worker.h"

#include <dwmapi.h>

#include <commdlg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tools {

namespace {

// A window that is busy with what we asked is waited for as long as it keeps answering (the
// system has not called it hung), up to this: a program slow to restore or to print a large
// window is captured, one that has stopped is given up on.
constexpr DWORD kAnsweringWindowLimitMs = 10000;
constexpr DWORD kHungCheckMs = 100;

template <typename Result, typename Work>
std::optional<Result> RunWhileAnswering(Work work, DWORD timeoutMs, HWND waitedOn = nullptr,
                                        win32::UniqueHandle* leftRunning = nullptr) {
    // Written by the worker before it ends and read here only after its handle is signalled.
    auto result = std::make_shared<std::optional<Result>>();
    std::optional<win32::Worker> worker;
    try {
        worker.emplace([result, work](std::stop_token) mutable {
            try {
                *result = work();
            } catch (...) {
                result->reset();
            }
        });
    } catch (const win32::Win32Error&) {
        return std::nullopt;
    }
    const std::int64_t deadline = core::SteadyMilliseconds() + timeoutMs;
    for (;;) {
        const DWORD remaining =
            static_cast<DWORD>(std::max<std::int64_t>(deadline - core::SteadyMilliseconds(), 0));
        HANDLE done = worker->handle();
        const DWORD wait = ::MsgWaitForMultipleObjects(
            1, &done, FALSE, waitedOn != nullptr ? std::min(remaining, kHungCheckMs) : remaining,
            QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0)
            return std::move(*result);
        // A window that the system calls hung is not waited for any longer.
        if (wait == WAIT_TIMEOUT && waitedOn != nullptr && remaining > 0 &&
            IsWindowResponding(waitedOn) && ::IsWindow(waitedOn))
            continue;
        // Timed out or failed; and a program that is closing stops waiting for the window.
        if (wait != WAIT_OBJECT_0 + 1 || !ui::ProcessMessages()) {
            // The step cannot be called back from a window that does not answer: it finishes
            // once the window answers again, or the program lets it go on its way out.
            HANDLE copy = nullptr;
            if (leftRunning != nullptr &&
                ::DuplicateHandle(::GetCurrentProcess(), worker->handle(), ::GetCurrentProcess(),
                                  &copy, SYNCHRONIZE, FALSE, 0))
                leftRunning->reset(copy);
            win32::KeepUntilExit(std::move(*worker));
            return std::nullopt;
        }
    }
}

// The bitmap's pixels as a picture of `bitsPerPixel`, rows from the top down.
std::optional<Picture> ReadPixels(HDC dc, HBITMAP bitmap, Size size, int bitsPerPixel) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bitsPerPixel / 8);
    const std::size_t packed = static_cast<std::size_t>(size.width) * bytesPerPixel;
    const std::size_t stride = (packed + 3) / 4 * 4;
    std::vector<std::uint8_t> padded(stride * static_cast<std::size_t>(size.height));
    if (::GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.height), padded.data(), &info,
                    DIB_RGB_COLORS) != size.height)
        return std::nullopt;
    Picture picture{size.width, size.height, bitsPerPixel, {}};
    picture.pixels.resize(packed * static_cast<std::size_t>(size.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(size.height); ++y)
        std::copy_n(padded.data() + y * stride, packed, picture.pixels.data() + y * packed);
    return picture;
}

// Draws into a screen-compatible bitmap of `size` with `draw` and reads it back.
template <typename Draw>
std::optional<Picture> DrawIntoPicture(Size size, int bitsPerPixel, Draw draw) {
    win32::WindowDc screen(nullptr);
    if (screen.get() == nullptr)
        return std::nullopt;
    win32::UniqueDc memory(::CreateCompatibleDC(screen.get()));
    win32::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), size.width, size.height));
    if (!memory || !bitmap)
        return std::nullopt;
    {
        win32::SelectGuard selected(memory.get(), bitmap.get());
        if (!draw(memory.get()))
            return std::nullopt;
    }
    return ReadPixels(memory.get(), bitmap.get(), size, bitsPerPixel);
}

// Whether the compositor hides the window although it counts as shown.
bool IsCloaked(HWND window) {
    DWORD cloaked = 0;
    return SUCCEEDED(::DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) &&
           cloaked != 0;
}

// Whether the system draws the window on the screen over all of `area` with nothing in front:
// shown, not minimised, not cloaked, `area` wholly on the screen and no shown window above it
// in the Z order overlapping it.
bool ShownUncovered(HWND window, const RECT& area) {
    const HWND top = ::GetAncestor(window, GA_ROOT);
    if (top == nullptr || !::IsWindowVisible(window) || ::IsIconic(top) || IsCloaked(top))
        return false;
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int upper = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen{left, upper, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      upper + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT common{};
    if (!::IntersectRect(&common, &area, &screen) || !::EqualRect(&common, &area))
        return false;
    for (HWND above = ::GetWindow(top, GW_HWNDPREV); above != nullptr;
         above = ::GetWindow(above, GW_HWNDPREV)) {
        if (!::IsWindowVisible(above) || ::IsIconic(above) || IsCloaked(above))
            continue;
        RECT r{};
        if (::GetWindowRect(above, &r) && ::IntersectRect(&common, &r, &area))
            return false;
    }
    return true;
}

// The pixels of `area` as the screen shows them, when `window` is on it uncovered there.
std::optional<Picture> FromScreenIfUncovered(HWND window, const RECT& area) {
    if (!ShownUncovered(window, area))
        return std::nullopt;
    const Size size{area.right - area.left, area.bottom - area.top};
    return DrawIntoPicture(size, ScreenBitsPerPixel(), [&](HDC dc) {
        win32::WindowDc screen(nullptr);
        return screen.get() != nullptr && ::BitBlt(dc, 0, 0, size.width, size.height, screen.get(),
                                                   area.left, area.top, SRCCOPY | CAPTUREBLT) != 0;
    });
}

// The print flags: the full content (what the graphics card draws too) where the system has it,
// from Windows 8.1 on.
UINT PrintFlags() {
    constexpr UINT kRenderFullContent = 0x00000002; // PW_RENDERFULLCONTENT
    const win32::WindowsVersionNumber version = win32::WindowsVersion();
    const bool hasFullContent = version.major > 6 || (version.major == 6 && version.minor >= 3);
    return hasFullContent ? kRenderFullContent : 0;
}

} // namespace

Win32CaptureTarget::~Win32CaptureTarget() {
    if (deferred_.empty())
        return;
    try {
        win32::KeepUntilExit(win32::Worker(
            [steps = std::move(deferred_), stuck = std::make_shared<win32::UniqueHandle>(
                                               std::move(stuckStep_))](std::stop_token stop) {
                // The undo waits for the step the window was stuck in, for as long as the program
                // runs: run before it, it would be overtaken and the window left as that step left
                // it.
                while (*stuck && !stop.stop_requested() &&
                       ::WaitForSingleObject(stuck->get(), kHungCheckMs) == WAIT_TIMEOUT) {
                }
                if (stop.stop_requested())
                    return;
                for (const auto& step : steps)
                    step();
            }));
    } catch (const win32::Win32Error&) {
        // No thread to wait on the window: better to leave it as it is than to freeze.
    }
}

bool Win32CaptureTarget::sendToWindow(std::function<void()> step) {
    // A step never handed to a window that has stopped answering is dropped, not run later: it
    // would show the window again long after the capture.
    if (stoppedAnswering_)
        return false;
    const bool done = RunWhileAnswering<bool>(
                          [step = std::move(step)] {
                              step();
                              return true;
                          },
                          kAnsweringWindowLimitMs, window_, &stuckStep_)
                          .value_or(false);
    // The step goes on by itself once the window answers; the steps after it wait for that.
    if (!done)
        stoppedAnswering_ = !ui::QuitRequested();
    return true;
}

void Win32CaptureTarget::undoInWindow(std::function<void()> step) {
    if (stoppedAnswering_)
        deferred_.push_back(std::move(step));
    else
        sendToWindow(std::move(step));
}

bool Win32CaptureTarget::CanPrint() {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return false;
    printWindow_ = reinterpret_cast<PrintWindowFunction>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "PrintWindow")));
    return printWindow_ != nullptr && ::IsWindow(window_);
}

bool Win32CaptureTarget::Answers() {
    HWND window = window_;
    return RunWhileAnswering<bool>(
               [window] {
                   DWORD_PTR result = 0;
                   return ::SendMessageTimeoutW(window, WM_NULL, 0, 0,
                                                SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                                kCaptureAnswerTimeoutMs, &result) != 0;
               },
               kCaptureAnswerTimeoutMs + 1000)
        .value_or(false);
}

bool Win32CaptureTarget::ReadPlacement() {
    placement_ = {};
    placement_.length = sizeof(placement_);
    if (!::GetWindowPlacement(window_, &placement_))
        return false;
    return placement_.showCmd == SW_SHOWMINIMIZED;
}

void Win32CaptureTarget::PutPlacementBack() {
    if (!shownHanded_)
        return;
    undoInWindow([window = window_, placement = placement_] {
        // The placement cannot always be written for another program's window (Wine refuses it
        // for every other process); minimising it again still must not be left undone.
        if (!::SetWindowPlacement(window, &placement))
            ::ShowWindow(window, placement.showCmd == SW_SHOWMINIMIZED
                                     ? SW_SHOWMINNOACTIVE
                                     : static_cast<int>(placement.showCmd));
    });
}

bool Win32CaptureTarget::AnimationOn() {
    ANIMATIONINFO animation{sizeof(animation), 0};
    return ::SystemParametersInfoW(SPI_GETANIMATION, sizeof(animation), &animation, 0) &&
           animation.iMinAnimate != 0;
}

void Win32CaptureTarget::SetAnimation(bool on) {
    ANIMATIONINFO animation{sizeof(animation), on ? 1 : 0};
    // Not written to the user's profile: the change lasts only for the capture.
    ::SystemParametersInfoW(SPI_SETANIMATION, sizeof(animation), &animation, 0);
}

bool Win32CaptureTarget::IsLayered() {
    exStyle_ = ::GetWindowLongPtrW(window_, GWL_EXSTYLE);
    return (exStyle_ & WS_EX_LAYERED) != 0;
}

void Win32CaptureTarget::AddLayered() {
    layeredHanded_ = sendToWindow([window = window_, exStyle = exStyle_] {
        ::SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    });
}

void Win32CaptureTarget::RestoreExtendedStyle() {
    if (!layeredHanded_)
        return;
    undoInWindow([window = window_, exStyle = exStyle_] {
        ::SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle);
    });
}

bool Win32CaptureTarget::KeepLayeredAttributes() {
    return ::GetLayeredWindowAttributes(window_, &colourKey_, &alpha_, &layeredFlags_) != 0;
}

// The layered attributes are the system's to draw, not a message to the window. Once the window
// has stopped answering, the ones that make it visible again wait until it is minimised again,
// so that a window left restored meanwhile is not seen; ones that were never set stay unset.
void Win32CaptureTarget::RestoreLayeredAttributes() {
    const auto restore = [window = window_, key = colourKey_, alpha = alpha_,
                          flags = layeredFlags_] {
        ::SetLayeredWindowAttributes(window, key, alpha, flags);
    };
    if (stoppedAnswering_)
        deferred_.push_back(restore);
    else
        restore();
}

void Win32CaptureTarget::SetAlpha(std::uint8_t alpha) {
    const auto set = [window = window_, alpha] {
        ::SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
    };
    if (!stoppedAnswering_)
        set();
    else if (alpha == 255)
        deferred_.push_back(set);
}

void Win32CaptureTarget::ShowWithoutActivating() {
    // Not ShowWindowAsync: the print's message would overtake the posted show.
    shownHanded_ = sendToWindow([window = window_] { ::ShowWindow(window, SW_SHOWNOACTIVATE); });
}

std::optional<Size> Win32CaptureTarget::WindowSize() {
    RECT r;
    if (!::GetWindowRect(window_, &r))
        return std::nullopt;
    return Size{r.right - r.left, r.bottom - r.top};
}

std::optional<Picture> Win32CaptureTarget::Print(Size size) {
    if (stoppedAnswering_)
        return std::nullopt; // it stopped while being shown for the print
    HWND window = window_;
    PrintWindowFunction printWindow = printWindow_;
    const int bitsPerPixel = ScreenBitsPerPixel();
    const UINT flags = PrintFlags();
    // The print sends the window a message and waits for it; the wait must not be ours.
    auto picture = RunWhileAnswering<std::optional<Picture>>(
        [window, printWindow, size, bitsPerPixel, flags] {
            return DrawIntoPicture(size, bitsPerPixel,
                                   [&](HDC dc) { return printWindow(window, dc, flags) != 0; });
        },
        kAnsweringWindowLimitMs, window);
    if (!picture) {
        // Unless the wait ended because the program is closing, the window stopped answering.
        stoppedAnswering_ = !ui::QuitRequested();
        return std::nullopt;
    }
    return std::move(*picture);
}

std::optional<Picture> Win32CaptureTarget::FromScreen(Size size) {
    RECT r{};
    if (!::GetWindowRect(window_, &r) || r.right - r.left != size.width ||
        r.bottom - r.top != size.height)
        return std::nullopt;
    return FromScreenIfUncovered(window_, r);
}

std::optional<Picture> CaptureWholeWindow(HWND window) {
    Win32CaptureTarget target(window);
    return CaptureWholeWindow(target);
}

std::optional<Size> ClientSize(HWND window) {
    RECT r;
    if (!::GetClientRect(window, &r))
        return std::nullopt;
    return Size{r.right - r.left, r.bottom - r.top};
}

std::optional<Picture> CaptureClientArea(HWND window, Size size) {
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    // What the user sees, the child windows in it included (a status bar, a scroll bar), when
    // the window is on the screen uncovered: the window's own device context does not always
    // have the children's pixels (under Wine not for another program's window).
    POINT origin{0, 0};
    if (::ClientToScreen(window, &origin)) {
        const RECT area{origin.x, origin.y, origin.x + size.width, origin.y + size.height};
        if (auto seen = FromScreenIfUncovered(window, area))
            return seen;
    }
    win32::WindowDc client(window);
    if (client.get() == nullptr)
        return std::nullopt;
    return DrawIntoPicture(size, ScreenBitsPerPixel(), [&](HDC dc) {
        return ::BitBlt(dc, 0, 0, size.width, size.height, client.get(), 0, 0, SRCCOPY) != 0;
    });
}

int ScreenBitsPerPixel() {
    win32::WindowDc screen(nullptr);
    const int bits = screen.get() ? ::GetDeviceCaps(screen.get(), BITSPIXEL) *
                                        ::GetDeviceCaps(screen.get(), PLANES)
                                  : 24;
    return bits >= 32 ? 32 : 24;
}

void SavePicture(const std::wstring& path, const Picture& picture) {
    win32::WriteFileAtomically(path, EncodeBmp(picture));
}

std::optional<std::wstring> AskScreenshotFile(HWND owner) {
    std::vector<wchar_t> file(32768, L'\0');
    constexpr wchar_t kProposed[] = L"Screenshot";
    std::copy(std::begin(kProposed), std::end(kProposed), file.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"BMP File\0*.bmp\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrDefExt = L"bmp";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER |
                OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!::GetSaveFileNameW(&ofn))
        return std::nullopt;
    return std::wstring(file.data());
}

bool IsWindowResponding(HWND window) {
    using IsHungFunction = BOOL(WINAPI*)(HWND);
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return true;
    const auto isHung = reinterpret_cast<IsHungFunction>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "IsHungAppWindow")));
    return isHung == nullptr || !isHung(window);
}

} // namespace tools
