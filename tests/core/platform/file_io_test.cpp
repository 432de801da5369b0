#include "platform/file_io.h"

#include <filesystem>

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

}  // namespace
}  // namespace zaltro
