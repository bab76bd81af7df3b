#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A PNG file (8-bit RGB) of `width` x `height` pixels given as top-down BGRX rows.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& bgrx);

} // namespace testing_support
