// The game's fonts (.fnt, "PSFN"): one glyph for each character from the first to the last
// the font defines, one bit a pixel or, in a colour font, one palette index a pixel with
// the font's own palette after the glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zaltro {

namespace FontFlag {
inline constexpr unsigned Colour = 1;
inline constexpr unsigned Proportional = 2;
inline constexpr unsigned Kerned = 4;
}  // namespace FontFlag

struct FontGlyph {
  int Character = 0;
  int Width = 0;
  std::vector<uint8_t> Pixels;  // Width x the font's height: 1/0 (mono) or palette indexes
};

struct GameFont {
  int Width = 0;
  int Height = 0;
  unsigned Flags = 0;
  int Baseline = 0;
  int MinChar = 0;
  int MaxChar = 0;
  std::vector<FontGlyph> Glyphs;
  std::optional<std::array<uint32_t, 256>> Palette;  // colour fonts: 0xRRGGBB
};

bool IsFontFile(const std::string& name, const std::string& head);

// The font, or nothing with error saying what is wrong.
std::optional<GameFont> ReadFont(const std::string& bytes, std::string& error);

// Fonts are read whole; larger entries are not fonts.
inline constexpr int64_t MaxFontBytes = 4 * 1024 * 1024;

// The glyphs side by side in rows of perRow, a pixel between them, as 0xAARRGGBB: each
// glyph's cell in paper, mono glyphs in ink, colour ones through their palette (255, the
// colour the game leaves undrawn, in paper); between the cells transparent.
struct FontSheet {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
};
// Empty when it would be larger than MaxSheetPixels.
inline constexpr int64_t MaxSheetPixels = 32 * 1024 * 1024;
FontSheet FontGlyphSheet(const GameFont& font, int perRow, uint32_t ink, uint32_t paper);

}  // namespace zaltro
