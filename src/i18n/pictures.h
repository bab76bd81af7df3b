// The language chooser's flags, drawn from a short description of shapes at whatever pixel size the
// screen needs, so they stay sharp at every DPI. Axis-aligned edges fall on whole pixels; curves
// and slants are smoothed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace i18n {

struct Picture {
    int size = 0;                      // width and height in pixels
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, not premultiplied, rows from the top
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                      static_cast<std::size_t>(x)];
    }
};

// English shows the program's own "flag" picture, a resource like its other pictures, not one
// drawn here.
inline constexpr std::u16string_view kEnglishPicture = u"flag";

// The picture name for a language's item text: a country code such as "de",
// kEnglishPicture for English, "xx" for a language without a flag of its own.
std::u16string_view PictureForLanguage(std::u16string_view itemText);

// Every picture name that RenderPicture draws.
const std::vector<std::u16string_view>& PictureNames();

// The picture at `sizePx` × `sizePx` (16 at 96 DPI); an unknown name gives "xx".
Picture RenderPicture(std::u16string_view name, int sizePx);

} // namespace i18n
