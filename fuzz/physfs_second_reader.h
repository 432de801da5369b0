// The game's own archive library (PhysicsFS) as the second reader the archive targets
// compare the program with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <physfs.h>

#include "app/app_state.h"
#include "app/game_check.h"
#include "fuzz_support.h"

namespace zaltro::fuzz {

// PhysicsFS with the reader of that extension ("HOG", "MVL") alone, so that no other
// format claims the bytes.
inline bool StartPhysfsWith(const char* extension) {
  if (!PHYSFS_init(nullptr)) return false;
  std::vector<std::string> others;
  for (const PHYSFS_ArchiveInfo** i = PHYSFS_supportedArchiveTypes(); *i; ++i)
    if (std::string((*i)->extension) != extension) others.push_back((*i)->extension);
  for (const auto& ext : others) PHYSFS_deregisterArchiver(ext.c_str());
  return true;
}

// Mounts path in the game's library: a problem check found with the whole archive is what
// keeps the game from reading it, so the mount fails exactly where there is one (the run
// fails where they disagree). Whether it is mounted.
inline bool MountsAsTheCheckSays(const std::string& path, const std::vector<zaltro::Finding>& findings) {
  bool archiveProblem = false;
  for (const auto& f : findings)
    if (f.Where.rfind("archive", 0) == 0) archiveProblem = true;
  const bool mounted = PHYSFS_mount(path.c_str(), nullptr, 0) != 0;
  if (mounted == archiveProblem) {
    std::fprintf(stderr, "PhysicsFS %s the archive; check: %zu findings\n", mounted ? "mounts" : "cannot mount",
                 findings.size());
    for (const auto& f : findings) std::fprintf(stderr, "  %s\n", zaltro::FindingLine(f).c_str());
    Fail("the game's library and the check disagree on whether the archive can be read");
  }
  return mounted;
}

// With path mounted: every entry of state (read from data) that no finding flagged (by its
// number from 1) opens under its listed name with its bytes. Unmounts path.
inline void ExpectEntriesAsTheGameReads(const std::string& path, const zaltro::AppState& state,
                                        const uint8_t* data, std::map<int, bool>& flagged) {
  for (size_t i = 0; i < state.Entries.size(); ++i) {
    if (flagged[static_cast<int>(i) + 1]) continue;
    const zaltro::HogEntry& e = state.Entries[i];
    PHYSFS_File* f = PHYSFS_openRead(e.Listed.c_str());
    if (!f) {
      std::fprintf(stderr, "entry %zu \"%s\": %s\n", i + 1, e.Listed.c_str(),
                   PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
      PHYSFS_unmount(path.c_str());
      Fail("the game cannot open an entry the check says nothing about");
    }
    std::string bytes(static_cast<size_t>(e.Size), '\0');
    const PHYSFS_sint64 got = PHYSFS_readBytes(f, bytes.data(), bytes.size());
    PHYSFS_close(f);
    if (got != e.Size || std::memcmp(bytes.data(), data + e.DataOffset, bytes.size()) != 0) {
      PHYSFS_unmount(path.c_str());
      Fail("the game reads other bytes for an entry the check says nothing about");
    }
  }
  PHYSFS_unmount(path.c_str());
}

}  // namespace zaltro::fuzz
