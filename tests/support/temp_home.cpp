/*
 * Gives a test its own folder and environment, and builds archive and movie bytes for it. The
 * constructor saves the variables and current directory before it points the variables into the
 * new folder; the destructor puts them back and deletes the tree. Both are state of the whole
 * process, so objects whose lifetimes overlap must be destroyed in reverse order, or an outer
 * one's values are restored wrongly. AppendRecord writes the 17-byte table record that MakeHog and
 * MakeMvl share.
 */
#include "temp_home.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

namespace zaltro::test {

namespace {
// XDG_DATA_DIRS and XDG_CURRENT_DESKTOP keep what is installed on the machine and the
// desktop session out of the tests: the system data folders point at an empty folder, the
// desktop is unset. LC_ALL is the C locale, whatever the machine's: what a program shows
// follows the locale's character set, and a test that wants another sets it.
const char* const kVars[TempHome::kVarCount] = {"HOME",          "XDG_CONFIG_HOME",
                                                "XDG_DATA_HOME", "TMPDIR",
                                                "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP",
                                                "LC_ALL"};
}

TempHome::TempHome() {
  // This must come before the variables change, because temp_directory_path itself reads TMPDIR.
  std::string pattern = (std::filesystem::temp_directory_path() / "zaltro-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  oldCwd_ = std::filesystem::current_path();
  // Same order as kVars. An empty path means unset the variable.
  const std::filesystem::path values[kVarCount] = {
      root_ / "home", root_ / "config", root_ / "data", root_ / "tmp", root_ / "system", {}, "C"};
  for (int i = 0; i < kVarCount; ++i) {
    if (const char* v = std::getenv(kVars[i])) {
      // Kept apart from the text, so that a variable set to an empty string is not restored as
      // unset.
      hadVar_[i] = true;
      // Copied, because the setenv below may invalidate the pointer from getenv.
      oldVars_[i] = v;
    }
    if (values[i].empty()) {
      unsetenv(kVars[i]);
      continue;
    }
    // Only folders are absolute here; the locale name C is not, and gets no folder.
    if (values[i].is_absolute()) std::filesystem::create_directories(values[i]);
    setenv(kVars[i], values[i].c_str(), 1);
  }
}

TempHome::~TempHome() {
  std::error_code ec;
  // Calls here take ec because a destructor must not throw.
  std::filesystem::current_path(oldCwd_, ec);
  for (int i = 0; i < kVarCount; ++i) {
    if (hadVar_[i])
      setenv(kVars[i], oldVars_[i].c_str(), 1);
    else
      unsetenv(kVars[i]);
  }
  // Make everything removable again (tests take permissions away).
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Runs before the iterator moves on, so a locked folder is opened before the walk enters it.
    // nofollow keeps a link from changing its target outside the tree. An error left in ec is
    // overwritten by increment and does not end the walk.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add |
                                     std::filesystem::perm_options::nofollow,
                                 ec);
  }
  // The walk yields what is below root_, not root_ itself.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

// The name must be relative, since an absolute path would replace root_ in the join. An existing
// folder is no error.
std::filesystem::path TempHome::Dir(const std::string& name) const {
  auto p = root_ / name;
  std::filesystem::create_directories(p);
  return p;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // In blocks: a character at a time costs seconds for a file of tens of megabytes in a
  // sanitizer build.
  std::string bytes;
  char block[1 << 16];
  // The last block is usually short, which makes read fail, so gcount decides: 70000 bytes arrive
  // as 65536, then 4464, then 0 ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Names of subfolders are included too.
std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

std::string MakeHog(std::initializer_list<std::pair<std::string, std::string>> entries) {
  return MakeHog(std::vector<std::pair<std::string, std::string>>(entries));
}

namespace {

// A name of 13 or more bytes fills the field and leaves no NUL. The size is little-endian: 300 is
// written as 2C 01 00 00.
void AppendRecord(std::string& out, const std::string& name, std::size_t bytes) {
  std::string n = name.substr(0, 13);
  n.resize(13, '\0');
  out += n;
  const auto size = static_cast<uint32_t>(bytes);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xff);
}

}  // namespace

// Each record is followed at once by its data, so one 5-byte entry makes 3 + 17 + 5 = 25 bytes.
// Duplicate names are kept in the given order.
std::string MakeHog(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "DHF";
  for (const auto& [name, data] : entries) {
    AppendRecord(out, name, data.size());
    out += data;
  }
  return out;
}

std::string MakeMvl(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "DMVL";
  const auto count = static_cast<uint32_t>(entries.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((count >> (8 * i)) & 0xff);
  for (const auto& [name, data] : entries) AppendRecord(out, name, data.size());
  // The table stores no offsets, so the data must follow in table order; with two entries it
  // starts at byte 8 + 2 * 17 = 42.
  for (const auto& entry : entries) out += entry.second;
  return out;
}

std::string MveMovie(std::size_t n, char filler) {
  static constexpr char kStart[] = "Interplay MVE File\x1A\0\x1A\0\x00\x01\x33\x11";
  // The start contains zero bytes, so its length comes from sizeof, less the literal's closing
  // NUL.
  return std::string(kStart, sizeof kStart - 1) + std::string(n, filler);
}

}  // namespace zaltro::test
