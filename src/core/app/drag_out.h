// Entries dragged from the entry list to another program (a file manager): a file manager
// copies files, so the entries are first extracted into a new folder of this process in
// the temporary folder, by the same rules as an extraction into a folder the user chose.
// The folders are removed when this object goes, at the program's end.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

class DragOut {
 public:
  DragOut() = default;
  ~DragOut();
  DragOut(const DragOut&) = delete;
  DragOut& operator=(const DragOut&) = delete;

  // Writes the entries at indexes into a new folder (mode 0700) and returns the files
  // written, in order. Entries whose names cannot be files are named in one message and
  // left out; a failure is shown and ends the list there.
  std::vector<std::string> Prepare(AppState& state, Ui& ui, const std::vector<int>& indexes);
  const std::vector<std::string>& Folders() const { return folders_; }

 private:
  std::vector<std::string> folders_;
};

}  // namespace zaltro
