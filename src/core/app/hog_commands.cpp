#include "app/hog_commands.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace zaltro {

namespace {

void ReportDamage(Ui& ui, const ArchiveFormat& format, const std::string& path, int intact,
                  const std::string& reason) {
  ui.MsgBox("The " + std::string(format.Noun) + " " + path + " is damaged after entry " + std::to_string(intact) + "\r" +
                reason,
            mb::IconExclamation, "Error");
}

// Whether the file at path can become an entry's data: false after a message. stamp: what
// the file is now, or, when the caller gives it Valid, what the caller found it to be just
// before (so that the file is not asked twice).
bool Addable(Ui& ui, const std::string& path, FileStamp& stamp) {
  if (!stamp.Valid) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      ShowErrorTrap(ui, LastError(), path);
      return false;
    }
    stamp = StampOf(st);
  }
  if (!stamp.Regular) {
    ui.MsgBox("Could not find file " + path, mb::IconExclamation, "Error");
    return false;
  }
  // The header holds a signed 32-bit size; a larger file would be stored as nonsense.
  if (stamp.Size > static_cast<uint64_t>(INT32_MAX)) {
    ui.MsgBox("The file " + path + " is too large to be stored in a Hog file", mb::IconExclamation,
              "Error");
    return false;
  }
  return true;
}

}  // namespace

FileHandle OpenHog(Ui& ui, const std::string& path) {
  std::error_code error;
  FileHandle file = OpenForReading(path, error);
  if (!file.IsOpen()) {
    ui.FileError(path, error, error.message() + ", " + std::to_string(error.value()) + " In OpenHog sub",
                 mb::Ok, "Problem");
  }
  return file;
}

bool LoadEntries(AppState& state, Ui& ui, const FileHandle& file, const std::string& path) {
  state.HogStamp = StampOf(file);
  HeaderScan scan = state.Format->Scan(file, true);
  state.Entries = std::move(scan.Entries);
  state.HogDigest = scan.Digest;
  state.HogDamagedAfter = scan.DamagedAfter;
  state.HogDamage = scan.Damage;
  if (scan.Error) {
    ShowErrorTrap(ui, scan.Error, path);
    return false;
  }
  if (scan.DamagedAfter >= 0) {
    ReportDamage(ui, *state.Format, path, scan.DamagedAfter, scan.Damage);
    return false;
  }
  return true;
}

bool LoadHog(AppState& state, Ui& ui, const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    ShowErrorTrap(ui, error);
    return false;
  }
  const std::string full = absolute.string();

  // The file window starts in the archive's folder from now on, also for a file that is
  // then rejected.
  if (const std::string dir = FolderOnly(full); !dir.empty()) state.CurrentFolder = dir;

  FileHandle file = OpenHog(ui, full);
  if (!file.IsOpen()) return false;
  const ArchiveFormat* format = FormatOfFile(file);
  if (!format) {
    // Named for the format its name says, the one the user meant to open.
    const ArchiveFormat* named = FormatOfName(full);
    ui.MsgBox("Not a valid " + std::string((named ? *named : HogArchiveFormat).Kind), mb::Ok, "Error");
    return false;
  }
  state.Format = format;
  state.HogPath = full;
  state.SourceStamps.clear();
  LoadEntries(state, ui, file, full);
  state.HogChanged = false;
  // A list filled anew has no selected row; one kept from before would name another entry.
  ui.SelectIndex(-1);
  ui.TableChanged();
  return true;
}

void ClearHog(AppState& state) {
  state.Entries.clear();
  state.Format = &HogArchiveFormat;
  state.HogPath = UntitledName;
  state.HogStamp = FileStamp{};
  state.HogDigest = 0;
  state.HogDamagedAfter = -1;
  state.HogDamage.clear();
  state.SourceStamps.clear();
  state.HogChanged = false;
}

int AddOrReplaceEntry(AppState& state, Ui& ui, const std::string& name, const std::string& path) {
  FileStamp stamp;
  if (!Addable(ui, path, stamp)) return -1;
  const int index = PutOutsideFile(state, FindListedName(state, name), name, path, stamp);
  state.HogChanged = true;
  ui.TableChanged();
  return index;
}

std::vector<int> AddOrReplaceEntries(AppState& state, Ui& ui,
                                     const std::vector<std::pair<std::string, std::string>>& files,
                                     const std::vector<FileStamp>* looked) {
  // The first entry of each added name, letter case folded: the one add-or-replace takes
  // (-1: none yet). Only the added names are indexed, and the table is looked through
  // once for them: adding 10,000 files to 300,000 entries builds an index of 10,000.
  std::unordered_map<std::string, int> first;
  first.reserve(files.size());
  // The lengths of the added names: a listed name of another length is none of them, and
  // is passed over without being folded and looked up.
  std::vector<bool> lengths;
  for (const auto& file : files) {
    first.emplace(ToLowerAscii(file.first), -1);
    if (lengths.size() <= file.first.size()) lengths.resize(file.first.size() + 1, false);
    lengths[file.first.size()] = true;
  }
  std::string folded;
  size_t unfound = first.size();
  for (int i = 0; i <= state.LastEntry() && unfound > 0; ++i) {
    const std::string& listed = state.Entries[static_cast<size_t>(i)].Listed;
    if (listed.size() >= lengths.size() || !lengths[listed.size()]) continue;
    folded.resize(listed.size());
    std::transform(listed.begin(), listed.end(), folded.begin(),
                   [](char c) { return ToLowerAscii(c); });
    const auto at = first.find(folded);
    if (at != first.end() && at->second < 0) {
      at->second = i;
      --unfound;
    }
  }
  std::vector<int> indexes;
  indexes.reserve(files.size());
  state.Entries.reserve(state.Entries.size() + files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [name, path] = files[i];
    FileStamp stamp = looked && i < looked->size() ? (*looked)[i] : FileStamp{};
    if (!Addable(ui, path, stamp)) {
      indexes.push_back(-1);
      continue;
    }
    const auto at = first.find(ToLowerAscii(name));
    if (at->second < 0) at->second = PutOutsideFile(state, -1, name, path, stamp);
    else PutOutsideFile(state, at->second, name, path, stamp);
    state.HogChanged = true;
    indexes.push_back(at->second);
  }
  if (!files.empty()) ui.TableChanged();
  return indexes;
}

bool RefuseIfHogChanged(const AppState& state, Ui& ui) {
  if (CheckHogFile(state) != HogFileState::Changed) return false;
  ui.MsgBox(HogChangedText(state.HogPath, *state.Format), mb::IconExclamation, "Error");
  return true;
}

FileHandle OpenEntrySource(const AppState& state, Ui& ui, const HogEntry& entry) {
  return OpenHog(ui, entry.Source == InsideHogMarker ? state.HogPath : entry.Source);
}

bool OpenEntryData(EntryData& data, AppState& state, Ui& ui, int index) {
  if (index < 0 || index > state.LastEntry()) return false;
  const HogEntry& entry = state.Entries[static_cast<size_t>(index)];
  const bool inside = entry.Source == InsideHogMarker;
  if (inside && RefuseIfHogChanged(state, ui)) return false;
  FileHandle file = OpenEntrySource(state, ui, entry);
  if (!file.IsOpen()) return false;
  data.Attach(std::move(file), entry);
  return true;
}

}  // namespace zaltro
