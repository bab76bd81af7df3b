/*
 * Tracks the hidden-picture slide as two flags and the panel's left edge. Image1DblClick starts
 * the slide. Each TimerEggTimer then moves the panel 5 pixels right until it passes the client
 * width. ImageEggDblClick recentres it. state() derives Normal, Sliding or Uncovered from the two
 * flags.
 */
#include "about/egg.h"

namespace about {

EggSlide::EggSlide(int panelWidth, int clientWidth)
    : panelWidth_(panelWidth), clientWidth_(clientWidth), panelLeft_(centredLeft()) {}

EggState EggSlide::state() const {
    if (timerRunning_)
        return EggState::Sliding;
    return eggVisible_ ? EggState::Uncovered : EggState::Normal;
}

bool EggSlide::Image1DblClick() {
    if (timerRunning_)
        return false;
    eggVisible_ = true;
    timerRunning_ = true;
    return true;
}

bool EggSlide::TimerEggTimer() {
    if (!timerRunning_)
        return false;
    panelLeft_ += kEggStepPx;
    // The slide stops only once the panel is strictly past the edge. With a client width of 400
    // and a left of 398, the next tick gives 403 and stops.
    if (panelLeft_ > clientWidth_)
        timerRunning_ = false;
    return true;
}

bool EggSlide::ImageEggDblClick() {
    if (timerRunning_)
        return false;
    eggVisible_ = false;
    panelLeft_ = centredLeft();
    return true;
}

void EggSlide::Rescale(int panelWidth, int clientWidth) {
    const int oldClientWidth = clientWidth_;
    panelWidth_ = panelWidth;
    clientWidth_ = clientWidth;
    switch (state()) {
    case EggState::Normal:
        panelLeft_ = centredLeft();
        break;
    case EggState::Sliding:
        // This keeps the same fraction of the way. A left of 200 out of 400 becomes 300 out of
        // 600. The 64-bit product keeps the multiplication from overflowing int.
        if (oldClientWidth > 0)
            panelLeft_ = static_cast<int>(static_cast<long long>(panelLeft_) * clientWidth_ /
                                          oldClientWidth);
        break;
    case EggState::Uncovered:
        // One pixel past the edge, the least left at which a finished slide stops.
        panelLeft_ = clientWidth_ + 1;
        break;
    }
}

} // namespace about
