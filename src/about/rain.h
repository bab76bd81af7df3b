// The character rain of the about box: columns of letters that fall and fade on a black
// window. The model decides every drop, colour and cell; the window only draws the cells the
// model hands it, straight onto its surface, so the work per tick is a few cells per drop.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace about {

inline constexpr int kRainDropCapacity = 5000;
// Rows between a head and the cell that cuts its trail off, counted with wrap-around.
inline constexpr int kRainTrailRows = 40;

struct RainDrop {
    int column = 0;
    int row = 0;        // row of the head; 0 is the top row
    int speed = 1;      // 1 to 3: the head moves on every speed-th tick
    int brightness = 0; // 0 to 99, in percent
    friend bool operator==(const RainDrop&, const RainDrop&) = default;
};

struct RainColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const RainColor&, const RainColor&) = default;
};

// A lime green: green full, red at 150/255 and blue at 100/255 of it, integer arithmetic.
RainColor RainHeadColor(int brightness);
// The same hue at a third of the head's green.
RainColor RainTrailColor(int brightness);

// One cell for the window to draw, charWidth x charHeight pixels at (x, y) of its surface.
struct RainCell {
    enum class Kind { Erase, Trail, Head };
    Kind kind = Kind::Erase;
    int x = 0;
    int y = 0;
    RainColor color;           // black for Erase
    char16_t character = u' '; // unused for Erase
    friend bool operator==(const RainCell&, const RainCell&) = default;
};

// The rain's source of chance; the program uses a seeded engine, tests a script.
class RainRandom {
public:
    virtual ~RainRandom() = default;
    // An integer from 0 to bound - 1; 0 when bound is not positive.
    virtual int Next(int bound) = 0;
};

class RainModel {
public:
    explicit RainModel(RainRandom& random, std::u16string alphabet = u"zel");

    // Takes the window's outer size, which fixes the grid for the rest of the rain, resets the
    // tick counter and sets the rain up.
    void StartRain(int bitmapWidth, int bitmapHeight);
    // The grid from the size taken at the start, and a fresh set of drops.
    void SetupRain();
    // Two drops per column; none when the window is narrower than one cell.
    void CreateDrops();
    // Adds one drop in the next column, unless the table is full.
    void AddDrop();
    // One tick: every drop draws itself and moves; `cells` receives what to draw, in order.
    void RainStep(std::vector<RainCell>& cells);
    // The cells one drop draws with `character`: the cut of its trail, then the trail cell
    // above the head (not on row 0), then the head.
    void DrawDrop(const RainDrop& drop, char16_t character, std::vector<RainCell>& cells) const;

    int matrixWidth() const { return matrixWidth_; }
    int matrixHeight() const { return matrixHeight_; }
    int charWidth() const { return charWidth_; }
    int charHeight() const { return charHeight_; }
    int bitmapWidth() const { return bitmapWidth_; }
    int bitmapHeight() const { return bitmapHeight_; }
    std::uint64_t tick() const { return tick_; }
    std::span<RainDrop> drops() { return {drops_.data(), static_cast<std::size_t>(dropCount_)}; }
    int dropCount() const { return dropCount_; }

private:
    RainRandom& random_;
    std::u16string alphabet_;
    std::vector<RainDrop> drops_;
    int dropCount_ = 0;
    std::uint64_t tick_ = 0;
    int matrixWidth_ = 0;
    int matrixHeight_ = 0;
    int charWidth_ = 8;
    int charHeight_ = 12;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
};

} // namespace about
