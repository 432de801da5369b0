/*
 * Builds small pictures and a palette byte by byte, each picture paired with the pixels a decoder
 * must return. The integer writers append to a growing string, little-endian for PCX and
 * big-endian for IFF; Chunk frames the IFF parts, and ByteRun1 packs their rows one at a time.
 * FixtureColour feeds both sides: Cmap writes its colours into the file and Colours turns the
 * picture's indexes into expected pixels, so a change to it keeps the two in step.
 */
#include "image_fixtures.h"

namespace zaltro::test {

namespace {

void Le16(std::string& out, int v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Be16(std::string& out, int v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}
void Be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
}
// The size field leaves out the pad byte: a 3-byte body is stored as size 3 followed by 4 bytes.
// Exactly four characters of id are read, so it must have that many.
std::string Chunk(const char* id, const std::string& body) {
  std::string out(id, 4);
  Be32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';  // IFF chunks stand at even places
  return out;
}
std::string Cmap(int colours) {
  std::string out;
  for (int i = 0; i < colours; ++i) {
    const uint32_t c = FixtureColour(i);
    out += static_cast<char>((c >> 16) & 0xff);
    out += static_cast<char>((c >> 8) & 0xff);
    out += static_cast<char>(c & 0xff);
  }
  return out;
}
// The fields add up to 20 bytes, an even length, so Chunk adds no pad here.
std::string Bmhd(int w, int h, int planes) {
  std::string b;
  Be16(b, w);
  Be16(b, h);
  Be16(b, 0);
  Be16(b, 0);
  b += static_cast<char>(planes);
  b += '\0';      // no mask
  b += '\x01';    // ByteRun1
  b += '\0';
  Be16(b, 0);     // transparent colour
  b += '\x0a';
  b += '\x0b';
  Be16(b, w);
  Be16(b, h);
  return b;
}
// ByteRun1 of one row: a run of equal bytes as a repeat, anything else as literals.
std::string ByteRun1(const std::string& row) {
  // For example, 1 2 3 3 becomes 01 01 02 and then FF 03: two literals, then a repeat of two.
  std::string out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < 128) ++run;
    if (run >= 2) {
      // Runs are 2 to 128 long, so this byte lies between -1 and -127; -128, a no-op in ByteRun1,
      // is never written.
      out += static_cast<char>(1 - static_cast<int>(run));  // -(n-1)
      out += row[i];
      i += run;
    } else {
      size_t lit = 1;
      // Literals stop just before the next equal pair, so that the pair starts a repeat; the limit
      // of 128 keeps the control byte within 0 to 127.
      while (i + lit < row.size() && lit < 128 &&
             !(i + lit + 1 < row.size() && row[i + lit] == row[i + lit + 1]))
        ++lit;
      out += static_cast<char>(lit - 1);
      out.append(row, i, lit);
      i += lit;
    }
  }
  return out;
}
std::vector<uint32_t> Colours(const std::vector<int>& indexes) {
  std::vector<uint32_t> out;
  for (int i : indexes) out.push_back(FixtureColour(i));
  return out;
}

}  // namespace

// Index 200 gives 0xffc83758: red 200, green 55, and blue 600 mod 256 = 88.
uint32_t FixtureColour(int i) {
  return 0xff000000u | (static_cast<uint32_t>(i & 0xff) << 16) |
         (static_cast<uint32_t>((255 - i) & 0xff) << 8) | static_cast<uint32_t>((i * 3) & 0xff);
}

PictureFixture MakePcx() {
  PictureFixture f;
  f.Width = 3;
  f.Height = 2;
  f.Pixels = Colours({1, 2, 200, 3, 3, 3});
  std::string h;
  h += '\x0a';  // ZSoft
  h += '\x05';  // version 3.0 and later: 256-colour palette at the end
  h += '\x01';  // RLE
  h += '\x08';  // 8 bits a pixel
  Le16(h, 0);
  Le16(h, 0);
  // PCX stores the last column and row, not the size, so width 3 is written as 2.
  Le16(h, f.Width - 1);
  Le16(h, f.Height - 1);
  Le16(h, 320);
  Le16(h, 200);
  h.append(48, '\0');  // the 16-colour palette, unused
  h += '\0';
  h += '\x01';         // one plane
  Le16(h, 4);          // bytes a line: even
  Le16(h, 1);
  // 70 bytes stand here by now; 58 zeros fill the header to its fixed 128.
  h.append(128 - h.size(), '\0');
  // Row 0: 1, 2, then 200 (a byte of C0 or more is written as a run of one), a pad byte.
  // Row 1: a run of three 3s, a pad byte.
  h += std::string("\x01\x02\xc1\xc8\x00", 5);
  h += std::string("\xc3\x03\x00", 3);
  // This marker and the 768 colour bytes must be the last 769 bytes, where readers look for the
  // palette.
  h += '\x0c';
  h += Cmap(256);
  f.Bytes = h;
  return f;
}

PictureFixture MakeIlbm() {
  PictureFixture f;
  f.Width = 3;
  f.Height = 2;
  const std::vector<int> indexes = {1, 2, 15, 3, 3, 3};
  f.Pixels = Colours(indexes);
  std::string body;
  for (int y = 0; y < f.Height; ++y)
    for (int plane = 0; plane < 4; ++plane) {
      std::string row(2, '\0');  // 16 pixels a word
      for (int x = 0; x < f.Width; ++x)
        if (indexes[static_cast<size_t>(y * f.Width + x)] & (1 << plane))
          row[0] = static_cast<char>(row[0] | (0x80 >> x));
      // Each plane of each row is packed by itself. Row 0 (1, 2, 15) has the plane bytes A0, 60,
      // 20, 20, each followed by a zero byte that fills the word.
      body += ByteRun1(row);
    }
  const std::string inner = std::string("ILBM") + Chunk("BMHD", Bmhd(f.Width, f.Height, 4)) +
                            Chunk("CMAP", Cmap(16)) + Chunk("BODY", body);
  f.Bytes = Chunk("FORM", inner);
  return f;
}

PictureFixture MakePbm(int width) {
  PictureFixture f;
  f.Width = width;
  f.Height = 2;
  std::vector<int> indexes;
  for (int x = 0; x < width; ++x) indexes.push_back(x * 3 % 256);
  for (int x = 0; x < width; ++x) indexes.push_back(7);
  f.Pixels = Colours(indexes);
  std::string body;
  for (int y = 0; y < f.Height; ++y) {
    std::string row;
    for (int x = 0; x < f.Width; ++x) row += static_cast<char>(indexes[static_cast<size_t>(y * width + x)]);
    if (row.size() % 2) row += '\0';  // a row is an even number of bytes
    // At width 16, row 0 packs as 0F and 16 literals, row 1 as F1 07, so both packet kinds occur.
    body += ByteRun1(row);
  }
  const std::string inner = std::string("PBM ") + Chunk("BMHD", Bmhd(f.Width, f.Height, 8)) +
                            Chunk("CMAP", Cmap(256)) + Chunk("BODY", body);
  f.Bytes = Chunk("FORM", inner);
  return f;
}

std::string MakePalette256() {
  std::string p;
  for (int i = 0; i < 256; ++i) {
    p += static_cast<char>(i % 64);
    p += static_cast<char>(63 - i % 64);
    p += static_cast<char>(32);
  }
  p.append(34 * 256, '\x01');
  return p;
}

uint32_t Palette256Colour(int i) {
  // Adding 31 before dividing by 63 rounds to the nearest value: 32 becomes 130, and 63 becomes
  // 255.
  auto scale = [](unsigned v) { return (v * 255 + 31) / 63; };
  return (scale(static_cast<unsigned>(i % 64)) << 16) | (scale(static_cast<unsigned>(63 - i % 64)) << 8) | scale(32);
}

}  // namespace zaltro::test
