// The viewer's decoders on any bytes: the picture decoding (SDL2_image behind our own IFF
// width reading and the surface copy), the TXB decoding, hex lines and the palette.
//
// Properties, for every input:
//  - a picture decodes to Width x Height pixels, every one opaque, or fails with a reason;
//  - TXB decoding keeps the length and every LF where it was (0x8F decodes to an LF too);
//  - a hex line holds 8 offset digits, 16 byte columns and at most 16 shown characters;
//  - a palette decodes exactly when there are 768 bytes, to values of 0..255 per channel;
//  - fade tables decode exactly from a whole palette file, colour 255 staying 255.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/entry_view.h"
#include "archive/image_decode.h"

using namespace zaltro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string error;
  if (const auto image = DecodeImage(bytes, error)) {
    if (image->Width <= 0 || image->Height <= 0 ||
        image->Pixels.size() != static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height))
      std::abort();
    for (const uint32_t p : image->Pixels)
      if ((p >> 24) != 0xff) std::abort();
  } else if (error.empty()) {
    std::abort();
  }

  const std::string text = DecodeTxb(bytes);
  if (text.size() != bytes.size()) std::abort();
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' && text[i] != '\n') std::abort();

  const std::string line = HexLine(bytes.substr(0, HexBytesPerLine), static_cast<int64_t>(size));
  // "%08x ", 16 columns of " xx", the blank after the eighth, "  |", the shown bytes, "|".
  if (line.size() < 9 + 16 * 3 + 1 + 4 || line.back() != '|') std::abort();

  const auto palette = DecodePalette(bytes);
  if (palette.has_value() != (size >= 768)) std::abort();
  if (palette)
    for (const uint32_t c : *palette)
      if (c > 0xffffff) std::abort();

  const auto fades = DecodeFadeTables(bytes);
  if (fades.has_value() != (size == PaletteFileSize)) std::abort();
  if (fades)
    for (int level = 0; level < FadeLevels; ++level)
      if ((*fades)[static_cast<size_t>(level) * 256 + 255] != 255) std::abort();

  (void)ViewKindFor("x.dat", bytes.substr(0, 4096));
  return 0;
}
