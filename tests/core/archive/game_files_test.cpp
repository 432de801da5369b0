// The decoders of the game's own files against fixtures made from their layouts: texture
// files (D2 PIG, POG, D1 PIG and its variants), sounds, HMP to MIDI, fonts, fade tables and
// the PNG writer (read back through libpng's own reader).
#include <cmath>

#include <gtest/gtest.h>
#include <png.h>

#include "archive/anim_files.h"
#include "archive/entry_view.h"
#include "archive/font_files.h"
#include "archive/image_decode.h"
#include "archive/music_files.h"
#include "archive/png_file.h"
#include "archive/sound_files.h"
#include "archive/texture_files.h"
#include "game_fixtures.h"
#include "image_fixtures.h"

namespace zaltro::test {
namespace {

// Pixel i is from + 7 * i, cut to a byte. As 7 is odd, no value comes twice within 256 pixels, so
// a shifted or dropped pixel shows up in a comparison. Ramp(16) runs 0, 7, 14 up to 105; in
// Ramp(260) pixel 256 is 0 again.
std::vector<uint8_t> Ramp(int count, int from = 0) {
  std::vector<uint8_t> p(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>((from + i * 7) & 0xff);
  return p;
}

// The bitmaps the layout calls for: raw; RLE with a literal 0xE5 pixel (stored as E1 E5)
// and runs; RLE with 16-bit row lengths (rows over 255 bytes); 300 wide (width bit 8 in
// wh_extra); a frame of an animation.
std::vector<FixtureBitmap> SampleBitmaps() {
  // Four rows of four pixels: a literal E5 before a run of three, a full-row run, a literal FF
  // before three plain pixels, and a run again. E5 and FF lie in the range of the run codes, so
  // they cannot be stored as plain bytes.
  std::vector<uint8_t> runs = {0xe5, 1, 1, 1, 9, 9, 9, 9, 0xff, 2, 3, 4, 5, 5, 5, 5};
  // E0 and E1 take turns, so no two neighbours can share a run, and each pixel costs two bytes. A
  // row of 300 comes to 600 bytes and its end code, too long for an 8-bit row length.
  std::vector<uint8_t> busy(300 * 3);
  for (size_t i = 0; i < busy.size(); ++i) busy[i] = static_cast<uint8_t>(0xe0 + i % 2);  // every one E1 xx
  // The tests pick bitmaps by their place in this list (1 is the RLE one, 2 the one with 16-bit
  // row lengths, 4 the animation frame), so a new one belongs at the end. The number after the
  // size is the flags: 8 marks RLE and 32 the 16-bit row lengths.
  return {Bitmap("raw", 4, 4, 0, Ramp(16)),
          Bitmap("rle", 4, 4, 8 | 1, runs),
          Bitmap("big", 300, 3, 8 | 32 | 2, busy),
          Bitmap("wide", 300, 2, 4, Ramp(600, 3)),
          Bitmap("door01", 2, 2, 0, {1, 2, 3, 4}, 3)};
}

TEST(TextureFiles, AD2PigDecodesEveryBitmapAsItsLayoutGives) {
  const auto bitmaps = SampleBitmaps();
  // 4 bytes of size, three 2-byte row lengths, then three rows of more than 255 bytes on average:
  // at least one row length cannot fit in a byte. Without this check a change of the fixture could
  // quietly stop testing the 16-bit case.
  ASSERT_GT(bitmaps[2].Data.size(), 4u + 6u + 255u * 3u);  // the rows need 16-bit lengths
  const std::string pig = MakeD2Pig(bitmaps);
  std::string error;
  const auto t = ReadTextureFile(BytesSource(pig), "groupa.pig", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->Layout, TextureLayout::D2Pig);
  EXPECT_EQ(t->Variant, "Descent 2 PIG");
  EXPECT_TRUE(t->Problems.empty());
  ASSERT_EQ(t->Bitmaps.size(), bitmaps.size());
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    const BitmapHeader& h = t->Bitmaps[i];
    EXPECT_EQ(h.Width, bitmaps[i].Width) << i;
    EXPECT_EQ(h.Height, bitmaps[i].Height) << i;
    EXPECT_EQ(h.Flags, bitmaps[i].Flags) << i;
    EXPECT_EQ(h.AvgColour, bitmaps[i].Avg) << i;
    std::vector<uint8_t> pixels;
    // The result of ReadTextureFile holds the directory, not the pixels, so the decoder is handed
    // the same source again and finds the data of bitmap i through the directory.
    ASSERT_TRUE(DecodeBitmap(BytesSource(pig), *t, i, pixels, error)) << error;
    EXPECT_EQ(pixels, bitmaps[i].Pixels) << bitmaps[i].Name;
  }
  // A frame's name is the stored name, a # and the frame number. The file stem has a dash in place
  // of the #.
  EXPECT_EQ(t->Bitmaps[4].Name, "door01#3");
  EXPECT_EQ(t->Bitmaps[4].Frame, 3);
  EXPECT_EQ(BitmapFileStem(t->Bitmaps[4]), "door01-3");
  EXPECT_EQ(BitmapFlagText(t->Bitmaps[2].Flags), "S RLE BIG");
  // The fixture stores the literal 0xE5 as a run of one.
  EXPECT_EQ(bitmaps[1].Data.substr(8, 2), "\xe1\xe5");
}

TEST(TextureFiles, TallAndWideBitmapsTakeTheExtraBitsOfBoth) {
  // 12-bit sizes: width 0x123 (291), height 0x201 (513), both past a byte.
  const FixtureBitmap b = Bitmap("tall", 0x123, 0x201, 0, std::vector<uint8_t>(0x123 * 0x201, 7));
  const std::string pig = MakeD2Pig({b});
  // The directory starts after a 12-byte header, and wh_extra is byte 11 of its entry, behind the
  // 8-byte name, the flags, and the low bytes of width and height. The low nibble holds width bits
  // 8 to 11 and the high nibble those of the height: 0x123 and 0x201 leave 1 and 2, hence 0x21.
  EXPECT_EQ(static_cast<unsigned char>(pig[12 + 11]), 0x21u);  // wh_extra: width 1, height 2
  std::string error;
  const auto t = ReadTextureFile(BytesSource(pig), "x.pig", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->Bitmaps[0].Width, 0x123);
  EXPECT_EQ(t->Bitmaps[0].Height, 0x201);
}

TEST(TextureFiles, APogNamesTheBitmapEachReplacementReplaces) {
  const auto bitmaps = SampleBitmaps();
  // The first list gives the number each bitmap replaces, in the order of the second list. Number
  // 0 is there to bring out the problem checked below.
  const std::string pog = MakePog({12, 0}, {bitmaps[0], bitmaps[1]});
  std::string error;
  const auto t = ReadTextureFile(BytesSource(pog), "level01.pog", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->Layout, TextureLayout::Pog);
  ASSERT_EQ(t->Bitmaps.size(), 2u);
  EXPECT_EQ(t->Bitmaps[0].Replaces, 12);
  EXPECT_EQ(t->Bitmaps[1].Replaces, 0);
  ASSERT_EQ(t->Problems.size(), 1u);
  EXPECT_EQ(t->Problems[0], "bitmap rle replaces bitmap 0, which the game does not have");
  std::vector<uint8_t> pixels;
  // A listed problem does not stop the decoder: the bitmap that replaces number 0 still gives its
  // pixels. Being the second one, it also needs a data offset that counts the first one's bytes.
  ASSERT_TRUE(DecodeBitmap(BytesSource(pog), *t, 1, pixels, error)) << error;
  EXPECT_EQ(pixels, bitmaps[1].Pixels);
}

// One set of bitmaps and sounds is written in several layouts and must read back the same from
// each. What may differ is the variant's name and, for the Mac file, the colours.
TEST(TextureFiles, D1PigsAreToldApartByContentAndNamedBySize) {
  const std::vector<FixtureBitmap> bitmaps = {Bitmap("large", 260, 1, 0, Ramp(260)),
                                              Bitmap("eclip", 2, 1, 8, {5, 0}, 2)};
  const std::vector<FixtureSound> sounds = {{"laser", std::string("\x10\x20\x30", 3), 0}};
  struct Case {
    const char* what;
    uint32_t directoryAt;
    size_t padTo;
    const char* variant;
    bool mac;
  };
  // The last three cases have the same directory offset and differ in the length the file is
  // padded to, so the length alone must pick the variant. A length that matches no known release
  // gives the custom name.
  const Case cases[] = {
      {"old layout, counts at 0", 0, 0, "Descent 1 PIG (custom)", false},
      {"directory at an offset", 5000, 0, "Descent 1 PIG (custom)", false},
      {"registered 1.4 by its size", 5000, 4920305, "Descent 1 PIG (PC registered 1.4-1.5)", false},
      {"Mac by its size", 5000, 3975533, "Descent 1 PIG (Mac registered)", true},
  };
  for (const Case& c : cases) {
    const std::string pig = MakeD1Pig(bitmaps, sounds, c.directoryAt, c.padTo);
    std::string error;
    const auto t = ReadTextureFile(BytesSource(pig), "descent.pig", error);
    ASSERT_TRUE(t) << c.what << ": " << error;
    EXPECT_EQ(t->Variant, c.variant) << c.what;
    ASSERT_EQ(t->Bitmaps.size(), 2u) << c.what;
    // 260 does not fit in the width byte, which holds 260 - 256 = 4; the flag adds the 256 back.
    EXPECT_EQ(t->Bitmaps[0].Width, 260) << c.what;  // DBM_FLAG_LARGE
    EXPECT_EQ(t->Bitmaps[1].Name, "eclip#2") << c.what;
    // Bitmap 1 holds the pixels 5 and 0. Read as Mac data the 0 must come out as 255 while the 5
    // stays, so a swap that is left out, or one made for a PC file, is caught here.
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeBitmap(BytesSource(pig), *t, 1, pixels, error)) << error;
    // The Mac data keeps colours 0 and 255 swapped.
    EXPECT_EQ(pixels, (c.mac ? std::vector<uint8_t>{5, 255} : std::vector<uint8_t>{5, 0})) << c.what;
    ASSERT_EQ(t->Sounds.size(), 1u) << c.what;
    std::vector<uint8_t> samples;
    ASSERT_TRUE(DecodeSound(BytesSource(pig), t->Sounds[0], samples, error)) << error;
    EXPECT_EQ(samples, (std::vector<uint8_t>{0x10, 0x20, 0x30})) << c.what;
  }
}

TEST(TextureFiles, TheSharewarePigStoresItsSoundsAsAdpcm) {
  // Two codes a byte, low nibble first: 0x70 is code 0 then code 7.
  const std::vector<FixtureSound> sounds = {{"beep", std::string("\x70\x07", 2), 4}};
  // The padded length is what marks this file as shareware, and with it the sounds as ADPCM. The
  // sound has two bytes of data but a length of 4, since each byte gives two samples.
  const std::string pig = MakeD1Pig({}, sounds, 0, 2529454);
  std::string error;
  const auto t = ReadTextureFile(BytesSource(pig), "descent.pig", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->Variant, "Descent 1 PIG (PC shareware 1.0-1.2)");
  ASSERT_EQ(t->Sounds.size(), 1u);
  EXPECT_TRUE(t->Sounds[0].Adpcm);
  std::vector<uint8_t> samples;
  ASSERT_TRUE(DecodeSound(BytesSource(pig), t->Sounds[0], samples, error)) << error;
  // By the step table: code 0 adds step/8 = 0 (step 7), index stays 0; code 7 adds
  // 7 + 3 + 1 + 0 = 11; then code 7 at step 10 (index 2) adds 10+5+2+1 = 18 -> 29; code 0
  // at step 16 (index 8) adds 2 -> 31. Each sample is (predicted >> 8) ^ 0x80.
  EXPECT_EQ(samples, (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x80}));
  // The four codes above barely move the signal, so they all round to the middle value 0x80 and
  // say little about growth. Here 80 codes of 7, the largest upward code, must lift it past 0xc0,
  // which stands for a predicted value of 0x4000 (16384).
  const std::vector<uint8_t> loud = DecodeSharewareAdpcm(std::string(40, '\x77'));
  ASSERT_EQ(loud.size(), 80u);
  EXPECT_GT(loud.back(), 0xc0);  // a steady climb, near the top after 80 steps
}

// The textbook IMA ADPCM encoder, here to make the shareware data from a known signal.
std::string EncodeAdpcm(const std::vector<int>& signal) {
  // How far each code moves the place in the step table. Codes 0 to 3 mean the step was large
  // enough and shrink it by one place; 4 to 7 grow it by 2 to 8. The second half repeats the first
  // because bit 3 is only the sign.
  static const int indexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  static const int steps[89] = {
      7,    8,    9,    10,   11,   12,   13,   14,   16,   17,   19,   21,    23,    25,    28,    31,
      34,   37,   41,   45,   50,   55,   60,   66,   73,   80,   88,   97,    107,   118,   130,   143,
      157,  173,  190,  209,  230,  253,  279,  307,  337,  371,  408,  449,   494,   544,   598,   658,
      724,  796,  876,  963,  1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,  2272,  2499,  2749,  3024,
      3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899,
      15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  // The data has no header to carry a starting state, so encoder and decoder must both begin at 0
  // and 0.
  int predicted = 0, index = 0;
  std::string out;
  for (size_t i = 0; i < signal.size(); ++i) {
    const int step = steps[index];
    // The difference is taken from what the decoder will have reached, not from the previous input
    // sample. That way the rounding of one sample is made good by the next instead of adding up.
    int diff = signal[i] - predicted, code = 0;
    if (diff < 0) {
      code = 8;
      diff = -diff;
    }
    // The decoder adds an eighth of the step whatever the code says, so delta has to start with
    // it. Example: with step 7 and a difference of 999, all three tests below pass, the code is 7
    // and delta is 0 + 7 + 3 + 1 = 11; the index then goes from 0 to 8, where the step is 16.
    int delta = step >> 3;
    if (diff >= step) { code |= 4; diff -= step; delta += step; }
    if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
    if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
    // The same limits as in the decoder: 16 bits for the value and 0 to 88 for the place in the
    // table. Clamping on one side alone would let the two drift apart.
    predicted = std::clamp(predicted + ((code & 8) ? -delta : delta), -32768, 32767);
    index = std::clamp(index + indexTable[code], 0, 88);
    // An even sample opens a new byte in its low nibble and the odd one after it fills the high
    // nibble. A signal of odd length would leave a high nibble of 0, which decodes as one extra
    // sample.
    if (i % 2 == 0) out += static_cast<char>(code);
    else out.back() = static_cast<char>(static_cast<unsigned char>(out.back()) | (code << 4));
  }
  return out;
}

TEST(SoundFiles, AdpcmOfASineDecodesToTheSine) {
  std::vector<int> sine;
  // The peak of 20000 stays inside 16 bits, and a period is about 126 samples, slow enough for the
  // step to follow. The even count of 2000 makes the decoded size equal to the signal's.
  for (int i = 0; i < 2000; ++i) sine.push_back(static_cast<int>(20000 * std::sin(i * 0.05)));
  const std::vector<uint8_t> decoded = DecodeSharewareAdpcm(EncodeAdpcm(sine));
  ASSERT_EQ(decoded.size(), sine.size());
  // After the first few dozen samples (the step grows to the signal), every sample lies
  // within a few steps of 8-bit resolution of the signal.
  for (size_t i = 100; i < sine.size(); ++i) {
    // The top byte of the 16-bit sample, moved from signed to unsigned as in 8-bit sound: 20000 >>
    // 8 is 78 (0x4e) and becomes 0xce; -20000 >> 8 is -79 (0xb1 as a byte) and becomes 0x31.
    const int expected = ((sine[i] >> 8) & 255) ^ 0x80;
    EXPECT_NEAR(decoded[i], expected, 6) << i;
  }
}

TEST(SoundFiles, ASoundFileListsItsSoundsAndTheirSamples) {
  const std::string file = MakeSoundFile({{"one", std::string("\x80\xc8\x32", 3), 0},
                                          {"two", std::string("\x01\x02\x03\x04\x05", 5), 0}});
  // The bytes are the same both times, so the rate can come from nothing but the name's extension,
  // and the upper-case name shows that case does not matter.
  for (const auto& [name, rate] : {std::pair{"descent2.s11", 11025}, std::pair{"DESCENT2.S22", 22050}}) {
    std::vector<std::string> problems;
    std::string error;
    const auto sounds = ReadSoundFile(BytesSource(file), name, problems, error);
    ASSERT_TRUE(sounds) << error;
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(sounds->size(), 2u);
    EXPECT_EQ((*sounds)[1].Name, "two");
    EXPECT_EQ((*sounds)[1].Length, 5);
    EXPECT_EQ((*sounds)[1].Rate, rate);
    std::vector<uint8_t> samples;
    // The second sound starts behind the three samples of the first, so a reader that ignored the
    // offset in the table would return the wrong bytes.
    ASSERT_TRUE(DecodeSound(BytesSource(file), (*sounds)[1], samples, error)) << error;
    EXPECT_EQ(samples, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  }
}

TEST(SoundFiles, BadSoundFilesSayWhatIsWrong) {
  const std::string good = MakeSoundFile({{"one", std::string(3, 'a'), 0}});
  struct Case {
    std::string bytes;
    const char* error;    // ReadSoundFile's, or "" when it reads
    const char* problem;  // the first problem, or ""
  };
  // The count is a little-endian number at byte 8. With its three low bytes set it reads
  // 0x00ffffff = 16777215, which must be refused by the count itself.
  std::string huge = good;
  huge[8] = '\xff';
  huge[9] = '\xff';
  huge[10] = '\xff';
  const Case cases[] = {
      {MakeSoundFile({}, 2), "a sound file of version 2; the game reads only version 1", ""},
      {"DSN", "it does not start as a sound file (DSND)", ""},
      {good.substr(0, 20), "its table of 1 sounds runs past the end of the file", ""},
      {huge, "it says it holds 16777215 sounds", ""},
      {good.substr(0, good.size() - 1), "", "sound one lies past the end of the file"},
  };
  // The cases fall into two kinds. A damaged header or table gives an error and no list; a sound
  // whose samples are cut off is still listed, with a problem, and then refused by DecodeSound
  // with the same words.
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    std::string error;
    const auto sounds = ReadSoundFile(BytesSource(c.bytes), "x.s11", problems, error);
    EXPECT_EQ(sounds.has_value(), std::string(c.error).empty()) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(problems.empty() ? "" : problems[0], c.problem);
    if (sounds) {
      std::vector<uint8_t> samples;
      EXPECT_FALSE(DecodeSound(BytesSource(c.bytes), (*sounds)[0], samples, error));
      EXPECT_EQ(error, "sound one lies past the end of the file");
    }
  }
}

TEST(SoundFiles, AWavFileHoldsTheSamplesAfterItsHeader) {
  // Three samples are an odd number, so the data chunk gets a pad byte. The chunk's own size stays
  // 3, but the RIFF size counts the pad: 36 + 3 + 1 = 40 (0x28). At 8 bits and one channel the
  // byte rate equals the sample rate, 11025 (0x2b11).
  const std::string wav = WavFile({0x80, 0x81, 0x82}, 11025);
  const std::string expected = std::string("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24) +
                               std::string("\x11\x2b\0\0\x11\x2b\0\0\x01\0\x08\0data\x03\0\0\0\x80\x81\x82\0", 24);
  EXPECT_EQ(wav, expected);
}

TEST(TextureFiles, BadDirectoriesAndBitmapsSayWhatIsWrong) {
  const auto bitmaps = SampleBitmaps();
  const std::string pig = MakeD2Pig({bitmaps[0], bitmaps[1]});
  std::string many = pig;
  many[8] = '\0';
  many[9] = '\0';
  many[10] = '\x01';  // 65536 bitmaps
  struct Case {
    std::string bytes;
    const char* error;
  };
  // The third case stops five bytes into the second 18-byte directory entry. In the last one there
  // is no PPIG signature, so the .pig name makes it a Descent 1 file, whose first four bytes are a
  // directory offset: ABCD read as little-endian is 0x44434241 = 1145258561.
  const Case cases[] = {
      {MakeD2Pig({bitmaps[0]}, 3), "a PIG of version 3; the game reads only version 2"},
      {"PPIG\x02", "it ends inside its header"},
      {pig.substr(0, 12 + 18 + 5), "its table of 2 bitmaps runs past the end of the file"},
      {many, "it says it holds 65536 bitmaps; the game takes at most 2620"},
      {"ABCD", "its directory offset 1145258561 lies past the end of the file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadTextureFile(BytesSource(c.bytes), "x.pig", error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // Neither the signature nor the extension points to a texture file here, so it is refused as
  // such, not read as a Descent 1 PIG with a strange offset.
  EXPECT_FALSE(ReadTextureFile(BytesSource(std::string("hello")), "x.dat", error));
  EXPECT_EQ(error, "it is not a texture file");
}

TEST(TextureFiles, BadRowsNameTheBitmapAndTheRow) {
  const FixtureBitmap rle = Bitmap("rle", 4, 2, 8, {1, 1, 1, 1, 2, 3, 4, 5});
  // rle.Data: size(4) rows(2: 3, 5) then E4 01 E0 | 02 03 04 05 E0
  ASSERT_EQ(rle.Data.substr(6), std::string("\xe4\x01\xe0\x02\x03\x04\x05\xe0", 8));
  struct Case {
    const char* what;
    size_t at;         // byte of the bitmap's data to change
    std::string put;   // what it becomes
    size_t cut;        // bytes cut off the file's end
    const char* error;
  };
  // The data is 14 bytes: size at 0, row lengths 3 and 5 at 4 and 5, row 0 at 6 and row 1 at 9.
  // Length 4 for row 1 leaves its E0 out; E5 is a run of five in a row of four; length 9 would
  // reach 9 + 9 = 18; length 1 for row 0 keeps E4 without its colour. Cutting 9 bytes leaves 5, so
  // the second row length is missing.
  const Case cases[] = {
      {"a row without its end", 5, "\x04", 0, "bitmap rle: row 1 has no end within its length"},
      {"a row too long", 6, "\xe5", 0, "bitmap rle: row 0 holds more than 4 pixels"},
      {"a row table that runs over", 5, "\x09", 0, "bitmap rle has rows that run past the end of the file"},
      {"a run cut by its row", 4, "\x01", 0, "bitmap rle: row 0 ends inside a run"},
      {"rows cut short", 0, "", 3, "bitmap rle has rows that run past the end of the file"},
      {"a row table cut short", 0, "", 9, "bitmap rle has a row table that runs past the end of the file"},
  };
  for (const Case& c : cases) {
    std::string pig = MakeD2Pig({rle});
    // The bitmap's data follows the 12-byte header and the single 18-byte directory entry. The
    // replacement is as long as what it replaces, so the offsets stay right and nothing but the
    // chosen byte differs.
    const size_t data = 12 + 18;
    pig.replace(data + c.at, c.put.size(), c.put);
    pig.resize(pig.size() - c.cut);
    std::string error;
    const auto t = ReadTextureFile(BytesSource(pig), "x.pig", error);
    // Damage inside the rows must not stop the directory from being read; it comes out when the
    // bitmap is decoded.
    ASSERT_TRUE(t) << c.what;
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(DecodeBitmap(BytesSource(pig), *t, 0, pixels, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // A raw bitmap past the end is listed, with its problem, and refused when decoded.
  std::string pig = MakeD2Pig({Bitmap("raw", 4, 4, 0, Ramp(16))});
  // 15 of the 16 pixel bytes are left. A raw bitmap's length follows from its size, so this can be
  // noticed while the directory is read.
  pig.resize(pig.size() - 1);
  std::string error;
  const auto t = ReadTextureFile(BytesSource(pig), "x.pig", error);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Problems, std::vector<std::string>{"bitmap raw lies past the end of the file"});
  std::vector<uint8_t> pixels;
  EXPECT_FALSE(DecodeBitmap(BytesSource(pig), *t, 0, pixels, error));
  EXPECT_EQ(error, "bitmap raw lies past the end of the file");
}

TEST(TextureFiles, AHugeEntryOpensByReadingItsDirectoryOnly) {
  // A source of 1 GiB that counts what is read: the directory and one bitmap, not the rest.
  const std::string start = MakeD2Pig({Bitmap("raw", 4, 4, 0, Ramp(16))});
  // Counts the bytes asked for, not the calls. The source below makes up zeros past the real data
  // when asked, so no gigabyte is held in memory; it refers to start and read, which must outlive
  // it.
  int64_t read = 0;
  ByteSource huge{[&](int64_t offset, int64_t count) {
                    read += count;
                    std::string out;
                    for (int64_t i = offset; i < offset + count; ++i)
                      out += i < static_cast<int64_t>(start.size()) ? start[static_cast<size_t>(i)] : '\0';
                    return out;
                  },
                  int64_t{1} << 30};
  std::string error;
  const auto t = ReadTextureFile(huge, "x.pig", error);
  ASSERT_TRUE(t) << error;
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(DecodeBitmap(huge, *t, 0, pixels, error)) << error;
  EXPECT_EQ(pixels, Ramp(16));
  // Header, entry and pixels come to 12 + 18 + 16 = 46 bytes. The limit leaves room to read the
  // header twice, but not for a reader that fetches large blocks.
  EXPECT_LT(read, 100);
}

TEST(MusicFiles, AnHmpBecomesTheMidiFileTheEngineMakes) {
  // Track 0 is dropped for the tempo track. Track 1: note on (delta 0), note on under the
  // same status, note off after a two-byte delta (0x10 + 0x01 << 7 = 144), a program
  // change, the end. Track 2: a controller, the end.
  const std::string track0 = std::string("\x80\xff\x2f\x00", 4);
  // In an HMP delta the low seven bits come first and the 0x80 bit marks the last byte; MIDI puts
  // the high bits first and marks all but the last. So 10 81 (144) must become 81 10, and 80 must
  // become 00. The strings carry explicit lengths because they hold zero bytes.
  const std::string track1 = std::string("\x80\x90\x3c\x64", 4) + std::string("\x80\x90\x40\x64", 4) +
                             std::string("\x10\x81\x80\x3c\x00", 5) + std::string("\x80\xc1\x05", 3) +
                             std::string("\x80\xff\x2f\x00", 4);
  const std::string track2 = std::string("\x83\xb2\x07\x64\x80\xff\x2f\x00", 8);
  const std::string hmp = MakeHmp({track0, track1, track2}, 120);
  std::string error;
  const auto midi = HmpToMidi(hmp, error);
  ASSERT_TRUE(midi) << error;
  // The second 0x90 is left out, since MIDI lets an event reuse the status before it. That makes
  // the 20 bytes of track 1 into 19 (0x13), and the chunk length must be that of the converted
  // data.
  const std::string expected =
      std::string("MThd\0\0\0\x06\0\x01\0\x03\0\xc0", 14) +  // format 1, 3 tracks, 120 x 1.6 = 192
      std::string("MTrk\0\0\0\x0b\0\xff\x51\x03\x18\x80\x00\0\xff\x2f\0", 19) +
      std::string("MTrk\0\0\0\x13", 8) +
      std::string("\x00\x90\x3c\x64" "\x00\x40\x64" "\x81\x10\x80\x3c\x00" "\x00\xc1\x05" "\x00\xff\x2f\x00", 19) +
      std::string("MTrk\0\0\0\x08", 8) + std::string("\x03\xb2\x07\x64\x00\xff\x2f\x00", 8);
  EXPECT_EQ(*midi, expected);
}

TEST(MusicFiles, BadHmpsNameTheTrackAndTheFault) {
  const std::string end = std::string("\x80\xff\x2f\x00", 4);
  struct Case {
    std::string hmp;
    const char* error;
  };
  std::string longTrack = MakeHmp({end, end});
  // The tracks begin at 0x308. The first takes 16 bytes, a 12-byte header and 4 of data, and the
  // length sits 4 bytes into the next header. Its low byte becomes 0x7f, hence the 127 in the
  // message.
  longTrack[0x308 + 16 + 4] = '\x7f';  // the second track's length: far past the end
  // Byte numbers in the messages count from the start of the track's data, so after a one-byte
  // delta the event is at byte 1. The long delta has four bytes without the 0x80 end mark; 0x10 is
  // below 0x80 with no status before it to reuse; the meta event claims 9 bytes and has none.
  const Case cases[] = {
      {MakeHmp({}), "it says it has 0 tracks; the game plays 1 to 32"},
      {MakeHmp(std::vector<std::string>(33, end)), "it says it has 33 tracks; the game plays 1 to 32"},
      {"HMIMIDIP", "it ends inside its header"},
      {"MThd", "it does not start as music (HMIMIDIP)"},
      {longTrack, "track 1 says it is 127 bytes long, which runs past the end of the file"},
      {MakeHmp({end, std::string("\x00\x00\x00\x00\x01", 5) + end}), "track 1, byte 0: a delta time longer than four bytes"},
      {MakeHmp({end, std::string("\x80\xf0\x01", 3)}), "track 1, byte 1: a system event, which the game does not read"},
      {MakeHmp({end, std::string("\x80\x90\x3c", 3)}), "track 1, byte 1: the track ends inside an event"},
      {MakeHmp({end, std::string("\x80\x10", 2)}), "track 1, byte 1: a data byte where an event should start"},
      {MakeHmp({end, std::string("\x80\xff\x01\x09", 4)}), "track 1, byte 1: a meta event runs past the end of the track"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(HmpToMidi(c.hmp, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(FontFiles, MonoProportionalAndColourFontsGiveTheirGlyphs) {
  std::vector<uint8_t> a(8 * 2, 0), b(8 * 2, 1);
  // Pixels are numbered row by row, eight to a row, so index 9 is the second pixel of row 1.
  a[0] = a[7] = a[9] = 1;  // row 0: first and last bit; row 1: the second
  {
    std::string error;
    const auto f = ReadFont(MakeFont(8, 2, 0, 'A', {{8, a}, {8, b}}), error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->MinChar, 'A');
    EXPECT_EQ(f->MaxChar, 'B');
    ASSERT_EQ(f->Glyphs.size(), 2u);
    EXPECT_EQ(f->Glyphs[0].Pixels, a);
    EXPECT_EQ(f->Glyphs[1].Pixels, b);
    EXPECT_FALSE(f->Palette);
  }
  {
    std::string error;
    // Widths of 3 and 10 need one and two bytes for a row of bits. The second glyph is found only
    // if the reader takes both the width and the rounded-up row size of the first into account.
    const auto f = ReadFont(MakeFont(10, 1, FontFlag::Proportional | FontFlag::Kerned, 32,
                                     {{3, {1, 0, 1}}, {10, std::vector<uint8_t>(10, 1)}}),
                            error);
    ASSERT_TRUE(f) << error;
    ASSERT_EQ(f->Glyphs.size(), 2u);
    EXPECT_EQ(f->Glyphs[0].Width, 3);
    EXPECT_EQ(f->Glyphs[0].Pixels, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(f->Glyphs[1].Width, 10);
    EXPECT_EQ(f->Glyphs[1].Pixels, std::vector<uint8_t>(10, 1));
  }
  {
    std::string error;
    const auto f = ReadFont(MakeFont(2, 1, FontFlag::Colour | FontFlag::Proportional, 'x', {{2, {7, 255}}}), error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->Glyphs[0].Pixels, (std::vector<uint8_t>{7, 255}));
    ASSERT_TRUE(f->Palette);
    EXPECT_EQ((*f->Palette)[1], 0x04fb82u);
    // The one glyph is 2 x 1, and a border of one pixel on each side makes the sheet 4 x 3. The
    // glyph's first pixel is therefore at row 1, column 1, which is index 1 * 4 + 1.
    const FontSheet sheet = FontGlyphSheet(*f, 16, 0xff000000, 0xffffffff);
    EXPECT_EQ(sheet.Width, 4);
    EXPECT_EQ(sheet.Height, 3);
    EXPECT_EQ(sheet.Pixels[1 * 4 + 1], 0xff000000u | (*f->Palette)[7]);
    EXPECT_EQ(sheet.Pixels[1 * 4 + 2], 0xffffffffu);  // 255 is not drawn: paper
    EXPECT_EQ(sheet.Pixels[0], 0u);                  // between the cells
  }
}

TEST(FontFiles, BadFontsSayWhatIsWrong) {
  const std::string good = MakeFont(8, 2, 0, 'A', {{8, std::vector<uint8_t>(16, 1)}});
  std::string badWidths = MakeFont(4, 1, FontFlag::Proportional, 'A', {{4, {1, 1, 1, 1}}});
  // The first 8 bytes are the signature and the size; the widths' offset is 20 bytes into what
  // follows.
  badWidths[8 + 20] = '\x7f';  // the widths' offset far outside the data
  std::string unterminated = MakeFont(4, 1, FontFlag::Kerned, 'A', {{4, {1, 1, 1, 1}}});
  unterminated.back() = 'x';  // the 255 that ends the kerning
  struct Case {
    std::string bytes;
    const char* error;
  };
  // The colour case keeps 36 bytes of header, 16 pixels of one byte each and 700 bytes of the
  // palette, 68 fewer than the 768 it needs.
  const Case cases[] = {
      {"PSFX" + good.substr(4), "its header is not a font's (PSFN)"},
      {good.substr(0, good.size() - 1), "its glyphs run past the end of the file"},
      {badWidths, "its character widths lie outside its data"},
      {unterminated, "its kerning table has no end"},
      {MakeFont(8, 2, FontFlag::Colour, 'A', {{8, std::vector<uint8_t>(16, 1)}}).substr(0, 36 + 16 + 700),
       "its palette runs past the end of the file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadFont(c.bytes, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// A 3 x 2 brush (an odd width: each stored row has a pad byte): the first frame in
// ByteRun1 (a literal run of four, a repeat of four), then two deltas using every item
// kind: skip, literal, repeat, and a literal over the pad.
std::string SampleBrush(const std::string& secondRow0 = std::string("\x02\x81\x02\x09\x08", 5)) {
  // A count byte of 03 copies four bytes, 1 2 3 and the pad; fd is -3 and repeats the next byte
  // four times, which gives 5 5 5 and the pad.
  const std::string body("\x03\x01\x02\x03\x00\xfd\x05", 7);
  // Four bytes give the offset of the row data, then each row is a count of items and the items.
  // 81 skips one pixel, 02 copies two, and 00 03 06 repeats 6 three times: row 0 goes from 1 2 3
  // to 1 9 8 and row 1 to 6 6 6. A caller can pass another row 0 to break this frame alone.
  const std::string delta1 = std::string("\0\0\0\x04", 4) + secondRow0 + std::string("\x01\x00\x03\x06", 4);
  // Row 0 copies four bytes, the last one falling on the pad; row 1 is a skip of three, so its 6 6
  // 6 must be carried over from the frame before.
  const std::string delta2 = std::string("\0\0\0\x04", 4) + std::string("\x01\x04\x07\x07\x07\x00", 6) + std::string("\x01\x83", 2);
  return MakeAnimBrush(3, 2, 1, body, {delta1, delta2});
}

TEST(AnimFiles, ABrushGivesEachFrameFromTheOneBefore) {
  std::string error;
  const auto anim = ReadAnimBrush(SampleBrush(), error);
  ASSERT_TRUE(anim) << error;
  EXPECT_EQ(anim->Width, 3);
  EXPECT_EQ(anim->Height, 2);
  ASSERT_EQ(anim->Frames.size(), 3u);
  EXPECT_EQ(anim->Frames[0], (std::vector<uint8_t>{1, 2, 3, 5, 5, 5}));
  EXPECT_EQ(anim->Frames[1], (std::vector<uint8_t>{1, 9, 8, 6, 6, 6}));
  EXPECT_EQ(anim->Frames[2], (std::vector<uint8_t>{7, 7, 7, 6, 6, 6}));
  EXPECT_EQ(anim->Palette[9], 0x09f607u);
  // The name is enough with no content to look at, and the first 12 bytes are enough under a name
  // that says nothing.
  EXPECT_EQ(ViewKindFor("door.abm", ""), ViewKind::Frames);
  EXPECT_EQ(ViewKindFor("x.dat", SampleBrush().substr(0, 12)), ViewKind::Frames);
}

TEST(AnimFiles, BadBrushesNameTheFrameAndTheFault) {
  std::string anhdFirst = SampleBrush();
  // find returns the first match, which belongs to frame 0. Renaming its header chunk turns that
  // frame into a delta with nothing to apply it to.
  const size_t bmhd = anhdFirst.find("BMHD");
  anhdFirst.replace(bmhd, 4, "ANHD");
  std::string ilbm = SampleBrush();
  ilbm.replace(ilbm.find("PBM "), 4, "ILBM");
  struct Case {
    std::string bytes;
    const char* error;
  };
  // The first row skips one pixel of three and ends; the second announces five literal bytes, more
  // than a row of three and its pad can take. In the last case the body promises four literal
  // bytes and has two.
  const Case cases[] = {
      {SampleBrush(std::string("\x01\x81", 2)), "frame 1: its delta does not come to the picture's rows"},
      {SampleBrush(std::string("\x01\x05\x01", 3)), "frame 1: its delta does not come to the picture's rows"},
      {anhdFirst, "frame 0 is a delta, but there is no frame before it"},
      {ilbm, "frame 0 is not a chunky picture (PBM); the game's brushes are"},
      {"FORM\0\0\0\x04PBM ", "it is not an animation (FORM ANIM)"},
      {SampleBrush().substr(0, 40), "frame 0 runs past the end of the file"},
      {MakeAnimBrush(3, 2, 1, std::string("\x03\x01\x02", 3), {}), "frame 0: its BODY does not hold the picture's rows"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadAnimBrush(c.bytes, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(Palettes, FadeTablesComeOnlyFromAWholePaletteFile) {
  std::string file = MakePalette256();
  // The tables follow the 768 palette bytes, 256 to a level. The decoded result leaves the palette
  // out, so the same entry is found there without the 768.
  file[768 + 3 * 256 + 255] = 9;  // level 3's colour 255: the game forces it back to 255
  file[768 + 3 * 256 + 10] = 42;
  const auto fades = DecodeFadeTables(file);
  ASSERT_TRUE(fades);
  ASSERT_EQ(fades->size(), 34u * 256u);
  EXPECT_EQ((*fades)[3 * 256 + 255], 255);
  EXPECT_EQ((*fades)[3 * 256 + 10], 42);
  EXPECT_EQ((*fades)[0], 1);
  // A whole file is 768 + 34 * 256 = 9472 bytes. One byte fewer, the palette alone and one byte
  // more are all turned down: the length must match exactly.
  EXPECT_FALSE(DecodeFadeTables(file.substr(0, 9471)));
  EXPECT_FALSE(DecodeFadeTables(file.substr(0, 768)));
  EXPECT_FALSE(DecodeFadeTables(file + "x"));
}

TEST(PngFiles, AnIndexedPngReadsBackAsItsColoursWithTransparency) {
  std::array<uint32_t, 256> palette{};
  // Red rises with the index while green falls and blue stays put, so each index has its own
  // colour, and swapped channels or a wrong index show up.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 16) | ((255 - i) << 8) | 0x11;
  std::array<bool, 256> clear{};
  clear[255] = true;
  const std::vector<uint8_t> pixels = {0, 1, 255, 254, 128, 7};
  std::string png, error;
  ASSERT_TRUE(IndexedPng(3, 2, pixels, palette, clear, png, error)) << error;
  // libpng's own reader, as RGBA.
  png_image image{};
  // libpng's simplified reader wants the structure zeroed and the version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // After the first call format describes the file itself, so this shows the PNG was stored with a
  // palette. It has to be checked before the next line asks for RGBA instead.
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t c = palette[pixels[i]];
    const uint8_t alpha = pixels[i] == 255 ? 0 : 255;
    // The colour under a fully transparent pixel does not matter, so just its alpha is compared.
    // Pixel 254, next to the clear index, must stay opaque.
    if (alpha == 0) {
      EXPECT_EQ(rgba[i * 4 + 3], 0) << i;
      continue;
    }
    EXPECT_EQ(rgba[i * 4 + 0], (c >> 16) & 0xff) << i;
    EXPECT_EQ(rgba[i * 4 + 1], (c >> 8) & 0xff) << i;
    EXPECT_EQ(rgba[i * 4 + 2], c & 0xff) << i;
    EXPECT_EQ(rgba[i * 4 + 3], 255) << i;
  }
  EXPECT_FALSE(IndexedPng(0, 2, {}, palette, clear, png, error));
}

TEST(EntryView, AnIffHeaderOfGigabytesIsRefusedBeforeItIsDecoded) {
  // BMHD: 33021 x 65535 pixels in a file of 48 bytes (a find of the viewer's fuzz target).
  const std::string iff = std::string("FORM\0\0\0\x2eILBMBMHD\0\0\0\x14\x80\xfd\xff\xff\xff\xff\xcd\xf5\0\0\0\0", 32) +
                          std::string("\x04\0\x0a\x0b\0\x03\0\x02", 8) + "BODY" + std::string("\0\0\0\xa0", 4);
  // 33021 * 65535 is 2,164,031,235, which is more than a signed 32-bit number can hold, so the
  // size check has to multiply in a wider type. The refusal rests on the header alone, since the
  // file ends right after the BODY chunk's length.
  std::string error;
  EXPECT_FALSE(DecodeImage(iff, error));
  EXPECT_EQ(error, "The picture is too large to show");
}

TEST(EntryView, GameFilesHaveViewsOfTheirOwn) {
  struct Case {
    const char* name;
    const char* head;
    ViewKind kind;
  };
  // A known signature decides under a name that says nothing, and the extension decides where
  // there is no signature, as in a Descent 1 PIG or an empty head. The heads are C strings, so the
  // one for descent.pig ends at its zero and arrives as a single byte.
  const Case cases[] = {
      {"GROUPA.PIG", "PPIG", ViewKind::Textures}, {"x.dat", "PPIG", ViewKind::Textures},
      {"level1.pog", "DPOG", ViewKind::Textures}, {"descent.pig", "\x10\x00", ViewKind::Textures},
      {"level1.DTX", "", ViewKind::Textures},     {"descent2.s11", "DSND", ViewKind::Sounds},
      {"x.bin", "DSND", ViewKind::Sounds},        {"GAME01.HMP", "HMIMIDIP", ViewKind::Music},
      {"font1-1.fnt", "PSFN", ViewKind::Font},    {"x", "PSFN", ViewKind::Font},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewKindFor(c.name, c.head), c.kind) << c.name;
}

}  // namespace
}  // namespace zaltro::test
