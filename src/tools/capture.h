// Capturing a whole window, frame included, by having it print itself. A minimised window is
// shown for the moment of the print, restored in place and nearly transparent, and put back as
// it was afterwards in every case.
#pragma once

#include "tools/bmp.h"

#include <cstdint>
#include <optional>

namespace tools {

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One window to be captured, as the capture sees it. The Win32 adapter talks to the real
// window; tests record the order of the calls.
class CaptureTarget {
public:
    virtual ~CaptureTarget() = default;

    // Whether the system's print function is there and the window still exists.
    virtual bool CanPrint() = 0;
    // Whether the window's thread answers within a few seconds; false at once for a window that
    // the system knows to be hung. Everything after this sends the window messages and waits.
    virtual bool Answers() = 0;
    // Reads the window's placement and keeps it for PutPlacementBack; true when minimised.
    virtual bool ReadPlacement() = 0;
    // Puts the kept placement back (a minimised window is minimised again).
    virtual void PutPlacementBack() = 0;

    // The minimise and restore animation, system-wide; switched for this session only.
    virtual bool AnimationOn() = 0;
    virtual void SetAnimation(bool on) = 0;

    virtual bool IsLayered() = 0;
    // Adds the layered style and keeps the extended style as it was for RestoreExtendedStyle.
    virtual void AddLayered() = 0;
    virtual void RestoreExtendedStyle() = 0;
    // Keeps a layered window's own transparency for RestoreLayeredAttributes; false when it
    // cannot be read.
    virtual bool KeepLayeredAttributes() = 0;
    virtual void RestoreLayeredAttributes() = 0;
    virtual void SetAlpha(std::uint8_t alpha) = 0;

    // Shows the window in its restored state without activating it.
    virtual void ShowWithoutActivating() = 0;
    // The window rectangle's size, invisible borders included; empty when the window has gone.
    virtual std::optional<Size> WindowSize() = 0;
    // The window printed into a picture of this size; empty when the print failed.
    virtual std::optional<Picture> Print(Size size) = 0;
    // The window rectangle's pixels as the screen shows them; empty unless the window is shown
    // and nothing covers it.
    virtual std::optional<Picture> FromScreen(Size size) = 0;
};

// Whether every pixel of the picture has the same colour: what a print that drew nothing gives.
bool IsSingleColour(const Picture& picture);

// Shows a minimised window for a capture without animation or a visible flash, and undoes each
// step it took when it goes, also after a failed or throwing print: a minimised window must not
// stay restored or transparent, nor the system's animation switched off. Undo, in order: the
// placement, the transparency, the extended style, the animation.
class MinimizedCaptureGuard {
public:
    // Takes the steps; when one throws, what was done is undone before the error goes on.
    explicit MinimizedCaptureGuard(CaptureTarget& target);
    ~MinimizedCaptureGuard();
    MinimizedCaptureGuard(const MinimizedCaptureGuard&) = delete;
    MinimizedCaptureGuard& operator=(const MinimizedCaptureGuard&) = delete;

private:
    void Undo() noexcept;

    CaptureTarget& target_;
    // Each flag is set before its step runs, so that a step that fails half-way is undone too.
    bool animationSwitchedOff_ = false;
    bool layeredAdded_ = false;
    bool ownAttributesKept_ = false;
    bool alphaSet_ = false;
    bool shown_ = false;
};

// The whole window, frame included; empty when it could not be captured: the print function is
// missing, the window has gone or does not answer, or the print failed. A print of a single
// colour (many windows draw with the graphics card, which a print does not reach) is taken from
// the screen instead when the window is on it uncovered, and counts as failed otherwise.
std::optional<Picture> CaptureWholeWindow(CaptureTarget& target);

} // namespace tools
