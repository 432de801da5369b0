// The font reader and the glyph sheet on any bytes.
//
// Properties, for every input:
//  - the font reads or fails with a reason;
//  - every glyph holds width x height pixels, mono ones 0 or 1;
//  - the sheet is empty or exactly Width x Height pixels.
#include <cstdint>
#include <string>

#include "archive/font_files.h"
#include "fuzz_support.h"

using namespace zaltro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto font = ReadFont(bytes, error);
  if (!font) {
    if (error.empty()) fuzz::Fail("a refusal without a reason");
    return 0;
  }
  for (const FontGlyph& g : font->Glyphs) {
    if (g.Pixels.size() != static_cast<size_t>(g.Width) * static_cast<size_t>(font->Height))
      fuzz::Fail("a glyph of another size");
    if (!font->Palette)
      for (const uint8_t p : g.Pixels)
        if (p > 1) fuzz::Fail("a mono pixel other than 0 or 1");
  }
  const FontSheet sheet = FontGlyphSheet(*font, 16, 0xff000000u, 0xffffffffu);
  if (sheet.Pixels.size() != static_cast<size_t>(sheet.Width) * static_cast<size_t>(sheet.Height))
    fuzz::Fail("a sheet of another size");
  return 0;
}
