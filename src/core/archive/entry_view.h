// What the viewer shows of an entry, without the window: the entry's bytes read from the
// table's source a piece at a time (so a 1 GiB entry costs no more memory than a small
// one), the kind of view its name and bytes call for, and the views' text: TXB decoded,
// plain text, and hex lines with offsets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "archive/archive_table.h"
#include "archive/media_source.h"

namespace zaltro {

// The data of one entry, open for reading. It keeps its own open file: the entry may be
// deleted from the table or the archive saved over meanwhile, and what is read stays the
// data that was viewed.
class EntryData {
 public:
  // Reads entry's data through file (its source, open), which it keeps open.
  void Attach(FileHandle file, const HogEntry& entry);
  int64_t Size() const { return size_; }
  const std::string& Name() const { return name_; }
  // Up to count bytes from offset within the entry; fewer at its end (or where the file
  // ends early); empty after a read error.
  std::string Read(int64_t offset, int64_t count) const;

 private:
  FileHandle file_;
  int64_t base_ = 0;
  int64_t size_ = 0;
  std::string name_;
};

// The entry as the game-file decoders read it (the data must outlive the source).
ByteSource SourceOf(const EntryData& data);

enum class ViewKind { Txb, Text, Image, Palette, Hex, Textures, Sounds, Music, Font, Frames, Level };

// By the kind its name gives (entry_types.h) first: an encoded text as TXB, texts and
// mission files as text, pictures, a palette; then texture files (or "PPIG"/"DPOG" at the
// start) as their bitmaps, sound files ("DSND") as their sounds, HMP music, a font ("PSFN"),
// the frames of an animation ("FORM ANIM"), a level ("LVLP") as its summary. Any other
// entry whose first bytes (head) are printable text is shown as text, the rest as hex.
ViewKind ViewKindFor(const std::string& name, const std::string& head);
// Printable: tabs, line ends, form feeds and bytes 32 and above except 127, and at least
// one byte.
bool LooksLikeText(const std::string& bytes);

// TXB as the game reads it: every byte but a raw LF decoded by the codec's byte rule
// (companion/txb_bytes.h); LF stays a line end.
std::string DecodeTxb(const std::string& bytes);

// 16 bytes a line: "00000010  48 65 6c 6c 6f ...  |Hello...|", offsets from base, bytes
// outside 32..126 shown as "." on the right.
inline constexpr int HexBytesPerLine = 16;
std::string HexLine(const std::string& bytes, int64_t offset);

// A Descent palette (.256): 256 colours of three 6-bit VGA values, then fade tables. The
// colours as 0xRRGGBB with each value scaled to 0..255; nothing when fewer than 768 bytes.
std::optional<std::array<uint32_t, 256>> DecodePalette(const std::string& bytes);

// The fade tables of a palette file: 34 light levels (GR_FADE_LEVELS), each mapping the 256
// colours to the one shown at that level, brightest first. The game takes them only from a
// file of exactly PaletteFileSize bytes (any other size leaves it all zero, without a word)
// and forces colour 255 to stay 255 at every level (similar/2d/palette.cpp:91-101 in
// DXX-Rebirth). Nothing for any other size.
inline constexpr int FadeLevels = 34;
inline constexpr size_t PaletteFileSize = 768 + FadeLevels * 256;
std::optional<std::vector<uint8_t>> DecodeFadeTables(const std::string& bytes);

}  // namespace zaltro
