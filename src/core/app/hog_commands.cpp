#include "app/hog_commands.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "archive/name_slots.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

void ReportDamage(Ui& ui, const ArchiveFormat& format, const std::string& path, int intact,
                  const std::string& reason) {
  ui.MsgBox("The " + std::string(format.Noun) + " " + path + " is damaged after entry " + std::to_string(intact) + "\r" +
                reason,
            mb::IconExclamation, "Error");
}

}  // namespace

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

std::vector<int> AddOrReplaceEntries(AppState& state, Ui& ui, const std::vector<std::string>& names,
                                     const std::vector<std::string>& paths, const std::vector<FileStamp>* looked,
                                     std::vector<std::pair<size_t, size_t>>* repeats) {
  // The added names, letter case folded, through one array of slots: for each file the
  // first file given its name, and at that first file the entry add-or-replace takes (-1:
  // none yet) and the last file of the name. Only the added names are indexed, and the
  // table is looked through once for them: adding 10,000 files to 300,000 entries indexes
  // 10,000, with some 20 bytes for each.
  const size_t count = names.size();
  const auto sameAs = [&](std::string_view name) {
    return [&names, name](size_t j) { return EqualsIgnoreCase(names[j], name); };
  };
  std::vector<uint32_t> firstFile(count), lastFile(count);
  std::vector<int> entryOf(count, -1);
  size_t unfound = 0;
  // The lengths of the added names: a listed name of another length is none of them, and
  // is passed over without being folded and looked up.
  std::vector<bool> lengths;
  NameSlots slots(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = names[i];
    const size_t first = slots.FindOrAdd(HashOf(name, true), i, sameAs(name));
    firstFile[i] = static_cast<uint32_t>(first);
    if (first == i) ++unfound;
    else if (repeats) repeats->emplace_back(i, lastFile[first]);
    lastFile[first] = static_cast<uint32_t>(i);
    if (lengths.size() <= name.size()) lengths.resize(name.size() + 1, false);
    lengths[name.size()] = true;
  }
  for (int i = 0; i <= state.LastEntry() && unfound > 0; ++i) {
    const std::string& listed = state.Entries[static_cast<size_t>(i)].Listed;
    if (listed.size() >= lengths.size() || !lengths[listed.size()]) continue;
    const size_t at = slots.Find(HashOf(listed, true), sameAs(listed));
    if (at != NameSlots::None && entryOf[at] < 0) {
      entryOf[at] = i;
      --unfound;
    }
  }
  std::vector<int> indexes;
  indexes.reserve(names.size());
  state.Entries.reserve(state.Entries.size() + names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string& path = paths[i];
    FileStamp stamp = looked && i < looked->size() ? (*looked)[i] : FileStamp{};
    if (!Addable(ui, path, stamp)) {
      indexes.push_back(-1);
      continue;
    }
    int& entry = entryOf[firstFile[i]];
    if (entry < 0) entry = PutOutsideFile(state, -1, name, path, stamp);
    else PutOutsideFile(state, entry, name, path, stamp);
    state.HogChanged = true;
    indexes.push_back(entry);
  }
  if (!names.empty()) ui.TableChanged();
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
