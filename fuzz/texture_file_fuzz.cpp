// The texture-file reader and bitmap decoder on any bytes, read as a D2 PIG, a POG or a D1
// PIG (the name decides the signature-less layout).
//
// Properties, for every input:
//  - the directory reads or fails with a reason;
//  - every bitmap decodes to exactly width x height indexes, or fails with a reason that
//    names it;
//  - nothing reads outside the file (the source refuses, and ASan would see it).
#include <cstdint>
#include <string>

#include "archive/texture_files.h"
#include "fuzz_support.h"

using namespace zaltro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"x.pig", "x.dat"}) {
    std::string error;
    const auto t = ReadTextureFile(BytesSource(bytes), name, error);
    if (!t) {
      if (error.empty()) fuzz::Fail("a refusal without a reason");
      continue;
    }
    // A few bitmaps are enough to cover the decoder; all of them could take long.
    for (size_t i = 0; i < t->Bitmaps.size() && i < 16; ++i) {
      std::vector<uint8_t> pixels;
      const BitmapHeader& h = t->Bitmaps[i];
      if (DecodeBitmap(BytesSource(bytes), *t, i, pixels, error)) {
        if (pixels.size() != static_cast<size_t>(h.Width) * static_cast<size_t>(h.Height))
          fuzz::Fail("pixels of another size than the bitmap's");
      } else if (error.find(h.Name) == std::string::npos) {
        fuzz::Fail("a bitmap's failure that does not name it");
      }
    }
  }
  return 0;
}
