#include "app/plain_operations.h"

#include <optional>
#include <fnmatch.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "app/entry_commands.h"
#include "platform/file_io.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "archive/safe_names.h"
#include "platform/paths.h"

namespace zaltro {

Outcome Outcome::Refusal(std::string reason) {
  Outcome o;
  o.Result = Kind::Refused;
  o.Reason = std::move(reason);
  return o;
}

void Outcome::AddProblem(std::string text) {
  if (Result == Kind::Done) Result = Kind::Problems;
  Problems.push_back(std::move(text));
}

void Outcome::AddSaidProblem() {
  if (Result == Kind::Done) Result = Kind::Problems;
}

void Outcome::Take(const Outcome& other) {
  if (other.IsRefused()) {
    AddProblem(other.Reason);
    return;
  }
  for (const std::string& p : other.Problems) AddProblem(p);
}

Outcome AddFileAs(AppState& state, Ui& ui, const std::string& name, const std::string& path) {
  if (AddOrReplaceEntry(state, ui, name, path) < 0)
    return Outcome::Refusal(path + " was not added");
  return {};
}

Outcome AddFiles(AppState& state, Ui& ui, const std::vector<std::string>& paths, int* refused,
                 const std::vector<std::string>* names, const std::vector<FileStamp>* looked) {
  std::vector<std::string> ownNames;
  if (!names) {
    ownNames.reserve(paths.size());
    for (const std::string& path : paths) ownNames.push_back(FileNameOnly(path));
    names = &ownNames;
  }
  std::vector<std::pair<size_t, size_t>> repeats;
  const std::vector<int> indexes = AddOrReplaceEntries(state, ui, *names, paths, looked, &repeats);
  return AddedOutcome([&](size_t i) { return paths[i]; }, repeats, indexes, refused);
}

Outcome AddedOutcome(const std::function<std::string(size_t)>& pathOf,
                     const std::vector<std::pair<size_t, size_t>>& repeats, const std::vector<int>& indexes,
                     int* refused) {
  Outcome outcome;
  if (refused) *refused = 0;
  for (const auto& [later, earlier] : repeats)
    outcome.AddProblem(pathOf(later) + " has the name of " + pathOf(earlier) +
                       ", given before; its data takes that file's place");
  bool any = false;
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (indexes[i] >= 0) {
      any = true;
      continue;
    }
    if (refused) ++*refused;
    outcome.AddProblem(pathOf(i) + " was not added");
  }
  if (!any && !indexes.empty()) {
    Outcome none = Outcome::Refusal("no file was added");
    none.Problems = std::move(outcome.Problems);
    return none;
  }
  return outcome;
}

Outcome RemoveEntries(AppState& state, std::vector<int> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                               [&](int i) { return i < 0 || i > state.LastEntry(); }),
                indexes.end());
  if (indexes.empty()) return Outcome::Refusal("no entry to remove");
  RemoveEntriesAt(state, indexes);
  state.HogChanged = true;
  return {};
}

Outcome RenameEntry(AppState& state, int index, const std::string& newName) {
  if (index < 0 || index > state.LastEntry()) return Outcome::Refusal("no such entry");
  if (newName.empty()) return Outcome::Refusal("the new name is empty");
  HogEntry& entry = state.Entries[static_cast<size_t>(index)];
  entry.Name = NameFromText(newName);
  entry.Listed = newName;
  state.HogChanged = true;
  Outcome outcome;
  for (int i = 0; i <= state.LastEntry(); ++i) {
    if (i != index && EqualsIgnoreCase(state.Entries[static_cast<size_t>(i)].Listed, newName)) {
      outcome.AddProblem("Entry " + std::to_string(i + 1) + " has that name already; the archive " +
                         "now holds two entries named " + PrintableName(newName));
      break;
    }
  }
  return outcome;
}

Outcome SortEntries(AppState& state, SortKey key) {
  if (key == SortKey::Type)
    SortByType(state);
  else
    SortByName(state);
  state.HogChanged = true;
  return {};
}

Outcome ExtractEntriesToFolder(AppState& state, Ui& ui, const std::vector<int>& indexes,
                       const std::string& folder, bool replace, const ExtractStepDone& each) {
  Outcome outcome;
  size_t done = 0;
  // The archive checked and opened once for all its entries, and its small entries read
  // through one cache: a few system calls per entry, not a dozen.
  FileHandle archive;
  ReadCache cache(16);  // the plan goes through the archive front to back
  std::optional<UnnamedFiles> fresh;  // made at the first entry written
  bool archiveAsked = false;
  const auto refuse = [&](const ExtractionStep& step) {
    outcome.AddProblem(step.Refusal + (step.Exists ? " (--force replaces it)" : ""));
  };
  // The targets are not looked at before: each file is made new, and only a name found
  // taken is looked at, by the plan's rules (one call less for each of 300,000 entries).
  PlanExtractionEach(state, indexes, folder, replace, [&](const ExtractionStep& step) {
    std::string file;
    bool written = false;
    bool refused = !step.Refusal.empty();
    if (refused) {
      refuse(step);
    } else {
      const HogEntry& entry = state.Entries[static_cast<size_t>(step.Index)];
      // An entry of the archive is made new; an outside file's data (not yet saved) is
      // copied over what may be there.
      bool taken = entry.Source != InsideHogMarker;
      if (!taken) {
        if (!archiveAsked) {
          archiveAsked = true;
          if (!RefuseIfHogChanged(state, ui)) archive = OpenHog(ui, state.HogPath);
          if (archive.IsOpen()) fresh.emplace(folder, 0666);
        }
        written = archive.IsOpen() &&
                  WriteEntryFile(ui, entry, archive, step.Target, &*fresh, &cache, &taken);
      }
      if (taken) {
        ExtractionStep looked = step;
        LookAtTarget(looked, folder, entry.Listed, replace);
        refused = !looked.Refusal.empty();
        if (refused)
          refuse(looked);
        else
          written = ExtractEntryTo(state, ui, step.Index, step.Target);
      }
      if (written)
        file = step.Target;
      else if (!refused)
        outcome.AddSaidProblem();  // why, the writing said, naming the file
    }
    if (each) each(step.Index, file, ++done);
  });
  return outcome;
}

namespace {

// A save's result as an outcome: a refusal is the reason, said once by the caller; a
// failure on the way was said by the writer.
Outcome SaveOutcome(SaveResult saved, const std::string& path) {
  if (saved.Refused) {
    if (saved.Refused->File.empty()) return Outcome::Refusal(std::move(saved.Refused->Text));
    return Outcome::Refusal(saved.Refused->File + ": " + saved.Refused->Error.message());
  }
  if (!saved.Written) return Outcome::Refusal(path + " was not saved");
  Outcome outcome;
  for (std::string& p : saved.Problems) outcome.AddProblem(std::move(p));
  return outcome;
}

}  // namespace

Outcome SaveArchive(AppState& state, Ui& ui, bool overDamage) {
  return SaveOutcome(SaveArchiveFile(state, ui, overDamage), state.HogPath);
}

Outcome SaveArchiveAs(AppState& state, Ui& ui, const std::string& target, bool replace,
                      const ArchiveFormat* format, EntryFeed* feed, std::vector<std::size_t>* leftOut) {
  if (!replace && NameTaken(target))
    return Outcome::Refusal(target + " already exists (--force replaces it, keeping the old one " +
                            "as its .BAK)");
  try {
    SaveResult saved = SaveArchiveFileTo(state, ui, target, replace, false, format, feed);
    if (leftOut) *leftOut = std::move(saved.LeftOut);
    return SaveOutcome(std::move(saved), target);
  } catch (const std::system_error& ex) {
    return Outcome::Refusal(target + ": " + ex.code().message());
  } catch (const std::bad_alloc&) {
    return Outcome::Refusal(target + ": " + std::make_error_code(std::errc::not_enough_memory).message());
  }
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  // The whole name first: a name that holds "[" or "*" itself can still be named.
  if (EqualsIgnoreCase(pattern, name)) return true;
  // Bytes, not characters: the C locale's matching takes every byte as one character and
  // folds only ASCII letters, as the game does.
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

Outcome MatchEntries(const AppState& state, const std::vector<std::string>& patterns,
                     std::vector<int>& indexes) {
  Outcome outcome;
  std::vector<bool> chosen(state.Entries.size(), false);
  for (const std::string& pattern : patterns) {
    bool any = false;
    for (size_t i = 0; i < state.Entries.size(); ++i) {
      if (NameMatches(pattern, state.Entries[i].Listed)) {
        chosen[i] = true;
        any = true;
      }
    }
    if (!any) outcome.AddProblem("no entry matches '" + PrintableName(pattern) + "'");
  }
  indexes.clear();
  for (size_t i = 0; i < chosen.size(); ++i)
    if (chosen[i]) indexes.push_back(static_cast<int>(i));
  return outcome;
}

}  // namespace zaltro
