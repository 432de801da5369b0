// The game's music (HMP, "HMIMIDIP") converted to a standard MIDI file the way the engine
// converts it for its players, so that the tune is the one the game plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zaltro {

bool IsHmpFile(const std::string& name, const std::string& head);

struct HmpSummary {
  int Tracks = 0;
  int Tempo = 0;
};

// The header's fields, or nothing with error saying what is wrong.
std::optional<HmpSummary> ReadHmpHeader(const std::string& bytes, std::string& error);

// The MIDI file of the HMP bytes, or nothing with error naming the track and what is wrong.
std::optional<std::string> HmpToMidi(const std::string& bytes, std::string& error);

// Music files are read whole; larger entries are not music.
inline constexpr int64_t MaxMusicBytes = 16 * 1024 * 1024;

}  // namespace zaltro
