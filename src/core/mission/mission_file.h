// The mission file beside an archive (".msn" for Descent 1, ".mn2" for Descent 2): the
// lookup of the file that belongs to an archive, the reader (as the game reads the file)
// and the writer that changes only what the user changed. They return what happened; the messages are the app's
// (app/mission_commands.h).
#pragma once

#include <cstddef>

#include <string>
#include <string_view>
#include <system_error>

#include "mission/mission_model.h"

namespace zaltro {

inline constexpr const char* MissionExtensionD1 = ".msn";
inline constexpr const char* MissionExtensionD2 = ".mn2";

// Failures of our own that have no errno: their numbers and descriptions appear after
// "Error #" in the read and save messages.
enum class MissionError {
  NoGameVersion = 5,      // the model has neither version 1 nor 2: no extension to write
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

// Sets extras to the values a mission has before its file is read.
void ResetMissionExtras(MissionExtrasRecord& extras);

// Splits a "key = value" line. Replaces the line's tabs by spaces in place, drops a
// ";" comment. True when a key line was found (key and value set, both trimmed),
// false for a line to skip (both left as they were).
bool ParseMissionLine(std::string& line, std::string& key, std::string& value);

// The key of a name that keeps none it was read under: "zname" for a Vertigo mission,
// otherwise "name".
std::string PlainNameKey(bool vertigo);
// The key the writer puts before the name: the key it was read under when that was "xname"
// or "!name" and the mission is no Vertigo one, otherwise PlainNameKey.
std::string MissionNameKey(const MissionRecord& mission);

// Splits a "name,number" secret-level line (tabs replaced in place, a ";" comment
// dropped) into the trimmed name and the trimmed text after the first ",". A line
// without "," leaves both outputs as they were.
void ParseSecretLine(std::string& line, std::string& name, std::string& levelText);

// The names, as listed in the archive's own folder, of the Descent 1 and Descent 2 mission
// files beside the archive at hogPath: the archive's name without extension plus ".msn"
// or ".mn2", compared ignoring ASCII letter case ("" for one that is not there). Among
// several spellings, the exact one, then the first in byte order.
struct MissionFilesFound {
  std::string Descent1, Descent2;
};
MissionFilesFound FindMissionFilesBeside(const std::string& hogPath);
// Takes the found file into the record: FileName (the bare name as listed),
// Version and Present. When both exist, bothVersion (1 or 2) chooses. False when neither
// exists (FileName "", Present false, Version unchanged).
bool TakeFoundMissionFile(MissionRecord& mission, const MissionFilesFound& found, int bothVersion);

// Resets the model and reads the file at path into it, as the game reads it
// (game_reading.h): the values are those the game takes; what it passes over stays in the
// file as the author's text, kept with the file's bytes and stamp in Source. A failure to
// open or read is returned; a file larger than MissionFileLimit is read to the limit and
// TooLarge returned.
std::error_code ReadMissionFile(MissionDocument& mission, const std::string& path);
// Reads the file the lookup found (mission.FileName, in the folder of the archive at
// hogPath) with ReadMissionFile. One that cannot be read whole stays in the model as far
// as it was read, to be shown, and is marked Incomplete, so that a save leaves it alone.
std::error_code ReadMissionFileBeside(MissionDocument& mission, const std::string& hogPath);
// The model's values from text, as ReadMissionFile takes them from a file's bytes; Source
// then holds text (its stamp is left to the caller).
void TakeMissionText(MissionDocument& mission, std::string_view text);

// The extended block of the layout (from the blank line before "author" to the
// "want_feedback" line), appended to out with CR LF line ends.
void WriteMissionExtras(const MissionExtrasRecord& extras, std::string& out);
// The fixed layout of a mission made in the editor: name, type, briefing, ending, the
// levels, the secret levels, the extended block, each line ended by CR LF.
std::string FixedLayoutText(const MissionDocument& mission);
// The file a save writes: the fixed layout for a mission made in the editor; for one read
// from a file, that file with the lines of the values changed since rewritten (each keeps
// its key, spacing and comment) and the keys the layout always writes added where it puts
// them; every other line keeps its text and its place.
std::string MissionFileText(const MissionDocument& mission);
// Whether the model's values differ from those its file was read with (always true for a
// mission made in the editor).
bool MissionEdited(const MissionDocument& mission);
// "" when the game reads text as it read the mission's file, but for the values changed
// since, which it reads as it would read them written plainly; otherwise what it would
// read differently ("the levels", ...).
std::string MissionTextDifference(const MissionDocument& mission, const std::string& text);

// The path WriteMissionFile writes for hogPath: in the archive's folder, the existing
// file whose name matches the archive's name plus the version's extension ignoring
// letter case (the one named by mission.FileName when several do), otherwise that
// name as built. "" when the model has no game version.
std::string MissionFilePath(const MissionRecord& mission, const std::string& hogPath);

enum class MissionWriteResult {
  Written,
  Unchanged,        // the file already holds what would be written: nothing was written
  NotAMissionFile,  // the name holds the archive, an archive, binary data, a folder...
  ReadOnly,
  ChangedOnDisk,    // another program changed the file since it was read, and so did the user
  AnotherFile,      // a mission file stands under the name that is not the one read
  ReadBackDiffers,  // the game would read what was to be written differently (Why)
  Failed,           // Error
};
struct MissionWriteOutcome {
  MissionWriteResult Result = MissionWriteResult::Failed;
  std::string Path;  // the mission file's name beside the archive
  std::string Why;
  std::error_code Error;
};
// Writes the model to the mission file beside hogPath (MissionFilePath): only over a
// mission file (never the archive itself, an archive or binary data), never over a
// read-only one; through a symbolic link to the file it leads to, which stays a link;
// replaced in one step (ReplaceFile), keeping its permissions and owner; a file that already
// holds what would be written is not written (nor refused for being read-only). A file
// changed on disk since it was read is read again when the model holds no change of its
// own; that one, or a mission file under the name that is not the one read (it appeared
// since, a link leads elsewhere now), is replaced only when replace (the user's word). A
// change by another program while the new file is written is seen just before the rename,
// and the write done again. What is to be written is read back as the game reads it first
// (MissionTextDifference). After a write the model is the file written. The mission file
// of the other game version is never touched.
MissionWriteOutcome WriteMissionFile(MissionDocument& mission, const std::string& hogPath,
                                     bool replace = false);
// Whether saving the archive writes the mission file: there is a mission, and it is not
// one that was read only in part.
bool MissionToWrite(const MissionDocument& mission);

}  // namespace zaltro
