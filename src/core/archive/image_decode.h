// Pictures inside an archive (.pcx, .bbm, .lbm, .iff) decoded for the viewer. PCX (the
// game's 8-bit RLE pictures with their palette) and IFF ILBM are decoded by SDL2_image, a
// maintained library, after a check of the PCX header; the chunky IFF PBM of Deluxe Paint
// (.bbm) is decoded here, because SDL2_image reads its rows right only for widths that are
// a multiple of 16.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zaltro {

struct DecodedImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0xAARRGGBB, row after row
};

// The picture in bytes, or nothing with error saying why.
std::optional<DecodedImage> DecodeImage(const std::string& bytes, std::string& error);

// Larger pictures are not decoded (the viewer shows them as hex): a picture's bytes are
// read whole, and its pixels are four bytes each.
inline constexpr int64_t MaxImageBytes = 64 * 1024 * 1024;
inline constexpr int64_t MaxImagePixels = 16384LL * 16384LL;

}  // namespace zaltro
