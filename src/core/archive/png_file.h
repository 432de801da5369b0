// PNG files of the game's palette pictures, written through libpng (a maintained library):
// indexed, so that each pixel keeps the palette index the game stores, with the colours
// the game does not draw marked transparent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zaltro {

// The PNG of width x height indexes through palette (0xRRGGBB); the indexes set in
// transparent are fully transparent. False with error saying why.
bool IndexedPng(int width, int height, const std::vector<uint8_t>& pixels,
                const std::array<uint32_t, 256>& palette, const std::array<bool, 256>& transparent,
                std::string& png, std::string& error);

}  // namespace zaltro
