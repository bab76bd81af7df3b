// Pictures and their Windows bitmap (BMP) file form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A captured picture: rows from the top down, each `width` pixels of blue, green, red (and a
// fourth byte at 32 bits per pixel), with no padding between rows.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitsPerPixel = 24; // 24 or 32
    std::vector<std::uint8_t> pixels;

    int bytesPerPixel() const { return bitsPerPixel / 8; }
    bool empty() const { return width <= 0 || height <= 0; }
};

// The picture as a BMP file: a file header, a 40-byte information header, no colour table,
// uncompressed rows from the bottom up. Any image viewer opens it. Throws std::invalid_argument
// for a picture whose pixels do not match its size or depth, and std::length_error for one too
// large for the format's 32-bit sizes.
std::string EncodeBmp(const Picture& picture);

} // namespace tools
