/*
 * Turns stored game sounds into 8-bit samples and those samples into a WAV file. Reading goes in
 * two stages: the directory is parsed first into headers with absolute file offsets, and a sound's
 * bytes are fetched only when that header is passed on for decoding. Headers from a Descent 1 PIG
 * take the same second stage, where their Adpcm flag picks the decoder. Nothing is kept between
 * calls, so the same ByteSource must be given both times.
 */
#include "archive/sound_files.h"

#include <algorithm>
#include <array>

#include "archive/entry_types.h"
#include "platform/paths.h"

// Sources of the rules below are DXX-Rebirth's (github dxx-rebirth/dxx-rebirth); lines as of
// commit b86072941288.

namespace zaltro {

// A head shorter than four bytes simply fails to match, and the name then decides.
bool IsSoundFile(const std::string& name, const std::string& head) {
  if (head.compare(0, 4, "DSND") == 0) return true;
  return EntryKindOf(name) == EntryKind::Sounds;
}

std::optional<std::vector<SoundHeader>> ReadSoundFile(const ByteSource& file, const std::string& name,
                                                      std::vector<std::string>& problems,
                                                      std::string& error) {
  // read_sndfile (similar/main/piggy.cpp:1084-1128): "DSND", version 1, a count, then
  // 20-byte headers; sound i lies at the end of the table plus its offset.
  std::string head;
  if (!file.ReadExactly(0, 12, head) || head.compare(0, 4, "DSND") != 0) {
    error = "it does not start as a sound file (DSND)";
    return std::nullopt;
  }
  if (Le32(head, 4) != 1) {
    error = "a sound file of version " + std::to_string(Le32(head, 4)) + "; the game reads only version 1";
    return std::nullopt;
  }
  const uint32_t count = Le32(head, 8);
  // Checked before the table is read, so a false count cannot ask for more than 20 x 65,535 =
  // 1,310,700 bytes.
  if (count > MaxDirectoryCount) {
    error = "it says it holds " + std::to_string(count) + " sounds";
    return std::nullopt;
  }
  std::string table;
  if (!file.ReadExactly(12, 20 * static_cast<int64_t>(count), table)) {
    error = "its table of " + std::to_string(count) + " sounds runs past the end of the file";
    return std::nullopt;
  }
  // With 2 sounds the data starts at 12 + 40 = 52, so a stored offset of 100 means byte 152 of the
  // file.
  const int64_t dataStart = 12 + 20 * static_cast<int64_t>(count);
  // The engine takes descent2.s22 for 22 kHz play (piggy.cpp:78).
  const int rate = ToLowerAscii(GetExtension(name)) == "s22" ? 22050 : 11025;
  std::vector<SoundHeader> sounds;
  sounds.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SoundHeader s;
    const size_t at = 20 * static_cast<size_t>(i);
    s.Name = FieldName(table, at, 8);
    s.Length = Le32(table, at + 8);
    s.DataLength = Le32(table, at + 12);
    s.Offset = dataStart + Le32(table, at + 16);
    s.Rate = rate;
    // Stored raw: what is played is length bytes.
    if (s.Offset > file.Size || s.Length > file.Size - s.Offset)
      problems.push_back("sound " + s.Name + " lies past the end of the file");
    // A sound reported as a problem is still added, which keeps positions in the list equal to
    // those in the file.
    sounds.push_back(std::move(s));
  }
  return sounds;
}

std::vector<uint8_t> DecodeSharewareAdpcm(const std::string& data) {
  // sound_decompress, d1x-rebirth/main/snddecom.cpp.
  static constexpr std::array<int, 16> indexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                     -1, -1, -1, -1, 2, 4, 6, 8};
  static constexpr std::array<int, 89> stepTable = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  std::vector<uint8_t> out;
  out.reserve(data.size() * 2);
  int predicted = 0, index = 0, step = 7;
  for (const char c : data) {
    const auto byte = static_cast<unsigned char>(c);
    // Both codes share the running state, so their order matters. From the start, byte 0x17 gives
    // code 7 first: diff 0 + 7 + 3 + 1 = 11, index 8, step 16. Code 1 then adds 2 + 4, making
    // predicted 17.
    for (const int code : {byte & 15, byte >> 4}) {
      int diff = step >> 3;
      if (code & 4) diff += step;
      if (code & 2) diff += step >> 1;
      if (code & 1) diff += step >> 2;
      if (code & 8) diff = -diff;
      predicted = std::clamp(predicted + diff, -32768, 32767);
      // Keeps the high byte and flips its sign bit: -32768 becomes 0, 0 becomes 128 and 32767
      // becomes 255.
      out.push_back(static_cast<uint8_t>(((predicted >> 8) & 255) ^ 0x80));
      // The new step serves the next code, not this one. The clamp keeps index inside the 89
      // entries of stepTable.
      index = std::clamp(index + indexTable[static_cast<size_t>(code)], 0, 88);
      step = stepTable[static_cast<size_t>(index)];
    }
  }
  return out;
}

bool DecodeSound(const ByteSource& file, const SoundHeader& sound, std::vector<uint8_t>& samples,
                 std::string& error) {
  // PC data: 8-bit unsigned mono (piggy.cpp:612; digi_mixer.cpp:364 hands SDL AUDIO_U8).
  // The shareware PIG stores data_length bytes of ADPCM for length samples.
  const int64_t stored = sound.Adpcm ? sound.DataLength : sound.Length;
  if (stored > MaxSoundBytes) {
    error = "sound " + sound.Name + " is too long to play (" + std::to_string(stored) + " bytes)";
    return false;
  }
  std::string data;
  if (!file.ReadExactly(sound.Offset, stored, data)) {
    error = "sound " + sound.Name + " lies past the end of the file";
    return false;
  }
  if (sound.Adpcm) {
    samples = DecodeSharewareAdpcm(data);
    // Two samples come from each byte, so a sound of 5 samples in 3 bytes decodes to 6 and loses
    // the last. A result shorter than Length is not padded.
    if (static_cast<int64_t>(samples.size()) > sound.Length) samples.resize(static_cast<size_t>(sound.Length));
  } else {
    samples.assign(data.begin(), data.end());
  }
  return true;
}

std::string WavFile(const std::vector<uint8_t>& samples, int rate) {
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](unsigned v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
  };
  const auto size = static_cast<uint32_t>(samples.size());
  out += "RIFF";
  // 36 is "WAVE" (4), the format chunk (24) and the data chunk's header (8). Five samples give 36
  // + 5 + 1 = 42, counting the padding byte that the data chunk's own size leaves out.
  u32(36 + size + (size & 1));
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate));  // bytes a second
  u16(1);                            // bytes a frame
  u16(8);                            // bits a sample
  out += "data";
  u32(size);
  out.append(samples.begin(), samples.end());
  if (size & 1) out += '\0';  // chunks are padded to an even length
  return out;
}

}  // namespace zaltro
