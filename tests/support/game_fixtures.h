// The game's files made byte by byte from their layouts, for the decoders' and the check's
// tests (no game data is copied; every byte is made here). The bitmap, sound, music and font
// files for the decoders' tests: each fixture keeps what it must decode to (pixels, samples), so the
// test compares the decoder with the layout and not with itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zaltro::test {

inline void PutLe16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
inline void PutLe32(std::string& out, uint32_t v) {
  PutLe16(out, v & 0xffff);
  PutLe16(out, v >> 16);
}
// name NUL-padded (or cut) to size bytes.
inline std::string NameField(const std::string& name, size_t size) {
  std::string n = name.substr(0, size);
  n.resize(size, '\0');
  return n;
}

struct FixtureBitmap {
  std::string Name;
  int Frame = -1;  // the frame of an animation (DBM_FLAG_ABM), or -1
  int Width = 0;
  int Height = 0;
  uint8_t Flags = 0;  // as stored; RLE data is made when flag 8 is set (16-bit rows with 32)
  uint8_t Avg = 0;
  std::vector<uint8_t> Pixels;
  std::string Data;  // what is stored: the pixels, or their run-length rows
};

// Run-length rows as the layout gives them: int32 total size (counting itself), one row
// length per row (u8, or u16 when big), then the rows: runs of 2-31 as (0xE0 | n, colour),
// a single pixel below 0xE0 as itself, a single one of 0xE0 or above as (0xE1, colour),
// each row ended by 0xE0.
inline std::string RleRows(const std::vector<uint8_t>& pixels, int width, int height, bool big) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width;) {
      const uint8_t c = pixels[static_cast<size_t>(y * width + x)];
      int n = 1;
      while (x + n < width && n < 31 && pixels[static_cast<size_t>(y * width + x + n)] == c) ++n;
      if (n == 1 && c < 0xe0) {
        row += static_cast<char>(c);
      } else {
        row += static_cast<char>(0xe0 | n);
        row += static_cast<char>(c);
      }
      x += n;
    }
    row += static_cast<char>(0xe0);
    rows.push_back(row);
  }
  std::string table, body;
  for (const std::string& r : rows) {
    if (big) PutLe16(table, static_cast<unsigned>(r.size()));
    else table += static_cast<char>(r.size());
    body += r;
  }
  std::string out;
  PutLe32(out, static_cast<uint32_t>(4 + table.size() + body.size()));
  return out + table + body;
}

// A bitmap with its stored data made from its pixels and flags.
inline FixtureBitmap Bitmap(const std::string& name, int width, int height, uint8_t flags,
                            std::vector<uint8_t> pixels, int frame = -1) {
  FixtureBitmap b;
  b.Name = name;
  b.Frame = frame;
  b.Width = width;
  b.Height = height;
  b.Flags = flags;
  b.Avg = static_cast<uint8_t>(width + height);
  b.Pixels = std::move(pixels);
  b.Data = (flags & 8) ? RleRows(b.Pixels, width, height, (flags & 32) != 0)
                       : std::string(b.Pixels.begin(), b.Pixels.end());
  return b;
}

// Header fields in the D2 layout (18 bytes): name[8], dflags, width, height, wh_extra,
// flags, avg colour, offset.
inline std::string D2BitmapHeader(const FixtureBitmap& b, uint32_t offset) {
  std::string h = NameField(b.Name, 8);
  h += static_cast<char>(b.Frame >= 0 ? 0x40 | b.Frame : 0);
  h += static_cast<char>(b.Width & 0xff);
  h += static_cast<char>(b.Height & 0xff);
  h += static_cast<char>(((b.Width >> 8) & 0x0f) | (((b.Height >> 8) & 0x0f) << 4));
  h += static_cast<char>(b.Flags);
  h += static_cast<char>(b.Avg);
  PutLe32(h, offset);
  return h;
}

// "PPIG", version, count, the headers, the data in order.
inline std::string MakeD2Pig(const std::vector<FixtureBitmap>& bitmaps, uint32_t version = 2) {
  std::string out = "PPIG", headers, data;
  PutLe32(out, version);
  PutLe32(out, static_cast<uint32_t>(bitmaps.size()));
  for (const FixtureBitmap& b : bitmaps) {
    headers += D2BitmapHeader(b, static_cast<uint32_t>(data.size()));
    data += b.Data;
  }
  return out + headers + data;
}

// "DPOG", version 1, count, the indexes, the headers, the data.
inline std::string MakePog(const std::vector<uint16_t>& replaces, const std::vector<FixtureBitmap>& bitmaps) {
  std::string out = "DPOG", headers, data;
  PutLe32(out, 1);
  PutLe32(out, static_cast<uint32_t>(bitmaps.size()));
  for (const uint16_t r : replaces) PutLe16(out, r);
  for (const FixtureBitmap& b : bitmaps) {
    headers += D2BitmapHeader(b, static_cast<uint32_t>(data.size()));
    data += b.Data;
  }
  return out + headers + data;
}

struct FixtureSound {
  std::string Name;
  std::string Data;      // as stored
  uint32_t Length = 0;   // samples once decoded (the stored size when 0)
};

// A D1 PIG: when directoryAt is 0, the old layout (counts at 0); otherwise an int32 offset
// at 0 and the directory there (the bytes between are zero). Widths of 256 and more set
// DBM_FLAG_LARGE. padTo, when larger, pads the file with zeros to that size.
inline std::string MakeD1Pig(const std::vector<FixtureBitmap>& bitmaps, const std::vector<FixtureSound>& sounds,
                             uint32_t directoryAt = 0, size_t padTo = 0) {
  std::string out;
  if (directoryAt) {
    PutLe32(out, directoryAt);
    out.resize(directoryAt, '\0');
  }
  PutLe32(out, static_cast<uint32_t>(bitmaps.size()));
  PutLe32(out, static_cast<uint32_t>(sounds.size()));
  std::string data;
  for (const FixtureBitmap& b : bitmaps) {
    out += NameField(b.Name, 8);
    out += static_cast<char>((b.Frame >= 0 ? 0x40 | b.Frame : 0) | (b.Width >= 256 ? 0x80 : 0));
    out += static_cast<char>(b.Width & 0xff);
    out += static_cast<char>(b.Height);
    out += static_cast<char>(b.Flags);
    out += static_cast<char>(b.Avg);
    PutLe32(out, static_cast<uint32_t>(data.size()));
    data += b.Data;
  }
  for (const FixtureSound& s : sounds) {
    out += NameField(s.Name, 8);
    PutLe32(out, s.Length ? s.Length : static_cast<uint32_t>(s.Data.size()));
    PutLe32(out, static_cast<uint32_t>(s.Data.size()));
    PutLe32(out, static_cast<uint32_t>(data.size()));
    data += s.Data;
  }
  out += data;
  if (out.size() < padTo) out.resize(padTo, '\0');
  return out;
}

// "DSND", version 1, count, 20-byte headers, the samples.
inline std::string MakeSoundFile(const std::vector<FixtureSound>& sounds, uint32_t version = 1) {
  std::string out = "DSND", data;
  PutLe32(out, version);
  PutLe32(out, static_cast<uint32_t>(sounds.size()));
  for (const FixtureSound& s : sounds) {
    out += NameField(s.Name, 8);
    PutLe32(out, static_cast<uint32_t>(s.Data.size()));
    PutLe32(out, static_cast<uint32_t>(s.Data.size()));
    PutLe32(out, static_cast<uint32_t>(data.size()));
    data += s.Data;
  }
  return out + data;
}

// "HMIMIDIP", the track count at 0x30, the tempo at 0x38, the tracks from 0x308, each a
// 12-byte header whose second int32 is its length with the header, then its events.
inline std::string MakeHmp(const std::vector<std::string>& tracks, uint32_t tempo = 120) {
  std::string out = "HMIMIDIP";
  out.resize(0x30, '\0');
  PutLe32(out, static_cast<uint32_t>(tracks.size()));
  out.resize(0x38, '\0');
  PutLe32(out, tempo);
  out.resize(0x308, '\0');
  for (size_t i = 0; i < tracks.size(); ++i) {
    PutLe32(out, static_cast<uint32_t>(i));
    PutLe32(out, static_cast<uint32_t>(12 + tracks[i].size()));
    PutLe32(out, 0);
    out += tracks[i];
  }
  return out;
}

struct FixtureGlyph {
  int Width = 0;
  std::vector<uint8_t> Pixels;  // Width x height: 0/1 (mono) or palette indexes (colour)
};

// "PSFN", the size of header and data, the 28-byte header (offsets counted from byte 8),
// the widths (proportional fonts), the glyphs, the kerning triplets ended by 255 (kerned
// fonts), then for colour fonts a 768-byte palette of (i mod 64, 63 - i mod 64, 32).
inline std::string MakeFont(int width, int height, unsigned flags, int minChar,
                            const std::vector<FixtureGlyph>& glyphs) {
  const bool colour = flags & 1, proportional = flags & 2, kerned = flags & 4;
  std::string widths, body, kern;
  for (const FixtureGlyph& g : glyphs) {
    PutLe16(widths, static_cast<unsigned>(g.Width));
    for (int y = 0; y < height; ++y) {
      if (colour) {
        for (int x = 0; x < g.Width; ++x) body += static_cast<char>(g.Pixels[static_cast<size_t>(y * g.Width + x)]);
      } else {
        for (int x0 = 0; x0 < g.Width; x0 += 8) {
          unsigned byte = 0;
          for (int x = x0; x < x0 + 8; ++x)
            if (x < g.Width && g.Pixels[static_cast<size_t>(y * g.Width + x)]) byte |= 0x80u >> (x - x0);
          body += static_cast<char>(byte);
        }
      }
    }
  }
  if (kerned) kern = std::string("AB\x01\xff", 4);
  const uint32_t headerSize = 28;
  const uint32_t widthsAt = headerSize;  // from byte 8, as the file counts
  const uint32_t dataAt = headerSize + (proportional ? static_cast<uint32_t>(widths.size()) : 0);
  const uint32_t kernAt = dataAt + static_cast<uint32_t>(body.size());
  std::string content = proportional ? widths + body : body;
  content += kern;
  std::string out = "PSFN";
  PutLe32(out, headerSize + static_cast<uint32_t>(content.size()));
  PutLe16(out, static_cast<unsigned>(width));
  PutLe16(out, static_cast<unsigned>(height));
  PutLe16(out, flags);
  PutLe16(out, static_cast<unsigned>(height - 1));
  out += static_cast<char>(minChar);
  out += static_cast<char>(minChar + static_cast<int>(glyphs.size()) - 1);
  PutLe16(out, static_cast<unsigned>((width + 7) / 8));
  PutLe32(out, proportional ? dataAt : 0);
  PutLe32(out, 0);
  PutLe32(out, proportional ? widthsAt : 0);
  PutLe32(out, kerned ? kernAt : 0);
  out += content;
  if (colour)
    for (int i = 0; i < 256; ++i) {
      out += static_cast<char>(i % 64);
      out += static_cast<char>(63 - i % 64);
      out += static_cast<char>(32);
    }
  return out;
}

inline void PutBe16(std::string& out, unsigned v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}
inline void PutBe32(std::string& out, uint32_t v) {
  PutBe16(out, v >> 16);
  PutBe16(out, v & 0xffff);
}
// An IFF chunk: its id, its big-endian size, its bytes, a pad byte to an even size.
inline std::string IffChunk(const char* id, const std::string& bytes) {
  std::string out = id;
  PutBe32(out, static_cast<uint32_t>(bytes.size()));
  out += bytes;
  if (bytes.size() & 1) out += '\0';
  return out;
}

// A "FORM ANIM" brush: the first frame a PBM of BMHD (width x height, 8 planes, no mask,
// compression as given), CMAP of (i, 255 - i, 7) and the BODY given; each later frame a
// PBM of ANHD and the DLTA given.
inline std::string MakeAnimBrush(int width, int height, unsigned compression, const std::string& body,
                                 const std::vector<std::string>& deltas) {
  std::string bmhd;
  PutBe16(bmhd, static_cast<unsigned>(width));
  PutBe16(bmhd, static_cast<unsigned>(height));
  bmhd += std::string(4, '\0');  // x, y
  bmhd += static_cast<char>(8);  // planes
  bmhd += static_cast<char>(0);  // no mask
  bmhd += static_cast<char>(compression);
  bmhd += std::string(9, '\0');  // pad, transparent colour, aspect, page size
  std::string cmap;
  for (int i = 0; i < 256; ++i) {
    cmap += static_cast<char>(i);
    cmap += static_cast<char>(255 - i);
    cmap += static_cast<char>(7);
  }
  std::string frames = IffChunk("FORM", "PBM " + IffChunk("BMHD", bmhd) + IffChunk("CMAP", cmap) + IffChunk("BODY", body));
  for (const std::string& d : deltas) frames += IffChunk("FORM", "PBM " + IffChunk("ANHD", std::string(24, '\0')) + IffChunk("DLTA", d));
  return IffChunk("FORM", "ANIM" + frames);
}

// Writers of the files a mission ships, for the check's tests: levels of one cube,
// palettes, PCX pictures, POGs, HXMs and TXB texts.
// Little-endian bytes.
std::string Le16(int v);
std::string Le32(int64_t v);

// One object record as read_object reads it: the three type bytes that choose its parts.
struct LevelObject {
  int Type = 4, Id = 0;  // 4: a player start
  int Control = 0, Movement = 0, Render = 0;
  int Segment = 0;
};

// A level of one cube: 8 vertices, 1 segment without children, 6 textured sides (side 0
// with an overlay texture and rotation bits), then the game data.
struct LevelLayout {
  int Version = 8;           // 1 Descent 1, 5 the Descent 2 shareware, 8 Descent 2
  bool OldMine = false;      // the .sdl mine: 32-bit counts, every child and side stored
  std::string Signature = "LVLP";
  std::string Palette = "groupa.256";  // for version > 1
  int GameSignature = 0x6705;
  int GameVersion = -1;      // -1: 25 for version 1, 31 otherwise
  int ReactorSize = 42;
  int VertexIndex = 7;       // the last vertex the segment names
  int Child = -1;            // side 0's child: -1 none
  int Textures[2] = {10, 20};  // side textures: 0..4 take the first, 5 the second
  int Overlay = 300;         // side 0's overlay texture
  std::vector<LevelObject> Objects = {LevelObject{}};
  int Walls = 0, Triggers = 0, Matcens = 0;
  int64_t CutAt = -1;        // the file ends after this many bytes
};
std::string LevelFile(const LevelLayout& layout);

// A palette of size bytes: a ramp and fade tables.
std::string PaletteFile(size_t size = 9472);

// A PCX picture: header, RLE rows of one colour, and (when palette) byte 12 + 768 bytes.
std::string PcxFile(int width, int height, int bitsPerPixel = 8, int planes = 1, bool palette = true);

// A POG: signature, version, the indexes, 18-byte headers, one byte of data each.
std::string PogFile(const std::vector<int>& indexes, int version = 1, const std::string& signature = "DPOG");

// An HXM with robots at the given indexes (480-byte records) and nothing else.
std::string HxmFile(const std::vector<int>& robots, int version = 1, const std::string& signature = "HMX!");

// Text encoded as the game decodes TXB: each byte but LF turned so that the decoder's turn
// gives it back.
std::string TxbEncode(const std::string& text);

}  // namespace zaltro::test
