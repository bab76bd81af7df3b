#include "tools/capture.h"

#include <algorithm>

namespace tools {

namespace {

// The lowest alpha that still counts as shown: the window paints, but nobody sees it.
constexpr std::uint8_t kNearlyTransparent = 1;
constexpr std::uint8_t kOpaque = 255;

template <typename Step> void Attempt(Step step) noexcept {
    try {
        step();
    } catch (...) {
        // One undo step failing must not keep the others from running.
    }
}

} // namespace

MinimizedCaptureGuard::MinimizedCaptureGuard(CaptureTarget& target) : target_(target) {
    try {
        if (target_.AnimationOn()) {
            animationSwitchedOff_ = true;
            target_.SetAnimation(false);
        }
        if (!target_.IsLayered()) {
            layeredAdded_ = true;
            target_.AddLayered();
        } else {
            // A window that is layered already has a transparency of its own to get back.
            ownAttributesKept_ = target_.KeepLayeredAttributes();
        }
        alphaSet_ = true;
        target_.SetAlpha(kNearlyTransparent);
        shown_ = true;
        target_.ShowWithoutActivating();
    } catch (...) {
        Undo();
        throw;
    }
}

MinimizedCaptureGuard::~MinimizedCaptureGuard() {
    Undo();
}

void MinimizedCaptureGuard::Undo() noexcept {
    if (shown_)
        Attempt([&] { target_.PutPlacementBack(); });
    if (alphaSet_) {
        if (ownAttributesKept_)
            Attempt([&] { target_.RestoreLayeredAttributes(); });
        else
            Attempt([&] { target_.SetAlpha(kOpaque); });
    }
    if (layeredAdded_)
        Attempt([&] { target_.RestoreExtendedStyle(); });
    if (animationSwitchedOff_)
        Attempt([&] { target_.SetAnimation(true); });
    shown_ = alphaSet_ = layeredAdded_ = animationSwitchedOff_ = false;
}

bool IsSingleColour(const Picture& picture) {
    const std::size_t pixel = static_cast<std::size_t>(picture.bytesPerPixel());
    if (picture.pixels.size() < pixel)
        return true;
    for (std::size_t at = pixel; at + pixel <= picture.pixels.size(); at += pixel)
        if (!std::equal(picture.pixels.begin(),
                        picture.pixels.begin() + static_cast<std::ptrdiff_t>(pixel),
                        picture.pixels.begin() + static_cast<std::ptrdiff_t>(at)))
            return false;
    return true;
}

std::optional<Picture> CaptureWholeWindow(CaptureTarget& target) {
    if (!target.CanPrint() || !target.Answers())
        return std::nullopt;
    std::optional<MinimizedCaptureGuard> shownForTheCapture;
    if (target.ReadPlacement())
        shownForTheCapture.emplace(target);
    const std::optional<Size> size = target.WindowSize();
    if (!size || size->width <= 0 || size->height <= 0)
        return std::nullopt;
    std::optional<Picture> picture = target.Print(*size);
    if (picture && !picture->empty() && !IsSingleColour(*picture))
        return picture;
    // A window shown only for the capture is nearly transparent: the screen shows what is
    // behind it.
    if (shownForTheCapture)
        return std::nullopt;
    return target.FromScreen(*size);
}

} // namespace tools
