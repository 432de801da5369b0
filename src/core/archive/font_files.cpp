#include "archive/font_files.h"

#include <algorithm>

#include "archive/entry_view.h"
#include "archive/media_source.h"
#include "archive/entry_types.h"
#include "platform/paths.h"

// The rules below follow DXX-Rebirth's gr_internal_init_font (common/2d/font.cpp:910-1050,
// github dxx-rebirth/dxx-rebirth; lines as of commit b86072941288).

namespace zaltro {

namespace {
constexpr size_t HeaderAt = 8, DataAt = 36;
constexpr uint32_t DiskHeaderSize = 28;  // GRS_FONT_SIZE
}  // namespace

bool IsFontFile(const std::string& name, const std::string& head) {
  return head.compare(0, 4, "PSFN") == 0 || EntryKindOf(name) == EntryKind::Font;
}

std::optional<GameFont> ReadFont(const std::string& b, std::string& error) {
  auto fail = [&](std::string what) {
    error = std::move(what);
    return std::nullopt;
  };
  // "PSFN", then the size of the header and glyph data, at least the 28 bytes of header.
  if (b.size() < DataAt || b.compare(0, 4, "PSFN") != 0 || Le32(b, 4) < DiskHeaderSize)
    return fail("its header is not a font's (PSFN)");
  const uint32_t dataSize = Le32(b, 4) - DiskHeaderSize;
  if (dataSize > b.size() - DataAt) return fail("its glyphs run past the end of the file");
  GameFont f;
  f.Width = static_cast<int>(Le16(b, HeaderAt));
  f.Height = static_cast<int>(Le16(b, HeaderAt + 2));
  f.Flags = Le16(b, HeaderAt + 4);
  f.Baseline = static_cast<int>(Le16(b, HeaderAt + 6));
  f.MinChar = static_cast<int>(U8(b, HeaderAt + 8));
  f.MaxChar = static_cast<int>(U8(b, HeaderAt + 9));
  if (f.MaxChar < f.MinChar) return fail("its last character comes before its first");
  // gr_init_font refuses fonts taller than a byte holds.
  if (f.Height > 255) return fail("it is " + std::to_string(f.Height) + " pixels high; the game takes 255 at most");
  const bool colour = f.Flags & FontFlag::Colour;
  const bool proportional = f.Flags & FontFlag::Proportional;
  // Offsets count from the header, which the reader has already taken (the 28 subtracted).
  const auto offset = [&](size_t at) -> int64_t { return static_cast<int64_t>(Le32(b, at)) - DiskHeaderSize; };
  const size_t chars = static_cast<size_t>(f.MaxChar - f.MinChar + 1);
  std::vector<int> widths(chars, f.Width);
  int64_t glyphs = 0;  // where the glyphs start within the data
  if (proportional) {
    const int64_t w = offset(HeaderAt + 20);
    if (w < 0 || w >= dataSize || w + 2 * static_cast<int64_t>(chars) >= dataSize)
      return fail("its character widths lie outside its data");
    for (size_t i = 0; i < chars; ++i) widths[i] = static_cast<int>(Le16(b, DataAt + static_cast<size_t>(w) + 2 * i));
    glyphs = offset(HeaderAt + 12);
    if (glyphs < 0 || glyphs >= dataSize) return fail("its glyphs lie outside its data");
  }
  if (f.Flags & FontFlag::Kerned) {
    // Kerning triplets, ended by 255 (kerndata_terminator) within the data.
    const int64_t k = offset(HeaderAt + 24);
    if (k < 0 || k >= dataSize) return fail("its kerning table lies outside its data");
    int64_t at = k;
    while (at < dataSize && U8(b, DataAt + static_cast<size_t>(at)) != 255) at += 3;
    if (at >= dataSize) return fail("its kerning table has no end");
  }
  int64_t at = glyphs;
  for (size_t i = 0; i < chars; ++i) {
    FontGlyph g;
    g.Character = f.MinChar + static_cast<int>(i);
    g.Width = widths[i];
    // A colour glyph is a byte a pixel; a mono one ceil(w/8) bytes a row, high bit first.
    const int64_t rowBytes = colour ? g.Width : (g.Width + 7) / 8;
    const int64_t size = rowBytes * f.Height;
    if (size > dataSize - at)
      return fail("the glyph of character " + std::to_string(g.Character) + " runs past the end of its data");
    g.Pixels.assign(static_cast<size_t>(g.Width) * static_cast<size_t>(f.Height), 0);
    for (int y = 0; y < f.Height; ++y)
      for (int x = 0; x < g.Width; ++x) {
        const size_t row = DataAt + static_cast<size_t>(at + rowBytes * y);
        g.Pixels[static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x)] =
            colour ? static_cast<uint8_t>(U8(b, row + static_cast<size_t>(x)))
                   : static_cast<uint8_t>((U8(b, row + static_cast<size_t>(x / 8)) >> (7 - x % 8)) & 1);
      }
    at += size;
    f.Glyphs.push_back(std::move(g));
  }
  if (colour) {
    // The palette follows the data (6-bit values, as a .256's).
    const size_t paletteAt = DataAt + dataSize;
    if (b.size() < paletteAt + 768) return fail("its palette runs past the end of the file");
    f.Palette = DecodePalette(b.substr(paletteAt, 768));
  }
  return f;
}

FontSheet FontGlyphSheet(const GameFont& font, int perRow, uint32_t ink, uint32_t paper) {
  FontSheet s;
  if (font.Glyphs.empty() || perRow <= 0) return s;
  int cell = 1;
  for (const FontGlyph& g : font.Glyphs) cell = std::max(cell, g.Width);
  const int count = static_cast<int>(font.Glyphs.size());
  const int columns = std::min(perRow, count);
  const int rows = (count + columns - 1) / columns;
  // A sheet the viewer could not hold (a hostile width in every glyph) is not made.
  if (static_cast<int64_t>(columns * (cell + 1) + 1) * (rows * (font.Height + 1) + 1) > MaxSheetPixels) return s;
  s.Width = columns * (cell + 1) + 1;
  s.Height = rows * (font.Height + 1) + 1;
  s.Pixels.assign(static_cast<size_t>(s.Width) * static_cast<size_t>(s.Height), 0);
  for (int i = 0; i < count; ++i) {
    const FontGlyph& g = font.Glyphs[static_cast<size_t>(i)];
    const int left = 1 + (i % columns) * (cell + 1), top = 1 + (i / columns) * (font.Height + 1);
    for (int y = 0; y < font.Height; ++y)
      for (int x = 0; x < g.Width; ++x) {
        const uint8_t p = g.Pixels[static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x)];
        uint32_t argb = paper;
        if (font.Palette)
          argb = p == 255 ? paper : 0xff000000u | (*font.Palette)[p];
        else if (p)
          argb = ink;
        s.Pixels[static_cast<size_t>(top + y) * static_cast<size_t>(s.Width) + static_cast<size_t>(left + x)] = argb;
      }
  }
  return s;
}

}  // namespace zaltro
