#include "app/hog_save.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>

#include <unistd.h>

#include "app/hog_commands.h"
#include "app/mission_commands.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Shows what the writer meets, as it meets it, with its progress.
class WriteMessages : public WriteObserver {
 public:
  explicit WriteMessages(Ui& ui) : ui_(ui), progress_(ui, "Saving") {}

  void Tell(WriteEvent event, const HogEntry* entry) override {
    switch (event) {
      case WriteEvent::WriteFailed:
        ui_.MsgBox("There was a problem writing the .Hog file\rDisk may be full", mb::IconStop,
                   "Write Error");
        break;
      case WriteEvent::ReadFailed:
        ui_.MsgBox("There was a problem reading source file; " + entry->Source + "\rCouldn't write hog",
                   mb::IconStop, "Read Error");
        break;
      case WriteEvent::NoMemory:
        ui_.MsgBox("Could not allocate enough memory for procedure", mb::IconStop, "Memory Error");
        break;
      case WriteEvent::NotInArchive:
        ui_.MsgBox("File " + NameText(*entry) +
                       " is listed as being\rin a Hog file that doesn't exist.\rSkipping file",
                   mb::IconExclamation, "Error");
        break;
      case WriteEvent::SourceMissing:
        ui_.MsgBox("Couldn't find file " + entry->Source + "\rSaving Hog file without this file",
                   mb::IconExclamation, "File Not Found Error");
        break;
      case WriteEvent::SourceChanged:
        ui_.MsgBox("The file " + entry->Source + " has changed since it was added" +
                       "\rAdd it again to store it as it is now; nothing was saved",
                   mb::IconExclamation, "Error");
        break;
    }
  }

  bool Progress(int64_t item, int64_t items, int64_t bytes, int64_t totalBytes) override {
    return progress_.Step(item, items, bytes, totalBytes);
  }

 private:
  Ui& ui_;
  ProgressScope progress_;
};

SaveRefusal InUse(const AppState& state, const std::string& path) {
  return {TableDataText(path, "It would be replaced before they are copied, so nothing was written",
                        *state.Format)};
}

// "The Hog file x", "The movie library x": how a refusal names the archive.
std::string TheArchive(const AppState& state, const std::string& path) {
  return "The " + std::string(state.Format->Noun) + " " + path;
}

bool AnyEntryInside(const AppState& state) {
  for (const HogEntry& e : state.Entries)
    if (e.Source == InsideHogMarker) return true;
  return false;
}

// The entries a successful write left out, as problems of the command (when it collects them).
void TellLeftOut(const std::vector<LeftOutEntry>& leftOut, std::vector<std::string>* problems) {
  if (!problems) return;
  for (const LeftOutEntry& l : leftOut) problems->push_back(l.Why);
}

// After a successful write: the table becomes what a fresh reading of the written file
// gives.
void Reload(AppState& state, Ui& ui, const std::vector<LeftOutEntry>& leftOut,
            const FileStamp& written, const WrittenSummary& summary) {
  AdoptWrittenTable(state, leftOut, written, summary);
  state.HogChanged = false;
  // The list is filled anew from the written file: no row stays selected.
  ui.SelectIndex(-1);
  ui.TableChanged();
}

// The file a save writes for path: a symbolic link is kept and the file it leads to is
// replaced, in that file's own folder.
std::string FileBehind(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? path : real.string();
}

// The lock for writing path: the one the command already holds on it, or a new one, which
// the caller keeps until the file is in place. nullptr with the refusal set when it cannot
// be had.
std::shared_ptr<ArchiveLock> LockForWriting(AppState& state, const std::string& path,
                                            std::optional<SaveRefusal>& refusal) {
  if (state.HogLock && state.HogLock->Covers(path)) return state.HogLock;
  std::error_code error;
  auto lock = ArchiveLock::Acquire(path, state.LockWaitMs, error);
  if (lock) return lock;
  if (error == std::errc::operation_would_block)
    refusal = SaveRefusal{TheArchive(state, path) + " is being written by another program" +
                          "\rNothing was saved; try again once it has finished"};
  else
    refusal = SaveRefusal{ErrorTrapText(error), mb::Ok, "Error", path, error};
  return nullptr;
}

// A damaged archive is never saved over itself: what stood after the damage would be lost.
SaveRefusal NotOverDamage(const AppState& state, const std::string& path, const std::string& advice) {
  return {TheArchive(state, path) + " is damaged after entry " + std::to_string(state.HogDamagedAfter) +
          "\rSaving over it would lose what stands after the damage, so nothing was saved\r" + advice};
}

std::optional<SaveRefusal> ReadOnly(const AppState& state, const std::string& path,
                                    const std::string& shown) {
  if (WritableOrAbsent(path)) return std::nullopt;
  return SaveRefusal{TheArchive(state, shown) + " is read-only\rNothing was saved; make it writable, " +
                     "or use Save Hog As to save under another name"};
}

// The mission file a save to target would replace when it is not the one the mission was
// read from: "" when there is none (or no mission to write).
std::string OtherMissionAt(const AppState& state, const std::string& target) {
  const ArchiveFormat* named = FormatOfName(target);
  if (!MissionToWrite(state.Mission) || !MissionGoesWith(named ? *named : *state.Format, target)) return {};
  const std::string path = MissionFilePath(state.Mission, target);
  if (path.empty() || !NameTaken(path)) return {};
  if (state.Mission.Source.Read && SameFile(path, state.Mission.Source.Path)) return {};
  return path;
}

// Writes the table to a new file that takes target's place once it is complete (keeping
// the old target as backup, when given), reading the archive's entries from sourcePath (or
// no source). replace false: a target that appears meanwhile is left alone. At every
// moment target holds the old file or the whole new one; nothing of the new one remains
// when the write fails.
bool WriteNewArchive(AppState& state, Ui& ui, const std::string& target, bool replace,
                     const std::string& backup, const std::string* sourcePath, unsigned mode,
                     std::vector<LeftOutEntry>& leftOut, FileStamp& written, WrittenSummary& summary,
                     EntryFeed* feed = nullptr) {
  std::error_code error;
  FileHandle source;
  if (sourcePath) {
    source = OpenHog(ui, *sourcePath);
    if (!source.IsOpen()) return false;
  }
  const std::string folder = FolderOnly(target);
  ReplacementFile output = ReplacementFile::Create(folder, error);
  if (!output.IsOpen()) {
    ui.MsgBox("Could not create a new file in " + folder + "\r" + error.message(), mb::IconStop,
              "Write Error");
    return false;
  }
  // The old file's mode is kept where it can be; a new file that keeps other bits is no
  // failure of the save.
  if (mode != 0) (void)SetFileMode(output.File(), mode);
  if (feed ? !WriteHog(*feed, ui, output.File(), &leftOut)
           : !WriteHog(state, ui, output.File(), sourcePath ? &source : nullptr, nullptr, &leftOut, &summary))
    return false;
  error = output.Commit(target, replace, backup);
  if (!error) {
    written = StampOf(output.Written());
    return true;
  }
  if (output.BackupFailed()) {
    ui.MsgBox(TheArchive(state, target) + " could not be moved to its backup " + backup + "\r" +
                  error.message() + "\rNothing was saved",
              mb::IconExclamation, "Error");
  } else if (error == std::errc::file_exists && !replace) {
    ui.MsgBox(target + " was made by another program while the Hog was written" +
                  "\rIt was left as it is; nothing was saved",
              mb::IconExclamation, "Write Error");
  } else {
    ui.MsgBox("There was a problem writing the .Hog file\r" + error.message() +
                  "\r" + target + " was left as it was",
              mb::IconStop, "Write Error");
  }
  return false;
}

}  // namespace

bool WriteHog(AppState& state, Ui& ui, const FileHandle& output, const FileHandle* source,
              CopyBuffer* block, std::vector<LeftOutEntry>* leftOut, WrittenSummary* summary) {
  WriteMessages messages(ui);
  return WriteArchive(state, messages, output, source, block, leftOut, summary);
}

bool WriteHog(EntryFeed& feed, Ui& ui, const FileHandle& output, std::vector<LeftOutEntry>* leftOut) {
  WriteMessages messages(ui);
  return WriteArchive(feed, messages, output, nullptr, nullptr, leftOut);
}

int64_t CopyBlock(Ui& ui, const FileHandle& source, const FileHandle& destination, int64_t count,
                  int64_t offset, ReadCache* cache, const std::string& target) {
  CopyFailure failure = CopyFailure::None;
  const int64_t copied = CopyBytes(source, destination, count, offset, cache, failure);
  const std::error_code why = LastError();  // the failed call's, before anything else runs
  switch (failure) {
    case CopyFailure::None: break;
    case CopyFailure::Read: ui.MsgBox("Error reading file", mb::IconExclamation, "Error"); break;
    case CopyFailure::Write:
      if (target.empty())
        ui.MsgBox("Error writing file", mb::IconExclamation, "Error");
      else
        ui.FileError(target, why, "Error writing file", mb::IconExclamation, "Error");
      break;
    case CopyFailure::Memory: ui.MsgBox("Unable to allocate memory", mb::IconExclamation, "Error"); break;
  }
  return copied;
}

std::string IncompleteEntryText(const HogEntry& entry, int64_t copied, const ArchiveFormat& format) {
  return "The entry " + NameText(entry) + " is cut short in the " + std::string(format.Noun) + ": it holds " +
         FormatHogSize(copied) + " of its " + FormatHogSize(entry.Size) + " bytes" +
         "\rOnly what is there was written";
}

SaveResult SaveArchiveFile(AppState& state, Ui& ui, bool overDamage) {
  const auto refuse = [](SaveRefusal r) {
    SaveResult result;
    result.Refused = std::move(r);
    return result;
  };
  // Also when the name is a link to one: a save writes the file behind the link.
  const ArchiveFormat* own = GameOwnArchive(state.HogPath);
  if (!own) own = GameOwnArchive(FileBehind(state.HogPath));
  if (own) return refuse({std::string(own->SaveRefusedText), mb::IconInformation, "Notice"});
  const std::string path = state.HogPath;
  if (state.HogDamagedAfter >= 0 && !overDamage)
    return refuse(NotOverDamage(state, path, "Use Save Hog As to save the entries under another name"));
  const std::string real = FileBehind(path);
  // A damaged archive saved anyway is kept whole under a name of its own, which no later
  // save replaces (a ".BAK" would be replaced by the next one), and the older backup stays.
  const bool keepDamaged = state.HogDamagedAfter >= 0;
  const std::string backup = keepDamaged ? DamagedKeepPath(real) : BackupPath(real);
  if (keepDamaged && NameTaken(backup))
    return refuse({"The damaged " + std::string(state.Format->Noun) + " " + path + " would be kept as " +
                   backup + ", but that name is taken\rMove it away first; nothing was saved"});

  // On a case-blind file system x.bak and x.BAK are one file, so compare without case.
  if (EqualsIgnoreCase(backup, real))
    return refuse({TheArchive(state, path) + " is itself a .BAK backup" +
                   "\rSaving would make it its own backup; use Save Hog As with another name"});
  // The archive itself under the backup name (the hard link a save killed between its
  // backup and its rename leaves, or a link) is no obstacle: its entries are copied before
  // any name changes, and the backup then holds it anyway.
  if (OutsideEntryReads(state, backup)) return refuse(InUse(state, backup));
  if (OutsideEntryReads(state, path)) return refuse(InUse(state, path));
  if (auto r = ReadOnly(state, real, path)) return refuse(std::move(*r));

  // From the check of the file to its replacement, no other writer gets between.
  std::shared_ptr<ArchiveLock> lock;
  if (NameTaken(real)) {
    std::optional<SaveRefusal> refusal;
    lock = LockForWriting(state, real, refusal);
    if (!lock) return refuse(std::move(*refusal));
  }
  switch (CheckHogFile(state)) {
    case HogFileState::Missing:
      return refuse({TheArchive(state, path) + " is no longer on disk, so it cannot be saved" +
                     "\rSave Hog As can still write the entries that come from other files"});
    case HogFileState::Changed:
      return refuse({HogChangedText(path, *state.Format)});
    case HogFileState::NotRead:
    case HogFileState::Unchanged:
      break;
  }

  SaveResult result;
  BusyPointer busy(ui);
  const unsigned mode = FileMode(real);
  std::vector<LeftOutEntry> leftOut;
  FileStamp written;
  WrittenSummary summary;
  if (!WriteNewArchive(state, ui, real, true, backup, &real, mode, leftOut, written, summary)) {
    // The old file was never touched; the table keeps the changes so that the user can
    // try again or save elsewhere.
    state.HogChanged = true;
    ui.TableChanged();
    return result;
  }
  TellLeftOut(leftOut, &result.Problems);

  // The mission file beside the archive is rewritten once the archive is complete, under
  // the archive's lock; a failure there is reported and leaves the saved archive as it is.
  if (MissionToWrite(state.Mission) && MissionGoesWith(*state.Format, path) && !SaveMission(state, ui, path))
    result.Problems.push_back("the mission file beside " + path + " was not rewritten");
  lock.reset();

  Reload(state, ui, leftOut, written, summary);
  result.Written = true;
  return result;
}

void ShowRefusal(Ui& ui, const SaveRefusal& refusal) {
  if (!refusal.File.empty())
    ui.FileError(refusal.File, refusal.Error, refusal.Text, refusal.Flags, refusal.Title);
  else
    ui.MsgBox(refusal.Text, refusal.Flags, refusal.Title);
}

namespace {

// What the editor's flows make of a save: the refusal shown, the problems handed on.
bool Shown(Ui& ui, SaveResult result, std::vector<std::string>* problems) {
  if (result.Refused) ShowRefusal(ui, *result.Refused);
  if (problems)
    for (std::string& p : result.Problems) problems->push_back(std::move(p));
  return result.Written;
}

}  // namespace

bool SaveHog(AppState& state, Ui& ui, bool overDamage, std::vector<std::string>* problems) {
  if (state.HogPath == UntitledName) return SaveHogAs(state, ui);
  return Shown(ui, SaveArchiveFile(state, ui, overDamage), problems);
}

bool SaveHogAs(AppState& state, Ui& ui) {
  try {
    CommonDialogRequest request;
    request.Save = true;
    request.Title = "Output file";
    request.Filter = SaveArchiveFilter(*state.Format);
    request.InitialName = FileNameOnly(state.HogPath);
    // "File already exists / Overwrite?" below is the one question before a file is replaced.
    request.ConfirmOverwrite = false;
    request.InitialDir = DialogStartFolder(state.HogPath, state.SavePath);
    int chosenFilter = 0;
    request.ChosenFilter = &chosenFilter;
    const std::optional<std::string> chosen = ui.CommonDialog(request);
    if (!chosen || chosen->empty()) return false;
    const std::string target = std::filesystem::absolute(*chosen).string();
    // The folder the dialog ended in becomes the current one, as after Open, so the
    // program's own file window next starts there.
    state.CurrentFolder = FolderOnly(target);
    // A name that says no format is written in the one of the filter left chosen.
    const ArchiveFormat* format = FormatOfName(target) ? nullptr : SaveFilterFormat(*state.Format, chosenFilter);
    return SaveHogTo(state, ui, target, true, nullptr, format);
  } catch (const std::system_error& ex) {
    ShowErrorTrap(ui, ex.code());
  } catch (const std::bad_alloc&) {
    ShowErrorTrap(ui, std::make_error_code(std::errc::not_enough_memory));
  }
  return false;
}

namespace {

// What refuses any name before a question is asked about it.
std::optional<SaveRefusal> TargetRefusal(const std::string& target) {
  const ArchiveFormat* own = GameOwnArchive(target);
  if (!own) own = GameOwnArchive(FileBehind(target));
  if (own) return SaveRefusal{std::string(own->SaveAsRefusedText), mb::IconInformation, "Notice"};
  std::error_code error;
  // Only a file is ever replaced: a folder under the chosen name would otherwise be
  // moved to the backup name and the archive put in its place.
  if (std::filesystem::exists(target, error) && !RegularFileExists(target))
    return SaveRefusal{target + " is not a file\rChoose another name; nothing was written"};
  return std::nullopt;
}

}  // namespace

SaveResult SaveArchiveFileTo(AppState& state, Ui& ui, const std::string& chosen, bool replace,
                             bool replaceOtherMission, const ArchiveFormat* format, EntryFeed* feed) {
  SaveResult result;
  const auto refuse = [&](SaveRefusal r) {
    result.Refused = std::move(r);
    return result;
  };
  const std::string target = std::filesystem::absolute(chosen).string();
  if (auto r = TargetRefusal(target)) return refuse(std::move(*r));
  std::error_code error;
  const bool replacing = std::filesystem::exists(target, error);
  if (replacing && !replace)
    return refuse({target + " already exists; nothing was written"});

  if (IsScratchFileName(FileNameOnly(target)) || EqualsIgnoreCase(FileNameOnly(target), ScratchFileName))
    return refuse({"A Hog file cannot be saved as " + target +
                   "\rThe program needs that name for its own files; choose another name"});
  const HogFileState hogState = CheckHogFile(state);
  // Entries that come from other files can still be saved from an archive that changed.
  if (hogState == HogFileState::Changed && AnyEntryInside(state))
    return refuse({HogChangedText(state.HogPath, *state.Format)});
  const std::string real = replacing ? FileBehind(target) : target;
  if (replacing)
    if (auto r = ReadOnly(state, real, target)) return refuse(std::move(*r));
  const bool ontoItself = replacing && state.HogStamp.Valid && SameFile(real, state.HogPath);
  if (ontoItself && state.HogDamagedAfter >= 0) return refuse(NotOverDamage(state, target, "Choose another name"));

  std::shared_ptr<ArchiveLock> lock;
  if (replacing) {
    std::optional<SaveRefusal> refusal;
    lock = LockForWriting(state, real, refusal);
    if (!lock) return refuse(std::move(*refusal));
  }

  BusyPointer busy(ui);
  const std::string source = state.HogPath;
  const bool haveSource = !feed && hogState == HogFileState::Unchanged;
  const std::string backup = replacing ? BackupPath(real) : "";
  // A replaced file keeps its permissions, as Save keeps the archive's: a private one
  // does not become readable by everyone.
  const unsigned mode = replacing ? FileMode(real) : 0;
  std::vector<LeftOutEntry> leftOut;
  FileStamp written;
  WrittenSummary summary;
  // The format asked for, else the one the name says (x.mvl a movie library); another
  // name keeps the archive's own.
  const ArchiveFormat* before = state.Format;
  if (format)
    state.Format = format;
  else if (const ArchiveFormat* named = FormatOfName(target))
    state.Format = named;
  if (!WriteNewArchive(state, ui, real, replacing, backup, haveSource ? &source : nullptr, mode,
                       leftOut, written, summary, feed)) {
    state.Format = before;
    return result;
  }
  TellLeftOut(leftOut, &result.Problems);
  if (feed) {
    // The table was not what was written: it stays as it was, and knows no file.
    for (const LeftOutEntry& l : leftOut) result.LeftOut.push_back(l.Index);
    result.Written = true;
    return result;
  }
  if (haveSource && state.HogDamagedAfter >= 0) {
    ui.MsgBox(TheArchive(state, source) + " is damaged after entry " +
                  std::to_string(state.HogDamagedAfter) + "\r" + target +
                  " holds the entries before the damage; what stood after it is not in it",
              mb::IconExclamation, "Warning");
  }
  state.HogPath = target;

  // The mission file beside the archive is rewritten once the archive is complete, under
  // the archive's lock; a failure there is reported and leaves the saved archive as it is.
  if (MissionToWrite(state.Mission) && MissionGoesWith(*state.Format, target)) {
    if (!SaveMission(state, ui, target, replaceOtherMission))
      result.Problems.push_back("the mission file beside " + target + " was not rewritten");
  } else if (MissionToWrite(state.Mission) && MissionEdited(state.Mission)) {
    // The user's mission edits have nowhere to go: said, and kept for a save as a HOG.
    result.Problems.push_back("the mission was not written: a " + std::string(state.Format->Noun) +
                              " has no mission file beside it");
  }
  lock.reset();

  Reload(state, ui, leftOut, written, summary);
  state.SavePath = FolderOnly(target);
  result.Written = true;
  return result;
}

bool SaveHogTo(AppState& state, Ui& ui, const std::string& chosen, bool confirmReplace,
               std::vector<std::string>* problems, const ArchiveFormat* format) {
  try {
    const std::string target = std::filesystem::absolute(chosen).string();
    if (auto r = TargetRefusal(target)) {
      ShowRefusal(ui, *r);
      return false;
    }
    std::error_code error;
    const bool replacing = std::filesystem::exists(target, error);
    // A mission file of another archive under the new name is replaced too: the question
    // names it, also when the archive's name is new.
    const std::string otherMission = OtherMissionAt(state, target);
    if (confirmReplace && (replacing || !otherMission.empty())) {
      std::string question = replacing ? "File already exists" : "";
      if (!otherMission.empty())
        question += std::string(replacing ? "\r" : "") + "The mission file " + otherMission +
                    (replacing ? " beside it" : " already exists and") + " will be replaced too";
      if (ui.MsgBox(question + "\rOverwrite?", mb::YesNo | mb::IconQuestion, "Save Hog") != mb::IdYes)
        return false;
    }
    // Mission edits a movie library cannot hold are kept for a save as a HOG, and said.
    const bool missionLeft = MissionToWrite(state.Mission) && MissionEdited(state.Mission);
    const bool written =
        Shown(ui, SaveArchiveFileTo(state, ui, target, true, confirmReplace && !otherMission.empty(), format),
              problems);
    if (written && missionLeft && !MissionGoesWith(*state.Format, target))
      ui.MsgBox("The mission was not written: a " + std::string(state.Format->Noun) +
                    " has no mission file beside it\rSave as a Hog file to keep its changes",
                mb::IconExclamation, "Save Hog");
    return written;
  } catch (const std::system_error& ex) {
    ShowErrorTrap(ui, ex.code());
  } catch (const std::bad_alloc&) {
    ShowErrorTrap(ui, std::make_error_code(std::errc::not_enough_memory));
  }
  return false;
}

}  // namespace zaltro
