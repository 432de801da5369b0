// The mission reader on arbitrary text.
//
// Properties: reading never crashes or runs away, and when a file reads cleanly, the text
// the writer makes from it reads cleanly too and is written again byte for byte (the
// writer's layout is a fixed point of read-then-write).
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "mission/mission_file.h"

using namespace zaltro::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string first = ScratchDir() + "/in.mn2";
  const std::string second = ScratchDir() + "/again.mn2";
  WriteWhole(first, data, size);

  zaltro::MissionDocument state;
  if (ReadMissionFile(state, first)) return 0;
  if (state.Version != 2) Fail("an .mn2 file did not set version 2");
  const std::string written = zaltro::MissionFileText(state);

  WriteWhole(second, reinterpret_cast<const uint8_t*>(written.data()), written.size());
  zaltro::MissionDocument again;
  if (ReadMissionFile(again, second)) Fail("the writer's own text did not read cleanly");
  if (zaltro::MissionFileText(again) != written) Fail("read-then-write changed the text");
  if (again.Levels != state.Levels) Fail("the level list changed");
  if (again.Secrets.size() != state.Secrets.size())
    Fail("the secret level count changed");
  return 0;
}
