/*
 * Turns dragged entries into files in two stages: Plan makes a fresh folder and fixes the target
 * names, and Write extracts to them later, stopping at the first failure. Each folder made is
 * recorded in folders_, from which Discard or the destructor removes it. Write uses the entry
 * indexes Plan stored, so the table must keep its order between the two.
 */
#include "app/drag_out.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/entry_commands.h"
#include "platform/temp_files.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Only a folder made here, which nothing but this process wrote into.
void RemoveFolder(const std::string& folder) {
  // With an error_code, a failed removal does not throw out of the destructor; what cannot be
  // removed stays.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

std::vector<std::string> DragFiles::Targets() const {
  std::vector<std::string> targets;
  targets.reserve(Steps.size());
  for (const ExtractionStep& step : Steps) targets.push_back(step.Target);
  return targets;
}

DragOut::~DragOut() {
  for (const std::string& folder : folders_) RemoveFolder(folder);
}

DragFiles DragOut::Plan(AppState& state, Ui& ui, const std::vector<int>& indexes) {
  DragFiles files;
  std::string pattern = JoinPath(TempDirectory(), "zaltro-drag-XXXXXX");
  // mkdtemp replaces the six X's in place, so pattern is the real folder name afterwards.
  if (!::mkdtemp(pattern.data())) {
    ShowErrorTrap(ui, std::error_code(errno, std::generic_category()));
    return files;
  }
  folders_.push_back(pattern);
  files.Folder = pattern;
  std::string refused;
  for (ExtractionStep& step : PlanExtraction(state, indexes, pattern, false)) {
    if (!step.Refusal.empty()) {
      refused += (refused.empty() ? "" : "\r") + step.Refusal;
      continue;
    }
    files.Steps.push_back(std::move(step));
  }
  if (!refused.empty()) ui.MsgBox(refused, mb::IconExclamation, "Extract Files");
  return files;
}

std::vector<std::string> DragOut::Write(AppState& state, Ui& ui, const DragFiles& files) {
  std::vector<std::string> written;
  BusyPointer busy(ui);
  for (const ExtractionStep& step : files.Steps) {
    if (!ExtractEntryTo(state, ui, step.Index, step.Target)) break;
    written.push_back(step.Target);
  }
  return written;
}

std::vector<std::string> DragOut::Prepare(AppState& state, Ui& ui, const std::vector<int>& indexes) {
  const DragFiles files = Plan(state, ui, indexes);
  if (files.Folder.empty()) return {};
  return Write(state, ui, files);
}

void DragOut::Discard(const std::string& folder) {
  const auto it = std::find(folders_.begin(), folders_.end(), folder);
  if (it == folders_.end()) return;  // never one of this object's
  // Comes before the erase, because folder may refer to the very string in folders_ that erase
  // overwrites.
  RemoveFolder(folder);
  folders_.erase(it);
}

}  // namespace zaltro
