/*
 * Builds a minimal PNG in memory: the signature, an IHDR chunk, one IDAT chunk with the
 * zlib-compressed scanlines, and an empty IEND chunk. Pixels arrive as 4-byte BGRX values; each
 * row is written as a filter byte of 0 followed by RGB triples, dropping the fourth byte.
 */
#include "support/png.h"

#include <zlib.h>

#include <stdexcept>

namespace testing_support {

namespace {

// Big-endian, as PNG stores every integer: 13 becomes the bytes 00 00 00 0D.
void PutU32(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// The length counts the data only, while the CRC covers type and data; an IHDR with 13 data bytes
// takes 4 + 4 + 13 + 4 = 25 bytes.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                 static_cast<uInt>(body.size()))));
}

} // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& bgrx) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Bytes beyond width * height * 4 are ignored.
    if (bgrx.size() < w * h * 4)
        throw std::invalid_argument("too few pixels");
    std::string raw;
    // One filter byte plus 3 bytes a pixel per row: a 2 x 2 image gives 2 * (2 * 3 + 1) = 14 raw
    // bytes.
    raw.reserve(h * (w * 3 + 1));
    for (std::size_t y = 0; y < h; ++y) {
        raw.push_back('\0'); // no filter
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &bgrx[(y * w + x) * 4];
            raw.push_back(static_cast<char>(p[2]));
            raw.push_back(static_cast<char>(p[1]));
            raw.push_back(static_cast<char>(p[0]));
        }
    }
    // compressBound is the worst-case size, so compress2 cannot run out of room; it leaves the
    // actual length in packedSize for the resize.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  6) != Z_OK)
        throw std::runtime_error("zlib failed");
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

} // namespace testing_support
