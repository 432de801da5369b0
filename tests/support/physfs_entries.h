// What PhysicsFS, the game's own reader, sees in an archive, for the test programs that
// link it (cli_tests): a second reader of what zaltro-cli wrote.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <physfs.h>

namespace zaltro::test {

// name -> data of every entry PhysicsFS finds in archive.
inline std::map<std::string, std::string> PhysfsEntries(const std::filesystem::path& archive) {
  std::map<std::string, std::string> out;
  EXPECT_NE(PHYSFS_init(nullptr), 0);
  EXPECT_NE(PHYSFS_mount(archive.c_str(), nullptr, 0), 0)
      << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
  char** names = PHYSFS_enumerateFiles("/");
  for (char** n = names; n && *n; ++n) {
    PHYSFS_File* f = PHYSFS_openRead(*n);
    std::string bytes(static_cast<size_t>(PHYSFS_fileLength(f)), '\0');
    PHYSFS_readBytes(f, bytes.data(), bytes.size());
    PHYSFS_close(f);
    out[*n] = bytes;
  }
  PHYSFS_freeList(names);
  PHYSFS_deinit();
  return out;
}

}  // namespace zaltro::test
