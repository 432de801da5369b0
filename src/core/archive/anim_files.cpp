/*
 * Turns an IFF FORM ANIM file into whole frames of palette indexes, one byte a pixel.
 * ReadAnimBrush walks the picture FORMs and, inside each, its chunks in file order: BMHD or ANHD
 * sets up the pixel buffer, then BODY or DLTA fills it through a Cursor confined to that chunk. A
 * delta changes a copy of the frame before, so frames have to be read from first to last. A failed
 * check ends the reading with a message in error and no partial animation; unknown chunks are
 * stepped over.
 */
#include "archive/anim_files.h"

#include <algorithm>

#include "archive/media_source.h"
#include "archive/entry_types.h"
#include "platform/paths.h"

// The rules below follow DXX-Rebirth's iff_read_animbrush, iff_parse_ilbm_pbm, parse_body
// and parse_delta (similar/main/iff.cpp:916-965 and before; github dxx-rebirth/dxx-rebirth,
// lines as of commit b86072941288).

namespace zaltro {

namespace {

// Bytes of one chunk, read front to back; every read past its end is a failure.
struct Cursor {
  const std::string& b;
  // Offsets into the whole file's bytes, end being one past the chunk. The decoders take the
  // Cursor by value, so each starts at the chunk's first byte.
  size_t at, end;
  bool Byte(unsigned& v) {
    if (at >= end) return false;
    v = static_cast<unsigned char>(b[at++]);
    return true;
  }
};

// A PBM BODY: rows of an even number of bytes, stored or ByteRun1 (a signed count n: n+1
// bytes as they are, or the next byte -n+1 times; -128 nothing); the padding byte of an
// odd width is dropped (parse_body).
bool DecodeBody(Cursor c, int width, int height, unsigned compression, std::vector<uint8_t>& pixels) {
  // A width of 5 is stored as 6 bytes a row; only the first 5 reach pixels, which must already
  // hold width x height bytes.
  const size_t w = static_cast<size_t>(width), stored = w + (w & 1);
  std::vector<uint8_t> row(stored);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    size_t x = 0;
    while (x < stored) {
      unsigned v;
      if (compression == 0) {
        if (!c.Byte(v)) return false;
        row[x++] = static_cast<uint8_t>(v);
        continue;
      }
      unsigned n;
      if (!c.Byte(n)) return false;
      if (n < 128) {
        // A run may not cross into the next row. x stays below stored here, so the subtraction
        // cannot wrap.
        if (n + 1 > stored - x) return false;
        for (unsigned k = 0; k <= n; ++k) {
          if (!c.Byte(v)) return false;
          row[x++] = static_cast<uint8_t>(v);
        }
      } else if (n > 128) {
        // The count byte read as signed is n - 256, so 255 (-1) repeats the next byte 2 times and
        // 129 (-127) repeats it 128 times.
        const size_t count = 257 - n;
        if (count > stored - x || !c.Byte(v)) return false;
        std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x), count, static_cast<uint8_t>(v));
        x += count;
      }
    }
    std::copy_n(row.begin(), w, pixels.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  return true;
}

// A DLTA (parse_delta): four bytes, then for each row a count of items, each a repeat
// (0, count, value), a skip (0x80 + count) or a literal run (count, then the bytes); every
// row must come to exactly the width (one over for the padding of an odd one).
bool DecodeDelta(Cursor c, int width, int height, std::vector<uint8_t>& pixels) {
  if (c.end - c.at < 4) return false;
  c.at += 4;
  size_t p = 0;
  const size_t total = pixels.size();
  for (int y = 0; y < height; ++y) {
    // What is left of the row. Items count it down; -1 means the last item also covered the
    // padding byte, which has no place in pixels.
    int cnt = width;
    unsigned items;
    if (!c.Byte(items)) return false;
    while (items--) {
      unsigned code;
      if (!c.Byte(code)) return false;
      if (code == 0) {
        unsigned rep, val;
        if (!c.Byte(rep) || !c.Byte(val)) return false;
        cnt -= static_cast<int>(rep);
        // At width 5, a repeat of 6 leaves cnt at -1 and writes only 5 pixels, so p stands at the
        // start of the next row.
        if (cnt == -1) --rep;
        if (cnt < -1 || rep > total - p) return false;
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(p), rep, static_cast<uint8_t>(val));
        p += rep;
      } else if (code > 0x80) {
        size_t skip = code - 0x80;
        cnt -= static_cast<int>(skip);
        if (cnt == -1) --skip;
        if (cnt < -1 || skip > total - p) return false;
        // Skipped pixels keep what the buffer held, normally the frame before.
        p += skip;
      } else {
        cnt -= static_cast<int>(code);
        const bool pad = cnt == -1;
        if (pad) --code;
        if (cnt < -1 || code > total - p) return false;
        for (unsigned k = 0; k < code; ++k) {
          unsigned v;
          if (!c.Byte(v)) return false;
          pixels[p++] = static_cast<uint8_t>(v);
        }
        // The padding byte of a literal run is in the data, so it must be consumed or the next
        // item would be read from the wrong place.
        if (pad) {
          unsigned ignored;
          if (!c.Byte(ignored)) return false;
        }
      }
    }
    if (cnt == -1 ? width == 0 : cnt != 0) return false;
  }
  return true;
}

}  // namespace

bool IsAnimFile(const std::string& name, const std::string& head) {
  // The length test comes first because compare throws when its start lies beyond the string.
  // Either the contents or the name is enough.
  return (head.size() >= 12 && head.compare(0, 4, "FORM") == 0 && head.compare(8, 4, "ANIM") == 0) ||
         EntryKindOf(name) == EntryKind::Animation;
}

std::optional<AnimFrames> ReadAnimBrush(const std::string& b, std::string& error) {
  auto fail = [&](std::string what) {
    error = std::move(what);
    return std::nullopt;
  };
  if (b.size() < 12 || b.compare(0, 4, "FORM") != 0 || b.compare(8, 4, "ANIM") != 0)
    return fail("it is not an animation (FORM ANIM)");
  // Bytes after the declared FORM are ignored, and a declared size beyond the data is cut to what
  // is there.
  const size_t end = std::min<size_t>(b.size(), 8 + static_cast<size_t>(Be32(b, 4)));
  AnimFrames anim;
  size_t at = 12;
  while (at + 12 <= end) {
    const int n = static_cast<int>(anim.Frames.size());
    const std::string frame = "frame " + std::to_string(n);
    if (b.compare(at, 4, "FORM") != 0) return fail(frame + " is not an IFF picture (FORM)");
    const size_t formEnd = at + 8 + Be32(b, at + 4);
    // A size below 4 leaves no room for the picture type read next.
    if (formEnd > end || formEnd < at + 12) return fail(frame + " runs past the end of the file");
    if (b.compare(at + 8, 4, "PBM ") != 0)
      return fail(frame + " is not a chunky picture (PBM); the game's brushes are");
    std::vector<uint8_t> pixels;
    bool body = false;
    unsigned compression = 0;
    for (size_t c = at + 12; c + 8 <= formEnd;) {
      const size_t size = Be32(b, c + 4), data = c + 8;
      // The loop condition keeps data at or before formEnd, so this subtraction cannot wrap.
      if (size > formEnd - data) return fail(frame + ": a chunk runs past the end of its picture");
      const Cursor chunk{b, data, data + size};
      if (b.compare(c, 4, "BMHD") == 0) {
        if (size < 20) return fail(frame + ": its BMHD is short");
        const int w = static_cast<int>(Be16(b, data)), h = static_cast<int>(Be16(b, data + 2));
        const unsigned masking = static_cast<unsigned char>(b[data + 9]);
        compression = static_cast<unsigned char>(b[data + 10]);
        if (masking > 2) return fail(frame + ": unknown masking " + std::to_string(masking));
        if (masking == 1) return fail(frame + ": a mask plane, which the game's brushes do not have");
        if (compression > 1) return fail(frame + ": unknown compression " + std::to_string(compression));
        if (n == 0) {
          anim.Width = w;
          anim.Height = h;
        } else if (w != anim.Width || h != anim.Height) {
          return fail(frame + " is " + std::to_string(w) + "x" + std::to_string(h) + ", not the first frame's size");
        }
        // Counts the frames already held plus this one, before allocating: at 1024x1024, 64 frames
        // just fit and the 65th is refused. The 64-bit product cannot overflow.
        if (static_cast<int64_t>(w) * h * (n + 1) > MaxAnimPixels) return fail("its frames are too large to show");
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      } else if (b.compare(c, 4, "ANHD") == 0) {
        // A later frame starts as a copy of the one before.
        if (n == 0) return fail("frame 0 is a delta, but there is no frame before it");
        if (static_cast<int64_t>(anim.Width) * anim.Height * (n + 1) > MaxAnimPixels)
          return fail("its frames are too large to show");
        pixels = anim.Frames.back();
      } else if (b.compare(c, 4, "CMAP") == 0) {
        // A short map leaves the remaining colours as they were; bytes 10 20 30 (hex) become
        // 0x102030.
        for (size_t i = 0; i < 256 && i * 3 + 3 <= size; ++i)
          anim.Palette[i] = (static_cast<uint32_t>(static_cast<unsigned char>(b[data + 3 * i])) << 16) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(b[data + 3 * i + 1])) << 8) |
                            static_cast<unsigned char>(b[data + 3 * i + 2]);
      } else if (b.compare(c, 4, "BODY") == 0) {
        if (pixels.empty() && anim.Width * anim.Height > 0) return fail(frame + ": its BODY comes before its BMHD");
        if (!DecodeBody(chunk, anim.Width, anim.Height, compression, pixels))
          return fail(frame + ": its BODY does not hold the picture's rows");
        body = true;
      } else if (b.compare(c, 4, "DLTA") == 0) {
        // DecodeDelta takes its bounds from the buffer's size, so the buffer must be a full frame
        // first.
        if (pixels.size() != static_cast<size_t>(anim.Width) * static_cast<size_t>(anim.Height))
          return fail(frame + ": a delta with no frame before it");
        if (!DecodeDelta(chunk, anim.Width, anim.Height, pixels))
          return fail(frame + ": its delta does not come to the picture's rows");
        body = true;
      }
      // Chunks start at even distances: 5 bytes of data are followed by one padding byte that size
      // does not count.
      c = data + size + (size & 1);
    }
    if (!body) return fail(frame + " has no picture (BODY or DLTA)");
    anim.Frames.push_back(std::move(pixels));
    at = formEnd + ((formEnd - at) & 1);
  }
  if (anim.Frames.empty()) return fail("it holds no frames");
  return anim;
}

}  // namespace zaltro
