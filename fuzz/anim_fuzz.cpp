// The animated-brush reader on any bytes.
//
// Properties, for every input:
//  - the brush reads or fails with a reason;
//  - every frame holds exactly width x height indexes.
#include <cstdint>
#include <string>

#include "archive/anim_files.h"
#include "fuzz_support.h"

using namespace zaltro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto anim = ReadAnimBrush(bytes, error);
  if (!anim) {
    if (error.empty()) fuzz::Fail("a refusal without a reason");
    return 0;
  }
  for (const auto& frame : anim->Frames)
    if (frame.size() != static_cast<size_t>(anim->Width) * static_cast<size_t>(anim->Height))
      fuzz::Fail("a frame of another size");
  return 0;
}
