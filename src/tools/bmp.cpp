#include "tools/bmp.h"

#include <limits>
#include <stdexcept>

namespace tools {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// 96 dots per inch, the screen's nominal resolution, in the pixels per metre the format uses.
constexpr std::int32_t kPixelsPerMetre = 3780;

void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

std::string EncodeBmp(const Picture& picture) {
    if (picture.bitsPerPixel != 24 && picture.bitsPerPixel != 32)
        throw std::invalid_argument("a bitmap has 24 or 32 bits per pixel");
    if (picture.width < 0 || picture.height < 0)
        throw std::invalid_argument("a bitmap has no negative size");
    const std::uint64_t packedRow =
        static_cast<std::uint64_t>(picture.width) * static_cast<unsigned>(picture.bytesPerPixel());

    // Each stored row is padded to a multiple of four bytes.
    const std::uint64_t rowSize = (packedRow + 3) / 4 * 4;
    const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(picture.height);
    const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    if (fileSize > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the picture is too large for a bitmap file");
    if (picture.pixels.size() != packedRow * static_cast<std::uint64_t>(picture.height))
        throw std::invalid_argument("the pixels do not match the bitmap's size");

    std::string out;
    out.reserve(static_cast<std::size_t>(fileSize));
    out += "BM";
    Put32(out, static_cast<std::uint32_t>(fileSize));
    Put32(out, 0); // two reserved words
    Put32(out, kFileHeaderSize + kInfoHeaderSize);

    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(picture.width));
    // A positive height: the rows are stored from the bottom up, which every reader accepts.
    Put32(out, static_cast<std::uint32_t>(picture.height));
    Put16(out, 1); // planes
    Put16(out, static_cast<std::uint16_t>(picture.bitsPerPixel));
    Put32(out, 0); // BI_RGB: uncompressed
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, static_cast<std::uint32_t>(kPixelsPerMetre));
    Put32(out, static_cast<std::uint32_t>(kPixelsPerMetre));
    Put32(out, 0); // colours used: no table
    Put32(out, 0); // important colours: all

    const std::size_t packed = static_cast<std::size_t>(packedRow);
    const std::string padding(static_cast<std::size_t>(rowSize - packedRow), '\0');
    for (std::int32_t y = picture.height; y-- > 0;) {
        const auto* row = picture.pixels.data() + static_cast<std::size_t>(y) * packed;
        out.append(reinterpret_cast<const char*>(row), packed);
        out += padding;
    }
    return out;
}

} // namespace tools
