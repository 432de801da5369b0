// Pictures in the formats of the game's tools, made byte by byte for the viewer's tests:
// an 8-bit RLE PCX with its 256-colour palette, a 4-plane IFF ILBM (ByteRun1) and an IFF
// PBM ("BBM", chunky, ByteRun1). Each comes with the pixels it must decode to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zaltro::test {

struct PictureFixture {
  std::string Bytes;
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0xFFRRGGBB, row after row
};

// Palette colour i of the fixtures: (i, 255 - i, i * 3 mod 256).
uint32_t FixtureColour(int i);

PictureFixture MakePcx();   // 3 x 2, indexes 1 2 200 / 3 3 3
PictureFixture MakeIlbm();  // 3 x 2, 16 colours, indexes 1 2 15 / 3 3 3
// width x 2, 256 colours, row 0 indexes 0, 3, 6 ..., row 1 all 7; rows padded to an even
// number of bytes, as Deluxe Paint writes them.
PictureFixture MakePbm(int width = 16);

// A Descent palette: 256 colours of 6-bit values (i mod 64, 63 - i mod 64, 32), then 34
// fade tables of 256 bytes.
std::string MakePalette256();
// MakePalette256's colour i as 0xRRGGBB, each 6-bit value scaled to 8 bits.
uint32_t Palette256Colour(int i);

}  // namespace zaltro::test
