// The game's bitmap libraries: the Descent 2 PIG ("PPIG"), the per-level replacements of
// Descent 2 (POG, "DPOG") and the Descent 1 PIG with its variants, which D1's custom
// .pg1/.dtx files share. Only the directory is read when a file opens; a bitmap is read and
// decoded when it is asked for, so a file of any size opens at once and a hostile one costs
// no more than the file itself holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/media_source.h"

namespace zaltro {

// The bitmap flags the game keeps (common/include/fwd-gr.h:101-106, BM_FLAGS_TO_COPY).
namespace BitmapFlag {
inline constexpr uint8_t Transparent = 1;
inline constexpr uint8_t SuperTransparent = 2;
inline constexpr uint8_t NoLighting = 4;
inline constexpr uint8_t Rle = 8;
inline constexpr uint8_t RleBig = 32;
}  // namespace BitmapFlag

struct BitmapHeader {
  std::string Name;      // as the game names it: "door01", or "door01#3" for a frame
  std::string BaseName;  // the stored name, up to its NUL
  int Frame = -1;        // frame of an animation, or -1
  int Width = 0;
  int Height = 0;
  uint8_t Flags = 0;  // BitmapFlag bits
  uint8_t AvgColour = 0;
  int64_t Offset = 0;  // of its data, from the start of the file
  int Replaces = 0;    // a POG's replacement: the game's bitmap number (from 1); else 0
};

// One sound of a sound file or of a Descent 1 PIG.
struct SoundHeader {
  std::string Name;
  int64_t Length = 0;      // samples once decoded
  int64_t DataLength = 0;  // bytes stored
  int64_t Offset = 0;      // of its data, from the start of the file
  int Rate = 11025;
  bool Adpcm = false;  // the 4-bit IMA ADPCM of the D1 PC shareware PIG
};

enum class TextureLayout { D2Pig, Pog, D1Pig };

struct TextureFile {
  TextureLayout Layout = TextureLayout::D2Pig;
  std::string Variant;      // "Descent 2 PIG", "Descent 1 PIG (PC registered 1.4-1.5)", ...
  bool MacColours = false;  // colours 0 and 255 are stored swapped
  std::vector<BitmapHeader> Bitmaps;
  std::vector<SoundHeader> Sounds;  // a D1 PIG's
  // What the directory shows wrong with single bitmaps (past the end of the file, a POG
  // index the game has no bitmap for), one text each; the rest still opens.
  std::vector<std::string> Problems;
};

// More than this many bitmaps or sounds in a directory is not a game file (the game takes
// 2,620 bitmaps in D2 and 1,800 in D1): refused before the directory is read.
inline constexpr int64_t MaxDirectoryCount = 65535;
// The game's own limits (common/main/fwd-piggy.h:89-93).
inline constexpr int D2MaxBitmaps = 2620;
inline constexpr int D1MaxBitmaps = 1800;

// Whether the entry is read as a texture file: by its first bytes ("PPIG", "DPOG") or, for
// the signature-less D1 layout, by its name (.pig, .pg1, .dtx).
bool IsTextureFile(const std::string& name, const std::string& head);

// The directory of the file, or nothing with error saying what is wrong.
std::optional<TextureFile> ReadTextureFile(const ByteSource& file, const std::string& name,
                                           std::string& error);

// Bitmap index of the file as Width x Height palette indexes, row after row, or false with
// error naming the bitmap and what is wrong with it.
bool DecodeBitmap(const ByteSource& file, const TextureFile& textures, size_t index,
                  std::vector<uint8_t>& pixels, std::string& error);

// The run-length rows of the game (common/2d/rle.cpp): an int32 total size that counts
// itself, a row table of one byte per row (or two with big), then the rows. Decodes into
// width x height indexes (a short row leaves the rest as 255, transparent); false with
// error saying which row is wrong.
bool DecodeRleBitmap(const std::string& data, int width, int height, bool big,
                     std::vector<uint8_t>& pixels, std::string& error);

// "T S NL RLE BIG" for the flags set, in that order, "-" for none.
std::string BitmapFlagText(uint8_t flags);

// The name a PNG of the bitmap takes: "door01#3" as "door01-3".
std::string BitmapFileStem(const BitmapHeader& bitmap);

}  // namespace zaltro
