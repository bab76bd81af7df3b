// The hidden picture of the about box: a double-click on the program's icon slides the central
// panel out to the right and uncovers the picture beneath; a double-click on the picture brings
// the panel back. While the panel slides, double-clicks are ignored.
#pragma once

namespace about {

enum class EggState { Normal, Sliding, Uncovered };

inline constexpr int kEggStepPx = 5;

class EggSlide {
public:
    // The panel's width and the client width, in the window's pixels, with the panel centred.
    EggSlide(int panelWidth, int clientWidth);

    EggState state() const;
    int panelLeft() const { return panelLeft_; }
    bool eggVisible() const { return eggVisible_; }
    bool timerRunning() const { return timerRunning_; }

    // Each returns whether anything changed, so the window knows to move and show things.
    bool Image1DblClick();
    bool TimerEggTimer();
    bool ImageEggDblClick();

    // After a DPI change: the new sizes, keeping the state (an uncovered panel stays outside).
    void Rescale(int panelWidth, int clientWidth);

private:
    int centredLeft() const { return (clientWidth_ - panelWidth_) / 2; }

    int panelWidth_;
    int clientWidth_;
    int panelLeft_;
    bool eggVisible_ = false;
    bool timerRunning_ = false;
};

} // namespace about
