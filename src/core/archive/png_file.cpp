/*
 * Encodes a picture of 8-bit palette indexes into a string in memory through libpng. Append
 * collects the encoded bytes as libpng emits them. A libpng failure goes through OnError, which
 * keeps the message and jumps back into IndexedPng to free the structs and return false, so the
 * output may then hold part of a PNG.
 */
#include "archive/png_file.h"

#include <csetjmp>

#include <png.h>

namespace zaltro {

namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
void NoFlush(png_structp) {}
// libpng does not let an error handler return, so the message is stored before the jump.
void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

bool IndexedPng(int width, int height, const std::vector<uint8_t>& pixels,
                const std::array<uint32_t, 256>& palette, const std::array<bool, 256>& transparent,
                std::string& out, std::string& error) {
  // The exact size match keeps each row pointer below inside pixels; the product is taken in
  // size_t, as int could overflow.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    error = "a picture of no pixels cannot be written as PNG";
    return false;
  }
  out.clear();
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
  if (!png) {
    error = "out of memory for the PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Everything the jump can come back to lives outside this frame's locals that change.
  std::array<png_color, 256> colours{};
  std::array<png_byte, 256> alpha{};
  int lastTransparent = -1;
  for (size_t i = 0; i < 256; ++i) {
    // The casts keep the low byte: 0x123456 gives 0x12, 0x34, 0x56.
    colours[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                  static_cast<png_byte>(palette[i])};
    alpha[i] = transparent[i] ? 0 : 255;
    if (transparent[i]) lastTransparent = static_cast<int>(i);
  }
  // setjmp gives 0 at first and nonzero after a jump from OnError; a null info shares the same
  // cleanup.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    error = "the PNG could not be made: " + (message.empty() ? std::string("out of memory") : message);
    return false;
  }
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), 256);
  // Only as many alpha entries as reach the last transparent colour: the rest are opaque.
  if (lastTransparent >= 0) png_set_tRNS(png, info, alpha.data(), lastTransparent + 1, nullptr);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace zaltro
