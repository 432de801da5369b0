// The mission reader and writer on arbitrary text, with edits chosen by the input.
//
// Properties: reading never crashes or runs away; a save of a mission nobody edited never
// changes what the game reads (the check before writing would refuse it); where a save
// writes, the game reads what is written as it read the input, but for the values edited;
// from the second write on, a save is a fixed point; and a save of an unedited mission loses
// no line of the author's.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mission/game_reading.h"
#include "mission/mission_file.h"

using namespace zaltro::fuzz;

namespace {

// Whether every line of before stands in after, in its order.
bool KeepsEveryLine(const std::string& before, const std::string& after) {
  const std::vector<zaltro::GameLine> a = zaltro::SplitGameLines(before);
  const std::vector<zaltro::GameLine> b = zaltro::SplitGameLines(after);
  size_t j = 0;
  for (const zaltro::GameLine& line : a) {
    while (j < b.size() && b[j].Text != line.Text) ++j;
    if (j == b.size()) return false;
    ++j;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte chooses the game and the edits; the rest is the file.
  const uint8_t choice = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int version = (choice & 1) ? 2 : 1;

  zaltro::MissionDocument m;
  m.Present = true;
  m.Version = static_cast<int16_t>(version);
  zaltro::TakeMissionText(m, text);
  if (!zaltro::IsMissionFileText(text, version)) return 0;  // a save would not write it

  const std::string plain = zaltro::MissionFileText(m);
  if (!zaltro::MissionTextDifference(m, plain).empty())
    Fail("a save of an unedited mission changes what the game reads");
  const bool cutBlock = text.empty() ? false : [&] {
    const zaltro::GameMission g = zaltro::ReadAsGame(text, version, true);
    return g.LevelBlockCut || g.SecretBlockCut;
  }();
  // A block the file's end cut short gets its true count; every other line stays.
  if (!cutBlock && !KeepsEveryLine(text, plain)) Fail("a save lost a line of the author's");

  if (choice & 2) m.Name = "Edited";
  if (choice & 4) m.Type = m.Type == "anarchy" ? "normal" : "anarchy";
  if (choice & 8) {
    m.Levels.push_back("new.rl2");
    m.NumLevels = static_cast<int16_t>(m.Levels.size());
  }
  if ((choice & 16) && !m.Levels.empty()) {
    m.Levels.erase(m.Levels.begin());
    m.NumLevels = static_cast<int16_t>(m.Levels.size());
  }
  if (choice & 32) m.Briefing = m.Briefing.empty() ? "brief" : "";
  if ((choice & 64) && !m.Levels.empty()) {
    m.Secrets = {{"sec.rl2", 1}};
    m.NumSecrets = 1;
  }
  if (choice & 128) m.Extras.Author = "Someone";

  const std::string first = zaltro::MissionFileText(m);
  if (!zaltro::MissionTextDifference(m, first).empty()) return 0;  // refused: nothing written
  zaltro::MissionDocument again = m;
  zaltro::TakeMissionText(again, first);
  const std::string second = zaltro::MissionFileText(again);
  if (second != first) Fail("the second save did not write the same bytes");
  if (!zaltro::MissionTextDifference(again, second).empty())
    Fail("the written file does not read back as written");
  return 0;
}
