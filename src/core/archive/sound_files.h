// The game's sounds: the Descent 2 sound files (.s11, .s22, "DSND") and the sounds of a
// Descent 1 PIG (texture_files.h reads their directory), decoded to 8-bit unsigned mono
// PCM, and the WAV file a sound is exported as.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/media_source.h"
#include "archive/texture_files.h"

namespace zaltro {

// Whether the entry is read as a sound file: "DSND" at its start, or named .s11 / .s22.
bool IsSoundFile(const std::string& name, const std::string& head);

// The sounds of a DSND file; a .s22 plays at 22,050 Hz, any other at 11,025. Nothing, with
// error saying what is wrong, when the header or table cannot be read. problems receives
// what is wrong with single sounds (past the end of the file).
std::optional<std::vector<SoundHeader>> ReadSoundFile(const ByteSource& file, const std::string& name,
                                                      std::vector<std::string>& problems,
                                                      std::string& error);

// The sound's samples (8-bit unsigned), or false with error naming it and what is wrong.
// A sound is at most MaxSoundBytes.
bool DecodeSound(const ByteSource& file, const SoundHeader& sound, std::vector<uint8_t>& samples,
                 std::string& error);
inline constexpr int64_t MaxSoundBytes = 64 * 1024 * 1024;

// The IMA ADPCM of the D1 PC shareware PIG: two 4-bit codes a byte, low nibble first,
// giving 2 x data.size() samples.
std::vector<uint8_t> DecodeSharewareAdpcm(const std::string& data);

// A RIFF WAVE file of 8-bit unsigned mono PCM at rate.
std::string WavFile(const std::vector<uint8_t>& samples, int rate);

}  // namespace zaltro
