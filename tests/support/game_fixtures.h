// Writers of the game's files from their layouts, for the check's tests: levels of one cube,
// palettes, PCX pictures, POGs, HXMs and TXB texts. No game data is copied; every byte is
// made here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zaltro::test {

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
struct LevelSpec {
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
std::string LevelFile(const LevelSpec& spec);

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
