#include "archive/texture_files.h"

#include <algorithm>

#include "archive/entry_types.h"
#include "platform/paths.h"

// Sources of the rules below are DXX-Rebirth's (github dxx-rebirth/dxx-rebirth); lines as of
// commit b86072941288.

namespace zaltro {

namespace {

constexpr int64_t D2HeaderSize = 18;  // DiskBitmapHeader with wh_extra (piggy.cpp:190-206)
constexpr int64_t D1HeaderSize = 17;  // the same without it (piggy.cpp:204)
constexpr int64_t SoundHeaderSize = 20;  // DiskSoundHeader (piggy.cpp:211-217)

std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The header's fields that D1 and D2 share; the width, height and name rules differ.
BitmapHeader CommonHeader(const std::string& b, size_t at, uint8_t dflags) {
  BitmapHeader h;
  h.BaseName = FieldName(b, at, 8);
  // DBM_FLAG_ABM: one frame of an animation, shown as "%.8s#%d" (piggy.cpp:257-264).
  if (dflags & 0x40) {
    h.Frame = dflags & 0x3f;
    h.Name = h.BaseName + "#" + std::to_string(h.Frame);
  } else {
    h.Name = h.BaseName;
  }
  return h;
}

// The D2 header (DiskBitmapHeader_read, piggy.cpp:314-330).
BitmapHeader D2Header(const std::string& b, size_t at, int64_t dataStart) {
  BitmapHeader h = CommonHeader(b, at, static_cast<uint8_t>(U8(b, at + 8)));
  const unsigned whExtra = U8(b, at + 11);
  // 12-bit width and height (piggy.cpp:714-717).
  h.Width = static_cast<int>(U8(b, at + 9) + ((whExtra & 0x0f) << 8));
  h.Height = static_cast<int>(U8(b, at + 10) + ((whExtra & 0xf0) << 4));
  h.Flags = static_cast<uint8_t>(U8(b, at + 12) & 0x2f);  // BM_FLAGS_TO_COPY (:182)
  h.AvgColour = static_cast<uint8_t>(U8(b, at + 13));
  h.Offset = dataStart + Le32(b, at + 14);
  return h;
}

// The D1 header: DBM_FLAG_LARGE (0x80) adds 256 to the width (piggy.cpp:146, :577).
BitmapHeader D1Header(const std::string& b, size_t at, int64_t dataStart) {
  const auto dflags = static_cast<uint8_t>(U8(b, at + 8));
  BitmapHeader h = CommonHeader(b, at, dflags);
  h.Width = static_cast<int>(U8(b, at + 9) + ((dflags & 0x80) ? 256 : 0));
  h.Height = static_cast<int>(U8(b, at + 10));
  h.Flags = static_cast<uint8_t>(U8(b, at + 11) & 0x2f);
  h.AvgColour = static_cast<uint8_t>(U8(b, at + 12));
  h.Offset = dataStart + Le32(b, at + 13);
  return h;
}

SoundHeader ReadSoundHeader(const std::string& b, size_t at, int64_t dataStart) {
  SoundHeader s;
  s.Name = FieldName(b, at, 8);
  s.Length = Le32(b, at + 8);
  s.DataLength = Le32(b, at + 12);
  s.Offset = dataStart + Le32(b, at + 16);
  return s;
}

// The Mac D2 PIGs, known only by their exact sizes; their colours 0 and 255 are swapped
// (piggy.cpp:84-92, :1322-1340).
bool IsMacD2PigSize(int64_t size) {
  for (const int64_t s : {5013035, 4909916, 4969035, 4929684, 4923425, 4832403})
    if (size == s) return true;
  return false;
}

// The D1 descent.pig variants by exact size (common/main/piggy.h:55-66).
struct D1Variant {
  int64_t Size;
  const char* Label;
  bool Shareware;  // PC shareware: sounds stored as IMA ADPCM (piggy.cpp:1221-1225)
  bool Mac;
};
constexpr D1Variant D1Variants[] = {
    {5092871, "PC shareware 1.0-1.4, before RLE", true, false},
    {2529454, "PC shareware 1.0-1.2", true, false},
    {2509799, "PC shareware 1.4", true, false},
    {7640220, "PC registered 1.0, before RLE", false, false},
    {4520145, "PC registered 1.0", false, false},
    {4920305, "PC registered 1.4-1.5", false, false},
    {5039735, "OEM 1.0", false, false},
    {3975533, "Mac registered", false, true},
    {2714487, "Mac shareware", false, true},
};

// Where a bitmap's data would end, for the check against the file's size: its pixels when
// raw, its int32 size field when run-length encoded (the rows are checked when decoded).
int64_t DataNeeded(const BitmapHeader& h) {
  return (h.Flags & BitmapFlag::Rle) ? 4 : static_cast<int64_t>(h.Width) * h.Height;
}

void CheckPlacement(TextureFile& t, int64_t size) {
  for (const BitmapHeader& h : t.Bitmaps)
    if (h.Offset > size || DataNeeded(h) > size - h.Offset)
      t.Problems.push_back("bitmap " + h.Name + " lies past the end of the file");
}

bool ReadD2Directory(const ByteSource& f, TextureFile& t, bool pog, std::string& error) {
  std::string head;
  f.ReadExactly(0, 12, head);
  const uint32_t version = Le32(head, 4);
  const uint32_t count = Le32(head, 8);
  const uint32_t wanted = pog ? 1 : 2;  // PIGFILE_VERSION (piggy.cpp:169); DPOG v1 (:1719-1721)
  if (version != wanted) {
    error = std::string(pog ? "a POG" : "a PIG") + " of version " + std::to_string(version) +
            "; the game reads only version " + std::to_string(wanted);
    return false;
  }
  if (count > MaxDirectoryCount) {
    error = "it says it holds " + std::to_string(count) + " bitmaps; the game takes at most " +
            std::to_string(D2MaxBitmaps);
    return false;
  }
  const int64_t n = count;
  const int64_t indexBytes = pog ? 2 * n : 0;
  const int64_t table = 12 + indexBytes + D2HeaderSize * n;
  std::string dir;
  if (!f.ReadExactly(12, table - 12, dir)) {
    error = "its table of " + Count(n, "bitmap", "bitmaps") + " runs past the end of the file";
    return false;
  }
  // Bitmap i lies at data_start + offset (piggy.cpp:697-723); a POG's data starts after
  // its indexes and headers (load_bitmap_replacements, piggy.cpp:1703-1760).
  t.Bitmaps.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    BitmapHeader h = D2Header(dir, static_cast<size_t>(indexBytes + D2HeaderSize * i), table);
    if (pog) {
      h.Replaces = static_cast<int>(Le16(dir, static_cast<size_t>(2 * i)));
      // The game does not check these (GameBitmaps[bi] unchecked): index 0 is its built-in
      // bogus bitmap and there are no more than MAX_BITMAP_FILES.
      if (h.Replaces == 0 || h.Replaces >= D2MaxBitmaps)
        t.Problems.push_back("bitmap " + h.Name + " replaces bitmap " + std::to_string(h.Replaces) +
                             ", which the game does not have");
    }
    t.Bitmaps.push_back(std::move(h));
  }
  if (!pog && n > D2MaxBitmaps)
    t.Problems.push_back("it holds " + std::to_string(n) + " bitmaps; the game reads at most " +
                         std::to_string(D2MaxBitmaps));
  return true;
}

// The D1 layout: a directory at 0 (before 1.4) or at the int32 offset stored at 0; the
// content test of D1X's loader for custom files (load_pig1, d1x-rebirth/main/custom.cpp:108-128)
// tells them apart, and the exact size names the variant (properties_init, piggy.cpp:497-637).
bool ReadD1Directory(const ByteSource& f, TextureFile& t, std::string& error) {
  std::string head;
  if (!f.ReadExactly(0, 4, head)) {
    error = "it is too short for a Descent 1 PIG";
    return false;
  }
  const D1Variant* variant = nullptr;
  for (const D1Variant& v : D1Variants)
    if (v.Size == f.Size) variant = &v;
  t.Variant = std::string("Descent 1 PIG (") + (variant ? variant->Label : "custom") + ")";
  t.MacColours = variant && variant->Mac;
  const uint32_t first = Le32(head, 0);
  int64_t start = 0;
  if (first > static_cast<uint32_t>(D1MaxBitmaps)) {
    if (first >= static_cast<uint64_t>(f.Size)) {
      error = "its directory offset " + std::to_string(first) + " lies past the end of the file";
      return false;
    }
    start = first;
  }
  std::string counts;
  if (!f.ReadExactly(start, 8, counts)) {
    error = "its directory lies past the end of the file";
    return false;
  }
  const uint32_t bitmaps = Le32(counts, 0), sounds = Le32(counts, 4);
  if (bitmaps > MaxDirectoryCount || sounds > MaxDirectoryCount) {
    error = "it says it holds " + std::to_string(bitmaps) + " bitmaps and " +
            std::to_string(sounds) + " sounds; the game takes at most " +
            std::to_string(D1MaxBitmaps) + " bitmaps";
    return false;
  }
  const int64_t tableSize = D1HeaderSize * bitmaps + SoundHeaderSize * sounds;
  std::string dir;
  if (!f.ReadExactly(start + 8, tableSize, dir)) {
    error = "its table of " + Count(bitmaps, "bitmap", "bitmaps") + " and " +
            Count(sounds, "sound", "sounds") + " runs past the end of the file";
    return false;
  }
  // Bitmap and sound offsets count from the end of the table (piggy.cpp:569, :614).
  const int64_t dataStart = start + 8 + tableSize;
  t.Bitmaps.reserve(bitmaps);
  for (uint32_t i = 0; i < bitmaps; ++i) {
    BitmapHeader h = D1Header(dir, static_cast<size_t>(D1HeaderSize * i), dataStart);
    // The Mac data's full-screen pictures are stored with a width and height the byte
    // fields cannot hold (piggy.cpp:586-596).
    if (t.MacColours) {
      const std::string lower = ToLowerAscii(h.BaseName);
      const bool cockpit = lower.rfind("cockpit", 0) == 0, rear = lower.rfind("rearview", 0) == 0;
      if (cockpit || rear || lower.rfind("status", 0) == 0) {
        h.Width = 640;
        if (cockpit || rear) h.Height = 480;
        if (h.Flags & BitmapFlag::Rle) h.Flags |= BitmapFlag::RleBig;
      }
    }
    t.Bitmaps.push_back(std::move(h));
  }
  for (uint32_t i = 0; i < sounds; ++i) {
    SoundHeader s = ReadSoundHeader(dir, static_cast<size_t>(D1HeaderSize * bitmaps + SoundHeaderSize * i),
                                    dataStart);
    s.Adpcm = variant && variant->Shareware;
    if (s.Offset > f.Size || s.DataLength > f.Size - s.Offset)
      t.Problems.push_back("sound " + s.Name + " lies past the end of the file");
    t.Sounds.push_back(std::move(s));
  }
  if (bitmaps > static_cast<uint32_t>(D1MaxBitmaps))
    t.Problems.push_back("it holds " + std::to_string(bitmaps) + " bitmaps; the game reads at most " +
                         std::to_string(D1MaxBitmaps));
  return true;
}

}  // namespace

bool IsTextureFile(const std::string& name, const std::string& head) {
  if (head.compare(0, 4, "PPIG") == 0 || head.compare(0, 4, "DPOG") == 0) return true;
  return EntryKindOf(name) == EntryKind::Textures;
}

std::optional<TextureFile> ReadTextureFile(const ByteSource& file, const std::string& name,
                                           std::string& error) {
  TextureFile t;
  std::string head;
  file.ReadExactly(0, std::min<int64_t>(12, file.Size), head);
  const bool d2 = head.size() >= 4 && head.compare(0, 4, "PPIG") == 0;
  const bool pog = head.size() >= 4 && head.compare(0, 4, "DPOG") == 0;
  if ((d2 || pog) && head.size() < 12) {
    error = "it ends inside its header";
    return std::nullopt;
  }
  if (d2) {
    t.Layout = TextureLayout::D2Pig;
    t.MacColours = IsMacD2PigSize(file.Size);
    t.Variant = t.MacColours ? "Descent 2 PIG (Mac)" : "Descent 2 PIG";
    if (!ReadD2Directory(file, t, false, error)) return std::nullopt;
  } else if (pog) {
    t.Layout = TextureLayout::Pog;
    t.Variant = "Descent 2 POG";
    if (!ReadD2Directory(file, t, true, error)) return std::nullopt;
  } else if (IsTextureFile(name, head)) {
    t.Layout = TextureLayout::D1Pig;
    if (!ReadD1Directory(file, t, error)) return std::nullopt;
  } else {
    error = "it is not a texture file";
    return std::nullopt;
  }
  CheckPlacement(t, file.Size);
  return t;
}

bool DecodeRleBitmap(const std::string& data, int width, int height, bool big,
                     std::vector<uint8_t>& pixels, std::string& error) {
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  pixels.assign(w * h, 255);
  const size_t rowBytes = big ? 2 : 1;
  size_t at = 4 + h * rowBytes;  // the size field, then one length per row (rle.cpp:595-640)
  if (data.size() < at) {
    error = "its row table runs past the end of its data";
    return false;
  }
  for (size_t y = 0; y < h; ++y) {
    const size_t length = big ? Le16(data, 4 + 2 * y) : U8(data, 4 + y);
    if (length > data.size() - at) {
      error = "row " + std::to_string(y) + " runs past the end of its data";
      return false;
    }
    const size_t end = at + length;
    uint8_t* row = pixels.data() + y * w;
    size_t x = 0;
    // gr_rle_decode (rle.cpp:53-105): a byte with its top three bits set is a run of its
    // low five bits of the next byte, 0xE0 ends the row; any other byte is one pixel.
    for (size_t p = at;;) {
      if (p >= end) {
        error = "row " + std::to_string(y) + " has no end within its length";
        return false;
      }
      const auto b = static_cast<uint8_t>(data[p++]);
      size_t count = 1;
      uint8_t colour = b;
      if ((b & 0xe0) == 0xe0) {
        count = b & 0x1f;
        if (count == 0) break;
        if (p >= end) {
          error = "row " + std::to_string(y) + " ends inside a run";
          return false;
        }
        colour = static_cast<uint8_t>(data[p++]);
      }
      if (count > w - x) {
        error = "row " + std::to_string(y) + " holds more than " + std::to_string(w) + " pixels";
        return false;
      }
      std::fill_n(row + x, count, colour);
      x += count;
    }
    at = end;
  }
  return true;
}

bool DecodeBitmap(const ByteSource& file, const TextureFile& textures, size_t index,
                  std::vector<uint8_t>& pixels, std::string& error) {
  const BitmapHeader& h = textures.Bitmaps.at(index);
  auto fail = [&](const std::string& what) {
    error = "bitmap " + h.Name + " " + what;
    return false;
  };
  if (h.Width == 0 || h.Height == 0) {
    pixels.clear();
    return true;
  }
  const int64_t pixelCount = static_cast<int64_t>(h.Width) * h.Height;
  std::string data;
  if (h.Flags & BitmapFlag::Rle) {
    const bool big = (h.Flags & BitmapFlag::RleBig) != 0;
    const int64_t rowTable = static_cast<int64_t>(h.Height) * (big ? 2 : 1);
    std::string table;
    if (!file.ReadExactly(h.Offset, 4 + rowTable, table))
      return fail("has a row table that runs past the end of the file");
    // The int32 size field counts itself (piggy.cpp:1265-1390), but what is read is what
    // the row table asks for: a hostile size field costs nothing.
    int64_t rows = 0;
    for (int y = 0; y < h.Height; ++y)
      rows += big ? Le16(table, 4 + 2 * static_cast<size_t>(y)) : U8(table, 4 + static_cast<size_t>(y));
    if (4 + rowTable + rows > file.Size - h.Offset) return fail("has rows that run past the end of the file");
    if (!file.ReadExactly(h.Offset, 4 + rowTable + rows, data)) return fail("could not be read");
    std::string what;
    if (!DecodeRleBitmap(data, h.Width, h.Height, big, pixels, what)) {
      error = "bitmap " + h.Name + ": " + what;
      return false;
    }
  } else {
    if (!file.ReadExactly(h.Offset, pixelCount, data)) return fail("lies past the end of the file");
    pixels.assign(data.begin(), data.end());
  }
  if (textures.MacColours)
    for (uint8_t& p : pixels) p = p == 0 ? 255 : p == 255 ? 0 : p;  // swap_0_255
  return true;
}

std::string BitmapFlagText(uint8_t flags) {
  std::string text;
  for (auto [bit, name] : {std::pair{BitmapFlag::Transparent, "T"}, std::pair{BitmapFlag::SuperTransparent, "S"},
                           std::pair{BitmapFlag::NoLighting, "NL"}, std::pair{BitmapFlag::Rle, "RLE"},
                           std::pair{BitmapFlag::RleBig, "BIG"}})
    if (flags & bit) {
      if (!text.empty()) text += ' ';
      text += name;
    }
  return text.empty() ? "-" : text;
}

std::string BitmapFileStem(const BitmapHeader& bitmap) {
  return bitmap.Frame < 0 ? bitmap.BaseName : bitmap.BaseName + "-" + std::to_string(bitmap.Frame);
}

}  // namespace zaltro
