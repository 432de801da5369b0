// The sound-file reader, the sound decoder and the shareware ADPCM on any bytes.
//
// Properties, for every input:
//  - the table reads or fails with a reason;
//  - a sound decodes to its length in samples (ADPCM: at most its length, two a byte), or
//    fails with a reason naming it;
//  - the WAV of the samples is 44 bytes of header plus the samples, padded to even.
#include <cstdint>
#include <string>

#include "archive/sound_files.h"
#include "fuzz_support.h"

using namespace zaltro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  std::string error;
  const auto sounds = ReadSoundFile(BytesSource(bytes), "x.s22", problems, error);
  if (!sounds && error.empty()) fuzz::Fail("a refusal without a reason");
  if (sounds)
    for (size_t i = 0; i < sounds->size() && i < 16; ++i) {
      SoundHeader s = (*sounds)[i];
      for (const bool adpcm : {false, true}) {
        s.Adpcm = adpcm;
        std::vector<uint8_t> samples;
        if (DecodeSound(BytesSource(bytes), s, samples, error)) {
          if (!adpcm && static_cast<int64_t>(samples.size()) != s.Length) fuzz::Fail("samples of another length");
          if (adpcm && (static_cast<int64_t>(samples.size()) > s.Length ||
                        static_cast<int64_t>(samples.size()) > 2 * s.DataLength))
            fuzz::Fail("more ADPCM samples than the sound holds");
          const std::string wav = WavFile(samples, s.Rate);
          if (wav.size() != 44 + samples.size() + (samples.size() & 1)) fuzz::Fail("a WAV of the wrong size");
        } else if (error.find(s.Name) == std::string::npos) {
          fuzz::Fail("a sound's failure that does not name it");
        }
      }
    }
  if (DecodeSharewareAdpcm(bytes).size() != 2 * size) fuzz::Fail("ADPCM gives two samples a byte");
  return 0;
}
