// The viewer's pieces without a window: the kind of view, the TXB and hex text, the
// palette, the pictures (pixel for pixel against what each fixture holds), and entry data
// read from the archive or an outside file a piece at a time, also for a 1 GiB entry.
#include "archive/entry_view.h"

#include <fcntl.h>
#include <unistd.h>

#include "archive/image_decode.h"
#include "hog_fixture.h"
#include "image_fixtures.h"
#include "app/hog_commands.h"

namespace zaltro::test {
namespace {

TEST(EntryView, TheKindComesFromTheNameThenFromTheBytes) {
  struct Case {
    const char* name;
    const char* head;
    ViewKind kind;
  };
  const Case cases[] = {
      {"BRIEF.TXB", "\xfb\xb0", ViewKind::Txb},      {"notes.txt", "\x01\x02", ViewKind::Text},
      {"M.MSN", "name = x", ViewKind::Text},          {"m.mn2", "", ViewKind::Text},
      {"x.lst", "a", ViewKind::Text},                 {"TITLE.PCX", "\x0a\x05", ViewKind::Image},
      {"a.bbm", "FORM", ViewKind::Image},             {"a.LBM", "FORM", ViewKind::Image},
      {"a.iff", "FORM", ViewKind::Image},             {"GROUPA.256", "\x3f\x01", ViewKind::Palette},
      {"readme", "Just text\r\n\tindented\r\n", ViewKind::Text},
      {"level01.rdl", "LVLP\x01\x00", ViewKind::Level}, {"LEVEL.RL2", "", ViewKind::Level},
      {"shareware.sdl", "x", ViewKind::Level},        {"x.dat", "LVLP", ViewKind::Level},
      {"empty.dat", "", ViewKind::Hex},
      // The extension is what follows the last dot: a name without one is known by its bytes.
      {"RDLNOTES", "\x01\x02", ViewKind::Hex},     {"TXBNOTES", "plain", ViewKind::Text},
      {"brief.txb.old", "plain", ViewKind::Text},    {"a.b.txb", "\xfb", ViewKind::Txb},
      {"del.dat", "abc\x7f", ViewKind::Hex},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewKindFor(c.name, c.head), c.kind) << c.name;
  }
}

TEST(EntryView, TxbDecodesAsTheGameReadsIt) {
  EXPECT_EQ(DecodeTxb("\xFB\xB0\xF2\xF2\x32\x0A\x3C\x32\x75\xF2\xF0\x0A"), "Hello\nWorld\n");
  EXPECT_EQ(DecodeTxb(""), "");
}

TEST(EntryView, HexLinesShowOffsetsBytesAndPrintableCharacters) {
  EXPECT_EQ(HexLine(std::string("Hello, world!\x00\x01\xff", 16), 0x10),
            "00000010  48 65 6c 6c 6f 2c 20 77  6f 72 6c 64 21 00 01 ff  |Hello, world!...|");
  EXPECT_EQ(HexLine(std::string("ab", 2), 0x3fffffff0LL),
            "3fffffff0  61 62                                             |ab|");
}

TEST(EntryView, APaletteScalesItsSixBitValues) {
  const auto colours = DecodePalette(MakePalette256());
  ASSERT_TRUE(colours.has_value());
  EXPECT_EQ((*colours)[0], 0x00ff82u);    // 0, 63, 32
  EXPECT_EQ((*colours)[1], 0x04fb82u);    // 1 -> 4, 62 -> 251
  EXPECT_EQ((*colours)[63], 0xff0082u);
  EXPECT_EQ((*colours)[64], 0x00ff82u);
  EXPECT_FALSE(DecodePalette(std::string(767, '\0')).has_value());
}

TEST(EntryView, PicturesDecodePixelForPixel) {
  const std::pair<const char*, PictureFixture> fixtures[] = {
      {"8-bit RLE PCX", MakePcx()}, {"ILBM", MakeIlbm()}, {"PBM", MakePbm()},
      {"PBM of an odd width", MakePbm(3)}, {"PBM of 20 pixels a row", MakePbm(20)}};
  for (const auto& [what, f] : fixtures) {
    SCOPED_TRACE(what);
    std::string error;
    const auto image = DecodeImage(f.Bytes, error);
    ASSERT_TRUE(image.has_value()) << error << " (" << f.Bytes.size() << " bytes)";
    EXPECT_EQ(image->Width, f.Width);
    EXPECT_EQ(image->Height, f.Height);
    ASSERT_EQ(image->Pixels.size(), f.Pixels.size());
    for (size_t i = 0; i < f.Pixels.size(); ++i)
      EXPECT_EQ(image->Pixels[i], f.Pixels[i]) << "pixel " << i;
  }
}

// The PCX with its bottom edge above its top: no rows (found by the fuzz target).
std::string NoRows(std::string pcx) {
  pcx[6] = 1;   // top 1
  pcx[10] = 0;  // bottom 0
  return pcx;
}

// A line of 65,535 bytes, which the decoder would take for a negative number (found by
// the fuzz target).
std::string WideLines(std::string pcx) {
  pcx[66] = '\xff';
  pcx[67] = '\xff';
  return pcx;
}

// The PBM with its BODY chunk told and given one byte fewer than its rows need.
std::string ShortBody(std::string pbm) {
  const size_t body = pbm.find("BODY");
  const uint32_t size = (static_cast<unsigned char>(pbm[body + 6]) << 8) | static_cast<unsigned char>(pbm[body + 7]);
  pbm[body + 7] = static_cast<char>(size - 2);
  pbm.erase(body + 8 + size - 2, 2);
  return pbm;
}
std::string FourPlanes(std::string pbm) {
  pbm[pbm.find("BMHD") + 16] = 4;
  return pbm;
}

TEST(EntryView, WhatIsNoPictureSaysSo) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "The picture is empty"},
      {"not a picture at all", "This is not a PCX or IFF picture"},
      {MakePcx().Bytes.substr(0, 20), ""},           // cut inside its header
      {NoRows(MakePcx().Bytes), "The picture cannot be read: its PCX header is damaged"},
      {WideLines(MakePcx().Bytes), "The picture cannot be read: its PCX header is damaged"},
      {MakeIlbm().Bytes.substr(0, 30), ""},
      {MakePbm().Bytes.substr(0, MakePbm().Bytes.size() - 4),
       "The picture cannot be read: a chunk runs past its end"},
      {ShortBody(MakePbm().Bytes), "The picture cannot be read: its BODY chunk ends early"},
      {FourPlanes(MakePbm().Bytes),
       "The picture cannot be read: a chunky picture of 4 bits a pixel, masking 0, compression 1 "
       "is not one Deluxe Paint writes"},
  };
  for (const auto& [bytes, message] : cases) {
    std::string error;
    EXPECT_FALSE(DecodeImage(bytes, error).has_value()) << bytes.size();
    EXPECT_FALSE(error.empty());
    if (!message.empty()) {
      EXPECT_EQ(error, message);
    }
  }
}

class EntryDataTest : public HogTest {};

TEST_F(EntryDataTest, ReadsPiecesFromTheArchiveAndFromAnAddedFile) {
  const std::string hog = Put("V.HOG", MakeHog({{"a.rdl", "0123456789"}, {"b.txt", "text"}}));
  Load(hog);
  const std::string added = Put("added.dat", "outside data");
  ASSERT_GE(AddOrReplaceEntry(state, ui, "added.dat", added), 0);
  EntryData a, b;
  ASSERT_TRUE(OpenEntryData(a, state, ui, 0));
  EXPECT_EQ(a.Size(), 10);
  EXPECT_EQ(a.Name(), "a.rdl");
  EXPECT_EQ(a.Read(3, 4), "3456");
  EXPECT_EQ(a.Read(8, 100), "89");  // no further than the entry
  EXPECT_EQ(a.Read(10, 1), "");
  ASSERT_TRUE(OpenEntryData(b, state, ui, 2));
  EXPECT_EQ(b.Read(0, 100), "outside data");
  // The data stays the one opened when the table changes under the viewer.
  RemoveEntry(state, 0);
  EXPECT_EQ(a.Read(0, 3), "012");
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

TEST_F(EntryDataTest, AnArchiveReplacedSinceItWasReadIsRefused) {
  const std::string hog = Put("V.HOG", MakeHog({{"a.rdl", "0123456789"}}));
  Load(hog);
  WriteFile(hog, MakeHog({{"other.rdl", "something else"}}));
  EntryData a;
  EXPECT_FALSE(OpenEntryData(a, state, ui, 0));
  EXPECT_EQ(ui.Messages.size(), 1u);
  EXPECT_FALSE(OpenEntryData(a, state, ui, 5));  // no such entry
}

TEST_F(EntryDataTest, AGibibyteEntryOpensAtOnceAndReadsAnywhere) {
  // A sparse archive: one header declaring 1 GiB, the data a hole but for its last bytes.
  const int64_t size = 1LL << 30;
  const std::string hog = Put("BIG.HOG", "DHF" + RawHeader("big.dat", static_cast<int32_t>(size)));
  const int fd = ::open(hog.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "END", 3, 20 + size - 3), 3);
  ::close(fd);
  Load(hog);
  EntryData big;
  ASSERT_TRUE(OpenEntryData(big, state, ui, 0));
  EXPECT_EQ(big.Size(), size);
  EXPECT_EQ(big.Read(size - 3, 16), "END");
  EXPECT_EQ(big.Read(size / 2, 4), std::string(4, '\0'));
}

}  // namespace
}  // namespace zaltro::test
