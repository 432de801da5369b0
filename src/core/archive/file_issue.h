// What a reader of one of the game's files found that the game refuses (Problem) or reads
// otherwise than the author may mean (a warning), as data for the check to report.
#pragma once

#include <string>

namespace zaltro {

struct FileIssue {
  bool Problem = true;
  std::string Kind{};  // a stable key, e.g. "level-game-data-signature"
  std::string Text{};  // says what the game does
  int Line = 0;      // the line of a text file it concerns, or 0
  int Record = -1;   // the record of a binary file it concerns, or -1
};

}  // namespace zaltro
