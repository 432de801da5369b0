// What the archive tests share: a temporary folder, a state, a scripted seam, and small
// builders for archive bytes that MakeHog cannot express (names without NUL, bytes after
// the NUL, declared sizes that do not match the data).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/hog_commands.h"
#include "scripted_ui.h"
#include "app/app_state.h"
#include "temp_home.h"

namespace zaltro::test {

// A 17-byte header: nameBytes as given (NUL-padded to 13, cut at 13), then size.
inline std::string RawHeader(const std::string& nameBytes, int32_t size) {
  std::string h = nameBytes.substr(0, HogNameSize);
  h.resize(HogNameSize, '\0');
  const auto u = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) h += static_cast<char>((u >> (8 * i)) & 0xff);
  return h;
}

// A data block of n bytes whose content depends on seed, so that misplaced bytes show.
inline std::string Pattern(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7 + i / 251) & 0xff);
  return s;
}

class HogTest : public ::testing::Test {
 protected:
  TempHome home;
  std::filesystem::path dir = home.Dir("work");
  AppState state;
  ScriptedUi ui;

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::string Put(const std::string& name, const std::string& bytes) const {
    WriteFile(dir / name, bytes);
    return Path(name);
  }
  void Load(const std::string& path) {
    ASSERT_TRUE(LoadHog(state, ui, path)) << ui.Transcript();
  }
  std::string Listed(int i) const { return state.Entries.at(static_cast<size_t>(i)).Listed; }
  // The one message the command showed.
  void ExpectOnlyMessage(const RecordedMessage& m) {
    ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
    EXPECT_EQ(ui.Messages[0], m);
  }
};

}  // namespace zaltro::test
