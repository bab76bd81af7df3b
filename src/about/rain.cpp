/*
 * Computes the rain that the window only draws. StartRain fixes the grid from the window size and
 * fills the table with two drops per column, up to 5000. Each RainStep picks a random letter per
 * drop and emits that drop's erase, trail and head cells in that order. It then advances heads by
 * their speed. A drop that passes row matrixHeight + 1 restarts at the top with a fresh speed and
 * brightness.
 */
#include "about/rain.h"

namespace about {

namespace {

RainColor LimeOf(int green) {
    // Brightness 50 gives green 127, which makes red 127*150/255 = 74 and blue 127*100/255 = 49,
    // each truncated.
    return {green * 150 / 255, green, green * 100 / 255};
}

} // namespace

RainColor RainHeadColor(int brightness) {
    return LimeOf(brightness * 255 / 100);
}

RainColor RainTrailColor(int brightness) {
    // The third is taken after scaling: brightness 50 gives green 127 / 3 = 42.
    return LimeOf(brightness * 255 / 100 / 3);
}

RainModel::RainModel(RainRandom& random, std::u16string alphabet)
    : random_(random), alphabet_(std::move(alphabet)), drops_(kRainDropCapacity) {}

void RainModel::StartRain(int bitmapWidth, int bitmapHeight) {
    tick_ = 0;
    bitmapWidth_ = bitmapWidth;
    bitmapHeight_ = bitmapHeight;
    SetupRain();
}

void RainModel::SetupRain() {
    // The cell size is fixed here, so a window of 800 x 600 gives a grid of 100 x 50.
    charWidth_ = 8;
    charHeight_ = 12;
    // A window cannot be smaller than nothing, but a bad size must not make the grid negative.
    matrixWidth_ = bitmapWidth_ > 0 ? bitmapWidth_ / charWidth_ : 0;
    matrixHeight_ = bitmapHeight_ > 0 ? bitmapHeight_ / charHeight_ : 0;
    CreateDrops();
}

void RainModel::CreateDrops() {
    dropCount_ = 0;
    // Columns repeat modulo the width, so 100 columns give 200 drops, each column twice. Past 2500
    // columns the 5000-drop table caps the count.
    for (int i = 0; i < 2 * matrixWidth_; ++i)
        AddDrop();
}

void RainModel::AddDrop() {
    // A grid of zero width adds no drop, which also keeps the modulo below from dividing by zero.
    if (dropCount_ >= kRainDropCapacity || matrixWidth_ <= 0)
        return;
    RainDrop& drop = drops_[static_cast<std::size_t>(dropCount_)];
    drop.column = dropCount_ % matrixWidth_;
    drop.row = random_.Next(matrixHeight_);
    drop.speed = 1 + random_.Next(3);
    drop.brightness = random_.Next(100);
    ++dropCount_;
}

void RainModel::RainStep(std::vector<RainCell>& cells) {
    cells.clear();
    for (RainDrop& drop : drops()) {
        const char16_t character = alphabet_.empty()
                                       ? u' '
                                       : alphabet_[static_cast<std::size_t>(
                                             random_.Next(static_cast<int>(alphabet_.size())))];
        DrawDrop(drop, character, cells);
        const auto speed = static_cast<std::uint64_t>(drop.speed > 0 ? drop.speed : 1);
        // Speed 3 moves the head on ticks 0, 3, 6 and so on, counted from StartRain. A speed of 0
        // is treated as 1.
        if (tick_ % speed == 0) {
            ++drop.row;
            if (drop.row > matrixHeight_ + 1) {
                drop.row = 0;
                drop.speed = 1 + random_.Next(3);
                drop.brightness = random_.Next(100);
            }
        }
    }
    ++tick_;
}

void RainModel::DrawDrop(const RainDrop& drop, char16_t character,
                         std::vector<RainCell>& cells) const {
    const int x = drop.column * charWidth_;
    // The cut wraps over one row more than the grid, the row on which a drop starts over.
    const int wrap = matrixHeight_ + 1;
    // With 50 rows the wrap is 51. A head at row 10 gives (10 - 40) % 51 = -30, which becomes 21,
    // so the cut falls near the bottom.
    int tailRow = (drop.row - kRainTrailRows) % wrap;
    if (tailRow < 0)
        tailRow += wrap;
    cells.push_back({RainCell::Kind::Erase, x, tailRow * charHeight_, {}, u' '});
    if (drop.row > 0)
        cells.push_back({RainCell::Kind::Trail, x, (drop.row - 1) * charHeight_,
                         RainTrailColor(drop.brightness), character});
    cells.push_back({RainCell::Kind::Head, x, drop.row * charHeight_,
                     RainHeadColor(drop.brightness), character});
}

} // namespace about
