// Writing the archive with the editor's messages: the writer and the entry copy of
// archive/archive_writer.h with what they meet shown, and the Save / Save As commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"
#include "archive/archive_writer.h"
#include "platform/file_io.h"

namespace zaltro {

// WriteArchive, showing what it meets: a gone outside file or an entry listed in no
// archive is skipped with a warning; a read or write failure, an outside file changed
// since it was added or a lack of memory ends it after its message. The write's progress
// is shown as "Saving".
bool WriteHog(AppState& state, Ui& ui, const FileHandle& output, const FileHandle* source,
              CopyBuffer* block = nullptr, std::vector<LeftOutEntry>* leftOut = nullptr,
              WrittenSummary* summary = nullptr);
// The same from a feed of entries (no source archive).
bool WriteHog(EntryFeed& feed, Ui& ui, const FileHandle& output, std::vector<LeftOutEntry>* leftOut = nullptr);

// CopyBytes, showing "Error reading file" / "Error writing file" / "Unable to allocate
// memory" (title "Error", exclamation) and returning -1 when it fails. target, when given,
// is the file being written, which a failed write is said about (Ui::FileError).
int64_t CopyBlock(Ui& ui, const FileHandle& source, const FileHandle& destination, int64_t count,
                  int64_t offset, ReadCache* cache = nullptr, const std::string& target = "");
// What an extract or export says of an entry the archive holds only copied bytes of.
std::string IncompleteEntryText(const HogEntry& entry, int64_t copied,
                                const ArchiveFormat& format = HogArchiveFormat);

// Why a save did not go ahead, in the editor's words: the flows below show it, zaltro-cli
// prints it once as the command's reason.
struct SaveRefusal {
  SaveRefusal(std::string text, int flags = mb::IconExclamation, std::string title = "Error",
              std::string file = "", std::error_code error = {})
      : Text(std::move(text)), Flags(flags), Title(std::move(title)), File(std::move(file)), Error(error) {}
  std::string Text;
  int Flags = mb::IconExclamation;
  std::string Title = "Error";
  // A failure of this file, which the terminal names with the system's reason.
  std::string File;
  std::error_code Error;
};

// What a save did: written (with what it left undone), refused before anything was written
// (not shown yet), or neither: it failed on the way, and the writer said why.
struct SaveResult {
  bool Written = false;
  std::optional<SaveRefusal> Refused;
  std::vector<std::string> Problems;
  // Written from a feed: the entries it left out, in order.
  std::vector<std::size_t> LeftOut;
};

// Save over the archive's own file, without a question and without showing a refusal:
// refuses the game's own archives, an archive that vanished, changed on disk, is
// read-only, or that the reader found damaged (unless overDamage: then the damaged file is
// kept whole under DamagedKeepPath and the new one holds what could be read).
SaveResult SaveArchiveFile(AppState& state, Ui& ui, bool overDamage);

// Save to target, without a question and without showing a refusal. An existing target is
// replaced only when replace (kept as its backup); replaceOtherMission lets the mission
// write replace a mission file of another archive there. format: what to write (nullptr:
// the one target's name says, else the archive's own). feed, when given, holds the
// entries to write instead of the table (a new archive of outside files only, in the
// feed's format): the table stays as it was, and no mission file is written.
SaveResult SaveArchiveFileTo(AppState& state, Ui& ui, const std::string& target, bool replace,
                             bool replaceOtherMission, const ArchiveFormat* format = nullptr,
                             EntryFeed* feed = nullptr);

// Shows a refusal as the editor does.
void ShowRefusal(Ui& ui, const SaveRefusal& refusal);

// The Save command (Btn_Save_Click). Untitled: runs Save As. Refuses the game's own
// archives, an archive that vanished, changed on disk, is read-only, or that the reader
// found damaged (unless overDamage: then the damaged file is kept whole under
// DamagedKeepPath, the ".BAK" left as it was, and the new one holds what could be read).
// The new archive is written beside the old one and takes its name in one step, the old one kept as its ".BAK"; another program's save of the same
// file is waited for, then refused. A failed write leaves the old file untouched and keeps
// the table, with HogChanged still true. True when the archive was written. problems,
// when given, receives what a save that went through left undone (an entry skipped, the
// mission file not rewritten).
bool SaveHog(AppState& state, Ui& ui, bool overDamage = false,
             std::vector<std::string>* problems = nullptr);

// The Save As command (Btn_SaveAs_Click): asks for the target through the common dialog,
// writes a new file beside it that takes the target's name in one step, an existing
// target kept as its backup. True when the archive was written.
bool SaveHogAs(AppState& state, Ui& ui);

// Save As without the dialog: writes the table to target. An existing target is replaced
// after the "Overwrite?" question when confirmReplace, without it otherwise. problems as
// for SaveHog.
bool SaveHogTo(AppState& state, Ui& ui, const std::string& target, bool confirmReplace,
               std::vector<std::string>* problems = nullptr, const ArchiveFormat* format = nullptr);

}  // namespace zaltro
