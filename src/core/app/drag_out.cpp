#include "app/drag_out.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/entry_ops.h"
#include "archive/safe_names.h"
#include "platform/temp_files.h"
#include "platform/paths.h"

namespace zaltro {

DragOut::~DragOut() {
  // Only the folders made here, which nothing but this process wrote into.
  for (const std::string& folder : folders_) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

std::vector<std::string> DragOut::Prepare(AppState& state, Ui& ui, const std::vector<int>& indexes) {
  std::string pattern = JoinPath(TempDirectory(), "zaltro-drag-XXXXXX");
  if (!::mkdtemp(pattern.data())) {
    ShowErrorTrap(ui, std::error_code(errno, std::generic_category()));
    return {};
  }
  folders_.push_back(pattern);
  std::vector<std::string> written;
  std::string refused;
  BusyPointer busy(ui);
  for (const ExtractionStep& step : PlanExtraction(state, indexes, pattern, false)) {
    if (!step.Refusal.empty()) {
      refused += (refused.empty() ? "" : "\r") + step.Refusal;
      continue;
    }
    if (!ExtractEntryTo(state, ui, step.Index, step.Target)) break;
    written.push_back(step.Target);
  }
  if (!refused.empty()) ui.MsgBox(refused, mb::IconExclamation, "Extract Files");
  return written;
}

}  // namespace zaltro
