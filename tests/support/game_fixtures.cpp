/*
 * Builds small game files in memory as byte strings. LevelFile is the involved one: it joins a
 * header, a one-cube mine and the game data, then writes the offsets of the last two back into the
 * header. Which fields exist, and in what order, depends on the level version, the game version
 * and the old-mine switch, so a changed field size must be matched in the offset sums. The other
 * writers put a header before simple filler, and their parameters let a test make a wrong
 * signature, version or size.
 */
#include "game_fixtures.h"

#include <algorithm>

namespace zaltro::test {

// The unsigned conversion wraps, so -1 gives FF FF and 0x100 gives 00 01.
std::string Le16(int v) {
  const auto u = static_cast<uint16_t>(v);
  return {static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
}

std::string Le32(int64_t v) {
  // The wide parameter takes negative values and file offsets alike; only the low 32 bits are
  // kept.
  const auto u = static_cast<uint32_t>(v);
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xff);
  return out;
}

namespace {

// The object record's length from its layout: a common part of 79 bytes, then the
// movement, control and render parts its type bytes choose.
std::string ObjectRecord(const LevelObject& o, int gameVersion) {
  std::string r;
  r += static_cast<char>(o.Type);
  r += static_cast<char>(o.Id);
  r += static_cast<char>(o.Control);
  r += static_cast<char>(o.Movement);
  r += static_cast<char>(o.Render);
  r += '\0';  // flags
  r += Le16(o.Segment);
  // Eight bytes are written so far, so 71 filler bytes complete the common part.
  r += std::string(79 - r.size(), '\x01');
  // For example, movement 1, control 1 and render 1 at game version 31 give 79 + 64 + 20 + 72 =
  // 235 bytes.
  size_t more = 0;
  if (o.Movement == 1) more += 64;
  if (o.Movement == 3) more += 12;
  if (o.Control == 1) more += gameVersion <= 25 ? 24 : 20;
  if (o.Control == 2) more += 10;
  if (o.Control == 9) more += 8;
  if (o.Control == 14) more += 4;
  if (o.Control == 13 && gameVersion >= 25) more += 4;
  if (o.Render == 1 || o.Render == 6) more += 72;
  if (o.Render == 2 || o.Render == 4 || o.Render == 5 || o.Render == 7) more += 9;
  return r + std::string(more, '\x02');
}

}  // namespace

std::string LevelFile(const LevelLayout& layout) {
  const int v = layout.Version;
  const int gameVersion = layout.GameVersion >= 0 ? layout.GameVersion : (v <= 1 ? 25 : 31);
  // The two zeros hold the places of the mine and game offsets, which are filled in at the end.
  std::string head = layout.Signature + Le32(v) + Le32(0) + Le32(0);
  if (v < 5) head += Le32(-1);
  if (v >= 8) head += std::string(7, '\0');
  if (v > 1) head += layout.Palette + "\n";
  if (v >= 3) head += Le32(30);
  if (v >= 4) head += Le32(-1);
  if (v >= 7) head += Le32(0);
  if (v >= 6) head += std::string(40, '\0');

  const bool fresh = !layout.OldMine;
  std::string mine(1, '\0');
  mine += fresh ? Le16(8) + Le16(1) : Le32(8) + Le32(1);
  // The bits of i choose x, y and z, so corner 5 is far in x and z and near in y.
  for (int i = 0; i < 8; ++i) mine += Le32(i & 1 ? 0x140000 : 0) + Le32(i & 2 ? 0x140000 : 0) + Le32(i & 4 ? 0x140000 : 0);
  std::string children, verts;
  // The old mine stores six children, with 0xffff for none. The newer one stores just those that
  // exist and names them in the mask byte added below.
  for (int side = 0; side < 6; ++side) {
    if (!fresh) children += Le16(side == 0 && layout.Child >= 0 ? layout.Child : 0xffff);
    else if (side == 0 && layout.Child >= 0) children += Le16(layout.Child);
  }
  for (int k = 0; k < 8; ++k) verts += Le16(k == 7 ? layout.VertexIndex : k);
  if (fresh) mine += static_cast<char>(layout.Child >= 0 ? 1 : 0);
  const std::string special = fresh ? "" : std::string(4, '\0');
  // Version 5 puts the vertices before the children and the special bytes ahead of both; elsewhere
  // the children come first.
  if (v == 5) mine += special + verts + children;
  else mine += children + verts + (v <= 1 ? special : "");
  if (v <= 5) mine += Le16(0x100);
  mine += fresh ? std::string(1, '\0') : std::string(6, '\xff');
  for (int side = 0; side < 6; ++side) {
    // A side with a child is open and carries no texture data.
    if (side == 0 && layout.Child >= 0) continue;
    const int texture = layout.Textures[side == 5 ? 1 : 0];
    if (side == 0) {
      // In the newer mine the top bit says that an overlay follows. With the defaults, 10 becomes
      // 0x800A and 300 becomes 0x412C. The old mine stores both words for each side, so it needs
      // no such bit.
      mine += Le16(texture | (fresh ? 0x8000 : 0)) + Le16(layout.Overlay | 0x4000);
    } else {
      mine += Le16(texture);
      if (!fresh) mine += Le16(0);
    }
    mine += std::string(12, '\0');
  }
  if (v > 5) mine += std::string(8, '\0');

  const size_t mineOffset = head.size();
  const size_t gameOffset = mineOffset + mine.size();
  std::string game = Le16(layout.GameSignature) + Le16(gameVersion) + Le32(0) + std::string(15, '\0') +
                     Le32(1) + Le32(-1) + Le32(0);
  std::string tail = "Cube\n";
  if (gameVersion >= 19) tail += Le16(0);
  // This must equal the bytes written before tail: 35 fixed bytes and seven 12-byte entries make
  // 119, and two more entries make 143.
  const size_t headerSize = (v > 1 && gameVersion >= 29) ? 143 : 119;
  const size_t objectOffset = gameOffset + headerSize + tail.size();
  // Each entry is offset, count and record size. Only the objects get a real offset; the other
  // counts can be set without any records behind them.
  game += Le32(static_cast<int64_t>(objectOffset)) + Le32(static_cast<int64_t>(layout.Objects.size())) + Le32(264);
  game += Le32(-1) + Le32(layout.Walls) + Le32(24);
  game += Le32(-1) + Le32(0) + Le32(16);
  game += Le32(-1) + Le32(layout.Triggers) + Le32(52);
  game += Le32(-1) + Le32(0) + Le32(0);
  game += Le32(-1) + Le32(1) + Le32(layout.ReactorSize);
  game += Le32(-1) + Le32(layout.Matcens) + Le32(20);
  if (headerSize == 143) game += Le32(-1) + Le32(0) + Le32(8) + Le32(-1) + Le32(0) + Le32(8);
  game += tail;
  for (const LevelObject& o : layout.Objects) game += ObjectRecord(o, gameVersion);

  std::string file = head + mine + game;
  const std::string offsets = Le32(static_cast<int64_t>(mineOffset)) + Le32(static_cast<int64_t>(gameOffset));
  // Bytes 8 to 15 are the two placeholders, which holds only while Signature is four characters
  // long.
  file.replace(8, 8, offsets);
  // This only ever shortens: a negative value or one past the end leaves the file whole, and 0
  // empties it.
  if (layout.CutAt >= 0 && static_cast<size_t>(layout.CutAt) < file.size()) file.resize(static_cast<size_t>(layout.CutAt));
  return file;
}

std::string PaletteFile(size_t size) {
  std::string p(size, '\0');
  // The three bytes of a colour are equal and the ramp restarts after 64 colours, so colour 65 is
  // (1, 1, 1).
  for (size_t i = 0; i < size; ++i) p[i] = static_cast<char>(i < 768 ? (i / 3) % 64 : i % 256);
  return p;
}

std::string PcxFile(int width, int height, int bitsPerPixel, int planes, bool palette) {
  std::string h(128, '\0');
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<char>(bitsPerPixel);
  // The header stores the last column and row, not the size; the first ones stay 0.
  h.replace(8, 2, Le16(width - 1));
  h.replace(10, 2, Le16(height - 1));
  h[65] = static_cast<char>(planes);
  h.replace(66, 2, Le16(width));
  std::string body;
  // A run holds at most 63 pixels, so a width of 100 gives runs of 63 and 37: FF 07 E5 07. Bit
  // depth and planes change the header alone, never these rows.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; x += 63) body += std::string{static_cast<char>(0xc0 | std::min(63, width - x)), 7};
  std::string out = h + body;
  if (palette) out += '\x0c' + std::string(768, '\x20');
  return out;
}

std::string PogFile(const std::vector<int>& indexes, int version, const std::string& signature) {
  std::string out = signature + Le32(version) + Le32(static_cast<int64_t>(indexes.size()));
  for (const int i : indexes) out += Le16(i);
  for (size_t i = 0; i < indexes.size(); ++i) {
    std::string header = "tex" + std::to_string(i);
    header.resize(8, '\0');
    header += std::string{1, 1, 1, 0, 0};  // dflags, width, height, wh_extra, flags
    header += '\0';                       // average colour
    // Each bitmap is a single pixel, so its index is also its offset into the data appended at the
    // end.
    header += Le32(static_cast<int64_t>(i));
    out += header;
  }
  return out + std::string(indexes.size(), '\x05');
}

std::string HxmFile(const std::vector<int>& robots, int version, const std::string& signature) {
  std::string out = signature + Le32(version) + Le32(static_cast<int64_t>(robots.size()));
  // A robot takes 484 bytes, its index and its record. The four zeros after the last one are empty
  // counts.
  for (const int r : robots) out += Le32(r) + std::string(480, '\0');
  return out + Le32(0) + Le32(0) + Le32(0) + Le32(0);
}

std::string TxbEncode(const std::string& text) {
  auto rotr = [](unsigned char b) { return static_cast<unsigned char>((b >> 1) | (b << 7)); };
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // The decoder undoes this by turning left, applying the same XOR and turning left again. For
    // example, A is 0x41, turns to 0xA0, becomes 0x73 and is stored as 0xB9.
    out += b == '\n' ? '\n' : static_cast<char>(rotr(static_cast<unsigned char>(rotr(b) ^ 0xD3)));
  }
  return out;
}

}  // namespace zaltro::test
