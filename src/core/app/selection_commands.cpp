/*
 * Runs extraction, deletion, adding and text export over several archive entries or files at once.
 * The selection commands leave zero or one selected row to the single-entry command and send more
 * to the batch functions here. Extraction and export both turn entry indexes into a plan of steps
 * and run it through WriteEach, which owns the progress, the overwrite questions and the closing
 * message; they differ in the plan and in the write callback. Deleting and adding gather
 * everything first and change the table in one call, so cancelling before that leaves the entries
 * as they were.
 */
#include "app/selection_commands.h"

#include <algorithm>
#include <functional>

#include "app/entry_commands.h"
#include "platform/file_io.h"
#include "app/plain_operations.h"
#include "app/hog_commands.h"
#include "archive/entry_types.h"
#include "archive/safe_names.h"
#include "app/text_commands.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

constexpr const char* ExtractTitle = "Extract Files";
constexpr const char* ExportTitle = "Export to Txt";
// A message names at most this many entries that were passed over, then how many more.
constexpr size_t ListedRefusals = 12;

// Shows nothing for an empty list. With 15 refusals the message has 12 lines and then "and 3
// more"; with exactly 12 that last line is left out.
void ShowRefusals(Ui& ui, const std::vector<std::string>& refusals, const char* title) {
  if (refusals.empty()) return;
  std::string text;
  for (size_t i = 0; i < refusals.size() && i < ListedRefusals; ++i) {
    if (!text.empty()) text += "\r";
    text += refusals[i];
  }
  if (refusals.size() > ListedRefusals)
    text += "\rand " + std::to_string(refusals.size() - ListedRefusals) + " more";
  ui.MsgBox(text, mb::IconExclamation, title);
}

// Writes each planned step with write, asking before an existing file is replaced.
// Refusals are shown together at the end, as are those given as passedOver.
bool WriteEach(const AppState& state, Ui& ui, const std::vector<ExtractionStep>& plan,
               std::vector<std::string> passedOver, const char* title,
               const std::function<bool(int, const std::string&)>& write) {
  enum class Replace { Ask, All, None } replace = Replace::Ask;
  // Entries the caller has already passed over count as unwritten, so the result is false even if
  // every step of the plan succeeds.
  bool allWritten = passedOver.empty();
  bool stopped = false;
  {
    // Both scope objects are destroyed at the end of this block, before ShowRefusals opens the
    // closing message.
    BusyPointer busy(ui);
    ProgressScope progress(ui, title);
    int64_t item = 0, bytes = 0, total = 0;
    // The indexes are used unchecked, so each step of the plan must name an existing entry.
    for (const ExtractionStep& step : plan) total += state.Entries[static_cast<size_t>(step.Index)].Size;
    const auto items = static_cast<int64_t>(plan.size());
    for (const ExtractionStep& step : plan) {
      // Stopped between two entries: the ones written stay, nothing is half-written.
      if (!progress.Step(item++, items, bytes, total)) {
        stopped = true;
        break;
      }
      // Counted before the outcome is known: total includes the entries that get skipped, so they
      // have to advance bytes as well.
      bytes += state.Entries[static_cast<size_t>(step.Index)].Size;
      if (!step.Refusal.empty() && !step.Exists) {
        passedOver.push_back(step.Refusal);
        allWritten = false;
        continue;
      }
      if (step.Exists) {
        if (replace == Replace::Ask) {
          // A break leaves only the switch, so Cancel needs the stopped flag tested below to get
          // out of the loop, while the continue for No goes straight to the next step. After
          // NoToAll the check below the question skips this entry too, not just the later ones.
          switch (ui.AskOverwrite("File already exists\r" + step.Target + "\rOverwrite?", title)) {
            case OverwriteAnswer::Yes: break;
            case OverwriteAnswer::YesToAll: replace = Replace::All; break;
            case OverwriteAnswer::No: allWritten = false; continue;
            case OverwriteAnswer::NoToAll: replace = Replace::None; break;
            case OverwriteAnswer::Cancel: stopped = true; break;
          }
          if (stopped) break;
        }
        if (replace == Replace::None) {
          allWritten = false;
          continue;
        }
      }
      // A failure has shown its message and removed what it was writing: the user learns
      // of the first and the files written before it stay.
      if (!write(step.Index, step.Target)) {
        stopped = true;
        break;
      }
    }
  }
  if (stopped) return false;
  ShowRefusals(ui, passedOver, title);
  return allWritten;
}

}  // namespace

// Indexes outside the table add nothing, and an index given twice is counted twice.
std::string SelectionSizeText(const AppState& state, const std::vector<int>& indexes) {
  int64_t total = 0;
  for (const int i : indexes)
    if (i >= 0 && i <= state.LastEntry()) total += state.Entries[static_cast<size_t>(i)].Size;
  return FormatFileSize(total);
}

// The empty result covers both an untitled archive and a path without a folder part.
std::string FolderQuestionStart(const AppState& state) {
  if (state.HogPath != UntitledName) {
    const std::string folder = FolderOnly(state.HogPath);
    if (!folder.empty()) return folder;
  }
  return "";
}

bool ExtractSelected(AppState& state, Ui& ui) {
  const std::vector<int> rows = ui.SelectedIndexes();
  if (rows.size() <= 1) return ExtractFile(state, ui);
  return ExtractEntriesToChosenFolder(state, ui, rows);
}

bool DeleteSelected(AppState& state, Ui& ui) {
  const std::vector<int> rows = ui.SelectedIndexes();
  if (rows.size() <= 1) return DeleteFile(state, ui);
  return DeleteEntries(state, ui, rows);
}

bool ExportSelectedToTxt(AppState& state, Ui& ui) {
  const std::vector<int> rows = ui.SelectedIndexes();
  // With nothing selected ExportToTxt still runs, since it is what tells the user to select a
  // file.
  if (rows.size() <= 1) return ExportToTxt(state, ui);
  return ExportEntriesToTxt(state, ui, rows);
}

bool ExtractEntriesToChosenFolder(AppState& state, Ui& ui, const std::vector<int>& indexes) {
  const auto folder = ui.AskFolder(ExtractTitle, FolderQuestionStart(state));
  // A cancelled question and an empty folder name both end here, before anything is planned or
  // written.
  if (!folder || folder->empty()) return false;
  const std::vector<ExtractionStep> plan = PlanExtraction(state, indexes, *folder, false);
  return WriteEach(state, ui, plan, {}, ExtractTitle, [&](int index, const std::string& target) {
    return ExtractEntryTo(state, ui, index, target);
  });
}

bool DeleteEntries(AppState& state, Ui& ui, const std::vector<int>& indexes) {
  // Out-of-range and repeated indexes go first, so that the question gives the true count: with
  // LastEntry() at 4, the indexes 4, 2, 4, 9 become 2, 4 and the user is asked about 2 files.
  std::vector<int> rows;
  for (const int i : indexes)
    if (i >= 0 && i <= state.LastEntry()) rows.push_back(i);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return false;
  if (ui.MsgBox("Delete " + std::to_string(rows.size()) + " files?", mb::YesNo, "Delete file") !=
      mb::IdYes)
    return false;
  RemoveEntries(state, rows);
  // Removal shifts the rows behind it, so the old selection could point at a different entry; it
  // is cleared before the table is refreshed.
  ui.SelectIndex(-1);
  ui.TableChanged();
  return true;
}

bool AddSeveralFiles(AppState& state, Ui& ui) {
  const std::vector<std::string> paths = ui.AskOpenFiles("Add Files", state.OpenDialogDir);
  if (paths.empty()) return false;
  return AddPaths(state, ui, paths);
}

bool AddPaths(AppState& state, Ui& ui, const std::vector<std::string>& paths) {
  // Each path looked at once: its size for the progress, whether it is a file, and what it
  // is when it is added (the add does not ask again).
  std::vector<FileStamp> looked;
  looked.reserve(paths.size());
  int64_t total = 0;
  for (const std::string& path : paths) {
    looked.push_back(StampOf(path));
    if (looked.back().Regular) total += static_cast<int64_t>(looked.back().Size);
  }
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<FileStamp> stamps;
  BusyPointer busy(ui);
  ProgressScope progress(ui, "Add Files");
  int64_t bytes = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!progress.Step(static_cast<int64_t>(i), static_cast<int64_t>(paths.size()), bytes, total)) {
      // Stopped: nothing is added.
      ui.SelectIndex(-1);
      ui.TableChanged();
      return false;
    }
    // Skipped before its size is counted, because the first pass left it out of total too.
    if (!looked[i].Regular) continue;
    bytes += static_cast<int64_t>(looked[i].Size);
    const std::string name = FileNameOnly(paths[i]);
    // As with Add: a name the game would read as another is not stored (a save would
    // cut it to the header's 13 bytes).
    if (const std::string refusal = GameNameRefusalText(name); !refusal.empty()) {
      // Each refused name gets its own message and the loop goes on, so the other files can still
      // be added.
      ui.MsgBox(refusal + "\rThe file " + paths[i] + " is not added", mb::IconExclamation,
                "Add File");
      continue;
    }
    // The two lists must grow together: stamps[k] describes files[k]. After a skipped path their
    // positions no longer match those in paths.
    files.emplace_back(name, paths[i]);
    stamps.push_back(looked[i]);
  }
  // All at once: the names found through one index, the list rebuilt once.
  const std::vector<int> indexes = AddOrReplaceEntries(state, ui, files, &stamps);
  // One file that got an index is enough for true; an empty list gives false.
  return std::any_of(indexes.begin(), indexes.end(), [](int index) { return index >= 0; });
}

// Sorts out the entries before asking for a folder, so the question never appears when there is
// nothing to export. Indexes outside the table are dropped without a message.
bool ExportEntriesToTxt(AppState& state, Ui& ui, const std::vector<int>& indexes) {
  std::vector<NamedEntry> named;
  std::vector<std::string> passedOver;
  for (const int index : indexes) {
    if (index < 0 || index > state.LastEntry()) continue;
    const HogEntry& entry = state.Entries[static_cast<size_t>(index)];
    if (EntryKindOf(entry.Listed) != EntryKind::EncodedText) {
      // Messages number entries from 1, so index 0 is called Entry 1.
      passedOver.push_back("Entry " + std::to_string(index + 1) + " \"" +
                           PrintableName(entry.Listed) + "\" is not exported: it is not a TXB file");
      continue;
    }
    named.push_back({index, BeforeLastDot(UnpaddedName(entry)) + ".txt"});
  }
  if (named.empty()) {
    ui.MsgBox("None of the selected files has a TXB extension", mb::IconExclamation, ExportTitle);
    return false;
  }
  const auto folder = ui.AskFolder(ExportTitle, FolderQuestionStart(state));
  if (!folder || folder->empty()) return false;
  const std::vector<ExtractionStep> plan = PlanWrites(named, *folder, false, "exported");
  // WriteEach appends its own refusals to the list it is given, so the entries of the wrong kind
  // come first in the closing message.
  return WriteEach(state, ui, plan, std::move(passedOver), ExportTitle,
                   [&](int index, const std::string& target) {
                     return ExportEntryToTxt(state, ui, index, target);
                   });
}

}  // namespace zaltro
