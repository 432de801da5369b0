// HMP to MIDI on any bytes.
//
// Properties, for every input:
//  - the conversion gives a MIDI file or fails with a reason;
//  - a MIDI file given starts with its 14-byte header, holds as many "MTrk" chunks as the
//    header says, and each chunk's length leads exactly to the next.
#include <cstdint>
#include <string>

#include "archive/music_files.h"
#include "fuzz_support.h"

using namespace zaltro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto midi = HmpToMidi(bytes, error);
  if (!midi) {
    if (error.empty()) fuzz::Fail("a refusal without a reason");
    return 0;
  }
  const std::string& m = *midi;
  if (m.size() < 14 || m.compare(0, 4, "MThd") != 0) fuzz::Fail("no MIDI header");
  const unsigned tracks = (static_cast<unsigned char>(m[10]) << 8) | static_cast<unsigned char>(m[11]);
  size_t at = 14;
  for (unsigned t = 0; t < tracks; ++t) {
    if (m.size() < at + 8 || m.compare(at, 4, "MTrk") != 0) fuzz::Fail("a track chunk missing");
    uint32_t length = 0;
    for (int k = 0; k < 4; ++k) length = (length << 8) | static_cast<unsigned char>(m[at + 4 + static_cast<size_t>(k)]);
    at += 8 + length;
    if (at > m.size()) fuzz::Fail("a track chunk longer than the file");
  }
  if (at != m.size()) fuzz::Fail("bytes after the last track");
  return 0;
}
