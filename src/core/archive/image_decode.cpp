#include "archive/image_decode.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_image.h>

#include "archive/media_source.h"

namespace zaltro {

namespace {

// The width an IFF picture's BMHD chunk gives, or -1. SDL2_image makes an IFF picture's
// surface as wide as its rows of 16-pixel words; the picture is the BMHD's width of it.
int IffWidth(const std::string& bytes) {
  size_t at = 12;  // "FORM", its size, its type
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Be32(bytes, at + 4);
    if (bytes.compare(at, 4, "BMHD") == 0)
      return size >= 2 && at + 10 <= bytes.size() ? static_cast<int>(Be16(bytes, at + 8)) : -1;
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return -1;
}

// The pixels an IFF picture's BMHD chunk gives (width x height), or -1 without one.
// SDL2_image makes its surface from them before it reads a row, so a hostile header is
// refused here, before it asks for gigabytes.
int64_t IffPixels(const std::string& bytes) {
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Be32(bytes, at + 4);
    if (bytes.compare(at, 4, "BMHD") == 0)
      return size >= 4 && at + 12 <= bytes.size()
                 ? static_cast<int64_t>(Be16(bytes, at + 8)) * static_cast<int64_t>(Be16(bytes, at + 10))
                 : -1;
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return -1;
}

// What SDL2_image's PCX reader is given is first checked here: it takes the header's
// fields as signed and sizes its buffers from them, so a header with a line wider than
// 32 KiB, edges that cross or an unknown layout is refused before it gets there.
bool SanePcxHeader(const std::string& bytes) {
  if (bytes.size() < 128) return false;
  auto le16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  const unsigned bits = static_cast<unsigned char>(bytes[3]);
  const unsigned planes = static_cast<unsigned char>(bytes[65]);
  const unsigned xmin = le16(4), ymin = le16(6), xmax = le16(8), ymax = le16(10);
  const unsigned perLine = le16(66);
  if (xmax < xmin || ymax < ymin) return false;
  const unsigned width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (width > 16384 || height > 16384) return false;
  const bool layout = (bits == 8 && (planes == 1 || planes == 3)) || (bits == 1 && planes >= 1 && planes <= 4);
  return layout && perLine >= (width * bits + 7) / 8 && perLine <= 0x7fff;
}

bool IsPbm(const std::string& bytes) {
  return bytes.size() >= 12 && bytes.compare(0, 4, "FORM") == 0 && bytes.compare(8, 4, "PBM ") == 0;
}

// Deluxe Paint's chunky IFF ("PBM ", the .bbm and .lbm of DOS): one byte a pixel, rows of an
// even number of bytes, ByteRun1 or none. Read here: SDL2_image reads such rows only when
// the width is a multiple of 16, and most of the game's pictures are not.
std::optional<DecodedImage> DecodePbm(const std::string& bytes, std::string& error) {
  int width = -1, height = -1, planes = 0, masking = 0, compression = 0;
  std::string cmap, body;
  bool haveBody = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = Be32(bytes, at + 4);
    const size_t start = at + 8;
    if (size > bytes.size() - start) {
      error = "The picture cannot be read: a chunk runs past its end";
      return std::nullopt;
    }
    if (bytes.compare(at, 4, "BMHD") == 0 && size >= 11) {
      width = static_cast<int>(Be16(bytes, start));
      height = static_cast<int>(Be16(bytes, start + 2));
      planes = static_cast<unsigned char>(bytes[start + 8]);
      masking = static_cast<unsigned char>(bytes[start + 9]);
      compression = static_cast<unsigned char>(bytes[start + 10]);
    } else if (bytes.compare(at, 4, "CMAP") == 0) {
      cmap = bytes.substr(start, size);
    } else if (bytes.compare(at, 4, "BODY") == 0) {
      body = bytes.substr(start, size);
      haveBody = true;
    }
    at = start + size + (size & 1);
  }
  if (width <= 0 || height <= 0 || !haveBody) {
    error = width == 0 || height == 0 ? "The picture has no pixels"
                                      : "The picture cannot be read: it has no BMHD or BODY chunk";
    return std::nullopt;
  }
  if (planes != 8 || masking == 1 || compression > 1) {
    error = "The picture cannot be read: a chunky picture of " + std::to_string(planes) +
            " bits a pixel, masking " + std::to_string(masking) + ", compression " +
            std::to_string(compression) + " is not one Deluxe Paint writes";
    return std::nullopt;
  }
  if (static_cast<int64_t>(width) * height > MaxImagePixels) {
    error = "The picture is too large to show";
    return std::nullopt;
  }
  const size_t rowBytes = static_cast<size_t>(width) + static_cast<size_t>(width & 1);
  const size_t need = rowBytes * static_cast<size_t>(height);
  std::string indexes;
  indexes.reserve(need);
  if (compression == 0) {
    indexes = body.substr(0, need);
  } else {
    for (size_t i = 0; i < body.size() && indexes.size() < need;) {
      const auto n = static_cast<signed char>(body[i++]);
      if (n >= 0) {
        const size_t count = std::min<size_t>(static_cast<size_t>(n) + 1, body.size() - i);
        indexes.append(body, i, count);
        i += count;
      } else if (n != -128 && i < body.size()) {
        indexes.append(static_cast<size_t>(1 - n), body[i++]);
      }
    }
  }
  if (indexes.size() < need) {
    error = "The picture cannot be read: its BODY chunk ends early";
    return std::nullopt;
  }
  DecodedImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t index = static_cast<unsigned char>(indexes[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x)]);
      uint32_t rgb = 0;  // a colour the map does not hold is black
      if (index * 3 + 2 < cmap.size())
        rgb = (static_cast<uint32_t>(static_cast<unsigned char>(cmap[index * 3])) << 16) |
              (static_cast<uint32_t>(static_cast<unsigned char>(cmap[index * 3 + 1])) << 8) |
              static_cast<uint32_t>(static_cast<unsigned char>(cmap[index * 3 + 2]));
      image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 0xff000000u | rgb;
    }
  return image;
}

}  // namespace

std::optional<DecodedImage> DecodeImage(const std::string& bytes, std::string& error) {
  if (bytes.empty() || static_cast<int64_t>(bytes.size()) > MaxImageBytes) {
    error = bytes.empty() ? "The picture is empty" : "The picture is too large to show";
    return std::nullopt;
  }
  if (IsPbm(bytes)) return DecodePbm(bytes, error);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return std::nullopt;
  }
  // Only the formats of the game's pictures: the type is chosen, never guessed.
  const bool pcx = IMG_isPCX(rw) != 0;
  if (pcx && !SanePcxHeader(bytes)) {
    SDL_RWclose(rw);
    error = "The picture cannot be read: its PCX header is damaged";
    return std::nullopt;
  }
  const bool lbm = !pcx && IMG_isLBM(rw) != 0;
  if (lbm && IffPixels(bytes) > MaxImagePixels) {
    SDL_RWclose(rw);
    error = "The picture is too large to show";
    return std::nullopt;
  }
  SDL_Surface* surface = pcx ? IMG_LoadPCX_RW(rw) : lbm ? IMG_LoadLBM_RW(rw) : nullptr;
  SDL_RWclose(rw);
  if (!surface) {
    error = (pcx || lbm) ? std::string("The picture cannot be read: ") + IMG_GetError()
                         : "This is not a PCX or IFF picture";
    return std::nullopt;
  }
  if (surface->w <= 0 || surface->h <= 0) {  // a header whose edges cross
    SDL_FreeSurface(surface);
    error = "The picture has no pixels";
    return std::nullopt;
  }
  if (static_cast<int64_t>(surface->w) * surface->h > MaxImagePixels) {
    SDL_FreeSurface(surface);
    error = "The picture is too large to show";
    return std::nullopt;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) {
    error = SDL_GetError();
    return std::nullopt;
  }
  DecodedImage image;
  image.Width = argb->w;
  if (lbm) {
    const int width = IffWidth(bytes);
    if (width > 0 && width < image.Width) image.Width = width;
  }
  image.Height = argb->h;
  image.Pixels.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(argb->pixels) +
                                                        static_cast<size_t>(y) * static_cast<size_t>(argb->pitch));
    std::copy(row, row + image.Width, image.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.Width);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  // A picture without an alpha channel is opaque whatever SDL left in the top byte.
  for (uint32_t& p : image.Pixels) p |= 0xff000000u;
  return image;
}

}  // namespace zaltro
