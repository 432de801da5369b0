// Pictures inside an archive (.pcx, .bbm, .lbm, .iff) decoded for the viewer. The decoding
// is SDL2_image's, a maintained library that reads PCX (the game's 8-bit RLE pictures with
// their palette) and IFF ILBM and PBM (Deluxe Paint's .lbm/.bbm), the formats Descent's
// tools wrote; this file only hands it the bytes and turns its surface into pixels.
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
