// The mission file beside an archive (".msn" for Descent 1, ".mn2" for Descent 2): the
// lookup of the file that belongs to an archive, the tolerant reader and the writer of
// the one fixed layout. The model itself lives in AppState (Mission, MissionExtras,
// MissionLevels, MissionSecrets).
#pragma once

#include <cstddef>

#include <string>
#include <system_error>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

inline constexpr const char* MissionExtensionD1 = ".msn";
inline constexpr const char* MissionExtensionD2 = ".mn2";
inline constexpr const char* MissionEditorDefault = "Zaltro";  // "editor" before a read

// Failures of our own that have no errno: their numbers and descriptions appear after
// "Error #" in the read and save messages.
enum class MissionError {
  NoGameVersion = 5,      // the model has neither version 1 nor 2: no extension to write
  NumberOutOfRange = 6,   // a count or level number that is negative or exceeds 16 bits
  PastEndOfFile = 62,     // the file ends inside the counted level or secret-level lines
  TooLarge = 1001,        // more than a mission file can be (MissionFileLimit bytes)
};

// A mission file is a few hundred bytes; one past this size is read no further (and so
// is left as it is by a save), so that no file makes the reader hold it all.
inline constexpr std::size_t MissionFileLimit = 1024 * 1024;

}  // namespace zaltro

template <>
struct std::is_error_code_enum<zaltro::MissionError> : std::true_type {};

namespace zaltro {

const std::error_category& MissionErrorCategory();
std::error_code make_error_code(MissionError e);

// ".msn" for version 1, ".mn2" for version 2, "" for anything else.
std::string MissionExtension(int version);

// Today's date as two-digit month, two-digit day and four-digit year: "mm-dd-yyyy".
std::string TodayDate();

// The number at the start of a text: leading spaces skipped, an optional sign, digits
// and an optional fraction, rounded to the nearest whole number (halves to even); no
// number at all gives 0. Values beyond the range of long long saturate.
long long MissionNumber(const std::string& text);

// Sets MissionExtras to the values a mission has before its file is read.
void ResetMissionExtras(AppState& state);

// Splits a "key = value" line. Replaces the line's tabs by spaces in place, drops a
// ";" comment. True when a key line was found (key and value set, both trimmed),
// false for a line to skip (both left as they were).
bool ParseMissionLine(std::string& line, std::string& key, std::string& value);

// "name", "xname", "zname" or "!name" in any letter case: the keys the game takes the
// mission's name from (the last three only in a Descent 2 file).
bool IsMissionNameKey(const std::string& key);
// The key the writer puts before the name: "zname" for a Vertigo mission, otherwise the
// key it was read under when that was "xname" or "!name", otherwise "name".
std::string MissionNameKey(const MissionRecord& mission);

// Splits a "name,number" secret-level line (tabs replaced in place, a ";" comment
// dropped) into the trimmed name and the trimmed text after the first ",". A line
// without "," leaves both outputs as they were.
void ParseSecretLine(std::string& line, std::string& name, std::string& levelText);

// Looks for hogPath's mission file in the archive's own folder: the archive's name
// without extension plus ".msn" or ".mn2", compared ignoring ASCII letter case. When
// both exist the user is asked which game (VersionAnswer). Fills Mission.FileName (the
// bare name as listed in the folder), Mission.Version and Mission.Present; false when
// neither exists (FileName "", Present false, Version unchanged).
bool FindMissionFile(AppState& state, Ui& ui, const std::string& hogPath);

// Resets the model and reads the file at path into it. Lines the fixed layout does not
// hold (comments, unknown keys, "!" directives, other lines without "=") are kept in
// MissionKeptLines as they stand; a secret-level line without "," keeps its text as the
// name, level 0. On a failure (cannot open, the
// file ends inside counted lines, a count that is negative or exceeds 16 bits) the
// reading stops, what was read stays in the model, and the error is returned.
std::error_code LoadMissionFile(AppState& state, const std::string& path);
// LoadMissionFile, showing "File read error" on a failure. True when it read cleanly.
bool ReadMissionFile(AppState& state, Ui& ui, const std::string& path);
// "Error reading MSN/MN2 file" CR "Error #" number ", " description.
std::string MissionReadErrorText(const std::error_code& error);

// The extended block of the layout (from the blank line before "author" to the
// "want_feedback" line), appended to out with CR LF line ends.
void WriteMissionExtras(const MissionExtrasRecord& extras, std::string& out);
// The whole file as WriteMissionFile writes it: the fixed layout, then, after a blank
// line, the kept lines in their order.
std::string MissionFileText(const AppState& state);

// The path WriteMissionFile writes for hogPath: in the archive's folder, the existing
// file whose name matches the archive's name plus the version's extension ignoring
// letter case (the one named by Mission.FileName when several do), otherwise that
// name as built. "" when the model has no game version.
std::string MissionFilePath(const AppState& state, const std::string& hogPath);

// Writes the model to the mission file beside hogPath (MissionFilePath). The new
// content goes to a fresh file in the same folder that then replaces the old one, so a
// failure leaves the old file intact and a link under the name is replaced, never
// written through. The mission file of the other game version is never touched.
std::error_code StoreMissionFile(const AppState& state, const std::string& hogPath);
// StoreMissionFile, showing "Save error" on a failure. True when the file was written.
bool WriteMissionFile(AppState& state, Ui& ui, const std::string& hogPath);
// Whether saving the archive writes the mission file: there is a mission, and it is not
// one that was read only in part.
bool MissionToWrite(const AppState& state);
// "Error saving mission file" CR "Error #" number ", " description.
std::string MissionSaveErrorText(const std::error_code& error);

}  // namespace zaltro
