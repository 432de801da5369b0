/*
 * Reads an archive entry in bounded pieces, chooses how to show it, and turns its bytes into text
 * or colours. EntryData::Attach sets the file, start and size that Read then works within; until
 * it is called the size is 0 and Read returns nothing. ViewKindFor needs just the name and the
 * first bytes. The decoders keep no state and work on bytes the caller passes in.
 */
#include "archive/entry_view.h"

#include <cstdio>

#include "archive/anim_files.h"
#include "archive/entry_types.h"
#include "archive/font_files.h"
#include "archive/hog.h"
#include "archive/level_file.h"
#include "archive/music_files.h"
#include "archive/sound_files.h"
#include "archive/texture_files.h"
#include "companion/txb_bytes.h"
#include "platform/paths.h"

namespace zaltro {

void EntryData::Attach(FileHandle file, const HogEntry& entry) {
  file_ = std::move(file);
  base_ = entry.DataOffset;
  size_ = entry.Size;
  name_ = entry.Listed;
}

std::string EntryData::Read(int64_t offset, int64_t count) const {
  if (!file_.IsOpen() || offset < 0 || offset >= size_ || count <= 0) return {};
  // Stops the read at the entry's end, so bytes stored after it in the archive never show: with
  // size 100, offset 90 and count 16, 10 bytes are read. The check above keeps this difference
  // positive.
  count = std::min(count, size_ - offset);
  std::string out(static_cast<size_t>(count), '\0');
  std::error_code error;
  const int64_t got = ReadAt(file_, base_ + offset, out.data(), count, error);
  // A failed read leaves an empty string, just as a read past the end does; the error code is
  // dropped, so callers cannot tell the two apart.
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

ByteSource SourceOf(const EntryData& data) {
  return ByteSource{[&data](int64_t offset, int64_t count) { return data.Read(offset, count); }, data.Size()};
}

bool LooksLikeText(const std::string& bytes) {
  if (bytes.empty()) return false;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == 0x1a) continue;  // 1A: DOS end
    if (b < 32 || b == 127) return false;
  }
  // Bytes from 128 up pass, so text in an 8-bit code page still counts as text.
  return true;
}

ViewKind ViewKindFor(const std::string& name, const std::string& head) {
  switch (EntryKindOf(name)) {
    case EntryKind::EncodedText: return ViewKind::Txb;
    case EntryKind::Text:
    case EntryKind::Mission: return ViewKind::Text;
    case EntryKind::Image: return ViewKind::Image;
    case EntryKind::Palette: return ViewKind::Palette;
    default: break;  // the readers below know their files by name or by their first bytes
  }
  if (IsTextureFile(name, head)) return ViewKind::Textures;
  if (IsSoundFile(name, head)) return ViewKind::Sounds;
  if (IsHmpFile(name, head)) return ViewKind::Music;
  if (IsFontFile(name, head)) return ViewKind::Font;
  if (IsAnimFile(name, head)) return ViewKind::Frames;
  if (IsLevelFile(name, head)) return ViewKind::Level;
  // An empty head is not text, so an entry without bytes that nothing above claims gets the hex
  // view.
  return LooksLikeText(head) ? ViewKind::Text : ViewKind::Hex;
}

std::string DecodeTxb(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += b == '\n' ? '\n' : static_cast<char>(ZaltroTxbDecodeByte(b));
  }
  return out;
}

std::string HexLine(const std::string& bytes, int64_t offset) {
  char head[32];
  std::snprintf(head, sizeof head, "%08llx ", static_cast<unsigned long long>(offset));
  std::string line = head;
  std::string shown;
  for (int i = 0; i < HexBytesPerLine; ++i) {
    if (i == 8) line += ' ';
    if (i < static_cast<int>(bytes.size())) {
      const auto b = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", b);
      line += hex;
      shown += (b >= 32 && b < 127) ? static_cast<char>(b) : '.';
    } else {
      // Three blanks stand in for each missing byte, so the right-hand column of a short last line
      // stays aligned.
      line += "   ";
    }
  }
  return line + "  |" + shown + "|";
}

std::optional<std::array<uint32_t, 256>> DecodePalette(const std::string& bytes) {
  if (bytes.size() < 768) return std::nullopt;
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < 256; ++i) {
    uint32_t rgb = 0;
    for (size_t k = 0; k < 3; ++k) {
      const unsigned v = static_cast<unsigned char>(bytes[i * 3 + k]) & 0x3f;
      // Adding 31 before dividing by 63 rounds to nearest: 32 gives 8191 / 63 = 130, and 63 gives
      // 255. The shift leaves the first of the three values in the top byte.
      rgb = (rgb << 8) | ((v * 255 + 31) / 63);
    }
    colours[i] = rgb;
  }
  return colours;
}

std::optional<std::vector<uint8_t>> DecodeFadeTables(const std::string& bytes) {
  if (bytes.size() != PaletteFileSize) return std::nullopt;
  std::vector<uint8_t> fades(bytes.begin() + 768, bytes.end());
  // The exact size check makes fades 34 * 256 = 8704 bytes, so the last write, at 33 * 256 + 255 =
  // 8703, lands on its final byte.
  for (size_t level = 0; level < FadeLevels; ++level) fades[level * 256 + 255] = 255;
  return fades;
}

}  // namespace zaltro
