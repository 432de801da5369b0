#include "platform/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;

// What stands under a name, as the existence questions of saving and extracting see it.
TEST(FileIo, WhatStandsUnderAName) {
  test::TempHome home;
  const fs::path dir = home.Dir("x");
  test::WriteFile(dir / "file", "data");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "gone", dir / "dangling");
  fs::create_directory(dir / "folder");

  const struct {
    const char* name;
    bool regular;
    bool taken;
  } cases[] = {
      {"file", true, true},    {"link", true, true},       {"dangling", false, true},
      {"folder", false, true}, {"missing", false, false},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / c.name).string();
    EXPECT_EQ(RegularFileExists(path), c.regular) << c.name;
    EXPECT_EQ(NameTaken(path), c.taken) << c.name;
  }

  EXPECT_TRUE(SameFile((dir / "link").string(), (dir / "file").string()));
  EXPECT_TRUE(SameFile((dir / "file").string(), (dir / "." / "file").string()));
  EXPECT_FALSE(SameFile((dir / "file").string(), (dir / "folder").string()));
  EXPECT_FALSE(SameFile((dir / "missing").string(), (dir / "missing").string()));
  EXPECT_FALSE(SameFile((dir / "dangling").string(), (dir / "dangling").string()));
}

// Reaching files through their folder answers as the plain calls do, whatever the path:
// files of one folder in a row, a change of folder, names that are folder steps, a folder
// that is missing or is a file, a link, a relative name, a name at the root.
TEST(FolderWalker, AnswersAsThePlainCalls) {
  test::TempHome home;
  const fs::path dir = home.Dir("x");
  const fs::path other = home.Dir("y");
  test::WriteFile(dir / "a", "data");
  test::WriteFile(dir / "b", "more");
  test::WriteFile(other / "c", "");
  fs::create_symlink(dir / "a", other / "link");
  fs::create_symlink(dir / "gone", other / "dangling");
  fs::current_path(dir);

  const std::vector<std::string> paths = {
      (dir / "a").string(), (dir / "b").string(), (dir / "missing").string(),
      (other / "c").string(), (other / "link").string(), (other / "dangling").string(),
      (dir / "a").string(), (dir / "a" / "x").string(), (dir / "none" / "x").string(),
      dir.string() + "/.", dir.string() + "/..", dir.string() + "/", "b", "missing", "/",
      "/proc", ""};
  FolderWalker walker;
  for (const std::string& path : paths) {
    struct stat plain {}, walked {};
    errno = 0;
    const int plainStat = ::stat(path.c_str(), &plain);
    const int plainErrno = errno;
    errno = 0;
    EXPECT_EQ(walker.Stat(path, walked), plainStat) << path;
    EXPECT_EQ(errno, plainErrno) << path;
    if (plainStat == 0) {
      EXPECT_EQ(walked.st_ino, plain.st_ino) << path;
    }

    errno = 0;
    const int plainAccess = ::access(path.c_str(), R_OK);
    const int accessErrno = errno;
    errno = 0;
    EXPECT_EQ(walker.Access(path, R_OK), plainAccess) << path;
    EXPECT_EQ(errno, accessErrno) << path;

    std::error_code plainError, walkedError;
    const FileHandle a = OpenForReading(path, plainError);
    const FileHandle b = walker.Open(path, walkedError);
    EXPECT_EQ(b.IsOpen(), a.IsOpen()) << path;
    EXPECT_EQ(walkedError, plainError) << path;
    if (a.IsOpen() && b.IsOpen()) {
      EXPECT_TRUE(SameStamp(StampOf(a), StampOf(b))) << path;
    }
  }
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// ReplaceFile on what may stand under the name: the new text lands under the name, the
// permissions are the replaced file's, a link is replaced and its file left alone, and a
// failure leaves the folder as it was.
// A cache that keeps chosen pieces answers every read as the file does, in any order:
// within a piece, across two, in the short last piece, at and past the end, and outside
// the kept pieces.
TEST(ReadCache, KeptPiecesReadAsTheFile) {
  test::TempHome home;
  const std::string path = (home.Dir("cache") / "data").string();
  constexpr int64_t piece = ReadCache::kChunk;
  std::string bytes(static_cast<size_t>(piece * 40 + 1234), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  std::error_code error;
  FileHandle file = OpenForReading(path, error);
  ASSERT_TRUE(file.IsOpen()) << error.message();
  ReadCache cache;
  // Pieces 0 to 19 together (read a run at a time), 22, 23, then 30 to 40 (40: the short last).
  std::vector<int64_t> kept;
  for (int64_t c = 0; c < 20; ++c) kept.push_back(c);
  kept.push_back(22);
  kept.push_back(23);
  for (int64_t c = 30; c <= 40; ++c) kept.push_back(c);
  ASSERT_TRUE(cache.Keep(file, kept));

  struct Read {
    int64_t offset, count;
  };
  std::vector<Read> reads = {
      {piece * 23 + 5, 300},           {piece * 22 - 10, 100},     {piece * 40 + 1000, 500},
      {piece * 40 + 1234, 10},         {piece * 41, 10},           {piece * 3 + piece - 1, 2},
      {piece * 25, 700},               {piece * 21 + piece - 3, 9}, {0, 17},
      {piece * 19 + piece - 100, 200}, {piece * 31, piece - 1},    {piece * 12, 1}};
  std::mt19937 random(31);
  for (int i = 0; i < 2000; ++i)
    reads.push_back({static_cast<int64_t>(random() % bytes.size()), static_cast<int64_t>(random() % 600)});
  std::vector<char> got(static_cast<size_t>(piece));
  for (const Read& r : reads) {
    const int64_t n = cache.Read(file, r.offset, got.data(), r.count, error);
    const int64_t want = std::max<int64_t>(0, std::min<int64_t>(r.count, static_cast<int64_t>(bytes.size()) - r.offset));
    ASSERT_EQ(n, want) << r.offset << " +" << r.count;
    const size_t from = std::min(static_cast<size_t>(r.offset), bytes.size());
    EXPECT_EQ(std::string(got.data(), static_cast<size_t>(n)), bytes.substr(from, static_cast<size_t>(n)))
        << r.offset << " +" << r.count;
  }
}

// Kept pieces of a file large enough to be read in parts side by side (some 20 MB), with
// gaps so that runs of pieces end at a gap, at a part's end and at the file's end, and
// pieces named past the end: every read answers as the file does.
TEST(ReadCache, KeptPiecesReadInPartsAnswerAsTheFile) {
  test::TempHome home;
  const std::string path = (home.Dir("cache") / "large").string();
  constexpr int64_t piece = ReadCache::kChunk;
  constexpr int64_t pieces = 300;
  std::string bytes(static_cast<size_t>(piece * pieces + 777), '\0');
  std::mt19937 fill(7);
  for (char& b : bytes) b = static_cast<char>(fill());
  test::WriteFile(path, bytes);
  std::error_code error;
  FileHandle file = OpenForReading(path, error);
  ASSERT_TRUE(file.IsOpen()) << error.message();
  std::vector<int64_t> kept;
  for (int64_t c = 0; c <= pieces + 3; ++c)
    if (c % 7 != 3) kept.push_back(c);  // 300: the short last piece; 301 to 303: past the end
  ReadCache cache;
  ASSERT_TRUE(cache.Keep(file, kept));
  std::mt19937 random(11);
  std::vector<char> got(2 * static_cast<size_t>(piece));
  for (int i = 0; i < 20000; ++i) {
    const auto offset = static_cast<int64_t>(random() % (bytes.size() + 3 * piece));
    const auto count = static_cast<int64_t>(i % 50 ? random() % 700 : random() % (2 * piece));
    const int64_t n = cache.Read(file, offset, got.data(), count, error);
    const int64_t want = std::max<int64_t>(0, std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - offset));
    ASSERT_EQ(n, want) << offset << " +" << count;
    const size_t from = std::min(static_cast<size_t>(offset), bytes.size());
    ASSERT_EQ(std::string(got.data(), static_cast<size_t>(n)), bytes.substr(from, static_cast<size_t>(n)))
        << offset << " +" << count;
  }
}

TEST(ReplaceFile, PutsTheTextInPlaceOrLeavesEverythingAsItWas) {
  test::TempHome home;
  const mode_t mask = ::umask(022);
  enum class Before { Nothing, File0600, LinkToFile0640, Folder };
  const struct {
    const char* what;
    Before before;
    int error;    // 0: replaced
    mode_t mode;  // of the file under the name afterwards
  } cases[] = {
      {"new name", Before::Nothing, 0, 0640},
      {"a file keeps its permissions", Before::File0600, 0, 0600},
      {"a link is replaced, its file's permissions taken", Before::LinkToFile0640, 0, 0640},
      {"a folder in the way", Before::Folder, EISDIR, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = home.Dir("replace" + std::to_string(n++));
    const fs::path target = dir / "file.txt";
    const fs::path outside = home.Root() / ("outside" + std::to_string(n));
    test::WriteFile(outside, "outside");
    ASSERT_EQ(::chmod(outside.c_str(), 0640), 0);
    if (c.before == Before::File0600) {
      test::WriteFile(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    }
    if (c.before == Before::LinkToFile0640) fs::create_symlink(outside, target);
    if (c.before == Before::Folder) fs::create_directories(target / "inside");
    const std::set<std::string> before = test::FilesIn(dir);

    const std::error_code error = ReplaceFile(target.string(), "new text", 0640);
    EXPECT_EQ(error.value(), c.error) << error.message();
    EXPECT_EQ(test::ReadFile(outside), "outside");
    if (c.error) {
      EXPECT_EQ(test::FilesIn(dir), before);  // no scratch file left behind
      EXPECT_TRUE(fs::is_directory(target / "inside"));
      continue;
    }
    EXPECT_EQ(test::FilesIn(dir), std::set<std::string>{"file.txt"});
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(test::ReadFile(target), "new text");
    EXPECT_EQ(ModeOf(target), c.mode);
  }
  EXPECT_EQ(ReplaceFile((home.Root() / "no such folder" / "f").string(), "x").value(), ENOENT);
  ::umask(mask);
}

// Asked just before the rename, a caller can still keep the old file: nothing else changes.
TEST(ReplaceFile, AQuestionBeforeTheRenameCanKeepTheOldFile) {
  test::TempHome home;
  const fs::path dir = home.Dir("asked");
  test::WriteFile(dir / "file.txt", "old");
  int asked = 0;
  const std::error_code error = ReplaceFile((dir / "file.txt").string(), "new", 0666, [&] {
    ++asked;
    return false;
  });
  EXPECT_EQ(error, std::errc::operation_canceled);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(test::ReadFile(dir / "file.txt"), "old");
  EXPECT_EQ(test::FilesIn(dir), std::set<std::string>{"file.txt"});
  EXPECT_FALSE(ReplaceFile((dir / "file.txt").string(), "new", 0666, [] { return true; }));
  EXPECT_EQ(test::ReadFile(dir / "file.txt"), "new");
}

// The replaced file keeps its owner and group where this process may give them (as root).
TEST(ReplaceFile, KeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  test::TempHome home;
  const fs::path target = home.Dir("owned") / "file.txt";
  test::WriteFile(target, "old");
  ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_FALSE(ReplaceFile(target.string(), "new"));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test::ReadFile(target), "new");
}

}  // namespace
}  // namespace zaltro
