// What the game will read differently from what the archive and its mission file say, or
// refuse to read. The archive is read through the usual reader (headers only; the data of
// TXB entries is scanned), the mission through the mission reader; each finding names the
// entry or the mission line it concerns.
//
// How the game reads them:
// - a 13-character entry name is seen as its first 12 characters;
// - of entries with one name (same letter case) only the last is seen; names that differ
//   only in letter case may be found either way;
// - a "/" in a name makes a folder; a name with "\" or ":" cannot be opened;
// - stray bytes after the last entry make a whole HOG unreadable (the movie library reader
//   never looks there); a movie library's entries play only as MVE movies;
// - the mission file as the game's loader reads it (mission/game_reading.h): the name key
//   on line 1, "type" on line 2, keys from the first column, counted blocks that end at
//   their first bad line; what makes the game refuse the mission is a problem at its line,
//   every line the game passes over a warning; a briefing or ending value's first 8
//   characters are looked up with ".tex", then ".txb"; the original games take 30 levels,
//   5 secret levels for Descent 1, 6 for Descent 2;
// - a TXB text is decoded byte by byte except raw line ends (byte 10): a raw CR (byte 13)
//   turns into a stray character, and a last line without a line end may be lost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

inline constexpr int OriginalMaxLevels = 30;
inline constexpr int OriginalMaxSecretsD1 = 5;
inline constexpr int OriginalMaxSecretsD2 = 6;
inline constexpr size_t GameTextStemLength = 8;

enum class FindingLevel { Problem, Warning };

struct Finding {
  FindingLevel Level = FindingLevel::Problem;
  std::string Where;  // "entry 3 \"NAME\"", "FOO.MSN line 4", "FOO.MSN", "archive"
  std::string Text;
  // The game does not offer or does not load the mission at all (a mission finding).
  bool Refusal = false;
  // A stable key for scripts ("level-game-data-signature", "song-no-dot", ...): what rule
  // made the finding.
  std::string Kind{};
  bool operator==(const Finding&) const = default;
};

// "problem: <where>: <text>" or "warning: <where>: <text>".
std::string FindingLine(const Finding& finding);
bool HasProblem(const std::vector<Finding>& findings);

// True when some entry's game-seen name equals name, letter case ignored.
bool ArchiveHolds(const AppState& state, const std::string& name);
// The two names the game tries for a briefing or ending value: stem + ".tex", stem + ".txb".
std::vector<std::string> GameTextFileNames(const std::string& value);

// Long names, duplicates (exact and letter case only), "/", "\" and ":".
std::vector<Finding> CheckEntryNames(const AppState& state);
// Entries whose data runs past fileLength, and bytes after the last entry.
std::vector<Finding> CheckArchiveEnd(const AppState& state, int64_t fileLength);
// Entries that do not start as the archive's format says each of its entries must (a movie
// library's MVE movies), read from the open archive.
std::vector<Finding> CheckEntrySignatures(const AppState& state, const FileHandle& file);

// What a scan of one TXB entry's data found.
struct TxbScan {
  int64_t Scanned = 0;        // bytes looked at
  int64_t RawCrCount = 0;     // bytes 13
  int64_t FirstRawCr = -1;    // offset of the first one inside the entry
  bool EndsWithLineEnd = false;
  void Add(const char* data, int64_t count);
};
// Findings for TXB entry index from its scan (complete: the data was there to its end).
std::vector<Finding> CheckTxbScan(const AppState& state, int index, const TxbScan& scan,
                                  bool complete);

// The mission model (as the mission reader left it) against the archive's table, with line
// numbers taken from the mission file's text. fileName names the file in Where.
std::vector<Finding> CheckMission(const AppState& state, const std::string& fileName,
                                  const std::string& missionText);

// What the game's own mission reader makes of the text of a mission file of the given
// version (1 ".msn", 2 ".mn2"), without regard to the archive: the name key and its value on
// line 1 (read through 80 bytes), "type" on line 2, and then each line the loader passes
// over (a warning) or refuses the mission at (a problem), with its line.
std::vector<Finding> CheckMissionText(const std::string& fileName, int version,
                                      const std::string& missionText);
// Why the game would not offer or not load the mission the model holds, as it would be
// written: the texts of the refusals of CheckMissionText, empty when it loads.
std::vector<std::string> GameRefusals(const AppState& state);

// The files of the mission inside the archive, read as the game reads them: levels (their
// header, mine and game data, their game against the mission's, their palette), palettes,
// PCX pictures, song lists, POG and HXM replacements, and the files the briefing and ending
// name. read(index, offset, count) gives an entry's bytes. missionVersion: 1 or 2, or 0
// when no mission file was read; mission: what the game's loader took from it.
struct GameMission;
using EntryReader = std::function<std::string(int index, int64_t offset, int64_t count)>;
std::vector<Finding> CheckMissionFiles(const AppState& state, const EntryReader& read, int missionVersion,
                                       const GameMission* mission);

// The findings for a person: "N problems, M warnings" and the first most of them, one a
// line (lines joined by "\r"), with how many more there are.
std::string CheckSummaryText(const std::vector<Finding>& findings, size_t most = 20);
// The editor's check: the archive at state.HogPath as saved, and the files of its mission,
// checked as zaltro-cli check does (the session's own table and unsaved changes are left
// alone), the findings shown in one message box titled "Check".
void CheckSavedArchive(const AppState& state, Ui& ui);

// The whole check of the archive at path: loads it (its messages shown), checks its entries,
// scans its TXB entries, then finds and reads the mission beside it and checks that.
// False when the archive could not be read at all (findings then empty).
bool CheckArchive(AppState& state, Ui& ui, const std::string& path, std::vector<Finding>& findings);

}  // namespace zaltro
