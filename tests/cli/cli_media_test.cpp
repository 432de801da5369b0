// zaltro-cli info and export --as on archives holding texture files, sounds, music, fonts
// and palettes made from their layouts: what is printed, the JSON shape, and every file
// written read back (PNG through libpng's reader, WAV and MIDI byte for byte).
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <csignal>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include "cli_run.h"
#include "game_fixtures.h"
#include "image_fixtures.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

// Builds one archive, media.hog, from small hand-made entries and runs zaltro-cli on it as a
// separate program, checking exit status, printed text, JSON and exported files. The fixture's
// bitmaps, sounds and music serve twice: SetUp packs them, and the tests compare results with the
// same values, so changing a pixel or a sample also changes expected tables further down. Tests
// about levels, size limits and damaged entries write an archive of their own beside it. Across
// these tests exit 0 means done, 1 means done with something reported, and 2 means the arguments
// were refused.
class CliMedia : public CliFolderTest {
 protected:
  // The last argument of door01 is its frame number, shown as door01#3 by info and written as
  // door01-3.png by export. The other two leave it out, which the PNG test sees as a negative
  // Frame.
  std::vector<FixtureBitmap> bitmaps = {
      Bitmap("raw", 3, 2, 0, {0, 1, 2, 3, 4, 5}),
      Bitmap("glass", 2, 2, 8 | 1, {255, 0xe7, 0xe7, 9}),  // transparent, RLE, literal >= E0
      Bitmap("door01", 2, 1, 2, {254, 6}, 3),               // super-transparent frame
  };
  // One odd and one even length on purpose: in a WAV file laser's 3 bytes need a pad byte and
  // boom's 2 do not. The lengths are passed explicitly, as elsewhere in these fixtures, so that a
  // zero byte cannot end a string early.
  std::vector<FixtureSound> sounds = {{"laser", std::string("\x80\x90\xa0", 3), 0},
                                      {"boom", std::string("\x10\x20", 2), 0}};
  // Delta times here come low seven bits first, and the high bit marks the last byte. 80 is
  // therefore 0, and 10 81 is 0x10 + (1 << 7) = 144 ticks between the note on and the note off.
  std::string hmp = MakeHmp({std::string("\x80\xff\x2f\x00", 4),
                             std::string("\x80\x90\x3c\x64\x10\x81\x80\x3c\x00\x80\xff\x2f\x00", 13)});

  void SetUp() override {
    std::string palette = MakePalette256();
    Write("media.hog",
          MakeHog({{"GROUPA.PIG", MakeD2Pig(bitmaps)},
                   {"GROUPA.256", palette},
                   {"OTHER.256", std::string(768, '\x3f')},
                   {"LEVEL1.POG", MakePog({2}, {bitmaps[0]})},
                   {"DESCENT2.S11", MakeSoundFile(sounds)},
                   {"GAME01.HMP", hmp},
                   {"FONT1-1.FNT", MakeFont(8, 1, 0, 'A', {{8, std::vector<uint8_t>(8, 1)}})},
                   {"SHORT.256", std::string(800, '\x01')},
                   {"DOOR.ABM", MakeAnimBrush(2, 1, 0, std::string("\x01\x02", 2), {std::string("\0\0\0\x04\x01\x82", 6)})},
                   {"README.TXT", "hello"}}));
  }

  // The PNG as RGBA through libpng's reader, with its size.
  std::vector<uint8_t> ReadPng(const std::string& name, unsigned& width, unsigned& height) {
    // Must outlive both libpng calls: the reader keeps pointing into this memory until the read is
    // finished.
    const std::string bytes = Read(name);
    png_image image{};
    // libpng refuses the image structure unless the version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << name;
    // Set after the header is read and before the size is computed: PNG_IMAGE_SIZE depends on both
    // the format and the dimensions. With RGBA, whatever the file stores is converted to four
    // bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, so pixel i starts at byte i * 4. EXPECT is
    // used since gtest's ASSERT macros cannot return from a function that gives back a value.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << name;
    width = image.width;
    height = image.height;
    return rgba;
  }
};

TEST_F(CliMedia, InfoSummarisesEachKindOfEntry) {
  struct Case {
    const char* entry;
    const char* out;
  };
  // The whole output is compared, so column widths count too. The first entry is asked for in
  // small letters and must be printed in the archive's spelling. The 34 fade levels fit a file of
  // 768 + 34 * 256 = 9472 bytes, and the 54 MIDI bytes are the 14 + 19 + 21 that the export test
  // spells out.
  const Case cases[] = {
      {"groupa.pig",
       "GROUPA.PIG: Descent 2 PIG, 3 bitmaps\n"
       "index  name         size       flags         avg\n"
       "0      raw          3x2        -             5\n"
       "1      glass        2x2        T RLE         4\n"
       "2      door01#3     2x1        S             3\n"},
      {"LEVEL1.POG",
       "LEVEL1.POG: Descent 2 POG, 1 bitmap\n"
       "index  name         size       flags         avg  replaces\n"
       "0      raw          3x2        -             5    2\n"},
      {"DESCENT2.S11",
       "DESCENT2.S11: sound file, 2 sounds\n"
       "index  name      length    rate   seconds\n"
       "0      laser     3         11025  0.00\n"
       "1      boom      2         11025  0.00\n"},
      {"GROUPA.256", "GROUPA.256: palette, 256 colours, 34 fade levels\n"},
      {"GAME01.HMP", "GAME01.HMP: HMP music, 2 tracks, tempo 120, 54 bytes as MIDI\n"},
      {"FONT1-1.FNT", "FONT1-1.FNT: font, 8x1, mono, characters 65-65, baseline 0\n"},
      {"DOOR.ABM", "DOOR.ABM: animation, 2 frames of 2x1\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run({"info", "media.hog", c.entry});
    EXPECT_EQ(r.Exit, 0) << c.entry << ": " << r.Err;
    EXPECT_EQ(r.Out, c.out) << c.entry;
  }
  // A palette file the game would not read: said, and the exit status tells.
  const CliResult shortPalette = Run({"info", "media.hog", "SHORT.256"});
  // A problem does not suppress the summary: standard output still describes the 256 colours,
  // while the complaint goes to standard error. SHORT.256 has 800 bytes, 32 more than its colours
  // take.
  EXPECT_EQ(shortPalette.Exit, 1);
  EXPECT_EQ(shortPalette.Out, "SHORT.256: palette, 256 colours, no fade tables\n");
  EXPECT_NE(shortPalette.Err.find("SHORT.256: the game reads a palette file only when it is exactly 9472 bytes"),
            std::string::npos)
      << shortPalette.Err;
  const CliResult text = Run({"info", "media.hog", "README.TXT"});
  EXPECT_EQ(text.Exit, 1);
  EXPECT_NE(text.Err.find("README.TXT: no summary for this kind of entry"), std::string::npos) << text.Err;
  const CliResult missing = Run({"info", "media.hog", "NOPE.PIG"});
  EXPECT_EQ(missing.Exit, 1);
  EXPECT_NE(missing.Err.find("no entry is named NOPE.PIG"), std::string::npos);
}

// A level's summary, in text and in JSON; a level the game refuses says why and fails.
TEST_F(CliMedia, InfoSummarisesALevel) {
  LevelLayout layout;
  layout.Objects = {LevelObject{}, LevelObject{.Type = 4, .Id = 1}};  // two player starts
  LevelLayout broken;
  // Only the signature differs from a default layout, so the refusal below can have no other
  // cause.
  broken.GameSignature = 0x1234;
  Write("levels.hog", MakeHog({{"LEVEL01.RL2", LevelFile(layout)}, {"BROKEN.RL2", LevelFile(broken)}}));

  CliResult r = Run({"info", "levels.hog", "level01.rl2"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  // rfind with position 0 can match only at the very start, which makes this a test for a prefix.
  EXPECT_EQ(r.Out.rfind("LEVEL01.RL2: Descent 2 level, version 8\n", 0), 0u) << r.Out;
  for (const char* line : {"palette: groupa.256\n", "mine: 8 vertices, 1 segment\n",
                           "objects: 2 player starts, 0 coop starts, 0 reactors, 0 hostages\n",
                           "textures used (3): 10 20 300\n"})
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;

  r = Run({"info", "--json", "levels.hog", "LEVEL01.RL2"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  nlohmann::json j = nlohmann::json::parse(r.Out);
  EXPECT_EQ(j["kind"], "level");
  EXPECT_EQ(j["game"], "Descent 2");
  EXPECT_EQ(j["version"], 8);
  EXPECT_EQ(j["palette"], "groupa.256");
  EXPECT_EQ(j["vertices"], 8);
  EXPECT_EQ(j["segments"], 1);
  EXPECT_EQ(j["objects"], 2);
  EXPECT_EQ(j["player_starts"], 2);
  EXPECT_EQ(j["textures"], nlohmann::json::array({10, 20, 300}));
  // Compared with an empty array, so the key has to be present even when there is nothing to
  // report; a missing one would read as null and fail.
  EXPECT_EQ(j["issues"], nlohmann::json::array());

  r = Run({"info", "--json", "levels.hog", "BROKEN.RL2"});
  // A refused level still yields a complete JSON document on standard output; the failure shows in
  // the exit status and in the lists.
  EXPECT_EQ(r.Exit, 1);
  j = nlohmann::json::parse(r.Out);
  // Stops the test here if the list is empty, since the next lines index its first element.
  ASSERT_FALSE(j["issues"].empty()) << r.Out;
  EXPECT_EQ(j["issues"][0]["level"], "problem");
  EXPECT_EQ(j["issues"][0]["kind"], "level-game-data-signature");
  EXPECT_EQ(j["problems"].size(), 1u);
  r = Run({"info", "levels.hog", "BROKEN.RL2"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("problem: "), std::string::npos) << r.Out;
}

TEST_F(CliMedia, InfoJsonHasTheDocumentedShape) {
  CliResult r = Run({"info", "--json", "media.hog", "GROUPA.PIG"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  nlohmann::json j = nlohmann::json::parse(r.Out);
  EXPECT_EQ(j["entry"], "GROUPA.PIG");
  EXPECT_EQ(j["kind"], "textures");
  EXPECT_EQ(j["variant"], "Descent 2 PIG");
  ASSERT_EQ(j["bitmaps"].size(), 3u);
  EXPECT_EQ(j["bitmaps"][1]["name"], "glass");
  // The same flags that the text table shortens to T and RLE are spelled out here.
  EXPECT_EQ(j["bitmaps"][1]["flags"], nlohmann::json::array({"transparent", "rle"}));
  EXPECT_EQ(j["bitmaps"][2]["frame"], 3);
  // A bitmap without a frame number reads as null, where door01 gives 3.
  EXPECT_TRUE(j["bitmaps"][0]["frame"].is_null());
  EXPECT_EQ(j["bitmaps"][0]["width"], 3);
  EXPECT_EQ(j["bitmaps"][0]["height"], 2);
  EXPECT_EQ(j["problems"], nlohmann::json::array());

  r = Run({"info", "--json", "media.hog", "DESCENT2.S11"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  j = nlohmann::json::parse(r.Out);
  EXPECT_EQ(j["kind"], "sounds");
  EXPECT_EQ(j["sounds"][0]["name"], "laser");
  EXPECT_EQ(j["sounds"][0]["length"], 3);
  EXPECT_EQ(j["sounds"][0]["rate"], 11025);

  // PIG and POG share the kind textures, so a reader of the JSON needs the variant to tell them
  // apart.
  for (const auto& [entry, kind] : {std::pair{"GROUPA.256", "palette"}, std::pair{"GAME01.HMP", "music"},
                                    std::pair{"FONT1-1.FNT", "font"}, std::pair{"LEVEL1.POG", "textures"},
                                    std::pair{"DOOR.ABM", "animation"}}) {
    r = Run({"info", "--json", "media.hog", entry});
    ASSERT_EQ(r.Exit, 0) << entry << r.Err;
    EXPECT_EQ(nlohmann::json::parse(r.Out)["kind"], kind) << entry;
  }
  EXPECT_EQ(nlohmann::json::parse(Run({"info", "--json", "media.hog", "LEVEL1.POG"}).Out)["bitmaps"][0]["replaces"], 2);
}

TEST_F(CliMedia, ExportAsPngWritesEachBitmapThroughThePalette) {
  const CliResult r = Run({"export", "--as", "png", "-v", "-C", "out", "media.hog", "GROUPA.PIG"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  // With -v the names come in the order of the bitmaps in the entry.
  EXPECT_EQ(r.Out, "raw.png\nglass.png\ndoor01-3.png\n");
  for (const FixtureBitmap& b : bitmaps) {
    const std::string name = "out/" + (b.Frame < 0 ? b.Name : b.Name + "-" + std::to_string(b.Frame)) + ".png";
    unsigned w = 0, h = 0;
    const std::vector<uint8_t> rgba = ReadPng(name, w, h);
    ASSERT_EQ(w, static_cast<unsigned>(b.Width)) << name;
    ASSERT_EQ(h, static_cast<unsigned>(b.Height)) << name;
    for (size_t i = 0; i < b.Pixels.size(); ++i) {
      const int p = b.Pixels[i];
      // Index 255 is see-through only under flag 1 and index 254 only under flag 2. So the first
      // pixel of glass and the first of door01 must have alpha 0, and the rest 255.
      const bool clear = (p == 255 && (b.Flags & 1)) || (p == 254 && (b.Flags & 2));
      EXPECT_EQ(rgba[i * 4 + 3], clear ? 0 : 255) << name << " pixel " << i;
      // The colour under a clear pixel is left unchecked; only its alpha matters.
      if (clear) continue;
      const uint32_t c = Palette256Colour(p);
      EXPECT_EQ((rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2], c) << name << " pixel " << i;
    }
  }
  // Another palette by name: every colour of OTHER.256 is 63, 63, 63.
  const CliResult other =
      Run({"export", "--as", "png", "--palette", "other.256", "-C", "white", "media.hog", "LEVEL1.POG"});
  ASSERT_EQ(other.Exit, 0) << other.Err;
  unsigned w = 0, h = 0;
  const std::vector<uint8_t> rgba = ReadPng("white/raw.png", w, h);
  // The brightest palette value, 63, has to become full 255. Simply multiplying by 4 would give
  // 252 and fail here.
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 255);
  // A file there already is kept without --force, and named.
  const CliResult again = Run({"export", "--as", "png", "-C", "out", "media.hog", "GROUPA.PIG"});
  // The pictures from the first export are still in out, so this run meets them.
  EXPECT_EQ(again.Exit, 1);
  EXPECT_NE(again.Err.find("GROUPA.PIG: bitmap raw is not exported: "), std::string::npos) << again.Err;
  EXPECT_NE(again.Err.find("already exists"), std::string::npos) << again.Err;
  EXPECT_EQ(Run({"export", "--as", "png", "--force", "-C", "out", "media.hog", "GROUPA.PIG"}).Exit, 0);
  const CliResult noPalette = Run({"export", "--as", "png", "--palette", "NONE.256", "-C", "x", "media.hog", "GROUPA.PIG"});
  EXPECT_EQ(noPalette.Exit, 1);
  EXPECT_NE(noPalette.Err.find("no entry is named NONE.256"), std::string::npos) << noPalette.Err;
}

TEST_F(CliMedia, ExportAsWavAndMidWritesTheBytesTheLayoutsGive) {
  const CliResult r = Run({"export", "--as", "wav", "media.hog", "DESCENT2.S11"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const std::string laser = Read("laser.wav");
  // A 44-byte header, 3 samples and 1 pad byte, because RIFF chunks are padded to an even length.
  ASSERT_EQ(laser.size(), 44u + 4u);
  EXPECT_EQ(laser.substr(0, 4), "RIFF");
  // The sample rate is stored low byte first: 0x2b11 is 43 * 256 + 17 = 11025.
  EXPECT_EQ(laser.substr(24, 4), std::string("\x11\x2b\0\0", 4));  // 11025 Hz
  EXPECT_EQ(laser.substr(44), std::string("\x80\x90\xa0\0", 4));
  // substr runs to the end of the file, so this also proves that no pad byte follows an even
  // length.
  EXPECT_EQ(Read("boom.wav").substr(44), std::string("\x10\x20", 2));

  const CliResult m = Run({"export", "--as", "mid", "-C", "music", "media.hog", "GAME01.HMP"});
  ASSERT_EQ(m.Exit, 0) << m.Err;
  // The 144 ticks, 10 81 in the HMP, become 81 10, as MIDI puts the high seven bits first. The
  // first track gains a tempo event of 0x188000 = 1605632 microseconds per quarter note; with 0xc0
  // = 192 ticks to the quarter that is about 119.6 ticks a second, matching the tempo of 120 that
  // info prints.
  EXPECT_EQ(Read("music/GAME01.mid"),
            std::string("MThd\0\0\0\x06\0\x01\0\x02\0\xc0", 14) +
                std::string("MTrk\0\0\0\x0b\0\xff\x51\x03\x18\x80\x00\0\xff\x2f\0", 19) +
                std::string("MTrk\0\0\0\x0d\x00\x90\x3c\x64\x81\x10\x80\x3c\x00\x00\xff\x2f\x00", 21));
}

TEST_F(CliMedia, ExportAsPngWritesEachFrameOfABrush) {
  const CliResult r = Run({"export", "--as", "png", "-v", "-C", "frames", "media.hog", "DOOR.ABM"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "DOOR-0.png\nDOOR-1.png\n");
  // The brush's CMAP gives index i as (i, 255 - i, 7); frame 1 skips its two pixels.
  for (const char* frame : {"frames/DOOR-0.png", "frames/DOOR-1.png"}) {
    unsigned w = 0, h = 0;
    const std::vector<uint8_t> rgba = ReadPng(frame, w, h);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 1u);
    // Index 1 gives 1, 254, 7 and index 2 gives 2, 253, 7, both opaque. Frame 1 must carry these
    // over from frame 0. The extra parentheses keep the macro from splitting the list at its
    // commas.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.end()),
              (std::vector<uint8_t>{1, 254, 7, 255, 2, 253, 7, 255})) << frame;
  }
}

TEST_F(CliMedia, AFileSizeLimitLeavesNoPartOfAPictureBehind) {
  // A bitmap whose PNG is larger than the limit: the write is cut, the program ends by the
  // signal, and the folder holds neither a cut picture nor a scratch file.
  std::vector<uint8_t> noise(128 * 128);
  // The seed must not be 0, or every later value would be 0 as well; being fixed, it gives the
  // same picture on each run.
  uint32_t x = 2463534242u;  // xorshift: bytes no compressor shrinks much
  for (uint8_t& n : noise) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n = static_cast<uint8_t>(x);
  }
  Write("big.hog", MakeHog({{"BIG.PIG", MakeD2Pig({Bitmap("noise", 128, 128, 0, noise)})}}));
  // Made beforehand because is_empty throws when the folder does not exist.
  fs::create_directory(work / "out");
  const pid_t pid = StartCli({"export", "--as", "png", "-C", "out", "big.hog", "BIG.PIG"}, work, [] {
    // 128 * 128 = 16384 bytes of noise are four times this limit. Writing past RLIMIT_FSIZE raises
    // SIGXFSZ, which ends a process by default.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  const CliEnd end = WaitCli(pid);
  EXPECT_TRUE(end.KilledBy(SIGXFSZ)) << end.Status;
  // Any name in the folder fails this, hidden ones included, so a scratch file is caught whatever
  // it is called.
  EXPECT_TRUE(fs::is_empty(work / "out"));
}

TEST_F(CliMedia, EntriesWithNothingOfTheFormatOrDamageAreNamed) {
  std::string broken = MakeD2Pig({Bitmap("fine", 2, 1, 0, {1, 2}), Bitmap("cut", 4, 4, 0, std::vector<uint8_t>(16, 3))});
  // Leaves 14 of the 16 pixel bytes of cut, the last bitmap, while fine stays whole.
  broken.resize(broken.size() - 2);
  Write("bad.hog", MakeHog({{"BAD.PIG", broken}, {"NOTES.TXT", "x"}, {"BAD.HMP", "HMIMIDIP"}}));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The eight bytes of BAD.HMP are enough to look like music but not to fill a header, so its
  // message differs from that for an entry of the wrong kind.
  const Case cases[] = {
      {{"export", "--as", "png", "bad.hog", "BAD.PIG"}, "BAD.PIG: bitmap cut lies past the end of the file"},
      {{"export", "--as", "png", "bad.hog", "NOTES.TXT"}, "NOTES.TXT: it holds no bitmaps"},
      {{"export", "--as", "wav", "bad.hog", "NOTES.TXT"}, "NOTES.TXT: it holds no sounds"},
      {{"export", "--as", "mid", "bad.hog", "BAD.HMP"}, "BAD.HMP: it ends inside its header"},
      {{"export", "--as", "mid", "bad.hog", "GONE.HMP"}, "no entry is named GONE.HMP"},
      {{"info", "bad.hog", "BAD.PIG"}, "BAD.PIG: bitmap cut lies past the end of the file"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.Exit, 1) << c.message << "\n" << r.Err;
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
  // What could be written was: the bitmap before the damaged one.
  EXPECT_TRUE(Exists("fine.png"));
  // The 14 bytes that remain must not become a partial picture.
  EXPECT_FALSE(Exists("cut.png"));
}

TEST_F(CliMedia, TheTextExportStaysAsItWas) {
  const CliResult wrong = Run({"export", "media.hog", "README.TXT", "a.txt", "more"});
  // Exit 2 sets a wrong command line apart from the exit 1 of a run that met problems.
  EXPECT_EQ(wrong.Exit, 2);
  EXPECT_NE(wrong.Err.find("takes one ENTRY and one OUT"), std::string::npos) << wrong.Err;
  const CliResult palette = Run({"export", "--palette", "GROUPA.256", "media.hog", "README.TXT"});
  EXPECT_EQ(palette.Exit, 2);
  EXPECT_NE(palette.Err.find("--palette and -C go with --as"), std::string::npos) << palette.Err;
}

}  // namespace
}  // namespace zaltro::test
