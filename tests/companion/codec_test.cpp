// libzaltro.so as any program sees it: loaded with dlopen from the build's bin folder.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "companion/zaltro.h"
#include "child_process.h"
#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using test::FilesIn;
using test::ReadFile;
using test::TempHome;
using test::WriteFile;

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out += static_cast<char>(v);
  return out;
}

// The game's decoding, written out here on its own so that the library is checked against
// it rather than against itself.
unsigned char GameDecode(unsigned char b) {
  b = static_cast<unsigned char>((b << 1) | (b >> 7));
  b ^= 0xD3;
  return static_cast<unsigned char>((b << 1) | (b >> 7));
}

class Companion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen(ZALTRO_BIN_DIR "/libzaltro.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    version_ = reinterpret_cast<ZaltroVersionFunction>(dlsym(handle_, "GetDLLVersion"));
    txbToTxt_ = reinterpret_cast<ZaltroConvertFunction>(dlsym(handle_, "TxbToTxt"));
    txtToTxb_ = reinterpret_cast<ZaltroConvertFunction>(dlsym(handle_, "TxtToTxb"));
  }
  static void TearDownTestSuite() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(version_, nullptr);
    ASSERT_NE(txbToTxt_, nullptr);
    ASSERT_NE(txtToTxb_, nullptr);
    dir_ = home_.Dir("work");
  }

  // Writes input, converts it to a fresh output and returns the output's bytes; fails the
  // test when the conversion reports a failure.
  std::string Encode(const std::string& text) { return Run(txtToTxb_, text); }
  std::string Decode(const std::string& txb) { return Run(txbToTxt_, txb); }
  std::string Run(ZaltroConvertFunction convert, const std::string& input) {
    const fs::path in = dir_ / "in", out = dir_ / "out";
    WriteFile(in, input);
    fs::remove(out);
    EXPECT_NE(convert(in.c_str(), out.c_str()), 0);
    return fs::exists(out) ? ReadFile(out) : std::string("<no output>");
  }

  static inline void* handle_ = nullptr;
  static inline ZaltroVersionFunction version_ = nullptr;
  static inline ZaltroConvertFunction txbToTxt_ = nullptr;
  static inline ZaltroConvertFunction txtToTxb_ = nullptr;
  TempHome home_;
  fs::path dir_;
};

TEST_F(Companion, ExportsOnlyItsThreeFunctionsAndAnAcceptedVersion) {
  EXPECT_GE(version_(), 256);
  for (const char* inner : {"Convert", "EncodeByte", "DecodeByte", "EncodeStream", "OpenOutput"})
    EXPECT_EQ(dlsym(handle_, inner), nullptr) << inner;
}

struct CodecCase {
  const char* what;
  std::string text;
  std::string txb;
};

TEST_F(Companion, EncodesTextWithEveryKindOfLineEnd) {
  const CodecCase cases[] = {
      {"Hello, no line end", "Hello", Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A})},
      {"Hello, CR LF", "Hello\r\n", Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A})},
      {"Hello, LF", "Hello\n", Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A})},
      {"Hello, CR", "Hello\r", Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A})},
      {"empty", "", ""},
      {"mixed CR LF, LF, CR", "Hel\r\nlo\nH\re", Bytes({0xFB, 0xB0, 0xF2, 0x0A, 0xF2, 0x32, 0x0A,
                                                       0xFB, 0x0A, 0xB0, 0x0A})},
      {"CR then CR LF is two lines", "H\r\r\ne", Bytes({0xFB, 0x0A, 0x0A, 0xB0, 0x0A})},
      {"LF then CR is two lines", "H\n\re", Bytes({0xFB, 0x0A, 0x0A, 0xB0, 0x0A})},
      {"blank lines only", "\r\n\r\n", Bytes({0x0A, 0x0A})},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.text), c.txb) << c.what;
}

TEST_F(Companion, DecodesToCrLfLines) {
  const CodecCase cases[] = {
      {"Hello", "Hello\r\n", Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A})},
      {"no final line end", "Hello", Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32})},
      {"empty", "", ""},
      {"blank lines", "\r\n\r\n", Bytes({0x0A, 0x0A})},
      // Older encoders kept the CR of a CR LF text: it belongs to the line end.
      {"encoded CR before raw LF", "H\r\ne\r\n", Bytes({0xFB, 0xAA, 0x0A, 0xB0, 0xAA, 0x0A})},
      {"encoded LF", "H\r\ne", Bytes({0xFB, 0x6B, 0xB0})},
      {"encoded CR alone", "H\r\ne", Bytes({0xFB, 0xAA, 0xB0})},
      {"encoded CR, encoded LF", "H\r\n", Bytes({0xFB, 0xAA, 0x6B})},
      {"encoded CR at the end", "H\r\n", Bytes({0xFB, 0xAA})},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.txb), c.text) << c.what;
}

// Every byte that is neither a line end nor one of the three that cannot be encoded, in
// lines of 16, CR LF after each.
std::string EveryEncodableByte() {
  std::string text;
  int inLine = 0;
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n' || b == 0x8F || b == 0x93 || b == 0xA7) continue;
    text += static_cast<char>(b);
    if (++inLine == 16) {
      text += "\r\n";
      inLine = 0;
    }
  }
  return text + "\r\n";
}

TEST_F(Companion, EveryOtherByteSurvivesTextToTxbAndBack) {
  const std::string text = EveryEncodableByte();
  const std::string txb = Encode(text);

  // As the game reads it: raw LF at each line end, every other byte decodes to the text's.
  std::string seen;
  for (unsigned char c : txb) {
    ASSERT_NE(c, 0x00);
    ASSERT_NE(c, 0x0D);
    seen += c == 0x0A ? std::string("\r\n") : std::string(1, static_cast<char>(GameDecode(c)));
  }
  EXPECT_EQ(seen, text);
  EXPECT_EQ(Decode(txb), text);
}

TEST_F(Companion, EveryOtherTxbByteSurvivesTxbToTextAndBack) {
  // Left out: 0x00 and 0x0D decode to bytes that cannot be encoded again, and 0xAA and
  // 0x6B decode to CR and LF, which the text holds as its line ends.
  std::string txb;
  int inLine = 0;
  for (int b = 0; b < 256; ++b) {
    if (b == 0x00 || b == 0x0D || b == 0x0A || b == 0xAA || b == 0x6B) continue;
    txb += static_cast<char>(b);
    if (++inLine == 20) {
      txb += '\n';
      inLine = 0;
    }
  }
  txb += '\n';
  EXPECT_EQ(Encode(Decode(txb)), txb);
}

TEST_F(Companion, LineEndsSplitAcrossReadsAndLargeFiles) {
  // Bigger than the library's buffers, with a CR LF pair on either side of each 64 KiB mark.
  std::string text;
  while (text.size() < 300000) {
    const size_t mark = (text.size() / 65536 + 1) * 65536;
    text.append(mark - 1 - text.size(), 'e');
    text += "\r\nHello\r\n";
  }
  const std::string txb = Encode(text);
  // Each CR LF became one LF.
  EXPECT_EQ(txb.size(), text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  EXPECT_EQ(Decode(txb), text);
}

// The conversions' rules written out a byte at a time: a raw LF or a byte that decodes to
// LF ends a line, one that decodes to CR ends one unless an LF follows it; each line end
// becomes CR LF. The other way, CR LF, lone LF and lone CR each become one raw LF, and a
// last line without its end gets one.
std::string PlainDecode(const std::string& txb) {
  std::string text;
  bool pendingCr = false;
  for (const char c : txb) {
    const auto b = static_cast<unsigned char>(c);
    const unsigned char plain = GameDecode(b);
    if (b == 0x0A || plain == '\n') {
      text += "\r\n";
      pendingCr = false;
    } else if (plain == '\r') {
      if (pendingCr) text += "\r\n";
      pendingCr = true;
    } else {
      if (pendingCr) text += "\r\n";
      pendingCr = false;
      text += static_cast<char>(plain);
    }
  }
  return pendingCr ? text + "\r\n" : text;
}

std::string PlainEncode(const std::string& text) {
  std::string encodedOf(256, '\0');
  for (int b = 0; b < 256; ++b) encodedOf[GameDecode(static_cast<unsigned char>(b))] = static_cast<char>(b);
  std::string txb;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    txb += text[i] == '\r' || text[i] == '\n' ? '\x0A' : encodedOf[static_cast<unsigned char>(text[i])];
  }
  const bool ended = text.empty() || text.back() == '\r' || text.back() == '\n';
  return ended ? txb : txb + '\x0A';
}

// Runs of plain bytes that end at every place of a 16- and an 8-byte block, then random
// bytes: as the rules say.
TEST_F(Companion, RunsOfPlainBytesStopAtEveryPlace) {
  std::mt19937 random(25);
  const unsigned char txbStops[] = {0x0A, 0x6B, 0xAA};
  const char textStops[] = {'\r', '\n'};
  auto plainTxb = [&] {
    for (;;) {
      const auto b = static_cast<unsigned char>(random());
      if (b != 0x0A && b != 0x6B && b != 0xAA && b != 0x00 && b != 0x0D) return static_cast<char>(b);
    }
  };
  auto plainText = [&] {
    for (;;) {
      const auto b = static_cast<unsigned char>(random());
      if (b != '\r' && b != '\n' && b != 0x8F && b != 0x93 && b != 0xA7) return static_cast<char>(b);
    }
  };
  // Runs of every length from none to three blocks, each ended by a byte that is not plain.
  std::string txb, text;
  for (int length = 0; length < 50; ++length) {
    for (int k = 0; k < length; ++k) {
      txb += plainTxb();
      text += plainText();
    }
    txb += static_cast<char>(txbStops[length % 3]);
    text += textStops[length % 2];
  }
  for (int i = 0; i < 20000; ++i) txb += static_cast<char>(random());
  for (int i = 0; i < 20000; ++i) text += random() % 9 ? plainText() : textStops[random() % 2];
  EXPECT_EQ(Decode(txb), PlainDecode(txb));
  EXPECT_EQ(Encode(text), PlainEncode(text));
  EXPECT_EQ(Decode(PlainEncode(text)), PlainDecode(PlainEncode(text)));
}

TEST_F(Companion, RefusesTheThreeBytesThatCannotBeEncoded) {
  for (unsigned bad : {0x8Fu, 0x93u, 0xA7u}) {
    SCOPED_TRACE(bad);
    const fs::path in = dir_ / "bad.txt", fresh = dir_ / "fresh.txb", old = dir_ / "old.txb";
    WriteFile(in, "Hello\r\nHe" + Bytes({bad}) + "llo\r\n");
    WriteFile(old, "previous");

    EXPECT_EQ(txtToTxb_(in.c_str(), fresh.c_str()), 0);
    EXPECT_EQ(txtToTxb_(in.c_str(), old.c_str()), 0);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ReadFile(old), "previous");
    EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"bad.txt", "old.txb"}));
    fs::remove(old);
  }
}

TEST_F(Companion, ReplacesAnExistingOutputWhole) {
  const fs::path in = dir_ / "in.txt", out = dir_ / "out.txb";
  WriteFile(in, "Hello");
  WriteFile(out, std::string(1000, 'x'));
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_NE(txtToTxb_(in.c_str(), out.c_str()), 0);
  EXPECT_EQ(ReadFile(out), Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A}));
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"in.txt", "out.txb"}));

  // Converting a file onto itself reads it all before it is replaced.
  ASSERT_NE(txbToTxt_(out.c_str(), out.c_str()), 0);
  EXPECT_EQ(ReadFile(out), "Hello\r\n");
}

TEST_F(Companion, WritesThroughALinkToItsTarget) {
  const fs::path in = dir_ / "in.txb", target = dir_ / "target.txt", link = dir_ / "link.txt";
  WriteFile(in, Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A}));
  WriteFile(target, "old");
  fs::create_symlink(target, link);

  ASSERT_NE(txbToTxt_(in.c_str(), link.c_str()), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "Hello\r\n");
}

// A link that leads nowhere is not written through (which would make a file wherever it
// points) nor replaced by a file: the conversion fails and the link stays as it was.
TEST_F(Companion, LeavesALinkThatLeadsNowhere) {
  const fs::path in = dir_ / "in.txb", link = dir_ / "link.txt";
  WriteFile(in, Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A}));
  for (const fs::path& points : {dir_ / "missing.txt", dir_ / "nowhere" / "missing.txt"}) {
    SCOPED_TRACE(points.string());
    fs::remove(link);
    fs::create_symlink(points, link);
    EXPECT_EQ(txbToTxt_(in.c_str(), link.c_str()), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), points);
    EXPECT_FALSE(fs::exists(points));
    EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"in.txb", "link.txt"}));
  }
}

// A replaced output keeps its permissions but never set-user or set-group rights, which the
// old file's owner gave to another file than this one.
TEST_F(Companion, AReplacedOutputCarriesNoSetIdBits) {
  const fs::path in = dir_ / "in.txt", out = dir_ / "out.txb";
  WriteFile(in, "Hello");
  const struct {
    mode_t given, kept;
  } cases[] = {{04755, 0755}, {02750, 0750}, {06700, 0700}, {0640, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.given));
    WriteFile(out, "old");
    ASSERT_EQ(::chmod(out.c_str(), c.given), 0);
    ASSERT_NE(txtToTxb_(in.c_str(), out.c_str()), 0);
    EXPECT_EQ(ReadFile(out), Bytes({0xFB, 0xB0, 0xF2, 0xF2, 0x32, 0x0A}));
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.kept);
  }
}

TEST_F(Companion, FailsWithoutTouchingAnything) {
  const fs::path text = dir_ / "in.txt", txb = dir_ / "in.txb";
  WriteFile(text, "Hello\r\n");
  WriteFile(txb, Bytes({0xFB, 0x0A}));
  fs::create_directory(dir_ / "folder");
  WriteFile(dir_ / "folder" / "keep", "k");
  const std::set<std::string> before = FilesIn(dir_);

  struct Case {
    const char* what;
    fs::path in, out;
  };
  const Case cases[] = {
      {"missing input", dir_ / "missing.txt", dir_ / "out"},
      {"input is a folder", dir_ / "folder", dir_ / "out"},
      {"output folder missing", text, dir_ / "nowhere" / "out"},
      {"output inside a file", text, dir_ / "in.txb" / "out"},
      {"output is a folder", text, dir_ / "folder"},
      {"read-only folder", text, "/proc/zaltro-out"},
      {"empty output name", text, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(txtToTxb_(c.in.c_str(), c.out.c_str()), 0) << c.what;
    EXPECT_EQ(txbToTxt_(c.in == text ? txb.c_str() : c.in.c_str(), c.out.c_str()), 0) << c.what;
  }
  EXPECT_EQ(txtToTxb_(nullptr, (dir_ / "out").c_str()), 0);
  EXPECT_EQ(txbToTxt_(txb.c_str(), nullptr), 0);
  EXPECT_EQ(FilesIn(dir_), before);
  EXPECT_EQ(FilesIn(dir_ / "folder"), std::set<std::string>{"keep"});
}

TEST_F(Companion, FailsInAReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  const fs::path in = dir_ / "in.txt", locked = home_.Dir("locked");
  WriteFile(in, "Hello");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(txtToTxb_(in.c_str(), (locked / "out.txb").c_str()), 0);
  EXPECT_TRUE(fs::is_empty(locked));
}

// A write that fails part-way (the file size limit of a child process) leaves the old output
// as it was and no half-written file beside it.
TEST_F(Companion, AFailedWriteKeepsTheOldOutput) {
  const fs::path in = dir_ / "big.txt", out = dir_ / "out.txb";
  std::string text;
  while (text.size() < 200000) text += "Hello there\r\n";
  WriteFile(in, text);
  WriteFile(out, "previous");

  for (auto convert : {txtToTxb_, txbToTxt_}) {
    const int code = test::RunWithFileSizeLimit(100000, [&] {
      return convert(in.c_str(), out.c_str()) == 0 ? 0 : 1;
    });
    ASSERT_GE(code, 0) << "the child did not exit";
    EXPECT_EQ(code, 0) << "the conversion reported success";
    EXPECT_EQ(ReadFile(out), "previous");
    EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"big.txt", "out.txb"}));
  }
}

// A FIFO would wait for a writer for good, a device would never end, a folder holds no
// text: each is refused at once and nothing is written. Run in a child that an alarm
// ends, so that a hang fails the test instead of stopping it.
TEST_F(Companion, RefusesAnythingButARegularFileAtOnce) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const fs::path& input : {fifo, fs::path("/dev/zero"), fs::path("/dev/null"), dir_}) {
    for (ZaltroConvertFunction convert : {txbToTxt_, txtToTxb_}) {
      SCOPED_TRACE(input.string());
      const fs::path out = dir_ / "out";
      const pid_t pid = fork();
      if (pid == 0) {
        alarm(10);
        _exit(convert(input.c_str(), out.c_str()) == 0 ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_FALSE(fs::exists(out));
    }
  }
  EXPECT_EQ(FilesIn(dir_), std::set<std::string>{"pipe"});
}

}  // namespace
}  // namespace zaltro
