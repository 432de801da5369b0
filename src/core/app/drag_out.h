// Entries dragged from the entry list to another program (a file manager): a file manager
// copies files, so the entries are extracted into a new folder of this process in the
// temporary folder, by the same rules as an extraction into a folder the user chose. The
// names are planned when the drag starts; the files are written only when the target asks
// for them, and a drag that ends without a drop takes its folder with it. The folders
// left are removed when this object goes, at the program's end.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"
#include "archive/safe_names.h"

namespace zaltro {

// One drag's files: where they are to be, not yet written.
struct DragFiles {
  std::string Folder;                 // "" when none could be made
  std::vector<ExtractionStep> Steps;  // the entries that can be files, in order
  std::vector<std::string> Targets() const;
};

class DragOut {
 public:
  DragOut() = default;
  ~DragOut();
  DragOut(const DragOut&) = delete;
  DragOut& operator=(const DragOut&) = delete;

  // Makes a new folder (mode 0700) and plans the files of the entries at indexes in it,
  // writing nothing. Entries whose names cannot be files are named in one message and
  // left out.
  DragFiles Plan(AppState& state, Ui& ui, const std::vector<int>& indexes);
  // Writes the planned files and returns those written, in order; a failure is shown and
  // ends the list there.
  std::vector<std::string> Write(AppState& state, Ui& ui, const DragFiles& files);
  // Plan, then Write.
  std::vector<std::string> Prepare(AppState& state, Ui& ui, const std::vector<int>& indexes);
  // A drag that ended without a drop: its folder and whatever was written in it go now.
  void Discard(const std::string& folder);
  const std::vector<std::string>& Folders() const { return folders_; }

 private:
  std::vector<std::string> folders_;
};

}  // namespace zaltro
