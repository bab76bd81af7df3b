// Window captures, bitmap files and the screenshot file dialog on the real system.
#pragma once

#include "tools/capture.h"
#include "win32/handle.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// How long a capture waits for a window to answer its first message before it gives up on it.
// A window the system knows to be hung is given up on at once.
inline constexpr DWORD kCaptureAnswerTimeoutMs = 3000;

// A real window as the capture sees it. Everything that waits for the window's thread runs on a
// thread of its own while this thread keeps handling its messages, so that a hung window does
// not freeze the program.
class Win32CaptureTarget final : public CaptureTarget {
public:
    explicit Win32CaptureTarget(HWND window) : window_(window) {}
    // Undo steps that had to wait for a window that stopped answering are handed to a worker of
    // their own here, which runs them in order once it answers again; the program keeps it
    // until then, or lets it go on its way out.
    ~Win32CaptureTarget() override;
    Win32CaptureTarget(const Win32CaptureTarget&) = delete;
    Win32CaptureTarget& operator=(const Win32CaptureTarget&) = delete;

    bool CanPrint() override;
    bool Answers() override;
    bool ReadPlacement() override;
    void PutPlacementBack() override;
    bool AnimationOn() override;
    void SetAnimation(bool on) override;
    bool IsLayered() override;
    void AddLayered() override;
    void RestoreExtendedStyle() override;
    bool KeepLayeredAttributes() override;
    void RestoreLayeredAttributes() override;
    void SetAlpha(std::uint8_t alpha) override;
    void ShowWithoutActivating() override;
    std::optional<Size> WindowSize() override;
    std::optional<Picture> Print(Size size) override;
    std::optional<Picture> FromScreen(Size size) override;

private:
    using PrintWindowFunction = BOOL(WINAPI*)(HWND, HDC, UINT);
    // Runs a step that sends the window a message and waits for its answer, for as long as the
    // window keeps answering. The wait is never ours: the step runs on a worker of its own while
    // this thread handles its messages. Once the window has stopped answering, no further step
    // is handed to it (false: it never ran), and the undo steps are kept and run in order on
    // one worker of their own when this object goes, once it answers again and the step it was
    // stuck in has finished: an undo that overtook that step would be undone by it.
    bool sendToWindow(std::function<void()> step);
    void undoInWindow(std::function<void()> step);

    bool stoppedAnswering_ = false;
    bool layeredHanded_ = false; // the steps handed to the window, whose undo is due
    bool shownHanded_ = false;
    std::vector<std::function<void()>> deferred_;
    win32::UniqueHandle stuckStep_; // the thread of the step the window stopped answering in

    HWND window_;
    PrintWindowFunction printWindow_ = nullptr;
    WINDOWPLACEMENT placement_{};
    LONG_PTR exStyle_ = 0;
    COLORREF colourKey_ = 0;
    BYTE alpha_ = 255;
    DWORD layeredFlags_ = 0;
};

// The whole window, frame included, however it is covered and also when minimised.
std::optional<Picture> CaptureWholeWindow(HWND window);

// The client area's pixels, `size` from the client's top-left corner, child windows included:
// from the screen when the window is on it uncovered, else from the window's device context.
std::optional<Picture> CaptureClientArea(HWND window, Size size);

std::optional<Size> ClientSize(HWND window);

// The screen's colour depth as a bitmap file can hold it: 32 or 24 bits per pixel.
int ScreenBitsPerPixel();

// Writes the picture as a BMP file, whole: a failure leaves no partial file and the earlier file
// as it was. Raises win32::Win32Error with the system's reason.
void SavePicture(const std::wstring& path, const Picture& picture);

// The save dialog of the screenshot commands; empty when cancelled.
std::optional<std::wstring> AskScreenshotFile(HWND owner);

// False only when the system reports the window as hung (IsHungAppWindow, looked up anew each
// time; a system without it counts every window as responding).
bool IsWindowResponding(HWND window);

} // namespace tools
